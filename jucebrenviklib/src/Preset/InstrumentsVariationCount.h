#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// The variations the preset browser lists for its instruments: each distinct
// identifier (decimal text) and the undefined instrument 0 counts its
// variations, or 1 when it has none.
int32_t GetInstrumentsVariationCount(const std::vector<std::string>& instrumentIds);

} // namespace Brenvik::JuceBrenvikLib
