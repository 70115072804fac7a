/*
 * Checks how a change of a parameter's mapping travels through the module tree: into a leaf's
 * record, through a container to a child or along parameter links, and through a cloner into each
 * clone and both of its spread copies. Each test applies the same exponential change and passes
 * the affected records to one helper. Changed flags are cleared beforehand where a test relies on
 * them, so that a raised flag can be put down to the remapping. Indexes outside a module's range
 * and unknown mapping types must leave the records as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/framework/FrameworkTestModules.h"
#include "engine/framework/ModuleCloner.h"
#include "engine/framework/ModuleContainer.h"
#include "engine/framework/ModuleSpreader.h"

namespace Brenvik::dsp
{
namespace
{

using testing::RecordingContainer;
using testing::RecordingUnit;

using MappingTools::kMappingExponential;

// The minimum is 2 rather than 0, so the normalized value at rest (0) and the real one (2) cannot
// be confused.
const MappingChange kExpChange{kMappingExponential, 2.0f, 20.0f, 3.0f, 0.5f, false};

// The record reads as a fresh exponential parameter resting at its minimum.
void ExpectRemapped(ModuleParam& record, const MappingChange& change, const std::string& where)
{
    // Failures are reported at lines inside this helper, so `where` is what identifies the record.
    EXPECT_EQ(record.kind, change.type) << where;
    EXPECT_FLOAT_EQ(record.minValue, change.min) << where;
    EXPECT_FLOAT_EQ(record.maxValue, change.max) << where;
    EXPECT_FLOAT_EQ(record.GetNormalizedValue(), 0.0f) << where;
    EXPECT_FLOAT_EQ(record.GetValue(), change.min) << where;
    EXPECT_EQ(record.mapping.flipped, change.reversed) << where;
    // The curve itself: half way is below the linear middle for k = 3.
    EXPECT_LT(record.ToValue(0.5f), 0.5f * (change.min + change.max)) << where;
}

TEST(ParameterMappingChangeTest, LeafRecordRestsAtItsNewMinimumAndIsMarkedChanged)
{
    RecordingUnit<3> unit("Unit");
    unit.SetParameter(1, 0.7f);
    // Parameter 1 was first moved to 0.7, so its later rest at 0 has to come from the remapping;
    // clearing the flags after that write does the same for the flag checks.
    unit.MarkParametersChanged(false);

    unit.ChangeParameterMapping(1, kExpChange);
    ExpectRemapped(unit.params[1], kExpChange, "leaf");
    EXPECT_EQ(unit.paramChanged[1], 1);
    EXPECT_EQ(unit.paramChanged[0], 0);
    EXPECT_TRUE(unit.anyParamChanged);

    // Reversed: the knob runs backwards from the new minimum's end.
    unit.ChangeParameterMapping(2, {1, -1.0f, 1.0f, 0.0f, 0.5f, true});
    EXPECT_TRUE(unit.params[2].mapping.flipped);
    // Normalized 0 gives the maximum 1 here, where an unreversed mapping would give -1.
    EXPECT_FLOAT_EQ(unit.params[2].ToValue(0.0f), 1.0f);

    // Beyond the records: nothing.
    unit.ChangeParameterMapping(3, kExpChange);
    EXPECT_EQ(unit.params.size(), 3u);

    // An unknown mapping type is the mapping factory's failure; the record
    // keeps what it had.
    EXPECT_THROW(unit.ChangeParameterMapping(0, {17, 0.0f, 1.0f, 0.0f, 0.0f, false}), CException);
    // Record 0 was not remapped earlier in this test, so Plain is the kind it started with.
    EXPECT_EQ(unit.params[0].kind, Plain);
}

using Pair = RecordingContainer<RecordingUnit<2>, RecordingUnit<3>>;

// Container indexes run through the children first: A's two parameters are 0 and 1, B's three are
// 2 to 4, and the container's own three are 5 to 7.
TEST(ParameterMappingChangeTest, ContainerRoutesToTheChildAndFollowsLinksOfItsOwnRecords)
{
    std::vector<ModuleParam> own;
    own.emplace_back("Own0");
    own.emplace_back("Own1");
    own.emplace_back("Own2");
    Pair pair("Pair", 0, 0, std::move(own), "A", "B");
    // Own0 (index 5) drives B's P1 (3) and Own1 (6), which drives A's P0 (0).
    pair.AddParameterLink(0, 3);
    // The first argument counts the own records from 0, while the second is a container index, so
    // 6 means Own1.
    pair.AddParameterLink(0, 6);
    pair.AddParameterLink(1, 0);

    // Index 4 lies past A's two parameters, so it becomes 4 - 2 = 2 inside B.
    pair.ChangeParameterMapping(4, kExpChange);
    ExpectRemapped(pair.Child<1>().params[2], kExpChange, "child B P2");
    EXPECT_EQ(pair.Child<1>().paramChanged[2], 1);
    EXPECT_FALSE(pair.anyParamChanged) << "a child's record is marked in the child";

    // One call has to change four records: Own0, then B's P1 and Own1 through its links, then A's
    // P0 through Own1's link.
    pair.ChangeParameterMapping(5, kExpChange);
    ExpectRemapped(pair.extraParams[0], kExpChange, "own 0");
    ExpectRemapped(pair.Child<1>().params[1], kExpChange, "linked B P1");
    ExpectRemapped(pair.extraParams[1], kExpChange, "linked own 1");
    ExpectRemapped(pair.Child<0>().params[0], kExpChange, "linked through own 1: A P0");
    EXPECT_EQ(pair.Child<0>().params[1].kind, Plain) << "unlinked records keep their mapping";
    EXPECT_EQ(pair.extraParams[2].kind, Plain);
    // The container's flags are indexed by own record, so 0 here stands for container index 5.
    EXPECT_EQ(pair.paramChanged[0], 1);
    EXPECT_EQ(pair.paramChanged[1], 1);
    EXPECT_EQ(pair.paramChanged[2], 0);
    EXPECT_TRUE(pair.anyParamChanged);

    pair.ChangeParameterMapping(8, kExpChange); // beyond the own records
    // 2 + 3 + 3 gives 8 parameters, which makes 8 the first index out of range.
    EXPECT_EQ(pair.GetParameterCount(), 8u);
}

// Two copies of a three-parameter unit; parameter 0 is spread.
class Spread : public ModuleSpreader<RecordingUnit<3>, 3, 1, 2>
{
public:
    Spread() : ModuleSpreader("", 4, 4, {SpreadTarget{0, 0}}, MakeLayout(), std::string("Copy")) {}

    // Both copies read inputs 0 and 1 but write to separate outputs, 0 and 1 for A, 2 and 3 for B.
    static Layout MakeLayout()
    {
        Layout layout;
        layout.inputsA = {0, 1};
        layout.inputsB = {0, 1};
        layout.outputsA = {0, 1};
        layout.outputsB = {2, 3};
        layout.amountInputs = {2};
        layout.globalInput = 3;
        return layout;
    }
};

TEST(ParameterMappingChangeTest, ClonerReachesEveryCloneAndBothSpreadCopies)
{
    ModuleCloner<Spread, 16, 0, 1> cloner("Voices", {MakeGaussianDispersion(1, 0.1f)});
    cloner.MarkParametersChanged(false);
    // Copy A's flags are cleared in each clone too, so the 1 expected in the loop below must come
    // from the remapping.
    for (uint32_t k = 0; k < 16; ++k)
        cloner.Clone(k).copyA.MarkParametersChanged(false);

    // Parameter 2 is neither spread (0) nor dispersed (1), so the records at each level must read
    // exactly the new minimum.
    cloner.ChangeParameterMapping(2, kExpChange);
    for (uint32_t k = 0; k < 16; ++k)
    {
        Spread& clone = cloner.Clone(k);
        const std::string where = "clone " + std::to_string(k);
        ExpectRemapped(clone.copyA.params[2], kExpChange, where + " copy A");
        ExpectRemapped(clone.copyB.params[2], kExpChange, where + " copy B");
        // The spreader holds a record of its own beside those of its copies, so one change has to
        // reach three records per clone.
        ExpectRemapped(clone.params[2], kExpChange, where + " spreader");
        EXPECT_EQ(clone.copyA.paramChanged[2], 1) << where;
    }
    ExpectRemapped(cloner.params[2], kExpChange, "exposed");
    EXPECT_EQ(cloner.paramChanged[2], 1);
    // GetParameter answers the normalized value, hence 0 and not the minimum 2.
    EXPECT_FLOAT_EQ(cloner.GetParameter(2), 0.0f);
    cloner.MarkParametersChanged(false);
    EXPECT_EQ(cloner.paramChanged[2], 0) << "the flag clears after the next block";

    // The spreader's own "SpreadAmount1" (3) lives in the spread module only.
    cloner.ChangeParameterMapping(3, kExpChange);
    ExpectRemapped(cloner.Clone(7).params[3], kExpChange, "spread amount");
    // The copies have only parameters 0 to 2, and remapping index 3 must not add a record to them.
    EXPECT_EQ(cloner.Clone(7).copyA.params.size(), 3u);

    // The seed record (index 6) exists only in the cloner.
    const float cloneValue = cloner.Clone(4).copyA.params[1].GetValue();
    cloner.ChangeParameterMapping(6, kExpChange);
    ExpectRemapped(cloner.params[6], kExpChange, "seed");
    // The value was read before the seed's remapping; equality shows that this clone's dispersed
    // parameter was not disturbed by it.
    EXPECT_FLOAT_EQ(cloner.Clone(4).copyA.params[1].GetValue(), cloneValue);
}

} // namespace
} // namespace Brenvik::dsp
