// The button's attribute blocks: their readers from view XML, their
// appliers, the creator and the "button" attribute map.
#include <algorithm>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Passed as the maximum where a switch value needs no upper limit of its own.
constexpr float kButtonMaxFloat = std::numeric_limits<float>::max();
// Single precision, as the icon block always stored it.
constexpr float kButtonDegreesToRadians = 0.017453294f;

// Reads the attributes of one element, else of its predefined style.
class ButtonAttributeReader
{
public:
    // Keeps the node, the style and the shared state by pointer or reference, so a reader must not
    // outlive them. The element name is copied with its explicit length, so it needs no
    // terminating zero.
    ButtonAttributeReader(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
        : mNode(node), mStyle(style), mShared(shared), mElement(node->name(), node->name_size())
    {
    }

    // Tells an absent attribute from one that is present with a false or zero value. An attribute
    // found only in the style counts as present.
    bool Has(std::string_view name) const { return XMLUtils::GetAttribute(name, mNode, mStyle) != nullptr; }
    // The text with the string constants replaced.
    std::string Text(std::string_view name) const
    {
        return XMLUtils::GetAttributeWithConstants(mShared, name, {}, mNode, mStyle);
    }
    // Leaves string constants as written, for texts such as "${X}" that must be stored unresolved,
    // and for Expression, which hands the shared constants to the evaluator itself.
    std::string RawText(std::string_view name) const
    {
        return XMLUtils::GetAttributeString(name, mNode, mStyle);
    }
    // Returns nullopt when the attribute is absent, so a caller can keep its own default instead
    // of reading false. A text that is no boolean, such as "yes", is refused with an error that
    // names the attribute.
    std::optional<bool> StrictBool(std::string_view name) const
    {
        if (!Has(name))
            return std::nullopt;
        return ParseBoolAttributeValue(Text(name), name, mElement);
    }
    // Unlike StrictBool this folds absence into the default, and it looks values up among the
    // numeric constants.
    bool ConstantBool(std::string_view name, bool defaultValue) const
    {
        return XMLUtils::GetAttributeBool(name, mNode, mStyle, defaultValue, mShared.mNumericConstants);
    }
    // Evaluates arithmetic, so "2*6" yields 12. Absence gives nullopt, which lets the margin code
    // tell "not given" from a margin of 0.
    std::optional<float> Expression(std::string_view name) const
    {
        if (!Has(name))
            return std::nullopt;
        return static_cast<float>(XMLUtils::EvaluateWithConstants(mShared, RawText(name)));
    }
    // A value above the maximum is an error and is not clamped: an icon-rotation of 400 against a
    // maximum of 360 makes the build fail.
    float BoundedFloat(std::string_view name, float defaultValue, float maximum) const
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(name, mNode, mStyle, defaultValue,
                                                            mShared.mNumericConstants, maximum);
    }
    // Returns nullopt when no colour is given, so callers leave the block's own default in place.
    std::optional<juce::Colour> Colour(std::string_view name) const
    {
        return AColour::GetOptionalColourAttribute(name, mNode, mStyle, mShared);
    }
    const std::string& Element() const { return mElement; }

private:
    const XmlNode* mNode;
    const XmlNode* mStyle;
    DeclarativeUI::SShared& mShared;
    // Used in error messages and to recognise icon elements by their name.
    std::string mElement;
};

const XmlNode* ButtonStyleNode(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The style name is looked up with a null style, so it can come only from the element itself.
    return DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
}

} // namespace

// ---- Readers ----

ToggleAttribute Button::GetToggleAttribute(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // Convenience form that finds the style first. CreateFromXML calls the other overload, because
    // it needs the same style node again for the icon and switch blocks.
    return GetToggleAttribute(node, ButtonStyleNode(node, shared), shared);
}

// Fills the block in layers: general attributes first, then the more specific ones that may
// overwrite them. The order of the reads is therefore part of the result.
ToggleAttribute Button::GetToggleAttribute(const XmlNode* node, const XmlNode* style,
                                           DeclarativeUI::SShared& shared)
{
    const ButtonAttributeReader read(node, style, shared);
    ToggleAttribute t;

    // One prefix names four files: "knob" gives knobOn.png, knobOff.png, knobHoverOn.png and
    // knobHoverOff.png. With no-hover-img the hover entries reuse the two plain images, so no
    // hover files are needed.
    if (const std::string path = read.Text("img-path"); !path.empty())
    {
        t.imageOn = path + "On.png";
        t.imageOff = path + "Off.png";
        const bool noHover = read.StrictBool("no-hover-img").value_or(false);
        t.imageHoverOn = noHover ? t.imageOn : path + "Hover" + "On.png";
        t.imageHoverOff = noHover ? t.imageOff : path + "Hover" + "Off.png";
    }
    // An explicit image also replaces the hover image of the same state, so a hover picture
    // derived from img-path does not show up beside it. This must stay before the img-hover reads
    // below, which may then set a separate hover image.
    if (const std::string image = read.Text("img-on"); !image.empty())
        t.imageOn = t.imageHoverOn = image;
    if (const std::string image = read.Text("img-off"); !image.empty())
        t.imageOff = t.imageHoverOff = image;
    if (const std::string image = read.Text("img-disable"); !image.empty())
        t.imageDisabled = image;
    // Read after img-on and img-off, otherwise those would overwrite the hover images given here.
    if (const std::string image = read.Text("img-hover-off"); !image.empty())
        t.imageHoverOff = image;
    if (const std::string image = read.Text("img-hover-on"); !image.empty())
        t.imageHoverOn = image;

    // The attribute is the inverse of the stored flag: monostable="1" gives toggleable false. When
    // it is absent the block's default stands.
    if (const std::optional<bool> monostable = read.StrictBool("monostable"))
        t.toggleable = !*monostable;
    // A push button is on while pressed: it must go on at the press.
    if (!t.toggleable)
        t.triggerOnMouseDown = true;
    t.rightClickOnly = read.StrictBool("right-click-only").value_or(false);
    t.leftClickOnly = read.StrictBool("left-click-only").value_or(false);
    // Each flag excludes the other mouse button, so both together would leave a button that no
    // click could operate.
    if (t.rightClickOnly && t.leftClickOnly)
        throw CException("Does not support both left-click-only and right-click-only used together.",
                         "GetToggleAttribute", __LINE__);
    // Read after the monostable rule, so an explicit value wins: monostable="1" with
    // istrigonmousedown="0" ends with triggerOnMouseDown false.
    if (const std::optional<bool> trigger = read.StrictBool("istrigonmousedown"))
        t.triggerOnMouseDown = *trigger;

    t.activeText = read.Text("text-active");
    // Kept raw, unlike text-active: "${X}" is stored with its constant still unresolved.
    t.activeIconText = read.RawText("icon-text-active");
    t.textGlowFollowsState = read.StrictBool("text-glow-active").value_or(false);

    // An absent attribute leaves the target at the default of the block, so later code can ask
    // IsSet whether a colour was really given.
    const auto colour = [&](const char* name, juce::Colour& target)
    {
        const std::optional<juce::Colour> value = read.Colour(name);
        if (!value)
            return;
        // Transparent white marks a colour as unset: it cannot be asked for.
        if (value->getARGB() == kButtonUnsetArgb)
            throw CException(std::string("Cannot use transparentwhite colour for attribute ") + name +
                                 " on component " + read.Element() + "as it is the default value",
                             "GetToggleAttribute", __LINE__);
        target = *value;
    };
    colour("text-color-active", t.textColourOn);
    colour("text-color-hover", t.hoverTextColour);
    colour("text-color-hover-active", t.hoverActiveTextColour);
    t.hoverText = read.Text("hover-text");
    colour("bg-active-color", t.backgroundOn);
    colour("border-active-color", t.borderOn);
    colour("border-hover-color", t.hoverBorder);
    colour("border-hover-active-color", t.hoverActiveBorder);
    colour("hover-active-color", t.hoverActiveColour);

    // Effects are numbered from 1 without gaps. The first missing or empty fxN ends the loop, so
    // with fx1 and fx3 only fx1 is read.
    for (int i = 1;; ++i)
    {
        const std::string key = "fx" + std::to_string(i);
        if (read.Text(key).empty())
            break;
        const std::string on = key + "-" + "on";
        // fxN-on is the base value for both states and counts as true when absent. The two state
        // attributes then refine it.
        uint8_t off = read.ConstantBool(on, true) ? 1 : 0;
        if (read.Has(on + "-state-off"))
            off = read.ConstantBool(on + "-state-off", off != 0) ? 1 : 0;
        // The on state starts from the off state as already refined. With fx1-on="false" and
        // fx1-on-state-on="1" the pair is (0, 1); without the second attribute it would be (0, 0).
        uint8_t onState = off;
        if (read.Has(on + "-state-on"))
            onState = read.ConstantBool(on + "-state-on", off != 0) ? 1 : 0;
        // The index in this list is the effect number less one, which holds because the loop stops
        // at the first gap.
        t.effectStates.emplace_back(off, onState);
    }
    return t;
}

// Chooses between two ways of placing the icon: automatic layout steered by margins, or a fixed
// box from icon-x, icon-y, icon-w and icon-h. Mixing them throws, so a wrong description does not
// lose half its attributes silently.
IconAttribute Button::GetIconAttribute(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const ButtonAttributeReader read(node, ButtonStyleNode(node, shared), shared);
    IconAttribute icon;
    // SetIconAttributes copies this into mIconEnabled, so reading the block turns the icon on even
    // when icon-text is empty.
    icon.valid = true;
    if (read.Has("icon-font"))
        icon.iconFontName = read.Text("icon-font");
    // Zero stands for "not given": MakeIconFont then takes the height of the text font.
    icon.iconFontSize = read.Expression("icon-fontsize").value_or(0.0f);
    icon.iconText = read.Text("icon-text");

    // One of the four is enough to select the fixed box. The missing ones become 0, so icon-x="2"
    // alone gives the box (2, 0, 0, 0).
    const bool boxGiven =
        read.Has("icon-x") || read.Has("icon-y") || read.Has("icon-w") || read.Has("icon-h");
    if (!boxGiven)
    {
        if (read.Has("icon-margin"))
        {
            if (read.Has("icon-margin-before") || read.Has("icon-margin-after"))
                throw CException(
                    read.Element() +
                        ": Can't set icon-margin if icon-margin-before or icon-margin-after is set.",
                    "GetIconAttribute", __LINE__);
            // Given margins are lengths and not fractions of the button's width, hence the flag is
            // cleared. The dereference below relies on the Has check above.
            icon.marginsRelative = false;
            icon.marginBefore = icon.marginAfter = *read.Expression("icon-margin");
        }
        else
        {
            // Both margins share one marginsRelative flag, so giving just one of them makes the
            // other count as a length too. With neither given, the flag and both margins keep the
            // block's defaults.
            if (const std::optional<float> margin = read.Expression("icon-margin-before"))
            {
                icon.marginBefore = *margin;
                icon.marginsRelative = false;
            }
            if (const std::optional<float> margin = read.Expression("icon-margin-after"))
            {
                icon.marginAfter = *margin;
                icon.marginsRelative = false;
            }
            // Read only when icon-margin is absent. With icon-margin="6" and text-margin-after="4"
            // the block's text margin stays as it was.
            icon.textMarginAfter = read.Expression("text-margin-after").value_or(0.0f);
        }
        icon.verticalIcon = read.StrictBool("vertical-icon").value_or(false);
        icon.textBeforeIcon = read.StrictBool("text-before-icon").value_or(false);
    }
    else
    {
        for (const char* name :
             {"icon-margin", "icon-margin-before", "icon-margin-after", "vertical-icon", "text-before-icon"})
            if (read.Has(name))
                throw CException(read.Element() +
                                     ": icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and "
                                     "text-before-icon.",
                                 "GetIconAttribute", __LINE__);
        // The margins and order flags stay at their defaults here, since the check above has
        // refused descriptions that set them.
        icon.autoLayout = false;
        icon.iconX = read.Expression("icon-x").value_or(0.0f);
        icon.iconY = read.Expression("icon-y").value_or(0.0f);
        icon.iconW = read.Expression("icon-w").value_or(0.0f);
        icon.iconH = read.Expression("icon-h").value_or(0.0f);
    }
    // Given in degrees from the XML and stored in radians: 90 becomes 1.5707965.
    icon.iconRotation = read.BoundedFloat("icon-rotation", 0.0f, 360.0f) * kButtonDegreesToRadians;
    return icon;
}

// Writes into the caller's block instead of returning a new one, so values already there serve as
// defaults for the attributes that fall back on them.
void Button::GetSwitchAttribute(const XmlNode* node, DeclarativeUI::SShared& shared, SwitchAttribute& block)
{
    const ButtonAttributeReader read(node, ButtonStyleNode(node, shared), shared);
    block.enabled = read.ConstantBool("switch", false);
    // With the switch off only the enabled flag has been written. A width of 3 set by the caller
    // beforehand is still 3 afterwards.
    if (!block.enabled)
        return;
    block.width = read.BoundedFloat("switch-w", 0.0f, kButtonMaxFloat);
    block.height = read.BoundedFloat("switch-h", 0.0f, kButtonMaxFloat);
    if (const std::optional<juce::Colour> colour = read.Colour("switch-color"))
        block.colour = *colour;
    if (const std::optional<juce::Colour> colour = read.Colour("switch-inactive-color"))
    {
        block.inactiveColour = *colour;
        // The flag records that the colour came from the XML. The attribute map's setter for this
        // colour does not touch it.
        block.inactiveColourSet = true;
    }
    // An absent or empty position keeps the side mask already in the block, and the same goes for
    // the active position.
    if (const std::string sides = read.Text("switch-position"); !sides.empty())
        block.positionOff = ADrawable::GetSidesFromAttribute(sides, read.Element(), 2);
    if (const std::string sides = read.Text("switch-position-active"); !sides.empty())
        block.positionOn = ADrawable::GetSidesFromAttribute(sides, read.Element(), 2);
    // The default is the block's present radius, so a switch without this attribute keeps its
    // shadow.
    block.shadowRadius = read.BoundedFloat("switch-shadow-radius", block.shadowRadius, kButtonMaxFloat);
    // Offsets and colour mean nothing without a shadow, so a radius of 0 leaves them unread, even
    // when switch-shadow-x="3" is given.
    if (block.shadowRadius > 0.0f)
    {
        block.shadowX = read.BoundedFloat("switch-shadow-x", 0.0f, kButtonMaxFloat);
        block.shadowY = read.BoundedFloat("switch-shadow-y", 0.0f, kButtonMaxFloat);
        if (const std::optional<juce::Colour> colour = read.Colour("switch-shadow-color"))
            block.shadowColour = *colour;
    }
    block.borderThickness = read.BoundedFloat("switch-border-thickness", 0.0f, kButtonMaxFloat);
    // As with the shadow, a colour without a thickness is ignored.
    if (block.borderThickness > 0.0f)
        if (const std::optional<juce::Colour> colour = read.Colour("switch-border-color"))
            block.borderColour = *colour;
}

// ---- Appliers ----

void Button::SetToggleAttributes(const ToggleAttribute& t)
{
    // Pairs each image key with the address of its path in the block, which lives at least as long
    // as this call.
    const std::pair<const char*, const std::string*> images[] = {
        {"img-on", &t.imageOn},
        {"img-off", &t.imageOff},
        {"img-hover-on", &t.imageHoverOn},
        {"img-hover-off", &t.imageHoverOff},
        {"img-disable", &t.imageDisabled},
    };
    // Empty paths are skipped, so the state has no image of its own set here. A path that cannot
    // be loaded throws part way through, with the earlier images already set; CreateFromXML then
    // destroys the half-made button.
    for (const auto& [key, path] : images)
        if (!path->empty() && !SetImagePath(key, *path, true))
            throw CException("Can't find image for button " + getName().toStdString(), "SetToggleAttributes",
                             __LINE__);
    // Comes after the loop because the size is taken from the "on" image, which must be loaded by
    // then.
    FitSizeToImage("img-on");
    // Derived buttons are constructed before their element is read.
    mToggleable = t.toggleable;
    SetClickOnMouseDown(t.triggerOnMouseDown);

    // From here on the button's code looks after the text colours by state. The text-color-active
    // setter raises the same flag, as the background and border setters do with theirs.
    mTextColoursManaged = true;
    mTextColourOn = t.textColourOn;
    // An unset colour would hide the label until loading reads the real one.
    if (const juce::Colour text = mToggleState ? mTextColourOn : mTextColourOff; IsSet(text))
        SetTextColour(text);
    ApplyHoverTextColour(mToggleState);
    mHoverTextColour = t.hoverTextColour;
    mHoverActiveTextColour = t.hoverActiveTextColour;

    mBackgroundColoursManaged = true;
    mBackgroundOn = t.backgroundOn;
    // Only a button that is already on changes its fill now. One that is off merely remembers the
    // colour for later.
    if (mToggleState)
    {
        SetBackgroundColour(mBackgroundOn);
        ApplyHoverFill(IsSet(mHoverActiveColour) ? mHoverActiveColour : mBackgroundOn);
    }

    mBorderColoursManaged = true;
    mBorderOn = t.borderOn;
    UpdateBorderColour(mToggleState);
    mHoverBorder = t.hoverBorder;
    mHoverActiveBorder = t.hoverActiveBorder;

    // The label is replaced at once only when the button is on; otherwise the text waits in the
    // member.
    mActiveText = t.activeText;
    if (mToggleState)
        SetText(mActiveText);

    mActiveIconText = t.activeIconText;
    mRightClickOnly = t.rightClickOnly;
    mLeftClickOnly = t.leftClickOnly;
    mHoverActiveColour = t.hoverActiveColour;
    mTextGlowFollowsState = t.textGlowFollowsState;
    GetTextPart().SetGlow(mToggleState);
    mHoverText = t.hoverText;
    mEffectStates = t.effectStates;
}

juce::Font Button::MakeIconFont(const std::string& name) const
{
    juce::Font font = BaseLookAndFeel::GetIconFontFromFile(name);
    const float height = mSizeFactor > 0.0f ? mSizeFactor : GetTextPart().GetFont().getHeight();
    font.setHeight(std::clamp(height, 0.1f, 10000.0f));
    return font;
}

// Copies the whole block, then builds the font, then lays out. The order matters: the font needs
// the size factor, and the layout works with the finished font and margins.
void Button::SetIconAttributes(const IconAttribute& icon)
{
    mIconEnabled = icon.valid;
    mIconText = icon.iconText;
    mIconFontName = icon.iconFontName;
    // At this point the value is the size as given in the XML, so MakeIconFont below can use it
    // directly as a height.
    mSizeFactor = icon.iconFontSize;
    mIconRect = {icon.iconX, icon.iconY, icon.iconW, icon.iconH};
    mMarginBefore = icon.marginBefore;
    mMarginAfter = icon.marginAfter;
    mTextMarginAfter = icon.textMarginAfter;
    mVerticalIcon = icon.verticalIcon;
    mTextBeforeIcon = icon.textBeforeIcon;
    mMarginsRelative = icon.marginsRelative;
    mAutoLayout = icon.autoLayout;
    mIconRotation = icon.iconRotation;
    mIconFont = MakeIconFont(mIconFontName);
    UpdateIconLayout();

    // The default look of icon buttons; the element's own attributes,
    // read after the creator, override it.
    SetCorners(kAllSides);
    ApplyHoverFill(juce::Colour(0x44FFFFFFu));
    SetBackgroundColour(juce::Colour(0xFF000000u));
    mDisabledOverlayColour = juce::Colour(0x80FFFFFFu);
}

// The text also decides whether there is an icon: an empty one disables it and a non-empty one
// enables it, even on a button created without is-icon.
void Button::SetIconText(const std::string& text)
{
    mIconText = text;
    mIconEnabled = !text.empty();
    UpdateIconLayout();
}

// Shown at once only when the button is on and has an icon. In that case an empty text disables
// the icon too, since it goes through SetIconText.
void Button::SetActiveIconText(const std::string& text)
{
    if (mToggleState && mIconEnabled)
        SetIconText(text);
    mActiveIconText = text;
}

// Rebuilds the font before the layout, which would otherwise measure with the previous one.
void Button::SetIconFont(const std::string& name)
{
    mIconFontName = name;
    mIconFont = MakeIconFont(name);
    UpdateIconLayout();
}

// ---- Creator ----

Button* Button::CreateFromXML(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = ButtonStyleNode(node, shared);
    // Read before construction because the constructor needs to know whether the button toggles.
    const ToggleAttribute toggle = GetToggleAttribute(node, style, shared);
    // Held by a unique_ptr because the steps below throw on bad descriptions; the button is then
    // destroyed. Ownership passes to the caller only at release.
    auto button = std::make_unique<Button>(name, toggle.toggleable);
    button->SetToggleAttributes(toggle);
    button->SetIconAndSwitchFromXML(node, style, shared, "icon-button");
    return button.release();
}

// The element name to treat as an icon button is a parameter, so another caller can use its own.
// The style given here serves the two decisions; the block readers find the style again from the
// node.
void Button::SetIconAndSwitchFromXML(const XmlNode* node, const XmlNode* style,
                                     DeclarativeUI::SShared& shared, std::string_view iconElement)
{
    const ButtonAttributeReader read(node, style, shared);
    // An element with the icon name needs no is-icon. The test short-circuits, so is-icon="0"
    // cannot turn the icon off there.
    if (read.Element() == iconElement || read.ConstantBool("is-icon", /*defaultValue=*/false))
        SetIconAttributes(GetIconAttribute(node, shared));
    if (read.ConstantBool("switch", /*defaultValue=*/false))
    {
        // A fresh block, so attributes missing from the XML take its built-in defaults.
        SwitchAttribute block;
        GetSwitchAttribute(node, shared, block);
        SetSwitchAttributes(block);
    }
}

// ---- Attribute map ----

const DeclarativeUI::AttributesMap& Button::GetAttributesMap() const
{
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    constexpr DeclarativeUI::classic_function_tag own;
    const juce::Colour unset(kButtonUnsetArgb);
    // Builds a getter and setter pair for a colour member. The setter only stores: it repaints
    // nothing. The member pointer is captured by value, since the accessors live on in the static
    // map after this function returns.
    const auto colourEntry = [own](juce::Colour Button::*member)
    {
        return std::make_pair(
            WrapGetter([member](const Button& b) { return b.*member; }, own),
            WrapSetter([member](Button& b, juce::Colour colour) { b.*member = colour; }, own));
    };
    // The relayout argument is for flags that move the icon or the label; click filters and
    // is-icon pass false and are merely stored.
    const auto flagEntry = [own](bool Button::*member, bool relayout)
    {
        return std::make_pair(WrapGetter([member](const Button& b) { return b.*member; }, own),
                              WrapSetter(
                                  [member, relayout](Button& b, bool value)
                                  {
                                      b.*member = value;
                                      if (relayout)
                                          b.UpdateIconLayout();
                                  },
                                  own));
    };
    // Callers of the map deal in lengths, while the member may hold a fraction of the width. At
    // width 100 a relative margin set to 10 is stored as 0.1 and reads back as 10.
    const auto marginEntry = [own](float Button::*member)
    {
        return std::make_pair(WrapGetter(
                                  [member](const Button& b)
                                  {
                                      const float width = static_cast<float>(b.getWidth());
                                      return b.mMarginsRelative && width > 0.0f ? width * (b.*member)
                                                                                : b.*member;
                                  },
                                  own),
                              WrapSetter(
                                  [member](Button& b, float value)
                                  {
                                      const float width = static_cast<float>(b.getWidth());
                                      // With no width yet there is nothing to divide by, so the
                                      // value is kept as a length and the flag is cleared. That
                                      // flag covers both margins.
                                      if (b.mMarginsRelative && width > 0.0f)
                                          value /= width;
                                      else if (b.mMarginsRelative)
                                          b.mMarginsRelative = false;
                                      b.*member = value;
                                      b.UpdateIconLayout();
                                  },
                                  own));
    };
    // Unpacks the pairs made by the helpers above, to keep each entry on one line.
    const auto def = [](DeclarativeUI::AttributesMap& map, std::string_view name, auto entry,
                        const DeclarativeUI::AttributeValue& defaultValue)
    { map.DefAccessors(name, entry.first, entry.second, defaultValue); };

    // Built once, on the first call, and then shared by the buttons. The initialiser runs at once,
    // so capturing the local helpers by reference is valid. Accessors must take the button as
    // their argument and must not capture this, which would tie the map to the first button.
    static const DeclarativeUI::AttributesMap map = [&]
    {
        // The explicit SmartComponent qualification is needed: an unqualified call would come back
        // here while the static map is still being initialised.
        DeclarativeUI::AttributesMap m("button", SmartComponent::GetAttributesMap());
        m.DefImage("img-on")
            .DefImage("img-off")
            .DefImage("img-disable")
            .DefImage("img-hover-on")
            .DefImage("img-hover-off");
        // Getter and setter both invert, since the member holds the opposite meaning.
        m.DefAccessors("monostable", WrapGetter([](const Button& b) { return !b.mToggleable; }, own),
                       WrapSetter([](Button& b, bool value) { b.mToggleable = !value; }, own), false);
        m.DefAccessors("istrigonmousedown",
                       WrapGetter([](const Button& b) { return b.mClickOnMouseDown; }, own),
                       WrapSetter([](Button& b, bool value) { b.mClickOnMouseDown = value; }, own), false);
        def(m, "right-click-only", flagEntry(&Button::mRightClickOnly, false), false);
        def(m, "left-click-only", flagEntry(&Button::mLeftClickOnly, false), false);
        m.DefAccessors("text-color-active", WrapGetter([](const Button& b) { return b.mTextColourOn; }, own),
                       WrapSetter(
                           [](Button& b, juce::Colour colour)
                           {
                               b.mTextColoursManaged = true;
                               b.mTextColourOn = colour;
                               // Reapplies the colour of the current state, so a button that is
                               // off keeps its off colour and shows the new one only once it is
                               // on.
                               b.SetTextColour(b.mToggleState ? b.mTextColourOn : b.mTextColourOff);
                               b.ApplyHoverTextColour(b.mToggleState);
                           },
                           own),
                       unset);
        m.DefAccessors("text-active", WrapGetter([](const Button& b) { return b.mActiveText; }, own),
                       WrapSetter(
                           [](Button& b, const std::string& text)
                           {
                               // Stored in either state, and shown at once only when the button is
                               // on.
                               b.mActiveText = text;
                               if (b.mToggleState)
                                   b.SetText(text);
                           },
                           own),
                       "");
        def(m, "text-color-hover", colourEntry(&Button::mHoverTextColour), unset);
        def(m, "text-color-hover-active", colourEntry(&Button::mHoverActiveTextColour), unset);
        m.DefAccessors("bg-active-color", WrapGetter([](const Button& b) { return b.mBackgroundOn; }, own),
                       WrapSetter(
                           [](Button& b, juce::Colour colour)
                           {
                               b.mBackgroundColoursManaged = true;
                               b.mBackgroundOn = colour;
                               // A button that is off keeps its present fill; the colour has been
                               // stored for the on state.
                               if (!b.mToggleState)
                                   return;
                               b.SetBackgroundColour(colour);
                               // A hover-active-color of its own takes precedence; without one the
                               // hover fill follows the active background.
                               b.ApplyHoverFill(IsSet(b.mHoverActiveColour) ? b.mHoverActiveColour : colour);
                           },
                           own),
                       unset);
        def(m, "border-hover-color", colourEntry(&Button::mHoverBorder), unset);
        m.DefAccessors("border-active-color", WrapGetter([](const Button& b) { return b.mBorderOn; }, own),
                       WrapSetter(
                           [](Button& b, juce::Colour colour)
                           {
                               b.mBorderColoursManaged = true;
                               b.mBorderOn = colour;
                               // Passes the current state, so the same call serves a button that
                               // is on and one that is off.
                               b.UpdateBorderColour(b.mToggleState);
                           },
                           own),
                       unset);
        def(m, "border-hover-active-color", colourEntry(&Button::mHoverActiveBorder), unset);
        def(m, "hover-active-color", colourEntry(&Button::mHoverActiveColour), unset);
        m.DefAccessors("hover-text", WrapGetter([](const Button& b) { return b.mHoverText; }, own),
                       WrapSetter([](Button& b, const std::string& text) { b.mHoverText = text; }, own), "");
        def(m, "is-icon", flagEntry(&Button::mIconEnabled, false), false);
        m.DefAccessors("icon-text", WrapGetter([](const Button& b) { return b.mIconText; }, own),
                       WrapSetter([](Button& b, const std::string& text) { b.SetIconText(text); }, own), "");
        // Only stored, unlike icon-text, whose setter also updates the icon flag and the layout.
        m.DefAccessors("icon-text-active", WrapGetter([](const Button& b) { return b.mActiveIconText; }, own),
                       WrapSetter([](Button& b, const std::string& text) { b.mActiveIconText = text; }, own),
                       "");
        m.DefAccessors("icon-font", WrapGetter([](const Button& b) { return b.mIconFontName; }, own),
                       WrapSetter([](Button& b, const std::string& name) { b.SetIconFont(name); }, own), "");
        // Here the size is a length for the caller and a fraction of the width in the member: 20
        // at width 100 is stored as 0.2 and read back as 20. Without a width the divisor is 1, so
        // the size is stored unchanged.
        m.DefAccessors("icon-fontsize",
                       WrapGetter(
                           [](const Button& b)
                           {
                               const float width = static_cast<float>(b.getWidth());
                               return width > 0.0f ? width * b.mSizeFactor : b.mSizeFactor;
                           },
                           own),
                       WrapSetter(
                           [](Button& b, float size)
                           {
                               const float width = static_cast<float>(b.getWidth());
                               b.mSizeFactor = size / (width > 0.0f ? width : 1.0f);
                               b.UpdateIconLayout();
                           },
                           own),
                       14.0f);
        def(m, "icon-margin-before", marginEntry(&Button::mMarginBefore), -1.0f);
        def(m, "icon-margin-after", marginEntry(&Button::mMarginAfter), -1.0f);
        def(m, "vertical-icon", flagEntry(&Button::mVerticalIcon, true), false);
        def(m, "text-before-icon", flagEntry(&Button::mTextBeforeIcon, true), false);
        // These switch entries write straight into mSwitch, without a layout or a repaint.
        m.DefAccessors(
            "switch-inactive-color",
            WrapGetter([](const Button& b) { return b.mSwitch.inactiveColour; }, own),
            WrapSetter([](Button& b, juce::Colour colour) { b.mSwitch.inactiveColour = colour; }, own),
            unset);
        m.DefAccessors(
            "switch-border-thickness",
            WrapGetter([](const Button& b) { return b.mSwitch.borderThickness; }, own),
            WrapSetter([](Button& b, float thickness) { b.mSwitch.borderThickness = thickness; }, own), 0.0f);
        m.DefAccessors(
            "switch-border-color", WrapGetter([](const Button& b) { return b.mSwitch.borderColour; }, own),
            WrapSetter([](Button& b, juce::Colour colour) { b.mSwitch.borderColour = colour; }, own), unset);
        return m;
    }();
    return map;
}

} // namespace Brenvik::JuceBrenvikLib
