#include "wrapperlib/src/core/VST3/SafetyClip.h"

#include <cmath>

namespace Brenvik::WrapperLib
{

namespace
{

constexpr float kClipKnee = 2.5118864f;    // +8 dBFS
constexpr float kClipTop = 5.4502573f;     // where the knee's slope reaches 0
constexpr float kClipCeiling = 3.9810717f; // +12 dBFS
constexpr float kKneeA = -0.17016234f;
constexpr float kKneeB = 1.854857f;
constexpr float kKneeC = -1.0736517f;

inline float ClipSample(float v)
{
    const float magnitude = std::fabs(v);
    if (magnitude <= kClipKnee)
        return v;
    const float s = v < 0.0f ? -1.0f : 1.0f;
    if (magnitude >= kClipTop)
        return kClipCeiling * s;
    return (v * kKneeA * s + kKneeB) * v + s * kKneeC;
}

} // namespace

void SafetyClip(float* samples, int32_t count)
{
    int32_t k = 0;
    // Four at a time: the branch-free form lets the compiler use the lanes.
    for (; k + 4 <= count; k += 4)
    {
        samples[k] = ClipSample(samples[k]);
        samples[k + 1] = ClipSample(samples[k + 1]);
        samples[k + 2] = ClipSample(samples[k + 2]);
        samples[k + 3] = ClipSample(samples[k + 3]);
    }
    for (; k < count; ++k)
        samples[k] = ClipSample(samples[k]);
}

} // namespace Brenvik::WrapperLib
