#pragma once

#include <cstdint>

#include "engine/framework/Smoother.h"

namespace Brenvik::dsp
{

// Slew-rate limiter: moves toward the target in a straight line whose
// steepest slope crosses `range` in `rampTime` seconds.
class SmootherSRL : public Smoother<float>
{
public:
    // In the header, as the one-pole smoother's: stepped once a sample or a block.
    float Next() override
    {
        if (current == target)
            return current;
        const float distance = target - current;
        if (distance > maxStep)
            current += maxStep;
        else if (distance > -maxStep)
            current = target;
        else
            current -= maxStep;
        return current;
    }
    void SetTarget(float value) override { target = value; }
    void SetValue(float value) override { target = current = value; }
    void SetValueAndTarget(float newCurrent, float newTarget) override
    {
        current = newCurrent;
        target = newTarget;
    }
    void UpdateCoefficients() override;

    // Audio thread. Writes count values (a positive multiple of 4) and leaves
    // the smoother where as many Next calls would.
    void ProcessBlock(float* out, uint32_t count);

    float target = 0.0f;
    float current = 0.0f;
    float rampTime = 0.0f;
    uint32_t samplesPerTick = 1;
    float sampleRate = 0.0f;
    float range = 1.0f;
    float maxStep = 0.0f;
};

} // namespace Brenvik::dsp
