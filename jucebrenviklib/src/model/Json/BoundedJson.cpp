#include "jucebrenviklib/src/model/Json/BoundedJson.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace Brenvik::JuceBrenvikLib
{

nlohmann::json ParseBoundedJson(const std::string& text, const JsonBounds& bounds)
{
    if (text.size() > bounds.maximumBytes)
        throw std::runtime_error("the document is larger than " + std::to_string(bounds.maximumBytes) +
                                 " bytes");
    size_t values = 0;
    const auto check = [&bounds, &values](int depth, nlohmann::json::parse_event_t event, nlohmann::json&)
    {
        using Event = nlohmann::json::parse_event_t;
        if ((event == Event::object_start || event == Event::array_start) && depth >= bounds.maximumDepth)
            throw std::runtime_error("the document nests more than " + std::to_string(bounds.maximumDepth) +
                                     " levels deep");
        if ((event == Event::value || event == Event::object_start || event == Event::array_start) &&
            ++values > bounds.maximumValues)
            throw std::runtime_error("the document holds more than " + std::to_string(bounds.maximumValues) +
                                     " values");
        return true;
    };
    return nlohmann::json::parse(text, check);
}

} // namespace Brenvik::JuceBrenvikLib
