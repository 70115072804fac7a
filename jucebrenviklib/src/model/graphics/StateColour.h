#pragma once

#include <optional>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"

namespace Brenvik::JuceBrenvikLib
{

// A colour attribute of a widget with the variants it shows while its owner
// is hovered or disabled: "name", "hover-" + name and "disable-" + name.
struct StateColour
{
    juce::Colour normal;
    std::optional<juce::Colour> hover;
    std::optional<juce::Colour> disabled;

    // Reads the three attributes on node, then on style. An absent name
    // keeps normal; an absent variant is cleared. Throws the colour reader's
    // CException for a malformed colour.
    void InitFromXML(const std::string& name, const XmlNode* node, const XmlNode* style,
                     const ISharedConstants& context);
    // The disabled variant while the owner is disabled and it is set, else
    // the hover variant while the owner is hovered and it is set, else the
    // normal colour.
    juce::Colour Current(bool ownerEnabled, bool ownerHovered) const;
};

} // namespace Brenvik::JuceBrenvikLib
