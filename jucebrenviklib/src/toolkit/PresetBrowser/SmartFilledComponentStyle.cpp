/*
 * Fills a SmartFilledComponentStyle from a view's XML element, with the element's predefined style
 * as the second source. The constructor looks the style node up once and hands both nodes and the
 * shared constants to a StyleReader, whose typed methods each find an attribute by name, convert
 * it and store it in the member they are given. The members already hold the defaults of their
 * declarations, so an attribute missing from both nodes needs no handling of its own. The item
 * height is the exception: it has to be present in one of the two nodes.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponentStyle.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/TextDrawable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Reads the attributes of an element, else of its predefined style; an
// absent attribute leaves the member as it is.
class StyleReader
{
public:
    // Keeps the nodes and the shared data without copying them, so they have to outlive the
    // reader. The style node may be null.
    StyleReader(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
        : mNode(node), mStyle(style), mShared(shared)
    {
    }

    // The element is searched first, so with padding 2 on the element and 4 on the style the
    // result is 2. Null means that neither node has the attribute, which lets the readers tell an
    // absent value from a 0 or an empty text.
    const XmlAttribute* Find(std::string_view name) const
    {
        return XMLUtils::GetAttribute(name, mNode, mStyle);
    }

    // An arithmetic expression over the UI constants.
    bool Number(std::string_view name, double& out) const
    {
        // The result says whether the attribute exists; when it doesn't, out stays untouched and
        // the callers skip their assignment.
        const XmlAttribute* attribute = Find(name);
        if (attribute == nullptr)
            return false;
        // With COLS = 3, "COLS * 2 + 0.7" gives 6.7. An incomplete expression such as "2 +" ends
        // in an error instead of a value.
        out = XMLUtils::EvaluateWithConstants(mShared, ValueOf(attribute));
        return true;
    }
    void Int(std::string_view name, int32_t& member) const
    {
        // Evaluated as a double and then converted, which drops the fraction: 6.7 is stored as 6.
        // The checked conversion stands in for a plain cast, which would be undefined for values
        // outside the range of int32_t.
        double value = 0.0;
        if (Number(name, value))
            member = XMLUtils::detail::CheckedConvert<int32_t>(value, INT32_MAX, name, {});
    }
    void Float(std::string_view name, float& member) const
    {
        double value = 0.0;
        if (Number(name, value))
            member = static_cast<float>(value);
    }
    // A number counts as true above 0.
    void Positive(std::string_view name, bool& member) const
    {
        // Compared as a double, so 0.5 counts as true although it would be 0 as an integer; 0 and
        // -1 count as false.
        double value = 0.0;
        if (Number(name, value))
            member = value > 0.0;
    }
    void Bool(std::string_view name, bool& member) const
    {
        // The member's present value goes in as the fallback, so an absent attribute just assigns
        // it back.
        member = XMLUtils::GetAttributeBool(name, mNode, mStyle, member, mShared.mNumericConstants);
    }
    void Colour(std::string_view name, juce::Colour& member) const
    {
        // Without the attribute the member keeps kButtonUnsetArgb, the mark of a colour that is
        // not set. Text that is no colour raises an error.
        if (const XmlAttribute* attribute = Find(name))
            member = AColour::GetColourFromAttribute(attribute, mShared);
    }
    // The text with its constant references replaced.
    void Text(std::string_view name, std::string& member) const
    {
        // Asking Find first preserves a default such as the "png" of image-type. An attribute that
        // exists is assigned even when its text is empty.
        if (Find(name) != nullptr)
            member = XMLUtils::GetAttributeWithConstants(mShared, name, {}, mNode, mStyle);
    }
    // The leading decimal integer, as written.
    void Decimal(std::string_view name, int32_t& member) const
    {
        // The decimal reader takes a single node, so the one that holds the attribute is chosen
        // here, the element before the style.
        const XmlNode* holder = XMLUtils::GetAttribute(name, mNode, nullptr) != nullptr ? mNode : mStyle;
        // The holder falls back to the style without knowing that the style exists or has the
        // attribute, so both are checked. "12abc" then gives 12; no expression is evaluated.
        if (holder != nullptr && XMLUtils::GetAttribute(name, holder, nullptr) != nullptr)
            member = XMLUtils::GetAttributeDecimal(name, holder, member);
    }
    // Like Int and Float, but with a limit chosen by the caller: 3000000000 against INT32_MAX
    // raises a "too big" error and does not wrap.
    template <typename T> void Bounded(std::string_view name, T& member, T maximum) const
    {
        member = XMLUtils::GetOptionalAttributeWithMax<T>(name, mNode, mStyle, member,
                                                          mShared.mNumericConstants, maximum);
    }

private:
    const XmlNode* mNode;
    const XmlNode* mStyle;
    DeclarativeUI::SShared& mShared;
};

} // namespace

SmartFilledComponentStyle::SmartFilledComponentStyle(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The name is looked up on the element alone, so a style cannot refer to a further style here.
    // A name that is not in the map raises an error.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNodeFromMap(
        XMLUtils::GetAttribute("predefined-style", node, nullptr), shared.mPredefinedStyles);
    const StyleReader read(node, style, shared);

    read.Int("elem-by-row", elemByRow);
    read.Int("max-rows", maxRows);
    read.Int("padding", padding);
    read.Bool("bottom-padding", bottomPadding);
    read.Colour("item-active-color", itemActiveColour);
    read.Colour("text-color-active", textColourActive);
    read.Colour("border-color-active", borderColourActive);
    read.Colour("border-hover-color", borderHoverColour);
    read.Colour("text-color-hover", textColourHover);
    read.Colour("item-hover-color", itemHoverColour);
    read.Colour("hover-active-color", hoverActiveColour);
    read.Colour("item-disable-color", itemDisableColour);
    read.Colour("item-bg-disable-color", itemBgDisableColour);
    read.Colour("item-border-disable-color", itemBorderDisableColour);
    read.Text("default-selected", defaultSelected);
    // Int alone would leave the height at 0 when the attribute is absent. The check takes the
    // result of Find, so a height given by the predefined style satisfies it too.
    const XmlAttribute* height = read.Find("item-h");
    XMLUtils::RequireAttribute(height, __FILE__, __LINE__, "item-h");
    read.Int("item-h", itemHeight);
    read.Colour("item-bg-color", itemBgColour);
    read.Colour("title-text-color", titleTextColour);
    read.Colour("title-text-selected-color", titleTextSelectedColour);
    // The words are matched exactly. "Hide" or "none" fits no branch and leaves the default,
    // Obscure.
    if (const XmlAttribute* mode = read.Find("not-matching"))
    {
        const std::string_view text = ValueOf(mode);
        if (text == "hide")
            notMatching = NotMatchingMode::Hide;
        else if (text == "obscure")
            notMatching = NotMatchingMode::Obscure;
        else if (text == "show")
            notMatching = NotMatchingMode::Show;
    }
    read.Bool("multiple-selection", multipleSelection);
    read.Bool("multiple-selection-using-command", multipleSelectionUsingCommand);
    read.Bool("enable-icon", enableIcon);
    read.Decimal("nb-char-before-ellipsize", charsBeforeEllipsis);
    read.Text("item-bg-img-on", itemBgImageOn);
    read.Text("item-bg-img-off", itemBgImageOff);
    read.Text("item-bg-img-on-hover", itemBgImageOnHover);
    read.Text("item-bg-img-off-hover", itemBgImageOffHover);
    read.Text("item-bg-img-disable", itemBgImageDisable);
    read.Positive("last-element", lastElement);
    read.Text("last-element-name", lastElementName);
    read.Bool("dynamic-width", dynamicWidth);
    read.Bool("display-title-out-of-element", displayTitleOutOfElement);
    read.Text("title-bounds", titleBounds);
    read.Float("title-fontsize-ratio", titleFontSizeRatio);
    // Converted only when present, so that the default justification survives; "l" gives centred
    // left.
    if (const XmlAttribute* justification = read.Find("title-justification"))
        titleJustification =
            TextDrawable::GetJustificationFromAttribute(ValueOf(justification), NameOf(node));
    read.Bool("element-resize", elementResize);
    read.Text("element-bounds", elementBounds);
    read.Text("image-path", imagePath);
    read.Text("image-type", imageType);
    read.Positive("separator", separator);
    read.Colour("separator-color", separatorColour);
    read.Positive("cross", cross);
    read.Bounded<float>("highlight-alpha", highlightAlpha, FLT_MAX);
    read.Bool("preview-panel", previewPanel);
    read.Bool("close-on-click", closeOnClick);
    read.Bool("is-title-button", isTitleButton);
    read.Bool("adapt-to-children-width", adaptToChildrenWidth);
    read.Bounded<int32_t>("item-rounded-corners-size", itemRoundedCornersSize, INT32_MAX);
    read.Bounded<int32_t>("item-border-thickness", itemBorderThickness, INT32_MAX);
    icon = Button::GetIconAttribute(node, shared);
}

} // namespace Brenvik::JuceBrenvikLib
