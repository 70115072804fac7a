/*
 * Reads a widget colour with its state variants and picks the one to show: the name "text" reads
 * "text", "hover-text" and "disable-text".
 */
#include "jucebrenviklib/src/model/graphics/StateColour.h"

#include "jucebrenviklib/src/model/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib
{

void StateColour::InitFromXML(const std::string& name, const XmlNode* node, const XmlNode* style,
                              const ISharedConstants& context)
{
    if (const std::optional<juce::Colour> colour =
            AColour::GetOptionalColourAttribute(name, node, style, context))
        normal = *colour;
    // Assigned even when empty, so a second read drops the variants of the first.
    hover = AColour::GetOptionalColourAttribute("hover-" + name, node, style, context);
    disabled = AColour::GetOptionalColourAttribute("disable-" + name, node, style, context);
}

juce::Colour StateColour::Current(bool ownerEnabled, bool ownerHovered) const
{
    // Without a disabled variant, a disabled but hovered owner shows the hover colour.
    if (disabled && !ownerEnabled)
        return *disabled;
    if (hover && ownerHovered)
        return *hover;
    return normal;
}

} // namespace Brenvik::JuceBrenvikLib
