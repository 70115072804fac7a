#include "engine/framework/SmootherInterpLPF.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::dsp
{

float SmootherInterpLPF::Next()
{
    if (RampRunning())
    {
        rampValue += interpIncrement;
        ++interpCounter;
    }
    else
    {
        rampValue = target;
    }
    const double step = (rampValue - current) * coefficient;
    if (std::abs(step) < snapThreshold)
        current = rampValue;
    else
        current += step;
    return static_cast<float>(current);
}

void SmootherInterpLPF::SetTarget(float value)
{
    if (static_cast<double>(value) == rampValue)
        return;
    target = value;
    interpCounter = 0;
    interpIncrement = (value - rampValue) * inverseInterpSteps;
    snapThreshold = SnapThresholdFor(value);
}

void SmootherInterpLPF::SetValue(float value)
{
    target = current = rampValue = value;
    interpCounter = interpSteps > 0 ? interpSteps - 1 : 0;
    interpIncrement = 0.0;
}

void SmootherInterpLPF::SetValueAndTarget(float newCurrent, float newTarget)
{
    if (newCurrent == newTarget)
    {
        SetValue(newCurrent);
        return;
    }
    target = newTarget;
    current = newCurrent;
    rampValue = newCurrent;
    interpCounter = 0;
    interpIncrement = (static_cast<double>(newTarget) - newCurrent) * inverseInterpSteps;
    snapThreshold = SnapThresholdFor(newTarget);
}

bool SmootherInterpLPF::SkipSettledBlock(uint32_t count)
{
    const uint32_t rampTicks = RampRunning() ? std::min(count, interpSteps - 1 - interpCounter) : 0;
    if (current != target || rampValue != target || (rampTicks != 0 && interpIncrement != 0.0))
        return false;
    interpCounter += rampTicks;
    return true;
}

void SmootherInterpLPF::ProcessBlock(float* out, uint32_t count)
{
    if (count == 0)
        return;
    if (SkipSettledBlock(count))
    {
        std::fill(out, out + count, static_cast<float>(target));
        return;
    }
    const uint32_t rampTicks = RampRunning() ? std::min(count, interpSteps - 1 - interpCounter) : 0;

    // The distance to the followed value decays by the pole per sample; the
    // lanes of a group of four start at the pole's first to fourth power and
    // advance by its fourth power.
    const double pole = 1.0 - coefficient;
    const double powers[4] = {pole, pole * pole, pole * pole * pole, pole4};

    // While the ramp runs, the low-pass settles on a constant lag behind it.
    if (rampTicks > 0)
    {
        const double start = rampValue;
        const double increment = interpIncrement;
        if (coefficient == 0.0)
        {
            // A zero step always snaps: the output is the ramp itself.
            for (uint32_t i = 0; i < rampTicks; ++i)
                out[i] = static_cast<float>(current = start + increment * (i + 1));
        }
        else
        {
            const double lag = -increment * pole * inverseCoefficient;
            double deviation = current - start - lag;
            for (uint32_t i = 0; i < rampTicks; i += 4)
            {
                for (uint32_t lane = 0; lane < 4 && i + lane < rampTicks; ++lane)
                {
                    current = start + increment * (i + lane + 1) + lag + deviation * powers[lane];
                    out[i + lane] = static_cast<float>(current);
                }
                deviation *= pole4;
            }
        }
        rampValue = start + increment * rampTicks;
        interpCounter += rampTicks;
    }

    const uint32_t holdTicks = count - rampTicks;
    if (holdTicks == 0)
        return;
    rampValue = target;
    float* hold = out + rampTicks;
    double deviation = current - target;
    double before = deviation;
    for (uint32_t i = 0; i < holdTicks; i += 4)
    {
        for (uint32_t lane = 0; lane < 4 && i + lane < holdTicks; ++lane)
        {
            const double after = deviation * powers[lane];
            // The tick whose step falls below the snap threshold lands on the
            // target, and every later one stays there.
            current = std::abs(before * coefficient) < snapThreshold ? target : target + after;
            before = after;
            hold[i + lane] = static_cast<float>(current);
        }
        deviation *= pole4;
    }
}

} // namespace Brenvik::dsp
