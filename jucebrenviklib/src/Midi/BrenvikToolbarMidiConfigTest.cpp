/*
 * Tests the toolbar component against a real configuration manager with files in a temporary
 * folder and a fake generator that logs what is sent to the parameter. The fixture creates two
 * factory and two user configurations and makes "Mine" current. The tests call BuildMenu,
 * RunMenuItem, ImportFrom and ExportTo directly, so no menu or dialog has to open. They then check
 * the menu texts, the label, the published records and the files.
 */
#include "jucebrenviklib/src/Midi/BrenvikToolbarMidiConfig.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/DeclarativeUI/fixtures/ParamBindingFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::FakeControllerGenerator;

constexpr uint32_t kToolbarChangedParam = 9;

// The leading three fields of a published record, in the order WriteRecord's receiver sees them;
// limits and the relative flag are not checked here.
struct ToolbarRecord
{
    int32_t paramId;
    int32_t cc;
    int32_t channel;
};

class ToolbarMidiConfigTest : public ::testing::Test
{
protected:
    // "Mine" maps controller 20 to parameter 4 and "Other" maps 21 to 5, both on channel 0, so
    // their records can be told apart.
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
        // The label has to be registered before UpdateAfterChildrenLoading, which looks it up by
        // this name.
        toolbar->RegisterChild(new DeclarativeUI::SmartComponent("Toolbar_MidiConfig_ConfigName"));
        toolbar->UpdateAfterChildrenLoading();
        // Drops what the setup itself logged, so that a test sees just its own calls.
        generator.calls.clear();
    }

    // A controller of -1 adds the configuration without any assignment.
    void AddConfig(const std::string& name, bool factory, int32_t cc, int32_t paramId)
    {
        MidiAssignmentConfig config;
        config.SetName(name);
        config.SetFactory(factory);
        if (cc != -1)
            config.SetCCAssignment(cc, 0, paramId, false, false);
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
            // Separators are left out, so the indexes used in the tests count headings and items
            // only: 0 is the first heading, 5 is "[Factory]" and 6 the first factory item.
            if (item.isSeparator)
                continue;
            std::string text = item.text.toStdString();
            if (item.isSectionHeader)
                text = "[" + text + "]";
            else
                text += std::string(item.isEnabled ? "" : " off") + (item.isTicked ? " *" : "");
            out.push_back(text);
            // Headings add their number too, which keeps ids parallel to the returned texts.
            if (ids != nullptr)
                ids->push_back(item.itemID);
        }
        return out;
    }

    // Matches by the start of the text, so "Other" also finds "Other (default) *". Without a match
    // it returns 0, which RunMenuItem ignores.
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
        // The fake logs a data call as "data 9:" followed by the raw bytes of the record.
        const std::string prefix = "data " + std::to_string(kToolbarChangedParam) + ":";
        for (const std::string& call : generator.calls)
        {
            // Skips other calls and any payload under 24 bytes, so the copy of 12 bytes below
            // stays inside the string.
            if (call.rfind(prefix, 0) != 0 || call.size() < prefix.size() + 24)
                continue;
            ToolbarRecord record{};
            std::memcpy(&record, call.data() + prefix.size(), sizeof(record));
            out.push_back(record);
        }
        return out;
    }

    std::string ShownName() { return toolbar->GetChild("Toolbar_MidiConfig_ConfigName", true)->GetText(); }

    // Members are destroyed in reverse order, so the toolbar goes first. Its destructor still uses
    // the manager, which must therefore be declared before it.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Brenvik::testing::TempFolder folder;
    MidiConfigManager manager;
    FakeControllerGenerator generator;
    std::unique_ptr<BrenvikToolbarMidiConfig> toolbar;
};

// The menu lists the controller kind's factory configurations and the
// user's, the current one ticked; choosing another republishes the
// assignments: the old ones cleared, a closing record, then the new ones.
TEST_F(ToolbarMidiConfigTest, MenuSwitchesConfigurationsAndRepublishesTheirAssignments)
{
    toolbar->RefreshConfigName();
    EXPECT_EQ(ShownName(), "Mine");
    // "Dorvel" exists as a factory configuration but is not listed, because the default of the
    // present controller kind is "Generic".
    EXPECT_EQ(Items(), (std::vector<std::string>{"[MIDI Controller Configs]", "Set User Config As Default",
                                                 "Reset Factory Default Config off", "Import Config",
                                                 "Export Current Config", "[Factory]", "Generic (default)",
                                                 "[User]", "Mine *", "Other"}));

    toolbar->RunMenuItem(IdOf("Other"));
    const std::vector<ToolbarRecord> records = Records();
    // One assignment in each configuration gives three records: parameter 4 cleared, the closing
    // one, then parameter 5 on controller 21.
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
    EXPECT_EQ(items[1], "Set User Config As Default off");
    EXPECT_EQ(items.back(), "Other (default) *");
    toolbar->RunMenuItem(BrenvikToolbarMidiConfig::kResetDefaultItem);
    // Index 6 is the first item after the "[Factory]" heading.
    EXPECT_EQ(Items()[6], "Generic (default)");

    // A factory configuration cannot be the user's default.
    toolbar->RunMenuItem(IdOf("Generic"));
    EXPECT_EQ(Items()[1], "Set User Config As Default off");
    EXPECT_EQ(ShownName(), "Generic");
}

// Edits not yet saved are kept when another configuration is chosen.
TEST_F(ToolbarMidiConfigTest, SwitchingKeepsTheEditsOfTheCurrentConfiguration)
{
    manager.GetCurrentMidiConfig(false).SetCCAssignment(30, 1, 6, false, false);
    // The argument is not the modified state: the star expected below shows that the call marks
    // the configuration as edited.
    manager.SetConfigModified(false);
    toolbar->RefreshConfigName();
    EXPECT_EQ(ShownName(), "Mine*");
    toolbar->RunMenuItem(IdOf("Other"));
    // Looks in the manager's stored copy of "Mine", as "Other" is current by now.
    EXPECT_NE(manager.GetMidiConfig({"Mine", false}).FindCCAssignment(30, 1), nullptr);
    EXPECT_TRUE(juce::File(folder / "user.xml").existsAsFile());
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
    // "Mine" is taken, so the import gets a name that starts with "Mine_".
    EXPECT_EQ(imported.rfind("Mine_", 0), 0u) << imported;
    EXPECT_EQ(ShownName(), imported);
    // Controller 20 came from the fixture, so finding it shows that the assignment survived the
    // trip through the file.
    EXPECT_NE(manager.GetCurrentMidiConfig(false).FindCCAssignment(20, 0), nullptr);

    const juce::File place(folder / "place");
    ASSERT_TRUE(place.createDirectory());
    // ExportTo is called without GuardToolbarCall here, so an exception leaving it would fail the
    // test.
    toolbar->ExportTo(place);
    EXPECT_TRUE(place.isDirectory());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
