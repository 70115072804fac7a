/*
 * Sets up macro mappings through the rig, runs the manager's fit and checks the parameters it
 * leaves behind. A fit moves a macro so that the mapping's curve, scaled to its range, gives the
 * mapping's total. Curve and Range write the inputs of one mapping, Fit runs the manager, and the
 * tests then read back the macro, the amount, the curve points and the audio snapshot. Inputs have
 * to be written before Fit, since each expectation is the result of that one call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "wrapperlib/src/core/Macros/MappingSnapshot.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/MappingRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;

class ParamMappingMgrFitTest : public fixture::MacroRigTest
{
protected:
    // Mapping m's curve: the points given, segments active segments.
    void Curve(uint32_t m, int32_t segments, const std::vector<float>& x, const std::vector<float>& y)
    {
        // The half step puts the value in the middle of an item, so truncation cannot drop to the
        // item below. With three positions, one segment gives 1.5 / 3 = 0.5, and 0.5 * 3 truncates
        // back to 1.
        Set(M::kIds.Steps(m), (static_cast<float>(segments) + 0.5f) / 3.0f);
        for (uint32_t k = 0; k < x.size(); ++k)
        {
            Set(M::kIds.Position(m, k), x[k]);
            Set(M::kIds.Level(m, k), y[k]);
        }
    }
    void Range(uint32_t m, float total, float min, float max)
    {
        Set(M::kIds.Total(m), total);
        Set(M::kIds.Min(m), min);
        Set(M::kIds.Max(m), max);
    }
    void Fit(int32_t macroIndex, uint64_t position)
    {
        OnMessageThread([&] { manager->FitMappingToTarget(macroIndex, position); });
    }
};

TEST_F(ParamMappingMgrFitTest, SingleTargetPutsTheMacroWhereTheCurveGivesTheTarget)
{
    struct Case
    {
        const char* label;
        float total, min, max;
        int32_t segments;
        std::vector<float> x, y;
        float amount;
        float macro;
    };
    // The amount follows (max + 1 - min) / 2, so 0.2 to 0.6 gives 0.7. In the second segment case,
    // level 0.6 lies halfway from 0.2 to 1.0, hence halfway from 0.5 to 1.0, at 0.75. A flat
    // segment gives its start position.
    const Case cases[] = {
        {"identity", 0.25f, 0.0f, 1.0f, 1, {0.0f, 1.0f}, {0.0f, 1.0f}, 1.0f, 0.25f},
        {"within a narrower range", 0.4f, 0.2f, 0.6f, 1, {0.0f, 1.0f}, {0.0f, 1.0f}, 0.7f, 0.5f},
        {"minimum equal to maximum", 0.4f, 0.4f, 0.4f, 1, {0.0f, 1.0f}, {0.0f, 1.0f}, 0.5f, 1.0f},
        {"flat segment at the value", 0.5f, 0.0f, 1.0f, 1, {0.3f, 0.8f}, {0.5f, 0.5f}, 1.0f, 0.3f},
        {"second segment", 0.6f, 0.0f, 1.0f, 2, {0.0f, 0.5f, 1.0f}, {0.0f, 0.2f, 1.0f}, 1.0f, 0.75f},
        // Nothing reaches the value: the macro stays where it was.
        {"unreachable", 0.9f, 0.0f, 1.0f, 1, {0.0f, 1.0f}, {0.0f, 0.2f}, 1.0f, 0.6f},
    };
    MapTo(M::kMacro1, 0, M::kCutoff);
    for (const Case& c : cases)
    {
        // Restarts each case from 0.6, which the unreachable case must find unchanged although its
        // amount is still refitted.
        Set(M::kMacro1, 0.6f);
        Curve(0, c.segments, c.x, c.y);
        Range(0, c.total, c.min, c.max);
        Fit(0, 0);
        EXPECT_FLOAT_EQ(Value(M::kIds.Amount(0)), c.amount) << c.label;
        EXPECT_FLOAT_EQ(Value(M::kMacro1), c.macro) << c.label;
    }
}

TEST_F(ParamMappingMgrFitTest, TargetKeepsItsValueAndTheAudioSideSeesTheRefit)
{
    MapTo(M::kMacro1, 0, M::kCutoff);
    Curve(0, 1, {0.0f, 1.0f}, {0.0f, 1.0f});
    Range(0, 0.4f, 0.2f, 0.6f);
    Fit(0, 0);
    EXPECT_FLOAT_EQ(Value(M::kMacro1), 0.5f);
    EXPECT_NEAR(Value(M::kCutoff), 0.4f, 1e-6f);

    const ParamMappingMgr::SnapshotReader snapshot(*manager);
    ASSERT_TRUE(snapshot);
    bool seen = false;
    for (size_t r = 0; r < snapshot->records.size(); ++r)
    {
        if (snapshot->records[r].sourceId != static_cast<int32_t>(M::kMacro1))
            continue;
        seen = true;
        // The depth is max minus min, 0.6 - 0.2. Curve level 0.5 times that depth plus the minimum
        // 0.2 gives back the total of 0.4.
        EXPECT_NEAR(snapshot->curves[r].depth, 0.4f, 1e-6f);
    }
    EXPECT_TRUE(seen);
}

TEST_F(ParamMappingMgrFitTest, EditedMacroAndEmptyHolders)
{
    MapTo(M::kMacro2, 0, M::kLevel);
    Curve(2, 1, {0.0f, 1.0f}, {0.0f, 1.0f});
    Range(2, 0.3f, 0.0f, 1.0f);
    Set(M::kMacroEdited, 0.75f);
    // The second holder of the edited macro has no destination.
    Set(M::kMacro2, 0.9f);
    // Index -1 takes the macro from kMacroEdited, here kMacro2. Its empty holder at position 1
    // must leave the macro at 0.9.
    Fit(-1, 1);
    EXPECT_FLOAT_EQ(Value(M::kMacro2), 0.9f);
    Fit(-1, 0);
    EXPECT_FLOAT_EQ(Value(M::kMacro2), 0.3f);
    // Positions past the holders are ignored.
    Fit(0, 7);
}

TEST_F(ParamMappingMgrFitTest, SharedMacroAtItsEndBendsTheCurve)
{
    MapTo(M::kMacro1, 0, M::kCutoff);
    MapTo(M::kMacro1, 1, M::kLevel);
    Curve(0, 2, {0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f});
    Range(0, 0.3f, 0.0f, 1.0f);
    Set(M::kMacro1, 1.0f);
    Fit(0, 0);
    EXPECT_FLOAT_EQ(Value(M::kMacro1), 1.0f);
    // One third of three items is one active segment. It now runs from the origin to position 1.0
    // at level 0.3, so the macro can stay at its end.
    EXPECT_NEAR(Value(M::kIds.Steps(0)), 1.0f / 3.0f, 1e-6f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Position(0, 1)), 1.0f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Level(0, 1)), 0.3f);
}

TEST_F(ParamMappingMgrFitTest, OnOffTargetsKeepTheirState)
{
    SetHolder(M::kIds.Holder(0), static_cast<int32_t>(M::kSwitch));
    SetHolder(M::kIds.Holder(1), static_cast<int32_t>(M::kSwitch));
    Set(M::kSwitch, 1.0f);
    Set(M::kIds.Amount(1), 0.2f);
    Curve(0, 2, {0.0f, 0.2f, 0.6f}, {0.0f, 1.0f, 0.0f});
    Curve(1, 2, {0.0f, 0.4f, 0.9f}, {0.0f, 1.0f, 0.0f});
    Fit(0, 1);
    // The curves are on over 0.2 to 0.6 and 0.4 to 0.9. The overlap starts at 0.4, and the macro
    // takes that start.
    EXPECT_FLOAT_EQ(Value(M::kMacro1), 0.4f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Amount(1)), 1.0f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Max(1)), 1.0f);

    // No common position: the macro goes to its end, where each curve's last
    // active level now gives its target's state.
    Curve(1, 2, {0.0f, 0.7f, 0.9f}, {0.0f, 1.0f, 0.0f});
    Fit(0, 1);
    EXPECT_FLOAT_EQ(Value(M::kMacro1), 1.0f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Level(0, 2)), 1.0f);
    EXPECT_FLOAT_EQ(Value(M::kIds.Level(1, 2)), 1.0f);
}

} // namespace
} // namespace Brenvik::WrapperLib
