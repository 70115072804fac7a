/*
 * Derives the per-tick pole terms from the timing fields and scales the snap threshold to the
 * target.
 */
#include "engine/framework/SmootherLPF.h"

#include <algorithm>
#include <cmath>

namespace Brenvik::dsp
{

double SmootherLPF::SnapThresholdFor(double value)
{
    // The floor keeps the threshold above zero for a target of 0.
    return std::max(std::abs(value) * kSnapRatio, kSnapFloor);
}

void SmootherLPF::UpdateCoefficients()
{
    // With 0.01 s, 48000 Hz and one sample per tick this is e^(-5/480), about 0.9896.
    const double pole = std::exp(samplesPerTick / (smoothingTime * -0.2 * sampleRate));
    coefficient = 1.0 - pole;
    inverseCoefficient = 1.0 / (1.0 - pole);
    pole4 = pole * pole * pole * pole;
}

} // namespace Brenvik::dsp
