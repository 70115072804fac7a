/*
 * Fetches a product's description from the preset manager, parses it as JSON and returns the text
 * under one key, or an empty optional.
 */
#include "jucebrenviklib/src/model/Preset/ResourceUrl.h"

#include <nlohmann/json.hpp>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

std::optional<std::string> GetResourceUrl(IPresetManager& presets, int32_t productId, const std::string& key)
{
    const std::string text = presets.GetProductDescription(productId);
    // Leaving before the parse keeps a product without a description from logging a warning.
    if (text.empty())
        return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which is no object and so ends
    // in the warning below.
    const nlohmann::json description = nlohmann::json::parse(text, nullptr, false);
    if (!description.is_object())
    {
        BRENVIK_LOG("preset", kLogWarning, "The description of product ", productId, " is no JSON object");
        return std::nullopt;
    }
    const auto found = description.find(key);
    // The order matters: the iterator must be valid before it is used, and get would throw on a
    // value that is no string.
    if (found == description.end() || !found->is_string() || found->get<std::string>().empty())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace Brenvik::JuceBrenvikLib
