#pragma once

#include <cmath>
#include <cstdint>

#include "engine/framework/Smoother.h"

namespace Brenvik::dsp
{

// One-pole low-pass follower in double precision: the remaining distance
// shrinks to e^-5 within `smoothingTime`, and a step below the snap threshold
// lands on the target so that an idle smoother costs one comparison.
class SmootherLPF : public Smoother<double>
{
public:
    static constexpr double kSnapRatio = 1e-12;
    static constexpr double kSnapFloor = 1e-20;

    // In the header: the effects step their smoothers once a sample, where
    // the call cost more than the step.
    float Next() override
    {
        const double step = (target - current) * coefficient;
        if (std::abs(step) < snapThreshold)
            current = target;
        else
            current += step;
        return static_cast<float>(current);
    }
    void SetTarget(float value) override
    {
        if (static_cast<double>(value) == target)
            return;
        target = value;
        snapThreshold = SnapThresholdFor(value);
    }
    void SetValue(float value) override { target = current = value; }
    void SetValueAndTarget(float newCurrent, float newTarget) override
    {
        current = newCurrent;
        target = newTarget;
    }
    void UpdateCoefficients() override;

    double Pole() const { return 1.0 - coefficient; }
    static double SnapThresholdFor(double value);

    double target = 0.0;
    double current = 0.0;
    double smoothingTime = 0.0;
    uint32_t samplesPerTick = 1;
    double sampleRate = 0.0;
    double coefficient = 0.0;
    double inverseCoefficient = 0.0;
    double pole4 = 0.0;
    double snapThreshold = kSnapRatio;
};

} // namespace Brenvik::dsp
