/*
 * Checks what follows when a parameter value arrives from different sources: whether it is stored,
 * heard by listeners, marked on the preset and sent to the host. Each test works on the rig's
 * controller inside OnMessageThread, where listeners record what they hear and the fake host
 * records its calls. One test sends its change from a worker thread instead and flushes before
 * looking. The later tests cover nested automation, the notes silenced by a channel change and the
 * refresh of a slot.
 */
#include <gtest/gtest.h>

#include <thread>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/core/VST3/fixtures/ControllerRig.h"
#include "wrapperlib/src/core/VST3/fixtures/GesturesRig.h"
#include "wrapperlib/src/core/VST3/fixtures/ValueRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;
using fixture::Heard;
using fixture::TestController;

// The gestures' rig with a preset manager, whose modified mark the sources
// set or leave.
class SetValueTest : public fixture::GesturesRig
{
protected:
    // The base rig is set up first, so the preset manager is added to a controller that is
    // otherwise ready for the test.
    void SetUp() override
    {
        GesturesRig::SetUp();
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
    }
};

TEST_F(SetValueTest, EachSourceStoresNotifiesAndMarksThePresetAsItShould)
{
    // One row per source: the numeric code goes through SourceOfCode, and the flags say what must
    // follow. A row with stored false expects the old 0.25 to survive, even where the listener
    // hears the new value.
    struct Case
    {
        int32_t source;
        float value;
        bool stored;
        bool heard;
        bool modified;
        bool result;
    };
    // Cutoff starts at 0.25.
    const Case cases[] = {
        {0, 0.25f, true, true, true, true},  // the host's unchanged value still marks the preset
        {2, 0.25f, true, true, false, true}, // a program change of nothing does not
        {2, 0.75f, true, true, true, true},    {1, 0.75f, true, false, false, true}, // silent
        {4, 0.75f, true, false, false, true},  // instrument-change refresh
        {8, 0.75f, true, true, false, true},   // mapping: no preset mark
        {6, 0.75f, false, true, false, false}, // shown, never stored
    };
    for (const Case& item : cases)
    {
        OnMessageThread(
            [&]
            {
                // Every row starts from 0.25 with a clear mark and a new listener. The reset is
                // silent and comes before both the mark is cleared and the listener is registered,
                // so it can't be counted as an effect of the row.
                ParamValue reset(0.25f);
                controller.GetParameters()
                    .GetParameter(Standard::kCutoff)
                    ->SetParamValue(reset, ParamSource::kSilent, 0);
                controller.mPresetManager->SetCurrentPresetModified(false);
                Heard heard;
                controller.GetParameters().RegisterParamListener(Standard::kCutoff, &heard);
                // A named, non-const value passed straight to the collection lets the test see
                // whether it was moved from. The controller's own method takes a const reference
                // and could not show this.
                ParamValue value(item.value);
                EXPECT_EQ(controller.GetParameters().SetParamValueFromSource(SourceOfCode(item.source),
                                                                             Standard::kCutoff, value),
                          item.result);
                if (item.stored)
                {
                    EXPECT_TRUE(value.EqualsFloat(0.0f)) << "moved from";
                }
                // For source 6 the listener hears 0.75 while the stored value is still 0.25; for
                // source 2 with 0.75 both are 0.75.
                EXPECT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff),
                          item.stored ? item.value : 0.25f)
                    << item.source;
                // An assertion that stops the test, since the first entry is read below and would
                // not exist in an empty list.
                ASSERT_EQ(heard.entries.size(), item.heard ? 1u : 0u) << item.source;
                if (item.heard)
                {
                    EXPECT_TRUE(heard.entries[0].value.EqualsFloat(item.value));
                    EXPECT_EQ(heard.entries[0].origin, SourceOfCode(item.source));
                }
                EXPECT_EQ(controller.mPresetManager->IsCurrentPresetModified(), item.modified) << item.source;
            });
    }
}

TEST_F(SetValueTest, HostBoundChangesGoToTheHostOnceAndCompleteEditsAreFramed)
{
    OnMessageThread(
        [&]
        {
            controller.SetParamValueFromSource(ParamSource::kCompleteEdit, Standard::kLevel,
                                               ParamValue(0.75f));
            // Kinds gives one letter per host call in order: b opens the gesture, p carries the
            // value and e closes it. The value is therefore call 1.
            EXPECT_EQ(host.Kinds(), "bpe");
            EXPECT_EQ(host.calls[1].id, Standard::kLevel);
            EXPECT_DOUBLE_EQ(host.calls[1].value, 0.75);
            host.calls.clear();

            // The host's own change and a silent one are never sent back.
            controller.SetParamValueFromSource(ParamSource::kHost, Standard::kLevel, ParamValue(0.5f));
            controller.SetParamValueFromSource(ParamSource::kSilent, Standard::kLevel, ParamValue(0.4f));
            EXPECT_EQ(host.Kinds(), "");
            // Source 13 sends the value alone, without opening or closing a gesture around it.
            controller.SetParamValueFromSource(SourceOfCode(13), Standard::kLevel, ParamValue(0.3f));
            EXPECT_EQ(host.Kinds(), "p");
            // Nothing goes to the host before initialisation ends.
            controller.mInitialised = false;
            // The calls are not cleared after the previous change, so an unchanged "p" means
            // nothing was added; another send would read "pp".
            controller.SetParamValueFromSource(SourceOfCode(13), Standard::kLevel, ParamValue(0.2f));
            EXPECT_EQ(host.Kinds(), "p");
            // Once the changes are over, the edit record must be back at its idle values, with no
            // parameter under automation and none being edited.
            EXPECT_EQ(controller.GetValueSetter().GetEditRecord().mParamIdAutomation, -1);
            EXPECT_EQ(controller.GetValueSetter().GetEditRecord().mPerformingEditId.load(), kInvalidParamId);
        });
}

TEST_F(SetValueTest, ValuesOfTheWrongKindOrSizeAreRefused)
{
    OnMessageThread(
        [&]
        {
            // The capture has to exist before the refused calls, as it is their error messages
            // that are counted.
            Brenvik::testing::LogCapture capture({"parameters", "midi", "message", "internal"}, kLogError);
            EXPECT_FALSE(controller.SetParamValueFromSource(ParamSource::kController, Standard::kData,
                                                            ParamValue(std::string(9, 'y'))));
            EXPECT_EQ(capture.Matching("is bigger than the param data descriptor size (8)").size(), 1u);
            // A float is refused for a data parameter whatever its size, and the eight x
            // characters held before both attempts must still be there.
            EXPECT_FALSE(controller.SetParamValueFromSource(ParamSource::kController, Standard::kData,
                                                            ParamValue(0.5f)));
            EXPECT_EQ(capture.Matching("Invalid parameter type").size(), 1u);
            EXPECT_EQ(controller.GetParameters().GetParameter(Standard::kData)->GetValue(),
                      ParamValue(std::string(8, 'x')));
            // A complete edit that is refused still closes its host gesture.
            EXPECT_FALSE(controller.SetParamValueFromSource(ParamSource::kCompleteEdit, Standard::kLevel,
                                                            ParamValue(std::string("z"))));
            EXPECT_EQ(host.Kinds(), "be");

            // The size limit applies to the fixed-size parameter, which refused 9 bytes; this one
            // takes 40 and reports that size afterwards.
            EXPECT_TRUE(controller.SetParamValueFromSource(ParamSource::kController, Standard::kVariableData,
                                                           ParamValue(std::string(40, 'v'))));
            EXPECT_EQ(
                controller.GetParameters().GetParameter(Standard::kVariableData)->GetValue().GetDataSize(),
                40u);
            // Slot 3 does not exist.
            EXPECT_FALSE(controller.SetParamValueFromSource(ParamSource::kController, MakeParamId(3, 0),
                                                            ParamValue(0.5f)));
        });
}

// A widget answering a host automation of another parameter.
class Follower : public IParamListener
{
public:
    // Keeps a reference to the controller, which must therefore outlive the follower.
    Follower(BaseController& controller, uint32_t target) : mController(controller), mTarget(target) {}
    // Answers just to changes that come from the host, so its own change, sent under source 13,
    // does not set off another answer. The target gets half the value heard: 0.8 becomes 0.4.
    void OnParamChanged(uint32_t, const ParamValue& value, ParamSource origin) override
    {
        if (origin == ParamSource::kHost)
            mController.SetParamValueFromSource(SourceOfCode(13), mTarget,
                                                ParamValue(value.GetFloat() / 2.0f));
    }

private:
    BaseController& mController;
    uint32_t mTarget;
};

TEST_F(SetValueTest, UnderProToolsAChangeDuringAnotherAutomationGoesToTheEngineInstead)
{
    OnMessageThread(
        [&]
        {
            // The host family selects the behaviour under test, so it is set before any value is
            // sent.
            controller.mHostKind = HostFamily::kProTools;
            Follower follower(controller, Standard::kLevel);
            controller.GetParameters().RegisterParamListener(Standard::kCutoff, &follower);
            Brenvik::testing::LogCapture capture({"parameters", "midi", "message", "internal"}, kLogWarning);
            // The follower runs inside this call, so its change of Level arrives while Cutoff is
            // still being automated. That nesting is what keeps it from the host.
            controller.SetParamValueFromSource(ParamSource::kHost, Standard::kCutoff, ParamValue(0.8f));
            EXPECT_EQ(host.Kinds(), "");
            EXPECT_EQ(capture.Matching("dont performEdit 9 (Level) during parameter 0 automation").size(),
                      1u);
            // Without an engine host the value is dropped with a report.
            EXPECT_EQ(capture.Matching("PluginManager or ProcessDataMgr not initialized").size(), 1u);
            // The controller itself still takes the follower's 0.4, although neither the host nor
            // an engine received it.
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kLevel), 0.4f);
            // The automation mark is gone when the outer call returns; if it stayed, later edits
            // would still count as nested.
            EXPECT_EQ(controller.GetValueSetter().GetEditRecord().mParamIdAutomation, -1);
        });
}

TEST_F(SetValueTest, AnEditorChangeOfTheMidiChannelSilencesTheEngine)
{
    OnMessageThread(
        [&]
        {
            Heard soundsOff;
            controller.GetParameters().RegisterParamListener(Standard::kSoundsOff, &soundsOff);
            controller.SetParamValueFromSource(SourceOfCode(13), Standard::kMidiChannel, ParamValue(0.5f));
            // One channel change pulses the parameter, first 1 and then 0, so that it is back at
            // rest and the next change can pulse it again.
            ASSERT_EQ(soundsOff.entries.size(), 2u);
            EXPECT_TRUE(soundsOff.entries[0].value.EqualsFloat(1.0f));
            EXPECT_TRUE(soundsOff.entries[1].value.EqualsFloat(0.0f));
            // The instrument has one keyboard note; the parameter after it is
            // no note and keeps its value.
            EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kMidiChannel), 0.5f);
            // Registered after the first channel change, so the notes released by that change are
            // not counted here.
            Heard first;
            controller.GetParameters().RegisterParamListener(Standard::kKeyboardNote, &first);
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kMidiChannel,
                                               ParamValue(0.25f));
            EXPECT_EQ(first.entries.size(), 0u) << "only editor changes pulse";
            // Source 14 counts as an editor change as well, and the keyboard note is told 0
            // exactly once.
            controller.SetParamValueFromSource(SourceOfCode(14), Standard::kMidiChannel, ParamValue(0.75f));
            ASSERT_EQ(first.entries.size(), 1u);
            EXPECT_TRUE(first.entries[0].value.EqualsFloat(0.0f));
        });
}

TEST_F(SetValueTest, AChangeFromAnotherThreadIsAppliedOnTheMessageThread)
{
    // Declared outside the lambdas because the change is heard later, during the flush, when the
    // first lambda has long returned.
    Heard heard;
    OnMessageThread(
        [&]
        {
            controller.GetParameters().RegisterParamListener(Standard::kCutoff, &heard);
            controller.GetMessages().CreateListener();
        });
    std::thread worker(
        [&]
        {
            ParamValue value(0.9f);
            // From another thread, true means the change was accepted, not that it is already
            // applied. The value is emptied at once, so the caller must not use it afterwards.
            EXPECT_TRUE(controller.GetParameters().SetParamValueFromSource(SourceOfCode(13),
                                                                           Standard::kCutoff, value));
            EXPECT_TRUE(value.EqualsFloat(0.0f));
        });
    // Joining first makes sure the change has been handed over before the flush; the other way
    // round, the flush could find nothing to apply.
    worker.join();
    fixture::Flush();
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.9f);
    ASSERT_EQ(heard.entries.size(), 1u);
    EXPECT_EQ(heard.entries[0].origin, ParamSource::kFirstRegistered);
    // The listener is released on the message thread, where it was also created.
    OnMessageThread([&] { controller.GetMessages().GetListenerHolder().reset(); });
}

TEST_F(SetValueTest, ARefreshAfterAnInstrumentChangeTellsOnlyPresetValues)
{
    OnMessageThread(
        [&]
        {
            Heard saved;
            Heard unsaved;
            Heard presetLoading;
            // The listeners use the ids of slot 1, made from the slot and the parameter, so
            // changes in another slot would not reach them.
            controller.GetParameters().RegisterParamListener(MakeParamId(1, Standard::kCutoff), &saved);
            controller.GetParameters().RegisterParamListener(MakeParamId(1, Standard::kUnsaved), &unsaved);
            controller.GetParameters().RegisterParamListener(MakeParamId(1, Standard::kPresetLoading),
                                                             &presetLoading);
            // Set by hand so the test can see the refresh clear it.
            controller.mSlots[1].mResetPending = true;
            int32_t completions = 0;
            controller.GetInstruments().RefreshSlotParameters(1, ParamSource::kInstrumentChange,
                                                              [&] { ++completions; });
            EXPECT_EQ(saved.entries.size(), 1u);
            EXPECT_EQ(unsaved.entries.size(), 0u);
            // The completion has run, once, by the time the refresh returns, as nothing is flushed
            // in between.
            EXPECT_EQ(completions, 1);
            EXPECT_FALSE(controller.mSlots[1].mResetPending);
            // Slot 1 takes its values between PresetLoading 1 and 0.
            ASSERT_EQ(presetLoading.entries.size(), 2u);
            EXPECT_TRUE(presetLoading.entries[0].value.EqualsFloat(1.0f));
            EXPECT_TRUE(presetLoading.entries[1].value.EqualsFloat(0.0f));

            // The same refresh under the controller source does tell the unsaved parameter, so it
            // is the source that decides. No completion is passed this time.
            controller.GetInstruments().RefreshSlotParameters(1, ParamSource::kController);
            EXPECT_EQ(unsaved.entries.size(), 1u);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
