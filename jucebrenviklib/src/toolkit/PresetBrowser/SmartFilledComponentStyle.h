#pragma once

#include <cstdint>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
class SShared;
} // namespace DeclarativeUI

// How items that do not match the other filters of the browser show.
enum class NotMatchingMode : int32_t
{
    Show = 0,
    Obscure = 1,
    Hide = 2,
};

// The style of a filter-list view, read from its view XML element (and the
// element's predefined style) when the view is built; the view copies it.
// Colours left at transparent white count as not set. Sizes are unscaled
// pixels.
struct SmartFilledComponentStyle
{
    using IconBlock = IconAttribute;

    // The defaults, for views made in code.
    SmartFilledComponentStyle() = default;
    // Throws CException without "item-h" and on bad attribute values.
    SmartFilledComponentStyle(const XmlNode* node, DeclarativeUI::SShared& shared);

    int32_t elemByRow = 0;
    int32_t maxRows = 0;
    int32_t padding = 0;
    bool bottomPadding = false;
    int32_t itemRoundedCornersSize = 0;
    int32_t itemBorderThickness = 0;
    juce::Colour itemActiveColour{kButtonUnsetArgb};
    juce::Colour textColourHover{kButtonUnsetArgb};
    juce::Colour textColourActive{kButtonUnsetArgb};
    juce::Colour borderColourActive{kButtonUnsetArgb};
    juce::Colour borderHoverColour{kButtonUnsetArgb};
    juce::Colour itemHoverColour{kButtonUnsetArgb};
    juce::Colour hoverActiveColour{kButtonUnsetArgb};
    juce::Colour itemBgColour{kButtonUnsetArgb};
    juce::Colour itemDisableColour{kButtonUnsetArgb};
    juce::Colour itemBgDisableColour{kButtonUnsetArgb};
    juce::Colour itemBorderDisableColour{kButtonUnsetArgb};
    juce::Colour titleTextColour{kButtonUnsetArgb};
    juce::Colour titleTextSelectedColour{kButtonUnsetArgb};
    std::string itemBgImageOn;
    std::string itemBgImageOff;
    std::string itemBgImageOnHover;
    std::string itemBgImageOffHover;
    std::string itemBgImageDisable;
    std::string defaultSelected;
    bool lastElement = false;
    std::string lastElementName;
    NotMatchingMode notMatching = NotMatchingMode::Obscure;
    IconBlock icon;
    int32_t itemHeight = 0;
    bool multipleSelection = true;
    bool multipleSelectionUsingCommand = true;
    bool enableIcon = false;
    int32_t charsBeforeEllipsis = 0;
    bool dynamicWidth = false;
    bool displayTitleOutOfElement = false;
    std::string titleBounds;
    float titleFontSizeRatio = 1.0f;
    int32_t titleJustification = 36;
    bool elementResize = false;
    std::string elementBounds;
    std::string imagePath;
    std::string imageType = "png";
    bool separator = false;
    bool cross = false;
    juce::Colour separatorColour{kButtonUnsetArgb};
    float highlightAlpha = 0.6f;
    bool previewPanel = false;
    bool closeOnClick = true;
    bool isTitleButton = false;
    bool adaptToChildrenWidth = false;
};

} // namespace Brenvik::JuceBrenvikLib
