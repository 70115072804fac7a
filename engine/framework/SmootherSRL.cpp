#include "engine/framework/SmootherSRL.h"

namespace Brenvik::dsp
{

void SmootherSRL::UpdateCoefficients()
{
    maxStep = static_cast<float>((static_cast<double>(range) * samplesPerTick) /
                                 (static_cast<double>(sampleRate) * rampTime));
}

void SmootherSRL::ProcessBlock(float* out, uint32_t count)
{
    if (count == 0)
        return;
    if (current == target)
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = target;
        return;
    }
    const float step = maxStep;
    const float distance = target - current;
    const float start = current;
    // The ramp reaches the target inside the block unless the distance covers
    // the whole block; from there on the target is held.
    if (distance > 0.0f)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const float travelled = step * static_cast<float>(i + 1);
            out[i] = travelled < distance ? start + travelled : target;
        }
    }
    else
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const float travelled = step * static_cast<float>(i + 1);
            out[i] = distance < -travelled ? start - travelled : target;
        }
    }
    current = out[count - 1];
}

} // namespace Brenvik::dsp
