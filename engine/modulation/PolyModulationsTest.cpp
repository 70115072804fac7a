/*
 * Drives one matrix of 11 sources, 50 destinations and 16 voices through its public calls and
 * reads the results straight from its buffers. A test prepares voices, writes source values and
 * route amounts, runs a block, then checks sample 0 of a destination and the marker stored one
 * slot before it. The order matters: a voice must be prepared before a block computes it, and a
 * source that changes later must be marked dynamic or the block keeps the old result. The fixture
 * builds a fresh matrix for each test, so no state carries over.
 */
#include "engine/modulation/PolyModulations.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Brenvik::dsp
{
namespace
{

using Matrix = PolyModulations<11, 50, 16, false, DefaultModulationPolicy>;
// Compared exactly, not approximately: the slot before sample 0 holds either this value or 0,
// depending on whether a route reaches the destination.
constexpr float kPolyMarker = 1.23456f;
using Brenvik::dsp::testing::kBlock;

using Brenvik::dsp::testing::ParameterName;

// Normalized value of an amount.
float Amount(float amount)
{
    // Maps -1..1 onto 0..1: a zero amount is 0.5 and an amount of 0.5 is 0.75.
    return (amount + 1.0f) * 0.5f;
}

class PolyModulationsTest : public ::testing::Test
{
protected:
    PolyModulationsTest()
    {
        // The rate is set before the reset, and one block runs at once so that tests start with
        // the first computation already done.
        matrix.OnSampleRateChanged(44100.0f, 44);
        matrix.OnReset(true);
        Block();
    }

    // The context is new for each call and carries just the frame count. Passing a length other
    // than the previous one makes the matrix recompute all routes.
    void Block(uint32_t frames = kBlock)
    {
        ProcessContext context;
        context.frameCount = frames;
        ProcessSubModule(matrix, context);
    }

    // Returns a reference so that tests can write the source in place. The voice must be below 16,
    // since the buffer pointer is null from there on.
    float& VoiceSource(uint32_t voice, uint32_t source)
    {
        return matrix.GetVoiceSourceBuffer(voice, source).second[0];
    }
    float& GlobalSource(uint32_t source) { return matrix.GetSourceBuffer(source).second[0]; }
    // Returns the pointer and not a value, because the marker is read at index -1.
    float* VoiceDestination(uint32_t voice, uint32_t d)
    {
        return matrix.GetVoiceDestinationBuffer(voice, d).second;
    }
    float* GlobalDestination(uint32_t d) { return matrix.GetDestinationBuffer(d).second; }

    Matrix matrix{"Modulations"};
};

// Amounts fill indexes 0 to 549 and switches 550 to 1099, both as destination * 11 + source. Index
// 12 is 1 * 11 + 1, so destination 2 and source 2; 549 is 49 * 11 + 10. An index past the end has
// an empty name.
TEST_F(PolyModulationsTest, NamesElevenHundredParametersDestinationMajor)
{
    struct Case
    {
        uint32_t index;
        const char* name;
    };
    const Case cases[] = {
        {0, "Modulations_Dst1_Src1_Amount"},
        {10, "Modulations_Dst1_Src11_Amount"},
        {12, "Modulations_Dst2_Src2_Amount"},
        {549, "Modulations_Dst50_Src11_Amount"},
        {550, "Modulations_Dst1_Src1_Activated"},
        {1099, "Modulations_Dst50_Src11_Activated"},
        {1100, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParameterName(matrix, c.index), c.name) << c.index;
    EXPECT_EQ(Matrix::kParameterCount, 1100u);
}

TEST_F(PolyModulationsTest, DefaultsAreZeroAmountsWithEveryRouteOn)
{
    // A normalized 0.5 is an amount of zero, so the switches can start on without any destination
    // being marked.
    EXPECT_EQ(matrix.GetParameter(0), 0.5f);
    EXPECT_EQ(matrix.GetParameter(550), 1.0f);
    EXPECT_EQ(matrix.GetParameter(1099), 1.0f);
    EXPECT_EQ(matrix.framesPerBlock, 1u);
    for (uint32_t d = 0; d < 50; ++d)
        EXPECT_EQ(GlobalDestination(d)[-1], 0.0f) << d;
}

TEST_F(PolyModulationsTest, RouteSetsValueAndMarkerAndTheSwitchClearsBoth)
{
    // Destination 5, source 2 (indexes 4 and 1).
    const uint32_t route = Matrix::Route(4, 1);
    // Without this the voice would be inactive and its destination would stay at zero.
    matrix.PrepareVoice(3);
    VoiceSource(3, 1) = 0.8f;
    matrix.SetParameter(route, Amount(0.5f));
    Block();
    // 0.8 * 0.5 = 0.4. The marker appears in the voice's buffer and in the global one, while the
    // neighbouring destination stays unmodulated.
    EXPECT_FLOAT_EQ(VoiceDestination(3, 4)[0], 0.4f);
    EXPECT_EQ(VoiceDestination(3, 4)[-1], kPolyMarker);
    EXPECT_EQ(GlobalDestination(4)[-1], kPolyMarker);
    EXPECT_TRUE(matrix.IsDestinationModulated(4));
    EXPECT_FALSE(matrix.IsDestinationModulated(5));

    // The switch of a route lies 550 above its amount. It takes the route out of the sum without
    // touching the stored amount, so switching on again brings back 0.4.
    matrix.SetParameter(550 + route, 0.0f);
    Block();
    EXPECT_EQ(VoiceDestination(3, 4)[0], 0.0f);
    EXPECT_EQ(VoiceDestination(3, 4)[-1], 0.0f);
    EXPECT_EQ(matrix.GetParameter(route), 0.75f) << "switching off keeps the amount";

    matrix.SetParameter(550 + route, 1.0f);
    Block();
    EXPECT_FLOAT_EQ(VoiceDestination(3, 4)[0], 0.4f);
    EXPECT_EQ(VoiceDestination(3, 4)[-1], kPolyMarker);
}

TEST_F(PolyModulationsTest, AmountsAddUpAndThePlainSetterTakesTheAmountAsIs)
{
    matrix.PrepareVoice(0);
    VoiceSource(0, 0) = 0.5f;
    VoiceSource(0, 1) = -1.0f;
    matrix.SetParameterValue(Matrix::Route(10, 0), 0.5f);
    matrix.SetParameterValue(Matrix::Route(10, 1), 0.25f);
    Block();
    // 0.5 * 0.5 plus -1.0 * 0.25 cancel out, which shows that both routes are summed. The amount
    // of 0.25 reads back normalized as 1.25 / 2 = 0.625.
    EXPECT_FLOAT_EQ(VoiceDestination(0, 10)[0], 0.25f - 0.25f);
    EXPECT_FLOAT_EQ(matrix.GetParameter(Matrix::Route(10, 1)), 0.625f);
    matrix.SetParameterValue(Matrix::Route(10, 1), 3.0f);
    EXPECT_EQ(matrix.rawAmount[Matrix::Route(10, 1)], 1.0f) << "kept to the amount range";
}

TEST_F(PolyModulationsTest, UnchangedAmountMarksNothingAndIndexesBeyondAreIgnored)
{
    matrix.SetParameter(Matrix::Route(2, 3), Amount(0.5f));
    // The block consumes the mark left by the first change, so a mark seen afterwards could come
    // only from the repeated calls.
    Block();
    matrix.SetParameter(Matrix::Route(2, 3), Amount(0.5f));
    EXPECT_EQ(matrix.changedDestinations, 0u);
    matrix.SetParameter(550 + Matrix::Route(2, 3), 1.0f);
    EXPECT_EQ(matrix.changedDestinations, 0u);

    matrix.SetParameter(1100, 1.0f);
    matrix.SetParameterValue(5000, 1.0f);
    EXPECT_EQ(matrix.changedDestinations, 0u);
    EXPECT_EQ(matrix.GetParameter(1100), 0.0f);
}

TEST_F(PolyModulationsTest, RecomputesOnlyWhatChangedOrIsReachedByAChangingSource)
{
    matrix.PrepareVoice(1);
    matrix.SetParameterValue(Matrix::Route(12, 4), 1.0f); // velocity, a static source
    matrix.SetParameterValue(Matrix::Route(13, 0), 1.0f); // function 1, changes every block
    // Both routes are computed here while their sources are still zero, which uses up the marks
    // set by the amount changes.
    Block();

    VoiceSource(1, 4) = 0.7f;
    VoiceSource(1, 0) = 0.3f;
    Block();
    EXPECT_EQ(VoiceDestination(1, 12)[0], 0.0f) << "a static source nobody marked is not read";
    EXPECT_FLOAT_EQ(VoiceDestination(1, 13)[0], 0.3f);

    // Bit n stands for source n. The mark lasts for one block: further down, the new 0.2 is not
    // picked up by a block of the same length.
    matrix.dynamicSources |= 1u << 4;
    Block();
    EXPECT_FLOAT_EQ(VoiceDestination(1, 12)[0], 0.7f);

    // A block of another length recomputes everything.
    VoiceSource(1, 4) = 0.2f;
    Block(kBlock);
    EXPECT_FLOAT_EQ(VoiceDestination(1, 12)[0], 0.7f);
    Block(32);
    EXPECT_FLOAT_EQ(VoiceDestination(1, 12)[0], 0.2f);
}

TEST_F(PolyModulationsTest, InactiveVoicesAreLeftAloneAndCurrentValuesFollowTheGlobalView)
{
    matrix.SetParameterValue(Matrix::Route(20, 0), 1.0f);
    VoiceSource(2, 0) = 0.6f;
    GlobalSource(0) = 0.4f;
    // Voice 2 has not been prepared, so its 0.6 is ignored, while the current value comes from the
    // global source at 0.4.
    Block();
    EXPECT_EQ(VoiceDestination(2, 20)[0], 0.0f);
    EXPECT_FLOAT_EQ(matrix.currentValues[20], 0.4f);

    matrix.PrepareVoice(2);
    EXPECT_FLOAT_EQ(VoiceDestination(2, 20)[0], 0.6f) << "a starting voice is computed at once";
}

TEST_F(PolyModulationsTest, GlobalDestinationsFollowTheCurrentVoice)
{
    // Destination 26 (index 25) is global.
    matrix.SetParameterValue(Matrix::Route(25, 5), 0.5f);
    // Preparing a voice does not make it the current one, so the block still uses the global
    // source: -0.2 * 0.5 = -0.1.
    matrix.PrepareVoice(4);
    VoiceSource(4, 5) = 0.8f;
    GlobalSource(5) = -0.2f;
    matrix.dynamicSources |= 1u << 5;
    Block();
    EXPECT_FLOAT_EQ(GlobalDestination(25)[0], -0.1f);

    // Changing the current voice recomputes global destinations without a block: 0.8 * 0.5 = 0.4.
    // Passing -1 returns them to the global source.
    matrix.SetCurrentVoice(4);
    EXPECT_FLOAT_EQ(GlobalDestination(25)[0], 0.4f);
    EXPECT_FLOAT_EQ(matrix.currentValues[25], 0.4f);
    EXPECT_EQ(VoiceDestination(4, 25)[0], 0.0f) << "global destinations have no per-voice values";

    matrix.SetCurrentVoice(-1);
    EXPECT_FLOAT_EQ(GlobalDestination(25)[0], -0.1f);
}

TEST_F(PolyModulationsTest, GlobalSourcesReachEveryVoice)
{
    // Voices 0 and 15 are the two ends of the range, and neither has its own value written for
    // source 7.
    matrix.PrepareVoice(0);
    matrix.PrepareVoice(15);
    matrix.SetParameterValue(Matrix::Route(2, 7), 1.0f); // mod wheel
    GlobalSource(7) = 0.9f;
    Block();
    EXPECT_FLOAT_EQ(VoiceDestination(0, 2)[0], 0.9f);
    EXPECT_FLOAT_EQ(VoiceDestination(15, 2)[0], 0.9f);
    EXPECT_EQ(matrix.GetVoiceSourceBuffer(16, 0).second, nullptr);
}

TEST_F(PolyModulationsTest, SourceSwitchedGlobalIsReadFromItsSharedBuffer)
{
    matrix.PrepareVoice(5);
    matrix.SetParameterValue(Matrix::Route(9, 6), 1.0f); // pressure
    VoiceSource(5, 6) = 0.3f;
    GlobalSource(6) = 0.6f;
    // The two buffers hold different values, so the result tells which one was read. The last
    // argument asks for the shared buffer to be cleared, as the second call shows; the voice's own
    // 0.3 survives both switches.
    matrix.SetSourceGlobal(6, true, false);
    Block();
    EXPECT_FLOAT_EQ(VoiceDestination(5, 9)[0], 0.6f);

    matrix.SetSourceGlobal(6, false, true);
    EXPECT_EQ(GlobalSource(6), 0.0f) << "cleared";
    Block();
    EXPECT_FLOAT_EQ(VoiceDestination(5, 9)[0], 0.3f);
}

TEST_F(PolyModulationsTest, ClearVoiceZeroesItsOwnValuesAndDropsIt)
{
    matrix.PrepareVoice(7);
    matrix.SetParameterValue(Matrix::Route(9, 0), 1.0f);
    VoiceSource(7, 0) = 0.5f;
    Block();
    ASSERT_FLOAT_EQ(VoiceDestination(7, 9)[0], 0.5f);
    // Clearing removes the voice from the active set and zeroes its source and destination values.
    // The marker describes the routing and not the voice, so it stays.
    matrix.ClearVoice(7);
    EXPECT_EQ(matrix.activeVoices, 0u);
    EXPECT_EQ(VoiceSource(7, 0), 0.0f);
    EXPECT_EQ(VoiceDestination(7, 9)[0], 0.0f);
    EXPECT_EQ(VoiceDestination(7, 9)[-1], kPolyMarker) << "the route still reaches the destination";
}

// A destination whose routes all went back to a zero amount, by the amount or
// by the switch, reads +0 for every voice and globally, as the sum of zero
// products does, also where a negative source would make a product -0.
TEST_F(PolyModulationsTest, DestinationsNoRouteReachesReadPlusZero)
{
    struct Case
    {
        uint32_t destination;
        bool bySwitch;
    };
    // Destination 4 has values per voice and 25 is global, and each is silenced once by its amount
    // and once by its switch.
    for (const Case& c : {Case{4, false}, Case{4, true}, Case{25, false}, Case{25, true}})
    {
        SCOPED_TRACE(c.destination);
        const uint32_t route = Matrix::Route(c.destination, 5);
        matrix.PrepareVoice(6);
        matrix.SetCurrentVoice(6);
        VoiceSource(6, 5) = -0.8f;
        matrix.SetParameterValue(route, 0.5f);
        matrix.dynamicSources |= 1u << 5;
        Block();
        const bool global = matrix.IsGlobalDestination(c.destination);
        const float* value = global ? GlobalDestination(c.destination) : VoiceDestination(6, c.destination);
        ASSERT_FLOAT_EQ(value[0], -0.4f);

        if (c.bySwitch)
            matrix.SetParameter(550 + route, 0.0f);
        else
            matrix.SetParameterValue(route, 0.0f);
        // The source is marked again so that the block meets the negative value: -0.8 * 0 would be
        // -0.
        matrix.dynamicSources |= 1u << 5;
        Block();
        EXPECT_EQ(value[0], 0.0f);
        // EXPECT_EQ takes -0 and +0 as equal, so the sign bit needs its own check.
        EXPECT_FALSE(std::signbit(value[0]));
        EXPECT_EQ(matrix.currentValues[c.destination], 0.0f);

        // A starting voice and a change of current voice write it too.
        matrix.ClearVoice(6);
        matrix.PrepareVoice(6);
        matrix.SetCurrentVoice(-1);
        EXPECT_EQ(value[0], 0.0f);
        EXPECT_FALSE(std::signbit(value[0]));
        // Restores the switch, which the cases that silence by switch left off.
        matrix.SetParameter(550 + route, 1.0f);
        Block();
    }
}

} // namespace
} // namespace Brenvik::dsp
