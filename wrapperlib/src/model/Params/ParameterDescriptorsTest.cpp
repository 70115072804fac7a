#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Table = ParameterDescriptors::Table;

ParamDescriptor Named(const std::string& name)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mDisplayName = name;
    return descriptor;
}

TEST(ParamIdsTest, SlotAndIndexOfIdentifiers)
{
    struct Case
    {
        uint32_t id;
        uint32_t slot;
        uint32_t inSlotIndex;
        bool internal;
        uint32_t tableIndex;
    };
    const Case cases[] = {
        {0x80000005u, 0, 0x80000005u, true, 5},
        {2000007u, 2, 7, false, 7},
        {0x80000000u | 2000007u, 2, 0x80000007u, true, 7},
        {3000000u, 3, 0, false, 0},
        {999999u, 0, 999999u, false, 999999u},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetSlotOfParamId(c.id), c.slot) << c.id;
        EXPECT_EQ(GetInSlotIndex(c.id), c.inSlotIndex) << c.id;
        EXPECT_EQ(IsInternalParamId(c.id), c.internal) << c.id;
        EXPECT_EQ(GetTableIndex(GetInSlotIndex(c.id)), c.tableIndex) << c.id;
        EXPECT_EQ(MakeParamId(c.slot, c.inSlotIndex), c.id) << c.id;
    }
}

TEST(ParameterDescriptorsTest, LooksUpBothTablesByInSlotIndex)
{
    ParameterDescriptors descriptors;
    descriptors.ReserveDescriptors(2, 1);
    descriptors.AddParamDescriptor(Table::kVst, Named("Cutoff"), 0);
    descriptors.AddParamDescriptor(Table::kVst, Named("Resonance"), 1);
    descriptors.AddParamDescriptor(Table::kInternal, Named("PresetLoading"), kInternalParamFlag | 0);

    EXPECT_EQ(descriptors.GetDescriptor(1).mName, "Resonance");
    EXPECT_EQ(descriptors.GetDescriptor(kInternalParamFlag).mName, "PresetLoading");
    EXPECT_EQ(descriptors.FindParamIndex("Resonance"), 1u);
    EXPECT_EQ(descriptors.FindParamIndex("PresetLoading"), kInternalParamFlag);
    EXPECT_FALSE(descriptors.FindParamIndex("Drive"));
}

TEST(ParameterDescriptorsTest, OutOfRangeGivesTheDefaultDescriptorAndLogsOnce)
{
    ParameterDescriptors descriptors;
    descriptors.AddParamDescriptor(Table::kVst, Named("Cutoff"), 0);
    Brenvik::testing::LogCapture capture({"internal"});

    const ParamDescriptor& vst = descriptors.GetDescriptor(1);
    EXPECT_EQ(&vst, &descriptors.GetDefaultDescriptor());
    EXPECT_TRUE(vst.mName.empty());
    EXPECT_EQ(vst.mDefaultValue, ParamValue(0.5f));
    EXPECT_EQ(vst.mVstFlags, 1);
    EXPECT_EQ(vst.mMapping.GetKind(), 1);
    EXPECT_EQ(vst.mStorageFlags.to_ullong(), 0x10003u);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("out of range vst param id\n[LOG] ## inId = 1\n"
                                      "[LOG] ## mVstParamDescriptors.size() = 1"),
              std::string::npos)
        << capture.Lines()[0];

    capture.Clear();
    EXPECT_EQ(&descriptors.GetDescriptor(kInternalParamFlag | 3), &descriptors.GetDefaultDescriptor());
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("out of range internal param idx\n[LOG] ## param_idx = 3\n"
                                      "[LOG] ## mInternalParamDescriptors.size() = 0"),
              std::string::npos)
        << capture.Lines()[0];
}

TEST(ParameterDescriptorsTest, MandatoryParameterOutOfRangeThrows)
{
    ParameterDescriptors descriptors;
    descriptors.AddParamDescriptor(Table::kInternal, Named("Mono"), kInternalParamFlag);
    EXPECT_EQ(descriptors.GetDescriptorForBrenvikMandatoryParameter(kInternalParamFlag).mName, "Mono");
    try
    {
        descriptors.GetDescriptorForBrenvikMandatoryParameter(0);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what())
                      .rfind("GetDescriptorForBrenvikMandatoryParameter(wrapperlib/src/model/Params/"
                             "ParameterDescriptors:",
                             0),
                  0u)
            << error.what();
    }
}

TEST(ParameterDescriptorsTest, DuplicateNameThrowsAndLeavesEverythingUnchanged)
{
    ParameterDescriptors descriptors;
    ParamDescriptor first = Named("Cutoff");
    first.mStorageFlags = kSavedInPreferences | kSavedInState;
    descriptors.AddParamDescriptor(Table::kVst, first, 0);

    ParamDescriptor again = Named("Cutoff");
    again.mStorageFlags = kSavedInPreferences | kSavedInState;
    try
    {
        descriptors.AddParamDescriptor(Table::kInternal, again, kInternalParamFlag);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Cutoff: duplicate parameter name.(", 0), 0u)
            << error.what();
    }
    EXPECT_EQ(descriptors.GetVstParamDescriptors().size(), 1u);
    EXPECT_TRUE(descriptors.GetInternalParamDescriptors().empty());
    EXPECT_EQ(descriptors.GetPreferenceParams(), std::vector<uint32_t>{0});
    EXPECT_EQ(descriptors.GetStateOnlyParams(), std::vector<uint32_t>{0});
    EXPECT_EQ(descriptors.FindParamIndex("Cutoff"), 0u);
}

TEST(ParameterDescriptorsTest, FilesDescriptorsInTheIndexLists)
{
    enum List
    {
        kInMacro = 1 << 0,
        kInPreference = 1 << 1,
        kInStateOnly = 1 << 2,
        kInUnsaved = 1 << 3,
        kInOptimizedLoad = 1 << 4,
        kInVersioned = 1 << 5,
        kInEngineListener = 1 << 6,
        kInEngineState = 1 << 7,
        kInEnginePreset = 1 << 8,
        kInStream = 1 << 9,
    };
    struct Case
    {
        const char* what;
        uint64_t storage;
        int32_t transmission;
        uint32_t lists;
        uint64_t mappingFlags = 0;
        bool versioned = false;
        bool engineListener = false;
        bool stream = false;
    };
    const Case cases[] = {
        {"defaults", kDefaultStorageFlags, kToProcessor, kInEngineState | kInEnginePreset},
        {"not transmitted", kDefaultStorageFlags, kNotTransmitted, 0},
        {"state only", kSavedInState, kNotTransmitted, kInStateOnly},
        {"nowhere", 0, kNotTransmitted, kInUnsaved},
        {"reset on load", kResetOnPresetLoad, kNotTransmitted, 0},
        {"preferences", kSavedInPreferences | kSavedInState | kSavedInPreset, kNotTransmitted, kInPreference},
        {"optimised load", kDefaultStorageFlags | kOptimizedLoad, kNotTransmitted, kInOptimizedLoad},
        {"ignored on load", kDefaultStorageFlags | kIgnoredOnLoad, kToProcessor, 0},
        {"sample path ignored on load", kIgnoredOnLoad | kAudioSamplePath, kToProcessor,
         kInUnsaved | kInEngineState | kInEnginePreset},
        {"state to engine", kSavedInState, kToPreProcessor, kInStateOnly | kInEngineState},
        {"mapping role", kDefaultStorageFlags, kNotTransmitted, kInMacro, 1u << 9},
        {"mapping bit 10 is no role", kDefaultStorageFlags, kNotTransmitted, 0, 1u << 10},
        {"versioned", kDefaultStorageFlags, kNotTransmitted, kInVersioned, 0, true},
        {"engine listener", kDefaultStorageFlags, kToProcessor,
         kInEngineListener | kInEngineState | kInEnginePreset, 0, false, true},
        {"silent engine listener", kDefaultStorageFlags, kNotTransmitted, 0, 0, false, true},
        {"stream", kDefaultStorageFlags, kNotTransmitted, kInStream, 0, false, false, true},
    };
    for (const Case& c : cases)
    {
        ParameterDescriptors descriptors;
        ParamDescriptor descriptor = Named("P");
        descriptor.mStorageFlags = c.storage;
        descriptor.mTransmission = c.transmission;
        descriptor.mMappingFlags = c.mappingFlags;
        if (c.versioned)
            descriptor.mVersionedEntries.emplace_back();
        descriptor.mIsEngineListener = c.engineListener;
        descriptor.mIsStream = c.stream;
        descriptors.AddParamDescriptor(Table::kVst, descriptor, 0);

        auto has = [&](uint32_t list, const std::vector<uint32_t>& entries)
        { EXPECT_EQ(entries.size(), (c.lists & list) != 0 ? 1u : 0u) << c.what << " list " << list; };
        has(kInMacro, descriptors.GetMacroMappingParams());
        has(kInPreference, descriptors.GetPreferenceParams());
        has(kInStateOnly, descriptors.GetStateOnlyParams());
        has(kInUnsaved, descriptors.GetUnsavedParams());
        has(kInOptimizedLoad, descriptors.GetOptimizedLoadParams());
        has(kInVersioned, descriptors.GetVersionedParams());
        has(kInEngineListener, descriptors.GetEngineListenerParams());
        has(kInEngineState, descriptors.GetVstEngineParams().mState);
        has(kInEnginePreset, descriptors.GetVstEngineParams().mPreset);
        EXPECT_EQ(descriptors.GetStreamParams().size(), (c.lists & kInStream) != 0 ? 1u : 0u) << c.what;
        EXPECT_TRUE(descriptors.GetInternalFloatEngineParams().mState.empty()) << c.what;
    }
}

TEST(ParameterDescriptorsTest, InternalEngineParametersAreGroupedByDefaultKind)
{
    ParameterDescriptors descriptors;
    descriptors.AddParamDescriptor(Table::kVst, Named("Vst"), 0);
    descriptors.AddParamDescriptor(Table::kInternal, Named("Float"), kInternalParamFlag | 0);
    ParamDescriptor data = Named("Data");
    data.mDefaultValue.SetData("path", 4);
    descriptors.AddParamDescriptor(Table::kInternal, data, kInternalParamFlag | 1);

    // Positions in their table, without bit 31.
    EXPECT_EQ(descriptors.GetVstEngineParams().mState, std::vector<uint32_t>{0});
    EXPECT_EQ(descriptors.GetInternalFloatEngineParams().mState, std::vector<uint32_t>{0});
    EXPECT_EQ(descriptors.GetInternalDataEngineParams().mPreset, std::vector<uint32_t>{1});
}

TEST(ParameterDescriptorsTest, SendListSetsSelectStateOrPresetLists)
{
    ParameterDescriptors descriptors;
    ParamDescriptor stateOnly = Named("StateOnly");
    stateOnly.mStorageFlags = kSavedInState;
    descriptors.AddParamDescriptor(Table::kInternal, stateOnly, kInternalParamFlag | 0);
    ParamDescriptor data = Named("Data");
    data.mDefaultValue.SetData("path", 4);
    data.mStorageFlags = kSavedInPreset;
    descriptors.AddParamDescriptor(Table::kInternal, data, kInternalParamFlag | 1);
    descriptors.AddParamDescriptor(Table::kVst, Named("Vst0"), 0);
    ParamDescriptor presetOnly = Named("Vst1");
    presetOnly.mStorageFlags = kSavedInPreset;
    descriptors.AddParamDescriptor(Table::kVst, presetOnly, 1);

    using Set = ParameterDescriptors::SendListSet;
    const ParameterDescriptors::SendLists state = descriptors.GetSendLists(Set::kState);
    EXPECT_EQ(state.mInternalFloat, std::vector<uint32_t>{0});
    EXPECT_TRUE(state.mInternalData.empty());
    EXPECT_EQ(state.mVst, std::vector<uint32_t>{0});
    const ParameterDescriptors::SendLists preset = descriptors.GetSendLists(Set::kPreset);
    EXPECT_TRUE(preset.mInternalFloat.empty());
    EXPECT_EQ(preset.mInternalData, std::vector<uint32_t>{1});
    EXPECT_EQ(preset.mVst, (std::vector<uint32_t>{0, 1}));
}

TEST(ParameterDescriptorsTest, IndexListsStayValidWhenTablesGrowPastTheirReserve)
{
    ParameterDescriptors descriptors;
    descriptors.ReserveDescriptors(1, 1);
    constexpr uint32_t kCount = 200;
    for (uint32_t i = 0; i < kCount; ++i)
    {
        ParamDescriptor descriptor = Named("P" + std::to_string(i));
        descriptor.mStorageFlags = kSavedInPreferences | kSavedInState | kSavedInPreset;
        descriptors.AddParamDescriptor(Table::kInternal, descriptor, kInternalParamFlag | i);
    }
    const std::vector<uint32_t>& preferences = descriptors.GetPreferenceParams();
    ASSERT_EQ(preferences.size(), kCount);
    for (uint32_t i = 0; i < kCount; ++i)
        EXPECT_EQ(descriptors.GetDescriptor(preferences[i]).mName, "P" + std::to_string(i));
}

TEST(ParameterDescriptorsTest, ItemListsAndCustomMappingsAreOwnedByTheSet)
{
    ParameterDescriptors descriptors;
    ItemList* list = descriptors.AddItemList();
    list->mNames = {"Saw", "Square"};
    ParamDescriptor descriptor = Named("Wave");
    descriptor.mItemList = list;
    descriptor.mIsDiscrete = true;
    descriptors.AddParamDescriptor(Table::kVst, descriptor, 0);
    for (int i = 0; i < 100; ++i)
        descriptors.AddItemList();
    EXPECT_EQ(descriptors.GetDescriptor(0).mItemList->mNames[1], "Square");

    MappingTools::PotardMapping mapping;
    mapping.max = 10.0f;
    descriptors.AddCustomMapping("Gain", mapping);
    ASSERT_NE(descriptors.FindCustomMapping("Gain"), nullptr);
    EXPECT_EQ(descriptors.FindCustomMapping("Gain")->max, 10.0f);
    try
    {
        descriptors.AddCustomMapping("Gain", mapping);
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Custom mapping 'Gain' already defined(", 0), 0u)
            << error.what();
    }
}

TEST(InstrumentParamDescArrayTest, InstrumentsWithoutTables)
{
    constexpr uint32_t kAbsent = 9001;
    try
    {
        ParameterDescriptors::GetDescriptors(kAbsent);
        FAIL() << "no exception";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "unordered_map::at: key not found");
    }
    EXPECT_EQ(ParameterDescriptors::FindDescriptors(kAbsent), nullptr);
    EXPECT_EQ(ParameterDescriptors::GetVstParamCount(kAbsent), 0u);
    EXPECT_EQ(ParameterDescriptors::GetInternalParamCount(kAbsent), 0u);
    EXPECT_THROW(InstrumentParamDescProxy::IsIndexOutOfRange(kAbsent, 0, Table::kVst), std::out_of_range);

    // Instrument 0 is never looked up, even when it has tables.
    ParameterDescriptors::GetOrCreateDescriptors(0);
    EXPECT_EQ(ParameterDescriptors::FindDescriptors(0), nullptr);
}

TEST(InstrumentParamDescArrayTest, ProxyCreatesTheTablesAndChecksRanges)
{
    constexpr uint32_t kInstrument = 9002;
    const InstrumentParamDescProxy proxy(kInstrument);
    ParameterDescriptors& descriptors = ParameterDescriptors::GetDescriptors(kInstrument);
    EXPECT_EQ(&ParameterDescriptors::GetOrCreateDescriptors(kInstrument), &descriptors);
    descriptors.AddParamDescriptor(Table::kVst, Named("Cutoff"), 0);
    EXPECT_EQ(proxy.GetDescriptor(0).mName, "Cutoff");
    EXPECT_EQ(ParameterDescriptors::GetVstParamCount(kInstrument), 1u);

    Brenvik::testing::LogCapture capture({"parameters", "internal"});
    EXPECT_FALSE(InstrumentParamDescProxy::IsIndexOutOfRange(kInstrument, 0, Table::kVst));
    EXPECT_TRUE(InstrumentParamDescProxy::IsIndexOutOfRange(kInstrument, 0, Table::kInternal));
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_NE(capture.Lines()[0].find("InstrumentParamDescProxy: out of range internal param index \n"
                                      "[LOG] ## inSlotParamIdx = 0\n[LOG] ## inInstrumentId = 9002"),
              std::string::npos)
        << capture.Lines()[0];
}

// Instances starting on several threads add their instruments at once while
// an audio thread looks its own up: each instrument gets one set of tables,
// whichever thread asked first, and a lookup finds what was added before it.
TEST(InstrumentParamDescArrayTest, InstrumentsAddedOnSeveralThreadsAtOnceHaveOneSetOfTablesEach)
{
    constexpr uint32_t kPlaying = 9100;
    constexpr uint32_t kAdded = 64;
    ParameterDescriptors& playing = ParameterDescriptors::GetOrCreateDescriptors(kPlaying);
    std::atomic<bool> adding{true};
    std::thread audio(
        [&]
        {
            while (adding.load())
            {
                ASSERT_EQ(ParameterDescriptors::FindDescriptors(kPlaying), &playing);
                std::this_thread::yield();
            }
        });
    std::array<std::vector<ParameterDescriptors*>, 3> made;
    std::array<std::thread, 3> hosts;
    std::latch start(static_cast<std::ptrdiff_t>(hosts.size()));
    for (size_t k = 0; k < hosts.size(); ++k)
        hosts[k] = std::thread(
            [&, k]
            {
                start.arrive_and_wait();
                for (uint32_t n = 1; n <= kAdded; ++n)
                    made[k].push_back(&ParameterDescriptors::GetOrCreateDescriptors(kPlaying + n));
            });
    for (std::thread& host : hosts)
        host.join();
    adding = false;
    audio.join();
    for (uint32_t n = 1; n <= kAdded; ++n)
    {
        ParameterDescriptors* found = ParameterDescriptors::FindDescriptors(kPlaying + n);
        ASSERT_NE(found, nullptr) << n;
        for (const std::vector<ParameterDescriptors*>& each : made)
            EXPECT_EQ(each[n - 1], found) << n;
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
