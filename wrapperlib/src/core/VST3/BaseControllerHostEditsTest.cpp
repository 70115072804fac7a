/*
 * Drives a controller as a host would, through setParamNormalized, and checks the values, result
 * codes, listener calls, log lines and browsing requests that follow. Plain parameter ids act as
 * automation, while proxy ids carry a MIDI channel and controller number and end up as learned
 * assignments, browsing or RPN data. Changes from the plug-in's own side run inside
 * MessageThread::CallSync; host writes are made directly from the test. The controller remembers
 * earlier writes, presets and MIDI messages, so the order of calls within a test is part of what
 * it checks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <utility>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/ControllerApplyScopes.h"
#include "wrapperlib/src/core/VST3/fixtures/ValueRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Standard = fixture::Standard;
using fixture::EditRecorder;
using fixture::Heard;
using fixture::TestController;

using BrowseTarget = MidiPresetBrowsing::BrowseTarget;

// Records the browsing the host's bank selects and program changes ask for.
class RecordingBrowsing : public MidiPresetBrowsing
{
public:
    // Keeps a reference to the caller's list, so the list must outlive every browsing call.
    explicit RecordingBrowsing(std::vector<std::pair<BrowseTarget, int32_t>>& browsed) : mBrowsed(browsed) {}
    void OnBrowseFromMidi(JuceBrenvikLib::PresetBrowserController&, BrowseTarget target,
                          int32_t index) override
    {
        // The base implementation is not called, so a test that needs what the base does has to
        // install a plain MidiPresetBrowsing instead.
        mBrowsed.emplace_back(target, index);
    }

private:
    std::vector<std::pair<BrowseTarget, int32_t>>& mBrowsed;
};

class BrowsingController : public TestController
{
public:
    // The member browsed is already constructed when this body runs, so the recorder can take a
    // reference to it. That reference holds only while this object's own members live.
    BrowsingController() { GetHostEdits().SetMidiBrowsing(std::make_unique<RecordingBrowsing>(browsed)); }
    std::vector<std::pair<BrowseTarget, int32_t>> browsed;
};

// Each channel takes a block of 130 ids, both numbers counted from zero: channel 3, controller 1
// gives kFirstProxy + 391. Assign indexes the assignments with the same layout, so the two must
// change together.
uint32_t Proxy(int32_t channel, int32_t controller)
{
    return Standard::kFirstProxy + static_cast<uint32_t>(channel * 130 + controller);
}

// Gives each test a fresh controller with the standard instrument loaded, an EditRecorder as its
// handler and a preset manager with a browser. The tests reach into controller members directly to
// set this up.
class HostEditsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instrument has to exist before the controller loads it, and the preset manager
        // before the browser controller that takes a pointer to it.
        fixture::EnsureStandardInstrument();
        controller.Load(0, Standard::kInstrument);
        controller.SetHandler(&host);
        controller.mPresetManager = std::make_unique<PresetManager>(&controller);
        controller.mPresetManager->SetBrowserController(
            std::make_unique<JuceBrenvikLib::PresetBrowserController>("db", controller.mPresetManager.get(),
                                                                      std::vector<std::string>{}));
        controller.mInitialised = true;
    }
    void TearDown() override { controller.SetHandler(nullptr); }

    // An assignment of the current configuration with its range.
    void Assign(int32_t cc, int32_t channel, uint32_t param, float min, float max, bool relative = false)
    {
        // The assignment is made first because the range and the relative flag are then written to
        // that same entry. With cc 20 on channel 3 the entry is number 410.
        auto& config = controller.GetMidiLearn().GetMidiConfigManager().GetCurrentMidiConfig(false);
        config.SetCCAssignment(cc, channel, static_cast<int32_t>(param), {});
        config.SetAssignmentRange(cc, channel, min, max);
        config.GetCCAssignments()[cc + channel * 130].isRelative = relative ? 1 : 0;
    }

    // Declared before the controller so that it is destroyed after it; the controller is given its
    // address as handler.
    EditRecorder host;
    // Passing false adopts the reference the new object starts with. Adding another would keep the
    // controller from ever being freed.
    Steinberg::IPtr<BrowsingController> owned{new BrowsingController, false};
    // Initialised from owned, so it has to stay declared after it.
    BrowsingController& controller = *owned;
};

TEST_F(HostEditsTest, OutOfRangeValuesAndPresetLoadsChangeNothing)
{
    struct Case
    {
        double value;
        Steinberg::tresult result;
    };
    // All four values leave the parameter at its starting 0.25, but the results differ: exactly -1
    // and NaN are accepted as calls without effect, while other values outside 0 to 1 are refused,
    // even 1.0000001.
    const Case cases[] = {
        {-1.0, Steinberg::kResultOk},
        {std::numeric_limits<double>::quiet_NaN(), Steinberg::kResultOk},
        {1.0000001, Steinberg::kResultFalse},
        {-0.5, Steinberg::kResultFalse},
    };
    for (const Case& item : cases)
    {
        EXPECT_EQ(controller.setParamNormalized(Standard::kCutoff, item.value), item.result) << item.value;
        EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.25f);
    }
    // While a preset is loading even a valid 0.5 is refused. The flag stays set, which is fine
    // here because the next test gets its own controller.
    controller.GetHostState().ExchangePresetLoading(true);
    EXPECT_EQ(controller.setParamNormalized(Standard::kCutoff, 0.5), Steinberg::kResultFalse);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.25f);
}

// A host that plays an edit back late (on a timer) after a preset was
// applied leaves the preset's value; a later write of that value is the
// host's own.
TEST_F(HostEditsTest, AnEditPlayedBackAfterAPresetLeavesThePresetsValue)
{
    MessageThread::CallSync(
        [&]
        {
            // The 0.9 is set before the scope opens, which makes it an edit older than the preset;
            // the 0.4 set inside the scope is the preset's value.
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kCutoff, ParamValue(0.9f));
            const BaseController::PresetApplyScope applying(controller);
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kCutoff, ParamValue(0.4f));
        });
    // The late playback reports success although the 0.4 stays, so the host sees no error.
    EXPECT_EQ(controller.setParamNormalized(Standard::kCutoff, 0.9f), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.4f);
    // The identical write now lands, because the old edit is passed over only once.
    EXPECT_EQ(controller.setParamNormalized(Standard::kCutoff, 0.9f), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.9f);
}

// A host that sets the plug-in to each edit it takes, again if the value
// still differs (as JUCE's host does); something may run first, once.
class ReflectingHost : public EditRecorder
{
public:
    explicit ReflectingHost(BaseController& controller) : mController(controller) {}
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override
    {
        EditRecorder::performEdit(id, value);
        // The exchange empties meanwhile before running it, so it runs once even if it leads back
        // into performEdit. It runs after the edit is recorded and before it is reflected, which
        // places the preset in the middle of the host's handling.
        if (const std::function<void()> first = std::exchange(meanwhile, nullptr))
            first();
        mController.setParamNormalized(id, value);
        // The second write matters: a guard used up by the first one would let this one put the
        // old edit back over the preset.
        if (mController.getParamNormalized(id) != value)
            mController.setParamNormalized(id, value);
        return Steinberg::kResultOk;
    }
    std::function<void()> meanwhile;

private:
    BaseController& mController;
};

// Edits reach the host queued on its thread, where a preset may come first:
// an edit still waiting is dropped, one the host is taking is not reflected
// back over the preset's value. Either way the host rereads the values.
TEST_F(HostEditsTest, AnEditTheHostTakesAfterAPresetLeavesThePresetsValue)
{
    ReflectingHost reflecting(controller);
    controller.SetHandler(&reflecting);
    // Makes the test's own thread the host thread, so RunPending below delivers the queued calls
    // here, at a moment the test chooses.
    controller.mHostThreadCalls->TakeCallingThreadAsHostThread();
    const auto edit = [&]
    { controller.SetParamValueFromSource(ParamSource::kController, Standard::kCutoff, ParamValue(0.9f)); };
    const auto preset = [&]
    {
        const BaseController::PresetApplyScope applying(controller);
        controller.SetParamValueFromSource(ParamSource::kController, Standard::kCutoff, ParamValue(0.4f));
    };
    for (const bool taken : {false, true})
    {
        reflecting.calls.clear();
        if (taken)
        {
            // The edit is queued first and the preset arrives only when the host is inside
            // performEdit, so the edit can no longer be dropped. The host then writes 0.9 twice,
            // and both writes must leave 0.4 in place.
            reflecting.meanwhile = [&] { MessageThread::CallSync(preset); };
            MessageThread::CallSync(edit);
        }
        else
        {
            // Edit and preset share one message-thread call, so nothing is delivered between them
            // and the edit is still waiting when the preset comes.
            MessageThread::CallSync(
                [&]
                {
                    edit();
                    preset();
                });
        }
        controller.mHostThreadCalls->RunPending();
        EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.4f) << taken;
        // In the recorder's letters p is a performed edit and r a restart. A dropped edit
        // therefore leaves r alone, and a taken one gives pr.
        EXPECT_EQ(reflecting.Kinds(), taken ? "pr" : "r");
        EXPECT_EQ(reflecting.Restarts(), std::vector<Steinberg::int32>{Steinberg::Vst::kParamValuesChanged});
    }
    // A later write of that value is the host's own.
    EXPECT_EQ(controller.setParamNormalized(Standard::kCutoff, 0.9f), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 0.9f);
    // The reflecting host is local to this test and gone before TearDown runs, so the handler must
    // be switched back here.
    controller.SetHandler(&host);
}

TEST_F(HostEditsTest, HostAutomationSetsTheParameterOnceAndTakesItFromLearnedControllers)
{
    Heard heard;
    MessageThread::CallSync([&]
                            { controller.GetParameters().RegisterParamListener(Standard::kCutoff, &heard); });
    Assign(20, 3, Standard::kCutoff, 0.0f, 1.0f);
    EXPECT_EQ(controller.setParamNormalized(Standard::kCutoff, 0.5), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(Standard::kCutoff), 0.5);
    ASSERT_EQ(heard.entries.size(), 1u);
    EXPECT_EQ(heard.entries[0].origin, ParamSource::kHost);
    EXPECT_TRUE(controller.mPresetManager->IsCurrentPresetModified());

    // The capture opens after the first write, so both lines matched below come from the second,
    // equal one. Equality skips the value and its listeners, but the learned controller is still
    // unassigned.
    Brenvik::testing::LogCapture capture({"parameters", "midi", "message", "internal"}, kLogDebug);
    EXPECT_EQ(controller.setParamNormalized(Standard::kCutoff, 0.5), Steinberg::kResultOk);
    EXPECT_EQ(capture.Matching("IGNORED (equal value)").size(), 1u);
    EXPECT_EQ(heard.entries.size(), 1u);
    EXPECT_EQ(capture.Matching("Unassigned param id 0 cc 20 chan 3").size(), 1u);
    EXPECT_EQ(host.Kinds(), "") << "host changes are not sent back";
}

TEST_F(HostEditsTest, LearnedControllersApplyRangeRelativeStepsAndTakeover)
{
    // The bounds are kept in MIDI steps: 0.2 * 127 = 25.4 becomes 25 and 0.8 * 127 = 101.6 becomes
    // 102, which is why the expected values below are fractions of 127.
    Assign(1, 3, Standard::kLevel, 0.2f, 0.8f, /*relative=*/true);
    const uint32_t proxy = Proxy(3, 1);
    // 64 is the centre of a relative controller and moves nothing, so the level stays at 0.5.
    EXPECT_EQ(controller.setParamNormalized(proxy, 64.0 / 127.0), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kLevel), 0.5f);
    controller.setParamNormalized(proxy, 1.0);
    // The step is the distance from the centre times the range: (1 - 0.50394) * 77/127 is about
    // 0.3008, which takes 0.5 to 0.8008, just under the upper bound of 0.8031.
    const float range = 102.0f / 127.0f - 25.0f / 127.0f;
    EXPECT_NEAR(controller.GetParameters().GetParamFloatValue(Standard::kLevel),
                0.5f + (1.0f - 0.50393701f) * range, 1e-6);
    // Each further step would overshoot, so the value has to stop at the bound.
    for (int32_t k = 0; k < 4; ++k)
        controller.setParamNormalized(proxy, 1.0);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kLevel), 102.0f / 127.0f);

    // A relative range edited upside down turns the steps round and keeps
    // the value between its bounds.
    Assign(5, 3, Standard::kLevel, 0.8f, 0.2f, /*relative=*/true);
    // The level is already at the upper bound. Zeros would normally lower it, but the range is now
    // negative, (0 - 0.50394) * -77/127, so each step pushes upward by about 0.3055 and is held at
    // 102/127.
    for (int32_t k = 0; k < 6; ++k)
        controller.setParamNormalized(Proxy(3, 5), 0.0);
    EXPECT_FLOAT_EQ(controller.GetParameters().GetParamFloatValue(Standard::kLevel), 102.0f / 127.0f);

    // Absolute with the range, no takeover.
    Assign(7, 0, Standard::kCutoff, 0.0f, 0.5f);
    // A full-scale message gives the upper bound, 0.5 * 127 = 63.5 rounded to 64. The value jumps
    // there at once from 0.25.
    controller.setParamNormalized(Proxy(0, 7), 1.0);
    EXPECT_NEAR(controller.GetParameters().GetParamFloatValue(Standard::kCutoff), 64.0f / 127.0f, 1e-6);

    Brenvik::testing::LogCapture capture({"parameters", "midi", "message", "internal"}, kLogInfo);
    // A proxy without an assignment still reports success to the host; only the log shows that
    // nothing was set.
    EXPECT_EQ(controller.setParamNormalized(Proxy(3, 2), 0.5), Steinberg::kResultOk);
    EXPECT_EQ(capture.Matching(" Param midi " + std::to_string(Proxy(3, 2)) + " not assigned").size(), 1u);
}

TEST_F(HostEditsTest, BankSelectAndProgramChangeBrowseOnTheGlobalChannel)
{
    using Target = BrowseTarget;
    // With the global channel as loaded, messages on channel index 5 and index 0 both act.
    // Controller 0 selects the playlist, 32 the song and a program change the preset in it, and
    // the index is the value times 127.
    controller.setParamNormalized(Proxy(5, 0), 3.0 / 127.0);
    controller.setParamNormalized(Proxy(0, 32), 2.0 / 127.0);
    controller.setParamNormalized(Standard::kProgramChange1, 9.0 / 127.0);
    ASSERT_EQ(controller.browsed.size(), 3u);
    EXPECT_EQ(controller.browsed[0], std::make_pair(Target::kPlaylist, 3));
    EXPECT_EQ(controller.browsed[1], std::make_pair(Target::kSong, 2));
    EXPECT_EQ(controller.browsed[2], std::make_pair(Target::kPresetInSong, 9));

    // Global input channel 2: only channel index 1 acts.
    MessageThread::CallSync(
        [&]
        {
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kGlobalChannel,
                                               ParamValue(2.5f / 17.0f));
        });
    ASSERT_EQ(controller.GetHostEdits().GetGlobalInputMidiChannel(), 2);
    // Channel index 0 is now ignored, so only the 5 sent on index 1 adds an entry.
    controller.setParamNormalized(Proxy(0, 0), 4.0 / 127.0);
    controller.setParamNormalized(Proxy(1, 0), 5.0 / 127.0);
    ASSERT_EQ(controller.browsed.size(), 4u);
    EXPECT_EQ(controller.browsed[3], std::make_pair(Target::kPlaylist, 5));
}

// The browsing messages are counted in the usage statistics, each as the
// kind of message it was, only on the channel that acts.
TEST_F(HostEditsTest, BankSelectAndProgramChangeAreRecordedAsUsage)
{
    // Replaces the recorder from the fixture, whose override never reaches the base class, with
    // the real browsing.
    controller.GetHostEdits().SetMidiBrowsing(std::make_unique<MidiPresetBrowsing>());
    controller.setParamNormalized(Proxy(0, 0), 3.0 / 127.0);
    controller.setParamNormalized(Proxy(0, 32), 2.0 / 127.0);
    controller.setParamNormalized(Standard::kProgramChange1, 9.0 / 127.0);
    MessageThread::CallSync(
        [&]
        {
            controller.SetParamValueFromSource(ParamSource::kController, Standard::kGlobalChannel,
                                               ParamValue(2.5f / 17.0f));
        });
    // Sent on channel index 0 while the global channel is 2, so it must not count: CC LSB stays at
    // 1 below.
    controller.setParamNormalized(Proxy(0, 32), 4.0 / 127.0);
    std::vector<std::tuple<std::string, std::string, int32_t>> recorded;
    for (const UsageStatistics::Event& event : controller.mPresetManager->GetStatistics().GetEvents())
        recorded.emplace_back(event.mCategory, event.mName, event.mCount);
    const std::vector<std::tuple<std::string, std::string, int32_t>> expected{
        {"Preset", "CC MSB", 1}, {"Preset", "CC LSB", 1}, {"Preset", "CC Program Change", 1}};
    EXPECT_EQ(recorded, expected);
}

TEST_F(HostEditsTest, ARpnSequenceSetsItsAssignedParameter)
{
    // Passing true gives a different configuration from the one Assign edits, and the RPN must be
    // found through it. This one is given a name before the assignment is made.
    auto& fallback = controller.GetMidiLearn().GetMidiConfigManager().GetCurrentMidiConfig(true);
    fallback.SetName("Keys");
    fallback.SetRpnAssignment(7, 0, /*nrpn=*/false, static_cast<int32_t>(Standard::kLevel),
                              /*sendRpnByAction=*/false, 0.0f, 1.0f, /*editable=*/false,
                              /*nonExclusive=*/false);
    Heard heard;
    MessageThread::CallSync([&]
                            { controller.GetParameters().RegisterParamListener(Standard::kLevel, &heard); });
    // 101 and 100 select RPN 0 * 128 + 7, and 6 carries the high data byte. Each message is
    // accepted by itself even though the value is not complete yet.
    for (const auto& [cc, value] : {std::pair{101, 0}, {100, 7}, {6, 64}})
        EXPECT_EQ(controller.setParamNormalized(Proxy(0, cc), value / 127.0), Steinberg::kResultOk);
    EXPECT_EQ(controller.setParamNormalized(Proxy(0, 38), 0.0), Steinberg::kResultOk);
    // The low data byte 0 completes the value, 64 * 128 + 0 = 8192 out of 16383, and the listener
    // hears one change for the whole sequence.
    ASSERT_EQ(heard.entries.size(), 1u);
    EXPECT_EQ(heard.entries[0].origin, ParamSource::kRpn);
    EXPECT_NEAR(heard.entries[0].value.GetFloat(), 8192.0f / 16383.0f, 1e-6);
    // An RPN without assignment is refused.
    for (const auto& [cc, value] : {std::pair{101, 0}, {100, 8}, {6, 1}})
        controller.setParamNormalized(Proxy(0, cc), value / 127.0);
    EXPECT_EQ(controller.setParamNormalized(Proxy(0, 38), 0.0), Steinberg::kResultFalse);
}

} // namespace
} // namespace Brenvik::WrapperLib
