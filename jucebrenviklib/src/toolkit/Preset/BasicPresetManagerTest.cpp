/*
 * Checks the process-wide table of basic parameters from three sides: controllers bound to an id,
 * the preset wrapper that matches entries by name, and the builder that turns names into ids. The
 * fixture fills the table with three entries and empties it again, because the table outlives a
 * single test. Several tests edit entries directly between two reads, which shows that controllers
 * look the entry up again instead of keeping a copy. The last two tests use no table entries: they
 * build views and follow the lifetime of the shared managers.
 */
#include "jucebrenviklib/src/toolkit/Preset/BasicPresetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicUIBuilder.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/fixtures/BrowserViewFixture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Stands in for a widget: it records the id of each notification in order, and answers a text such
// as "w2" that shows which id was asked for.
class BasicBinding : public IViewControlled
{
public:
    BasicBinding(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : IViewControlled(generator, ids, nullptr)
    {
    }
    void ParamChanged(uint32_t paramId) override { updates.push_back(paramId); }
    std::string GetWidgetValueText(uint32_t paramId) override { return "w" + std::to_string(paramId); }
    std::vector<uint32_t> updates;
};

// Entries of the table for one test; the table is the process's.
class BasicPresetManagerTest : public ::testing::Test
{
protected:
    // The three entries cover the kinds the tests need: a continuous value with unit and range, a
    // discrete one with four items, and one that holds data. Their ids are unordered here and
    // leave gaps, so the tests can tell ascending order and missing ids apart. Mode sets no value
    // and so keeps an entry's initial 0.5.
    BasicPresetManagerTest()
    {
        BasicParamEntry cutoff;
        cutoff.name = "Cutoff";
        cutoff.displayName = "Filter Cutoff";
        cutoff.value = 0.25f;
        cutoff.unit = "Hz";
        cutoff.mapping.min = 20.0f;
        cutoff.mapping.max = 220.0f;
        BasicParamEntry mode;
        mode.name = "Mode";
        mode.isDiscrete = true;
        mode.items.mNames = {"A", "B", "C", "D"};
        BasicParamEntry wave;
        wave.name = "Wave";
        wave.holdsData = true;
        Table() = {{2, cutoff}, {1, mode}, {9, wave}};
    }
    // Bindings are locals of the test bodies and are gone by now; clearing here keeps entries from
    // reaching the next test.
    ~BasicPresetManagerTest() override { Table().clear(); }
    static std::map<uint32_t, BasicParamEntry>& Table()
    {
        return BasicParametersDescriptors::GetInstance()->GetEntries();
    }

    // Declared before the builder, which holds its address: members are destroyed in reverse
    // order, so the builder goes first.
    juce::Component root;
    BasicUIBuilder builder{&root};
};

// Id 77 has no entry, so reads come from the default entry, and neither a value nor data written
// through the controller may change what is read next.
TEST_F(BasicPresetManagerTest, AnUnknownIdReadsTheDefaultEntryAndIgnoresWrites)
{
    BasicParameterController unknown(77, nullptr);
    EXPECT_FLOAT_EQ(unknown.GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(unknown.GetDefaultValue(), 0.5f);
    EXPECT_EQ(unknown.GetTextDescription(), "Hello world !");
    EXPECT_TRUE(unknown.IsResetable());
    EXPECT_EQ(unknown.GetValueText(), "");
    unknown.SetValue(true, 0.9f);
    unknown.SetData("ab", 2, true);
    EXPECT_FLOAT_EQ(unknown.GetValue(), 0.5f);
    EXPECT_EQ(unknown.GetDataSize(), 0u);
    // Looking up a missing id must not insert it, as the table's size and its list of ids would
    // change with it.
    EXPECT_EQ(Table().count(77), 0u);
}

// Follows one normalized value through index, display value and text, for an entry with items and
// for one without.
TEST_F(BasicPresetManagerTest, ItemIndexMappedValueAndTextFollowTheEntry)
{
    BasicBinding binding(&builder, {1, 2});
    BasicParameterController mode(1, &binding);
    BasicParameterController cutoff(2, &binding);
    struct Case
    {
        float value;
        int32_t index;
        std::string text;
    };
    // With four items the highest index is 3, so 1.0 has to stay on "D" with 0.99 and not run on
    // to index 4.
    for (const Case& c : {Case{0.0f, 0, "A"}, Case{0.26f, 1, "B"}, Case{0.99f, 3, "D"}, Case{1.0f, 3, "D"}})
    {
        mode.SetValue(false, c.value);
        EXPECT_EQ(mode.GetDiscreteIndex(), c.index) << c.value;
        EXPECT_FLOAT_EQ(mode.GetDisplayValue(), static_cast<float>(c.index)) << c.value;
        EXPECT_EQ(mode.GetValueText(), c.text) << c.value;
    }
    // No items: index 0, the text from the binding with the unit.
    EXPECT_EQ(cutoff.GetDiscreteIndex(), 0);
    // The value 0.25 in the range 20 to 220 gives 20 + 0.25 * 200 = 70.
    EXPECT_FLOAT_EQ(cutoff.GetDisplayValue(), 70.0f);
    EXPECT_EQ(cutoff.GetValueText(), "w2 Hz");
    Table().at(2).mapping.flipped = true;
    // Flipping mirrors the value before the range is applied: 20 + (1 - 0.25) * 200 = 170.
    EXPECT_FLOAT_EQ(cutoff.GetDisplayValue(), 170.0f);
    Table().at(2).unscaled = true;
    // Unscaled leaves the range out but keeps the flip from above, hence 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(cutoff.GetDisplayValue(), 0.75f);
}

// A binding is registered as listener in the table entry of its parameter; rebinding has to move
// that registration together with the id.
TEST_F(BasicPresetManagerTest, WritesTellTheBindingsAndRebindingMovesThem)
{
    BasicBinding binding(&builder, {2});
    ASSERT_EQ(binding.GetEntries().size(), 1u);
    IParameterController& controller = *binding.GetEntries().front().controller;
    EXPECT_EQ(Table().at(2).listeners.count(&binding), 1u);
    // The first argument decides whether listeners are told. Both writes are stored, so the value
    // ends at 0.7 while the binding hears of one change.
    controller.SetValue(true, 0.6f);
    controller.SetValue(false, 0.7f);
    EXPECT_EQ(binding.updates, std::vector<uint32_t>{2});
    EXPECT_FLOAT_EQ(Table().at(2).value, 0.7f);

    builder.RebindParameterController(controller, 9);
    EXPECT_EQ(Table().at(2).listeners.count(&binding), 0u);
    EXPECT_EQ(Table().at(9).listeners.count(&binding), 1u);
    controller.SetData("saw", 3, true);
    EXPECT_EQ(controller.GetDataAsText(), "saw");
    // A null pointer with a size still sets the size; with size 0 the data is empty and its
    // pointer reads as null.
    controller.SetData(nullptr, 2, false);
    EXPECT_EQ(controller.GetDataSize(), 2u);
    controller.SetData(nullptr, 0, false);
    EXPECT_EQ(controller.GetData().first, nullptr);
    // The 2 comes from the notified value write and the 9 from the notified data write; the two
    // silent data writes add nothing.
    EXPECT_EQ(binding.updates, (std::vector<uint32_t>{2, 9}));
}

TEST_F(BasicPresetManagerTest, PresetsGoToAndFromTheTableByName)
{
    BasicPresetManager& manager = *BasicPresetManager::GetInstance();
    IPresetParamWrapper& wrapper = *manager.GetPresetParamWrapper();
    EXPECT_FALSE(manager.SavesAsFactory());
    // The ids come back ascending, although the fixture lists 2 first.
    EXPECT_EQ(wrapper.GetParameterIds(2, 0), (std::vector<uint32_t>{1, 2, 9}));
    for (const auto& [instrument, version] :
         std::vector<std::pair<int32_t, std::string>>{{3, "2.2"}, {6, "3.3"}, {60, "1.1.1.1"}, {51, ""}})
        EXPECT_EQ(wrapper.GetInstrumentVersion(instrument), version) << instrument;

    // Any slot: every entry the preset names; the others keep their values.
    PresetData preset;
    // "Unknown" matches no entry: it is skipped and the call still returns true. Mode is not named
    // and so keeps its 0.5.
    preset.paramValues = {{"Cutoff", 0.125f}, {"Unknown", 1.0f}};
    preset.paramTexts = {{"Wave", "sine"}};
    EXPECT_TRUE(wrapper.ApplyPresetToSlot(preset, 2, 0));
    EXPECT_FLOAT_EQ(Table().at(2).value, 0.125f);
    EXPECT_FLOAT_EQ(Table().at(1).value, 0.5f);
    EXPECT_EQ(std::string(Table().at(9).data.begin(), Table().at(9).data.end()), "sine");

    PresetData stored;
    // Covers a value entry, a data entry and a missing id. The missing one is captured as the
    // default entry, which is why an empty name with 0.5 appears among the values, while Wave goes
    // to the texts only.
    for (const uint32_t id : {1u, 9u, 77u})
        wrapper.CaptureParameter(stored, id, 0);
    EXPECT_EQ(stored.paramValues, (std::map<std::string, float>{{"Mode", 0.5f}, {"", 0.5f}}));
    EXPECT_EQ(stored.paramTexts, (std::map<std::string, std::string>{{"Wave", "sine"}}));
    EXPECT_EQ(wrapper.GetParameterDisplayText(2, 0), "Filter Cutoff");
    EXPECT_EQ(wrapper.GetParameterName(77, 0), "");
    // A voice's parameters are the entries of its "singleid".
    Table().at(9).singleId = 1;
    EXPECT_EQ(GetChildParameterIds(wrapper, 1, 0, 0), std::vector<uint32_t>{9});
    EXPECT_EQ(wrapper.GetParameterPart(77), -1);

    // The manager's own operations run over it.
    manager.GetCurrentPreset().id.name = "Pad";
    // The result joins the name set on the current preset with values read from the table, here
    // the 0.125 applied above.
    const PresetData current = manager.GetCurrentPresetData(0);
    EXPECT_FLOAT_EQ(current.paramValues.at("Cutoff"), 0.125f);
    EXPECT_EQ(current.id.name, "Pad");
}

TEST_F(BasicPresetManagerTest, TheBuilderFindsParametersByNameAndDumpsTheTable)
{
    // Gives the name "Mode" to ids 1 and 5, so the lookup below must settle on the smaller one. It
    // also brings the table to four entries, which sets the length of the dump.
    Table()[5] = Table().at(1);
    bool internal = false;
    const std::pair<const char*, uint32_t> names[] = {{"Cutoff", 2}, {"Mode", 1}, {"Wave", 9}, {"", 0}};
    for (const auto& [name, id] : names)
        EXPECT_EQ(builder.ResolveParameterId("knob", name, internal), id) << name;

    Brenvik::testing::LogCapture log({"gui"}, kLogDebug);
    try
    {
        // Differs from "Cutoff" in case only: names are compared exactly.
        builder.ResolveParameterId("knob", "cutoff", internal);
        ADD_FAILURE() << "a name of no entry was found";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Param not found: cutoff"), std::string::npos) << e.what();
    }
    EXPECT_EQ(log.Matching("Param not found: cutoff").size(), 1u);

    // Four entries: ids 0 to 3, the missing ones as the default entry.
    log.Clear();
    // The count of entries bounds the ids, so 5 and 9 do not appear although they exist.
    builder.WriteParameterInfos(0);
    const std::vector<std::string> expected = {
        "Param:                      - Id:     0 - Val:    0.5",
        "Param:                 Mode - Id:     1 - Val:    0.5",
        "Param:               Cutoff - Id:     2 - Val:   0.25",
        "Param:                      - Id:     3 - Val:    0.5",
    };
    const std::vector<std::string> lines = log.Matching("Param: ");
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
}

// The widget editor's preset components run on the basic preset manager:
// a loader shows its current preset, a multi-loader is built.
TEST(BasicUIBuilderManagers, ThePresetComponentsOfAViewWithoutThePlugInUseTheBasicManager)
{
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 300, 100);
    BasicUIBuilder builder(&root);
    // Set before the view is built, because the loader takes the name while it is being created.
    BasicPresetManager::GetInstance()->GetCurrentPreset().id.name = "Basic Pad";
    builder.BuildUI(folder.Write(
        "main.xml", R"(<rootnode syntax_version="2"><components>)"
                    R"(<presetloader title="loader" x="0" y="0" w="200" h="24" current-preset="1"/>)"
                    R"(<presetmultiloader title="multi" x="0" y="30" w="200" h="40" nb-child="0"/>)" +
                        testing::kSavePopup + "</components></rootnode>"));
    EXPECT_EQ(builder.GetLastError(), "");
    DeclarativeUI::SmartComponent* loader = builder.FindComponent("loader");
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetText(), "Basic Pad");
    EXPECT_NE(builder.FindComponent("multi"), nullptr);
    root.ClearRecordedChildren();
}

// The managers live as long as the builder: made by its constructor, destroyed by its destructor.
TEST(BasicUIBuilderManagers, TheBuilderDestroysTheSharedManagersAndTheNextMakesThemAnew)
{
    juce::Component root;
    auto builder = std::make_unique<BasicUIBuilder>(&root);
    EXPECT_TRUE(BasicPresetManager::IsCreated());
    ASSERT_TRUE(SharedBasicMidiAssignmentManager::IsCreated());
    EXPECT_EQ(builder->GetMidiAssignmentManager(), SharedBasicMidiAssignmentManager::GetInstance());
    BasicPresetManager::GetInstance()->GetCurrentPreset().id.name = "Edited";
    builder.reset();
    EXPECT_FALSE(BasicPresetManager::IsCreated());
    EXPECT_FALSE(SharedBasicMidiAssignmentManager::IsCreated());
    builder = std::make_unique<BasicUIBuilder>(&root);
    // The empty name shows that this is a new manager, as the old one was left named "Edited".
    // Comparing addresses would prove less, since memory can be reused.
    EXPECT_EQ(BasicPresetManager::GetInstance()->GetCurrentPreset().id.name, "");
    EXPECT_TRUE(SharedBasicMidiAssignmentManager::IsCreated());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
