#pragma once

#include <string>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
}

// The look of a result list and of its header, as the view XML gives it.
struct SResultListInfos
{
    juce::Colour titleColour;
    juce::Colour headerColour;
    juce::Colour barColour;
    std::string titleFont;
    std::string font;
    float titleFontSize = 0.0f;
    float fontSize = 0.0f;
    float scrollBarWidth = 0.0f;
    float rowHeight = 0.0f;
    float paddingX = 0.0f;
    juce::Colour bgHoverColour;
    juce::Colour bgActiveColour;
    juce::Colour textHoverColour;
    juce::Colour textActiveColour;
    juce::Colour textGreyColour;
    std::string nonClickableIcon;
    bool displayTitle = true;
};

namespace ResultListStyle
{

// Reads the element, else its predefined style. A missing required
// attribute throws CException naming the component.
SResultListInfos InitFromXML(const XmlNode* node, const std::string& componentName,
                             DeclarativeUI::SShared& shared);

} // namespace ResultListStyle

} // namespace Brenvik::JuceBrenvikLib
