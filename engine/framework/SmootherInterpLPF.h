#pragma once

#include <cstdint>

#include "engine/framework/SmootherLPF.h"

namespace Brenvik::dsp
{

// Reaches a new target along a straight ramp of `interpSteps` ticks, which a
// one-pole low-pass then rounds off. With the ramp as long as a block, a new
// target is reached linearly within one block.
class SmootherInterpLPF : public SmootherLPF
{
public:
    float Next() override;
    void SetTarget(float value) override;
    void SetValue(float value) override;
    void SetValueAndTarget(float newCurrent, float newTarget) override;

    // Audio thread. Writes count values (a positive multiple of 4) and leaves
    // the smoother where as many Next calls would.
    void ProcessBlock(float* out, uint32_t count);
    // Audio thread. When every one of count values would be the target,
    // moves on as ProcessBlock would without writing them and answers true;
    // otherwise changes nothing.
    bool SkipSettledBlock(uint32_t count);
    // Whether a block would find the smoother settled after SetTarget(value):
    // the target unchanged and every value the target. Changes nothing.
    bool SettledOn(float value) const
    {
        return static_cast<double>(value) == rampValue && current == target && rampValue == target &&
               (!RampRunning() || interpIncrement == 0.0);
    }

    uint32_t interpSteps = 1;
    double inverseInterpSteps = 1.0;
    uint32_t interpCounter = 0;
    double interpIncrement = 0.0;
    double rampValue = 0.0;

private:
    bool RampRunning() const { return interpCounter + 1 < interpSteps; }
};

} // namespace Brenvik::dsp
