#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/SmootherSRL.h"

namespace Brenvik::dsp
{

// Timing set-up of the framework's smoothers as the effects use them, done
// when the sample rate or block size changes. Not for the audio thread.

inline void ConfigureSmoother(SmootherLPF& smoother, double time, float sampleRate,
                              uint32_t samplesPerTick = 1)
{
    smoother.smoothingTime = time;
    smoother.sampleRate = sampleRate;
    smoother.samplesPerTick = samplesPerTick;
    smoother.UpdateCoefficients();
}

// One tick per sample; a new target is reached along a ramp of rampSteps.
inline void ConfigureInterpolating(SmootherInterpLPF& smoother, double time, float sampleRate,
                                   uint32_t rampSteps)
{
    ConfigureSmoother(smoother, time, sampleRate, 1);
    smoother.interpSteps = std::max(rampSteps, 1u);
    smoother.inverseInterpSteps = 1.0 / smoother.interpSteps;
}

// Crosses range in time seconds, advancing samplesPerTick samples per tick.
inline void ConfigureSlew(SmootherSRL& smoother, float time, float sampleRate, uint32_t samplesPerTick,
                          float range)
{
    smoother.rampTime = time;
    smoother.sampleRate = sampleRate;
    smoother.samplesPerTick = std::max(samplesPerTick, 1u);
    smoother.range = range;
    smoother.UpdateCoefficients();
}

} // namespace Brenvik::dsp
