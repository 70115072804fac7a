/*
 * Tests the 16-point function generator at two levels. For the curve alone, SetShape writes the
 * points, Apply takes them into the point table, and Evaluate is called directly with a phase. For
 * timing, slew, gate and restart, a Rig runs whole blocks and collects the output and the gate
 * value after each block. Evaluate also writes the display values, so the tests read the feedback
 * parameters after it. Recorder stands in for an observer, whose presence makes the generator
 * store and announce display values at once instead of keeping them back.
 */
#include "engine/modulation/function/FunctionGenerator.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/TestRates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Brenvik::dsp
{
namespace
{

using Generator = FunctionGenerator<16u, false>;

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Raw position and level as written to the parameters. The position in effect can differ: the last
// active point sits at 1 whatever its x says.
struct Point
{
    float x;
    float y;
};

// Points 0 to points.size() - 1 become the active ones; segment k gets
// tensions[k] (0, a straight line, when not given).
void SetShape(Generator& g, const std::vector<Point>& points, const std::vector<float>& tensions = {})
{
    // The parameter is an index, not a count, so two points write 1. An empty list is not allowed,
    // since size() - 1 would wrap round.
    g.SetParameterValue(Generator::kLastActivePointIndex, static_cast<float>(points.size() - 1));
    for (uint32_t k = 0; k < points.size(); ++k)
    {
        g.SetParameterValue(Generator::kPointX + k, points[k].x);
        g.SetParameterValue(Generator::kPointY + k, points[k].y);
    }
    // n points have n - 1 segments. The 0 is written explicitly because the default tension is
    // -1000, which holds a segment at its end level instead of drawing a line.
    for (uint32_t k = 0; k + 1 < points.size(); ++k)
        g.SetParameterValue(Generator::kTension + k, k < tensions.size() ? tensions[k] : 0.0f);
}

// Applies the parameters as a block would, without rendering.
void Apply(Generator& g)
{
    ProcessContext context;
    // PrepareProcess rebuilds the point table while a change flag is up, so shape parameters have
    // to be written before Apply for a direct Evaluate to use them.
    g.PrepareProcess(context);
    g.MarkParametersChanged(false);
}

// Renders blocks on one output channel and keeps every value.
struct Rig
{
    // The generator is held by reference and must outlive the rig. Setting the sample rate gives
    // the slew a real step; until then the generator uses the largest float as its step and
    // smooths nothing.
    explicit Rig(Generator& generator, uint32_t block = kBlock) : g(generator), buffer(block)
    {
        g.SetSampleRate(kRate, block);
    }

    void Run(uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            float* outputs[1] = {buffer.data()};
            ProcessContext context;
            context.outputs = outputs;
            context.outputCount = 1;
            context.frameCount = static_cast<uint32_t>(buffer.size());
            context.tempo = 120.0f;
            ProcessSubModule(g, context);
            // At control rate a block yields one value, at the front of the buffer. values is
            // therefore indexed by sample or by block depending on the mode, while gateOut has one
            // entry per block in both.
            const uint32_t steps = g.controlRate ? 1u : context.frameCount;
            values.insert(values.end(), buffer.begin(), buffer.begin() + steps);
            // Reading any parameter other than the tension mode and bipolar ones also moves the
            // display values kept during Render into their records.
            gateOut.push_back(g.GetParameterValue(Generator::kGateOut));
        }
    }

    Generator& g;
    std::vector<float> buffer;
    std::vector<float> values;
    std::vector<float> gateOut;
};

// Keeps the notifications in the order they arrive. The values are normalized: an output of 0.4 on
// -1..1 is recorded as 0.7.
class Recorder : public ParameterObserver
{
public:
    void OnParameterChanged(uint32_t index, float value) override { calls.emplace_back(index, value); }
    std::vector<std::pair<uint32_t, float>> calls;
};

using Brenvik::dsp::testing::ParameterName;

TEST(FunctionGeneratorTest, DeclaresItsParametersAfterTheGeneratorOnes)
{
    Generator g("Fn");
    // The last index checked below is 106, so a shorter list has to stop the test before params is
    // indexed.
    ASSERT_EQ(g.params.size(), 107u);
    const std::pair<uint32_t, const char*> names[] = {
        {14, "Fn_LastActivePointIndex"},
        {17, "Fn_Scale"},
        {18, "Fn_FeedbackNextPoint"},
        {20, "Fn_TensionMode"},
        {21, "Fn_PointX0"},
        {36, "Fn_PointX15"},
        {37, "Fn_PointY0"},
        {53, "Fn_Tension0"},
        {67, "Fn_Tension14"},
        {68, "Fn_RandomX0"},
        {99, "Fn_RandomY15"},
        {100, "Fn_CntrlSrc"},
        {101, "Fn_OutputValue"},
        {102, "Fn_Smooth"},
        {105, "Fn_GateOut"},
        {106, "Fn_ConfResetToLastAfterOneIsFinished"},
    };
    // The indices are literals, so a parameter inserted or moved fails here even if the named
    // constants move along with it.
    for (const auto& [index, name] : names)
        EXPECT_EQ(ParameterName(g, index), name) << index;

    const std::pair<uint32_t, float> defaults[] = {
        {Generator::kLastActivePointIndex, 2.0f},
        {Generator::kScale, 1.0f},
        {Generator::kTension, -1000.0f},
        {Generator::kTension + 14, -1000.0f},
        {Generator::kOutputValue, -1.0f},
        {Generator::kSmooth, 0.00001f},
        {Generator::kAmount, -1.0f},
        {Generator::kBipolar, 0.0f},
        {Generator::kPointX + 2, 0.0f},
    };
    for (const auto& [index, value] : defaults)
        EXPECT_FLOAT_EQ(g.GetParameterValue(index), value) << ParameterName(g, index);
    EXPECT_EQ(g.params[Generator::kLastActivePointIndex].stepCount, 16.0f);
    // No Apply is needed, as the constructor sets the last active point to 2 and builds the point
    // table itself.
    EXPECT_EQ(g.lastPoint, 2u);
    EXPECT_EQ(g.pointX[2], 1.0f) << "the last active point sits at the end of the cycle";
}

TEST(FunctionGeneratorTest, SegmentCurvesFollowTheirTension)
{
    // One segment from (0, 0.2) to (1, 0.8); u is the phase inside it.
    const float expSlow = 1.0f - std::expm1(-4.5f) / std::expm1(-5.0f);
    // With two points the single segment spans the whole cycle, so the phase u is also the
    // position inside the segment.
    struct Case
    {
        const char* name;
        float tensionMode;
        float tension;
        float u;
        float level01; // level along the segment, 0 = start, 1 = end
        float tolerance;
    };
    // The curve for -5 is expm1(-5u) / expm1(-5), about 0.396 at u = 0.1. The one for +5 is its
    // mirror image, 1 minus that curve at 0.9, about 0.0044. In the unknown mode, -1/3 makes the
    // expected level 0.2 - 0.6 / 3 = 0.
    const Case cases[] = {
        {"straight", 0, 0.0f, 0.25f, 0.25f, 1e-6f},
        {"almost straight", 0, 0.00009f, 0.75f, 0.75f, 1e-6f},
        {"+1000 holds the start level", 0, 1000.0f, 0.99f, 0.0f, 0.0f},
        {"-1000 holds the end level", 0, -1000.0f, 0.01f, 1.0f, 0.0f},
        {"-5 starts fast", 0, -5.0f, 0.1f, std::expm1(-0.5f) / std::expm1(-5.0f), 1e-5f},
        {"+5 starts slow", 0, 5.0f, 0.1f, expSlow, 1e-5f},
        {"+5 at the end", 0, 5.0f, 0.9999f, 1.0f, 1e-3f},
        {"S-curve, no tension, quarter", 1, 0.0f, 0.25f, (1.0f - std::cos(3.14159265f * 0.25f)) / 2, 1e-4f},
        {"S-curve, no tension, middle", 1, 0.0f, 0.5f, 0.5f, 1e-4f},
        {"S-curve, steep positive stays low", 1, 500.0f, 0.9f, 0.0f, 1e-4f},
        {"S-curve, steep negative rises early", 1, -500.0f, 0.1f, 1.0f, 1e-4f},
        {"unknown mode gives 0", 2, 0.0f, 0.5f, -1.0f / 3.0f, 1e-6f},
    };
    for (const Case& c : cases)
    {
        Generator g;
        SetShape(g, {{0.0f, 0.2f}, {0.0f, 0.8f}}, {c.tension});
        g.SetParameterValue(Generator::kTensionMode, c.tensionMode);
        Apply(g);
        EXPECT_NEAR(g.Evaluate(c.u), 0.2f + 0.6f * c.level01, c.tolerance) << c.name;
        EXPECT_NEAR(g.GetParameterValue(Generator::kFeedbackPositionInSegment), c.u, 1e-6f) << c.name;
        EXPECT_EQ(g.GetParameterValue(Generator::kFeedbackNextPoint), 1.0f) << c.name;
    }
}

TEST(FunctionGeneratorTest, SCurveApproximationStaysInsideTheSegment)
{
    EXPECT_NEAR(Generator::FastCos(0.0f), 1.0f, 1e-7f);
    EXPECT_NEAR(Generator::FastCos(3.14159265f), -1.0f, 1e-4f);
    Generator g;
    SetShape(g, {{0.0f, 0.0f}, {0.0f, 1.0f}}, {0.0f});
    g.SetParameterValue(Generator::kTensionMode, 1.0f);
    Apply(g);
    // FastCos may be off by 1e-4 at pi, yet the level must not leave the segment's range even next
    // to its ends, so the limits have no tolerance.
    for (float u = 0.0f; u < 1.0f; u += 0.01f)
    {
        const float level = g.Evaluate(u);
        EXPECT_GE(level, 0.0f) << u;
        EXPECT_LE(level, 1.0f) << u;
    }
}

TEST(FunctionGeneratorTest, EffectivePointPositions)
{
    // Point 2 is raised onto point 1 (0.6): the zero-length segment between
    // them is never played, the curve goes on from point 2. The last point
    // keeps its raw X of 0 but sits at 1.
    Generator g;
    SetShape(g, {{0.0f, 0.0f}, {0.6f, 1.0f}, {0.3f, 0.5f}, {0.0f, 0.0f}});
    Apply(g);
    EXPECT_EQ(g.pointX[2], 0.6f);
    EXPECT_EQ(g.pointX[3], 1.0f);

    struct Case
    {
        float phase;
        float level;
        float next;
    };
    // At 0.6, where two points share a position, the later one's level counts. At 0.8 the phase is
    // halfway from 0.6 to 1, so the level is halfway from 0.5 to 0. Phases outside the cycle take
    // the level of the nearer end.
    const Case cases[] = {
        {0.3f, 0.5f, 1},     {0.6f, 0.5f, 3}, {0.8f, 0.25f, 3},
        {0.99f, 0.0125f, 3}, {1.5f, 0.0f, 3}, {-1.0f, 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(g.Evaluate(c.phase), c.level, 1e-6f) << c.phase;
        EXPECT_EQ(g.GetParameterValue(Generator::kFeedbackNextPoint), c.next) << c.phase;
    }
}

TEST(FunctionGeneratorTest, StraightLastSegmentRunsTowardsTheLastPoint)
{
    // The last point's raw X is 0; the line still rises from 0.2 to 0.8.
    Generator g;
    SetShape(g, {{0.0f, 0.0f}, {0.5f, 0.2f}, {0.0f, 0.8f}}, {0.0f, 0.0f});
    Apply(g);
    // The phase is halfway through the last segment, which gives (0.2 + 0.8) / 2. The first
    // segment is checked at its middle too, 0.2 / 2.
    EXPECT_NEAR(g.Evaluate(0.75f), 0.5f, 1e-6f);
    EXPECT_NEAR(g.Evaluate(0.25f), 0.1f, 1e-6f);
}

TEST(FunctionGeneratorTest, SinglePointIsFlat)
{
    Generator g;
    // One point leaves no segment to move through: the raw x of 0.3 has no effect, and the
    // feedback reports a finished position, 1, on point 0.
    SetShape(g, {{0.3f, 0.7f}});
    Apply(g);
    for (const float phase : {0.0f, 0.5f, 0.99f})
    {
        EXPECT_FLOAT_EQ(g.Evaluate(phase), 0.7f);
        EXPECT_EQ(g.GetParameterValue(Generator::kFeedbackPositionInSegment), 1.0f);
        EXPECT_EQ(g.GetParameterValue(Generator::kFeedbackNextPoint), 0.0f);
    }
}

TEST(FunctionGeneratorTest, BipolarAndScale)
{
    struct Case
    {
        float bipolar;
        float scale;
        float level;
        float expected;
    };
    // Bipolar first spreads the level to 2 * level - 1, so 0.25 becomes -0.5, and then multiplies
    // by the scale. Without bipolar, a negative scale flips the level inside the positive range:
    // at -1, level 0 gives 1 and level 1 gives 0.
    const Case cases[] = {
        {0, 1, 0.25f, 0.25f},   {0, 0.5f, 0.5f, 0.25f}, {0, -1, 0.0f, 1.0f},  {0, -1, 1.0f, 0.0f},
        {0, -0.5f, 1.0f, 0.0f}, {1, 1, 0.25f, -0.5f},   {1, -1, 0.25f, 0.5f}, {1, 0.5f, 1.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        Generator g;
        // A single point makes the curve constant, so the result depends on the level mapping
        // alone.
        SetShape(g, {{0.0f, c.level}});
        g.SetParameterValue(Generator::kBipolar, c.bipolar);
        g.SetParameterValue(Generator::kScale, c.scale);
        Apply(g);
        EXPECT_FLOAT_EQ(g.Evaluate(0.5f), c.expected) << c.bipolar << " " << c.scale << " " << c.level;
    }
}

TEST(FunctionGeneratorTest, LoopPlaysTheShapeOncePerCycle)
{
    // A rising ramp at 2 Hz, one step per sample.
    Generator g;
    SetShape(g, {{0.0f, 0.0f}, {0.0f, 1.0f}}, {0.0f});
    g.SetParameterValue(IGenerator::kMode, IGenerator::kLoop);
    g.SetParameterValue(IGenerator::kRateUnSynced, 2.0f);
    Rig rig(g);
    // 2 Hz makes a cycle of 24000 steps, so this runs two whole cycles. The default slew time of
    // 0.00001 s is shorter than one step, which lets the drop from 1 to 0 at step 24000 happen at
    // once.
    rig.Run(24000 / kBlock * 2);
    ASSERT_EQ(rig.values.size(), 48000u);
    for (const size_t at : {0u, 6000u, 12000u, 23999u, 24000u, 30000u})
        EXPECT_NEAR(rig.values[at], static_cast<float>(at % 24000) / 24000.0f, 1e-4f) << at;
    // The gate output drops in the blocks where a cycle starts.
    EXPECT_EQ(rig.gateOut[0], 0.0f);
    // The second cycle starts at step 24000, so the gate drops again in the block with index 24000
    // / kBlock.
    EXPECT_EQ(rig.gateOut[1], 1.0f);
    EXPECT_EQ(rig.gateOut[24000 / kBlock], 0.0f);
    EXPECT_NEAR(g.GetParameterValue(Generator::kOutputValue), rig.values.back(), 1e-6f);
}

// A generator without observers skips the display writes that would repeat
// what its records hold; one with an observer writes them all. Both must
// leave the same records and outputs, block after block, whether the shape
// runs on or an ended one-shot holds.
TEST(FunctionGeneratorTest, UnobservedDisplayRecordsMatchTheObservedOnes)
{
    const struct
    {
        const char* name;
        int32_t mode;
        float controlRate;
    } cases[] = {
        {"loop, per sample", IGenerator::kLoop, 0.0f},
        {"loop, control rate", IGenerator::kLoop, 1.0f},
        {"one-shot, per sample", IGenerator::kOneShot, 0.0f},
        {"one-shot, control rate", IGenerator::kOneShot, 1.0f},
    };
    const uint32_t shown[] = {Generator::kFeedbackNextPoint, Generator::kFeedbackPositionInSegment,
                              Generator::kOutputValue};
    for (const auto& c : cases)
    {
        Generator plain;
        Generator observed;
        Recorder recorder;
        // Attached before the first write, the observer keeps this generator on the direct path
        // for the whole run, while the other one keeps its display values back during Render.
        observed.AddObserver(recorder);
        for (Generator* g : {&plain, &observed})
        {
            SetShape(*g, {{0.0f, 0.2f}, {0.4f, 1.0f}, {0.0f, 0.6f}}, {0.0f, 200.0f});
            g->SetParameterValue(IGenerator::kMode, static_cast<float>(c.mode));
            g->SetParameterValue(IGenerator::kRateUnSynced, 4.0f);
            g->SetParameter(IGenerator::kControlRate, c.controlRate);
        }
        Rig plainRig(plain);
        Rig observedRig(observed);
        // Past the one-shot's end (a quarter second), so that it holds.
        for (uint32_t block = 0; block < 15000 / kBlock; ++block)
        {
            // Run ends by reading the gate parameter, which moves the kept display values into
            // their records; the peeks below therefore see this block's values in the unobserved
            // generator too.
            plainRig.Run(1);
            observedRig.Run(1);
            ASSERT_EQ(plainRig.values.back(), observedRig.values.back()) << c.name << ", block " << block;
            // Peeked, so that reading does not sync the records (the
            // observed ones are synced by telling their observer).
            for (const uint32_t index : shown)
                ASSERT_EQ(std::bit_cast<uint32_t>(plain.params[index].PeekValue()),
                          std::bit_cast<uint32_t>(observed.params[index].PeekValue()))
                    << c.name << ", block " << block << ", " << index;
        }
        // Without a single call the observer would not have been in force, and the comparison
        // would have matched two unobserved generators.
        EXPECT_FALSE(recorder.calls.empty()) << c.name;
        // The recorder is destroyed before the generators, having been declared after them, so it
        // is detached while it still exists.
        observed.RemoveObserver(recorder);
    }
}

// Blocks read copies of "Bipolar" and "Scale" and keep their display values
// back: a write by any path reaches the next block, and a record handed out
// holds the last block's display value.
TEST(FunctionGeneratorTest, WritesBetweenBlocksReachTheNextBlockByEveryPath)
{
    const struct
    {
        const char* name;
        void (*write)(Generator& g, uint32_t index, float value);
    } paths[] = {
        {"SetParameterValue",
         [](Generator& g, uint32_t index, float value) { g.SetParameterValue(index, value); }},
        {"through ParameterRecord",
         [](Generator& g, uint32_t index, float value)
         {
             ModuleParam* record = g.ParameterRecord(index);
             // Writing the record by hand takes both steps: the real value, and the state that
             // marks it as newer than the normalized one.
             record->value = value;
             record->valueState = ValueNewer;
         }},
    };
    const std::pair<uint32_t, float> writes[] = {{Generator::kBipolar, 1.0f}, {Generator::kScale, -0.5f}};
    for (const auto& [index, value] : writes)
    {
        auto running = [](Generator& g)
        {
            SetShape(g, {{0.0f, 0.2f}, {0.4f, 1.0f}, {0.0f, 0.6f}});
            g.SetParameterValue(IGenerator::kMode, IGenerator::kLoop);
            g.SetParameterValue(IGenerator::kRateUnSynced, 4.0f);
        };
        Generator unchanged;
        running(unchanged);
        Rig unchangedRig(unchanged);
        // Four blocks here match the three plus one below, so the last blocks cover the same
        // phases and differ only through the write between them.
        unchangedRig.Run(4);
        std::vector<float> reference;
        for (const auto& path : paths)
        {
            Generator g;
            running(g);
            Rig rig(g);
            rig.Run(3);
            path.write(g, index, value);
            rig.Run(1);
            const std::vector<float> last(rig.values.end() - kBlock, rig.values.end());
            EXPECT_NE(last, std::vector<float>(unchangedRig.values.end() - kBlock, unchangedRig.values.end()))
                << path.name << ", " << index;
            // The first path's block becomes the reference, and the other path has to give exactly
            // the same samples.
            if (reference.empty())
                reference = last;
            EXPECT_EQ(last, reference) << path.name << ", " << index;
            // The record holds the published output, which PublishOutput limits to -1..1, so the
            // raw slew value is clamped the same way before comparing.
            EXPECT_EQ(g.ParameterRecord(Generator::kOutputValue)->PeekValue(),
                      std::clamp(g.Output(), -1.0f, 1.0f))
                << path.name << ", " << index;
        }
    }
}

TEST(FunctionGeneratorTest, EndedOneShotHoldsTheStartOrTheLastPoint)
{
    // Rises to 1, holds it (+1000) and jumps to 0.3 only at the very end.
    for (const bool holdLast : {false, true})
    {
        Generator g;
        SetShape(g, {{0.0f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.3f}}, {0.0f, 1000.0f});
        g.SetParameterValue(IGenerator::kMode, IGenerator::kOneShot);
        g.SetParameterValue(IGenerator::kRateUnSynced, 10.0f);
        g.SetParameter(Generator::kConfResetToLastAfterOneIsFinished, holdLast ? 1.0f : 0.0f);
        Rig rig(g);
        // 10 Hz makes a cycle of 4800 steps. Three cycles' worth of blocks run, so the one-shot
        // ends after the first and the rest shows what it holds.
        rig.Run(4800 / kBlock * 3);
        EXPECT_TRUE(g.oneShotDone);
        // Without the setting the phase waits just below the start, inside
        // the held segment.
        EXPECT_NEAR(rig.values.back(), holdLast ? 0.3f : 1.0f, 1e-6f) << holdLast;
        EXPECT_EQ(rig.gateOut.back(), 0.0f);
        // Step 2400 is the middle of the cycle, where point 1 has just reached level 1.
        EXPECT_NEAR(rig.values[2400], 1.0f, 1e-6f) << "the cycle itself plays";
    }
}

TEST(FunctionGeneratorTest, SmoothLimitsTheSlopeOfTheOutput)
{
    // A jump from 0 to 1 in the middle of the cycle, one value per block.
    struct Case
    {
        float smooth;
        uint32_t blocksToTop; // blocks after the jump until the output is 1
    };
    // "Smooth" 1 allows 0.3 s for a full-range change, which is 300 blocks of 1 ms, and 0.5 allows
    // half of that. The last case is far shorter than a block, so the jump takes a single step.
    for (const Case c : {Case{1.0f, 300}, Case{0.5f, 150}, Case{0.00001f, 1}})
    {
        Generator g;
        // Tension -1000 holds the second segment at its end level, so the curve is 0 up to phase
        // 0.5 and 1 from there on.
        SetShape(g, {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 1.0f}}, {0.0f, -1000.0f});
        g.SetParameterValue(IGenerator::kMode, IGenerator::kLoop);
        g.SetParameterValue(IGenerator::kRateUnSynced, 0.1f);
        g.SetParameter(IGenerator::kControlRate, 1.0f);
        g.SetParameterValue(Generator::kSmooth, c.smooth);
        Rig rig(g);
        rig.Run(5000 + 400);
        // The jump happens at 5 s, block 5000.
        size_t top = 0;
        // If the output never gets to 1, top ends at the size of the list and the check below
        // fails.
        while (top < rig.values.size() && rig.values[top] < 1.0f)
            ++top;
        // Block 5000 already takes the first step of the ramp, hence the - 1: a ramp of 300 steps
        // reaches 1 at block 5299.
        EXPECT_NEAR(static_cast<double>(top), 5000.0 + c.blocksToTop - 1, 1.0) << c.smooth;
        if (c.blocksToTop > 1)
        {
            EXPECT_NEAR(rig.values[5000 + c.blocksToTop / 2], 0.5f, 0.01f) << c.smooth;
        }
    }
}

TEST(FunctionGeneratorTest, RestartStartsFromTheResetLevelAndClearsTheFeedback)
{
    Generator g;
    SetShape(g, {{0.0f, 0.4f}, {0.0f, 1.0f}}, {0.0f});
    g.SetParameterValue(IGenerator::kMode, IGenerator::kLoop);
    g.SetParameterValue(IGenerator::kRateUnSynced, 1.0f);
    g.SetParameterValue(Generator::kSmooth, 1.0f);
    Rig rig(g);
    // The reset evaluates the curve at phase 0 to get the restart level, so the new shape has to
    // be in the point table before it.
    Apply(g);
    g.Reset(true);
    EXPECT_FLOAT_EQ(g.restartLevel, 0.4f);
    rig.Run(200);

    Recorder recorder;
    g.AddObserver(recorder);
    g.SetParameter(IGenerator::kGateIn, 1.0f);
    // Setting the gate notifies the observer as well. Clearing the list leaves what PrepareProcess
    // reports, in the order Restart writes it.
    recorder.calls.clear();
    ProcessContext context;
    g.PrepareProcess(context);
    // "Smooth" is at its slowest and the output has moved on for 200 blocks, so 0.4 shows that a
    // restart sets the slew's value directly instead of ramping to it.
    EXPECT_FLOAT_EQ(g.Output(), 0.4f);
    const std::vector<std::pair<uint32_t, float>> expected = {
        {Generator::kFeedbackNextPoint, 0.0f},
        {Generator::kFeedbackPositionInSegment, 0.0f},
        {Generator::kOutputValue, 0.7f}, // normalized: 0.4 on -1..1
    };
    // The loop below reads the first three calls, so fewer of them must stop the test; further
    // ones are allowed.
    ASSERT_GE(recorder.calls.size(), 3u);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(recorder.calls[i].first, expected[i].first) << i;
        EXPECT_NEAR(recorder.calls[i].second, expected[i].second, 1e-6f) << i;
    }
    g.RemoveObserver(recorder);
}

TEST(FunctionGeneratorTest, GateReleaseClearsTheFeedbackWhileTheOutputRuns)
{
    Generator g;
    SetShape(g, {{0.0f, 0.0f}, {0.0f, 1.0f}}, {0.0f});
    g.SetParameterValue(IGenerator::kMode, IGenerator::kLoop);
    g.SetParameterValue(IGenerator::kRateUnSynced, 1.0f);
    g.SetParameter(IGenerator::kGateIn, 1.0f);
    Rig rig(g);
    rig.Run(100);
    EXPECT_EQ(g.GetParameterValue(Generator::kFeedbackNextPoint), 1.0f);
    // 100 blocks of 1 ms at 1 Hz bring the phase to about 0.1.
    EXPECT_GT(g.GetParameterValue(Generator::kFeedbackPositionInSegment), 0.09f);

    g.SetParameter(IGenerator::kGateIn, 0.0f);
    // Apply is used instead of a rendered block because rendering evaluates the curve and would
    // write new display values over the cleared ones.
    Apply(g);
    EXPECT_EQ(g.GetParameterValue(Generator::kFeedbackNextPoint), 0.0f);
    EXPECT_EQ(g.GetParameterValue(Generator::kFeedbackPositionInSegment), 0.0f);
    const float before = rig.values.back();
    rig.Run(1);
    EXPECT_GT(rig.values.back(), before) << "the output keeps running";
}

TEST(FunctionGeneratorTest, OutOfRangeWritesStayInsideTheTable)
{
    Generator g;
    SetShape(g, {{0.0f, 0.1f}, {0.0f, 0.9f}}, {0.0f});
    g.SetParameterValue(Generator::kLastActivePointIndex, 40.0f);
    g.SetParameterValue(Generator::kPointX + 1, 7.0f);
    Apply(g);
    // The table has 16 points, so index 40 is limited to 15, and a position of 7 is limited to the
    // end of the cycle, 1.
    EXPECT_EQ(g.lastPoint, 15u);
    EXPECT_EQ(g.pointX[1], 1.0f);
    EXPECT_TRUE(std::isfinite(g.Evaluate(0.5f)));

    g.SetParameterValue(Generator::kLastActivePointIndex, std::nanf(""));
    // A NaN slew time fails the comparison in PrepareProcess, which then takes the shortest time,
    // so the output still lands on its target.
    g.SetParameterValue(Generator::kSmooth, std::nanf(""));
    Rig rig(g);
    rig.Run(2);
    EXPECT_EQ(g.lastPoint, 0u);
    // A NaN index is read as 0, which leaves a flat curve at the level of point 0.
    EXPECT_FLOAT_EQ(rig.values.back(), 0.1f);
    EXPECT_EQ(std::isnan(g.Evaluate(std::nanf(""))), false);
}

} // namespace
} // namespace Brenvik::dsp
