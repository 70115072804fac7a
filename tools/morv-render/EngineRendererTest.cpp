/*
 * Runs the engine library end to end and holds the rendered audio, its timing figures and the
 * command line's refusals to fixed expectations. The audio tests build an EngineRenderer at one
 * sample rate, render a short chord and check the RenderResult against the block size the renderer
 * reports. One of them loads the demo patch first and also passes the samples through a WAV file
 * in both formats. The workload and command-line tests build no renderer themselves. Failures are
 * expected as CException, with part of the message compared where the cause must be told.
 */
#include "tools/morv-render/EngineRenderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "basictools/CException.h"
#include "tools/morv-render/RenderCommandLine.h"
#include "tools/morv-render/WavFile.h"

namespace Brenvik::render
{
namespace
{

// Shared by the renderer and the WAV writer, so the rate read back from a file can be compared
// with it.
constexpr uint32_t kRate = 48000;

// The process id keeps test processes running at the same time from overwriting each other's
// files; the name tells apart the files of one process.
std::string TempPath(const std::string& name)
{
    return ::testing::TempDir() + "morv_render_" + std::to_string(getpid()) + "_" + name;
}

// A two-note chord held for a quarter second, then released, in half a second.
Workload ShortChord()
{
    Workload workload;
    // Status 0x90 is a note-on and 0x80 a note-off, both on the first channel; the last number is
    // the velocity.
    workload.events = {{0.0, 0x90, 60, 100}, {0.0, 0x90, 67, 100}, {0.25, 0x80, 60, 0}, {0.25, 0x80, 67, 0}};
    workload.seconds = 0.5;
    return workload;
}

TEST(EngineRendererTest, RendersThroughTheEngineLibraryIntoAWavFileAndBack)
{
    EngineRenderer renderer(engine::testing::EngineDriver::DefaultLibraryPath(), kRate);
    ASSERT_GT(renderer.ParameterNames().size(), 2000u);
    EXPECT_EQ(renderer.ParameterNames().at("Filter_Freq"), 36u);
    // The patch path is passed a second time as the source, so that an unknown parameter is
    // reported with the file it came from.
    renderer.ApplyParameters(
        ResolveParameters(ReadParameterFile(MORV_DEMO_PATCH), renderer.ParameterNames(), MORV_DEMO_PATCH));
    const RenderResult result = renderer.Render(ShortChord());

    // The render is rounded up to whole blocks: half a second is 24000 frames, so blocks of 512
    // frames, for example, would give 47 blocks and 24064 frames.
    const size_t frames = result.left.size();
    EXPECT_EQ(frames % renderer.BlockSize(), 0u);
    EXPECT_GE(frames, static_cast<size_t>(0.5 * kRate));
    EXPECT_LT(frames, static_cast<size_t>(0.5 * kRate) + renderer.BlockSize());
    // Two notes of 0.25 s make 0.5 voice-seconds. Events are sent at block starts, so each note's
    // length may be off by about a block, hence the tolerance of two blocks.
    EXPECT_NEAR(result.voiceSeconds, 2 * 0.25, 2.0 * renderer.BlockSize() / kRate);

    for (const WavFormat format : {WavFormat::Float32, WavFormat::Pcm16})
    {
        const std::string path = TempPath(format == WavFormat::Float32 ? "float.wav" : "pcm.wav");
        WriteWavFile(path, result.left, result.right, kRate, format);
        const WavContent wav = ReadWavFile(path);
        // Removed before the first assertion, since a failing ASSERT leaves the test at once.
        std::remove(path.c_str());
        EXPECT_EQ(wav.sampleRate, kRate);
        EXPECT_EQ(wav.bitsPerSample, format == WavFormat::Float32 ? 32 : 16);
        ASSERT_EQ(wav.channelSamples.size(), 2u);
        ASSERT_EQ(wav.channelSamples[0].size(), frames);
        for (size_t i = 0; i < frames; ++i)
        {
            ASSERT_TRUE(std::isfinite(wav.channelSamples[0][i]) && std::isfinite(wav.channelSamples[1][i]))
                << i;
            // Float32 must return the very same samples. Pcm16 is compared with the clipped signal
            // and may differ by 1/16384, which is two steps of 1/32768.
            if (format == WavFormat::Float32)
                ASSERT_EQ(wav.channelSamples[0][i], result.left[i]) << i;
            else
                ASSERT_NEAR(wav.channelSamples[0][i], std::clamp(result.left[i], -1.0f, 1.0f), 1.0f / 16384)
                    << i;
        }
    }

    // Silence would pass the comparisons above, so the peak over both channels must show that the
    // chord sounded.
    float peak = 0.0f;
    for (size_t i = 0; i < frames; ++i)
        peak = std::max({peak, std::fabs(result.left[i]), std::fabs(result.right[i])});
    EXPECT_GT(peak, 0.01f);
}

TEST(EngineRendererTest, LoadAndRateFailuresAreClear)
{
    // Caught by hand rather than with EXPECT_THROW because the message is checked too; ADD_FAILURE
    // reports a constructor that returns.
    try
    {
        EngineRenderer renderer("/nonexistent/libmorvProcessor.so", kRate);
        ADD_FAILURE() << "loaded a missing library";
    }
    catch (const CException& error)
    {
        EXPECT_NE(std::string(error.what()).find("cannot use the engine library"), std::string::npos);
    }
    // The library path is the good one here, so the refusal must come from the rate.
    EXPECT_THROW(EngineRenderer(engine::testing::EngineDriver::DefaultLibraryPath(), 1000), CException);
}

// The chord workloads hold the first N notes of the sixteen, from C2 up.
TEST(EngineRendererTest, ChordWorkloadsHoldTheirFirstNotes)
{
    const struct
    {
        const char* name;
        std::vector<uint8_t> notes;
    } cases[] = {
        {"chord0", {}},
        {"chord1", {36}},
        {"chord4", {36, 40, 43, 47}},
        {"chord16", {36, 40, 43, 47, 48, 52, 55, 59, 60, 64, 67, 71, 72, 76, 79, 83}},
    };
    for (const auto& entry : cases)
    {
        const Workload workload = NamedWorkload(entry.name);
        EXPECT_EQ(workload.seconds, 10.0) << entry.name;
        std::vector<uint8_t> notes;
        for (const TimedMidiEvent& event : workload.events)
        {
            EXPECT_EQ(event.seconds, 0.0) << entry.name;
            EXPECT_EQ(event.status, 0x90) << entry.name;
            notes.push_back(event.data1);
        }
        // The vectors are compared in order, so the notes must also come from the lowest up;
        // chord0 must yield no events at all.
        EXPECT_EQ(notes, entry.notes) << entry.name;
    }
}

// The bench figures include the CPU time of each block's engine calls, one per
// rendered block.
TEST(EngineRendererTest, RenderTimesEveryBlock)
{
    EngineRenderer renderer(engine::testing::EngineDriver::DefaultLibraryPath(), kRate);
    const RenderResult result = renderer.Render(ShortChord());
    ASSERT_EQ(result.blockCpuSeconds.size(), result.left.size() / renderer.BlockSize());
    double sum = 0.0;
    for (const double seconds : result.blockCpuSeconds)
    {
        EXPECT_GE(seconds, 0.0);
        sum += seconds;
    }
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the total must be made up of
    // the block times and nothing else.
    EXPECT_DOUBLE_EQ(sum, result.cpuSeconds);
    EXPECT_GT(result.cpuSeconds, 0.0);
}

TEST(EngineRendererTest, CommandLineRefusesBadInputBeforeRendering)
{
    const std::string patch = TempPath("patch.txt");
    const std::string song = TempPath("song.mid");
    const std::string output = TempPath("out.wav");
    // The temporary streams close at the end of each statement, so the text is written out before
    // a command reads it. The patch is at fault on its second line, and the song has the right
    // signature but ends before its header is complete.
    std::ofstream(patch) << "Filter_Freq=0.5\nNo_Such_Parameter=0.5\n";
    std::ofstream(song) << "MThd";

    const struct
    {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--workload", "phrase"}, "nothing to do"},
        {{"--output", output}, "either --midi or --workload"},
        {{"--workload", "chord16", "--midi", song, "--output", output}, "either --midi or --workload"},
        {{"--workload", "waltz", "--output", output}, "unknown workload"},
        {{"--workload", "chord17", "--output", output}, "unknown workload"},
        {{"--workload", "chord", "--output", output}, "unknown workload"},
        {{"--workload", "chord04", "--output", output}, "unknown workload"},
        {{"--workload", "chord-1", "--output", output}, "unknown workload"},
        {{"--workload", "phrase", "--format", "mp3", "--output", output}, "unknown WAV format"},
        {{"--workload", "phrase", "--rate", "fast", "--output", output}, "bad sample rate"},
        {{"--workload", "phrase", "--output"}, "needs a value"},
        {{"--workload", "phrase", "--loud", "--output", output}, "unknown option"},
        {{"--midi", song, "--output", output}, "truncated"},
        {{"--workload", "phrase", "--params", patch, "--output", output},
         ":2: no parameter named No_Such_Parameter"},
    };
    for (const auto& entry : cases)
    {
        try
        {
            // Parsing and running share one try block, so a case passes whichever of the two
            // refuses it.
            RunRenderCommand(ParseRenderCommandLine(entry.arguments));
            ADD_FAILURE() << "accepted: " << entry.arguments.front();
        }
        catch (const CException& error)
        {
            EXPECT_NE(std::string(error.what()).find(entry.message), std::string::npos) << error.what();
        }
    }
    std::remove(patch.c_str());
    std::remove(song.c_str());
    // No case may leave an output file behind, although most of them name a usable output path.
    EXPECT_FALSE(std::ifstream(output).good());
}

} // namespace
} // namespace Brenvik::render
