/*
 * Reads the tutorial text styles from XML and lays out a step's blocks as a vertical stack of
 * child components. Create fills the styles once; each layout then drops the recorded children and
 * builds new ones, using a block's style number as index into the styles. A running y places each
 * child below the previous one and finally becomes the display's height. Since setting that height
 * triggers another layout, a flag keeps the nested call from starting over.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TutoTextDisplay.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/TutorialKeys.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Accepts a relative path none of whose parts is "..". Both slash kinds separate parts, whatever
// the platform. In "a/../b" the second part, characters 2 to 3, is ".." and the path is refused,
// while "a..b.png" is a single part and passes.
bool IsInsidePictureFolder(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.front() == '\\')
        return false;
    size_t start = 0;
    while (start <= path.size())
    {
        // Without a further separator the search gives npos, so min ends the last part at the
        // path's end; start then moves past the size and the loop stops.
        const size_t end = std::min(path.find_first_of("/\\", start), path.size());
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

TutoTextStyles ReadTutoTextStyles(const XmlNode* node, DeclarativeUI::SShared& shared, bool withTextX)
{
    TutoTextStyles styles;
    // The index ties the name table to the styles array, so both must keep the same order as the
    // style numbers stored in the text blocks.
    for (size_t index = 0; index < styles.size(); ++index)
    {
        const std::string_view name = TutorialTextKindNames[index];
        const XmlNode* element = XMLUtils::FindChildNode(node, name).node;
        if (element == nullptr)
            continue;
        // The attribute reads below get both the element and this predefined style, so a value may
        // come from either.
        const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
            shared, XMLUtils::GetAttribute("predefined-style", element, nullptr));
        TutoTextStyle& format = styles[index];
        const XmlAttribute* font = XMLUtils::GetAttribute("font", element, style);
        XMLUtils::RequireAttribute(font, __FILE__, __LINE__, "font");
        // The font is stored without a size; the size is applied at layout, when the scale is
        // known.
        format.font = AFont::GetInstance()->GetFont(shared.ReplaceConstants(ValueOf(font)));
        format.fontSize = static_cast<float>(XMLUtils::GetAttributeWithMax<int32_t>(
            "fontsize", element, style, shared.mNumericConstants, INT_MAX, {}));
        format.colour = AColour::GetColourAttribute("text-color", element, style, shared, {}).getARGB();
        format.textY = static_cast<float>(XMLUtils::GetAttributeWithMax<int32_t>(
            "text-y", element, style, shared.mNumericConstants, INT_MAX, {}));
        if (withTextX)
            format.textX = static_cast<float>(XMLUtils::GetAttributeWithMax<int32_t>(
                "text-x", element, style, shared.mNumericConstants, INT_MAX, {}));
        format.uppercase =
            XMLUtils::GetAttributeBool("uppercase", element, style, false, shared.mNumericConstants) ? 1 : 0;
    }
    return styles;
}

float MeasureTutoTextHeight(const std::string& text, const juce::Font& font, float maxWidth,
                            juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, juce::String::fromUTF8(text.c_str()), 0.0f, 0.0f, maxWidth, justification,
                            0.0f);
    // A count of -1 takes in all glyphs from the first one on.
    return glyphs.getBoundingBox(0, -1, true).getHeight();
}

TutoTextDisplay::TutoTextDisplay(const std::string& name) : SmartComponent(name)
{
}

TutoTextDisplay::~TutoTextDisplay() = default;

TutoTextDisplay* TutoTextDisplay::Create(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    // The unique_ptr frees the display if reading the styles throws; on success the caller
    // receives the raw pointer.
    auto display = std::make_unique<TutoTextDisplay>(name);
    display->styles = ReadTutoTextStyles(node, shared, false);
    return display.release();
}

void TutoTextDisplay::UpdateChildrenBounds()
{
    // Setting the height at the end resizes the display: that layout is
    // this one.
    if (texts.empty() || mLayingOut)
        return;
    // The setter restores the flag on leaving the function, even through an exception, so later
    // layouts are not blocked.
    const juce::ScopedValueSetter<bool> layingOut(mLayingOut, true);
    ClearRecordedChildren();
    const float scale = GetScale();
    const int width = getWidth();
    int y = 0;
    int index = 0;
    for (const TutorialModel::TextBlock& block : texts)
    {
        const std::optional<std::string_view> styleName = TutorialTextKindName(block.style);
        // This test must come before styles is indexed, because the style number comes from the
        // block and may lie outside the array. A skipped block takes no room and does not use up
        // an index in the child names.
        if (!styleName)
        {
            BRENVIK_LOG("gui", kLogError, "Tutorials - [TutoTextDisplay] unknown text style ", block.style);
            continue;
        }
        const TutoTextStyle& style = styles[static_cast<size_t>(block.style)];
        auto child = std::make_unique<SmartComponent>("TutoTextDisplay_" + std::string(*styleName) + "_" +
                                                      std::to_string(index));
        int advance = 0;
        if (block.style == TutorialModel::Image)
        {
            // Tutorial files come from outside: a picture path stays below
            // the tutorials' picture folder.
            if (IsInsidePictureFolder(block.text))
                child->SetImagePath("bg-image", "bitmap/tutorials/" + block.text, false);
            else
                BRENVIK_LOG(
                    "gui", kLogError,
                    "Tutorials - [TutoTextDisplay] picture path leaves bitmap/tutorials: ", block.text);
            // The picture fills the display's width and keeps its proportions: 800 by 400 pixels
            // at width 400 gives a height of 200. The width test also prevents a division by zero.
            const juce::Image& image = child->GetImage("bg-image");
            // A missing or empty picture takes no room.
            const int height =
                image.isValid() && image.getWidth() > 0
                    ? static_cast<int>(static_cast<float>(image.getHeight()) * static_cast<float>(width) /
                                       static_cast<float>(image.getWidth()))
                    : 0;
            child->setBounds(0, y, width, height);
            advance = height;
        }
        else
        {
            child->SetText(block.text);
            // Measuring uses the scaled size, since the width is in scaled pixels too.
            const juce::Font font = style.font.withPointHeight(style.fontSize * scale);
            const int textHeight = static_cast<int>(MeasureTutoTextHeight(
                block.text, font, static_cast<float>(width), juce::Justification::horizontallyJustified));
            child->setBounds(0, y, width, textHeight);
            TextDrawable& text = child->GetTextPart();
            child->SetFont(font, false);
            const float childScale = child->GetScale();
            // Dividing by the child's own scale keeps it from counting twice: size 26 with both
            // scales at 0.5 is set as 26, not 13. A child scale of zero or less is replaced by 1.
            text.SetFontSize(style.fontSize * scale / (childScale > 0.0f ? childScale : 1.0f));
            text.SetJustification(juce::Justification::horizontallyJustified);
            text.SetLayoutMode(TextDrawable::kMultiLine);
            child->SetTextColour(juce::Colour(style.colour));
            text.SetTextCase(style.uppercase != 0 ? TextDrawable::kUpperCase : TextDrawable::kAsWritten);
            // textY is the gap below a paragraph, not an offset above it: a 40-pixel text with
            // textY 8 at scale 0.5 advances y by 44.
            advance = textHeight + static_cast<int>(style.textY * scale);
        }
        child->setVisible(true);
        addAndMakeVisible(child.get(), -1);
        // The unique_ptr gives up the child only here, so a child whose setup throws earlier is
        // still freed.
        RegisterChild(child.release());
        ++index;
        y += advance;
    }
    // The height is set last, once y has summed all blocks; if every block was skipped it is 0.
    SetHeight(y);
}

} // namespace Brenvik::JuceBrenvikLib
