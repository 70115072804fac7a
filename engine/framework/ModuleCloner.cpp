#include "engine/framework/ModuleCloner.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/framework/GaussianDisperser.h"

namespace Brenvik::dsp
{

DispersionEntry MakeGaussianDispersion(uint32_t target, float deviation, float mean, uint32_t entries)
{
    auto disperser = std::make_unique<GaussianDisperser>(mean, deviation);
    disperser->values.assign(entries, 0.0f);
    disperser->SetSeed(0);
    return DispersionEntry{target, std::move(disperser)};
}

int32_t SeedFromValue(float value)
{
    // Converting NaN or an out-of-range float to an integer is undefined.
    if (std::isnan(value))
        return 0;
    constexpr float kLow = static_cast<float>(std::numeric_limits<int32_t>::min());
    constexpr float kHigh = 2147483520.0f; // the largest float below 2^31
    return static_cast<int32_t>(std::clamp(value, kLow, kHigh));
}

} // namespace Brenvik::dsp
