/*
 * Drives the host's command line in this process, through RunHost and against the bundle of a test
 * synth, and judges it by the exit code, the text of both streams and the WAV files left behind.
 * RunWith is the way in for whole runs; the option parser and the wait for a session's end are
 * also called directly, the wait on pipes that play the standard input, the window and the
 * interrupt. Tests that write files use a temporary folder of their own, so no test builds on
 * another's output.
 */
#include "HostCommandLine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <optional>
#include <sstream>

#include "WavFile.h"
#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::vst3host
{
namespace
{

const std::string kCommandLineBundle = MORV_TESTSYNTH_BUNDLE;

// The two streams are kept apart so that a listing can be compared exactly while the error text
// still explains a failed run.
struct Outcome
{
    int code;
    std::string out;
    std::string err;
};

Outcome RunWith(const std::vector<std::string>& args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunHost(args, out, err);
    return {code, out.str(), err.str()};
}

// Gain's line shows the 0.75 from --set, so the sets must be applied before the listing is made.
// The output is compared whole, so a changed column, tab or order of lines fails here.
TEST(HostCommandLineTest, ListsClassesAndParametersAfterTheSets)
{
    const Outcome run = RunWith({"--plugin", kCommandLineBundle, "--set", "Gain=0.75", "--list"});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    EXPECT_EQ(run.out, "class\t0\tTestSynth\tBrenvik\tInstrument|Synth\t1.0.0\t0\t2\n"
                       "parameter\t0\tGain\t0.75\t0.5\t0.7500\t\t0\tautomate\n"
                       "parameter\t1\tEdit Elsewhere\t0\t0\tOff\t\t2\t-\n");
}

// The gain is set only in the first run, here by index instead of by name; the second run can
// match it only through the saved state.
TEST(HostCommandLineTest, SavedStateRendersTheSameInALaterRun)
{
    Brenvik::testing::TempFolder folder;
    const std::string notes = "0:57:100:0.2;0.1:64:80:0.2";
    Outcome run = RunWith({"--plugin", kCommandLineBundle, "--set", "0=0.3", "--notes", notes, "--render",
                           folder / "first.wav", "--seconds", "0.4", "--rate", "44100", "--block", "100",
                           "--save-state", folder / "synth.state"});
    ASSERT_EQ(run.code, kExitOk) << run.err;

    // No --set here: were the state not restored, Gain would keep its own starting value and the
    // samples would differ.
    run =
        RunWith({"--plugin", kCommandLineBundle, "--load-state", folder / "synth.state", "--notes", notes,
                 "--render", folder / "second.wav", "--seconds", "0.4", "--rate", "44100", "--block", "100"});
    ASSERT_EQ(run.code, kExitOk) << run.err;

    const WavContent first = ReadWavFile(folder / "first.wav");
    const WavContent second = ReadWavFile(folder / "second.wav");
    EXPECT_EQ(first.sampleRate, 44100.0);
    ASSERT_EQ(first.audio.getNumChannels(), 2);
    // 0.4 s at 44100 Hz is 17640 samples, which is no multiple of the block of 100: 176 blocks
    // leave 40 samples over, and the file must still have the exact length.
    ASSERT_EQ(first.audio.getNumSamples(), 17640);
    // Guards the comparison below, which two silent files would pass as well.
    EXPECT_GT(first.audio.getMagnitude(0, 0, 17640), 0.1f);
    ASSERT_EQ(second.audio.getNumSamples(), 17640);
    // Samples must be equal to the bit, without a tolerance; the assertion stops at the first
    // difference instead of reporting thousands.
    for (int sample = 0; sample < 17640; ++sample)
        ASSERT_EQ(first.audio.getSample(0, sample), second.audio.getSample(0, sample)) << sample;
}

TEST(HostCommandLineTest, LengthDefaultsToTheMidiEndAndOneSecond)
{
    Brenvik::testing::TempFolder folder;
    const Outcome run = RunWith({"--plugin", kCommandLineBundle, "--notes", "0.25:60:100:0.25", "--render",
                                 folder / "out.wav", "--rate", "8000"});
    ASSERT_EQ(run.code, kExitOk) << run.err;
    // The note starts at 0.25 s and lasts 0.25 s, so the MIDI ends at 0.5 s; one more second makes
    // 1.5 s, and at 8000 Hz that is 12000 samples.
    EXPECT_EQ(ReadWavFile(folder / "out.wav").audio.getNumSamples(), 12000);
}

TEST(HostCommandLineTest, BadOptionsAreUsageErrors)
{
    // Faults that show in the options alone: a missing or unknown option, a malformed or
    // out-of-range value, or options that don't go together, such as notes with nothing to render.
    // An unknown parameter name is not among them, as it takes the loaded plug-in to tell; that
    // case is in FailuresLeaveNoOutputFile.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--list"},
        {"--plugin"},
        {"--plugin", kCommandLineBundle, "--bogus"},
        {"--plugin", kCommandLineBundle, "--set", "Gain"},
        {"--plugin", kCommandLineBundle, "--set", "=0.5"},
        {"--plugin", kCommandLineBundle, "--set", "Gain=1.5"},
        {"--plugin", kCommandLineBundle, "--set", "Gain=loud"},
        {"--plugin", kCommandLineBundle, "--rate", "48k", "--render", "x.wav"},
        {"--plugin", kCommandLineBundle, "--notes", "0:60:100:1"},
        {"--plugin", kCommandLineBundle, "--remote-control", "--notes", "0:60:100:1"},
        {"--plugin", kCommandLineBundle, "--render", "x.wav", "--notes", "0:60:100:1", "--midi", "x.mid"},
        {"--plugin", kCommandLineBundle, "--save-user-preset", "NoBank"},
        {"--plugin", kCommandLineBundle, "--load-user-preset", "/Name"},
        {"--plugin", kCommandLineBundle, "--load-user-preset", "Bank/"},
    };
    for (const auto& args : cases)
    {
        const Outcome run = RunWith(args);
        std::string joined;
        for (const std::string& arg : args)
            joined += arg + " ";
        // Expectations instead of assertions, so one bad case doesn't hide the rest; the joined
        // arguments tell which one failed.
        EXPECT_EQ(run.code, kExitUsage) << joined;
        EXPECT_NE(run.err.find("usage: morv-vst3host"), std::string::npos) << joined;
    }
    EXPECT_EQ(RunWith({"--help"}).code, kExitOk);
    // A remote session may last a fixed time without rendering.
    const HostOptions remote =
        ParseHostOptions({"--plugin", kCommandLineBundle, "--remote-control", "--seconds", "2"});
    EXPECT_TRUE(remote.remoteControl);
    EXPECT_EQ(remote.seconds, 2.0);
}

// A pipe of the test's own; either end may be closed early.
struct TestPipe
{
    // -1 marks an end that is not open, which keeps the closing code from touching a descriptor it
    // doesn't own.
    int ends[2] = {-1, -1};
    TestPipe() { EXPECT_EQ(pipe(ends), 0); }
    ~TestPipe()
    {
        CloseWrite();
        if (ends[0] >= 0)
            close(ends[0]);
    }
    // Closing the only write end is what makes the read end report the end of input. May be called
    // twice, as the destructor calls it again after a test did.
    void CloseWrite()
    {
        if (ends[1] >= 0)
            close(ends[1]);
        // Without this the second call would close the same number again, which by then may belong
        // to another open file.
        ends[1] = -1;
    }
    void Write(const std::string& text)
    {
        EXPECT_EQ(write(ends[1], text.data(), text.size()), ssize_t(text.size()));
    }
};

TEST(HostCommandLineTest, EverySessionEndsByTheSameRule)
{
    enum Event
    {
        kInputEnds,
        kInputTalksThenEnds,
        kWindowCloses,
        kInterrupt,
    };
    struct Case
    {
        std::optional<double> seconds;
        Event event;
        SessionEnd end;
    };
    // The 30 s cases end long before their time if the rule holds, so a wait that ignored the
    // event would return kSeconds and fail.
    const Case cases[] = {
        {std::nullopt, kInputEnds, SessionEnd::kInputEnded},
        {std::nullopt, kInputTalksThenEnds, SessionEnd::kInputEnded},
        {std::nullopt, kWindowCloses, SessionEnd::kWindowClosed},
        {std::nullopt, kInterrupt, SessionEnd::kInterrupted},
        // With a length the input is not watched: its end leaves the session running.
        {0.2, kInputEnds, SessionEnd::kSeconds},
        {30.0, kInterrupt, SessionEnd::kInterrupted},
        {30.0, kWindowCloses, SessionEnd::kWindowClosed},
    };
    for (const Case& c : cases)
    {
        // Fresh pipes for each case: the two that its event leaves alone stay open and empty, so
        // they can't end the wait.
        TestPipe input;
        TestPipe window;
        TestPipe interrupt;
        switch (c.event)
        {
        // The text comes before the end, so the wait has to read past it and must not take
        // readable input for ended input.
        case kInputTalksThenEnds:
            input.Write("help\nlist\n");
            [[fallthrough]];
        case kInputEnds:
            input.CloseWrite();
            break;
        case kWindowCloses:
            // One unread byte makes the read end readable, just as the editor's window signals its
            // closing.
            window.Write("x");
            break;
        case kInterrupt:
            interrupt.Write("x");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForSessionEnd(c.seconds, input.ends[0], window.ends[0], interrupt.ends[0]), c.end)
            << c.event;
        // Shows that the closed input didn't cut the session short. Only the lower bound is
        // checked, since a busy machine may wake the wait late.
        if (c.end == SessionEnd::kSeconds)
        {
            EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.2);
        }
    }
}

TEST(HostCommandLineTest, APluginWithoutRemoteControlFailsClearly)
{
    // With zero seconds a session that did start would end at once, so the test can't hang.
    const Outcome run = RunWith({"--plugin", kCommandLineBundle, "--remote-control", "--seconds", "0"});
    EXPECT_EQ(run.code, kExitFailed);
    EXPECT_NE(run.err.find("the plug-in offers no remote control"), std::string::npos) << run.err;
}

// These command lines pass as usage but fail when carried out, hence kExitFailed and not
// kExitUsage.
TEST(HostCommandLineTest, FailuresLeaveNoOutputFile)
{
    Brenvik::testing::TempFolder folder;
    const std::vector<std::vector<std::string>> cases = {
        {"--plugin", folder / "Missing.vst3", "--render", folder / "out.wav"},
        {"--plugin", kCommandLineBundle, "--set", "Volume=0.5", "--render", folder / "out.wav"},
        {"--plugin", kCommandLineBundle, "--notes", "0:60:100", "--render", folder / "out.wav"},
        {"--plugin", kCommandLineBundle, "--render", folder / "out.wav", "--seconds", "-1"},
        {"--plugin", kCommandLineBundle, "--render", folder / "out.wav", "--block", "0"},
        {"--plugin", kCommandLineBundle, "--load-state", folder.Write("bad.state", "junk"), "--render",
         folder / "out.wav"},
        {"--plugin", kCommandLineBundle, "--render", folder / "no/such/folder/out.wav"},
        // It ships no factory bank; a name is never a path.
        {"--plugin", kCommandLineBundle, "--preset", "Init", "--render", folder / "out.wav"},
        {"--plugin", kCommandLineBundle, "--preset", "../Init", "--render", folder / "out.wav"},
        // Its controller is a separate object, out of the host's reach.
        {"--plugin", kCommandLineBundle, "--ignore-edits", "--render", folder / "out.wav"},
        // It offers no user presets.
        {"--plugin", kCommandLineBundle, "--load-user-preset", "Bank/Init", "--render", folder / "out.wav"},
        // It has no editor (and without a display none could open).
        {"--plugin", kCommandLineBundle, "--editor-snapshot", folder / "out.png"},
    };
    for (const auto& args : cases)
    {
        const Outcome run = RunWith(args);
        EXPECT_EQ(run.code, kExitFailed) << args[1] << " " << args[2];
        // Searching backwards from position 0 matches only at the very start, so the message must
        // begin with the program's name.
        EXPECT_EQ(run.err.rfind("morv-vst3host: ", 0), 0u) << run.err;
        // The folder is shared by the cases, so a file left by one would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
        EXPECT_FALSE(std::filesystem::exists(folder / "out.png"));
    }
}

} // namespace
} // namespace Brenvik::vst3host
