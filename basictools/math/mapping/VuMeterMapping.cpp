#include "basictools/math/mapping/VuMeterMapping.h"

#include <cmath>

namespace Brenvik::MappingTools
{

float VuMeterMapping::Map(float x) const
{
    return x == 1.0f ? 1.0f : 0.0f;
}

float VuMeterMapping::Unmap(float y) const
{
    // a = 1000^-y; six straight pieces over the decades of a, joined
    // continuously, with the top of the meter at y = 7/6.
    const float a = std::exp2(-9.965784f * y);
    float b;
    if (a > 0.1f)
        b = y * -1.5f + 1.0f;
    else if (a > 0.031622775f)
        b = y * -1.2f + 0.9f;
    else if (a > 0.01f)
        b = y * -0.90000004f + 0.75f;
    else if (a > 0.0031622776f)
        b = y * -0.45000002f + 0.45f;
    else if (a > 0.001f)
        b = y * -0.15f + 0.2f;
    else if (a > 0.00031622776f)
        b = y * -0.3f + 0.35f;
    else
        b = 0.0f;
    return 1.0f - b;
}

} // namespace Brenvik::MappingTools
