/*
 * Builds the save popup from view XML through the declarative builder, bound to a preset manager
 * whose controller comes from a rig of preset files, then drives it as the browser would. The base
 * fixture writes the preset "Warm" in bank "Pads" and hands the rig's controller to the manager,
 * after which each test builds a view, opens the popup for an id and presses its buttons by
 * calling the handlers. What the popup would save lands in a recording listener, so the tests
 * compare ids and no save is written. The derived fixtures add a preset file with an unusual
 * characteristic, or put the view in a real window to test the keyboard focus.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/signals2/signal.hpp>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/fixtures/ControllerEditRig.h"
#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/BrowserCombobox.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/PresetSavePopup.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Keeps the ids in the order they were requested and counts the closes. The confirmed flag is
// dropped, so these tests can't tell a plain save from a confirmed one.
class RecordingSaveListener : public SavePopupListener
{
public:
    void OnSaveRequested(const PresetDataId& id, bool) override { saved.push_back(id); }
    void OnSavePopupClosed() override { ++closed; }
    std::vector<PresetDataId> saved;
    int closed = 0;
};

// The children are found by their titles, which start with the popup's own title, so renaming
// "PresetSavePopup" means changing all of them together. The artist box is left out on request,
// since the popup must work without one.
std::string SavePopupView(bool withArtist)
{
    // The suffix brings its own leading space, which separates it from the popup's title; without
    // it the child's title would not match.
    const auto box = [](const std::string& suffix, int y)
    {
        return R"(<textbox title="PresetSavePopup)" + suffix + R"(" x="10" y=")" + std::to_string(y) +
               R"(" w="200" h="20" editable="1"/>)";
    };
    std::string view =
        R"(<preset-save-popup title="PresetSavePopup" x="0" y="0" w="400" h="300" bg-color="0xFF202020">
      <smartcomponent title="PresetSavePopup Toolbar_Save Title" x="10" y="0" w="200" h="20"/>)";
    view += box(" Save Preset Name Editor", 20) + box(" Save Author Name Editor", 45) +
            box(" Save Comment Name Editor", 70);
    if (withArtist)
        view += box(" Save Artist Name Editor", 95);
    view +=
        R"(<browsercombobox title="PresetSavePopup Save Pack Selector" item-type="Packs" x="10" y="120" w="200" h="20"/>
      <browsercombobox title="PresetSavePopup Save Type Selector" item-type="Types" x="10" y="145" w="200" h="20"/>
      <button title="PresetSavePopup Save Buttons Cancel" x="10" y="250" w="80" h="24" text="Cancel"/>
      <button title="PresetSavePopup Save Buttons Ok" x="100" y="250" w="80" h="24" text="Ok"/>
    </preset-save-popup>)";
    return view;
}

class PresetSavePopupTest : public JuceBrenvikLib::testing::DialogViewTest
{
protected:
    void SetUp() override
    {
        // Written before Start, so that the preset is on disk when the rig starts. The overwrite
        // checks below rely on Pads/Warm existing.
        rig.Write("Pads", "Warm");
        rig.Start();
        // From here on the manager holds the controller and rig.controller is moved from, so tests
        // reach it through the manager.
        manager.SetBrowserController(std::move(rig.controller));
        manager.SetUserPresetsFolder(rig.root);
    }
    std::string BuildWith(const std::string& components)
    {
        // The record of earlier children is cleared before a second view is built on the same
        // root, so that Find does not meet those of the first.
        root.ClearRecordedChildren();
        builder = std::make_unique<DeclarativeUI::UIBuilder>(&manager, nullptr, &root, 0);
        const std::string main = folder.Write(
            "main.xml", "<rootnode syntax_version=\"2\"><predefined-styles></predefined-styles><components>" +
                            components + "</components><actions></actions></rootnode>");
        builder->BuildUI(main);
        // An empty string means the view was built. The error text is returned rather than
        // asserted here, because one test expects the build to fail.
        return builder->GetLastError();
    }
    PresetSavePopup* BuildPopup(bool withArtist = false)
    {
        EXPECT_EQ(BuildWith(SavePopupView(withArtist)), "");
        return Find<PresetSavePopup>("PresetSavePopup");
    }
    // Same name and bank as the file SetUp writes, so saving this id unchanged means overwriting.
    // The artist "Stored" can come from nowhere but the id, which shows whether it survives a view
    // without an artist box.
    static PresetDataId Warm()
    {
        PresetDataId id("Warm", "Pads", "Keys", "Ann", 0);
        id.instrumentId = 51;
        id.subtype = "Piano";
        id.artist = "Stored";
        return id;
    }

    // The sound-design marker the mode writes goes to the machine's data
    // folder: one of the test's own, whatever runs the program.
    Brenvik::testing::TempFolder machineData;
    // Must stay declared after machineData, whose path it takes. Members are destroyed in reverse
    // order, so the variable is restored before the folder goes away.
    Brenvik::testing::ScopedEnvironment machineDataFolders{"XDG_DATA_DIRS", machineData.Path().c_str()};
    Brenvik::testing::ControllerEditRig rig;
    WrapperLib::PresetManager manager{nullptr};
    RecordingSaveListener listener;
};

// A bank is shown as it is when it is listed ("Pads") or when sound design mode allows "Factory".
// Otherwise the selector falls back to "User", as for "Factory" in normal mode and for the unknown
// "Nowhere".
TEST_F(PresetSavePopupTest, TheBankShownDependsOnTheModeAndTheListedBanks)
{
    PresetSavePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->IsBound());
    struct Case
    {
        const char* bank;
        bool soundDesign;
        const char* shown;
    };
    const Case cases[] = {{"Factory", false, "User"},
                          {"Factory", true, "Factory"},
                          {"Nowhere", false, "User"},
                          {"Pads", false, "Pads"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.bank) + (c.soundDesign ? " sound design" : ""));
        manager.SetSoundDesignMode(c.soundDesign);
        PresetDataId id = Warm();
        id.pack = c.bank;
        popup->OpenForPreset(id, &listener, 0);
        EXPECT_EQ(popup->GetBankSelector()->GetTextBox().GetText(), c.shown);
        EXPECT_EQ(popup->GetTitle()->GetText(), "Save As");
    }
    manager.SetSoundDesignMode(false);
}

TEST_F(PresetSavePopupTest, FieldsAreTrimmedCheckedAndSavedOrConfirmed)
{
    PresetSavePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    PresetDataId id = Warm();
    // With no subtype in the id, the selector must show "Default" instead of an empty text.
    id.subtype.clear();
    id.name = "New";
    id.isFavorite = true;
    id.characteristics = {{"Styles", {"Warm"}}};
    popup->OpenForPreset(id, &listener, 0);
    EXPECT_EQ(popup->GetSubtypeSelector()->GetTextBox().GetText(), "Default");
    // The spaces go when the edit finishes, not when the text is set: "  Bright  " becomes
    // "Bright" in the box itself, before Ok is clicked.
    popup->GetNameBox()->SetTextBoxText("  Bright  ");
    popup->onSmartComponentEditFinished(popup->GetNameBox(), true);
    EXPECT_EQ(popup->GetNameBox()->GetText(), "Bright");
    popup->Open();
    // Pads holds no "Bright", so no question is asked and the listener gets the id during this
    // call.
    popup->OnOkClicked();
    ASSERT_EQ(listener.saved.size(), 1u);
    EXPECT_EQ(listener.saved[0].name, "Bright");
    EXPECT_EQ(listener.saved[0].pack, "Pads");
    // Without an artist box the stored artist stays, and without lists the
    // characteristics; the new preset is liked by nobody yet.
    EXPECT_EQ(listener.saved[0].artist, "Stored");
    EXPECT_EQ(listener.saved[0].characteristics, id.characteristics);
    EXPECT_FALSE(listener.saved[0].isFavorite);
    EXPECT_FALSE(listener.saved[0].type.empty());
    EXPECT_EQ(listener.closed, 1);

    // A missing author is refused and nothing is saved.
    popup->OpenForPreset(id, &listener, 0);
    // The other fields are still valid here, so the empty author alone stops the save, and the
    // count stays at 1.
    popup->GetAuthorBox()->SetTextBoxText("");
    popup->OnOkClicked();
    EXPECT_EQ(listener.saved.size(), 1u);

    // An existing preset waits for the user's answer; saved over itself it
    // stays liked.
    PresetDataId liked = Warm();
    liked.isFavorite = true;
    popup->OpenForPreset(liked, &listener, 0);
    popup->Open();
    // Name and bank are those of the file on disk, so Ok has to ask first and the listener's count
    // must not move.
    EXPECT_TRUE(popup->PresetExists(popup->BuildSaveId()));
    popup->OnOkClicked();
    EXPECT_EQ(listener.saved.size(), 1u);
    // Created just before the answer, so lines logged by the earlier saves are not counted.
    Brenvik::testing::LogCapture log({"preset"}, kLogInfo);
    // The two answers are called directly instead of clicking the message's buttons. Refusing
    // saves nothing but leaves the popup able to accept a later confirmation, which is why the
    // same opened popup can be confirmed next.
    EXPECT_TRUE(popup->OnOverwriteCanceled());
    EXPECT_EQ(log.Matching("save action canceled by the user to not overwrite another preset ").size(), 1u);
    EXPECT_TRUE(popup->OnOverwriteConfirmed());
    ASSERT_EQ(listener.saved.size(), 2u);
    EXPECT_EQ(listener.saved[1].name, "Warm");
    EXPECT_TRUE(listener.saved[1].isFavorite);
}

// The characteristics offered are those the presets carry, a word a user
// gave one of them included, beside the product's own.
class PresetSavePopupCharacteristicsTest : public PresetSavePopupTest
{
protected:
    void SetUp() override
    {
        // The file must exist before the base SetUp starts the rig, hence the base call comes
        // last. Its style is a word the product does not offer by itself, so finding it in the
        // list proves that it came from this preset.
        PresetData glassy;
        glassy.id = Warm();
        glassy.id.name = "Glassy";
        glassy.id.characteristics = {{"Styles", {"Glassy Shimmer"}}};
        ASSERT_TRUE(PresetData::WritePresetFile(rig.root + "/Morv V/User/Pads/Glassy", glassy));
        PresetSavePopupTest::SetUp();
    }
};

TEST_F(PresetSavePopupCharacteristicsTest, TheStylesOfferTheWordsThePresetsCarry)
{
    std::string view = SavePopupView(false);
    // The viewer goes in front of the closing tag, which makes it a child of the popup. The last
    // word of its title, "Styles", is also the category the preset file uses.
    view.insert(view.find("</preset-save-popup>"),
                R"(<simplefilledcomponent title="PresetSavePopup Save Viewer Characteristics Styles" )"
                R"(x="10" y="170" w="380" h="60" item-h="20"/>)");
    ASSERT_EQ(BuildWith(view), "");
    auto* popup = Find<PresetSavePopup>("PresetSavePopup");
    ASSERT_NE(popup, nullptr);
    popup->OpenForPreset(Warm(), &listener, 0);
    auto* styles = Find<SimpleFilledComponent>("PresetSavePopup Save Viewer Characteristics Styles");
    ASSERT_NE(styles, nullptr);
    std::vector<std::string> offered;
    for (const auto& item : styles->GetItemButtons())
    {
        offered.push_back(item->GetFullText());
        // A word typed into an item is named as the presets are.
        EXPECT_EQ(item->GetMaxEditLength(), 16) << offered.back();
        EXPECT_EQ(item->GetAllowedCharacters(), EditableButton::kAllowedNameCharacters) << offered.back();
    }
    // One word from the preset file and one of the product's own: both must be there, so neither
    // source replaces the other.
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Glassy Shimmer"), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), "Airy"), offered.end());
}

// The subtype's box takes no typing once the view is built and again at
// each close, and says so to the view ("TextIsEditable" 0).
TEST_F(PresetSavePopupTest, TheSubtypeBoxTellsTheViewItTakesNoTyping)
{
    PresetSavePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    BrowserCombobox* subtype = popup->GetSubtypeSelector();
    EXPECT_FALSE(subtype->GetTextBox().IsEditable());
    std::vector<int> told;
    SignalInfo info;
    // The signal comes as a pointer inside a boost::any. The cast needs the exact type, void(int),
    // and throws for a signal of another signature.
    ASSERT_TRUE(subtype->GetSignal("TextIsEditable", info));
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int v) { told.push_back(v); });
    popup->OpenForPreset(Warm(), &listener, 0);
    popup->Open();
    // Typing is switched on by hand so that Close has something to switch off. What was told up to
    // here is then cleared, leaving exactly the single 0 that Close must send.
    subtype->EnableTyping();
    ASSERT_TRUE(subtype->GetTextBox().IsEditable());
    told.clear();
    popup->Close();
    EXPECT_FALSE(subtype->GetTextBox().IsEditable());
    EXPECT_EQ(told, std::vector<int>{0});
}

TEST_F(PresetSavePopupTest, AMissingChildFailsTheBuild)
{
    std::string view = SavePopupView(false);
    // Has to match the Ok button's line in SavePopupView character for character. If it doesn't,
    // find returns npos and erase throws std::out_of_range.
    const std::string ok =
        R"(<button title="PresetSavePopup Save Buttons Ok" x="100" y="250" w="80" h="24" text="Ok"/>)";
    view.erase(view.find(ok), ok.size());
    EXPECT_NE(BuildWith(view).find("Missing mandatory components in PresetSavePopup"), std::string::npos);
    // Pins the length of the warning, so an accidental change to the split literal shows up here.
    EXPECT_EQ(std::string(PresetSavePopup::kFactoryOverwriteMessage).size(), 215u);
}

// The popup in a window, typed into through it: half a second after
// opening the name box takes the keys, its name selected, unless a click
// into a field came first, whose typing the late start leaves alone.
class PresetSavePopupFocusTest : public PresetSavePopupTest
{
};

TEST_F(PresetSavePopupFocusTest, TheNameBoxTakesTheKeysLateUnlessAClickIntoAFieldCameFirst)
{
    if (!JuceBrenvikLib::testing::DialogDisplayAvailable())
        GTEST_SKIP() << "keyboard focus needs a window on an X display";
    PresetSavePopup* popup = BuildPopup();
    ASSERT_NE(popup, nullptr);
    JuceBrenvikLib::testing::DesktopMouse mouse(root);
    mouse.Show();
    // Keys go to the window's peer and from there to whichever component has the focus, so the
    // test sees where typing really lands.
    const auto press = [&](const juce::KeyPress& key) { root.getPeer()->handleKeyPress(key); };
    const auto type = [&](const std::string& text)
    {
        for (const char c : text)
            press(juce::KeyPress(c, {}, static_cast<juce::juce_wchar>(c)));
    };
    // Typed before and after the late start. Without a click the start selects "Warm", so "Bright"
    // replaces it. With a click into the name, "Typed " stays unselected and "Name" follows it.
    // With a click into the author, "Bo" and "b" join to "Bob" and the name remains "Warm".
    const struct
    {
        const char* what;
        TextBox* clicked;
        const char* typedBefore;
        const char* typedAfter;
        const char* name;
        const char* author;
    } cases[] = {
        {"no click", nullptr, "", "Bright", "Bright", "Ann"},
        {"a click into the name", popup->GetNameBox(), "Typed ", "Name", "Typed Name", "Ann"},
        {"a click into the author", popup->GetAuthorBox(), "Bo", "b", "Warm", "Bob"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        popup->OpenForPreset(Warm(), &listener, 0);
        popup->Open();
        // The popup itself, or a child of it, already has the focus on opening; the timer decides
        // which field gets the typing.
        ASSERT_TRUE(popup->hasKeyboardFocus(true));
        if (c.clicked != nullptr)
        {
            // The mouse works in the root's coordinates, so the centre of the field has to be
            // converted from its own.
            mouse.Click(root.getLocalPoint(c.clicked, c.clicked->getLocalBounds().getCentre()).toFloat());
            ASSERT_TRUE(c.clicked->hasKeyboardFocus(true));
            // Ctrl+A selects the stored text, so what is typed next replaces "Warm" or "Ann"
            // instead of being inserted into it.
            press(juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
        }
        type(c.typedBefore);
        // Called directly, which spares the test the half second of waiting and fixes the moment
        // between the two pieces of typing.
        popup->timerCallback();
        type(c.typedAfter);
        // Reads the editor's live text, since no edit has been finished at this point.
        EXPECT_EQ(popup->GetNameBox()->GetEditor().getText(), c.name);
        EXPECT_EQ(popup->GetAuthorBox()->GetEditor().getText(), c.author);
        popup->Close();
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
