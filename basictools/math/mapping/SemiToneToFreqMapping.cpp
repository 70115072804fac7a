/*
 * Converts knob positions to frequencies and back; Unmap multiplies by stored reciprocals, so
 * neither direction divides.
 */
#include "basictools/math/mapping/SemiToneToFreqMapping.h"

#include <cmath>

namespace Brenvik::MappingTools
{

float SemiToneToFreqMapping::Map(float x) const
{
    return std::exp2(x * mSteps * mOneTwelfth) * mBaseFrequency;
}

float SemiToneToFreqMapping::Unmap(float y) const
{
    return std::log2(y * mInvBaseFrequency) * (mInvSteps * 12.0f);
}

} // namespace Brenvik::MappingTools
