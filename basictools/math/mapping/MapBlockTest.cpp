/*
 * Checks that mapping a buffer in place agrees with mapping each value on its own. A shared list
 * supplies the curves, each marked by whether its block form works in groups of four or runs the
 * per-value loop. One test sweeps that list over the whole travel, and another uses it to see
 * which trailing values are changed. Two smaller tests pin exact results at special points and the
 * identity curve. The buffers are aligned to 16 bytes.
 */
#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace Brenvik::MappingTools
{
namespace
{

// Picks the factor that makes (e^(k x) - 1) * c reach 1 at x = 1. k must not be 0, which would
// divide by zero.
float BlockExpFactor(float k)
{
    return 1.0f / (std::exp(k) - 1.0f);
}

struct BlockCase
{
    std::string name;
    PotardMapping curve;
    bool fourLane; // false: the per-value default form
};

// The flag must match the curve's MapBlock: a curve that gains or loses a four-lane form needs its
// flag changed here, or the tail test fails.
std::vector<BlockCase> AllCurves(const TablePotardMapping& table)
{
    return {
        {"reverse", PotardMapping(ReversePotardMapping()), true},
        {"power 0.3", PotardMapping(PolynomialPotardMapping(0.3f)), true},
        {"power 5", PotardMapping(PolynomialPotardMapping(5.0f)), true},
        {"inverse power 3", PotardMapping(InvPolynomialPotardMapping(3.0f)), true},
        {"inverse power 0.5", PotardMapping(InvPolynomialPotardMapping(0.5f)), true},
        {"exponential 6", PotardMapping(ExponentialPotardMapping(6.0f, BlockExpFactor(6.0f))), true},
        {"exponential -3", PotardMapping(ExponentialPotardMapping(-3.0f, BlockExpFactor(-3.0f))), true},
        {"PotA", PotardMapping(ExponentialPotardMapping(4.429489f, 0.012064393f)), true},
        {"bipolar exponential 3", PotardMapping(BipolarExpPotardMapping(3.0f, BlockExpFactor(3.0f))), true},
        {"bipolar exponential -4.5", PotardMapping(BipolarExpPotardMapping(-4.5f, BlockExpFactor(-4.5f))),
         true},
        {"centre 0.25 power 3", PotardMapping(BipolarVariableCenterInvPowPotardMapping(3.0f, 0.25f)), true},
        {"centre 0.7 power 0.5", PotardMapping(BipolarVariableCenterInvPowPotardMapping(0.5f, 0.7f)), true},
        {"harmonic 8", PotardMapping(HarmonicMapping(8.0f)), true},
        {"table", PotardMapping(table), true},
        {"bipolar power 3", PotardMapping(BipolarPolynomialPotardMapping(3.0f)), false},
        {"envelope time", PotardMapping(EnveloppeTimeMapping()), false},
        {"mixer time", PotardMapping(MixerTimeMapping()), false},
        {"vu meter", PotardMapping(VuMeterMapping()), false},
        {"piecewise", PotardMapping(PiecewiseLinearPotardMapping(0.5f)), false},
        {"inverse", PotardMapping(InversePotardMapping(10.0f, 1000.0f)), false},
        {"semitones",
         PotardMapping(SemiToneToFreqMapping(440.0f, 12.0f, 1.0f / 12.0f, 1.0f / 440.0f, 1.0f / 12.0f)),
         false},
    };
}

TEST(MapBlockTest, BlockAgreesWithMapOverTheWholeTravel)
{
    const TablePotardMapping table({20.0f, 50.0f, 400.0f, 2000.0f, 20000.0f});
    // Even steps plus the branch points: the middle and the two centres.
    alignas(16) float positions[1024];
    for (int i = 0; i < 1024; ++i)
        positions[i] = static_cast<float>(i) / 1023.0f;
    // These replace three of the even steps, because i / 1023 never hits them exactly: 0.5 falls
    // between steps 511 and 512.
    positions[1] = 0.5f;
    positions[2] = 0.25f;
    positions[3] = 0.7f;

    alignas(16) float values[1024];
    for (const BlockCase& c : AllCurves(table))
    {
        std::copy(std::begin(positions), std::end(positions), values);
        c.curve.MapBlock(values, 1024);
        for (int i = 0; i < 1024; ++i)
        {
            // Read from positions, since MapBlock has already overwritten values.
            const float x = positions[i];
            const float expected = c.curve.Map(x);
            // The tolerance is absolute up to 1 and relative above it, so a harmonic result of 8
            // may be off by 32 epsilons.
            ASSERT_NEAR(values[i], expected, 4 * FLT_EPSILON * std::max(1.0f, std::fabs(expected)))
                << c.name << " at " << x;
        }
    }
}

// Equality leaves no tolerance, so a four-lane pow or exp that lands one step away from the end
// value fails here even though the sweep would accept it.
TEST(MapBlockTest, EndPointsAreExact)
{
    struct Case
    {
        const char* name;
        PotardMapping curve;
        float x;
        float expected;
    };
    const Case cases[] = {
        {"power at 0", PotardMapping(PolynomialPotardMapping(3.0f)), 0.0f, 0.0f},
        {"power at 1", PotardMapping(PolynomialPotardMapping(3.0f)), 1.0f, 1.0f},
        {"inverse power at 1", PotardMapping(InvPolynomialPotardMapping(3.0f)), 1.0f, 1.0f},
        {"inverse power at 0", PotardMapping(InvPolynomialPotardMapping(3.0f)), 0.0f, 0.0f},
        {"centre curve at 0", PotardMapping(BipolarVariableCenterInvPowPotardMapping(3.0f, 0.25f)), 0.0f,
         0.0f},
        {"centre curve at 1", PotardMapping(BipolarVariableCenterInvPowPotardMapping(3.0f, 0.25f)), 1.0f,
         1.0f},
        {"bipolar exponential middle", PotardMapping(BipolarExpPotardMapping(3.0f, BlockExpFactor(3.0f))),
         0.5f, 0.5f},
        {"harmonic middle", PotardMapping(HarmonicMapping(8.0f)), 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Four equal lanes make one full group; with fewer values a four-lane form would change
        // nothing.
        alignas(16) float values[4] = {c.x, c.x, c.x, c.x};
        c.curve.MapBlock(values, 4);
        for (float value : values)
            EXPECT_EQ(value, c.expected) << c.name;
    }
}

TEST(MapBlockTest, FourLaneFormsLeaveTheTailAndDefaultFormsMapIt)
{
    const TablePotardMapping table({0.0f, 10.0f, 100.0f});
    // Six values make one full group of four and a tail of two.
    const float input[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.7f};
    for (const BlockCase& c : AllCurves(table))
    {
        alignas(16) float values[6];
        std::copy(std::begin(input), std::end(input), values);
        c.curve.MapBlock(values, 6);
        for (int i = 0; i < 6; ++i)
        {
            const float expected = (i < 4 || !c.fourLane) ? c.curve.Map(input[i]) : input[i];
            EXPECT_NEAR(values[i], expected, 4 * FLT_EPSILON * std::max(1.0f, std::fabs(expected)))
                << c.name << " value " << i;
        }

        // The first pass changed the buffer in place, so it has to be refilled.
        std::copy(std::begin(input), std::end(input), values);
        c.curve.MapBlock(values, 3);
        for (int i = 0; i < 6; ++i)
        {
            // Three values do not fill a group, so a four-lane form leaves them alone while a
            // default form maps them. Values 3 to 5 lie past count and must stay untouched in
            // both.
            const float expected = (i < 3 && !c.fourLane) ? c.curve.Map(input[i]) : input[i];
            // Exact equality holds because the default form calls Map on the same input, and the
            // other values are plain copies.
            EXPECT_EQ(values[i], expected) << c.name << " short block, value " << i;
        }
    }
}

TEST(MapBlockTest, LinearBlockIsIdentity)
{
    alignas(16) float values[8] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 1.0f, 2.0f};
    const PotardMapping linear;
    linear.MapBlock(values, 8);
    EXPECT_EQ(values[3], 0.3f);
    // 2 lies outside the travel and must come back unclamped.
    EXPECT_EQ(values[7], 2.0f);
}

} // namespace
} // namespace Brenvik::MappingTools
