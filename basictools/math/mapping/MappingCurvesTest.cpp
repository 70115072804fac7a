/*
 * Checks the curves one value at a time: known points in both directions, symmetry about the
 * middle, and Map followed by Unmap returning to the start. These tests go through PotardMapping,
 * the holder, while the last one builds InversePotardMapping directly to see which ranges its
 * constructor accepts and what error text the others give. Each test loops over a table, so
 * covering another curve or range means adding a row. Failure messages carry the row's name, the
 * curve's first parameter or the range.
 */
#include "basictools/CException.h"
#include "basictools/math/mapping/PotardMapping.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

namespace Brenvik::MappingTools
{
namespace
{

// Scales (e^(k x) - 1) so that it ends at 1. A negative k works too: k = -3 gives a factor of
// about -1.052, and the product of two negative terms rises from 0 to 1.
float ExpFactor(float k)
{
    return 1.0f / (std::exp(k) - 1.0f);
}

// One expected result at one point, in either direction.
struct PointCase
{
    const char* name;
    PotardMapping curve;
    bool forward; // Map when true, Unmap otherwise
    float input;
    float expected;
    // Absolute, and 0 demands an exact match. The first table points use 1e-9 because an epsilon
    // would be coarse against a value such as 0.000275.
    float tolerance;
};

TEST(MappingCurvesTest, KnownPoints)
{
    // Here the factor is given as a number instead of coming from ExpFactor, and the row at 1
    // allows 2 epsilons for it. At the middle the curve has reached only about 0.0984.
    const PotardMapping potA(ExponentialPotardMapping(4.429489f, 0.012064393f));
    const PotardMapping bvc(BipolarVariableCenterInvPowPotardMapping(3.0f, 0.25f));
    const PotardMapping envelope{EnveloppeTimeMapping()};
    const PotardMapping mixer{MixerTimeMapping()};
    const PotardMapping vu{VuMeterMapping()};
    const PotardMapping harmonic(HarmonicMapping(8.0f));
    const PotardMapping piecewise(PiecewiseLinearPotardMapping(0.5f));
    const PotardMapping inverse(InversePotardMapping(10.0f, 1000.0f));
    // 24 semitones are two octaves, so a base of 1 gives 2 in the middle and 4 at the top. The
    // fourth and fifth arguments are the reciprocals of the first two and must change with them.
    const PotardMapping semitones(SemiToneToFreqMapping(1.0f, 24.0f, 1.0f / 12.0f, 1.0f, 1.0f / 24.0f));
    constexpr float e = FLT_EPSILON;

    // The expected values can be worked out by hand. Bipolar power 2 at 0.75 is 0.5 + 0.5 * 0.5^2
    // = 0.625, and 0.25 mirrors it to 0.375. Harmonic 8 takes 1/4 back to (4 - 8) / (2 - 16) =
    // 0.2857143, and 4 back to 3 / 14 + 0.5. The VU curve's two directions do not undo each other:
    // Unmap takes 1/3 to 0.5, but Map takes 0.5 to 0, and the round-trip table below has no row
    // for it.
    const PointCase cases[] = {
        {"linear", PotardMapping(), true, 0.3f, 0.3f, 0},
        {"reverse", PotardMapping(ReversePotardMapping()), true, 0.2f, 0.8f, e},
        {"reverse unmap", PotardMapping(ReversePotardMapping()), false, 0.8f, 0.2f, e},
        {"power 2", PotardMapping(PolynomialPotardMapping(2.0f)), true, 0.5f, 0.25f, e},
        {"power 2 unmap", PotardMapping(PolynomialPotardMapping(2.0f)), false, 0.25f, 0.5f, e},
        {"inverse power 2", PotardMapping(InvPolynomialPotardMapping(2.0f)), true, 0.5f, 0.75f, e},
        {"bipolar power 2 up", PotardMapping(BipolarPolynomialPotardMapping(2.0f)), true, 0.75f, 0.625f, e},
        {"bipolar power 2 down", PotardMapping(BipolarPolynomialPotardMapping(2.0f)), true, 0.25f, 0.375f, e},
        {"PotA at 0", potA, true, 0.0f, 0.0f, 0},
        {"PotA at 1", potA, true, 1.0f, 1.0f, 2 * e},
        {"PotA at 0.5", potA, true, 0.5f, 0.0984f, 1e-4f},
        {"centre 0.25 power 3", bvc, true, 0.25f, 0.25f, e},
        {"centre 0.25 power 0.5", PotardMapping(BipolarVariableCenterInvPowPotardMapping(0.5f, 0.25f)), true,
         0.25f, 0.25f, e},
        {"centre 0.25 at 1", bvc, true, 1.0f, 1.0f, e},
        {"envelope first step", envelope, true, 0.05f, 0.00027507564f, 1e-9f},
        {"envelope last half step", envelope, true, 0.975f, (0.6857886f + 1.0f) / 2.0f, 4 * e},
        {"envelope below", envelope, true, -1.0f, 0.0f, 0},
        {"envelope above", envelope, true, 2.0f, 1.0f, 0},
        {"envelope unmap top", envelope, false, 1.5f, 1.0f, 0},
        {"envelope unmap bottom", envelope, false, -0.5f, 0.0f, 0},
        {"mixer first step", mixer, true, 1.0f / 9.0f, 0.0014065391f, 1e-9f},
        {"mixer unmap point 8", mixer, false, 0.55262184f, 8.0f / 9.0f, e},
        {"mixer below", mixer, true, -0.1f, 0.0f, 0},
        {"vu unmap 0", vu, false, 0.0f, 0.0f, e},
        {"vu unmap 1/3", vu, false, 1.0f / 3.0f, 0.5f, 4 * e},
        {"vu unmap 1/2", vu, false, 0.5f, 0.7f, 4 * e},
        {"vu unmap 2/3", vu, false, 2.0f / 3.0f, 0.85f, 4 * e},
        {"vu unmap 5/6", vu, false, 5.0f / 6.0f, 0.925f, 4 * e},
        {"vu unmap 1", vu, false, 1.0f, 0.95f, 4 * e},
        {"vu unmap 7/6", vu, false, 7.0f / 6.0f, 1.0f, 4 * e},
        {"vu unmap 2", vu, false, 2.0f, 1.0f, 0},
        {"vu map middle", vu, true, 0.5f, 0.0f, 0},
        {"vu map 1", vu, true, 1.0f, 1.0f, 0},
        {"harmonic 0", harmonic, true, 0.0f, 0.125f, e},
        {"harmonic middle", harmonic, true, 0.5f, 1.0f, 0},
        {"harmonic 1", harmonic, true, 1.0f, 8.0f, 0},
        {"harmonic unmap 1/4", harmonic, false, 0.25f, 0.2857143f, e},
        {"harmonic unmap 4", harmonic, false, 4.0f, 0.71428573f, e},
        {"harmonic unmap 1", harmonic, false, 1.0f, 0.5f, 0},
        {"piecewise 3/8", piecewise, true, 0.375f, 0.25f, e},
        {"piecewise break", piecewise, true, 0.75f, 0.5f, e},
        {"piecewise 1", piecewise, true, 1.0f, 1.0f, 0},
        {"piecewise unmap 3/4", piecewise, false, 0.75f, 0.875f, e},
        {"piecewise unmap clamps high", piecewise, false, 2.0f, 1.0f, 0},
        {"piecewise unmap clamps low", piecewise, false, -1.0f, 0.0f, 0},
        {"inverse at 0", inverse, true, 0.0f, 1.0f, e},
        {"inverse at 1", inverse, true, 1.0f, 0.0f, e},
        {"semitones middle", semitones, true, 0.5f, 2.0f, 2 * e},
        {"semitones top", semitones, true, 1.0f, 4.0f, 4 * e},
        {"semitones unmap 2", semitones, false, 2.0f, 0.5f, e},
    };
    for (const PointCase& c : cases)
    {
        const float got = c.forward ? c.curve.Map(c.input) : c.curve.Unmap(c.input);
        EXPECT_NEAR(got, c.expected, c.tolerance) << c.name;
    }
}

// The two halves of a bipolar curve are the same shape turned about (0.5, 0.5), so Map(1 - x) must
// equal 1 - Map(x).
TEST(MappingCurvesTest, BipolarCurvesArePointSymmetricAboutTheMiddle)
{
    // These curves carry no name, so failures print the first parameter; keep it different in each
    // row.
    const PotardMapping curves[] = {
        PotardMapping(BipolarExpPotardMapping(3.0f, ExpFactor(3.0f))),
        PotardMapping(BipolarExpPotardMapping(-4.5f, ExpFactor(-4.5f))),
        PotardMapping(BipolarPolynomialPotardMapping(3.0f)),
        PotardMapping(BipolarPolynomialPotardMapping(0.5f)),
    };
    for (const PotardMapping& curve : curves)
    {
        EXPECT_FLOAT_EQ(curve.Map(0.5f), 0.5f) << curve.GetMapping().GetFirstParameter();
        EXPECT_NEAR(curve.Map(0.0f), 0.0f, 2 * FLT_EPSILON) << curve.GetMapping().GetFirstParameter();
        EXPECT_NEAR(curve.Map(1.0f), 1.0f, 2 * FLT_EPSILON) << curve.GetMapping().GetFirstParameter();
        for (int i = 0; i <= 64; ++i)
        {
            // Steps of 1/128 are exact in a float, and so is 1 - x, so the inputs add no rounding
            // of their own. i = 64 reaches the middle, and 1 - x covers the upper half.
            const float x = static_cast<float>(i) / 128.0f;
            EXPECT_NEAR(curve.Map(1.0f - x), 1.0f - curve.Map(x), 4 * FLT_EPSILON)
                << curve.GetMapping().GetFirstParameter() << " at " << x;
        }
    }
}

// A curve and the stretch of the travel over which Unmap must recover x.
struct RoundTripCase
{
    const char* name;
    PotardMapping curve;
    // Where a curve is nearly flat its inverse cannot recover x; the range
    // keeps to where the slope is not tiny.
    float from;
    float to;
};

TEST(MappingCurvesTest, UnmapInvertsMapWithinAFewUlps)
{
    // Inverse power 3 stops at 0.9 because its slope, 3 * (1 - x)^2, is down to 0.03 there and
    // reaches 0 at 1. Power 5 is just as flat at 0 but keeps the full range, since floats are far
    // finer near 0 than near 1. The range -20..-10 covers the reciprocal curve with both ends
    // negative.
    const RoundTripCase cases[] = {
        {"linear", PotardMapping(), 0, 1},
        {"reverse", PotardMapping(ReversePotardMapping()), 0, 1},
        {"power 5", PotardMapping(PolynomialPotardMapping(5.0f)), 0, 1},
        {"power 0.3", PotardMapping(PolynomialPotardMapping(0.3f)), 0, 1},
        {"inverse power 3", PotardMapping(InvPolynomialPotardMapping(3.0f)), 0, 0.9f},
        {"exponential 6", PotardMapping(ExponentialPotardMapping(6.0f, ExpFactor(6.0f))), 0, 1},
        {"exponential -3", PotardMapping(ExponentialPotardMapping(-3.0f, ExpFactor(-3.0f))), 0, 1},
        {"PotA", PotardMapping(ExponentialPotardMapping(4.429489f, 0.012064393f)), 0, 1},
        {"bipolar exponential 3", PotardMapping(BipolarExpPotardMapping(3.0f, ExpFactor(3.0f))), 0, 1},
        {"bipolar exponential -4.5", PotardMapping(BipolarExpPotardMapping(-4.5f, ExpFactor(-4.5f))), 0, 1},
        {"bipolar power 0.5", PotardMapping(BipolarPolynomialPotardMapping(0.5f)), 0, 1},
        {"centre 0.25 power 3", PotardMapping(BipolarVariableCenterInvPowPotardMapping(3.0f, 0.25f)), 0,
         0.9f},
        {"envelope time", PotardMapping(EnveloppeTimeMapping()), 0, 1},
        {"mixer time", PotardMapping(MixerTimeMapping()), 0, 1},
        {"harmonic 8", PotardMapping(HarmonicMapping(8.0f)), 0, 1},
        {"piecewise 0.3", PotardMapping(PiecewiseLinearPotardMapping(0.3f)), 0, 1},
        {"inverse 10..1000", PotardMapping(InversePotardMapping(10.0f, 1000.0f)), 0, 1},
        {"inverse -20..-10", PotardMapping(InversePotardMapping(-20.0f, -10.0f)), 0, 1},
        {"semitones 440, 12",
         PotardMapping(SemiToneToFreqMapping(440.0f, 12.0f, 1.0f / 12.0f, 1.0f / 440.0f, 1.0f / 12.0f)), 0,
         1},
    };
    for (const RoundTripCase& c : cases)
    {
        for (int i = 0; i <= 1000; ++i)
        {
            const float x = c.from + (c.to - c.from) * static_cast<float>(i) / 1000.0f;
            // The limit is absolute, about 9.5e-7. ASSERT leaves the test at the first miss, so
            // one bad curve does not flood the log, but the curves after it are not run.
            ASSERT_NEAR(c.curve.Unmap(c.curve.Map(x)), x, 8 * FLT_EPSILON) << c.name << " at " << x;
        }
    }
}

TEST(MappingCurvesTest, InverseRangeIsChecked)
{
    struct Case
    {
        float low;
        float high;
        const char* error; // nullptr: accepted
    };
    // A zero at either end counts as crossing, and NaN fails the same sign check. Equal ends fail
    // the order check, as does -10..-1000, which has one sign but runs downwards. The expected
    // text joins message, location and number, so changing any of them in the constructor breaks
    // these rows.
    const Case cases[] = {
        {-5.0f, 5.0f,
         "Inverse Mapping range should not cross 0 value(basictools/math/mapping/InversePotardMapping:28)"},
        {0.0f, 5.0f,
         "Inverse Mapping range should not cross 0 value(basictools/math/mapping/InversePotardMapping:28)"},
        {-5.0f, 0.0f,
         "Inverse Mapping range should not cross 0 value(basictools/math/mapping/InversePotardMapping:28)"},
        {NAN, 5.0f,
         "Inverse Mapping range should not cross 0 value(basictools/math/mapping/InversePotardMapping:28)"},
        {5.0f, 1.0f,
         "Max value must be bigger than min value(basictools/math/mapping/InversePotardMapping:31)"},
        {5.0f, 5.0f,
         "Max value must be bigger than min value(basictools/math/mapping/InversePotardMapping:31)"},
        {-10.0f, -1000.0f,
         "Max value must be bigger than min value(basictools/math/mapping/InversePotardMapping:31)"},
        {-1000.0f, -10.0f, nullptr},
        {10.0f, 1000.0f, nullptr},
    };
    for (const Case& c : cases)
    {
        std::string error;
        try
        {
            const InversePotardMapping curve(c.low, c.high);
            // Reached only when the constructor accepts the range. The getters must return the
            // ends as given, not their reciprocals.
            EXPECT_EQ(curve.GetFirstParameter(), c.low);
            EXPECT_EQ(curve.GetSecondParameter(), c.high);
        }
        catch (const CException& exception)
        {
            error = exception.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "") << c.low << ".." << c.high;
    }
}

} // namespace
} // namespace Brenvik::MappingTools
