#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/Tutorials/TutorialModel.h"

namespace Brenvik::JuceBrenvikLib
{

// One of the eleven text styles of the tutorial panel, indexed by style
// number. textX is read by the list only.
struct TutoTextStyle
{
    juce::Font font;
    float fontSize = 26.0f;
    juce::uint32 colour = 0xFFFFFFFF;
    float textY = 8.0f;
    float textX = 0.0f;
    int32_t uppercase = 0;
};
using TutoTextStyles = std::array<TutoTextStyle, 11>;

// The styles of the child elements of node named after the style names;
// absent ones keep their defaults. withTextX also requires "text-x". A
// missing required attribute throws CException.
TutoTextStyles ReadTutoTextStyles(const XmlNode* node, DeclarativeUI::SShared& shared, bool withTextX);

// The height of text laid out with font from (0, 0) within maxWidth, white
// space included.
float MeasureTutoTextHeight(const std::string& text, const juce::Font& font, float maxWidth,
                            juce::Justification justification);

// The text of the current tutorial step: a stack of paragraphs and pictures,
// one child per block, as tall as its content. Pictures lie below
// "bitmap/tutorials/". Message thread only.
class TutoTextDisplay : public DeclarativeUI::SmartComponent
{
public:
    using StyleFormat = TutoTextStyle;

    explicit TutoTextDisplay(const std::string& name);
    ~TutoTextDisplay() override;

    static TutoTextDisplay* Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared);

    // Builds the children again from texts at the current width and scale;
    // nothing while texts is empty.
    void UpdateChildrenBounds() override;

    std::vector<TutorialModel::TextBlock> texts;
    TutoTextStyles styles;

private:
    bool mLayingOut = false;
};

} // namespace Brenvik::JuceBrenvikLib
