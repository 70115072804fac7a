/*
 * Checks the conversions between normalized and real values for plain, stepped and mapped
 * parameters, and the modulated and block reads built on them. Many tests write a record's public
 * fields directly and set its state to name the newer side, so that the next read has to convert.
 * The modulation tests share a fixture with one null input and one ramp whose preceding float acts
 * as a marker.
 */
#include "engine/framework/ModuleParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Brenvik::dsp
{
namespace
{

struct SteppedCase
{
    uint32_t steps;
    float first;
    float step;
    float normalized;
    float expected;
};

TEST(ModuleParamTest, SteppedValuesFollowTheStepsAndCapTheTop)
{
    // Steps split 0..1 evenly: with 4 steps, 0.75 gives step 3, and 1.0 would give step 4 but
    // stays at the last, 3.
    const SteppedCase cases[] = {
        {4, 0, 1, 0.0f, 0},
        {4, 0, 1, 0.25f, 1},
        {4, 0, 1, 0.5f, 2},
        {4, 0, 1, 0.75f, 3},
        {4, 0, 1, 1.0f, 3},
        {100, 0, 1, 1.0f, 99},
        {8, 1, 1, 0.0f, 1},
        {8, 1, 1, 1.0f, 8},
        // A negative step counts down from the first value.
        {3, 10, -5, 0.0f, 10},
        {3, 10, -5, 0.5f, 5},
        {3, 10, -5, 1.0f, 0},
    };
    for (const SteppedCase& c : cases)
    {
        ModuleParam record("Steps", c.steps, c.first, c.step);
        record.normalized = c.normalized;
        record.valueState = NormalizedNewer;
        EXPECT_FLOAT_EQ(record.GetValue(), c.expected)
            << c.steps << " steps from " << c.first << " by " << c.step << " at " << c.normalized;
        EXPECT_EQ(record.valueState, InSync);
    }

    // The range ends are kept in ascending order although the values count down: 10, 5, 0.
    ModuleParam negative("Down", 3, 10.0f, -5.0f);
    EXPECT_EQ(negative.minValue, 0.0f);
    EXPECT_EQ(negative.maxValue, 10.0f);
    EXPECT_EQ(negative.value, 10.0f);
}

TEST(ModuleParamTest, SteppedValueWriteReadsBackItsNormalizedPosition)
{
    ModuleParam record("Steps", 4, 0.0f, 1.0f);
    record.value = 2.0f;
    record.valueState = ValueNewer;
    // Value 2 lies two thirds up the span 0..3; on the way back 2/3 of 4 steps is 2.67, floored to
    // 2.
    EXPECT_FLOAT_EQ(record.GetNormalizedValue(), 2.0f / 3.0f);
    record.valueState = NormalizedNewer;
    EXPECT_FLOAT_EQ(record.GetValue(), 2.0f);
}

TEST(ModuleParamTest, ReversedMappedRecordRunsBackwards)
{
    ModuleParam record("Freq", 1, true, 20.0f, 20000.0f, 1.0f, 0.5f);
    EXPECT_EQ(record.kind, 1);
    // A new record is in sync at its minimum with normalized 0, so nothing is converted yet. Once
    // normalized 0 is marked newer, the reversal turns it into the maximum.
    EXPECT_EQ(record.GetValue(), 20.0f);
    EXPECT_EQ(record.GetNormalizedValue(), 0.0f);

    record.normalized = 0.0f;
    record.valueState = NormalizedNewer;
    EXPECT_FLOAT_EQ(record.GetValue(), 20000.0f);
    record.normalized = 1.0f;
    record.valueState = NormalizedNewer;
    EXPECT_FLOAT_EQ(record.GetValue(), 20.0f);

    record.value = 5000.0f;
    record.valueState = ValueNewer;
    // 4980 / 19980 is about 0.249, which the reversal turns into about 0.751.
    EXPECT_NEAR(record.GetNormalizedValue(), 1.0f - (5000.0f - 20.0f) / (20000.0f - 20.0f), 1e-6f);
}

TEST(ModuleParamTest, MappedConversionsRoundTripAndClamp)
{
    ModuleParam exponential("Depth", 4, false, 0.0f, 1.0f, 6.5f, 0.5f);
    ModuleParam linear("Range", 1, false, -60.0f, 0.0f, 1.0f, 0.5f);
    for (float n : {0.0f, 0.1f, 0.5f, 0.9f, 1.0f})
    {
        EXPECT_NEAR(exponential.ToNormalized(exponential.ToValue(n)), n, 1e-5f) << n;
        EXPECT_NEAR(linear.ToValue(n), -60.0f + 60.0f * n, 1e-4f) << n;
    }
    // At half travel the curve has reached only about 0.037.
    EXPECT_NEAR(exponential.ToValue(0.5f), (std::exp(3.25f) - 1.0f) / (std::exp(6.5f) - 1.0f), 1e-6f);
    // Out-of-range inputs read as the ends.
    EXPECT_EQ(linear.ToValue(1.5f), 0.0f);
    EXPECT_EQ(linear.ToValue(-0.5f), -60.0f);
    EXPECT_EQ(linear.ToNormalized(10.0f), 1.0f);
    // Type 0 is linear over 0..1 whatever the range, and behaves as plain.
    ModuleParam typeZero("Zero", 0, false, 5.0f, 10.0f, 0.0f, 0.0f);
    // Code 0 equals the plain kind, so 0.25 comes back without the mapping or 5..10 being used.
    EXPECT_EQ(typeZero.ToValue(0.25f), 0.25f);
}

TEST(ModuleParamTest, EmptyMappedRangeReadsTheUnmapOfZero)
{
    ModuleParam record("Flat", 1, false, 3.0f, 3.0f, 1.0f, 0.5f);
    // 7 is outside the range, and a range of zero width cannot be divided by, so the share is
    // taken as 0.
    record.value = 7.0f;
    record.valueState = ValueNewer;
    EXPECT_EQ(record.GetNormalizedValue(), 0.0f);
}

class ModulatedValueTest : public ::testing::Test
{
protected:
    ModulatedValueTest()
    {
        record.normalized = 0.9f;
        record.valueState = NormalizedNewer;
        storage.assign(1 + 8, 0.0f);
        // The offsets fall from 0.3 to -0.4 in steps of 0.1.
        for (size_t i = 1; i < storage.size(); ++i)
            storage[i] = 0.3f - 0.1f * static_cast<float>(i - 1);
        inputs[0] = nullptr;
        // Points one float into the storage, leaving the marker just before the first sample. The
        // storage must not reallocate after this, or the pointer dangles.
        inputs[1] = storage.data() + 1;
        context.inputs = inputs;
        context.inputCount = 2;
        context.frameCount = 8;
    }

    void SetMarker(float marker) { storage[0] = marker; }

    ModuleParam record{"Level"};
    std::vector<float> storage;
    float* inputs[2];
    ProcessContext context;
};

TEST_F(ModulatedValueTest, OnlyAMarkedConnectedInputModulates)
{
    // A null input, an index beyond the context's inputs, and a zero marker
    // all leave the cached value.
    EXPECT_FLOAT_EQ(record.GetModulatedValue(context, 0), 0.9f);
    EXPECT_FLOAT_EQ(record.GetModulatedValue(context, 2), 0.9f);
    SetMarker(0.0f);
    EXPECT_FLOAT_EQ(record.GetModulatedValue(context, 1), 0.9f);

    SetMarker(1.23456f);
    EXPECT_FLOAT_EQ(record.GetModulatedValue(context, 1), 1.0f) << "0.9 + 0.3 clamps at 1";
    EXPECT_FLOAT_EQ(record.GetValue(), 0.9f) << "modulation is not stored";
}

TEST_F(ModulatedValueTest, PerSampleModulationIsMappedBlockwise)
{
    ModuleParam mapped("Volume", 1, false, -60.0f, 0.0f, 1.0f, 0.5f);
    mapped.normalized = 0.5f;
    mapped.valueState = NormalizedNewer;
    SetMarker(1.0f);
    std::vector<float> out(8);
    mapped.GetModulatedValues(context, 1, out.data());
    for (size_t i = 0; i < out.size(); ++i)
    {
        // Base 0.5 plus the ramp runs from 0.8 down to 0.1, which maps to -12 down to -54.
        const float n = std::clamp(0.5f + storage[i + 1], 0.0f, 1.0f);
        EXPECT_NEAR(out[i], -60.0f + 60.0f * n, 1e-4f) << i;
    }
    SetMarker(0.0f);
    mapped.GetModulatedValues(context, 1, out.data());
    for (float v : out)
        EXPECT_FLOAT_EQ(v, -30.0f);
}

TEST(ModuleParamTest, MapBlockMatchesSingleConversions)
{
    // One record for each branch of MapBlock: copied, stepped, curved and flipped.
    const ModuleParam records[] = {
        ModuleParam("Plain"),
        ModuleParam("Steps", 5, 1.0f, 2.0f),
        ModuleParam("Exp", 4, false, 10.0f, 20.0f, 3.0f, 0.5f),
        ModuleParam("Reversed", 1, true, -1.0f, 1.0f, 1.0f, 0.5f),
    };
    const float in[8] = {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.75f, 0.99f, 1.0f};
    for (const ModuleParam& record : records)
    {
        float out[8];
        record.MapBlock(out, in, 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(out[i], record.ToValue(in[i]), 1e-5f) << record.name << " " << in[i];
    }
    // A count of 3 rounds down to 0, so no loop runs and the 9s stay.
    float untouched[4] = {9, 9, 9, 9};
    records[2].MapBlock(untouched, in, 3);
    EXPECT_EQ(untouched[0], 9.0f) << "fewer than four values map nothing";
}

} // namespace
} // namespace Brenvik::dsp
