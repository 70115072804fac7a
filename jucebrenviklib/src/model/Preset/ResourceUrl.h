#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;

// The address a product's description holds under key ("ResourcesUrl",
// "FAQUrl"): none when the description is no JSON object, lacks the key or
// holds no text there.
std::optional<std::string> GetResourceUrl(IPresetManager& presets, int32_t productId, const std::string& key);

} // namespace Brenvik::JuceBrenvikLib
