/*
 * Keeps six text drawables, one for each mix of toggled or not with normal, hovered or disabled,
 * and paints the one that fits the button's state. InitSpecificFromXML links them to each other
 * and reads their attributes. PrepareDraw then sets the colour and box of the current icon, and
 * DrawBackground only paints it, so PrepareDraw has to run first and in the same state.
 * PrepareDraw also moves the button's own text, since icon and text are placed as one group.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithIcon.h"

#include <algorithm>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The order must match the icons array in InitSpecificFromXML, which pairs drawables and prefixes
// by index.
constexpr const char* kIconPrefixes[] = {"icon-",        "icon-hover-",        "icon-disable-",
                                         "icon-active-", "icon-hover-active-", "icon-disable-active-"};
constexpr float kIconMaxPadding = 3.4028235e38f;

ADrawable::Sides ParseIconPosition(const std::string& text)
{
    const ADrawable::Sides side = ADrawable::GetSidesFromAttribute(text, "", 1);
    // The layout places the icon against one side of the text, so a value naming all four sides
    // has no meaning here.
    if (side == ADrawable::kAllSides)
        BRENVIK_THROW(
            "[WithIcon] Cannot use '1' as a valid icon-auto-position. Must either be 't', 'b', 'l' or "
            "'r'.");
    return side;
}

// The laid-out size of drawable's text.
juce::Point<float> IconTextSize(const TextDrawable& drawable)
{
    const juce::Rectangle<float> box = drawable.GetTextBounds(drawable.GetDisplayText(), false);
    return {box.getWidth(), box.getHeight()};
}

} // namespace

void WithIcon::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    const DeclarativeUI::AttributesMap& text = TextDrawable().GetAttributesMap();
    // The defaults given in this map repeat the member initialisers in the class; change both
    // together.
    map.DefSubMap(kIconPrefixes[0], &WithIcon::mIconDrawable, text)
        .DefSubMap(kIconPrefixes[1], &WithIcon::mIconHoverDrawable, text)
        .DefSubMap(kIconPrefixes[2], &WithIcon::mIconDisableDrawable, text)
        .DefSubMap(kIconPrefixes[3], &WithIcon::mIconActiveDrawable, text)
        .DefSubMap(kIconPrefixes[4], &WithIcon::mIconHoverActiveDrawable, text)
        .DefSubMap(kIconPrefixes[5], &WithIcon::mIconDisableActiveDrawable, text)
        .DefReadWrite("icon-linked-text-colors", &WithIcon::mLinkedTextColors, true)
        .DefReadWrite("icon-auto-position", &WithIcon::mAutoPosition, ADrawable::kLeft, &ParseIconPosition)
        .DefReadWrite("icon-auto-position-padding", &WithIcon::mAutoPositionPadding, 10.0f);
}

void WithIcon::InitSpecificFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    IButton& button = GetButton();
    // Each look hangs from the one it varies: hover-active from active, active from normal, normal
    // from the button's text. The links are addresses of this object's own members, so they hold
    // only while it stays in place.
    mIconDrawable.SetParent(&button.GetTextPart());
    mIconHoverDrawable.SetParent(&mIconDrawable);
    mIconDisableDrawable.SetParent(&mIconDrawable);
    mIconActiveDrawable.SetParent(&mIconDrawable);
    mIconHoverActiveDrawable.SetParent(&mIconActiveDrawable);
    mIconDisableActiveDrawable.SetParent(&mIconActiveDrawable);
    TextDrawable* icons[] = {&mIconDrawable,       &mIconHoverDrawable,       &mIconDisableDrawable,
                             &mIconActiveDrawable, &mIconHoverActiveDrawable, &mIconDisableActiveDrawable};
    for (size_t i = 0; i < std::size(icons); ++i)
        icons[i]->InitFromXML(node, style, shared, kIconPrefixes[i], true);

    mLinkedTextColors = XMLUtils::GetAttributeBool("icon-linked-text-colors", node, style, mLinkedTextColors,
                                                   shared.mNumericConstants);
    // The parser is called only for text that is present; an absent attribute leaves the position
    // as it was.
    if (const std::string text = XMLUtils::GetAttributeString("icon-auto-position", node, style);
        !text.empty())
        mAutoPosition = ParseIconPosition(text);
    mAutoPositionPadding = XMLUtils::GetOptionalAttributeWithMax<float>(
        "icon-auto-position-padding", node, style, mAutoPositionPadding, shared.mNumericConstants,
        kIconMaxPadding);
}

TextDrawable& WithIcon::GetIcon()
{
    const IButton& button = GetButton();
    const bool disabled = !button.isEnabled();
    const bool hovered = button.IsHovered();
    // Toggling picks the set of three, then disabled goes before hovered: a toggled, disabled
    // button under the mouse shows mIconDisableActiveDrawable.
    if (button.GetToggleState())
        return disabled  ? mIconDisableActiveDrawable
               : hovered ? mIconHoverActiveDrawable
                         : mIconActiveDrawable;
    return disabled ? mIconDisableDrawable : hovered ? mIconHoverDrawable : mIconDrawable;
}

void WithIcon::DrawBackground(juce::Graphics& g)
{
    GetIcon().Paint(g);
}

void WithIcon::PrepareDraw()
{
    IButton& button = GetButton();
    TextDrawable& text = button.GetCurrentDrawable().GetTextPart();
    TextDrawable& icon = GetIcon();
    if (mLinkedTextColors)
    {
        const juce::Colour colour = text.GetColour();
        // The comparison uses the icon's own colour, so SetColour is called only when the text
        // colour of the current state really differs.
        if (icon.GetOwnColour() != colour)
            icon.SetColour(colour);
    }
    if (mAutoPosition == ADrawable::kNoSide)
        return;
    const float w = static_cast<float>(button.getWidth());
    const float h = static_cast<float>(button.getHeight());
    const juce::Rectangle<float> whole(0.0f, 0.0f, w, h);
    // Both boxes are opened to the whole button before measuring, so the sizes do not start from
    // the narrower boxes set by the previous paint.
    text.SetBounds(whole);
    icon.SetBounds(whole);
    const juce::Point<float> t = IconTextSize(text);
    const juce::Point<float> i = IconTextSize(icon);
    // The padding follows the button's scale, and a negative one counts as 0: 10 at scale 2 gives
    // 20, -5 gives 0.
    const float gap = std::max(mAutoPositionPadding * button.GetScale(), 0.0f);
    switch (mAutoPosition)
    {
    case ADrawable::kLeft:
    case ADrawable::kRight:
    {
        // The margin that centres the group, never below 0. With w 100, icon 20, text 40 and gap
        // 10 it is (100 - 70) / 2 = 15.
        const float m = std::max((w - (i.x + t.x + gap)) / 2.0f, 0.0f);
        if (mAutoPosition == ADrawable::kLeft)
        {
            icon.SetBounds({m, 0.0f, i.x, h});
            // With those numbers the icon spans 15 to 35 and the text 45 to 85. If w is only 60,
            // the margin is 0 and the text box is cut from 40 to the 30 that remain.
            text.SetBounds({m + i.x + gap, 0.0f, std::min(w - m - i.x - gap, t.x), h});
        }
        else
        {
            // The mirror of the left case: the same numbers put the text at 15 to 55 and the icon
            // at 65 to 85.
            icon.SetBounds({w - i.x - m, 0.0f, i.x, h});
            text.SetBounds({m, 0.0f, std::min(w - i.x - 2.0f * m, t.x), h});
        }
        break;
    }
    case ADrawable::kTop:
    case ADrawable::kBottom:
    {
        // The same scheme on the vertical axis, with both boxes as wide as the button. With h 60,
        // icon 20, text 10 and gap 10 the margin is 10: for kTop the icon spans 10 to 30 and the
        // text 40 to 50.
        const float m = std::max((h - (i.y + t.y + gap)) / 2.0f, 0.0f);
        if (mAutoPosition == ADrawable::kTop)
        {
            icon.SetBounds({0.0f, m, w, i.y});
            text.SetBounds({0.0f, m + i.y + gap, w, std::min(h - m - i.y - gap, t.y)});
        }
        else
        {
            icon.SetBounds({0.0f, h - i.y - m, w, i.y});
            text.SetBounds({0.0f, m, w, std::min(h - i.y - 2.0f * m, t.y)});
        }
        break;
    }
    // A value that is not exactly one side leaves both boxes covering the whole button, as set
    // before measuring.
    default:
        break;
    }
}

} // namespace Brenvik::JuceBrenvikLib
