#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"

// The readers that drawables share for their prefixed attributes: each looks
// prefix + word up on the node, else on its style node, and gives none when
// neither has it.
namespace Brenvik::JuceBrenvikLib::DrawableXml
{

// The text with the context's string constants expanded.
std::optional<std::string> GetText(std::string_view word, std::string_view prefix, const XmlNode* node,
                                   const XmlNode* styleNode, const ISharedConstants& context);

// "0", "false", "1", "true", or a numeric constant that rounds to 0 or 1;
// anything else throws.
std::optional<bool> GetBool(std::string_view word, std::string_view prefix, const XmlNode* node,
                            const XmlNode* styleNode, const ISharedConstants& context);

// A colour text of view XML.
std::optional<juce::Colour> GetColour(std::string_view word, std::string_view prefix, const XmlNode* node,
                                      const XmlNode* styleNode, const ISharedConstants& context);

} // namespace Brenvik::JuceBrenvikLib::DrawableXml
