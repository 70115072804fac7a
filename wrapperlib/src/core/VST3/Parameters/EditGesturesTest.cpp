/*
 * Drives the fixture's controller with gestures and value changes, then checks what reached the
 * fake host and the undo history. The host's log is read as a string of letters, b for begin, p
 * for a performed value and e for end, so one comparison covers both count and order. The
 * controller is used on the message thread in the gesture and undo tests; the last two tests call
 * the hardware controls directly.
 */
#include <gtest/gtest.h>

#include <future>

#include "wrapperlib/src/core/VST3/fixtures/FakeRunLoop.h"
#include "wrapperlib/src/core/VST3/fixtures/GesturesRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;

using EditGesturesTest = fixture::GesturesRig;

// Checks both halves of a gesture at once: the host hears every value between one begin and one
// end, while the history folds them into a single change.
TEST_F(EditGesturesTest, AWidgetDragIsOneHostGestureAndOneUndoStep)
{
    OnMessageThread(
        [&]
        {
            controller.GetGestures().BeginEdit(SourceOfCode(13), Standard::kCutoff);
            for (int32_t k = 1; k <= 20; ++k)
                controller.SetParamValueFromSource(SourceOfCode(13), Standard::kCutoff,
                                                   ParamValue(0.25f + 0.01f * k));
            controller.GetGestures().EndEdit(SourceOfCode(13), Standard::kCutoff);
            EXPECT_EQ(host.Count('b'), 1u);
            // One p per write: values are not merged on their way to the host, unlike in the undo
            // group.
            EXPECT_EQ(host.Count('p'), 20u);
            EXPECT_EQ(host.Count('e'), 1u);
            EXPECT_EQ(host.Kinds().front(), 'b');
            EXPECT_EQ(host.Kinds().back(), 'e');
            UndoSystem& undo = controller.GetUndo().GetUndoSystem();
            ASSERT_EQ(undo.GetNumberOfTransactions(), 1);
            // The 20 writes share one transaction and one change, so a single undo takes back the
            // whole drag.
            EXPECT_EQ(undo.GetTransaction(0).mChanges.size(), 1u);
            // The last write is 0.25 + 0.01 * 20 = 0.45; the intermediate values were replaced
            // under the same name.
            EXPECT_FLOAT_EQ(controller.GetUndo().GetChangedPresetFloats().at("Cutoff"), 0.45f);
        });
}

// A host takes its handler's calls on its own UI thread: a drag made on the
// plug-in's message thread reaches it there, whole and in order, when the
// host's run loop turns.
TEST_F(EditGesturesTest, ADragOnTheMessageThreadReachesTheHostOnItsOwnThreadInOrder)
{
    fixture::FakeRunLoop loop;
    loop.watchesDescriptors = true;
    HostThreadCalls& hostCalls = controller.GetHostThreadCalls();
    // Makes the test's thread the host's thread. The drag below is posted to the message thread,
    // so its host calls come from a different thread and have to wait for the loop.
    hostCalls.TakeCallingThreadAsHostThread();
    hostCalls.SetContextRunLoop(&loop);
    std::promise<void> dragged;
    ASSERT_TRUE(MessageThread::Post(
        [&]
        {
            controller.GetGestures().BeginEdit(SourceOfCode(13), Standard::kCutoff);
            for (int32_t k = 1; k <= 3; ++k)
                controller.SetParamValueFromSource(SourceOfCode(13), Standard::kCutoff,
                                                   ParamValue(0.25f + 0.1f * k));
            controller.GetGestures().EndEdit(SourceOfCode(13), Standard::kCutoff);
            controller.SetParamValueFromSource(ParamSource::kCompleteEdit, Standard::kLevel,
                                               ParamValue(0.75f));
            dragged.set_value();
        }));
    // Waits until the whole drag has been made. Without this the empty log below could just mean
    // that the drag had not started.
    dragged.get_future().wait();
    EXPECT_EQ(host.Kinds(), "") << "the host heard the plug-in on another thread than its own";
    // The queued calls are delivered here, on the thread that turns the loop.
    loop.Turn();
    // The drag gives b, three p and e; the kCompleteEdit write then brings a begin, value and end
    // of its own without any BeginEdit call.
    EXPECT_EQ(host.Kinds(), "bpppebpe");
    ASSERT_EQ(host.calls.size(), 8u);
    EXPECT_EQ(host.calls[0].id, Standard::kCutoff);
    // Index 3 is the third value of the drag, 0.25 + 0.1 * 3 = 0.55; index 6 below is the value of
    // the second gesture, after its begin at index 5.
    EXPECT_NEAR(host.calls[3].value, 0.55, 1e-6);
    EXPECT_EQ(host.calls[6].id, Standard::kLevel);
    // The loop is local to the test, so the controller must let go of it before it is destroyed.
    hostCalls.SetContextRunLoop(nullptr);
}

TEST_F(EditGesturesTest, TheEditorReachesTheHistoryThroughTheUndoGetterAndCanSwitchItOff)
{
    struct Counter : JuceBrenvikLib::IUndoSystem::Listener
    {
        void OnUndoSystemChanged() override { ++count; }
        int count = 0;
    } counter;
    OnMessageThread(
        [&]
        {
            JuceBrenvikLib::IUndoSystemGetter& getter = controller.GetUndo();
            getter.AddUndoSystemListener(&counter);
            // Added twice on purpose: the next change must raise the count by 1, not 2.
            getter.AddUndoSystemListener(&counter);
            controller.SetParamValueFromSource(SourceOfCode(13), Standard::kLevel, ParamValue(0.9f));
            EXPECT_EQ(counter.count, 1) << "a listener added twice is told once";
            EXPECT_EQ(getter.GetUndoSystem().GetNumberOfTransactions(), 1);

            // Off without clearing keeps the history; off with clearing drops it.
            controller.GetUndo().SetUndoEnabled(false, false);
            // With undo off, this change neither adds a transaction nor calls the listener, so the
            // count is still 1 when the history is cleared.
            controller.SetParamValueFromSource(SourceOfCode(13), Standard::kLevel, ParamValue(0.2f));
            EXPECT_EQ(getter.GetUndoSystem().GetNumberOfTransactions(), 1);
            controller.GetUndo().SetUndoEnabled(false, true);
            EXPECT_EQ(getter.GetUndoSystem().GetNumberOfTransactions(), 0);

            EXPECT_EQ(counter.count, 2) << "the change and the clear";
            // The counter lives on the stack and has to be removed before the lambda's caller
            // returns. Clearing once more afterwards shows that it is no longer told.
            getter.RemoveUndoSystemListener(&counter);
            controller.GetUndo().SetUndoEnabled(false, true);
            EXPECT_EQ(counter.count, 2);
            controller.GetUndo().SetUndoEnabled(true, false);
        });
}

// Three changes that must stay out of the history come first, each for another reason, followed by
// one that must get in.
TEST_F(EditGesturesTest, OnlyUserChangesOfPresetParametersAreRecorded)
{
    OnMessageThread(
        [&]
        {
            controller.SetParamValueFromSource(ParamSource::kHost, Standard::kCutoff,
                                               ParamValue(0.6f)); // host
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kCutoff,
                                               ParamValue(0.7f)); // program
            controller.SetParamValueFromSource(SourceOfCode(13), Standard::kUnsaved,
                                               ParamValue(0.7f)); // not in presets
            EXPECT_EQ(controller.GetUndo().GetUndoSystem().GetNumberOfTransactions(), 0);
            // The counterpart: the same source as the unsaved parameter's change, but on a preset
            // parameter. It shows that the 0 above is not simply undo being off.
            controller.SetParamValueFromSource(SourceOfCode(13), Standard::kLevel, ParamValue(0.9f));
            EXPECT_EQ(controller.GetUndo().GetUndoSystem().GetNumberOfTransactions(), 1);
        });
}

TEST_F(EditGesturesTest, GesturesOfOtherSlotsStayAwayFromTheHost)
{
    OnMessageThread(
        [&]
        {
            // Neither an id of slot 1 nor kMidiChannel passes the test for host parameters of slot
            // 0, so full begin and end pairs leave the log empty.
            controller.GetGestures().BeginEdit(SourceOfCode(13), MakeParamId(1, Standard::kCutoff));
            controller.GetGestures().EndEdit(SourceOfCode(13), MakeParamId(1, Standard::kCutoff));
            controller.GetGestures().BeginEdit(SourceOfCode(13), Standard::kMidiChannel);
            controller.GetGestures().EndEdit(SourceOfCode(13), Standard::kMidiChannel);
            EXPECT_EQ(host.Kinds(), "");
            // Gestures on two parameters overlap (a point that moves both);
            // each is ended, in any order, and an unknown end reaches no host.
            controller.GetGestures().BeginEdit(SourceOfCode(13), Standard::kCutoff);
            controller.GetGestures().BeginEdit(SourceOfCode(13), Standard::kLevel);
            // A repeated begin on an open gesture adds no b, and one end is enough to close it.
            controller.GetGestures().BeginEdit(SourceOfCode(13), Standard::kLevel);
            EXPECT_EQ(host.Kinds(), "bb");
            // Ends the older gesture first: the open list goes from Cutoff, Level to Level alone,
            // which then is the edited parameter.
            controller.GetGestures().EndEdit(SourceOfCode(13), Standard::kCutoff);
            EXPECT_EQ(controller.GetGestures().GetEditedParamId(), static_cast<int32_t>(Standard::kLevel));
            EXPECT_TRUE(controller.GetGestures().IsUnderGesture(Standard::kLevel));
            // This parameter was never begun. Its end must neither reach the host nor disturb the
            // open gesture on Level.
            controller.GetGestures().EndEdit(SourceOfCode(13), Standard::kList);
            controller.GetGestures().EndEdit(SourceOfCode(13), Standard::kLevel);
            // Now nothing is open any more, so this second end is ignored and the log keeps two e
            // for two b.
            controller.GetGestures().EndEdit(SourceOfCode(13), Standard::kLevel);
            EXPECT_EQ(host.Kinds(), "bbee");
            EXPECT_EQ(controller.GetGestures().GetEditedParamId(), -1);
        });
}

TEST_F(EditGesturesTest, IncrementsMoveAListByAtLeastOneItem)
{
    OnMessageThread(
        [&]
        {
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kList, ParamValue(0.5f));
            controller.GetGestures().IncrementParamValue(Standard::kList, {0, 0.5f});
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kList), 0.25f);
            // One tick is about 0.0079, less than the item step of 0.25, so the list moves a whole
            // item from 0.25 to 0.5.
            controller.GetGestures().IncrementParamValue(Standard::kList, {1, 0.0f});
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kList), 0.5f);
            // 127 ticks add about 1.0, so the clamp brings the value to the top from wherever it
            // stood.
            controller.GetGestures().IncrementParamValue(Standard::kCutoff, {127, 0.0f});
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 1.0f);
        });
}

TEST_F(EditGesturesTest, EncodersAndKnobsOfTheConnectedController)
{
    controller.GetHardwareControls().SetConnectedControllerName("Sabrel mkII");
    std::vector<int32_t> steps;
    for (int32_t k = 0; k < 5; ++k)
        steps.push_back(controller.GetHardwareControls().ScaleEncoderDelta(3));
    // Five turns of 3 make one step here and five turns of -1 make one step back below. What is
    // pinned is the number of turns in one direction, not the sum of their deltas.
    EXPECT_EQ(steps, (std::vector<int32_t>{0, 0, 0, 0, 1}));
    // Leaves three turns counted forwards. If they were kept, the fifth turn back would not yet
    // give a step.
    controller.GetHardwareControls().ScaleEncoderDelta(1);
    controller.GetHardwareControls().ScaleEncoderDelta(1);
    controller.GetHardwareControls().ScaleEncoderDelta(1);
    // A turn back starts counting anew.
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(controller.GetHardwareControls().ScaleEncoderDelta(-1), 0);
    EXPECT_EQ(controller.GetHardwareControls().ScaleEncoderDelta(-1), -1);

    controller.GetHardwareControls().SetConnectedControllerName("Generic MIDI Controller");
    // With this controller name the first turn already answers, and a delta of -7 is reduced to
    // its direction.
    EXPECT_EQ(controller.GetHardwareControls().ScaleEncoderDelta(-7), -1);
    // Absolute knob positions become directions: the first has nothing to compare with and gives
    // 0, 0.3 to 0.4 gives 1, 0.4 to 0.2 gives -1. The repeated 0.2 is expected to give -1 again,
    // not 0.
    EXPECT_EQ(controller.GetHardwareControls().AdjustControllerValueForDevice(4242, 0.3f), 0);
    EXPECT_EQ(controller.GetHardwareControls().AdjustControllerValueForDevice(4242, 0.4f), 1);
    EXPECT_EQ(controller.GetHardwareControls().AdjustControllerValueForDevice(4242, 0.2f), -1);
    EXPECT_EQ(controller.GetHardwareControls().AdjustControllerValueForDevice(4242, 0.2f), -1);
}

// Only Bitwig Studio sends this controller's press and release as two
// messages; Reaper shares its number with Bitwig among the host families.
TEST_F(EditGesturesTest, ButtonTogglesOnlyWhereTheHostSplitsThem)
{
    controller.GetHardwareControls().SetConnectedControllerName("Quorrel");
    controller.mHostApplication = HostApplicationKind::kReaper;
    // Application and family are set together, as the family alone cannot tell the two hosts of
    // this test apart.
    controller.mHostKind = HostFamilyOf(HostApplicationKind::kReaper);
    // On this host the value passes through unchanged, also when it is sent a second time.
    EXPECT_FLOAT_EQ(controller.GetHardwareControls().AdjustControllerValueForHost(5150, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(controller.GetHardwareControls().AdjustControllerValueForHost(5150, 0.3f), 0.3f);

    controller.mHostApplication = HostApplicationKind::kBitwigStudio;
    controller.mHostKind = HostFamilyOf(HostApplicationKind::kBitwigStudio);
    std::vector<float> answers;
    for (int32_t k = 0; k < 3; ++k)
        answers.push_back(controller.GetHardwareControls().AdjustControllerValueForHost(5151, 0.3f));
    // The same 0.3 three times gives 1, 0, 1: each message flips the state and its value plays no
    // part.
    EXPECT_EQ(answers, (std::vector<float>{1.0f, 0.0f, 1.0f}));

    controller.GetHardwareControls().SetConnectedControllerName("Generic MIDI Controller");
    // Same host and same id, but another controller name: the value passes through again, so
    // toggling depends on the device as well as on the host.
    EXPECT_FLOAT_EQ(controller.GetHardwareControls().AdjustControllerValueForHost(5151, 0.3f), 0.3f);
}

} // namespace
} // namespace Brenvik::WrapperLib
