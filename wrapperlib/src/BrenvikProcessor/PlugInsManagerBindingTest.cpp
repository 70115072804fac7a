/*
 * Binds parameter descriptors to engine parameters by name and checks what is left in the
 * descriptors, the fake engine's call log and the read-back lists. Two rigs set up a manager with
 * one slot: in the first the owner supplies nothing, in the second it supplies current values and
 * decides about the second read-back list. Tests register their descriptors first, bind the slot
 * next, and often clear the log just before binding so that it shows what the binding sent. One
 * test binds the product's real contents to the built engine library instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/Params/ContentLoader.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Gives the manager an owner, which it needs to count as initialised, and nothing else.
struct NullOwner : IPlugInsOwner
{
};

// Builds a descriptor for processor index 0, the one processor the rigs describe. The default of
// 0.25 differs from the 0.625 an owner supplies further down, so the log tells the two apart.
ParamDescriptor Bound(const std::string& name, const std::string& engineName,
                      int32_t vstFlags = kVstCanAutomate)
{
    ParamDescriptor descriptor;
    descriptor.mName = name;
    descriptor.mProcessorParamName = engineName;
    descriptor.mProcessorIndex = 0;
    descriptor.mVstFlags = vstFlags;
    descriptor.mDefaultValue = ParamValue(0.25f);
    return descriptor;
}

// One slot with the fake engine, bound against a hand-made descriptor set.
struct BindingRig
{
    // Members are destroyed in reverse order, so the manager goes before the descriptors it points
    // to, the owner and the fake library. Keep it declared after them.
    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    NullOwner owner;
    PlugInsManager manager{&descriptors};
    ParameterDescriptors registry;

    // The library must be described before LoadPlugInsFactories can load it. The checks are EXPECT
    // because gtest's ASSERT macros cannot be used in a constructor.
    BindingRig()
    {
        descriptors.AddDescriptor(MORV_FAKE_ENGINE_PATH, "Main", true);
        registry.SetLoaderParamCounts(0, 0);
        EXPECT_TRUE(manager.Init(&owner, nullptr));
        EXPECT_TRUE(manager.LoadPlugInsFactories());
    }
    void Add(ParameterDescriptors::Table table, ParamDescriptor descriptor)
    {
        const bool internal = table == ParameterDescriptors::Table::kInternal;
        // The next free index of the chosen table becomes the identifier, so identifiers follow
        // the order of the Add calls. The second internal descriptor gets kInternalParamFlag | 1.
        const auto next = static_cast<uint32_t>(internal ? registry.GetInternalParamDescriptors().size()
                                                         : registry.GetVstParamDescriptors().size());
        registry.AddParamDescriptor(table, std::move(descriptor),
                                    internal ? (kInternalParamFlag | next) : next);
    }
};

TEST(PlugInsManagerBindingTest, NamesBindSendTheirValueOrAreLeftOut)
{
    // One descriptor for each outcome: a name the engine has, a MIDI CC helper it lacks, an empty
    // name, and two internal parameters. The binding as a whole must still succeed.
    BindingRig rig;
    using Table = ParameterDescriptors::Table;
    rig.Add(Table::kVst, Bound("Cutoff", "Param3"));
    rig.Add(Table::kVst, Bound("CC Helper", "NoSuchHelper", kVstMidiCCHelper));
    rig.Add(Table::kVst, Bound("Unconnected", ""));
    rig.Add(Table::kInternal, Bound("PresetLoading", "PresetLoading"));
    rig.Add(Table::kInternal, Bound("Other Kind", "Param1"));
    ParamDescriptor otherKind = rig.registry.GetInternalParamDescriptors()[1];
    ASSERT_EQ(otherKind.mName, "Other Kind");

    Brenvik::testing::LogCapture capture({"parameters"});
    rig.fake.ClearLog();
    SlotEngine& slot = rig.manager.ActiveSlot(0);
    EXPECT_TRUE(rig.manager.BindParameters(slot, rig.registry, 0));
    EXPECT_FALSE(slot.needsBinding);
    EXPECT_EQ(capture.Matching("[XML] Binding between vst3 and engine parameters OK").size(), 1u);

    const auto& vst = rig.registry.GetVstParamDescriptors();
    // The fake engine's Param3 has identifier 3, and a value sent to it appears in the log as an
    // entry that starts with 8:3=.
    EXPECT_EQ(vst[0].mEngineParamIndex, 3);
    EXPECT_NE(rig.fake.CallLog().find("8:3="), std::string::npos) << rig.fake.CallLog();
    EXPECT_EQ(vst[1].mTransmission, kNotTransmitted);
    // An empty engine name leaves the index at -1 and logs one message, but does not fail the
    // slot.
    EXPECT_EQ(vst[2].mEngineParamIndex, -1);
    EXPECT_EQ(capture.Matching("the parameter Unconnected did not provide processor_paramname").size(), 1u);
    EXPECT_EQ(rig.registry.GetInternalParamDescriptors()[0].mTransmission, kNotTransmitted);
    // Only one engine value was sent.
    EXPECT_EQ(rig.fake.CallLog().find("8:", rig.fake.CallLog().find("8:3=") + 1), std::string::npos);

    // One silent warm-up block through the first process operation, offline at 120 BPM.
    const std::string log = rig.fake.CallLog();
    EXPECT_EQ(log.substr(log.rfind(' ') + 1), "1") << log;

    // The same engine is not bound twice.
    rig.fake.ClearLog();
    // The binding above cleared needsBinding, so this call succeeds without touching the engine
    // and the log stays empty.
    EXPECT_TRUE(rig.manager.SyncSlotParameters(slot, rig.registry, 0));
    EXPECT_EQ(rig.fake.CallLog(), "");
}

// Without the kVstMidiCCHelper flag, an engine name that is not found fails the whole binding; the
// test above shows the flagged one passing.
TEST(PlugInsManagerBindingTest, AMissingEngineNameFailsTheSlot)
{
    BindingRig rig;
    rig.Add(ParameterDescriptors::Table::kVst, Bound("Resonance", "NotInTheEngine"));
    Brenvik::testing::LogCapture capture({"parameters"});
    EXPECT_FALSE(rig.manager.BindParameters(rig.manager.ActiveSlot(0), rig.registry, 0));
    EXPECT_EQ(capture.Matching("param `NotInTheEngine` not found in the engine `").size(), 1u);
    EXPECT_EQ(capture.Matching("[XML] Binding between vst3 and engine parameters FAILED for slot 0").size(),
              1u);
    EXPECT_EQ(rig.registry.GetVstParamDescriptors()[0].mEngineParamIndex, -1);

    // Slot 3 lies beyond the single slot of the rig, so the call is refused with a log line.
    SlotEngine empty;
    EXPECT_FALSE(rig.manager.InitBindingParamId(empty, 3000000, 3, 0, rig.registry));
    EXPECT_EQ(capture.Matching("InitBindingParamId: slot id out of range: 3").size(), 1u);
}

TEST(PlugInsManagerBindingTest, AllSoundsOffIsPulsedOnEveryBinding)
{
    BindingRig rig;
    rig.Add(ParameterDescriptors::Table::kVst, Bound("VST3_CtrlAllSoundsOff", "AllSoundsOff"));
    // The fake's parameter 5 takes the new name before CreateEngineInSlot makes an engine, and
    // that new engine is the one bound here, not the one in the rig's active slot.
    rig.fake.SetParameter(5, "AllSoundsOff", 0);
    SlotEngine record;
    ASSERT_TRUE(rig.manager.CreateEngineInSlot(record, 0, 3, false));
    rig.fake.ClearLog();
    EXPECT_TRUE(rig.manager.BindParameters(record, rig.registry, 0));
    EXPECT_EQ(rig.registry.GetVstParamDescriptors()[0].mEngineParamIndex, 5);
    // The two entries must stand next to each other: 1 and then 0, with no other call between
    // them.
    EXPECT_NE(rig.fake.CallLog().find("8:5=1 8:5=0"), std::string::npos) << rig.fake.CallLog();
}

TEST(PlugInsManagerBindingTest, EngineValuesAreReadBackAndSwappedWhole)
{
    BindingRig rig;
    ParamDescriptor meter = Bound("Meter", "Param2");
    // Marks the parameter for reading back from the engine. With its storage flags left at their
    // defaults it lands in the list named always.
    meter.mIsEngineListener = true;
    rig.Add(ParameterDescriptors::Table::kVst, meter);
    SlotEngine& slot = rig.manager.ActiveSlot(0);
    ASSERT_TRUE(rig.manager.BindParameters(slot, rig.registry, 0));

    // The lists exist as soon as the slot is bound, before any read-back: one entry, with engine
    // identifier 2 from Param2.
    const std::vector<SlotReadBackLists>& before = rig.manager.SwapReadBackBuffers();
    ASSERT_EQ(before[0].always.size(), 1u);
    EXPECT_EQ(before[0].always[0].engineId, 2u);
    EXPECT_EQ(before[0].processorKind, 0);

    const ParamDescriptor& bound = rig.registry.GetVstParamDescriptors()[0];
    ASSERT_TRUE(slot.handler->SetParameter(bound, 0.75f));
    EXPECT_TRUE(rig.manager.ReadBackSlot(0));
    // A second read-back before the swap overwrites the first.
    ASSERT_TRUE(slot.handler->SetParameter(bound, 0.5f));
    EXPECT_TRUE(rig.manager.ReadBackSlot(0));
    const std::vector<SlotReadBackLists>& after = rig.manager.SwapReadBackBuffers();
    // The swap hands out the latest read-back, 0.5, and 0.75 is gone. The size is that of the
    // float in bytes.
    EXPECT_EQ(after[0].always[0].value, 0.5f);
    EXPECT_EQ(after[0].always[0].size, 4u);

    EXPECT_FALSE(rig.manager.ReadBackSlot(5));
}

// The product's contents against the built engine library.
TEST(PlugInsManagerBindingTest, ProductContentsBindToTheEngine)
{
    constexpr uint32_t kProductInstrument = 51;
    const std::string source = __FILE__;
    // Cuts the compiled-in path of this source at its last /wrapperlib/ and looks for the
    // resources folder beside it. The path must therefore have a directory in front of wrapperlib.
    const std::string resources = source.substr(0, source.rfind("/wrapperlib/")) + "/resources";
    // The descriptor registry is shared by the whole process, so it is reset before the contents
    // load and again at the end, to keep them out of other tests.
    testing::ProcessWideTables::Reset();
    ContentLoader loader(kProductInstrument, true, {});
    ASSERT_EQ(loader.Load(resources + "/Morv V.xml", "Test Host"), MultiThreadLoader::kLoaded);
    ParameterDescriptors& registry = ParameterDescriptors::GetDescriptors(kProductInstrument);

    ProcessorDescriptors descriptors;
    descriptors.AddDescriptor(MORV_PROCESSOR_LIBRARY_PATH, "Morv V", true);
    NullOwner owner;
    PlugInsManager manager(&descriptors);
    ASSERT_TRUE(manager.Init(&owner, nullptr));
    ASSERT_TRUE(manager.LoadPlugInsFactories());
    Brenvik::testing::LogCapture capture({"parameters"});
    EXPECT_TRUE(manager.BindParameters(manager.ActiveSlot(0), registry, 0));
    EXPECT_EQ(capture.Matching("[XML] Binding between vst3 and engine parameters OK").size(), 1u);
    // Reports each missing name as a failure of its own, so that one run lists them all.
    for (const std::string& line : capture.Matching("not found"))
        ADD_FAILURE() << line;

    // Parameters the engine does not take are no longer sent.
    for (const char* name : {"PolyLimiter", "PolyBudget", "PolyMaxAllowedCPU", "PresetLoading"})
    {
        // Looked up by name because the indices depend on the contents that were loaded.
        const std::optional<uint32_t> index = registry.FindParamIndex(name);
        ASSERT_TRUE(index) << name;
        EXPECT_EQ(registry.GetDescriptor(*index).mTransmission, kNotTransmitted) << name;
    }
    // Every parameter still sent is bound to the engine's identifier of its name.
    const auto& engineIds = manager.ActiveSlot(0).handler->GetParamIds();
    // Counts the matches so that the last check also covers the other direction: no engine
    // identifier may be left without a descriptor. With 10 identifiers, PresetLoading among them,
    // 9 must be bound.
    size_t bound = 0;
    for (const auto* table : {&registry.GetVstParamDescriptors(), &registry.GetInternalParamDescriptors()})
        for (const ParamDescriptor& descriptor : *table)
        {
            if (descriptor.mTransmission == kNotTransmitted || descriptor.mProcessorParamName.empty())
                continue;
            const auto found = engineIds.find(descriptor.mProcessorParamName);
            ASSERT_NE(found, engineIds.end()) << descriptor.mName;
            EXPECT_EQ(descriptor.mEngineParamIndex, static_cast<int32_t>(found->second)) << descriptor.mName;
            ++bound;
        }
    // "PresetLoading" is the engine's own, never bound.
    EXPECT_EQ(bound + engineIds.count("PresetLoading"), engineIds.size());
    testing::ProcessWideTables::Reset();
}

} // namespace
} // namespace Brenvik::WrapperLib

namespace Brenvik::WrapperLib
{
namespace
{

// An owner with current values, a preset-loading parameter and a switch for
// the second read-back list.
struct ValueOwner : IPlugInsOwner
{
    bool ProvidesCurrentValues() override { return true; }
    // An empty result means the owner has no value, which makes the binding fail rather than fall
    // back to the descriptor's default.
    std::optional<float> FindParamFloatValue(uint32_t id) override
    {
        const auto found = values.find(id);
        return found != values.end() ? std::optional<float>(found->second) : std::nullopt;
    }
    bool WantsOnRequestReadBack(uint32_t) override { return wantOnRequest; }
    std::optional<uint32_t> FindSlotInternalParamId(int32_t index, uint32_t slot) override
    {
        // Answers for index 4 alone, where the rig below puts PresetLoading. Each slot has a range
        // of a million identifiers: slot 1 gives kInternalParamFlag | 1000004.
        return index == 4 ? std::optional<uint32_t>(kInternalParamFlag | (slot * 1000000u + 4u)) : std::nullopt;
    }

    std::map<uint32_t, float> values;
    bool wantOnRequest = false;
};

struct OwnedBindingRig
{
    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    ValueOwner owner;
    PlugInsManager manager{&descriptors};
    ParameterDescriptors registry;

    OwnedBindingRig()
    {
        fake.SetParameter(6, "PresetLoading", 0);
        descriptors.AddDescriptor(MORV_FAKE_ENGINE_PATH, "Main", true);
        registry.SetLoaderParamCounts(0, 0);
        // Four silent fillers push PresetLoading to index 4, the one the owner answers for. They
        // have no engine name and are not transmitted, so they add nothing to the log.
        for (uint32_t i = 0; i < 5; ++i)
        {
            ParamDescriptor internal = Bound("Internal" + std::to_string(i), i == 4 ? "PresetLoading" : "");
            internal.mTransmission = i == 4 ? kToProcessor : kNotTransmitted;
            registry.AddParamDescriptor(ParameterDescriptors::Table::kInternal, internal, kInternalParamFlag | i);
        }
        EXPECT_TRUE(manager.Init(&owner, nullptr));
        EXPECT_TRUE(manager.LoadPlugInsFactories());
    }
};

// The values of a binding must be sent between PresetLoading = 1 and PresetLoading = 0, and must
// be the owner's 0.625 instead of the default 0.25.
TEST(PlugInsManagerBindingTest, OwnerValuesReplaceDefaultsInsidePresetLoadingPulse)
{
    OwnedBindingRig rig;
    rig.registry.AddParamDescriptor(ParameterDescriptors::Table::kVst, Bound("Cut", "Param2"), 0);
    rig.owner.values[0] = 0.625f;
    SlotEngine record;
    ASSERT_TRUE(rig.manager.CreateEngineInSlot(record, 0, 3, false));
    rig.fake.ClearLog();
    EXPECT_TRUE(rig.manager.BindParameters(record, rig.registry, 0));
    const std::string log = rig.fake.CallLog();
    const size_t start = log.find("8:6=1");
    const size_t value = log.find("8:2=0.625");
    const size_t end = log.find("8:6=0");
    ASSERT_NE(start, std::string::npos) << log;
    ASSERT_NE(value, std::string::npos) << log;
    ASSERT_NE(end, std::string::npos) << log;
    // Finding the three entries is not enough; their positions in the log prove that the value
    // falls inside the pulse.
    EXPECT_LT(start, value);
    EXPECT_LT(value, end);

    // A parameter the owner has no value for fails the binding.
    OwnedBindingRig missing;
    // The descriptor is the same as above, but owner.values stays empty.
    missing.registry.AddParamDescriptor(ParameterDescriptors::Table::kVst, Bound("Cut", "Param2"), 0);
    SlotEngine second;
    ASSERT_TRUE(missing.manager.CreateEngineInSlot(second, 0, 3, false));
    EXPECT_FALSE(missing.manager.BindParameters(second, missing.registry, 0));
}

TEST(PlugInsManagerBindingTest, SecondReadBackListIsReadOnlyWhenTheOwnerAsks)
{
    OwnedBindingRig rig;
    ParamDescriptor always = Bound("Always", "Param2");
    always.mIsEngineListener = true;
    ParamDescriptor onRequest = Bound("OnRequest", "Param3");
    onRequest.mIsEngineListener = true;
    // Clearing the storage flags is the one difference from the other listener, and it moves this
    // parameter to the onRequest list.
    onRequest.mStorageFlags.reset();
    rig.registry.AddParamDescriptor(ParameterDescriptors::Table::kVst, always, 0);
    rig.registry.AddParamDescriptor(ParameterDescriptors::Table::kVst, onRequest, 1);
    // Both parameters need a value from the owner, or the binding itself would fail.
    rig.owner.values[0] = 0.0f;
    rig.owner.values[1] = 0.0f;
    SlotEngine& slot = rig.manager.ActiveSlot(0);
    ASSERT_TRUE(rig.manager.BindParameters(slot, rig.registry, 0));
    const std::vector<SlotReadBackLists>& lists = rig.manager.SwapReadBackBuffers();
    ASSERT_EQ(lists[0].always.size(), 1u);
    ASSERT_EQ(lists[0].onRequest.size(), 1u);

    ASSERT_TRUE(slot.handler->SetParameter(rig.registry.GetVstParamDescriptors()[1], 0.75f));
    EXPECT_TRUE(rig.manager.ReadBackSlot(0));
    // The engine already holds 0.75, but the owner has not asked for this list, so the read-back
    // leaves its entry alone.
    EXPECT_NE(rig.manager.SwapReadBackBuffers()[0].onRequest[0].value, 0.75f);
    rig.owner.wantOnRequest = true;
    EXPECT_TRUE(rig.manager.ReadBackSlot(0));
    EXPECT_EQ(rig.manager.SwapReadBackBuffers()[0].onRequest[0].value, 0.75f);
}

} // namespace
} // namespace Brenvik::WrapperLib
