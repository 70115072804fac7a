/*
 * Checks that loading an instrument into a controller slot builds its parameters from the
 * descriptor tables, and that reloading, emptying or a failed load leaves lists, ids and listeners
 * consistent. The tests drive a fresh controller through Load with a slot, an instrument id and an
 * optional live flag, then read the result through GetParameters() or the slot itself. Slot 0
 * keeps its host parameters in a VST container under their plain ids, while slot 1 keeps them in
 * its own mVstParameters with ids raised by 1000000. Instrument id 0 stands for an empty slot.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::TestController;
namespace Standard = fixture::Standard;

// Hears nothing; only its registrations matter.
class SilentListener : public IParamListener
{
public:
    // Counting the calls shows whether a registration survived a reload.
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override { ++calls; }
    int32_t calls = 0;
};

class AddParametersTest : public ::testing::Test
{
protected:
    // Load throws for an instrument without tables, so the standard one must be in place before a
    // test body runs.
    void SetUp() override { fixture::EnsureStandardInstrument(); }

    // Expected counts are taken from the same tables that Load reads, so adding a parameter to the
    // standard instrument does not break the size checks.
    const ParameterDescriptors& Tables()
    {
        return ParameterDescriptors::GetDescriptors(Standard::kInstrument);
    }

    // Passing false adopts the reference that new already holds. Adding another would keep the
    // controller alive after the test.
    Steinberg::IPtr<TestController> mController{new TestController, false};
};

TEST_F(AddParametersTest, Slot0ParametersComeFromTheDescriptors)
{
    TestController& controller = *mController;
    controller.Load(0, Standard::kInstrument);

    const size_t vstCount = Tables().GetVstParamDescriptors().size();
    const size_t internalCount = Tables().GetInternalParamDescriptors().size();
    Steinberg::Vst::ParameterContainer& host = controller.GetParameters().GetVstParameters(false);
    ASSERT_EQ(host.getParameterCount(), static_cast<Steinberg::int32>(vstCount));
    // Slot 0's ids run from 0 without gaps, so index k and id k must lead to the same object.
    for (uint32_t k = 0; k < vstCount; ++k)
    {
        // The container holds each parameter at the position of its id.
        auto* parameter = dynamic_cast<VstParam*>(host.getParameterByIndex(static_cast<Steinberg::int32>(k)));
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getInfo().id, k);
        EXPECT_EQ(host.getParameter(k), parameter);
    }
    EXPECT_EQ(controller.mSlots[0].mInternalParameters.size(), internalCount);
    // Slot 0's host parameters belong to the container alone, so the slot's own list stays empty.
    EXPECT_TRUE(controller.mSlots[0].mVstParameters.empty());
    EXPECT_EQ(controller.mSlots[0].mInstrumentId, Standard::kInstrument);
    // A normal load must not touch the live set, which is selected by true.
    EXPECT_EQ(controller.GetParameters().GetVstParameters(true).getParameterCount(), 0);

    // Internal parameters start at their default, the change not yet told.
    const BaseParameter* noteChannels = controller.GetParameters().GetParameter(Standard::kMpeNoteChannels);
    ASSERT_NE(noteChannels, nullptr);
    EXPECT_EQ(noteChannels->GetId(), Standard::kMpeNoteChannels);
    EXPECT_FLOAT_EQ(noteChannels->GetValue().GetFloat(), 1.0f);
    EXPECT_TRUE(noteChannels->HasChangedSinceNotified());
    const BaseParameter* data = controller.GetParameters().GetParameter(Standard::kData);
    EXPECT_EQ(data->GetValue().GetDataSize(), 8u);
    EXPECT_FLOAT_EQ(data->GetDefaultValue(), 0.0f);
}

// A product that ranks "Resonance" first and "Cutoff" after the others.
class RankingController : public TestController
{
public:
    // Lower ranks are listed first: -1 for Resonance, then the zeros, then 1 for Cutoff. Ranks
    // order only within a group, so Cutoff still comes before the program changes, which cannot be
    // automated.
    int64_t HostOrderRank(const ParamDescriptor& descriptor) const override
    {
        return descriptor.mName == "Resonance" ? -1 : descriptor.mName == "Cutoff" ? 1 : 0;
    }
};

// Hosts list slot 0's parameters by the product's ranks, equal ranks in id
// order, those they cannot automate (the program changes) after and the
// hidden ones last; the ids a host then uses are unchanged.
TEST_F(AddParametersTest, HostsListSlot0InTheProductsOrder)
{
    Steinberg::IPtr<RankingController> controller{new RankingController, false};
    controller->Load(0, Standard::kInstrument);
    std::vector<Steinberg::Vst::ParamID> listed;
    Steinberg::Vst::ParameterInfo info{};
    for (Steinberg::int32 index = 0; index < controller->getParameterCount(); ++index)
    {
        ASSERT_EQ(controller->getParameterInfo(index, info), Steinberg::kResultTrue);
        listed.push_back(info.id);
    }
    // ModWheel to List all have rank 0 and so keep their id order between Resonance at -1 and
    // Cutoff at 1.
    EXPECT_EQ(listed, (std::vector<Steinberg::Vst::ParamID>{
                          Standard::kResonance, Standard::kModWheel, Standard::kModWheelChannel1,
                          Standard::kOptimized, Standard::kMacroSaved, Standard::kLevel, Standard::kList,
                          Standard::kCutoff, Standard::kProgramChange, Standard::kProgramChange1,
                          Standard::kResetOnLoad, Standard::kUnsaved, Standard::kSoundsOff}));
    // After the loop info still holds the last entry listed, which has to be a hidden one.
    EXPECT_NE(info.flags & Steinberg::Vst::ParameterInfo::kIsHidden, 0);
    // The indexes just before and just past the list must both be refused.
    EXPECT_EQ(controller->getParameterInfo(-1, info), Steinberg::kResultFalse);
    EXPECT_EQ(controller->getParameterInfo(controller->getParameterCount(), info), Steinberg::kResultFalse);
    // Values are addressed by id, so Cutoff is still found under its own id although it moved to
    // eighth place in the list.
    EXPECT_DOUBLE_EQ(controller->getParamNormalized(Standard::kCutoff), 0.25);

    // An emptied slot lists nothing.
    controller->Load(0, 0);
    EXPECT_EQ(controller->getParameterInfo(0, info), Steinberg::kResultFalse);
}

// A data parameter's default is its data, no number: Data and
// VariableData start with theirs and log no error.
TEST_F(AddParametersTest, DataDefaultsAreTheirDataWithoutAnError)
{
    // The capture must exist before Load, because the defaults are set while the parameters are
    // being built.
    Brenvik::testing::LogCapture capture({"internal"}, kLogError);
    mController->Load(0, Standard::kInstrument);
    SlotParameters& parameters = mController->GetParameters();
    EXPECT_EQ(parameters.GetParameter(Standard::kData)->GetValue().GetDataSize(), 8u);
    EXPECT_EQ(parameters.GetParameter(Standard::kVariableData)->GetValue().GetDataSize(), 3u);
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty list.
    EXPECT_TRUE(capture.Lines().empty()) << capture.Lines().front();
}

TEST_F(AddParametersTest, OtherSlotsKeepTheirOwnListsAndOffsets)
{
    TestController& controller = *mController;
    controller.Load(1, Standard::kInstrument);

    // Loading slot 1 adds nothing to the container, which belongs to slot 0.
    EXPECT_EQ(controller.GetParameters().GetVstParameters(false).getParameterCount(), 0);
    ASSERT_EQ(controller.mSlots[1].mVstParameters.size(), Tables().GetVstParamDescriptors().size());
    // Position 1 plus one slot offset of 1000000 gives 1000001.
    EXPECT_EQ(controller.mSlots[1].mVstParameters[1]->GetId(), 1000001u);
    // The first internal parameter has number 0, so its id is just the internal flag plus the
    // slot's offset.
    EXPECT_EQ(controller.mSlots[1].mInternalParameters[0].GetId(), kInternalParamFlag + 1000000u);

    // Helper ids carry the slot's offset: "KeyboardNote1" is internal 0.
    EXPECT_EQ(controller.GetParameters().GetInternalParamId(InternalParamIds::kKeyboardNote1, 1),
              Standard::kKeyboardNote + 1000000u);
    EXPECT_EQ(controller.GetParameters().GetReservedInternalParamId(InternalParamIds::kMidiChannel, 1),
              Standard::kMidiChannel + 1000000u);
    EXPECT_EQ(controller.GetParameters().GetReservedVstParamId(3, 1), Standard::kProgramChange + 1000000u);
    // A helper that is not found yields no id at all, and not the bare offset 1000000, which would
    // be a valid id in slot 1.
    EXPECT_FALSE(controller.GetParameters().GetInternalParamId(InternalParamIds::kMultiCore, 1));
}

TEST_F(AddParametersTest, LoadingTheSameInstrumentAgainKeepsTheObjects)
{
    TestController& controller = *mController;
    controller.Load(0, Standard::kInstrument);
    controller.Load(1, Standard::kInstrument);
    // These pointers are compared after the reload. Code that holds a parameter may go on using it
    // only because loading the instrument a slot already has does not rebuild its objects.
    const BaseParameter* internal = controller.GetParameters().GetParameter(Standard::kMpeEnabled);
    const BaseParameter* host = controller.GetParameters().GetParameter(Standard::kCutoff);
    const BaseParameter* other = controller.GetParameters().GetParameter(MakeParamId(1, Standard::kCutoff));

    controller.Load(0, Standard::kInstrument);
    controller.Load(1, Standard::kInstrument);
    EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kMpeEnabled), internal);
    EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kCutoff), host);
    EXPECT_EQ(controller.GetParameters().GetParameter(MakeParamId(1, Standard::kCutoff)), other);
}

TEST_F(AddParametersTest, InstrumentZeroEmptiesTheSlot)
{
    TestController& controller = *mController;
    controller.Load(0, Standard::kInstrument);
    // Both helpers must be present first, or finding them gone after the slot is emptied would
    // prove nothing.
    ASSERT_TRUE(controller.GetParameters().HasReservedVstParam(3, 0));
    ASSERT_TRUE(controller.GetParameters().GetInternalIds(false).GetMidiHelpers()[6][0].mFound);

    controller.Load(0, 0);
    EXPECT_EQ(controller.GetParameters().GetVstParameters(false).getParameterCount(), 0);
    EXPECT_TRUE(controller.mSlots[0].mInternalParameters.empty());
    EXPECT_EQ(controller.mSlots[0].mInstrumentId, 0);
    // Helper ids are stored apart from the parameters, so they need clearing as well. One left
    // behind would name a parameter that no longer exists.
    for (int32_t index = 0; index < 69; ++index)
        EXPECT_FALSE(controller.GetParameters().GetInternalParamId(index, 0));
    for (int32_t index = 0; index < 34; ++index)
        EXPECT_FALSE(controller.GetParameters().HasReservedVstParam(index, 0));
    for (int32_t index = 0; index < 25; ++index)
        EXPECT_FALSE(controller.GetParameters().HasReservedInternalParam(index, 0));
    for (const auto& record : controller.GetParameters().GetInternalIds(false).GetMidiHelpers())
    {
        for (const auto& entry : record)
            EXPECT_FALSE(entry.mFound);
    }
}

TEST_F(AddParametersTest, MidiControllerHelpersOfSlot0)
{
    TestController& controller = *mController;
    controller.Load(0, Standard::kInstrument);
    // The first index picks the controller and the second the channel, where entry 0 is the helper
    // without a channel.
    const auto& helpers = controller.GetParameters().GetInternalIds(false).GetMidiHelpers();

    // "VST3_CtrlModWheel" with its channel-1 helper but none for channel 3.
    const InternalParamIds::MidiHelperRecord& modWheel = helpers[6];
    EXPECT_TRUE(modWheel[0].mFound);
    EXPECT_EQ(modWheel[0].mId, static_cast<int32_t>(Standard::kModWheel));
    EXPECT_TRUE(modWheel[1].mFound);
    EXPECT_EQ(modWheel[1].mId, static_cast<int32_t>(Standard::kModWheelChannel1));
    // An entry that was not found has id 0, which is also the id of slot 0's first parameter.
    // Callers therefore have to test mFound and not the id.
    EXPECT_FALSE(modWheel[3].mFound);
    EXPECT_EQ(modWheel[3].mId, 0);
    // Pitch bend is not declared at all.
    EXPECT_FALSE(helpers[0][0].mFound);
    EXPECT_FALSE(helpers[0][16].mFound);

    // The program-change helper decides HasReservedVstParam(3, 0).
    EXPECT_TRUE(controller.GetParameters().HasReservedVstParam(3, 0));
    // Level is added only while instrument 61 is empty, so running the test again in the same
    // process does not declare it twice.
    fixture::InstrumentBuilder bare(61);
    if (bare.IsEmpty())
        bare.AddVst("Level");
    // Going straight from one instrument to another must also drop helpers that the new one lacks,
    // here the program change.
    controller.Load(0, 61);
    EXPECT_FALSE(controller.GetParameters().HasReservedVstParam(3, 0));
}

TEST_F(AddParametersTest, AnInstrumentWithoutTablesLeavesAnEmptySlot)
{
    TestController& controller = *mController;
    controller.Load(0, Standard::kInstrument);
    controller.Load(1, Standard::kInstrument);

    // Instrument 97 has no tables. The load reports this by throwing, and the slot must by then be
    // empty, with neither the old instrument nor half of a new one left in it.
    EXPECT_THROW(controller.Load(0, 97), std::out_of_range);
    EXPECT_THROW(controller.Load(1, 97), std::out_of_range);
    // Both slots are tried because they store their host parameters in different places.
    for (uint32_t slot : {0u, 1u})
    {
        EXPECT_TRUE(controller.mSlots[slot].mInternalParameters.empty());
        EXPECT_TRUE(controller.mSlots[slot].mVstParameters.empty());
        EXPECT_EQ(controller.mSlots[slot].mInstrumentId, 0);
        EXPECT_FALSE(controller.GetParameters().GetInternalParamId(InternalParamIds::kKeyboardNote1,
                                                                   static_cast<int32_t>(slot)));
    }
    // The slot's own list is empty for slot 0 even when it is loaded, so only the container shows
    // that its host parameters are gone.
    EXPECT_EQ(controller.GetParameters().GetVstParameters(false).getParameterCount(), 0);
    // The slot can be filled again afterwards.
    controller.Load(0, Standard::kInstrument);
    EXPECT_NE(controller.GetParameters().GetParameter(Standard::kCutoff), nullptr);
}

TEST_F(AddParametersTest, RebuildingASlotDropsOnlyItsListeners)
{
    TestController& controller = *mController;
    controller.Load(0, Standard::kInstrument);
    controller.Load(1, Standard::kInstrument);
    SilentListener ofSlot0;
    SilentListener ofSlot1;
    controller.GetParameters().RegisterParamListener(Standard::kCutoff, &ofSlot0);
    controller.GetParameters().RegisterParamListener(MakeParamId(1, Standard::kCutoff), &ofSlot1);

    // Emptying the slot in between is what forces a rebuild. Loading the same instrument directly
    // would keep the objects, and with them the listeners.
    controller.Load(1, 0);
    controller.Load(1, Standard::kInstrument);
    ParamValue value(0.6f);
    // With kNotifyAlways the call does not depend on the value having changed, so a count of 0 can
    // only mean that no listener is registered.
    controller.GetParameters()
        .GetParameter(MakeParamId(1, Standard::kCutoff))
        ->SetParamValue(value, ParamSource::kController, BaseParameter::kNotifyAlways);
    ParamValue other(0.6f);
    controller.GetParameters()
        .GetParameter(Standard::kCutoff)
        ->SetParamValue(other, ParamSource::kController, BaseParameter::kNotifyAlways);
    EXPECT_EQ(ofSlot1.calls, 0);
    // Slot 0 was not reloaded, so its listener hears its own change exactly once and nothing of
    // slot 1's.
    EXPECT_EQ(ofSlot0.calls, 1);
    // The listener's side of the link is gone too, so it does not refer to the parameter that was
    // dropped.
    EXPECT_EQ(ofSlot1.FindListenerRegistry(MakeParamId(1, Standard::kCutoff)), nullptr);
}

TEST_F(AddParametersTest, TheLiveSetHasItsOwnObjects)
{
    TestController& controller = *mController;
    controller.Load(0, Standard::kInstrument);
    // The same slot and instrument are loaded again, this time into the live set.
    controller.Load(0, Standard::kInstrument, true);

    EXPECT_EQ(controller.GetParameters().GetVstParameters(true).getParameterCount(),
              controller.GetParameters().GetVstParameters(false).getParameterCount());
    // The same id exists in both sets but names two separate objects, so a value set in one does
    // not appear in the other.
    EXPECT_NE(controller.GetParameters().GetVstParameters(true).getParameter(Standard::kCutoff),
              controller.GetParameters().GetVstParameters(false).getParameter(Standard::kCutoff));
    EXPECT_EQ(controller.mLiveSlots[0].mInternalParameters.size(),
              controller.mSlots[0].mInternalParameters.size());
    // Live ids carry no offset of their own, so the set must be chosen by the flag and cannot be
    // told from the id.
    EXPECT_EQ(
        controller.GetParameters().GetInternalIds(true).GetInternalParamId(InternalParamIds::kMpeEnabled, 0),
        Standard::kMpeEnabled);

    // Emptying the live slot leaves the normal one alone.
    controller.Load(0, 0, true);
    // Only the live container is emptied. The normal set must keep both its parameters and its
    // helper ids, which are held separately for each set.
    EXPECT_EQ(controller.GetParameters().GetVstParameters(true).getParameterCount(), 0);
    EXPECT_NE(controller.GetParameters().GetParameter(Standard::kCutoff), nullptr);
    EXPECT_TRUE(controller.GetParameters().GetInternalParamId(InternalParamIds::kMpeEnabled, 0));
}

} // namespace
} // namespace Brenvik::WrapperLib
