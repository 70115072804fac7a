/*
 * Helpers that turn numbers, paths and binary data into preset texts or back and append elements
 * and attributes to an XML document, whose memory pool owns the new nodes.
 */
#include "jucebrenviklib/src/toolkit/actions/PresetValueText.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include <juce_core/juce_core.h>

namespace Brenvik::JuceBrenvikLib
{

std::string FormatSixDecimals(double value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
    // A number too long for the 64 characters, such as 1e60 with its 61 digits before the point,
    // becomes zero.
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.000000");
}

std::vector<char> SizedBytes(const std::string& text, size_t size)
{
    std::vector<char> buffer(size, '\0');
    std::copy_n(text.begin(), std::min(size, text.size()), buffer.begin());
    return buffer;
}

std::string PathFromPreset(const std::string& stored, const std::string& base, size_t maxBytes)
{
    std::string path = stored;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty())
        path = base + path;
    // The limit includes base: "/s/" and "Drums\Kick.wav" with 8 bytes leave "/s/Drums".
    path.resize(std::min(path.size(), maxBytes));
    return path;
}

bool DecodePresetData(const std::string& text, std::string& bytes)
{
    juce::MemoryOutputStream decoded;
    const bool read = juce::Base64::convertFromBase64(decoded, juce::String(text));
    bytes.assign(static_cast<const char*>(decoded.getData()), decoded.getDataSize());
    return read;
}

XmlNode* AppendPresetElement(XmlDocument& document, XmlNode* parent, const char* name)
{
    // The node keeps the name pointer without copying it, so the name must outlive the document.
    XmlNode* node = document.allocate_node(rapidxml::node_element, name);
    parent->append_node(node);
    return node;
}

void AppendPresetAttribute(XmlDocument& document, XmlNode* node, const char* name, const std::string& value)
{
    // The extra byte copies the terminating zero, which the attribute's length excludes.
    node->append_attribute(document.allocate_attribute(
        name, document.allocate_string(value.c_str(), value.size() + 1), 0, value.size()));
}

} // namespace Brenvik::JuceBrenvikLib
