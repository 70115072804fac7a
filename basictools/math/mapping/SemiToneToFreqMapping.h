#pragma once

#include "basictools/math/mapping/IPotardMapping.h"

namespace Brenvik::MappingTools
{

// Knob over a number of semitones above a base frequency; the result is
// the frequency itself, so the holder does not scale it.
class SemiToneToFreqMapping final : public IPotardMapping
{
public:
    // steps is the number of semitones covered (steps less one); the
    // reciprocals are passed in as the factory computed them.
    SemiToneToFreqMapping(float baseFrequency, float steps, float oneTwelfth, float invBaseFrequency,
                          float invSteps)
        : mBaseFrequency(baseFrequency), mSteps(steps), mOneTwelfth(oneTwelfth),
          mInvBaseFrequency(invBaseFrequency), mInvSteps(invSteps)
    {
    }

    float Map(float x) const override;
    float Unmap(float y) const override;
    float GetFirstParameter() const override { return mBaseFrequency; }
    float GetSecondParameter() const override { return mSteps + 1.0f; }
    bool IsAbsolute() const override { return true; }

private:
    float mBaseFrequency;
    float mSteps;
    float mOneTwelfth;
    float mInvBaseFrequency;
    float mInvSteps;
};

} // namespace Brenvik::MappingTools
