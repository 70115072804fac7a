#include "jucebrenviklib/src/toolkit/widgets/text/LocalPresetComboboxBrowser.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/dialogs/TextInputPopup.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxIconItem.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

namespace fs = std::filesystem;

std::string Preset(float p1, float p2, const std::string& flag = "User")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><rootnode><protection flag=\"" + flag +
           "\"/><size nb-params=\"2\"/><param id=\"0\" value=\"" + std::to_string(p1) +
           "\"/><param id=\"1\" value=\"" + std::to_string(p2) + "\"/></rootnode>";
}

std::string PopupChildren(const std::string& name, int buttons)
{
    std::string view = "<smartcomponent title=\"" + name + R"( Title" x="0" y="0" w="300" h="20"/>
        <smartcomponent title=")" +
                       name + R"( Title Icon" x="0" y="0" w="20" h="20"/>
        <smartcomponent title=")" +
                       name + R"( Message" x="0" y="20" w="300" h="40"/>)";
    for (int b = 1; b <= buttons; ++b)
        view += "<smartcomponent title=\"" + name + " Buttons " + std::to_string(b) + "\" x=\"" +
                std::to_string(10 + 100 * (b - 1)) + R"(" y="100" w="80" h="20"/>)";
    return view;
}

const std::string kPopups =
    R"(<message-popup title="MessagePopup" x="0" y="0" w="300" h="150">)" + PopupChildren("MessagePopup", 2) +
    R"(</message-popup><text-input-popup title="TextInputPopup" x="0" y="0" w="300" h="150">)" +
    PopupChildren("TextInputPopup", 2) +
    R"(<textbox title="TextInputPopup Text Entry" x="10" y="60" w="280" h="20" editable="1"/></text-input-popup>)";

// One manager "m" of one target (P1, P2, its name in Name) over factory
// presets in the view's folder and user presets in a temporary
// configuration folder, and a browser "b" that it serves. Parameters as in
// the manager's own tests, plus Slot (three items) for the bound variant.
class LocalPresetComboboxBrowserTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    LocalPresetComboboxBrowserTest()
    {
        WrapperLib::InstallX11ErrorHandler();
        model.parameters[50] = {"P1", 0.0f, {}, {}, false, 0.25f};
        model.parameters[51] = {"P2", 0.0f, {}, {}, false, 0.75f};
        model.parameters[53] = {"Name", 0.0f, {}, {}, true, 0.0f, 16};
        model.parameters[55] = {"Slot", 0.0f, {"A", "B", "C"}, {}, false};
        model.writable = true;
    }
    ~LocalPresetComboboxBrowserTest() override { juce::PopupMenu::dismissAllActiveMenus(); }

    std::string BuildBrowser(const std::string& attributes = "", const std::string& managerAttributes = "",
                             const std::string& element = "localpresetcombobrowser",
                             const std::string& popups = kPopups, bool linked = true)
    {
        root.ClearRecordedChildren();
        return Build("<" + element + R"( title="b" x="10" y="10" w="160" h="22" )" + attributes + "/>" +
                         popups,
                     R"(<localpresetmanager title="m" extension="xml" path="lp" )" +
                         (linked ? std::string(R"(handler="b" )") : std::string()) + managerAttributes +
                         R"(><controlled-block preset-name-param="Name">
                              <controlled param="P1"/><controlled param="P2"/></controlled-block>
                            </localpresetmanager>)");
    }
    LocalPresetComboboxBrowser& Browser() { return dynamic_cast<LocalPresetComboboxBrowser&>(Widget("b")); }
    LocalPresetManager& Manager() { return Get<LocalPresetManager>("m"); }
    MessagePopup& Messages() { return dynamic_cast<MessagePopup&>(Widget("MessagePopup")); }
    TextInputPopup& TextInput() { return dynamic_cast<TextInputPopup&>(Widget("TextInputPopup")); }

    void WriteFactory(const std::string& name, float p1 = 0.1f)
    {
        folder.Write("resources/lp/Factory/" + name + ".xml", Preset(p1, 0.5f, "Factory"));
    }
    void WriteUser(const std::string& name, float p1 = 0.9f)
    {
        const fs::path path = Manager().GetUserFolder() + "/" + name + ".xml";
        fs::create_directories(path.parent_path());
        std::ofstream(path) << Preset(p1, 0.5f);
    }

    // The drop-down as rows: "# text" for a header, "-" for a separator,
    // "id:text" for an entry, "x" appended when it can be deleted, "*"
    // when current, "(off)" when disabled.
    static std::vector<std::string> Rows(const juce::PopupMenu& menu)
    {
        std::vector<std::string> rows;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSectionHeader)
                rows.push_back("# " + item.text.toStdString());
            else if (item.isSeparator)
                rows.push_back("-");
            else
            {
                std::string row = std::to_string(item.itemID) + ":" + item.text.toStdString();
                if (auto* holder =
                        dynamic_cast<PopupItemHolder<LocalPresetPopupItem>*>(item.customComponent.get()))
                {
                    row += holder->GetItem().IsDeletable() ? " x" : "";
                    row += holder->GetItem().IsCurrent() ? " *" : "";
                }
                if (!item.isEnabled)
                    row += " (off)";
                rows.push_back(row);
            }
        }
        return rows;
    }
    static LocalPresetPopupItem& Entry(const juce::PopupMenu& menu, int id)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().itemID == id)
                if (auto* holder = dynamic_cast<PopupItemHolder<LocalPresetPopupItem>*>(
                        it.getItem().customComponent.get()))
                    return holder->GetItem();
        throw std::runtime_error("no entry " + std::to_string(id));
    }
    // A press on entry id at x (share of its width), then the menu's answer.
    void Choose(int id, float x = 0.5f)
    {
        LocalPresetComboboxBrowser::BrowserMenu menu = Browser().BuildBrowserMenu();
        LocalPresetPopupItem& entry = Entry(menu.menu, id);
        entry.setBounds(0, 0, 200, 24);
        entry.mouseDown(
            entry.MakeSyntheticMouseEvent().withNewPosition(juce::Point<float>(200.0f * x, 12.0f)));
        Browser().ApplyMenuResult(id, menu);
    }
    std::string ShownMessage() { return Messages().GetMessageComponent()->GetText(); }
    void ClickOk(IMessagePopup& popup) { popup.OnButtonClicked(popup.GetButtonComponent(0)); }

    Brenvik::testing::TempFolder home;
    Brenvik::testing::ScopedEnvironment configHome{"XDG_CONFIG_HOME", (home.Path() + "/config").c_str()};
};

TEST_F(LocalPresetComboboxBrowserTest, BuildRefusesAMissingManagerPopupOrDiscreteParameter)
{
    struct Case
    {
        std::string error;
        std::string element;
        std::string attributes;
        std::string popups;
        bool linked;
    };
    const Case cases[] = {
        {"Local Preset Combo Browser : no manager linked.", "localpresetcombobrowser", "", kPopups, false},
        {"Mandatory component TextInputPopup not found.", "localpresetcombobrowser", "", "", true},
        {"Local Preset Combo Browser Controlled: parameter must be discrete.",
         "localpresetcombobrowser_controlled", R"(param="P1")", kPopups, true},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildBrowser(c.attributes, "", c.element, c.popups, c.linked);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    ASSERT_EQ(BuildBrowser(R"(show-preset-name="1")"), "");
    EXPECT_EQ(Browser().GetText(), "None");
}

TEST_F(LocalPresetComboboxBrowserTest, MenuListsFactoryThenUserPresetsUnderTheirFolders)
{
    for (const char* name : {"Default", "Acid", "A/f"})
        WriteFactory(name);
    ASSERT_EQ(BuildBrowser(R"(browser-header="Sounds" show-save="1" custom-item="More..." use-global="1")",
                           R"(show-subfolders="1")"),
              "");
    for (const char* name : {"Global", "Mine", "A/x", "A/y", "B/z"})
        WriteUser(name);
    const std::vector<std::string> expected = {"# Sounds",   "1:Default", "2:Acid",    "# A", "3:f",
                                               "-",          "4:Global",  "5:Mine x",  "# A", "6:x x",
                                               "7:y x",      "# B",       "8:z x",     "-",   "9:Save (off)",
                                               "10:Save As", "-",         "11:More..."};
    EXPECT_EQ(Rows(Browser().BuildBrowserMenu().menu), expected);

    // Save only overwrites a user preset.
    Choose(5);
    EXPECT_EQ(Browser().GetCurrentIndex(), 4);
    EXPECT_EQ(Rows(Browser().BuildBrowserMenu().menu)[7], "5:Mine x *");
    EXPECT_EQ(Rows(Browser().BuildBrowserMenu().menu)[14], "9:Save");
    // The preset at the current place is another one after a rescan: none
    // is current.
    WriteUser("Before");
    Browser().BuildBrowserMenu();
    EXPECT_EQ(Browser().GetCurrentIndex(), -1);
}

TEST_F(LocalPresetComboboxBrowserTest, ChoosingLoadsThePresetOrShowsTheManagersError)
{
    WriteFactory("Acid", 0.2f);
    ASSERT_EQ(BuildBrowser(R"(show-preset-name="1" none-text="-")"), "");
    std::vector<int> global;
    SignalInfo info;
    ASSERT_TRUE(Browser().GetSignal("GlobalPresetClicked", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int g) { global.push_back(g); });
    EXPECT_EQ(Browser().GetText(), "-");

    // The right-hand zone of a factory entry loads it too.
    Choose(1, 0.95f);
    EXPECT_FLOAT_EQ(model.parameters.at(50).value, 0.2f);
    EXPECT_EQ(Browser().GetCurrentIndex(), 0);
    EXPECT_EQ(Browser().GetText(), "Acid");
    EXPECT_EQ(global, std::vector<int>{0});
    EXPECT_FALSE(Messages().isVisible());

    folder.Write("resources/lp/Factory/Acid.xml", "<rootnode><size nb-params=");
    Choose(1);
    EXPECT_TRUE(Messages().isVisible());
    EXPECT_EQ(Messages().GetType(), IMessagePopup::kTypeError);
    EXPECT_EQ(ShownMessage(), LocalPresetComboboxBrowser::ErrorMessage(Manager().GetLastError()));
    EXPECT_NE(Manager().GetLastError(), LocalPresetManager::kNoError);
    EXPECT_EQ(Browser().GetText(), "Acid");
    EXPECT_EQ(global, std::vector<int>{0});
}

TEST_F(LocalPresetComboboxBrowserTest, DeleteGlyphAsksFirstAndDeletesThePresetByNameAfterARescan)
{
    WriteFactory("Acid");
    ASSERT_EQ(BuildBrowser(), "");
    WriteUser("Mine");
    WriteUser("Other");
    // 1 Acid, 2 Mine, 3 Other: the glyph of Other asks instead of loading.
    Choose(3, 0.9f);
    EXPECT_EQ(Browser().GetCurrentIndex(), -1);
    EXPECT_FLOAT_EQ(model.parameters.at(50).value, 0.0f);
    ASSERT_TRUE(Messages().isVisible());
    EXPECT_EQ(Messages().GetType(), IMessagePopup::kTypeDelete);
    EXPECT_EQ(ShownMessage(), "Are you sure you want to remove this preset ?");
    EXPECT_EQ(Browser().GetPendingDeleteIndex(), 2);

    // Before the answer a new preset takes Other's place in the list.
    WriteUser("Aaa");
    ClickOk(Messages());
    EXPECT_FALSE(fs::exists(Manager().GetUserFolder() + "/Other.xml"));
    EXPECT_TRUE(fs::exists(Manager().GetUserFolder() + "/Mine.xml"));
    EXPECT_EQ(Manager().GetUserPresets(), (std::vector<std::string>{"Aaa", "Mine"}));

    // Gone meanwhile: nothing else is deleted, the error says so.
    Choose(3, 0.9f);
    fs::remove(Manager().GetUserFolder() + "/Mine.xml");
    ClickOk(Messages());
    EXPECT_EQ(ShownMessage(), "File not found.");
    EXPECT_TRUE(fs::exists(Manager().GetUserFolder() + "/Aaa.xml"));
}

TEST_F(LocalPresetComboboxBrowserTest, SaveAsRefusesNamesOutsideTheUserFolder)
{
    ASSERT_EQ(BuildBrowser(R"(show-save="1" show-preset-name="1")"), "");
    const auto saveAs = [&](const std::string& name)
    {
        const LocalPresetComboboxBrowser::BrowserMenu menu = Browser().BuildBrowserMenu();
        Browser().ApplyMenuResult(menu.saveAsId, menu);
        ASSERT_TRUE(TextInput().isVisible());
        EXPECT_EQ(TextInput().GetTitleLabelText(), "Save As");
        TextInput().GetTextBox()->SetText(name);
        ClickOk(TextInput());
    };
    // The popup takes no "/"; a name that holds one is refused all the same.
    saveAs("..");
    EXPECT_EQ(ShownMessage(), "Invalid file name.");
    for (const char* name : {"../x", "a/b"})
    {
        Messages().Hide();
        Browser().SavePresetAs(name, true);
        EXPECT_TRUE(Messages().isVisible()) << name;
        EXPECT_EQ(ShownMessage(), "Invalid file name.") << name;
    }
    Messages().Hide();
    EXPECT_TRUE(Manager().GetUserPresets().empty());
    EXPECT_FALSE(fs::exists(fs::path(Manager().GetUserFolder()).parent_path() / "x.xml"));

    model.parameters.at(50).value = 0.4f;
    saveAs("Bright");
    EXPECT_FALSE(Messages().isVisible());
    EXPECT_EQ(Manager().GetUserPresets(), std::vector<std::string>{"Bright"});
    EXPECT_EQ(Browser().GetCurrentIndex(), 0);
    EXPECT_EQ(Browser().GetText(), "Bright");
    saveAs("Bright");
    EXPECT_EQ(ShownMessage(), "Preset already existing. Please choose another name.");
}

TEST_F(LocalPresetComboboxBrowserTest, SlotsStepUnselectAndKeepTheGlobalPreset)
{
    for (const char* name : {"Acid", "Bass"})
        WriteFactory(name, name[0] == 'A' ? 0.1f : 0.2f);
    ASSERT_EQ(BuildBrowser(R"(use-global="1" show-preset-name="1")"), "");
    auto& browser = Browser();
    const auto call = [&](const char* slot) { testing::CallSlot(browser, slot); };

    call("SetPreviousItem"); // n = 2, nothing current: n - 2
    EXPECT_EQ(browser.GetCurrentIndex(), 0);
    call("SetNextItem");
    EXPECT_EQ(browser.GetCurrentIndex(), 1);
    EXPECT_FLOAT_EQ(model.parameters.at(50).value, 0.2f);
    call("UnselectPreset");
    EXPECT_EQ(browser.GetCurrentIndex(), -1);
    EXPECT_EQ(browser.GetText(), "None");
    call("SetNextItem");
    EXPECT_EQ(browser.GetCurrentIndex(), 0);

    // The global preset is saved over itself and loaded by name.
    model.parameters.at(50).value = 0.6f;
    call("SaveGlobal");
    model.parameters.at(50).value = 0.7f;
    call("SaveGlobal");
    EXPECT_FALSE(Messages().isVisible());
    EXPECT_EQ(Manager().GetUserPresets(), std::vector<std::string>{"Global"});
    model.parameters.at(50).value = 0.0f;
    call("LoadGlobal");
    EXPECT_FLOAT_EQ(model.parameters.at(50).value, 0.7f);
    EXPECT_EQ(browser.GetText(), "Global");
    EXPECT_EQ(Rows(browser.BuildBrowserMenu().menu).back(), "3:Global *");
}

TEST_F(LocalPresetComboboxBrowserTest, BoundParameterChoosesTheTargetAboveTheOffset)
{
    model.parameters.at(55).value = 1.0f;
    ASSERT_EQ(BuildBrowser(R"(param="Slot" target-id-offset="1")", "", "localpresetcombobrowser_controlled"),
              "");
    auto& browser = dynamic_cast<LocalPresetComboboxBrowserControlled&>(Browser());
    EXPECT_EQ(browser.GetTargetOffset(), 1);
    EXPECT_EQ(browser.GetTarget(), 1u) << "read when built";
    for (const auto& [value, target] :
         std::vector<std::pair<float, uint64_t>>{{0.5f, 0}, {1.0f, 1}, {0.0f, 0}})
    {
        model.Set(55, value);
        EXPECT_EQ(browser.GetTarget(), target) << value;
    }
}

TEST_F(LocalPresetComboboxBrowserTest, EntryDrawsItsNameCurrentBackgroundAndDeleteGlyph)
{
    auto record = std::make_shared<LocalPresetComboboxBrowser::MenuRecord>();
    record->font = juce::Font(14.0f);
    record->hover = juce::Colour(0xff2060c0u);
    record->text = juce::Colours::white;
    record->highlightedText = juce::Colours::yellow;
    LocalPresetPopupItem item("Warm Pad", true, true, record);
    // A sixth of the way to white.
    EXPECT_EQ(item.GetBackgroundColour(), juce::Colour(0xff457acau));
    item.setBounds(0, 0, 200, 24);
    const juce::Image image = item.createComponentSnapshot(item.getLocalBounds());
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, "LocalPresetPopupItem"));
    EXPECT_EQ(image.getPixelAt(100, 1), juce::Colour(0xff457acau));
    const auto hasText = [&](int x0, int x1)
    {
        for (int x = x0; x < x1; ++x)
            for (int y = 2; y < 22; ++y)
                if (image.getPixelAt(x, y).getRed() > 0xe0 && image.getPixelAt(x, y).getBlue() < 0x80)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasText(30, 90)) << "the name, in the highlighted colour";
    EXPECT_FALSE(hasText(2, 26)) << "the left inset";
    EXPECT_TRUE(hasText(176, 198)) << "the delete glyph";
    EXPECT_FALSE(hasText(150, 170)) << "between the name and the glyph";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
