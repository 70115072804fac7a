/*
 * Checks the binding of descriptors to engines, mostly against a fake engine library that writes
 * its calls into a text log, where "8:3=0.25" stands for parameter 3 set to 0.25 and "10:4:2" for
 * two bytes of data sent to parameter 4. BindingRig leaves the descriptors' defaults in force,
 * while OwnedBindingRig has an owner that supplies values. Tests clear the log, or cut a stretch
 * out of it with SendPassLog, so that calls from creating the engine do not count. One test binds
 * the product's own contents to the built engine library.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/SourceRoot.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/FakeEngineLibrary.h"
#include "wrapperlib/src/model/Params/ContentLoader.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

// Overrides nothing, so BindParameters works with the interface's own answers and sends the
// descriptors' defaults.
struct BindingOwner : IPlugInsOwner
{
};

// Describes a float parameter of processor 0. The default of 0.25 is what tests look for in the
// log; fields not set here, such as the transmission and the storage flags, keep the struct's own
// defaults.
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
    // The manager is given pointers to the descriptors and the owner, so both are declared before
    // it and outlive it on destruction; so does the fake library.
    testing::FakeEngineLibrary fake;
    ProcessorDescriptors descriptors;
    BindingOwner owner;
    PlugInsManager manager{&descriptors};
    ParameterDescriptors registry;

    BindingRig()
    {
        descriptors.AddDescriptor(MORV_FAKE_ENGINE_PATH, "Main", true);
        registry.SetLoaderParamCounts(0, 0);
        EXPECT_TRUE(manager.Init(&owner, nullptr));
        EXPECT_TRUE(manager.LoadPlugInsFactories());
    }
    // Gives the descriptor the next position in its table: with two internal entries present, the
    // third gets the internal flag plus 2.
    void Add(ParameterDescriptors::Table table, ParamDescriptor descriptor)
    {
        const bool internal = table == ParameterDescriptors::Table::kInternal;
        const auto next = static_cast<uint32_t>(internal ? registry.GetInternalParamDescriptors().size()
                                                         : registry.GetVstParamDescriptors().size());
        registry.AddParamDescriptor(table, std::move(descriptor),
                                    internal ? (kInternalParamFlag | next) : next);
    }
};

// One descriptor for each outcome: found, helper not found, no engine name, the reserved
// preset-loading name, and an internal parameter that binds like a VST one. None of them fails the
// slot.
TEST(PlugInsManagerBindingTest, NamesBindSendTheirValueOrAreLeftOut)
{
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
    // The slot's engine has existed since the rig was built, so calls made until now are dropped
    // from the log.
    rig.fake.ClearLog();
    SlotEngine& slot = rig.manager.ActiveSlot(0);
    EXPECT_TRUE(rig.manager.BindParameters(slot, rig.registry, 0));
    EXPECT_FALSE(slot.needsBinding);
    EXPECT_EQ(capture.Matching("[XML] Binding between vst3 and engine parameters OK").size(), 1u);

    const auto& vst = rig.registry.GetVstParamDescriptors();
    EXPECT_EQ(vst[0].mEngineParamIndex, 3);
    EXPECT_NE(rig.fake.CallLog().find("8:3="), std::string::npos) << rig.fake.CallLog();
    // A missing name is forgiven for a MIDI CC helper, which is switched off; the nameless one
    // below merely stays unbound at -1.
    EXPECT_EQ(vst[1].mTransmission, kNotTransmitted);
    EXPECT_EQ(vst[2].mEngineParamIndex, -1);
    EXPECT_EQ(capture.Matching("the parameter Unconnected did not provide processor_paramname").size(), 1u);
    EXPECT_EQ(rig.registry.GetInternalParamDescriptors()[0].mTransmission, kNotTransmitted);
    // Each value once while binding, once more from the send lists; nothing
    // for the parameters left out.
    const std::string sent = rig.fake.CallLog();
    // The first 0.25 comes from SendInitialValue, the second from SendListedValues; the search
    // after it must find no third.
    const size_t second = sent.find("8:3=0.25", sent.find("8:3=0.25") + 1);
    ASSERT_NE(second, std::string::npos) << sent;
    EXPECT_EQ(sent.find("8:3=", second + 1), std::string::npos) << sent;
    EXPECT_EQ(sent.find("8:6="), std::string::npos) << sent;

    // One silent warm-up block through the first process operation, offline at 120 BPM.
    const std::string log = rig.fake.CallLog();
    EXPECT_EQ(log.substr(log.rfind(' ') + 1), "1") << log;

    // The same engine is not bound twice.
    rig.fake.ClearLog();
    EXPECT_TRUE(rig.manager.SyncSlotParameters(slot, rig.registry, 0));
    EXPECT_EQ(rig.fake.CallLog(), "");
}

// Unlike the CC helper, an ordinary parameter whose name the engine lacks is an error: the binding
// returns false and logs it, and the descriptor stays unbound.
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

    // The record has no engine, which alone would give true, so false shows that the slot is
    // checked first. The rig has one slot, and 3000000 is slot 3, index 0.
    SlotEngine empty;
    EXPECT_FALSE(rig.manager.InitBindingParamId(empty, 3000000, 3, 0, rig.registry));
    EXPECT_EQ(capture.Matching("InitBindingParamId: slot id out of range: 3").size(), 1u);
}

TEST(PlugInsManagerBindingTest, AllSoundsOffIsPulsedOnEveryBinding)
{
    BindingRig rig;
    rig.Add(ParameterDescriptors::Table::kVst, Bound("VST3_CtrlAllSoundsOff", "AllSoundsOff"));
    // Added after the slot's engine was set up, so the test creates a new engine that can know the
    // name.
    rig.fake.SetParameter(5, "AllSoundsOff", 0);
    SlotEngine record;
    ASSERT_TRUE(rig.manager.CreateEngineInSlot(record, 0, 3, false));
    rig.fake.ClearLog();
    EXPECT_TRUE(rig.manager.BindParameters(record, rig.registry, 0));
    EXPECT_EQ(rig.registry.GetVstParamDescriptors()[0].mEngineParamIndex, 5);
    // The two calls must be neighbours in the log; the 0.25 of the ordinary binding is sent both
    // before and after them.
    EXPECT_NE(rig.fake.CallLog().find("8:5=1 8:5=0"), std::string::npos) << rig.fake.CallLog();
}

// Marking a descriptor as an engine listener puts it in the read-back lists, so the engine's own
// value can be followed from the audio side to copy B.
TEST(PlugInsManagerBindingTest, EngineValuesAreReadBackAndSwappedWhole)
{
    BindingRig rig;
    ParamDescriptor meter = Bound("Meter", "Param2");
    meter.mIsEngineListener = true;
    rig.Add(ParameterDescriptors::Table::kVst, meter);
    SlotEngine& slot = rig.manager.ActiveSlot(0);
    ASSERT_TRUE(rig.manager.BindParameters(slot, rig.registry, 0));

    const std::vector<SlotReadBackLists>& before = rig.manager.SwapReadBackBuffers();
    ASSERT_EQ(before[0].always.size(), 1u);
    EXPECT_EQ(before[0].always[0].engineId, 2u);
    EXPECT_EQ(before[0].processorKind, 0);

    const ParamDescriptor& bound = rig.registry.GetVstParamDescriptors()[0];
    ASSERT_TRUE(slot.handler->SetParameter(bound, 0.75f));
    EXPECT_TRUE(rig.manager.ReadBackSlot(0, {}));
    // A second read-back before the swap overwrites the first.
    ASSERT_TRUE(slot.handler->SetParameter(bound, 0.5f));
    EXPECT_TRUE(rig.manager.ReadBackSlot(0, {}));
    const std::vector<SlotReadBackLists>& after = rig.manager.SwapReadBackBuffers();
    EXPECT_EQ(after[0].always[0].value, 0.5f);
    EXPECT_EQ(after[0].always[0].size, 4u);

    EXPECT_FALSE(rig.manager.ReadBackSlot(5, {}));
}

// The product's contents against the built engine library.
TEST(PlugInsManagerBindingTest, ProductContentsBindToTheEngine)
{
    constexpr uint32_t kProductInstrument = 51;
    const std::string resources = std::string(Brenvik::testing::kSourceRoot) + "/resources";
    // The descriptor tables belong to the whole process. They are reset here as well as at the
    // end, because a failed ASSERT leaves the test early and skips the last reset.
    testing::ProcessWideTables::Reset();
    ContentLoader loader(kProductInstrument, true, {});
    ASSERT_EQ(loader.Load(resources + "/Morv V.xml", "Test Host"), MultiThreadLoader::kLoaded);
    ParameterDescriptors& registry = ParameterDescriptors::GetDescriptors(kProductInstrument);

    ProcessorDescriptors descriptors;
    descriptors.AddDescriptor(MORV_PROCESSOR_LIBRARY_PATH, "Morv V", true);
    BindingOwner owner;
    PlugInsManager manager(&descriptors);
    ASSERT_TRUE(manager.Init(&owner, nullptr));
    ASSERT_TRUE(manager.LoadPlugInsFactories());
    Brenvik::testing::LogCapture capture({"parameters"});
    EXPECT_TRUE(manager.BindParameters(manager.ActiveSlot(0), registry, 0));
    EXPECT_EQ(capture.Matching("[XML] Binding between vst3 and engine parameters OK").size(), 1u);
    for (const std::string& line : capture.Matching("not found"))
        ADD_FAILURE() << line;

    // Parameters the engine does not take are no longer sent.
    for (const char* name : {"PolyLimiter", "PolyBudget", "PolyMaxAllowedCPU", "PresetLoading"})
    {
        const std::optional<uint32_t> index = registry.FindParamIndex(name);
        ASSERT_TRUE(index) << name;
        EXPECT_EQ(registry.GetDescriptor(*index).mTransmission, kNotTransmitted) << name;
    }
    // Every parameter still sent is bound to the engine's identifier of its name.
    const auto& engineIds = manager.ActiveSlot(0).handler->GetParamIds();
    // A set, because two descriptors bound to the same engine id must count once in the coverage
    // check below. With 200 engine ids, one of them "PresetLoading", 199 would have to be in it.
    std::set<uint32_t> bound;
    for (const auto* table : {&registry.GetVstParamDescriptors(), &registry.GetInternalParamDescriptors()})
        for (const ParamDescriptor& descriptor : *table)
        {
            if (descriptor.mTransmission == kNotTransmitted || descriptor.mProcessorParamName.empty())
                continue;
            const auto found = engineIds.find(descriptor.mProcessorParamName);
            ASSERT_NE(found, engineIds.end()) << descriptor.mName;
            EXPECT_EQ(descriptor.mEngineParamIndex, static_cast<int32_t>(found->second)) << descriptor.mName;
            bound.insert(found->second);
        }
    // "PresetLoading" is the engine's own, never bound.
    EXPECT_EQ(bound.size() + engineIds.count("PresetLoading"), engineIds.size());
    // A host's All Sound Off is the engine's panic.
    const std::optional<uint32_t> soundsOff = registry.FindParamIndex("VST3_CtrlAllSoundsOff");
    ASSERT_TRUE(soundsOff);
    EXPECT_EQ(registry.GetDescriptor(*soundsOff).mEngineParamIndex,
              static_cast<int32_t>(engineIds.at("Panic")));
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
    // With this true, a value missing from the map matters: the binding fails for it instead of
    // falling back to the default.
    bool ProvidesCurrentValues() override { return true; }
    std::optional<float> FindParamFloatValue(uint32_t id) override
    {
        const auto found = values.find(id);
        return found != values.end() ? std::optional<float>(found->second) : std::nullopt;
    }
    // Hands out a pointer into the map's string, valid while the entry is neither changed nor
    // removed.
    bool FindParamData(uint32_t id, const void*& data, uint64_t& size) override
    {
        const auto found = blobs.find(id);
        if (found == blobs.end())
            return false;
        data = found->second.data();
        size = found->second.size();
        return true;
    }
    bool WantsOnRequestReadBack(uint32_t) override { return wantOnRequest; }
    bool HasUnsentChange(uint32_t id) override { return unsent.count(id) != 0; }
    std::vector<std::pair<uint32_t, float>> GetExtraParamsToSend(uint32_t) override { return extras; }
    std::optional<uint32_t> FindSlotInternalParamId(int32_t index, uint32_t slot) override
    {
        // Slot 0 gives the internal flag with 4, slot 1 the flag with 1000004. Other indexes give
        // nothing.
        return index == 4 ? std::optional<uint32_t>(kInternalParamFlag | (slot * 1000000u + 4u))
                          : std::nullopt;
    }

    std::map<uint32_t, float> values;
    std::map<uint32_t, std::string> blobs;
    std::set<uint32_t> unsent;
    std::vector<std::pair<uint32_t, float>> extras;
    bool wantOnRequest = false;
};

// Sets up a preset-loading parameter on both ends: engine id 6 in the fake library and position 4
// in the internal table, where BindSlotPresetLoading finds it through the owner.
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
        for (uint32_t i = 0; i < 5; ++i)
        {
            // Entries 0 to 3 only fill the table up to position 4; without a name or transmission
            // they are passed over.
            ParamDescriptor internal = Bound("Internal" + std::to_string(i), i == 4 ? "PresetLoading" : "");
            internal.mTransmission = i == 4 ? kToProcessor : kNotTransmitted;
            registry.AddParamDescriptor(ParameterDescriptors::Table::kInternal, internal,
                                        kInternalParamFlag | i);
        }
        EXPECT_TRUE(manager.Init(&owner, nullptr));
        EXPECT_TRUE(manager.LoadPlugInsFactories());
    }
};

// The preset-loading parameter, engine id 6, has to go to 1 before the owner's value and back to 0
// after it.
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
    EXPECT_LT(start, value);
    EXPECT_LT(value, end);

    // A parameter the owner has no value for fails the binding.
    OwnedBindingRig missing;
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
    // The missing storage flags are what sends this listener to the second list; the other one
    // keeps its defaults and lands in the first.
    onRequest.mStorageFlags.reset();
    rig.registry.AddParamDescriptor(ParameterDescriptors::Table::kVst, always, 0);
    rig.registry.AddParamDescriptor(ParameterDescriptors::Table::kVst, onRequest, 1);
    rig.owner.values[0] = 0.0f;
    rig.owner.values[1] = 0.0f;
    SlotEngine& slot = rig.manager.ActiveSlot(0);
    ASSERT_TRUE(rig.manager.BindParameters(slot, rig.registry, 0));
    const std::vector<SlotReadBackLists>& lists = rig.manager.SwapReadBackBuffers();
    ASSERT_EQ(lists[0].always.size(), 1u);
    ASSERT_EQ(lists[0].onRequest.size(), 1u);

    ASSERT_TRUE(slot.handler->SetParameter(rig.registry.GetVstParamDescriptors()[1], 0.75f));
    EXPECT_TRUE(rig.manager.ReadBackSlot(0, {}));
    // The engine already holds 0.75, but without the owner's request the second list is not read.
    EXPECT_NE(rig.manager.SwapReadBackBuffers()[0].onRequest[0].value, 0.75f);
    rig.owner.wantOnRequest = true;
    EXPECT_TRUE(rig.manager.ReadBackSlot(0, {}));
    EXPECT_EQ(rig.manager.SwapReadBackBuffers()[0].onRequest[0].value, 0.75f);
}

// The engine calls made between the callback's second and third run: the
// values of the send lists.
struct SendPassLog
{
    const testing::FakeEngineLibrary& fake;
    std::vector<size_t> marks;

    // The function keeps a pointer to this object, which has to stay in place until BindParameters
    // returns.
    std::function<void()> Callback()
    {
        return [this] { marks.push_back(fake.CallLog().size()); };
    }
    std::string Sent() const
    {
        // ASSERT macros only work in functions returning void, so the count is checked twice: once
        // to report, once to leave before reading marks that are not there.
        EXPECT_EQ(marks.size(), 3u);
        if (marks.size() != 3)
            return {};
        // Collecting the values does not reach the engine.
        EXPECT_EQ(marks[0], marks[1]);
        std::string sent = fake.CallLog().substr(marks[1], marks[2] - marks[1]);
        // Calls are separated by a space, which opens the cut piece when earlier calls precede it.
        return sent.empty() || sent[0] != ' ' ? sent : sent.substr(1);
    }
};

// Follows the two send-list sets over one engine. The second binding finds the names already
// bound, so its parameter values come from the send lists alone.
TEST(PlugInsManagerBindingTest, SendListsOfTheChosenSetGoDataFirstThenFloatsThenExtras)
{
    OwnedBindingRig rig;
    using Table = ParameterDescriptors::Table;
    rig.registry.AddParamDescriptor(Table::kVst, Bound("Cut", "Param2"), 0);
    ParamDescriptor presetOnly = Bound("PresetOnly", "Param3");
    // Saved in presets only, so it is missing from the state lists and appears with kPreset.
    presetOnly.mStorageFlags = kSavedInPreset;
    rig.registry.AddParamDescriptor(Table::kVst, presetOnly, 1);
    ParamDescriptor optimized = Bound("Optimized", "Param5");
    optimized.mStorageFlags |= kOptimizedLoad;
    rig.registry.AddParamDescriptor(Table::kVst, optimized, 2);
    ParamDescriptor blob = Bound("Blob", "Param4");
    // The owner's "xy" replaces these five bytes, which is why the log shows a size of 2.
    blob.mDefaultValue.SetData("abcde", 5);
    rig.registry.AddParamDescriptor(Table::kInternal, blob, kInternalParamFlag | 5);
    rig.owner.values = {{0, 0.625f}, {1, 0.5f}, {2, 0.75f}};
    rig.owner.blobs[kInternalParamFlag | 5] = "xy";
    // Sent unless not sent to the engine, or listed for another slot.
    rig.owner.extras = {{0, 0.125f}, {kInternalParamFlag | 4, 0.3f}, {1000000, 0.9f}};

    SlotEngine record;
    ASSERT_TRUE(rig.manager.CreateEngineInSlot(record, 0, 3, false));
    SendPassLog state{rig.fake, {}};
    EXPECT_TRUE(rig.manager.BindParameters(record, rig.registry, 0, ParameterDescriptors::SendListSet::kState,
                                           state.Callback()));
    // "PresetLoading" (internal 4) is in the lists but never sent; the
    // optimised-load parameter waits for a change.
    EXPECT_EQ(state.Sent(), "10:4:2 8:2=0.625 8:2=0.125");

    // Parameter 2 now has an unsent change, which lets the optimised-load value 0.75 through.
    rig.owner.unsent.insert(2);
    SendPassLog preset{rig.fake, {}};
    EXPECT_TRUE(rig.manager.BindParameters(record, rig.registry, 0,
                                           ParameterDescriptors::SendListSet::kPreset, preset.Callback()));
    // Data first, then the VST values in table order, then the extra 0.125, which overrides the
    // 0.625 sent before for the same parameter.
    EXPECT_EQ(preset.Sent(), "10:4:2 8:2=0.625 8:3=0.5 8:5=0.75 8:2=0.125");
}

// Covers defaults that need converting: data in the VST table is read as a float by the send
// lists, and a discrete value is rescaled to the engine's steps.
TEST(PlugInsManagerBindingTest, DefaultsAreSentWithoutOwnerValuesAndDataReadAsFloatSendsZero)
{
    BindingRig rig;
    using Table = ParameterDescriptors::Table;
    ParamDescriptor sample = Bound("Sample", "Param3");
    sample.mDefaultValue.SetData("abcd", 4);
    rig.Add(Table::kVst, sample);
    ParamDescriptor discrete = Bound("Steps", "Param2");
    ItemList* items = rig.registry.AddItemList();
    items->mNames = {"a", "b", "c"};
    items->mValues = {0, 1, 2};
    discrete.mIsDiscrete = true;
    discrete.mItemList = items;
    discrete.mDefaultValue = ParamValue(0.9f);
    rig.Add(Table::kVst, discrete);
    // Gives the engine parameter 5 steps. The default 0.9 falls on item 2 of 0 to 2, and 2 / (5 -
    // 1) = 0.5.
    rig.fake.SetParameter(2, "Param2", 5);

    SlotEngine record;
    ASSERT_TRUE(rig.manager.CreateEngineInSlot(record, 0, 3, false));
    Brenvik::testing::LogCapture capture({"internal"});
    SendPassLog log{rig.fake, {}};
    EXPECT_TRUE(rig.manager.BindParameters(record, rig.registry, 0, ParameterDescriptors::SendListSet::kState,
                                           log.Callback()));
    // Item 2 of 3 is step 2 of the engine's 5: 0.5.
    EXPECT_EQ(log.Sent(), "8:3=0 8:2=0.5");
    // Just one message: while binding, SendInitialValue sees that the default is data and does not
    // call GetFloat.
    EXPECT_EQ(capture.Matching("GetFloat called on a ParamValue containing data.").size(), 1u);
}

TEST(PlugInsManagerBindingTest, BindingOptionsAndParametersIgnoredOnLoad)
{
    BindingRig rig;
    using Table = ParameterDescriptors::Table;
    ParamDescriptor transition = Bound("Transition", "Param2");
    transition.mTriggersTransition = true;
    rig.Add(Table::kVst, transition);
    rig.Add(Table::kVst, Bound("Plain", "Param3"));
    ParamDescriptor ignored = Bound("Ignored", "Param4");
    ignored.mStorageFlags |= kIgnoredOnLoad;
    rig.Add(Table::kVst, ignored);
    // Shared with a pre-processor that this engine does not have.
    ParamDescriptor shared = Bound("Shared", "Param5");
    shared.mTransmission = kToPreProcessorAndProcessor;
    rig.Add(Table::kVst, shared);

    SlotEngine record;
    ASSERT_TRUE(rig.manager.CreateEngineInSlot(record, 0, 3, false));
    rig.fake.ClearLog();
    EXPECT_TRUE(rig.manager.BindParameters(record, rig.registry, 0));
    // Id 2 belongs to the parameter that triggers a transition and was registered for reporting
    // while binding; id 3 is plain and gives false.
    EXPECT_TRUE(record.handler->SetParameterChange({2, 0, 0.5f}));
    EXPECT_FALSE(record.handler->SetParameterChange({3, 0, 0.5f}));
    const auto& vst = rig.registry.GetVstParamDescriptors();
    EXPECT_EQ(vst[2].mEngineParamIndex, 4);
    EXPECT_EQ(rig.fake.CallLog().find("8:4="), std::string::npos) << rig.fake.CallLog();
    // Without a pre-processor the shared kind binds to the processor alone and gets no second
    // index.
    EXPECT_EQ(vst[3].mEngineParamIndex, 5);
    EXPECT_FALSE(vst[3].mPreProcessorParamIndex);
}

} // namespace
} // namespace Brenvik::WrapperLib
