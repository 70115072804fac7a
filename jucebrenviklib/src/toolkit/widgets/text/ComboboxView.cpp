/*
 * Draws the text of a combo box and, when asked for, a drop-down glyph beside it, and keeps the
 * two apart. SetUpDropDown reads the options once; SetDisplayedText then supplies each new text,
 * and UpdateTextArea narrows the text part by the width reserved for the glyph whenever text or
 * layout change. At paint time the glyph's area and colour are worked out afresh from the current
 * state. Two marker values run through the code: transparent white means a colour was not set, and
 * a negative glyph size means the height of the widget is used.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ComboboxView.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"

#include <algorithm>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// U+E908 of the icon font.
constexpr const char* kComboboxViewDefaultIcon = "\xEE\xA4\x88";
constexpr const char* kComboboxViewDefaultFont = FontFileNames::BrandFontFile.data();
// Transparent white: an unset widget colour.
const juce::Colour kComboboxViewNoColour(0x00ffffffu);

// The length of text's first bytes up to max, backed off to a character
// boundary so that no UTF-8 sequence is split.
size_t ComboboxViewCutLength(const std::string& text, size_t max)
{
    // The limit counts bytes, not characters. In the three bytes 61 C3 A9 ("aé") with max 2, byte
    // 2 is a continuation byte, so the length drops to 1, where C3 starts a character, and only
    // "a" is kept.
    if (text.size() <= max)
        return text.size();
    size_t length = max;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0u) == 0x80u)
        --length;
    return length;
}

} // namespace

ComboboxView::ComboboxView(const std::string& name)
    : SmartComponent(name), mDropDownIcon(kComboboxViewDefaultIcon), mDropDownColour(kComboboxViewNoColour),
      mDropDownHoverColour(kComboboxViewNoColour)
{
}

ComboboxView::~ComboboxView() = default;

// Options come from the node first, then from its predefined style, then from the default given
// here. The incompatible pair of attributes throws, while a font that cannot be loaded does not.
void ComboboxView::SetUpDropDown(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    using XMLUtils::GetAttribute;
    const XmlNode* style =
        DeclarativeUI::UIBuilderUtils::GetStyleNode(shared, GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto readBool = [&](const char* name, bool absent)
    { return XMLUtils::GetAttributeBool(name, node, style, absent, constants); };
    const auto readInt = [&](const char* name, int32_t absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<int32_t>(name, node, style, absent, constants,
                                                              std::numeric_limits<int32_t>::max());
    };
    const auto readText = [&](const char* name, const std::string& absent)
    { return XMLUtils::GetAttributeWithConstants(shared, name, "", node, style, absent); };

    // -1 means no limit; 0 is a real limit and empties the text.
    mMaxChars = readInt("nb-char-max", -1);
    mDefaultText = readText("default-text", "");
    mTextDisplayed = readBool("text-displayed", true);
    std::string fontName = kComboboxViewDefaultFont;
    // The mere presence of the attribute opens this block, so with "false" the other options are
    // still read and the check below still applies.
    if (GetAttribute("display-drop-down", node, style) != nullptr)
    {
        mDropDownDisplayed = readBool("display-drop-down", false);
        mDropDownIcon = readText("custom-dropdown-icon", kComboboxViewDefaultIcon);
        mIconOffsetX = readInt("dropdown-icon-offset-x", 0);
        mIconOffsetY = readInt("dropdown-icon-offset-y", 0);
        mDropDownSize = XMLUtils::GetOptionalAttributeWithMax<float>(
            "drop-down-size", node, style, -1.0f, constants, std::numeric_limits<float>::max());
        fontName = readText("drop-down-font", kComboboxViewDefaultFont);
        mResponsiveDropDown = readBool("responsive-drop-down", false);
        mDropDownColour = AColour::GetOptionalColourAttribute("drop-down-color", node, style, shared)
                              .value_or(kComboboxViewNoColour);
        mDropDownOnLeft = readBool("drop-down-on-left", false);
        mDropDownHoverColour =
            AColour::GetOptionalColourAttribute("drop-down-hover-color", node, style, shared)
                .value_or(kComboboxViewNoColour);
        // Without this the glyph would not be redrawn when the mouse enters or leaves.
        if (mDropDownHoverColour != kComboboxViewNoColour)
            SetRepaintsOnMouseActivity(true);
        // A responsive glyph takes its x from the text, so a horizontal offset is refused; the
        // vertical one remains allowed.
        if (mResponsiveDropDown && mIconOffsetX != 0)
            throw CException(
                "Incompatible attributes ('dropdown-icon-offset-x' and 'responsive-drop-down') on "
                "component " +
                    getName().toStdString(),
                "ComboboxView", __LINE__);
    }
    try
    {
        mDropDownFont = CSingleton<AFont>::GetInstance()->GetFont(fontName);
    }
    catch (const CException& error)
    {
        // Without the icon font the glyph falls back to the default font.
        BRENVIK_LOG("gui", kLogError, "ComboboxView ", getName().toStdString(), ": ", error.what());
        mDropDownFont = juce::Font();
    }
    if (mDropDownDisplayed && !GetTextPart().GetEllipsize())
    {
        // A long text ends in an ellipsis before the glyph.
        GetTextPart().SetEllipsize(true);
        repaint();
    }
}

// Cuts the caller's string in place: with a limit of 3, "Sawtooth" comes back as "Saw". A default
// text replaces what is drawn, but the signal still carries the cut text.
void ComboboxView::SetDisplayedText(std::string& text)
{
    if (mMaxChars >= 0)
        text.resize(ComboboxViewCutLength(text, static_cast<size_t>(mMaxChars)));
    // Setting the text and running the signal's handlers can delete this component. The pointer
    // then becomes null, and no member may be touched after that.
    const juce::Component::SafePointer<ComboboxView> self(this);
    if (mTextDisplayed)
        SetText(mDefaultText.empty() ? text : mDefaultText);
    if (self == nullptr)
        return;
    // Done before the signal, so that handlers find the text area already adjusted.
    UpdateTextArea();
    if (mTextChangedSignal != nullptr)
        (*mTextChangedSignal)(text);
    if (self != nullptr)
        repaint();
}

// The height is already in scaled pixels, so only the offset is scaled when no size is set. At
// scale 2 with offset 3, a height of 20 gives 20 + 6 = 26, and a configured size of 10 gives 2 *
// (10 + 3) = 26.
int ComboboxView::GetReservedDropDownWidth() const
{
    if (!mDropDownDisplayed)
        return 0;
    const float s = GetScale();
    if (mDropDownSize < 0.0f)
        return static_cast<int>(static_cast<float>(getHeight()) + s * static_cast<float>(mIconOffsetX));
    return static_cast<int>(s * (mDropDownSize + static_cast<float>(mIconOffsetX)));
}

void ComboboxView::UpdateTextArea()
{
    if (!mDropDownDisplayed)
        return;
    TextDrawable& text = GetTextPart();
    const juce::Rectangle<float> bounds = text.GetBounds();
    // The first x is remembered because the bounds are overwritten below. Starting from the
    // current x would push the text further right on each call when the glyph is on the left.
    if (!mConfiguredTextX.has_value())
        mConfiguredTextX = bounds.getX();
    const auto reserved = static_cast<float>(GetReservedDropDownWidth());
    const float x = mDropDownOnLeft ? *mConfiguredTextX + reserved : *mConfiguredTextX;
    // For a width of 120, 20 reserved and a configured x of 8, the text gets 92 pixels, from x 8
    // with the glyph on the right or from x 28 with it on the left.
    const float width = static_cast<float>(getWidth()) - reserved - *mConfiguredTextX;
    text.SetBounds({x, bounds.getY(), std::max(0.0f, width), bounds.getHeight()});
}

void ComboboxView::mouseEnter(const juce::MouseEvent& e)
{
    SmartComponent::mouseEnter(e);
    if (mDropDownHoverColour != kComboboxViewNoColour)
        repaint();
}

void ComboboxView::mouseExit(const juce::MouseEvent& e)
{
    // The base handler may end in the deletion of this component, so that is checked before any
    // member is read.
    const juce::Component::SafePointer<ComboboxView> self(this);
    SmartComponent::mouseExit(e);
    if (self == nullptr || (!isEnabled() && !GetReactToMouseWhenDisabled()))
        return;
    if (mDropDownHoverColour != kComboboxViewNoColour)
        repaint();
}

// Must run while the drawable still holds its configured x. On bounds already shifted for a glyph
// on the left, the shifted x would be taken as the configured one.
void ComboboxView::UpdateAfterChildrenLoading()
{
    // The view's reading of the text drawable is over: its x is the one to keep.
    mConfiguredTextX.reset();
    UpdateTextArea();
}

void ComboboxView::UpdateChildrenBounds()
{
    // The base goes first, so that the narrowing has the last word on the text's bounds.
    SmartComponent::UpdateChildrenBounds();
    UpdateTextArea();
}

void ComboboxView::PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    SmartComponent::PostInitFromXML(node, style, shared);
    // A hover text colour that already differs from the normal one wins over text-color-hover.
    if (GetHoverDrawable().GetTextColour() != ADrawable::GetTextColour())
        return;
    const std::optional<juce::Colour> hover =
        AColour::GetOptionalColourAttribute("text-color-hover", node, style, shared);
    if (hover.has_value() && *hover != kComboboxViewNoColour)
    {
        GetHoverDrawable().SetTextColour(*hover);
        SetRepaintsOnMouseActivity(true);
    }
}

float ComboboxView::GetDropDownFontHeight() const
{
    return mDropDownSize < 0.0f ? static_cast<float>(getHeight()) : GetScale() * mDropDownSize;
}

float ComboboxView::GetDropDownIconWidth() const
{
    const float f = GetDropDownFontHeight();
    const juce::Font font = mDropDownFont.withHeight(f);
    // At least as wide as the font is high, so a narrow glyph still gets a square area.
    return std::max(font.getStringWidthFloat(juce::String::fromUTF8(mDropDownIcon.c_str())), f);
}

// With width 120, scale 1, offset 4 and a glyph 20 wide, x is 120 - 24 = 96.
juce::Rectangle<int> ComboboxView::GetDropDownArea() const
{
    if (!mDropDownDisplayed)
        return {};
    const float s = GetScale();
    const float w = GetDropDownIconWidth();
    int x = mDropDownOnLeft ? static_cast<int>(s * static_cast<float>(mIconOffsetX))
                            : getWidth() - static_cast<int>(s * static_cast<float>(mIconOffsetX) + w);
    if (mResponsiveDropDown)
    {
        const TextDrawable& text = GetTextPart();
        // Measured with the same ellipsis setting as the text part, so that the glyph follows the
        // text in its shortened form.
        const juce::Rectangle<float> box = text.GetTextBounds(GetDrawableText(), text.GetEllipsize());
        // The glyph keeps half its width away from the text but does not pass its fixed place. In
        // the example above, text ending at 50 moves it from 96 to 50 + 10 = 60. On the left, 1.5
        // widths cover the glyph itself plus that gap.
        if (mDropDownOnLeft)
            x = std::max(x, static_cast<int>(box.getX() - 1.5f * w));
        else
            x = std::min(x, static_cast<int>(box.getRight() + 0.5f * w));
    }
    return {x, static_cast<int>(s * static_cast<float>(mIconOffsetY)), static_cast<int>(w), getHeight()};
}

// The hover colour comes first, then the glyph's own colour, then the text colour of the current
// state, so an uncoloured glyph matches the text.
juce::Colour ComboboxView::GetDropDownGlyphColour() const
{
    if (IsHovered() && mDropDownHoverColour != kComboboxViewNoColour)
        return mDropDownHoverColour;
    if (mDropDownColour != kComboboxViewNoColour)
        return mDropDownColour;
    return GetCurrentDrawable().GetTextColour();
}

void ComboboxView::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    if (mDropDownDisplayed)
    {
        g.setFont(mDropDownFont.withHeight(GetDropDownFontHeight()));
        g.setColour(GetDropDownGlyphColour());
        g.drawText(juce::String::fromUTF8(mDropDownIcon.c_str()), GetDropDownArea(),
                   juce::Justification::left, false);
    }
    // Comes last so that the overlay covers the glyph too, and is drawn whether or not there is a
    // drop-down.
    DrawOverlay(g);
}

} // namespace Brenvik::JuceBrenvikLib
