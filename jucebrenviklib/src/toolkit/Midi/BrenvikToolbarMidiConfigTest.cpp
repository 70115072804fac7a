#include "jucebrenviklib/src/toolkit/Midi/BrenvikToolbarMidiConfig.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ParamBindingFixtures.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/Combobox.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::FakeControllerGenerator;

constexpr uint32_t kToolbarChangedParam = 9;
constexpr uint32_t kToolbarControllerParam = 10;

struct ToolbarRecord
{
    int32_t paramId;
    int32_t cc;
    int32_t channel;
};

class ToolbarMidiConfigTest : public ::testing::Test
{
protected:
    ToolbarMidiConfigTest()
    {
        manager.SetMidiConfigFiles(folder / "factory.xml", folder / "user.xml", folder / "controllers.xml");
        AddConfig("Generic", true, -1, -1);
        AddConfig("Dorvel", true, -1, -1);
        AddConfig("Mine", false, 20, 4);
        AddConfig("Other", false, 21, 5);
        manager.SetCurrentMidiConfigName({"Mine", false});
        generator.params[kToolbarChangedParam] = {"ParamIdMidiAssignmentChanged", {}, 0.0f, 0.0f, 24, {}};
        toolbar = std::make_unique<BrenvikToolbarMidiConfig>(
            "Toolbar_MidiConfig", &manager,
            generator.CreateParameterController(kToolbarChangedParam, nullptr, nullptr), "midiconfig");
        toolbar->setSize(100, 18);
        toolbar->RegisterChild(new DeclarativeUI::SmartComponent("Toolbar_MidiConfig_ConfigName"));
        toolbar->UpdateAfterChildrenLoading();
        generator.calls.clear();
    }

    void AddConfig(const std::string& name, bool factory, int32_t cc, int32_t paramId)
    {
        MidiAssignmentConfig config;
        config.SetName(name);
        config.SetFactory(factory);
        if (cc != -1)
            config.SetCCAssignment(cc, 0, paramId, {});
        manager.AddMidiConfig({name, factory}, config, false);
    }

    // The menu's items as "text" plus " off" when disabled and " *" when
    // ticked; headers as "[text]".
    std::vector<std::string> Items(std::vector<int>* ids = nullptr) const
    {
        std::vector<std::string> out;
        juce::PopupMenu menu = toolbar->BuildMenu();
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const juce::PopupMenu::Item& item = it.getItem();
            if (item.isSeparator)
                continue;
            std::string text = item.text.toStdString();
            if (item.isSectionHeader)
                text = "[" + text + "]";
            else
                text += std::string(item.isEnabled ? "" : " off") + (item.isTicked ? " *" : "");
            out.push_back(text);
            if (ids != nullptr)
                ids->push_back(item.itemID);
        }
        return out;
    }

    int IdOf(const std::string& text) const
    {
        std::vector<int> ids;
        const std::vector<std::string> items = Items(&ids);
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k].rfind(text, 0) == 0)
                return ids[k];
        return 0;
    }

    std::vector<ToolbarRecord> Records() const
    {
        std::vector<ToolbarRecord> out;
        const std::string prefix = "data " + std::to_string(kToolbarChangedParam) + ":";
        for (const std::string& call : generator.calls)
        {
            if (call.rfind(prefix, 0) != 0 || call.size() < prefix.size() + 24)
                continue;
            ToolbarRecord record{};
            std::memcpy(&record, call.data() + prefix.size(), sizeof(record));
            out.push_back(record);
        }
        return out;
    }

    // Another plug-in instance stores a configuration of its own in the
    // user file.
    void StoreFromAnotherInstance(const std::string& name)
    {
        MidiConfigManager other;
        other.SetMidiConfigFiles(folder / "factory.xml", folder / "user.xml", folder / "controllers.xml");
        other.LoadAllMIDIConfigs(false);
        MidiAssignmentConfig theirs;
        theirs.SetName(name);
        other.AddMidiConfig({name, false}, theirs, /*controllerList=*/false);
        ASSERT_TRUE(other.SaveMIDIConfigs(folder / "user.xml", false));
    }

    std::string ShownName() { return toolbar->GetChild("Toolbar_MidiConfig_ConfigName", true)->GetText(); }

    // The editor's save popup and shared message popup, built from view XML
    // and found by the toolbar.
    void BuildPopups(bool withLabel = true)
    {
        std::string xml = R"(<rootnode syntax_version="2"><components>
          <toplevel title="MidiSavePopup" x="0" y="0" w="360" h="150">
            <label title="MidiConfig_Save Title" x="20" y="10" w="320" h="24" text="Save As"/>)";
        if (withLabel)
            xml += R"(<label title="Save MidiConfig Name Label" x="20" y="40" w="320" h="20" text="Name"/>)";
        xml += R"(<textbox title="Save MidiConfig Name Editor" editable="1" x="20" y="64" w="320" h="26"/>
            <button title="MidiConfig Save Buttons Discard" text="Discard" x="20" y="108" w="92" h="30"/>
            <button title="MidiConfig Save Buttons Cancel" text="Cancel" x="144" y="108" w="92" h="30"/>
            <button title="MidiConfig Save Buttons Ok" text="Save" x="248" y="108" w="92" h="30"/>
          </toplevel>
          <message-popup title="MessagePopup" x="0" y="0" w="380" h="170">
            <label title="MessagePopup Title" x="20" y="12" w="340" h="24"/>
            <label title="MessagePopup Message" x="20" y="44" w="340" h="70"/>)";
        for (int b : {1, 2, 3})
            xml += "<smartcomponent title=\"MessagePopup Buttons " + std::to_string(b) + "\" x=\"" +
                   std::to_string(370 - 104 * b) + "\" y=\"126\" w=\"92\" h=\"30\"/>";
        xml += "</message-popup></components></rootnode>";
        root.setBounds(0, 0, 600, 400);
        builder.BuildUI(views.Write("main.xml", xml));
        ASSERT_EQ(builder.GetLastError(), "");
        if (selector != nullptr)
            builder.GetShared().mComponents[selector->GetName()] = selector.get();
        toolbar->InitAfterAllGUILoaded(builder.GetShared());
        messages = dynamic_cast<MessagePopup*>(builder.FindComponent("MessagePopup"));
        nameEditor = dynamic_cast<TextBox*>(builder.FindComponent("Save MidiConfig Name Editor"));
        ASSERT_NE(messages, nullptr);
        ASSERT_NE(nameEditor, nullptr);
        generator.calls.clear();
    }

    DeclarativeUI::SmartComponent& Find(const std::string& name) { return *builder.FindComponent(name); }

    static void Click(DeclarativeUI::SmartComponent& target)
    {
        target.mouseDown(SliderTesting::SliderTestEvent(target, 5, 5, juce::ModifierKeys::leftButtonModifier,
                                                        5000, {5, 5}));
        target.mouseUp(SliderTesting::SliderTestEvent(target, 5, 5, {}, 5000, {5, 5}));
    }

    // Clicks the message popup's button showing that text.
    void Answer(const std::string& text)
    {
        for (int32_t index = 0; index < 3; ++index)
        {
            DeclarativeUI::SmartComponent* button = messages->GetButtonComponent(index);
            if (button != nullptr && button->isVisible() && button->GetText() == text)
            {
                Click(*button);
                return;
            }
        }
        ADD_FAILURE() << "no button " << text;
    }

    std::string Question() const { return messages->GetMessageComponent()->GetText(); }

    bool SaveShown() { return Find("MidiSavePopup").isVisible(); }

    void EditCurrent()
    {
        manager.GetCurrentMidiConfig(false).SetCCAssignment(30, 1, 6, {});
        manager.SetConfigModified(false);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    Brenvik::testing::TempFolder folder;
    BasicMidiAssignmentManager manager;
    FakeControllerGenerator generator;
    // The editor's controller selector, when a test makes one.
    std::unique_ptr<Combobox> selector;
    std::unique_ptr<BrenvikToolbarMidiConfig> toolbar;
    DeclarativeUI::testing::ViewFolder views;
    DeclarativeUI::SmartComponent root{"root"};
    DeclarativeUI::UIBuilder builder{nullptr, nullptr, &root, 0};
    MessagePopup* messages = nullptr;
    TextBox* nameEditor = nullptr;
};

// The menu lists the controller kind's factory configurations and the
// user's, the current one ticked; choosing another republishes the
// assignments: the old ones cleared, a closing record, then the new ones.
TEST_F(ToolbarMidiConfigTest, MenuSwitchesConfigurationsAndRepublishesTheirAssignments)
{
    toolbar->RefreshConfigName();
    EXPECT_EQ(ShownName(), "Mine");
    EXPECT_EQ(Items(), (std::vector<std::string>{
                           "[MIDI Controller Configs]", "Save Current Config As... ",
                           "Save Current Config off", "Delete Current Config", "Set User Config As Default",
                           "Reset Factory Default Config off", "Import Config", "Export Current Config",
                           "[Factory]", "Generic (default)", "[User]", "Mine *", "Other"}));

    toolbar->RunMenuItem(IdOf("Other"));
    const std::vector<ToolbarRecord> records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ((std::vector<int32_t>{records[0].paramId, records[0].cc, records[0].channel}),
              (std::vector<int32_t>{4, -1, -1}));
    EXPECT_EQ(records[1].paramId, -1);
    EXPECT_EQ((std::vector<int32_t>{records[2].paramId, records[2].cc, records[2].channel}),
              (std::vector<int32_t>{5, 21, 0}));
    EXPECT_EQ(ShownName(), "Other");

    // Made the default, it says so and cannot be made it again; the
    // factory's default is back after the reset.
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSetDefaultItem);
    std::vector<std::string> items = Items();
    EXPECT_EQ(items[4], "Set User Config As Default off");
    EXPECT_EQ(items.back(), "Other (default) *");
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kResetDefaultItem);
    EXPECT_EQ(Items()[9], "Generic (default)");

    // A factory configuration can be neither the user's default nor
    // deleted, only saved under a name.
    toolbar->RunMenuItem(IdOf("Generic"));
    items = Items();
    EXPECT_EQ(items[4], "Set User Config As Default off");
    EXPECT_EQ(items[3], "Delete Current Config off");
    EXPECT_EQ(items[1], "Save Current Config As... ");
    EXPECT_EQ(ShownName(), "Generic");
}

// Leaving a modified configuration asks first: "Cancel" changes nothing,
// "Save As" opens the save popup without switching, "Discard" switches once
// the question has closed and drops the edits.
TEST_F(ToolbarMidiConfigTest, LeavingUnsavedEditsAsksFirst)
{
    BuildPopups();
    EditCurrent();
    toolbar->RefreshConfigName();
    EXPECT_EQ(ShownName(), "Mine*");
    const int other = IdOf("Other");

    toolbar->RunMenuItem(other);
    ASSERT_TRUE(messages->isVisible());
    EXPECT_EQ(Question(), "Unsaved changes on the current MIDI config will be lost. "
                          "Would you like to save your current MIDI config?");
    EXPECT_EQ(messages->GetButtonComponent(0)->GetText(), "Save As");
    EXPECT_EQ(messages->GetButtonComponent(1)->GetText(), "Discard");
    EXPECT_EQ(messages->GetButtonComponent(2)->GetText(), "Cancel");
    Answer("Cancel");
    testing::PumpDialogMessages();
    EXPECT_FALSE(messages->isVisible());
    EXPECT_EQ(ShownName(), "Mine*");

    toolbar->RunMenuItem(other);
    Answer("Save As");
    testing::PumpDialogMessages();
    EXPECT_FALSE(messages->isVisible());
    EXPECT_TRUE(SaveShown());
    EXPECT_EQ(nameEditor->GetText(), "Mine");
    EXPECT_EQ(ShownName(), "Mine*");
    Click(Find("MidiConfig Save Buttons Cancel"));
    EXPECT_FALSE(SaveShown());

    toolbar->RunMenuItem(other);
    Answer("Discard");
    EXPECT_EQ(ShownName(), "Mine*") << "switches only after the question closed";
    testing::PumpDialogMessages();
    EXPECT_EQ(ShownName(), "Other");
    EXPECT_EQ(manager.GetMidiConfig({"Mine", false}).FindCCAssignment(30, 1), nullptr);

    // Unmodified, the switch needs no question.
    toolbar->RunMenuItem(IdOf("Mine"));
    EXPECT_FALSE(messages->isVisible());
    EXPECT_EQ(ShownName(), "Mine");
}

// An assignment edit that the list keeps in the user's file at once leaves
// nothing unsaved: the name shows the mark while the edit is made and drops
// it once the edit is kept.
TEST_F(ToolbarMidiConfigTest, AnAssignmentEditKeptInTheUserFileDropsTheMark)
{
    manager.AssignMIDICC(6, 30, 1, /*fallback=*/false, /*nonExclusive=*/false, /*notifyHost=*/true);
    EXPECT_EQ(ShownName(), "Mine*");
    ASSERT_TRUE(manager.StoreAssignmentEdits());
    toolbar->timerCallback(2);
    EXPECT_EQ(ShownName(), "Mine");
}

// "Save Current Config" writes the edits of a stored user configuration to
// the user's file and drops the mark.
TEST_F(ToolbarMidiConfigTest, SaveCurrentConfigWritesTheEditsToTheUserFile)
{
    EXPECT_EQ(Items()[2], "Save Current Config off");
    EditCurrent();
    toolbar->RefreshConfigName();
    EXPECT_EQ(Items()[2], "Save Current Config");
    StoreFromAnotherInstance("Theirs");
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSaveItem);
    EXPECT_EQ(ShownName(), "Mine");
    MidiConfigManager reread;
    reread.SetMidiConfigFiles(folder / "factory.xml", folder / "user.xml", folder / "controllers.xml");
    reread.LoadAllMIDIConfigs(false);
    EXPECT_NE(reread.GetMidiConfig({"Mine", false}).FindCCAssignment(30, 1), nullptr);
    EXPECT_TRUE(reread.HasMidiConfig({"Theirs", false})) << "the other instance's configuration was lost";
}

// Choosing or forgetting the default writes the user file: what another
// instance stored there meanwhile stays, and the current configuration
// keeps its unsaved edits.
TEST_F(ToolbarMidiConfigTest, ChoosingTheDefaultKeepsAnotherInstancesConfigurationsAndTheEdits)
{
    for (const int item :
         {BrenvikToolbarMidiConfig::kSetDefaultItem, BrenvikToolbarMidiConfig::kResetDefaultItem})
    {
        EditCurrent();
        StoreFromAnotherInstance("Theirs " + std::to_string(item));
        toolbar->RunMenuItem(item);
        MidiConfigManager reread;
        reread.SetMidiConfigFiles(folder / "factory.xml", folder / "user.xml", folder / "controllers.xml");
        reread.LoadAllMIDIConfigs(false);
        EXPECT_TRUE(reread.HasMidiConfig({"Theirs " + std::to_string(item), false}))
            << item << ": the other instance's configuration was lost";
        EXPECT_EQ(reread.GetRememberedMidiConfigName(0),
                  item == BrenvikToolbarMidiConfig::kSetDefaultItem ? "Mine" : "");
        EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Mine") << item;
        EXPECT_TRUE(manager.GetCurrentMidiConfig(false).IsModified()) << item;
        EXPECT_NE(manager.GetCurrentMidiConfig(false).FindCCAssignment(30, 1), nullptr) << item;
    }
}

// Saving under a typed name: an empty one is refused in the label, a free
// one (even a factory configuration's) is saved as a user configuration
// and becomes current, a taken one asks before it is overwritten.
TEST_F(ToolbarMidiConfigTest, SavePopupSavesUnderTheTypedName)
{
    BuildPopups();
    EditCurrent();
    DeclarativeUI::SmartComponent& label = Find("Save MidiConfig Name Label");

    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSaveAsItem);
    ASSERT_TRUE(SaveShown());
    EXPECT_EQ(nameEditor->GetText(), "Mine");
    EXPECT_FALSE(Find("MidiConfig Save Buttons Discard").isVisible());
    EXPECT_TRUE(toolbar->isTimerRunning(0));
    toolbar->timerCallback(0);
    EXPECT_TRUE(nameEditor->IsInEditMode());

    nameEditor->GetEditor().setText("", false);
    Click(Find("MidiConfig Save Buttons Ok"));
    EXPECT_TRUE(SaveShown());
    EXPECT_EQ(label.GetText(), "Please enter a name for this config");
    EXPECT_TRUE(toolbar->isTimerRunning(0));

    // Taken by a user configuration: "Cancel" keeps the popup and the text.
    nameEditor->GetEditor().setText("Other", false);
    Click(Find("MidiConfig Save Buttons Ok"));
    ASSERT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->GetTitleLabelText(), "Save Current Config As... ");
    EXPECT_EQ(Question(), "This config name is already in use. Overwrite ?");
    Answer("Cancel");
    EXPECT_TRUE(SaveShown());
    EXPECT_EQ(nameEditor->GetEditor().getText(), "Other");
    EXPECT_EQ(manager.GetMidiConfig({"Other", false}).FindCCAssignment(30, 1), nullptr);

    Click(Find("MidiConfig Save Buttons Ok"));
    Answer("Overwrite");
    EXPECT_FALSE(SaveShown());
    EXPECT_EQ(ShownName(), "Other");
    EXPECT_NE(manager.GetMidiConfig({"Other", false}).FindCCAssignment(30, 1), nullptr);
    EXPECT_EQ(manager.GetMidiConfigNames(false), (std::vector<std::string>{"Mine", "Other"}));

    // A factory name is free among the user's.
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSaveAsItem);
    EXPECT_EQ(label.GetText(), "Name") << "each opening starts from the default look";
    nameEditor->SetTextBoxText("Generic");
    nameEditor->GetEditor().setText("Generic", false);
    toolbar->onSmartComponentReturnKeyPressed(nameEditor);
    EXPECT_FALSE(messages->isVisible());
    EXPECT_FALSE(SaveShown());
    EXPECT_TRUE(manager.HasMidiConfig({"Generic", false}));
    EXPECT_FALSE(manager.GetCurrentMidiConfig(false).IsFactory());

    // Saved to the user's file: a new manager reads it back.
    MidiConfigManager reread;
    reread.SetMidiConfigFiles(folder / "factory.xml", folder / "user.xml", folder / "controllers.xml");
    reread.LoadAllMIDIConfigs(false);
    EXPECT_TRUE(reread.HasMidiConfig({"Generic", false}));
}

// Escape or Cancel forget the typed text; the next opening shows the
// current name again. Without a label an empty name is not refused.
TEST_F(ToolbarMidiConfigTest, SavePopupClosesWithoutSaving)
{
    BuildPopups(false);
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSaveAsItem);
    nameEditor->SetTextBoxText("Draft");
    EXPECT_TRUE(toolbar->onSmartComponentEscapeKeyPressed(nameEditor));
    EXPECT_FALSE(SaveShown());
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSaveAsItem);
    EXPECT_EQ(nameEditor->GetText(), "Mine");
    Click(Find("MidiConfig Save Buttons Cancel"));
    EXPECT_FALSE(SaveShown());
    EXPECT_EQ(manager.GetMidiConfigNames(false), (std::vector<std::string>{"Mine", "Other"}));

    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSaveAsItem);
    nameEditor->SetTextBoxText("");
    Click(Find("MidiConfig Save Buttons Ok"));
    EXPECT_FALSE(SaveShown());
    EXPECT_TRUE(manager.HasMidiConfig({"", false}));
}

// A name longer than a stored name can be is cut before the id is made, so
// saving it twice replaces the configuration instead of adding a copy.
TEST_F(ToolbarMidiConfigTest, OverlongNameIsSavedOnceUnderItsStoredName)
{
    BuildPopups();
    const std::string name(200, 'n');
    for (int round = 0; round < 2; ++round)
    {
        toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kSaveAsItem);
        nameEditor->SetTextBoxText(name);
        Click(Find("MidiConfig Save Buttons Ok"));
        if (round == 1)
            Answer("Overwrite");
    }
    EXPECT_EQ(manager.GetMidiConfigNames(false),
              (std::vector<std::string>{"Mine", "Other", std::string(127, 'n')}));
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), std::string(127, 'n'));
}

// Deleting asks first; "Ok" removes the current configuration and the
// controller's remembered one becomes current, its assignments published.
TEST_F(ToolbarMidiConfigTest, DeleteAsksThenFallsBackToTheRememberedConfiguration)
{
    BuildPopups();
    manager.SetRememberedMidiConfigName(0, "Other");
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kDeleteItem);
    ASSERT_TRUE(messages->isVisible());
    EXPECT_EQ(messages->GetTitleLabelText(), "Delete Current Config");
    EXPECT_EQ(Question(), "Are you sure you want to delete this config?");
    Answer("Cancel");
    EXPECT_TRUE(manager.HasMidiConfig({"Mine", false}));

    StoreFromAnotherInstance("Theirs");
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kDeleteItem);
    Answer("Ok");
    EXPECT_FALSE(manager.HasMidiConfig({"Mine", false}));
    MidiConfigManager reread;
    reread.SetMidiConfigFiles(folder / "factory.xml", folder / "user.xml", folder / "controllers.xml");
    reread.LoadAllMIDIConfigs(false);
    EXPECT_TRUE(reread.HasMidiConfig({"Theirs", false})) << "the other instance's configuration was lost";
    EXPECT_FALSE(reread.HasMidiConfig({"Mine", false}));
    EXPECT_EQ(ShownName(), "Other");
    const std::vector<ToolbarRecord> records = Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ((std::vector<int32_t>{records.back().paramId, records.back().cc}),
              (std::vector<int32_t>{5, 21}));
}

// What the file choosers' answers do: an export is read back by an import
// under a free name, which becomes current; a folder is refused.
TEST_F(ToolbarMidiConfigTest, ExportedConfigurationImportsAsANewCurrentOne)
{
    const juce::File file(folder / "Mine.midiconfig");
    toolbar->ExportTo(file);
    ASSERT_TRUE(file.existsAsFile());
    toolbar->ImportFrom(file);
    const std::string imported = manager.GetCurrentMidiConfigName();
    EXPECT_EQ(imported.rfind("Mine_", 0), 0u) << imported;
    EXPECT_EQ(ShownName(), imported);
    EXPECT_NE(manager.GetCurrentMidiConfig(false).FindCCAssignment(20, 0), nullptr);

    const juce::File place(folder / "place");
    ASSERT_TRUE(place.createDirectory());
    toolbar->ExportTo(place);
    EXPECT_TRUE(place.isDirectory());
}

// The file dialog a menu entry opened inside the editor; null when none.
juce::FileChooserDialogBox* DialogIn(juce::Component& editor)
{
    for (juce::Component* child : editor.getChildren())
        if (auto* dialog = dynamic_cast<juce::FileChooserDialogBox*>(child);
            dialog != nullptr && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A path typed into a dialog's file field, then Return.
void AnswerDialog(juce::FileChooserDialogBox& dialog, const juce::File& file)
{
    std::function<juce::TextEditor*(juce::Component&)> field =
        [&](juce::Component& parent) -> juce::TextEditor*
    {
        for (juce::Component* child : parent.getChildren())
        {
            if (auto* browser = dynamic_cast<juce::FileBrowserComponent*>(child))
                for (juce::Component* part : browser->getChildren())
                    if (auto* box = dynamic_cast<juce::TextEditor*>(part))
                        return box;
            if (juce::TextEditor* box = field(*child))
                return box;
        }
        return nullptr;
    };
    juce::TextEditor* box = field(dialog);
    ASSERT_NE(box, nullptr);
    box->setText(file.getFullPathName(), /*sendTextChangeMessage=*/true);
    box->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    testing::PumpDialogMessages();
}

// Export Current Config and Import Config open their file dialog inside
// the editor, as the editor's other file dialogs do (a window of its own
// gets no keys from the host's window); a path typed there is exported and
// imported back as a new current configuration.
TEST_F(ToolbarMidiConfigTest, ItsFileDialogsOpenInsideTheEditor)
{
    DeclarativeUI::SmartComponent editor("editor");
    editor.setBounds(0, 0, 1200, 934);
    editor.addAndMakeVisible(*toolbar);
    const juce::File file(folder / "Typed.midiconfig");

    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kExportItem);
    juce::FileChooserDialogBox* dialog = DialogIn(editor);
    ASSERT_NE(dialog, nullptr) << "the export's dialog is not in the editor";
    EXPECT_EQ(dialog->getName(), "Export MIDI Configuration");
    AnswerDialog(*dialog, file);
    ASSERT_TRUE(file.existsAsFile());

    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kImportItem);
    dialog = DialogIn(editor);
    ASSERT_NE(dialog, nullptr) << "the import's dialog is not in the editor";
    EXPECT_EQ(dialog->getName(), "Import MIDI Configuration File ");
    AnswerDialog(*dialog, file);
    EXPECT_EQ(manager.GetCurrentMidiConfigName().rfind("Typed", 0), 0u) << manager.GetCurrentMidiConfigName();
    editor.removeChildComponent(toolbar.get());
}

// After the menu closes, chosen from or dismissed, the menu button is told
// the mouse left it, 200 ms later, so it drops its pressed look.
TEST_F(ToolbarMidiConfigTest, TheMenuButtonIsToldTheMouseLeftAfterTheMenu)
{
    struct ExitCounter : DeclarativeUI::SmartComponent
    {
        ExitCounter() : SmartComponent("Toolbar_MidiConfig_MidiMenu") {}
        void mouseExit(const juce::MouseEvent&) override { ++exits; }
        int exits = 0;
    };
    // The menu opens a real window; a bare X server refuses JUCE's atoms.
    WrapperLib::InstallX11ErrorHandler();
    auto* button = new ExitCounter;
    button->setBounds(0, 0, 20, 18);
    toolbar->RegisterChild(button);
    toolbar->UpdateAfterChildrenLoading();
    Brenvik::testing::LogCapture log({"midi"}, kLogNotice);
    toolbar->onSmartComponentClicked(button, SliderTesting::SliderTestEvent(*button, 5, 5, {}, 5000, {5, 5}));
    // The current configuration's assignments are dumped as the menu opens.
    EXPECT_EQ(log.Matching("[Current midi config] CC").size(), 1u);
    EXPECT_EQ(log.Matching("[Current midi config] CC20-Ch0:").size(), 1u);
    EXPECT_FALSE(toolbar->isTimerRunning(1));
    ASSERT_TRUE(juce::PopupMenu::dismissAllActiveMenus()) << "no menu";
    for (int i = 0; i < 1000 && !toolbar->isTimerRunning(1) && juce::dispatchNextMessageOnSystemQueue(true);
         ++i)
    {
    }
    ASSERT_TRUE(toolbar->isTimerRunning(1));
    EXPECT_EQ(toolbar->getTimerInterval(1), 200);
    EXPECT_EQ(button->exits, 0);
    toolbar->timerCallback(1);
    EXPECT_EQ(button->exits, 1);
    EXPECT_FALSE(toolbar->isTimerRunning(1));
}

// The selector lists the known controllers in the table's order, then
// the further items; a missing known name is refused by name.
TEST_F(ToolbarMidiConfigTest, TheControllerSelectorListsTheKnownControllersFirst)
{
    std::vector<std::string> items{"Quorrel",
                                   "Sabrel",
                                   "Sabrel mkII",
                                   "Sabrel 3",
                                   "Dorvel Ziderivid",
                                   "Dorvel Ziderivid mk3",
                                   "Dorvel",
                                   "Dorvel mkII",
                                   "Dorvel mk3",
                                   "Generic MIDI Controller",
                                   "Own A",
                                   "Own B"};
    EXPECT_EQ(BrenvikToolbarMidiConfig::ControllerDisplayOrder(items),
              (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 10, 11}));
    items.erase(items.begin());
    try
    {
        BrenvikToolbarMidiConfig::ControllerDisplayOrder(items);
        ADD_FAILURE() << "a list without Quorrel was taken";
    }
    catch (const CException& e)
    {
        EXPECT_NE(
            std::string(e.what()).find("The MIDI Controller expected name Quorrel defined in "
                                       "MidiAssignmentManager has not been found on controllers.pref.xml"),
            std::string::npos)
            << e.what();
    }
}

// A pick in the selector asks about unsaved edits first, then selects the
// picked controller's configuration.
TEST_F(ToolbarMidiConfigTest, TheControllerSelectorPicksTheControllersConfiguration)
{
    AddConfig("Sabrel 3", true, 22, 7);
    // Listed from the last: the display order puts them back.
    generator.params[kToolbarControllerParam] = {"MIDI Controller",
                                                 {"Quorrel", "Sabrel", "Sabrel mkII", "Sabrel 3",
                                                  "Dorvel Ziderivid", "Dorvel Ziderivid mk3", "Dorvel",
                                                  "Dorvel mkII", "Dorvel mk3", "Generic MIDI Controller"},
                                                 0.0f,
                                                 0.0f,
                                                 0,
                                                 {}};
    selector = std::make_unique<Combobox>("Midi_Settings_Select_MidiController", &generator,
                                          std::vector<uint32_t>{kToolbarControllerParam});
    selector->setBounds(0, 0, 120, 20);
    BuildPopups();
    ASSERT_EQ(toolbar->GetControllerSelector(), selector.get());
    EXPECT_FALSE(selector->GetShowPopup());

    EditCurrent();
    // As the selector tells its listeners of a press (the fake parameter
    // model takes real presses for MIDI learn).
    toolbar->onSmartComponentClicked(
        selector.get(), SliderTesting::SliderTestEvent(*selector, 5, 5,
                                                       juce::ModifierKeys::leftButtonModifier, 5000, {5, 5}));
    ASSERT_TRUE(messages->isVisible()) << "an edited configuration was left without a question";
    Answer("Cancel");
    testing::PumpDialogMessages();
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Mine");

    // The menu's seventh row is "Sabrel 3", item 3: its kind's factory
    // configuration becomes current.
    EXPECT_EQ(selector->GetDisplayToParam(), (std::vector<int32_t>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    toolbar->ApplyControllerPick(7, 0);
    EXPECT_FLOAT_EQ(generator.params[kToolbarControllerParam].value, 3.0f / 9.0f);
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Sabrel 3");
    toolbar->ApplyControllerPick(0, 0);
    EXPECT_EQ(manager.GetCurrentMidiConfigName(), "Sabrel 3");
}

// "ShowHideFader" hides the faders for the two controllers without them,
// once the editor is built and whenever the controller's configuration
// loads; "ShowHideMidiAssign" is offered but never sent.
TEST_F(ToolbarMidiConfigTest, TheFaderSignalFollowsTheLoadedControllerConfiguration)
{
    std::vector<std::string> sent;
    for (const char* name : {"ShowHideFader", "ShowHideMidiAssign"})
    {
        SignalInfo info;
        ASSERT_TRUE(toolbar->GetSignal(name, info)) << name;
        ASSERT_EQ(info.type, e_void_int) << name;
        boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
            ->connect([&sent, name](int v) { sent.push_back(std::string(name) + " " + std::to_string(v)); });
    }
    Brenvik::testing::LogCapture log({"midi"}, kLogNotice);
    BuildPopups();
    EXPECT_EQ(sent, (std::vector<std::string>{"ShowHideFader 1"}));

    const struct
    {
        const char* fallback;
        const char* signal;
    } cases[] = {{"Sabrel", "ShowHideFader 0"},
                 {"Sabrel mkII", "ShowHideFader 0"},
                 {"Sabrel 3", "ShowHideFader 1"},
                 {"Dorvel", "ShowHideFader 1"}};
    for (const auto& c : cases)
    {
        sent.clear();
        log.Clear();
        MidiAssignmentConfig controllerConfig;
        controllerConfig.SetName(c.fallback);
        controllerConfig.SetFactory(true);
        manager.AddMidiConfig({c.fallback, true}, controllerConfig, /*controllerList=*/true);
        manager.SetCurrentFallbackMidiConfigName(c.fallback, std::strlen(c.fallback));
        EXPECT_EQ(sent, (std::vector<std::string>{c.signal})) << c.fallback;
        EXPECT_EQ(log.Matching(std::string("FallbackConfigLoaded ") + c.fallback).size(), 1u) << c.fallback;
    }
}

// A click from a widget the toolbar does not handle is reported, not taken
// for one of its own.
TEST_F(ToolbarMidiConfigTest, AClickFromAnUnknownWidgetIsReported)
{
    BuildPopups();
    DeclarativeUI::SmartComponent stranger("Stranger");
    stranger.setBounds(0, 0, 20, 20);
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    toolbar->onSmartComponentClicked(&stranger,
                                     SliderTesting::SliderTestEvent(stranger, 5, 5, {}, 5000, {5, 5}));
    EXPECT_EQ(log.Matching("No widgets contains the event").size(), 1u);
    EXPECT_EQ(log.Matching("Condition failed  => false").size(), 1u);
    EXPECT_FALSE(SaveShown());
    EXPECT_FALSE(messages->isVisible());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
