#include "engine/framework/SmootherLPF.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::dsp {

double SmootherLPF::SnapThresholdFor(double value)
{
    return std::max(std::abs(value) * kSnapRatio, kSnapFloor);
}

void SmootherLPF::UpdateCoefficients()
{
    const double pole = std::exp(samplesPerTick / (smoothingTime * -0.2 * sampleRate));
    coefficient = 1.0 - pole;
    inverseCoefficient = 1.0 / (1.0 - pole);
    pole4 = pole * pole * pole * pole;
}

float SmootherLPF::Next()
{
    const double step = (target - current) * coefficient;
    if (std::abs(step) < snapThreshold)
        current = target;
    else
        current += step;
    return static_cast<float>(current);
}

void SmootherLPF::SetTarget(float value)
{
    if (static_cast<double>(value) == target)
        return;
    target = value;
    snapThreshold = SnapThresholdFor(value);
}

} // namespace Brenvik::dsp
