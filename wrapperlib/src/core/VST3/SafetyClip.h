#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// The plug-in's output guard, in place: unchanged up to +8 dBFS, a
// quadratic knee, a ceiling at +12 dBFS. Audio thread.
void SafetyClip(float* samples, int32_t count);

} // namespace Brenvik::WrapperLib
