/*
 * Checks how names are shortened, how parameters fall into sections and groups, and which unit ids
 * and program lists come out of that. Two tests share one described instrument loaded into a
 * controller; the last builds the tree over a bare parameter container and a local Tables that
 * records what it is handed. Unit ids are dealt out in order, so the ids expected in the tree
 * tests follow from the section and group order checked before them.
 */
#include <gtest/gtest.h>

#include <pluginterfaces/base/ustring.h>
#include <public.sdk/source/vst/vsteditcontroller.h>

#include "wrapperlib/src/core/VST3/Host/ControllerUnits.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::TestController;

// Narrows one code unit at a time up to the closing zero, which is enough for the ASCII names used
// here.
std::string Ascii(const Steinberg::Vst::String128 text)
{
    std::string result;
    for (size_t k = 0; text[k] != 0; ++k)
        result += static_cast<char>(text[k]);
    return result;
}

TEST(ControllerUnitsTest, RemovePrefixAndTrim)
{
    struct Case
    {
        std::string text;
        std::string prefix;
        std::string expected;
    };
    const Case cases[] = {
        {"Osc 1 Amp Level", "Osc 1 Amp", "Level"},
        {"Osc 1", "Osc", "Osc 1"}, // a number would be left
        {"Amp", "Amp", "Amp"},     // nothing would be left
        {"Osc Amp Level", "Osc 1 Amp", "Osc Amp Level"},
        {"Amp \t Level \n", "Amp", "Level"},
        {"Am", "Amp", "Am"},
        {"amp Level", "Amp", "amp Level"}, // case matters
    };
    for (const Case& test : cases)
    {
        // Works on a copy, since the call changes its text in place and the message below still
        // shows the input.
        std::string text = test.text;
        ControllerUnits::RemovePrefixAndTrim(text, test.prefix);
        EXPECT_EQ(text, test.expected) << test.text << " / " << test.prefix;
    }
}

constexpr int32_t kSectionInstrument = 61;

// A builder that already holds parameters is left as it is, so the two tests can call this in
// either order without adding the list twice. The number after each line is the parameter's
// position, which the tests use as its id.
void EnsureSectionInstrument()
{
    fixture::InstrumentBuilder builder(kSectionInstrument);
    if (!builder.IsEmpty())
        return;
    builder.AddVstInGroup("Level", "Osc 1 Amp Level", "Osc 1", "Amp");                                 // 0
    builder.AddVstInGroup("Shape", "Osc Amp Shape", "Osc 1", "Amp");                                   // 1
    // The group repeats its section here, which is how 'Osc 1 Pitch' comes to be listed as
    // 'Pitch'.
    builder.AddVstInGroup("Fine", "Osc 1 Pitch Fine", "Osc 1", "Osc 1 Pitch");                         // 2
    builder.AddVstInGroup("Master", "Volume", "", "");                                                 // 3
    // This and the next parameter must not turn up in a section: one carries the helper flag, the
    // other has neither saved flag.
    builder.AddVstInGroup("Helper", "Helper", "Osc 1", "Amp", kDefaultStorageFlags, kVstMidiCCHelper); // 4
    builder.AddVstInGroup("Unsaved", "Unsaved", "Osc 1", "Amp", kMidiAssignable);                      // 5
    builder.AddVstInGroup("Decay", "Env2 Decay", "Env2", "Main");                                      // 6
    builder.AddVstInGroup("Attack", "Env2 Env Attack", "Env2", "Env");                                 // 7
    // Without a section or group it lands in 'Master' and 'Main', next to 'Volume'.
    builder.AddVstInGroup("VST_ProgramChange_0", "Program", "", "");                                   // 8
}

TEST(ControllerUnitsTest, SectionsGroupsAndShortNames)
{
    EnsureSectionInstrument();
    auto* controller = new TestController();
    controller->Load(0, kSectionInstrument);

    const std::vector<ParamSection> sections = controller->GetUnits().GetParamSections();
    ASSERT_EQ(sections.size(), 3u);
    // "Master" first although "Osc 1" was met before it.
    EXPECT_EQ(sections[0].mName, "Master");
    ASSERT_EQ(sections[0].mGroups.size(), 1u);
    EXPECT_EQ(sections[0].mGroups[0].mName, "Main");
    EXPECT_EQ(sections[0].mGroups[0].mEntries.size(), 2u);

    const ParamSection& osc = sections[1];
    EXPECT_EQ(osc.mName, "Osc 1");
    ASSERT_EQ(osc.mGroups.size(), 2u);
    EXPECT_EQ(osc.mGroups[0].mName, "Amp");
    using Entries = std::vector<std::pair<int32_t, std::string>>;
    // 'Osc Amp Shape' lacks the section's '1', so it loses the base 'Osc ' and keeps its group's
    // name.
    EXPECT_EQ(osc.mGroups[0].mEntries, (Entries{{0, "Level"}, {1, "Amp Shape"}}));
    EXPECT_EQ(osc.mGroups[1].mName, "Pitch");
    EXPECT_EQ(osc.mGroups[1].mEntries, (Entries{{2, "Fine"}}));

    // "Main" goes first in its section.
    const ParamSection& env = sections[2];
    ASSERT_EQ(env.mGroups.size(), 2u);
    EXPECT_EQ(env.mGroups[0].mName, "Main");
    EXPECT_EQ(env.mGroups[0].mEntries, (Entries{{6, "Decay"}}));
    EXPECT_EQ(env.mGroups[1].mEntries, (Entries{{7, "Attack"}}));
    controller->release();
}

TEST(ControllerUnitsTest, UnitsAndProgramLists)
{
    EnsureSectionInstrument();
    auto* controller = new TestController();
    controller->Load(0, kSectionInstrument);
    controller->GetUnits().BuildUnitsAndProgramLists();

    // Root, 16 channels, then Master (1 group), Osc 1 (2 groups), Env2 (2).
    ASSERT_EQ(controller->getUnitCount(), 17 + 1 + 3 + 3);
    Steinberg::Vst::UnitInfo info{};
    // Ids count up in the order the units were added, so index and id are the same number here;
    // the list id is one lower, since lists count channels from 0.
    ASSERT_EQ(controller->getUnitInfo(4, info), Steinberg::kResultOk);
    EXPECT_EQ(info.id, 4);
    EXPECT_EQ(Ascii(info.name), "Program Ch4");
    EXPECT_EQ(info.programListId, 3);
    ASSERT_EQ(controller->getUnitInfo(18, info), Steinberg::kResultOk);
    EXPECT_EQ(info.id, 18);
    EXPECT_EQ(Ascii(info.name), "Osc 1");
    ASSERT_EQ(controller->getUnitInfo(19, info), Steinberg::kResultOk);
    // 'Amp' hangs under 'Osc 1' and not under the root, because that section has two groups.
    EXPECT_EQ(info.parentUnitId, 18);
    EXPECT_EQ(Ascii(info.name), "Amp");

    EXPECT_EQ(controller->getParameterObject(3)->getInfo().unitId, 17); // Master
    EXPECT_EQ(controller->getParameterObject(0)->getInfo().unitId, 19); // Osc 1 / Amp
    EXPECT_EQ(controller->getParameterObject(2)->getInfo().unitId, 20); // Osc 1 / Pitch
    EXPECT_EQ(controller->getParameterObject(8)->getInfo().unitId, 17); // program change, in Master

    ASSERT_EQ(controller->getProgramListCount(), 16);
    Steinberg::Vst::ProgramListInfo list{};
    ASSERT_EQ(controller->getProgramListInfo(3, list), Steinberg::kResultOk);
    EXPECT_EQ(Ascii(list.name), "ProgramList Ch4");
    EXPECT_EQ(list.programCount, 128);
    Steinberg::Vst::String128 name{};
    // Programs are asked for from 0 and named from 1, so 0 and 127 are the two ends of the list.
    ASSERT_EQ(controller->getProgramName(3, 0, name), Steinberg::kResultOk);
    EXPECT_EQ(Ascii(name), "ProgramChange 1");
    ASSERT_EQ(controller->getProgramName(3, 127, name), Steinberg::kResultOk);
    EXPECT_EQ(Ascii(name), "ProgramChange 128");
    controller->release();
}

// The unit tree built alone, over a host list shorter than the program-change
// channels: the channels past its end get their units and lists, and no
// parameter; clearing goes to the tables' owner.
TEST(ControllerUnitsTest, TheTreeStandsAloneOverAShortHostList)
{
    std::vector<ParamDescriptor> descriptors(2);
    for (ParamDescriptor& descriptor : descriptors)
        descriptor.mStorageFlags = kDefaultStorageFlags;
    descriptors[0].mDisplayName = "Program";
    descriptors[1].mDisplayName = "Filter Cutoff";
    // With no parent group the first descriptor goes to 'Master'; this one makes the second
    // section.
    descriptors[1].mParentGroupName = "Filter";
    Steinberg::Vst::ParameterContainer hostParameters;
    // Ids equal positions, as GetParamSections looks a descriptor up by the position of its
    // parameter.
    for (uint32_t id = 0; id < descriptors.size(); ++id)
        hostParameters.addParameter(STR16("p"), nullptr, 0, 0.0, Steinberg::Vst::ParameterInfo::kCanAutomate,
                                    static_cast<Steinberg::int32>(id));

    struct Tables final : IHostUnitTables
    {
        explicit Tables(std::vector<ParamDescriptor>& held) : descriptors(held) {}
        const ParamDescriptor& GetParamDescriptorById(uint32_t id) override { return descriptors.at(id); }
        // Channel 1 gets position 0 and channel 2 position 1; the other fourteen find no
        // parameter.
        std::optional<uint32_t> GetFirstProgramChangeId() override { return 0; }
        // Passing false takes over the reference the new unit came with instead of adding one, so
        // the unit is freed with the vector.
        void AddUnit(Steinberg::Vst::Unit* unit) override { units.emplace_back(unit, false); }
        void AddProgramList(Steinberg::Vst::ProgramList* list) override { lists.emplace_back(list, false); }
        // The call is counted and not carried out, so the test can check that it was passed on.
        void ClearTables() override { ++clears; }

        std::vector<ParamDescriptor>& descriptors;
        std::vector<Steinberg::IPtr<Steinberg::Vst::Unit>> units;
        std::vector<Steinberg::IPtr<Steinberg::Vst::ProgramList>> lists;
        int clears = 0;
    } tables(descriptors);
    ControllerUnits tree(hostParameters, {tables});
    tree.BuildUnitsAndProgramLists();
    const auto& units = tables.units;
    const auto& lists = tables.lists;

    // Root, 16 channels, then Master and Filter.
    ASSERT_EQ(units.size(), 19u);
    EXPECT_EQ(lists.size(), 16u);
    EXPECT_EQ(Ascii(units[18]->getInfo().name), "Filter");
    // Position 0 was first given channel 1's unit id, 1; the section pass then wrote 17 over it.
    EXPECT_EQ(hostParameters.getParameter(0)->getInfo().unitId, 17) << "program change, in Master";
    // 'Filter' has the one group 'Main', so its parameter sits on the section's own unit.
    EXPECT_EQ(hostParameters.getParameter(1)->getInfo().unitId, 18);
    tree.ClearUnitsAndProgramLists();
    EXPECT_EQ(tables.clears, 1);
}

} // namespace
} // namespace Brenvik::WrapperLib
