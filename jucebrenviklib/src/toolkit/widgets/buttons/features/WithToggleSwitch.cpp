/*
 * Draws a switch knob over a button, choosing among six drawables by the button's on, hover and
 * disabled states. InitSpecificFromXML links the drawables as parents and children, reads their
 * attributes, then places the off and on knobs at their sides. DrawBackground asks GetKnob for the
 * current one and paints its shadow, then the knob itself. The knob changes sides because another
 * drawable, with its own bounds, is chosen.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithToggleSwitch.h"

#include <algorithm>
#include <string>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The index of a prefix pairs it with a drawable in AddAttributesToMap and in the knobs array of
// InitSpecificFromXML, so the three must keep the same order.
constexpr const char* kToggleSwitchPrefixes[] = {
    "switch-",        "switch-hover-",        "switch-disable-",
    "switch-active-", "switch-hover-active-", "switch-disable-active-"};

// element is the name blamed in the error text: the attribute map passes the attribute's name,
// InitSpecificFromXML the XML element's, as in "Bad corner flag for drawable ibutton".
ADrawable::Sides ParseToggleSwitchSide(const std::string& text, std::string_view element)
{
    return ADrawable::GetSidesFromAttribute(text, element, 1);
}

} // namespace

void WithToggleSwitch::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    const DeclarativeUI::AttributesMap& drawable = ADrawable().GetAttributesMap();
    map.DefSubMap(kToggleSwitchPrefixes[0], &WithToggleSwitch::mSwitchDrawable, drawable)
        .DefSubMap(kToggleSwitchPrefixes[1], &WithToggleSwitch::mSwitchHoverDrawable, drawable)
        .DefSubMap(kToggleSwitchPrefixes[2], &WithToggleSwitch::mSwitchDisableDrawable, drawable)
        .DefSubMap(kToggleSwitchPrefixes[3], &WithToggleSwitch::mSwitchActiveDrawable, drawable)
        .DefSubMap(kToggleSwitchPrefixes[4], &WithToggleSwitch::mSwitchHoverActiveDrawable, drawable)
        .DefSubMap(kToggleSwitchPrefixes[5], &WithToggleSwitch::mSwitchDisableActiveDrawable, drawable)
        .DefReadWrite("switch-pos", &WithToggleSwitch::mSwitchPos, ADrawable::kLeft,
                      [](const std::string& text) { return ParseToggleSwitchSide(text, "switch-pos"); })
        .DefReadWrite("switch-active-pos", &WithToggleSwitch::mSwitchActivePos, ADrawable::kRight,
                      [](const std::string& text)
                      { return ParseToggleSwitchSide(text, "switch-active-pos"); });
}

void WithToggleSwitch::InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                                           DeclarativeUI::SShared& shared)
{
    IButton& button = GetButton();
    // Repaint handler, scale source and reference bounds are given to the off knob alone, the root
    // of the tree built here.
    mSwitchDrawable.SetRepaintHandler(&button);
    mSwitchDrawable.SetScaleSource(&mButtonScale);
    // Hover, disabled and on looks hang from the off knob; the on state's hover and disabled looks
    // hang from the on knob. The links are in place before any of the six reads its attributes.
    mSwitchHoverDrawable.SetParent(&mSwitchDrawable);
    mSwitchDisableDrawable.SetParent(&mSwitchDrawable);
    mSwitchActiveDrawable.SetParent(&mSwitchDrawable);
    mSwitchHoverActiveDrawable.SetParent(&mSwitchActiveDrawable);
    mSwitchDisableActiveDrawable.SetParent(&mSwitchActiveDrawable);
    mSwitchDrawable.SetReferenceBounds(button.getBounds().toFloat());

    // Parents stand before their children, so a drawable is initialised after the one it hangs
    // from.
    ADrawable* knobs[] = {&mSwitchDrawable,       &mSwitchHoverDrawable,       &mSwitchDisableDrawable,
                          &mSwitchActiveDrawable, &mSwitchHoverActiveDrawable, &mSwitchDisableActiveDrawable};
    for (size_t i = 0; i < std::size(knobs); ++i)
        knobs[i]->InitFromXML(node, style, shared, kToggleSwitchPrefixes[i], i == 0);
    ShadowEffect::InitFromXML(mSwitchShadow, node, style, shared, "switch-drop-");

    // Built from pointer and length, so the name needs no terminating zero.
    const std::string_view element(node->name(), node->name_size());
    for (auto [name, target] :
         {std::pair{"switch-pos", &mSwitchPos}, std::pair{"switch-active-pos", &mSwitchActivePos}})
    {
        const std::string text = XMLUtils::GetAttributeString(name, node, style);
        // A missing or empty attribute keeps the default, left when off and right when on.
        if (!text.empty())
            *target = ParseToggleSwitchSide(text, element);
    }
    // Placing comes last because PlaceKnob needs the knobs' sizes and the sides read above. Both
    // knobs are placed within the off knob's reference area.
    const juce::Rectangle<float> area = mSwitchDrawable.GetReferenceBounds();
    PlaceKnob(mSwitchDrawable, mSwitchPos, area);
    PlaceKnob(mSwitchActiveDrawable, mSwitchActivePos, area);
}

void WithToggleSwitch::PlaceKnob(ADrawable& knob, ADrawable::Sides side, juce::Rectangle<float> area)
{
    const juce::Rectangle<float> size = knob.GetBounds();
    const float kw = size.getWidth();
    const float kh = size.getHeight();
    const float aw = area.getWidth();
    const float ah = area.getHeight();
    // The smaller centring margin serves both axes: a 10 x 10 knob in 40 x 20 gives min(15, 5) =
    // 5, and on the right x = 40 - 10 - 5 = 25. A knob larger than the area makes the margin
    // negative and sticks out.
    const float m = std::min((aw - kw) / 2.0f, (ah - kh) / 2.0f);
    juce::Point<float> corner;
    switch (side)
    {
    // Top and left share one corner. Bottom moves the knob down the left edge, which shows only
    // where the height leaves more room than the two margins.
    case ADrawable::kTop:
    case ADrawable::kLeft:
        corner = {m, m};
        break;
    case ADrawable::kBottom:
        corner = {m, ah - kh - m};
        break;
    case ADrawable::kRight:
        corner = {aw - kw - m, m};
        break;
    // Without a single known side the corner stays at 0, 0 and no margin is applied.
    default:
        break;
    }
    knob.SetBounds({corner.x, corner.y, kw, kh});
}

void WithToggleSwitch::UpdateChildrenBounds()
{
    IButton& button = GetButton();
    // The knob has no parent: its repaint target is its own.
    mSwitchDrawable.SetRepaintHandler(&button);
    // Just the off knob is given the button's present bounds, as at initialisation.
    mSwitchDrawable.SetReferenceBounds(button.getBounds().toFloat());
}

ADrawable& WithToggleSwitch::GetKnob()
{
    const IButton& button = GetButton();
    // Disabled is tested before hovered, so a disabled button under the pointer keeps its disabled
    // look.
    const bool disabled = !button.isEnabled();
    const bool hovered = button.IsHovered();
    if (button.GetToggleState())
        return disabled  ? mSwitchDisableActiveDrawable
               : hovered ? mSwitchHoverActiveDrawable
                         : mSwitchActiveDrawable;
    return disabled ? mSwitchDisableDrawable : hovered ? mSwitchHoverDrawable : mSwitchDrawable;
}

void WithToggleSwitch::DrawBackground(juce::Graphics& g)
{
    ADrawable& knob = GetKnob();
    const float scale = GetButton().GetScale();
    // Drawn before the knob so that the shadow lies under it. A radius that comes to 0 pixels at
    // the current scale skips it altogether.
    if (mSwitchShadow.enabled && mSwitchShadow.GetPixelRadius(scale) > 0)
    {
        // A knob with an empty outline has no shape to cast a shadow.
        const ComponentShape outline = knob.GetOutlinePath();
        if (!ComponentShape::ToPath(outline).isEmpty())
            mSwitchShadow.Draw(g, outline, scale, false);
    }
    knob.Paint(g);
}

} // namespace Brenvik::JuceBrenvikLib
