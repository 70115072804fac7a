/*
 * Checks the knob mapping holder from two sides: the numbers its conversions give, and what
 * happens to its curve when a holder is copied, moved or assigned. The conversion tests feed small
 * tables of holders and inputs through ToPlain and ToNormalized. The ownership tests compare the
 * address of the held curve with the holder's own bytes, because a pointer into another holder
 * could still return plausible numbers. Custom table curves are the exception, and there the
 * address must stay that of the shared table.
 */
#include "basictools/math/mapping/PotardMapping.h"
#include "basictools/math/mapping/TablePotardMapping.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <utility>

namespace Brenvik::MappingTools
{
namespace
{

// Takes the holder by value and returns it, which runs the move constructor, so holders built here
// have already been through a move.
PotardMapping WithRange(PotardMapping mapping, float min, float max, bool flipped = false)
{
    mapping.min = min;
    mapping.max = max;
    mapping.flipped = flipped;
    return mapping;
}

// The curve must live inside the holder itself for kinds 1 to 15.
bool PointsIntoItself(const PotardMapping& holder)
{
    // Compares raw addresses: an in-place curve lies between the holder's first byte and its size.
    // A table curve (kind 16) lies outside, so this check is not meant for it.
    const auto* curve = reinterpret_cast<const char*>(&holder.GetMapping());
    const auto* begin = reinterpret_cast<const char*>(&holder);
    return curve >= begin && curve < begin + sizeof(PotardMapping);
}

TEST(PotardMappingTest, DefaultIsLinearOverTheUnitRange)
{
    const PotardMapping mapping;
    EXPECT_EQ(mapping.GetKind(), 1);
    EXPECT_EQ(mapping.min, 0.0f);
    EXPECT_EQ(mapping.max, 1.0f);
    EXPECT_EQ(mapping.precision, -1);
    EXPECT_EQ(mapping.precisionFineTune, -1);
    EXPECT_FALSE(mapping.IsAbsolute());
    EXPECT_FALSE(mapping.flipped);
    EXPECT_TRUE(PointsIntoItself(mapping));
    EXPECT_FLOAT_EQ(mapping.ToPlain(0.3f), 0.3f);
    EXPECT_FLOAT_EQ(mapping.ToNormalized(0.3f), 0.3f);
}

// One conversion to try. The mapping is stored by value, so the conversion runs on a copy of the
// holder that was set up.
struct ConversionCase
{
    const char* name;
    PotardMapping mapping;
    bool toPlain; // ToPlain when true, ToNormalized otherwise
    float input;
    float expected;
    // Largest accepted difference; 0 demands the exact value.
    float tolerance;
};

TEST(PotardMappingTest, ConversionsApplyFlipClampAndRange)
{
    const PotardMapping wide = WithRange(PotardMapping(), 20.0f, 20000.0f);
    const PotardMapping flipped = WithRange(PotardMapping(), 0.0f, 10.0f, true);
    // min above max is a legal range: the plain value falls as the knob rises, so 0.25 gives 10 -
    // 2.5 = 7.5.
    const PotardMapping falling = WithRange(PotardMapping(), 10.0f, 0.0f);
    // A harmonic curve is absolute, so the 100 to 200 range must have no effect on its results.
    const PotardMapping harmonic = WithRange(PotardMapping(HarmonicMapping(8.0f)), 100.0f, 200.0f);
    const PotardMapping inverse =
        WithRange(PotardMapping(InversePotardMapping(10.0f, 1000.0f)), 10.0f, 1000.0f);
    // With min equal to max there is no span to divide by. The position inside the range then
    // counts as 0, which the reverse curve unmaps to 1 and the linear one to 0.
    const PotardMapping emptyReverse = WithRange(PotardMapping(ReversePotardMapping()), 5.0f, 5.0f);
    const PotardMapping emptyLinear = WithRange(PotardMapping(), 5.0f, 5.0f);

    // The wide middle is 20 + 0.5 * 19980 = 10010. Flipped back, 2.5 is a quarter of the way
    // through 0 to 10, and the flip turns it into 0.75. The inverse middle is the harmonic mean of
    // its ends, 2 / (1/10 + 1/1000) = 19.80198.
    const ConversionCase cases[] = {
        {"wide middle", wide, true, 0.5f, 10010.0f, 0},
        {"wide above range", wide, false, 30000.0f, 1.0f, 0},
        {"wide below range", wide, false, 10.0f, 0.0f, 0},
        {"knob above 1", wide, true, 1.5f, 20000.0f, 0},
        {"knob below 0", wide, true, -0.5f, 20.0f, 0},
        {"flipped bottom", flipped, true, 0.0f, 10.0f, 0},
        {"flipped back", flipped, false, 2.5f, 0.75f, 0},
        {"falling plain", falling, true, 0.25f, 7.5f, 0},
        {"falling back", falling, false, 7.5f, 0.25f, 0},
        {"falling clamps first", falling, false, 20.0f, 0.0f, 0},
        {"harmonic ignores range", harmonic, true, 1.0f, 8.0f, 0},
        {"harmonic above", harmonic, false, 16.0f, 1.0f, 0},
        {"harmonic below", harmonic, false, 0.1f, 0.0f, 0},
        {"inverse bottom", inverse, true, 0.0f, 1000.0f, 1e-3f},
        {"inverse top", inverse, true, 1.0f, 10.0f, 1e-4f},
        {"inverse middle", inverse, true, 0.5f, 19.80198f, 1e-3f},
        {"empty range unmaps 0", emptyReverse, false, 123.0f, 1.0f, 0},
        {"empty linear range", emptyLinear, false, 123.0f, 0.0f, 0},
    };
    for (const ConversionCase& c : cases)
    {
        const float got = c.toPlain ? c.mapping.ToPlain(c.input) : c.mapping.ToNormalized(c.input);
        EXPECT_NEAR(got, c.expected, c.tolerance) << c.name;
    }
}

// A plain value at the bottom of its range comes back as 0 itself, never -0:
// a host keeps the normalised value it is given, and a state writes it as text.
TEST(PotardMappingTest, TheBottomOfTheRangeIsPositiveZero)
{
    const float k = -1.0f;
    // A negative k makes the second argument negative too, about -1.58 here, so signs can cancel
    // or survive on the way to zero.
    const PotardMapping falling =
        WithRange(PotardMapping(ExponentialPotardMapping(k, 1.0f / (std::exp(k) - 1.0f))), 0.0f, 0.99f);
    const PotardMapping rising =
        WithRange(PotardMapping(ExponentialPotardMapping(3.0f, 1.0f / (std::exp(3.0f) - 1.0f))), 0.0f, 1.0f);
    const PotardMapping flipped = WithRange(PotardMapping(), 0.0f, 10.0f, /*flipped=*/true);
    const std::pair<const char*, float> cases[] = {
        {"falling curve's bottom", falling.ToNormalized(0.0f)},
        {"falling curve below its range", falling.ToNormalized(-1.0f)},
        {"falling curve's bottom taken from its plain value", falling.ToNormalized(falling.ToPlain(0.0f))},
        {"rising curve's bottom", rising.ToNormalized(0.0f)},
        {"flipped top", flipped.ToNormalized(10.0f)},
    };
    for (const auto& [name, normalised] : cases)
    {
        // 0 and -0 compare equal, so this line alone would accept either; the sign bit check below
        // tells them apart.
        EXPECT_EQ(normalised, 0.0f) << name;
        EXPECT_FALSE(std::signbit(normalised)) << name;
    }
}

// Covers copy construction and copy assignment together. The source lives on the heap so that it
// can be destroyed before the copies are inspected.
TEST(PotardMappingTest, CopyTakesEverythingAndOwnsItsCurve)
{
    auto source = std::make_unique<PotardMapping>(ExponentialPotardMapping(6.0f, 0.25f));
    source->min = 20.0f;
    source->max = 2000.0f;
    source->precision = 2;
    source->precisionFineTune = 4;
    source->flipped = true;

    const PotardMapping constructed(*source);
    // Starts out with an absolute curve, so a flag left over from before the assignment would show
    // up in the checks below.
    PotardMapping assigned(HarmonicMapping(8.0f));
    ASSERT_TRUE(assigned.IsAbsolute());
    assigned = *source;
    // Taken while the source still exists, as the reference for both copies.
    const float expected = source->ToPlain(0.3f);
    source.reset(); // a copy must not reach into the source's storage

    for (const PotardMapping* copy : {&constructed, static_cast<const PotardMapping*>(&assigned)})
    {
        EXPECT_EQ(copy->GetKind(), 5);
        EXPECT_TRUE(PointsIntoItself(*copy));
        EXPECT_EQ(copy->GetMapping().GetFirstParameter(), 6.0f);
        EXPECT_EQ(copy->min, 20.0f);
        EXPECT_EQ(copy->max, 2000.0f);
        EXPECT_EQ(copy->precision, 2);
        EXPECT_EQ(copy->precisionFineTune, 4);
        EXPECT_TRUE(copy->flipped);
        EXPECT_FALSE(copy->IsAbsolute());
        EXPECT_EQ(copy->ToPlain(0.3f), expected);
    }
}

// The absolute flag belongs to the held curve, so it has to follow each assignment: true for the
// harmonic curve, false once the reverse curve replaces it.
TEST(PotardMappingTest, AssignmentRecomputesAbsoluteAndSurvivesSelfAssignment)
{
    PotardMapping mapping(HarmonicMapping(4.0f));
    mapping.min = 3.0f;
    const PotardMapping& alias = mapping;
    // Source and target are the same object here; curve, flag and range must all come through
    // unchanged.
    mapping = alias;
    EXPECT_EQ(mapping.GetKind(), 12);
    EXPECT_TRUE(mapping.IsAbsolute());
    EXPECT_TRUE(PointsIntoItself(mapping));
    EXPECT_EQ(mapping.min, 3.0f);

    mapping = PotardMapping(ReversePotardMapping());
    EXPECT_EQ(mapping.GetKind(), 2);
    EXPECT_FALSE(mapping.IsAbsolute());
    EXPECT_TRUE(PointsIntoItself(mapping));
}

// A moved-from holder stays usable: its curve falls back to linear, while range, precisions and
// flags keep their values. Reading the source after the move is therefore intended.
TEST(PotardMappingTest, MoveLeavesTheSourceLinearWithItsRange)
{
    PotardMapping source(SemiToneToFreqMapping(440.0f, 12.0f, 1.0f / 12.0f, 1.0f / 440.0f, 1.0f / 12.0f));
    source.min = 1.0f;
    source.max = 2.0f;
    source.precision = 3;
    source.flipped = true;

    PotardMapping assigned;
    assigned = std::move(source);
    EXPECT_EQ(assigned.GetKind(), 15);
    EXPECT_TRUE(assigned.IsAbsolute());
    EXPECT_TRUE(PointsIntoItself(assigned));
    // 12 steps above 440 are one octave: 2^(1 * 12 / 12) * 440 = 880.
    EXPECT_FLOAT_EQ(assigned.Map(1.0f), 880.0f);

    EXPECT_EQ(source.GetKind(), 1);
    EXPECT_FALSE(source.IsAbsolute());
    EXPECT_TRUE(PointsIntoItself(source));
    EXPECT_EQ(source.min, 1.0f);
    EXPECT_EQ(source.max, 2.0f);
    EXPECT_EQ(source.precision, 3);
    EXPECT_TRUE(source.flipped);

    PotardMapping constructed(std::move(assigned));
    EXPECT_EQ(constructed.GetKind(), 15);
    EXPECT_TRUE(PointsIntoItself(constructed));
    EXPECT_EQ(assigned.GetKind(), 1);

    PotardMapping& self = constructed;
    // Resetting the source to linear after a self-move would wipe out the curve just kept, so the
    // kind must still be 15.
    constructed = std::move(self);
    EXPECT_EQ(constructed.GetKind(), 15);
}

TEST(PotardMappingTest, TableHoldersShareTheCustomCurve)
{
    // Declared before the holders, so it is destroyed after them; they keep only its address.
    const TablePotardMapping table({0.0f, 10.0f, 100.0f});
    PotardMapping first(table);
    EXPECT_EQ(first.GetKind(), 16);
    EXPECT_TRUE(first.IsAbsolute());
    EXPECT_EQ(&first.GetMapping(), &table);

    const PotardMapping copy(first);
    PotardMapping assigned;
    assigned = first;
    EXPECT_EQ(&copy.GetMapping(), &table);
    EXPECT_EQ(&assigned.GetMapping(), &table);
    EXPECT_TRUE(assigned.IsAbsolute());
    // 0.75 lies halfway between the second and third entries, so the result is (10 + 100) / 2 =
    // 55.
    EXPECT_FLOAT_EQ(assigned.ToPlain(0.75f), 55.0f);
    EXPECT_EQ(assigned.ToNormalized(150.0f), 1.0f); // +infinity from the table, clamped

    const PotardMapping moved(std::move(first));
    EXPECT_EQ(&moved.GetMapping(), &table);
    // The moved-from holder drops the table and goes back to a linear curve of its own.
    EXPECT_EQ(first.GetKind(), 1);
    EXPECT_TRUE(PointsIntoItself(first));
}

TEST(PotardMappingTest, AssignKindReplacesOnlyTheCurve)
{
    // Curve, range, flip and precision all differ from the source's, so anything copied besides
    // the curve would be noticed.
    PotardMapping target = WithRange(PotardMapping(HarmonicMapping(8.0f)), 5.0f, 9.0f, true);
    target.precision = 1;
    const PotardMapping source = WithRange(PotardMapping(InversePotardMapping(2.0f, 20.0f)), 0.0f, 1.0f);
    target.AssignKind(source);
    EXPECT_EQ(target.GetKind(), 14);
    EXPECT_TRUE(PointsIntoItself(target));
    // Changes from true to false, since the flag goes with the curve and not with the settings
    // that stay.
    EXPECT_FALSE(target.IsAbsolute());
    EXPECT_EQ(target.GetMapping().GetFirstParameter(), 2.0f);
    EXPECT_EQ(target.GetMapping().GetSecondParameter(), 20.0f);
    EXPECT_EQ(target.min, 5.0f);
    EXPECT_EQ(target.max, 9.0f);
    EXPECT_EQ(target.precision, 1);
    EXPECT_TRUE(target.flipped);
}

} // namespace
} // namespace Brenvik::MappingTools
