/*
 * Exercises Vst3Host end to end against a small synth bundle, using real loaded instances. Most
 * sound tests render the same short note through RenderA4 and judge it with Peak or SameAudio, so
 * the expected levels follow directly from the gain in force. Other tests cover saved state, WAV
 * output, bad bundles and bad requests. Two work on the host's UI thread through MessageThread:
 * one checks from where handler calls are accepted, the other how the run loop dispatches ready
 * descriptors.
 */
#include "Vst3Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "EditIgnoringHandler.h"
#include "HostCommandLine.h"
#include "HostRunLoopContext.h"
#include "MidiSource.h"
#include "WavFile.h"
#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/WaitFor.h"

namespace Brenvik::vst3host
{
namespace
{

const std::string kTestSynthBundle = MORV_TESTSYNTH_BUNDLE;
constexpr double kRate = 48000.0;

// The fixture plays a sine of amplitude velocity / 2 times the gain.
juce::AudioBuffer<float> RenderA4(Vst3Host& host, int blockSize = 512)
{
    RenderSettings settings;
    settings.sampleRate = kRate;
    settings.blockSize = blockSize;
    settings.seconds = 0.5;
    // The note text reads as start, key, velocity and length: at 48000 Hz the note begins at
    // sample 4800 and ends at 16800, 0.35 s into a buffer of 24000 samples.
    return host.Render(ParseNoteList("0.1:69:127:0.25"), settings);
}

float Peak(const juce::AudioBuffer<float>& audio, double from, double to)
{
    // The end is exclusive: 0.1 to 0.35 covers samples 4800 to 16799, so neighbouring ranges share
    // no sample.
    const int start = static_cast<int>(from * kRate);
    return audio.getMagnitude(0, start, static_cast<int>(to * kRate) - start);
}

bool SameAudio(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // Samples are compared exactly, without a tolerance, so this holds only when two renders are
    // fully repeatable. A NaN anywhere makes the buffers differ, even from themselves.
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int sample = 0; sample < a.getNumSamples(); ++sample)
            if (a.getSample(channel, sample) != b.getSample(channel, sample))
                return false;
    return true;
}

TEST(Vst3HostTest, ListsTheBundlesClassAndTheLoadedClassesParameters)
{
    const std::vector<PluginClassInfo> classes = Vst3Host::ListClasses(kTestSynthBundle);
    ASSERT_EQ(classes.size(), 1u); // the controller class is not a processor
    EXPECT_EQ(classes[0].name, "TestSynth");
    EXPECT_EQ(classes[0].vendor, "Brenvik");
    EXPECT_EQ(classes[0].category, "Instrument|Synth");
    EXPECT_EQ(classes[0].version, "1.0.0");
    EXPECT_TRUE(classes[0].isInstrument);
    EXPECT_EQ(classes[0].inputChannels, 0);
    EXPECT_EQ(classes[0].outputChannels, 2);

    Vst3Host host(kTestSynthBundle, "TestSynth");
    EXPECT_EQ(host.ClassInfo().name, "TestSynth");
    const std::vector<ParameterInfo> parameters = host.Parameters();
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].id, "0");
    EXPECT_EQ(parameters[0].name, "Gain");
    EXPECT_FLOAT_EQ(parameters[0].value, 0.5f);
    EXPECT_FLOAT_EQ(parameters[0].defaultValue, 0.5f);
    EXPECT_TRUE(parameters[0].automatable);
}

TEST(Vst3HostTest, RendersANoteAtItsTimeAndPitch)
{
    // With blocks of 333, the note on falls 138 samples into the fifteenth block (14 * 333 = 4662)
    // and the note off 150 samples into the fifty-first. The last block is a partial one of 24
    // samples, yet the length must still be exactly 24000.
    Vst3Host host(kTestSynthBundle);
    // An odd block size puts the note on and off inside blocks.
    const juce::AudioBuffer<float> audio = RenderA4(host, 333);
    ASSERT_EQ(audio.getNumChannels(), 2);
    ASSERT_EQ(audio.getNumSamples(), 24000);

    EXPECT_EQ(Peak(audio, 0.0, 0.1), 0.0f);
    // Full velocity gives 0.5, and the default gain of 0.5 halves that to 0.25. The tolerance
    // allows for samples that miss the crest of the sine.
    EXPECT_NEAR(Peak(audio, 0.1, 0.35), 0.25f, 1e-3f);
    EXPECT_EQ(Peak(audio, 0.35, 0.5), 0.0f);
    // Sample-accurate: sounding from the note on to the note off.
    EXPECT_NE(audio.getSample(0, 4801), 0.0f);
    // The note off is at sample 16800, so this is the last sample that may sound.
    EXPECT_NE(audio.getSample(0, 16799), 0.0f);

    // 440 Hz for 0.25 s: 110 cycles, two sign changes each.
    int crossings = 0;
    // Each sample is compared with the one before it, so the loop starts one past the note on. The
    // tolerance of 2 covers crossings lost or gained at the two ends.
    for (int sample = 4801; sample < 16800; ++sample)
        if ((audio.getSample(0, sample - 1) < 0.0f) != (audio.getSample(0, sample) < 0.0f))
            ++crossings;
    EXPECT_NEAR(crossings, 220, 2);

    // ASSERT rather than EXPECT stops at the first mismatch instead of reporting thousands of
    // samples.
    for (int sample = 0; sample < audio.getNumSamples(); ++sample)
        ASSERT_EQ(audio.getSample(0, sample), audio.getSample(1, sample));
}

TEST(Vst3HostTest, ParameterSetByIdOrNameReachesTheSound)
{
    Vst3Host host(kTestSynthBundle);
    host.SetParameter("Gain", 1.0f);
    EXPECT_FLOAT_EQ(host.GetParameter("0"), 1.0f);
    // Gain 1.0 doubles the default level, from 0.25 to 0.5, which shows that the value reached the
    // processor and not just the parameter list.
    EXPECT_NEAR(Peak(RenderA4(host), 0.1, 0.35), 0.5f, 2e-3f);

    // The string "0" is the parameter's id, the same one the listing test reads for Gain. Setting
    // by id must show up in Parameters() and scale the next render to 0.1 / 2 = 0.05.
    host.SetParameter("0", 0.1f);
    EXPECT_FLOAT_EQ(host.Parameters()[0].value, 0.1f);
    EXPECT_NEAR(Peak(RenderA4(host), 0.1, 0.35), 0.05f, 1e-3f);
}

TEST(Vst3HostTest, RestoredStateGivesTheSavedSound)
{
    Brenvik::testing::TempFolder folder;
    juce::AudioBuffer<float> saved;
    {
        Vst3Host host(kTestSynthBundle);
        host.SetParameter("Gain", 0.25f);
        // The state is taken both in memory and as a file at the same gain, so both ways of
        // restoring can be compared with the one saved render.
        const std::vector<uint8_t> state = host.SaveState();
        host.SaveStateFile(folder / "synth.state");
        saved = RenderA4(host);

        host.SetParameter("Gain", 1.0f);
        // Proves that the changed gain is audible. Without it, the match after LoadState could
        // pass even if restoring did nothing.
        ASSERT_FALSE(SameAudio(RenderA4(host), saved));
        host.LoadState(state);
        EXPECT_FLOAT_EQ(host.GetParameter("Gain"), 0.25f);
        EXPECT_TRUE(SameAudio(RenderA4(host), saved));
    }
    // A new instance, as after reopening a project.
    Vst3Host host(kTestSynthBundle);
    host.LoadStateFile(folder / "synth.state");
    EXPECT_FLOAT_EQ(host.GetParameter("Gain"), 0.25f);
    EXPECT_TRUE(SameAudio(RenderA4(host), saved));
}

TEST(Vst3HostTest, RenderWrittenToWavReadsBackUnchanged)
{
    Brenvik::testing::TempFolder folder;
    Vst3Host host(kTestSynthBundle);
    const juce::AudioBuffer<float> expected = RenderA4(host);

    // Only the length is set, so the rate keeps its default, which has to match the 48000 Hz of
    // the expected render for the comparison to hold.
    RenderSettings settings;
    settings.seconds = 0.5;
    WavFileWriter writer(folder / "out.wav", settings.sampleRate, host.OutputChannels());
    // This form of Render hands over the audio block by block. The last block may be shorter than
    // the buffer, which is why the sample count is passed on to the writer.
    host.Render(ParseNoteList("0.1:69:127:0.25"), settings,
                [&](const juce::AudioBuffer<float>& block, int numSamples)
                { writer.Write(block, numSamples); });
    // Must come before the reading below: until then the audio is in a temporary file and out.wav
    // does not exist.
    writer.Finish();

    const WavContent content = ReadWavFile(folder / "out.wav");
    EXPECT_EQ(content.sampleRate, 48000.0);
    EXPECT_EQ(content.bitsPerSample, 32u);
    EXPECT_TRUE(SameAudio(content.audio, expected));
}

TEST(Vst3HostTest, BrokenBundlesAreReportedClearly)
{
    Brenvik::testing::TempFolder folder;
    folder.Write("Empty.vst3/Contents/Resources/readme", "");
    folder.Write("Garbage.vst3/Contents/x86_64-linux/Garbage.so", "not a library");
    folder.Write("plain.txt", "");
    // Each row pairs a path with a fragment of the expected message, going from no path at all,
    // through things that are not bundle folders, to a bundle without a module and one whose
    // module is not a library.
    const struct
    {
        std::string path;
        std::string message;
    } cases[] = {
        {"", "no plug-in bundle given"},
        {folder / "Missing.vst3", "not a VST 3 bundle folder"},
        {folder / "plain.txt", "not a VST 3 bundle folder"},
        {folder / "Empty.vst3", "the bundle has no module at"},
        {folder / "Garbage.vst3", "cannot load"},
    };
    for (const auto& test : cases)
    {
        // Caught by hand instead of with EXPECT_THROW, because the text of the error matters here
        // as much as its type.
        try
        {
            Vst3Host host(test.path);
            ADD_FAILURE() << test.path << " loaded";
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(test.message), std::string::npos)
                << test.path << ": " << error.what();
        }
    }
    // The bundle itself is good here; only the requested class is absent.
    EXPECT_THROW(Vst3Host(kTestSynthBundle, "NoSuchClass"), CException);
}

// A VST 3 host takes its component handler's calls on its UI thread only,
// and never from inside one of its own calls into the plug-in: either is a
// failure, with JUCE's own handler (off the thread) and with the host's
// edit-ignoring one (both), and the command line ends with an error.
TEST(Vst3HostTest, AHandlerCallOffTheHostsUiThreadOrInsideItsCallIsAFailure)
{
    std::mutex mutex;
    std::vector<std::string> reported;
    // The reporter captures the local mutex and list by reference, so it has to be cleared before
    // the test returns. The lock is needed because faults can be reported from different threads.
    SetHostCallFaultReporter(
        [&](const std::string& fault)
        {
            const std::lock_guard<std::mutex> lock(mutex);
            reported.push_back(fault);
        });
    {
        Vst3Host host(kTestSynthBundle);
        host.SetParameter("Gain", 0.75f);
        EXPECT_TRUE(host.HostCalls().offUiThread.empty()) << "the host's own edit, on its thread";
        // Setting this fixture parameter makes the plug-in call the handler from another thread,
        // giving one full edit gesture of three calls.
        host.SetParameter("Edit Elsewhere", 1.0f);
        EXPECT_EQ(host.HostCalls().offUiThread,
                  (std::vector<std::string>{"beginEdit", "performEdit", "endEdit"}));
    }
    // The handler of the edit-ignoring mode, called as a plug-in would.
    {
        const std::shared_ptr<MessageThread> uiThread = MessageThread::Acquire();
        // Reference counted, so it is given up with release() below and never deleted directly.
        auto* handler = new EditIgnoringHandler;
        // Right thread, wrong moment: code passed to Run counts as being inside a host call, and
        // the label given here reappears in the recorded fault.
        uiThread->Run("a call on the UI thread", [&] { handler->restartComponent(1); });
        // The opposite case: a foreign thread, with no host call in progress. Joining at once
        // fixes the order of the records, so restarts must read 1, 2. Both calls are counted even
        // though each is a fault.
        std::thread([&] { handler->restartComponent(2); }).join();
        EXPECT_EQ(handler->Counts().offUiThread, std::vector<std::string>{"restartComponent"});
        EXPECT_EQ(handler->Counts().insideHostCalls,
                  std::vector<std::string>{"restartComponent inside a call on the UI thread"});
        EXPECT_EQ(handler->Counts().restarts, (std::vector<int32_t>{1, 2}));
        handler->release();
    }
    SetHostCallFaultReporter({});
    EXPECT_EQ(reported, (std::vector<std::string>{
                            "beginEdit off the host's UI thread", "performEdit off the host's UI thread",
                            "endEdit off the host's UI thread",
                            "restartComponent inside the host's call a call on the UI thread",
                            "restartComponent off the host's UI thread"}));

    std::ostringstream out;
    std::ostringstream err;
    // Repeats the off-thread edit through the command line, where the fault must turn into a
    // failing exit code and an error text naming all three calls.
    EXPECT_EQ(RunHost({"--plugin", kTestSynthBundle, "--set", "Edit Elsewhere=1"}, out, err), kExitFailed);
    EXPECT_NE(err.str().find("off the host's UI thread: beginEdit, performEdit, endEdit"), std::string::npos)
        << err.str();
}

// One turn of the loop calls every watched descriptor that was ready when
// it began: a handler that an earlier call of the turn unregistered (as the
// plug-in does when an instance goes) is not called any more.
TEST(Vst3HostTest, AHandlerUnregisteredInTheLoopsTurnIsNotCalled)
{
    struct Handler : Steinberg::Linux::IEventHandler
    {
        void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor descriptor) override
        {
            // Taking the byte out empties the pipe. Left unread, the descriptor would stay ready
            // and the handler would be called again on the next turn, breaking the exact count of
            // 1.
            char byte = 0;
            EXPECT_EQ(read(descriptor, &byte, 1), 1);
            ++calls;
            if (then)
                then();
        }
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override
        {
            return Steinberg::kNoInterface;
        }
        // The handlers live on the test's stack, so counting references would serve no purpose and
        // release() must not delete.
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        // Atomic because the UI thread increments it while the test thread polls it.
        std::atomic<int> calls{0};
        std::function<void()> then;
    };
    const std::shared_ptr<MessageThread> uiThread = MessageThread::Acquire();
    auto* loop = new HostRunLoopContext;
    // Descriptors far above the loop's own, in the order the turn calls them.
    int first[2] = {-1, -1};
    int second[2] = {-1, -1};
    ASSERT_EQ(pipe(first), 0);
    ASSERT_EQ(pipe(second), 0);
    // Duplicates onto the lowest free descriptor from 900 up, and from 950 for the other, so
    // letting is called before going within a turn.
    const int early = fcntl(first[0], F_DUPFD_CLOEXEC, 900);
    const int late = fcntl(second[0], F_DUPFD_CLOEXEC, 950);
    Handler going;
    Handler letting;
    // Runs inside letting's own callback, when going's descriptor is already ready in the same
    // turn.
    letting.then = [&] { EXPECT_EQ(loop->unregisterEventHandler(&going), Steinberg::kResultOk); };
    // Registering and writing happen in one task on the UI thread, so the loop cannot run between
    // them and finds both descriptors ready together. Spread over several tasks, letting could
    // remove going before its byte arrived, and the test would prove nothing.
    uiThread->Run("watching two descriptors ready in one turn",
                  [&]
                  {
                      ASSERT_EQ(loop->registerEventHandler(&letting, early), Steinberg::kResultOk);
                      ASSERT_EQ(loop->registerEventHandler(&going, late), Steinberg::kResultOk);
                      ASSERT_EQ(write(first[1], "x", 1), 1);
                      ASSERT_EQ(write(second[1], "x", 1), 1);
                  });
    uiThread->Run("waiting for the turn", [] {});
    EXPECT_TRUE(::Brenvik::testing::WaitFor([&] { return letting.calls == 1; }));
    // Being on the UI thread, this cannot overlap the turn that called letting, so a count of 0
    // for going is final here. The loop is released only after its last handler is unregistered.
    uiThread->Run("releasing the loop",
                  [&]
                  {
                      EXPECT_EQ(going.calls, 0);
                      EXPECT_EQ(loop->unregisterEventHandler(&letting), Steinberg::kResultOk);
                      loop->release();
                  });
    // The duplicates are descriptors of their own and need closing besides the four pipe ends.
    for (const int descriptor : {first[0], first[1], second[0], second[1], early, late})
        close(descriptor);
}

TEST(Vst3HostTest, BadRequestsFailWithoutTouchingThePlugin)
{
    Vst3Host host(kTestSynthBundle);
    EXPECT_THROW(host.SetParameter("Volume", 0.5f), CException);
    EXPECT_THROW(host.SetParameter("Gain", 1.5f), CException);
    // NaN compares false with both ends of a range, so it needs its own case beside 1.5.
    EXPECT_THROW(host.SetParameter("Gain", std::nanf("")), CException);
    EXPECT_THROW(host.LoadState({1, 2, 3}), CException);
    EXPECT_THROW(host.LoadState({}), CException);
    EXPECT_THROW(host.LoadStateFile("/nonexistent/synth.state"), CException);

    const juce::MidiMessageSequence none;
    // Each call below spoils one setting and keeps the other two reasonable, so a throw can be
    // traced to that setting.
    const auto render = [&](double rate, int block, double seconds)
    {
        RenderSettings settings;
        settings.sampleRate = rate;
        settings.blockSize = block;
        settings.seconds = seconds;
        host.Render(none, settings, [](const juce::AudioBuffer<float>&, int) {});
    };
    EXPECT_THROW(render(100.0, 512, 1.0), CException);
    EXPECT_THROW(render(48000.0, 0, 1.0), CException);
    EXPECT_THROW(render(48000.0, 512, 0.0), CException);
    EXPECT_THROW(render(48000.0, 512, std::nan("")), CException);

    // After all the rejected requests the same host still has its default gain and renders the
    // usual 0.25 peak.
    EXPECT_FLOAT_EQ(host.GetParameter("Gain"), 0.5f);
    EXPECT_NEAR(Peak(RenderA4(host), 0.1, 0.35), 0.25f, 1e-3f);
}

} // namespace
} // namespace Brenvik::vst3host
