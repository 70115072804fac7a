/*
 * Checks that an oscillator bank can take a new range for its UnisonSpread parameter without
 * allocating memory. One Osc is built and its change flags are cleared, then prepared ranges are
 * applied to it in turn. After each one the test looks at the bank, at the wrapper of every voice
 * and at both copies inside it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "basictools/testing/AllocationCounter.h"
#include "engine/voice/Osc.h"

namespace Brenvik::Processor
{
namespace
{

constexpr int32_t kLinear = 1;

std::unique_ptr<Osc> MakeOscillators()
{
    return std::make_unique<Osc>("Osc", Osc::Dispersions{dsp::MakeGaussianDispersion(22, 0.005f),
                                                         dsp::MakeGaussianDispersion(23, 0.005f),
                                                         dsp::MakeGaussianDispersion(24, 0.02f),
                                                         dsp::MakeGaussianDispersion(25, 0.02f)});
}

TEST(OscTest, UnisonSpreadTakesAPreparedRangeWithoutAllocatingAndKeepsTheKnob)
{
    auto oscillators = MakeOscillators();
    const dsp::ModuleParam wide("UnisonSpread", kLinear, false, 0.0f, 1.0f, 1.0f, 0.5f);
    const dsp::ModuleParam narrow("UnisonSpread", kLinear, false, 0.0f, 0.16f, 1.0f, 0.5f);
    oscillators->SetParameter(MorvOsc::UnisonSpread, 0.5f);
    // Setting the knob may raise change flags, so they are cleared on the bank and on both copies;
    // a flag of 1 seen below then comes from SetUnisonSpreadRange.
    oscillators->MarkParametersChanged(false);
    for (MorvOscSpreaded& voice : oscillators->clones)
    {
        voice.copyA.MarkParametersChanged(false);
        voice.copyB.MarkParametersChanged(false);
    }

    struct Case
    {
        const dsp::ModuleParam* range;
        float value;
    };
    // The knob stays at 0.5 and the value follows the range: halfway through 0 to 0.16 is 0.08,
    // halfway through 0 to 1 is 0.5. Returning to the narrow range shows that a range can be
    // applied again.
    for (const Case& c : {Case{&narrow, 0.08f}, Case{&wide, 0.5f}, Case{&narrow, 0.08f}})
    {
        // The count brackets the one call, because the expectations around it may allocate.
        Brenvik::testing::StartCountingAllocations();
        oscillators->SetUnisonSpreadRange(*c.range);
        EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);

        EXPECT_FLOAT_EQ(oscillators->GetParameter(MorvOsc::UnisonSpread), 0.5f);
        EXPECT_EQ(oscillators->paramChanged[MorvOsc::UnisonSpread], 1);
        oscillators->MarkParametersChanged(false);
        for (MorvOscSpreaded& voice : oscillators->clones)
        {
            for (MorvOsc* copy : {&voice.copyA, &voice.copyB})
            {
                EXPECT_NEAR(copy->GetParameterValue(MorvOsc::UnisonSpread), c.value, 1e-6f);
                EXPECT_EQ(copy->paramChanged[MorvOsc::UnisonSpread], 1);
                EXPECT_FLOAT_EQ(copy->params[MorvOsc::UnisonSpread].maxValue, c.range->maxValue);
            }
            EXPECT_NEAR(voice.params[MorvOsc::UnisonSpread].ToValue(1.0f), c.range->maxValue, 1e-6f);
        }
        EXPECT_EQ(oscillators->params[MorvOsc::UnisonSpread].name, "UnisonSpread");
    }
}

} // namespace
} // namespace Brenvik::Processor
