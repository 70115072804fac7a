#include "wrapperlib/src/core/BrenvikProcessor/EngineRest.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace Brenvik::WrapperLib
{
namespace
{

// Feeds rendered blocks of one stereo output to the rest.
struct Output
{
    explicit Output(int32_t samples) : left(samples, 0.0f), right(samples, 0.0f) {}
    void Rendered(EngineRest& rest)
    {
        float* channels[2] = {left.data(), right.data()};
        rest.AfterBlock(channels, 2, static_cast<int32_t>(left.size()));
    }
    std::vector<float> left;
    std::vector<float> right;
};

// The engines rest once their output stayed silent for ten seconds of audio,
// whatever the block size, and play again at the first input.
TEST(EngineRestTest, RestsAfterTenSilentSecondsAtEveryBlockSizeAndWakesAtInput)
{
    for (const int32_t block : {32, 256, 1024, 4096})
    {
        SCOPED_TRACE(block);
        EngineRest rest;
        rest.SetSampleRate(48000.0);
        Output output(block);
        const auto blocksToRest =
            static_cast<int32_t>(std::ceil(EngineRest::kQuietSeconds * 48000.0 / block));
        for (int32_t k = 0; k < blocksToRest; ++k)
        {
            ASSERT_FALSE(rest.MayRest(false)) << "block " << k;
            output.Rendered(rest);
        }
        EXPECT_TRUE(rest.MayRest(false));
        EXPECT_TRUE(rest.MayRest(false)) << "it stays at rest";
        // A note, a value: that block plays, and the silence counts anew.
        EXPECT_FALSE(rest.MayRest(true));
        EXPECT_FALSE(rest.IsResting());
        output.Rendered(rest);
        EXPECT_FALSE(rest.MayRest(false));
    }
}

// The host's transport starting or stopping wakes a resting engine, as a
// pattern synced to it may start or end there; a transport that rolls on
// without input lets it rest again.
TEST(EngineRestTest, TheTransportStartingOrStoppingWakesTheEngines)
{
    EngineRest rest;
    rest.SetSampleRate(1000.0);
    Output output(1000);
    const auto mayRest = [&](bool playing)
    {
        rest.FollowTransport(playing);
        return rest.MayRest(false);
    };
    const auto quietFor = [&](bool playing)
    {
        for (int k = 0; k < 10; ++k)
        {
            mayRest(playing);
            output.Rendered(rest);
        }
    };
    quietFor(false);
    EXPECT_TRUE(mayRest(false));
    EXPECT_FALSE(mayRest(true)) << "the transport started";
    output.Rendered(rest);
    quietFor(true);
    EXPECT_TRUE(mayRest(true));
    EXPECT_FALSE(mayRest(false)) << "the transport stopped";
}

// A tail that is still audible, however quiet, or a sound on one channel
// only, keeps the engines playing; below -120 dBFS counts as silence.
TEST(EngineRestTest, AnyAudibleSampleKeepsTheEnginesPlaying)
{
    struct Case
    {
        const char* what;
        float level;
        bool right;
        bool rests;
    };
    const Case cases[] = {
        {"a tail at -100 dBFS", 1.0e-5f, false, false},
        {"a sound on the right only", 0.1f, true, false},
        {"a negative sample", -2.0e-6f, false, false},
        {"residue below -120 dBFS", 5.0e-7f, false, true},
    };
    for (const Case& test : cases)
    {
        EngineRest rest;
        rest.SetSampleRate(44100.0);
        Output output(4410);
        (test.right ? output.right : output.left)[100] = test.level;
        for (int k = 0; k < 101; ++k)
            output.Rendered(rest);
        EXPECT_EQ(rest.MayRest(false), test.rests) << test.what;
    }
    // A new rate counts the silence anew.
    EngineRest rest;
    rest.SetSampleRate(8000.0);
    Output output(8000);
    for (int k = 0; k < 10; ++k)
        output.Rendered(rest);
    EXPECT_TRUE(rest.MayRest(false));
    rest.SetSampleRate(96000.0);
    EXPECT_FALSE(rest.MayRest(false));
}

} // namespace
} // namespace Brenvik::WrapperLib
