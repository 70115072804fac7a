/*
 * Plays small generated MP3 files through a UrlAudioPlayer by file URL and checks gains, samples
 * and stream release. Apart from the test that starts an audio thread, the test thread plays both
 * roles: it calls SetUrl and Open, renders with Process, then collects streams with
 * ReleaseStreams. Open and SetUrl only publish a stream or a stop request, so their effect shows
 * at the next Process call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/testing/WaitFor.h"
#include "wrapperlib/src/core/BrenvikProcessor/UrlAudioPlayer.h"
#include "wrapperlib/src/core/BrenvikProcessor/fixtures/Mp3Writer.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr int32_t kPlayerBlock = 64;
// Prepare computes floor(0.0005 * 48000) = 24 steps and Process takes one step per call, so the
// ramp lasts 24 blocks at any block size or host rate.
constexpr int32_t kRampBlocks = 24;

// Starts silent because Process adds to its outputs instead of overwriting them.
struct Block
{
    std::vector<float> left = std::vector<float>(kPlayerBlock, 0.0f);
    std::vector<float> right = std::vector<float>(kPlayerBlock, 0.0f);

    double Energy() const
    {
        double sum = 0.0;
        for (int32_t k = 0; k < kPlayerBlock; ++k)
            sum += std::fabs(left[k]) + std::fabs(right[k]);
        return sum;
    }
};

class UrlAudioPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, so the tests can count on both files.
        if (!mWriter.Write(mFolder / "tone.mp3", 0.5f, 0.25f) ||
            !mWriter.Write(mFolder / "silence.mp3", 0.0f, 0.0f))
            GTEST_SKIP() << "libsndfile cannot write MP3 here";
        mPlayer.Prepare(kPlayerBlock, 48000.0);
    }

    std::string Url(const std::string& name) const { return "file://" + (mFolder / name); }

    Block Process(UrlAudioPlayer& player)
    {
        Block block;
        float* outputs[2] = {block.left.data(), block.right.data()};
        player.Process(outputs, 2, kPlayerBlock);
        return block;
    }
    // The gains of count blocks, and the loudest block.
    std::vector<float> Run(int count, double* loudest = nullptr)
    {
        std::vector<float> gains;
        for (int k = 0; k < count; ++k)
        {
            // The gain is read after the block, so it is the one that block was mixed with.
            // loudest only grows, so the caller must initialize it.
            const Block block = Process(mPlayer);
            gains.push_back(mPlayer.GetGain());
            if (loudest != nullptr)
                *loudest = std::max(*loudest, block.Energy());
        }
        return gains;
    }
    void StartTone()
    {
        mPlayer.SetUrl(Url("tone.mp3"));
        mPlayer.Open(true);
        Run(kRampBlocks);
        // The last ramp step assigns the target itself, which makes an exact comparison possible.
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(mPlayer.GetGain(), 1.0f);
    }

    fixture::Mp3Writer mWriter;
    ::Brenvik::testing::TempFolder mFolder;
    // Declared after mFolder and so destroyed before it: the streams are closed while the folder
    // object still exists.
    UrlAudioPlayer mPlayer;
};

TEST_F(UrlAudioPlayerTest, FadesInAndOutOverTwentyFourBlocksThenFinishes)
{
    mPlayer.SetUrl(Url("tone.mp3"));
    mPlayer.Open(true);
    const std::vector<float> in = Run(kRampBlocks);
    // The first block already plays at 1/24, about 0.042, not at 0. The tolerance covers the
    // rounding of repeated additions; the last step is exact.
    for (int k = 0; k < kRampBlocks; ++k)
        EXPECT_NEAR(in[k], static_cast<float>(k + 1) / kRampBlocks, 1e-5f) << "block " << k;
    EXPECT_EQ(in.back(), 1.0f);
    double loudest = 0.0;
    Run(40, &loudest);
    EXPECT_GT(loudest, 1.0) << "the tone is heard";
    EXPECT_TRUE(mPlayer.IsPlaying());
    EXPECT_FALSE(mPlayer.ReleaseStreams()) << "a playing stream is kept";

    mPlayer.Open(false);
    const std::vector<float> out = Run(kRampBlocks);
    for (int k = 0; k < kRampBlocks - 1; ++k)
        EXPECT_GT(out[k], 0.0f) << "block " << k;
    // The block that reaches zero also retires the stream and clears the playing flag, so no extra
    // block is needed before the checks below.
    EXPECT_EQ(out.back(), 0.0f);
    EXPECT_FALSE(mPlayer.IsPlaying());
    EXPECT_EQ(Process(mPlayer).Energy(), 0.0);
    EXPECT_TRUE(mPlayer.ReleaseStreams()) << "finished: the release timer may stop";
}

TEST_F(UrlAudioPlayerTest, StartAndStopBeforeOneBlockIsSilentAndFinishes)
{
    mPlayer.SetUrl(Url("tone.mp3"));
    mPlayer.Open(true);
    mPlayer.Open(false);
    // One block takes the stream, aims the gain at 1, then finds the stop for the same generation
    // and aims at 0. The ramp from 0 to 0 has a step of 0, so the gain is 0 at once and the stream
    // is retired in this block.
    EXPECT_EQ(Process(mPlayer).Energy(), 0.0);
    EXPECT_EQ(mPlayer.GetGain(), 0.0f);
    EXPECT_FALSE(mPlayer.IsPlaying());
    EXPECT_TRUE(mPlayer.ReleaseStreams());
}

TEST_F(UrlAudioPlayerTest, AStartAfterAStopWins)
{
    mPlayer.SetUrl(Url("tone.mp3"));
    // No stream was opened yet, so this stores generation 0, which Process reads as no request.
    // The start that follows gets generation 1 and is untouched by it.
    mPlayer.Open(false);
    mPlayer.Open(true);
    Run(kRampBlocks);
    EXPECT_EQ(mPlayer.GetGain(), 1.0f);
    EXPECT_TRUE(mPlayer.IsPlaying());
}

TEST_F(UrlAudioPlayerTest, UrlChangesWhilePlaying)
{
    StartTone();
    // The file behind the same address is no longer readable: reopening it
    // would fade the preview out.
    mFolder.Write("tone.mp3", "not audio");
    // An equal address returns before anything is opened, so the changed file is not noticed.
    mPlayer.SetUrl(Url("tone.mp3"));
    Run(kRampBlocks);
    EXPECT_EQ(mPlayer.GetGain(), 1.0f);
    EXPECT_GT(Process(mPlayer).Energy(), 0.0);

    // A new address replaces the stream at the next block, without a fade.
    mPlayer.SetUrl(Url("silence.mp3"));
    double loudest = 0.0;
    const std::vector<float> gains = Run(kRampBlocks, &loudest);
    // The gain target is already 1, so taking over the new stream starts no ramp.
    EXPECT_EQ(gains.front(), 1.0f);
    EXPECT_LT(loudest, 0.01);
    // Two streams were alive; the replaced one came back through the retired queue, which leaves
    // one.
    EXPECT_FALSE(mPlayer.ReleaseStreams()) << "the replaced stream is freed, the new one plays";
}

// A failed open does not advance the generation. Its stop request therefore names the stream still
// playing, and that one fades out.
TEST_F(UrlAudioPlayerTest, FailedOpensFadeOutAndOnlyAnUnreadableStreamIsLogged)
{
    struct Case
    {
        const char* what;
        std::string url;
        size_t logLines;
    };
    const std::string garbage = mFolder.Write("garbage.mp3", std::string(4096, 'x'));
    const std::vector<Case> cases = {
        {"unreadable stream", "file://" + garbage, 1},
        {"no stream", Url("missing.mp3"), 0},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.what);
        StartTone();
        ::Brenvik::testing::LogCapture log({"web"});
        // While playing, a new address is opened at once.
        mPlayer.SetUrl(item.url);
        // The capture began after StartTone, so only the open made by SetUrl is counted. A missing
        // file yields no input stream and returns before the log call.
        const std::vector<std::string> lines = log.Matching("Cannot read audio stream from url ");
        ASSERT_EQ(lines.size(), item.logLines) << ::testing::PrintToString(log.Lines());
        if (item.logLines == 1)
        {
            // The status code keeps its initial -1 because a file URL brings no HTTP status.
            EXPECT_NE(lines[0].find(item.url + " | Error code: -1"), std::string::npos) << lines[0];
        }
        const std::vector<float> gains = Run(kRampBlocks);
        // The fade starts with the very next block, at 1 - 1/24, about 0.958.
        EXPECT_NEAR(gains.front(), 1.0f - 1.0f / kRampBlocks, 1e-5f);
        EXPECT_EQ(gains.back(), 0.0f);
        // Each case has to end at gain 0 with no stream left, so that the next StartTone ramps up
        // from silence.
        EXPECT_TRUE(mPlayer.ReleaseStreams());
    }
}

TEST_F(UrlAudioPlayerTest, MonoOutputGetsBothChannelsAtHalfGain)
{
    UrlAudioPlayer mono;
    mono.Prepare(kPlayerBlock, 48000.0);
    // Both players open the same file and render the same number of blocks, so block k has the
    // same source samples and gain in both.
    for (UrlAudioPlayer* player : {&mPlayer, &mono})
    {
        player->SetUrl(Url("tone.mp3"));
        player->Open(true);
    }
    double heard = 0.0;
    for (int k = 0; k < 60; ++k)
    {
        const Block stereo = Process(mPlayer);
        std::vector<float> single(kPlayerBlock, 0.0f);
        float* outputs[1] = {single.data()};
        mono.Process(outputs, 1, kPlayerBlock);
        for (int32_t s = 0; s < kPlayerBlock; ++s)
        {
            ASSERT_NEAR(single[s], 0.5f * (stereo.left[s] + stereo.right[s]), 1e-6f) << "block " << k;
            heard += std::fabs(single[s]);
        }
    }
    // Without this, two silent players would satisfy every comparison above.
    EXPECT_GT(heard, 1.0);
}

TEST_F(UrlAudioPlayerTest, PlaysAtThePitchOfTheFileWhateverTheHostsRate)
{
    struct Case
    {
        int fileRate;
        double hostRate;
    };
    for (const Case& item :
         {Case{24000, 48000.0}, Case{48000, 44100.0}, Case{48000, 96000.0}, Case{44100, 44100.0}})
    {
        SCOPED_TRACE(std::to_string(item.fileRate) + " Hz file, host at " + std::to_string(item.hostRate));
        const std::string name = "tone" + std::to_string(item.fileRate) + ".mp3";
        ASSERT_TRUE(mWriter.Write(mFolder / name, 0.5f, 0.5f, item.fileRate / 2, item.fileRate));
        UrlAudioPlayer player;
        player.Prepare(kPlayerBlock, item.hostRate);
        player.SetUrl(Url(name));
        // The wait below must come before the first Process call, since IsOpenedStreamDecoded sees
        // only a stream not yet taken. The ring must also hold the whole preview unread: half a
        // second at 96000 Hz is about 48000 frames, within its 100000.
        player.Open(true);
        // The half second is decoded before it is read.
        ASSERT_TRUE(::Brenvik::testing::WaitFor([&] { return player.IsOpenedStreamDecoded(); }))
            << "the stream was never decoded to its end";
        int crossings = 0;
        int counted = 0;
        float previous = 0.0f;
        // Past the ramp and the encoder's leading silence.
        for (int k = 0; k < 300; ++k)
        {
            const Block block = Process(player);
            if (k < 40)
                continue;
            for (int32_t s = 0; s < kPlayerBlock; ++s)
            {
                // Zero counts as positive here. previous is kept from block to block, so a
                // crossing on a block border is counted too.
                if ((previous < 0.0f) != (block.left[s] < 0.0f))
                    ++crossings;
                previous = block.left[s];
            }
            counted += kPlayerBlock;
        }
        // A sine changes sign twice per period. The 260 counted blocks hold 16640 frames, about
        // 0.347 s at 48000 Hz, so 440 Hz gives roughly 305 crossings.
        EXPECT_NEAR(crossings / 2.0 / (counted / item.hostRate), 440.0, 8.0);
    }
}

TEST_F(UrlAudioPlayerTest, BlocksLargerThanPreparedAreMixedWhole)
{
    StartTone();
    // Past the encoder's leading silence.
    Run(16);
    std::vector<float> left(kPlayerBlock * 3, 0.0f);
    std::vector<float> right(kPlayerBlock * 3, 0.0f);
    float* outputs[2] = {left.data(), right.data()};
    // Process splits the 192 samples into three passes of 64, the prepared size. The last 64
    // samples are heard only if the third pass writes at offset 128.
    mPlayer.Process(outputs, 2, kPlayerBlock * 3);
    double tail = 0.0;
    for (int32_t k = kPlayerBlock * 2; k < kPlayerBlock * 3; ++k)
        tail += std::fabs(left[k]);
    EXPECT_GT(tail, 0.0);
}

// Starts, stops and address changes while an audio thread renders: every
// stream is freed once, never while it is read (the sanitizers watch).
TEST_F(UrlAudioPlayerTest, StreamsChangeHandsWhileTheAudioThreadRenders)
{
    std::atomic<bool> running{true};
    std::thread audio(
        [&]
        {
            // Never cleared between calls, so the mix piles up; no sample is checked in this test.
            Block block;
            float* outputs[2] = {block.left.data(), block.right.data()};
            while (running.load())
            {
                mPlayer.Process(outputs, 2, kPlayerBlock);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
    const std::vector<std::string> urls = {Url("tone.mp3"), Url("silence.mp3"), Url("missing.mp3")};
    for (int k = 0; k < 60; ++k)
    {
        // While a preview plays, SetUrl opens the new address itself and Open may open it again,
        // so one turn can publish two streams. Three addresses against a stop on every fourth turn
        // vary the combinations.
        mPlayer.SetUrl(urls[static_cast<size_t>(k) % urls.size()]);
        mPlayer.Open(k % 4 != 3);
        mPlayer.ReleaseStreams();
    }
    mPlayer.Open(false);
    // The audio thread must keep rendering during this wait, because only Process can finish the
    // fade and hand the stream back.
    const bool released = ::Brenvik::testing::WaitFor([this] { return mPlayer.ReleaseStreams(); });
    running = false;
    // The join comes before the check and before the fixture's player is destroyed, as its
    // destructor requires that no block is being processed.
    audio.join();
    EXPECT_TRUE(released) << "the last stop fades out and every stream comes back";
}

TEST_F(UrlAudioPlayerTest, ProcessDoesNotAllocate)
{
    mPlayer.SetUrl(Url("tone.mp3"));
    mPlayer.Open(true);
    Block block;
    float* outputs[2] = {block.left.data(), block.right.data()};
    using namespace ::Brenvik::testing;
    long allocations = 0;
    for (int k = 0; k < 2 * kRampBlocks; ++k)
    {
        // The first 24 blocks cover the takeover and fade-in, the next 24 the fade-out and the
        // hand-back.
        if (k == kRampBlocks)
            mPlayer.Open(false);
        // Counting is on only around Process, so allocations this thread makes in Open stay out of
        // the total.
        SwitchAllocationCounting(true);
        mPlayer.Process(outputs, 2, kPlayerBlock);
        SwitchAllocationCounting(false);
        allocations += CountedAllocations();
        ResetAllocationCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(mPlayer.ReleaseStreams());
}

// Uses no fixture, so it runs even where MP3 files cannot be written. With no stream there is
// nothing to mix, and ReleaseStreams is true at once.
TEST(UrlAudioPlayerUnprepared, NothingIsMixedBeforePrepare)
{
    UrlAudioPlayer player;
    player.Open(false);
    float left[8] = {};
    float right[8] = {};
    float* outputs[2] = {left, right};
    player.Process(outputs, 2, 8);
    EXPECT_EQ(left[0], 0.0f);
    EXPECT_TRUE(player.ReleaseStreams());
}

} // namespace
} // namespace Brenvik::WrapperLib
