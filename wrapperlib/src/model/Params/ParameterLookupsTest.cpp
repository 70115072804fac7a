#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Table = ParameterDescriptors::Table;

ParamDescriptor LookupDescriptor(const std::string& name, const std::string& displayName = "")
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mDisplayName = displayName.empty() ? name : displayName;
    return descriptor;
}

// Adds the named parameters to a table, in order.
void AddAll(ParameterDescriptors& descriptors, Table table, const std::vector<std::string>& names)
{
    std::vector<ParamDescriptor> const& existing = table == Table::kVst
                                                       ? descriptors.GetVstParamDescriptors()
                                                       : descriptors.GetInternalParamDescriptors();
    for (const std::string& name : names)
    {
        const auto index = static_cast<uint32_t>(existing.size());
        descriptors.AddParamDescriptor(table, LookupDescriptor(name),
                                       table == Table::kVst ? index : kInternalParamFlag | index);
    }
}

TEST(ParameterLookupsTest, EngineIndexesMapBackToIdentifiersOfTheSlot)
{
    constexpr uint32_t kInstrument = 7101;
    ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(kInstrument);
    AddAll(descriptors, Table::kVst, {"A", "B", "C"});
    AddAll(descriptors, Table::kInternal, {"I0", "I1"});
    EXPECT_TRUE(descriptors.SetDescriptorPlugInsBinding(2, 10));
    EXPECT_TRUE(descriptors.SetDescriptorPlugInsBinding(kInternalParamFlag | 1, 11, 12u));
    EXPECT_EQ(descriptors.GetDescriptor(2).mEngineParamIndex, 10);
    EXPECT_EQ(descriptors.GetDescriptor(kInternalParamFlag | 1).mPreProcessorParamIndex, 12u);

    struct Case
    {
        uint32_t instrument;
        uint32_t slot;
        int32_t engineIndex;
        bool found;
        uint32_t id;
    };
    const Case cases[] = {
        {kInstrument, 0, 10, true, 2},
        {kInstrument, 2, 10, true, 2000002},
        {kInstrument, 1, 11, true, kInternalParamFlag | 1000001},
        {kInstrument, 1, 12, true, kInternalParamFlag | 1000001},
        {kInstrument, 0, 13, false, kInvalidParamId},
        {7199, 0, 10, false, kInvalidParamId},
    };
    for (const Case& c : cases)
    {
        uint32_t id = 0;
        EXPECT_EQ(ParameterDescriptors::GetParamIdFromEngineIndex(c.instrument, c.slot, c.engineIndex, id),
                  c.found)
            << c.engineIndex;
        EXPECT_EQ(id, c.id) << c.engineIndex;
    }
}

TEST(ParameterLookupsTest, BindingAndTransmissionRefuseIndexesOutOfRange)
{
    ParameterDescriptors descriptors;
    AddAll(descriptors, Table::kVst, {"A"});
    Brenvik::testing::LogCapture capture({"parameters"});
    EXPECT_FALSE(descriptors.SetDescriptorPlugInsBinding(5, 1));
    EXPECT_FALSE(descriptors.SetDescriptorPlugInsBinding(kInternalParamFlag, 1));
    EXPECT_FALSE(descriptors.SetShouldBeSentToEngine(1, false));
    EXPECT_TRUE(descriptors.GetEngineMap().empty());
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_NE(capture.Lines()[0].find("out of range vst param index 5"), std::string::npos);
    EXPECT_NE(capture.Lines()[1].find("out of range internal param index 0"), std::string::npos);

    EXPECT_TRUE(descriptors.SetShouldBeSentToEngine(0, false));
    EXPECT_EQ(descriptors.GetDescriptor(0).mTransmission, kNotTransmitted);
    EXPECT_TRUE(descriptors.SetShouldBeSentToEngine(0, true));
    EXPECT_EQ(descriptors.GetDescriptor(0).mTransmission, kToProcessor);
}

TEST(ParameterLookupsTest, MidiChannelParametersStopAtTheFirstMissingChannel)
{
    constexpr uint32_t kInstrument = 7102;
    ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(kInstrument);
    AddAll(descriptors, Table::kVst,
           {"Other", "ModWheel", "Channel1_ModWheel", "Channel2_ModWheel", "Sustain", "Channel1_Sustain",
            "Expression"});
    Brenvik::testing::LogCapture capture({"parameters"});

    descriptors.AddMidiChannelParams("Sustain", 64);
    EXPECT_TRUE(capture.Lines().empty());
    descriptors.AddMidiChannelParams("ModWheel", 1);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("A MIDI channel VST3 param is missing: Channel3_ModWheel"),
              std::string::npos);
    descriptors.AddMidiChannelParams("Expression", 11); // no channel 1: nothing logged
    descriptors.AddMidiChannelParams("Breath", 2);      // unknown: ignored
    EXPECT_EQ(capture.Lines().size(), 1u);

    const auto& table = descriptors.GetMidiChannelParams();
    EXPECT_EQ(table.at(64), (std::vector<std::optional<uint32_t>>{4u, 5u}));
    EXPECT_EQ(table.at(1), (std::vector<std::optional<uint32_t>>{1u, 2u, 3u}));
    EXPECT_EQ(table.at(11), (std::vector<std::optional<uint32_t>>{6u}));
    EXPECT_EQ(table.count(2), 0u);

    for (uint32_t index : {1u, 2u, 3u, 6u})
    {
        const ParamDescriptor& marked = descriptors.GetDescriptor(index);
        EXPECT_EQ(marked.mVstFlags, 0) << index;
        EXPECT_FALSE(marked.HasStorageFlag(kMidiAssignable)) << index;
        EXPECT_TRUE(marked.mIsMidiChannelParam) << index;
    }
    EXPECT_FALSE(descriptors.GetDescriptor(0).mIsMidiChannelParam);

    struct Case
    {
        uint32_t instrument;
        int32_t controller;
        uint32_t channel;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {kInstrument, 1, 0, 2u},           {kInstrument, 1, 1, 3u},    {kInstrument, 1, 2, 1u},
        {kInstrument, 1, 15, 1u},          {kInstrument, 1, 17, 1u},   {kInstrument, 64, 0, 5u},
        {kInstrument, 7, 0, std::nullopt}, {7199, 1, 0, std::nullopt},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParameterDescriptors::FindMidiControllerParam(c.instrument, c.controller, c.channel),
                  c.expected)
            << c.instrument << " cc " << c.controller << " channel " << c.channel;
    }
}

TEST(ParameterLookupsTest, MpeParametersByChannelAndController)
{
    ParameterDescriptors descriptors;
    AddAll(descriptors, Table::kVst, {"MPE_PitchBend_0", "MPE_PitchBend_1"});
    descriptors.AddMpeParam("MPE_PitchBend_0", -1, 129);
    descriptors.AddMpeParam("MPE_PitchBend_1", 1, 129);
    descriptors.AddMpeParam("MPE_PitchBend_0", 1, 129); // replaces
    descriptors.AddMpeParam("Unknown", 2, 129);
    const auto& mpe = descriptors.GetMpeParams();
    EXPECT_EQ(mpe.size(), 2u);
    EXPECT_EQ(mpe.at({-1, 129}), 0);
    EXPECT_EQ(mpe.at({1, 129}), 0);
}

TEST(ParameterLookupsTest, AutomaticParametersAreTheLoadersOwn)
{
    ParameterDescriptors descriptors;
    std::vector<std::string> names;
    for (int i = 0; i < 100; ++i)
        names.push_back("V" + std::to_string(i));
    AddAll(descriptors, Table::kVst, names);
    names.clear();
    for (int i = 0; i < 70; ++i)
        names.push_back("I" + std::to_string(i));
    AddAll(descriptors, Table::kInternal, names);

    EXPECT_FALSE(descriptors.IsAutomaticParam(kInternalParamFlag | 6));
    EXPECT_TRUE(descriptors.IsAutomaticParam(kInternalParamFlag | 7));
    EXPECT_FALSE(descriptors.IsAutomaticParam(5)); // VST count 100 while no helper is set
    EXPECT_TRUE(descriptors.IsAutomaticParam(6));

    descriptors.SetFirstMIDIHelper(98);
    EXPECT_FALSE(descriptors.IsAutomaticParam(3));
    EXPECT_TRUE(descriptors.IsAutomaticParam(4));

    // A loader that appended fewer parameters says so.
    descriptors.SetLoaderParamCounts(23, 94);
    EXPECT_FALSE(descriptors.IsAutomaticParam(kInternalParamFlag | 46));
    EXPECT_TRUE(descriptors.IsAutomaticParam(kInternalParamFlag | 47));
}

TEST(ParameterLookupsTest, FirstMidiHelperIndex)
{
    constexpr uint32_t kInstrument = 7103;
    ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(kInstrument);
    Brenvik::testing::LogCapture capture({"internal"});
    EXPECT_EQ(ParameterDescriptors::GetFirstMIDICCHelperVstIndex(kInstrument), 0xFFFFFFFFu);
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::string& line = capture.Lines()[0];
    EXPECT_NE(
        line.find(
            "Condition failed  => mFirstMIDIHelper != kUnsetMidiHelper\nin file : ParameterLookups.cpp:"),
        std::string::npos)
        << line;
    EXPECT_NE(line.find("\nFirst midi helper index is not initialized "), std::string::npos) << line;

    capture.Clear();
    descriptors.SetFirstMIDIHelper(104);
    EXPECT_EQ(ParameterDescriptors::GetFirstMIDICCHelperVstIndex(kInstrument), 104u);
    EXPECT_EQ(ParameterDescriptors::GetFirstMIDICCHelperVstIndex(7199), 0xFFFFFFFFu);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(ParameterLookupsTest, NamesWithAndWithoutSlotPrefix)
{
    constexpr uint32_t kInstrument = 7104;
    ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(kInstrument);
    AddAll(descriptors, Table::kVst, {"A", "Cutoff", "_Slot2Cutoff"});
    AddAll(descriptors, Table::kInternal, {"Mono"});

    struct Case
    {
        const char* name;
        std::optional<uint32_t> expected;
    };
    const Case cases[] = {
        {"Cutoff", 1u},
        {"_Slot2_Cutoff", 2000001u},
        {"_Slot1_Mono", kInternalParamFlag | 1000000u},
        {"_Slot2Cutoff", 2u},           // no "_" after the number: the whole name
        {"_Slot_Cutoff", std::nullopt}, // no number: the whole name, unknown
        {"_Slot2_", std::nullopt},
        {"Resonance", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParameterDescriptors::FindParamIdByPrefixedName(kInstrument, c.name), c.expected) << c.name;

    EXPECT_EQ(ParameterDescriptors::FindParamIdByName(kInstrument, "Mono"), kInternalParamFlag);
    EXPECT_EQ(ParameterDescriptors::FindParamIdByName(kInstrument, "_Slot2_Cutoff"), std::nullopt);
    EXPECT_EQ(ParameterDescriptors::FindParamIdByName(7199, "Cutoff"), std::nullopt);
    EXPECT_EQ(ParameterDescriptors::FindParamIdByPrefixedName(7199, "Cutoff"), std::nullopt);

    // The names made for a slot are the ones the lookup reads back.
    EXPECT_EQ(ParameterDescriptors::MakeSlotParamName(0, "Cutoff"), "Cutoff");
    EXPECT_EQ(ParameterDescriptors::MakeSlotParamName(2, "Cutoff"), "_Slot2_Cutoff");
    for (const uint32_t slot : {0u, 1u, 2u})
        EXPECT_EQ(ParameterDescriptors::FindParamIdByPrefixedName(
                      kInstrument, ParameterDescriptors::MakeSlotParamName(slot, "Mono")),
                  kInternalParamFlag | (slot * 1000000u))
            << slot;
}

TEST(ParameterLookupsTest, SlotOfIdentifierMustExist)
{
    struct Controller
    {
        uint32_t mSlotNb = 3;
    } controller;
    Brenvik::testing::LogCapture capture({"internal"});
    uint32_t slot = 99;
    EXPECT_TRUE(ParameterDescriptors::GetSlotIdFromParamId(controller, kInternalParamFlag | 2000007u, slot));
    EXPECT_EQ(slot, 2u);
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_FALSE(ParameterDescriptors::GetSlotIdFromParamId(controller, 3000000u, slot));
    EXPECT_EQ(slot, 3u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(
        capture.Lines()[0].find("] out of range slot id \n[LOG] ## outSlotId = 3\n[LOG] ## mSlotNb = 3"),
        std::string::npos)
        << capture.Lines()[0];
}

TEST(ParameterLookupsTest, ValueTexts)
{
    ItemList waves;
    waves.mNames = {"Saw", "Square", "Triangle"};
    ParamDescriptor discrete = LookupDescriptor("Wave");
    discrete.mItemList = &waves;
    discrete.mIsDiscrete = true;
    discrete.mUnit = "shape";

    ParamDescriptor frequency = LookupDescriptor("Cutoff");
    frequency.mMapping = MappingTools::CreatePotardMapping(1, -1, 20.0f, 20000.0f, 0.0f, 0.0f);
    frequency.mUnit = "Hz";

    ParamDescriptor gain = LookupDescriptor("Gain");
    gain.mMapping = MappingTools::CreatePotardMapping(1, 2, -12.0f, 12.0f, 0.0f, 0.0f);

    struct Case
    {
        const ParamDescriptor* descriptor;
        float value;
        bool withUnit;
        const char* expected;
    };
    const Case cases[] = {
        {&discrete, 0.0f, false, "Saw"},
        {&discrete, 0.5f, false, "Square"},
        {&discrete, 1.0f, false, "Triangle"},
        {&discrete, -0.5f, false, "Saw"},
        {&discrete, 0.5f, true, "Square shape"},
        {&frequency, 0.5f, false, "10010"},
        {&frequency, 0.5f, true, "10010 Hz"},
        {&frequency, 2.0f, true, "20000 Hz"},
        {&gain, 0.5f, true, "0.00"},
        {&gain, 0.75f, false, "6.00"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ParameterDescriptors::GetParamValueText(*c.descriptor, ParamValue(c.value), c.withUnit),
                  c.expected)
            << c.descriptor->mName << " " << c.value;
    }

    Brenvik::testing::LogCapture capture({"internal"});
    ParamValue data;
    data.SetData("xyz", 3);
    EXPECT_EQ(ParameterDescriptors::GetParamValueText(frequency, data, false), "20.0");
    EXPECT_EQ(capture.Matching("GetFloat called on a ParamValue containing data.").size(), 1u);

    // Through a controller that gives the descriptor of an identifier.
    struct Controller
    {
        const ParamDescriptor* descriptor;
        const ParamDescriptor& GetParamDescriptorById(uint32_t) const { return *descriptor; }
    } controller{&discrete};
    EXPECT_EQ(ParameterDescriptors::GetParamValueText(controller, 5u, ParamValue(0.9f), false), "Triangle");
}

TEST(ParameterLookupsTest, NamesFileOfAnInstrumentWithoutParameters)
{
    Brenvik::testing::TempFolder folder;
    constexpr uint32_t kInstrument = 7105;
    ParameterDescriptors::GetOrCreateDescriptors(kInstrument);
    for (uint32_t instrument : {kInstrument, 7199u})
    {
        const std::string path = folder / ("empty" + std::to_string(instrument) + ".xml");
        ASSERT_TRUE(ParameterDescriptors::WriteParamNamesFile(path, instrument));
        EXPECT_EQ(Brenvik::testing::ReadWhole(path),
                  "<rootnode>\n<vst>\n</vst>\n<internal>\n</internal>\n</rootnode>\n\n");
    }
}

TEST(ParameterLookupsTest, NamesFileListsBothTablesEscapedWithoutMidiHelpers)
{
    Brenvik::testing::TempFolder folder;
    constexpr uint32_t kInstrument = 7106;
    ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(kInstrument);
    descriptors.AddParamDescriptor(Table::kVst, LookupDescriptor("Cutoff", "Cutoff & <Res>"), 0);
    ParamDescriptor helper = LookupDescriptor("MIDI CC helper 0 [0]");
    helper.mVstFlags = kVstMidiCCHelper;
    descriptors.AddParamDescriptor(Table::kVst, helper, 1);
    ParamDescriptor noFlags = LookupDescriptor("Channel1_ModWheel");
    noFlags.mVstFlags = kVstNoFlags;
    descriptors.AddParamDescriptor(Table::kVst, noFlags, 2);
    ParamDescriptor internalHelper = LookupDescriptor("Say \"hi\"", "Caf\xC3\xA9");
    internalHelper.mVstFlags = kVstMidiCCHelper;
    descriptors.AddParamDescriptor(Table::kInternal, internalHelper, kInternalParamFlag);

    const std::string path = folder / "names.xml";
    ASSERT_TRUE(ParameterDescriptors::WriteParamNamesFile(path, kInstrument));
    EXPECT_EQ(Brenvik::testing::ReadWhole(path),
              "<rootnode>\n<vst>\n"
              "<param name=\"Cutoff\" display_name=\"Cutoff &amp; &lt;Res&gt;\"/>\n"
              "<param name=\"Channel1_ModWheel\" display_name=\"Channel1_ModWheel\"/>\n"
              "</vst>\n<internal>\n"
              "<param name='Say \"hi\"' display_name=\"Caf&#xe9;\"/>\n"
              "</internal>\n</rootnode>\n\n");
}

TEST(ParameterLookupsTest, NamesFileFailuresWriteNothing)
{
    Brenvik::testing::TempFolder folder;
    constexpr uint32_t kInstrument = 7107;
    ParameterDescriptors& descriptors = ParameterDescriptors::GetOrCreateDescriptors(kInstrument);
    Brenvik::testing::LogCapture capture({"parameters"});
    EXPECT_FALSE(ParameterDescriptors::WriteParamNamesFile(folder / "missing/names.xml", kInstrument));
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

    // Bytes that are not UTF-8 no longer stop the file: they are written as
    // U+FFFD.
    descriptors.AddParamDescriptor(Table::kVst, LookupDescriptor("Bad", "\xFF\xFE"), 0);
    const std::string path = folder / "names.xml";
    EXPECT_TRUE(ParameterDescriptors::WriteParamNamesFile(path, kInstrument));
    EXPECT_NE(Brenvik::testing::ReadWhole(path).find("display_name=\"&#xfffd;&#xfffd;\""), std::string::npos);
    EXPECT_EQ(capture.Matching("Parameter names not written to " + path).size(), 0u);
}

} // namespace
} // namespace Brenvik::WrapperLib
