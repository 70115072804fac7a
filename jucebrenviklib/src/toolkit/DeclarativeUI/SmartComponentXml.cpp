// How a widget reads the attributes that every widget of a view understands.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/SmartComponentNames.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableImage.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableLine.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

constexpr const char* kSmartComponentXmlSource = "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent";
constexpr const char* kSmartComponentGraphicsSource = "GetSmartComponentAttribute";

[[noreturn]] void FailSmartComponentXml(const std::string& message, int line)
{
    throw CException(message, kSmartComponentXmlSource, line);
}

// The attributes that place a widget in its parent.
constexpr std::string_view kPlacementAttributes[] = {
    "x",
    "y",
    "w",
    "h",
    SmartComponentNames::kOffsetX,
    SmartComponentNames::kOffsetY,
    SmartComponentNames::kCenterX,
    SmartComponentNames::kCenterY,
};

} // namespace

// The readers of one element and its predefined style, in the syntaxes of
// view XML; outside the unnamed namespace, as the steps below hold one.
class SmartComponentXmlReader
{
public:
    SmartComponentXmlReader(const XmlNode* node, const XmlNode* style, SShared& shared)
        : mNode(node), mStyle(style), mShared(shared)
    {
    }

    const XmlAttribute* Find(std::string_view name) const
    {
        return XMLUtils::GetAttribute(name, mNode, mStyle);
    }

    // "0", "false", "1" or "true" only.
    std::optional<bool> StrictBool(std::string_view name) const
    {
        const XmlAttribute* attribute = Find(name);
        if (attribute == nullptr)
            return std::nullopt;
        return ParseBoolAttributeValue(ValueOf(attribute), name, NameOf(mNode));
    }

    bool BoolWithConstants(std::string_view name, bool defaultValue) const
    {
        return XMLUtils::GetAttributeBool(name, mNode, mStyle, defaultValue, mShared.mNumericConstants);
    }

    int Int(std::string_view name, int defaultValue) const
    {
        return XMLUtils::GetOptionalAttributeWithMax<int>(
            name, mNode, mStyle, defaultValue, mShared.mNumericConstants, std::numeric_limits<int>::max());
    }

    float Float(std::string_view name, float defaultValue) const
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(
            name, mNode, mStyle, defaultValue, mShared.mNumericConstants, std::numeric_limits<float>::max());
    }

    std::optional<double> Expression(std::string_view name) const
    {
        const XmlAttribute* attribute = Find(name);
        if (attribute == nullptr)
            return std::nullopt;
        return Evaluate(ValueOf(attribute));
    }

    double Evaluate(std::string_view text) const
    {
        return ArithmeticExpression::Evaluate(text, mShared.mNumericConstants);
    }

    std::optional<std::string> Text(std::string_view name) const
    {
        const XmlAttribute* attribute = Find(name);
        if (attribute == nullptr)
            return std::nullopt;
        return mShared.ReplaceConstants(ValueOf(attribute));
    }

    std::optional<juce::Colour> Colour(std::string_view name) const
    {
        return AColour::GetOptionalColourAttribute(name, mNode, mStyle, mShared);
    }

private:
    const XmlNode* mNode;
    const XmlNode* mStyle;
    SShared& mShared;
};

namespace
{

// A whole decimal integer that an int holds, with an optional sign.
std::optional<int> ParsePopupCoordinate(const std::string& text)
{
    if (text.empty() || !(text[0] == '-' || text[0] == '+' || (text[0] >= '0' && text[0] <= '9')))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

bool IsGraphicsDrawableKind(std::string_view kind)
{
    return kind == "drawable" || kind == "line" || kind == "drawable-image";
}

static_assert(
    static_cast<int>(juce::FlexItem::AlignSelf::autoAlign) == SmartComponentNames::AlignSelfNames[0].value &&
        static_cast<int>(juce::FlexItem::AlignSelf::flexStart) ==
            SmartComponentNames::AlignSelfNames[1].value &&
        static_cast<int>(juce::FlexItem::AlignSelf::flexEnd) ==
            SmartComponentNames::AlignSelfNames[2].value &&
        static_cast<int>(juce::FlexItem::AlignSelf::center) == SmartComponentNames::AlignSelfNames[3].value &&
        static_cast<int>(juce::FlexItem::AlignSelf::stretch) == SmartComponentNames::AlignSelfNames[4].value,
    "the stored alignments are the flex item's own values");

} // namespace

// The steps of InitFromXML, each reading one group of attributes into the
// widget.
class SmartComponent::XmlSteps
{
public:
    SmartComponent& w;
    const XmlNode* node;
    const XmlNode* style;
    SShared& shared;
    const SmartComponentXmlReader& read;
    const std::string name;

    void FlexItem() const;
    void BackgroundImage() const;
    XmlPlacement Geometry(XmlGeometry geometry) const;
    void Drawables() const;
    bool PaintingRegion(const XmlPlacement& placement) const;
    void Mouse() const;
    void ImageLayout() const;
    void StateColours() const;
    void EnabledUrlRotation() const;
    void Tooltip() const;
    void Visibility(bool hasExcludedRegion) const;
    void Noise() const;
    void FitToText() const;
    void PopupPosition() const;
    void LookAndFeel() const;
    void Effects() const;
};

// Flex items: their expressions may use the parent's variables.
void SmartComponent::XmlSteps::FlexItem() const
{
    if (const auto* parent = dynamic_cast<const SmartComponent*>(w.getParentComponent());
        parent != nullptr && parent->IsFlexContainer())
    {
        w.PublishParentVariables(shared);
        const int order = read.Int("flex-order", 0);
        const int flex = read.Int("flex", -1);
        const int minWidth = read.Int(SmartComponentNames::kMinWidth, 0);
        const int maxWidth = read.Int("max-width", -1);
        const int minHeight = read.Int("min-height", 0);
        const int maxHeight = read.Int(SmartComponentNames::kMaxHeight, -1);
        const int marginLeft = read.Int("flex-margin-left", 0);
        const int marginRight = read.Int(SmartComponentNames::kFlexMarginRight, 0);
        const int marginTop = read.Int("flex-margin-top", 0);
        const int marginBottom = read.Int("flex-margin-bottom", 0);
        const bool forceScaleResize = read.BoolWithConstants("force-scale-resize", true);
        const std::string alignText = read.Text(SmartComponentNames::kAlignSelf)
                                          .value_or(std::string(SmartComponentNames::AlignSelfNames[0].name));
        std::optional<juce::FlexItem::AlignSelf> align;
        for (const auto& [text, value] : SmartComponentNames::AlignSelfNames)
        {
            if (alignText == text)
                align = static_cast<juce::FlexItem::AlignSelf>(value);
        }
        if (!align)
            FailSmartComponentXml(alignText + ": '" + alignText + "' doesn't exist.", __LINE__);
        w.mFlexOrder = order;
        w.mFlex = flex;
        w.mMinWidth = minWidth;
        w.mMaxWidth = maxWidth;
        w.mMinHeight = minHeight;
        w.mMaxHeight = maxHeight;
        w.mFlexMarginLeft = marginLeft;
        w.mFlexMarginRight = marginRight;
        w.mFlexMarginTop = marginTop;
        w.mFlexMarginBottom = marginBottom;
        w.mForceScaleResize = forceScaleResize;
        w.mAlignSelf = *align;
    }
}

// The background image; the hover image starts as the same one.
void SmartComponent::XmlSteps::BackgroundImage() const
{
    if (const std::optional<std::string> image = read.Text(SmartComponentNames::kBgImage))
    {
        if (!w.SetImagePath(std::string(SmartComponentNames::kBgImage), *image, true))
            FailSmartComponentXml("Can't find background image " + *image + " for component " + name,
                                  __LINE__);
        w.SetImagePath(std::string(SmartComponentNames::kBgImageHover), *image, true);
    }
}

// Geometry, with the placement options between size and checks.
XmlPlacement SmartComponent::XmlSteps::Geometry(XmlGeometry geometry) const
{
    const bool place =
        geometry == XmlGeometry::Required ||
        std::any_of(std::begin(kPlacementAttributes), std::end(kPlacementAttributes),
                    [this](std::string_view attribute) { return read.Find(attribute) != nullptr; });
    const XmlPlacement placement =
        place ? w.ComputeXmlPlacement(node, style, shared, w.GetXmlReferenceSize(node, style))
              : XmlPlacement{static_cast<double>(w.getX()), static_cast<double>(w.getY()),
                             static_cast<double>(w.getWidth()), static_cast<double>(w.getHeight())};
    if (const auto check = read.StrictBool("check-bounds"))
        w.mCheckBounds = *check;
    if (const auto save = read.StrictBool("should-save-bounds"))
        w.SetShouldSaveBounds(*save);
    const std::optional<double> resizing = read.Expression("is-resizing");
    const bool hasScale = read.Find("using-scale") != nullptr;
    const bool hasDesktopScale = read.Find("using-desktop-scale") != nullptr;
    if (resizing || hasScale || hasDesktopScale)
    {
        const bool usingScale = read.BoolWithConstants("using-scale", false);
        const bool usingDesktopScale = read.StrictBool("using-desktop-scale").value_or(false);
        if (usingScale && usingDesktopScale)
            FailSmartComponentXml(name + ": Can't use both 'using-scale' and 'using-desktop-scale'",
                                  __LINE__);
        w.mPositionMode = usingScale                    ? kPositionScaled
                          : usingDesktopScale           ? kPositionDesktopScaled
                          : resizing && *resizing > 0.0 ? kPositionRelative
                                                        : kPositionFixed;
    }
    if (const auto buffered = read.StrictBool("save-buffer-to-image"))
        w.setBufferedToImage(*buffered);
    if (const auto opaque = read.StrictBool("is-opaque"))
        w.setOpaque(*opaque);
    if (place)
    {
        w.ApplyXmlPlacement(placement, shared);
    }
    else
    {
        // The expressions that follow may still measure the widget.
        shared.mNumericConstants.insert_or_assign(std::string(SmartComponentNames::kThisWidthVar),
                                                  w.getWidth());
        shared.mNumericConstants.insert_or_assign(std::string(SmartComponentNames::kThisHeightVar),
                                                  w.getHeight());
    }
    return placement;
}

// Drawables; a hover look needs repaints as the mouse comes and goes.
void SmartComponent::XmlSteps::Drawables() const
{
    const bool hover = XMLUtils::HasAttributeStartingWith("hover-", node, style);
    const bool disable = XMLUtils::HasAttributeStartingWith("disable-", node, style);
    w.InitDrawablesFromXML(node, style, shared, hover, disable);
    if (hover)
        w.SetRepaintsOnMouseActivity(true);
}

// Painting region, as fractions of the computed size.
bool SmartComponent::XmlSteps::PaintingRegion(const XmlPlacement& placement) const
{
    const double width = placement.width;
    const double height = placement.height;
    const bool hasExcludedRegion = read.Find("excluded-region") != nullptr;
    const bool hasPaintingBounds = read.Find("extend-painting-bounds-by") != nullptr;
    // Both are fractions of the size: a component without one (a view root
    // given none) paints as it is.
    if ((hasExcludedRegion || hasPaintingBounds) && !(width > 0.0 && height > 0.0))
    {
        BRENVIK_LOG("gui", kLogWarning, "component ", name,
                    " has no size: its excluded-region and extend-painting-bounds-by are ignored");
        return hasExcludedRegion;
    }
    if (hasExcludedRegion)
    {
        std::vector<std::string> items;
        SplitString(read.Text("excluded-region").value_or(""), items, ",");
        if (items.size() != 4)
            FailSmartComponentXml(
                "Excluded region must explicit x, y, w & h coordinates for component " + name, __LINE__);
        const double regionW = read.Evaluate(items[2]);
        const double regionH = read.Evaluate(items[3]);
        const double regionX = items[0] == "c" ? (width - regionW) / 2.0 : read.Evaluate(items[0]);
        const double regionY = items[1] == "c" ? (height - regionH) / 2.0 : read.Evaluate(items[1]);
        w.SetExcludedRegion({static_cast<float>(regionX / width), static_cast<float>(regionY / height),
                             static_cast<float>(regionW / width), static_cast<float>(regionH / height)});
    }
    if (hasPaintingBounds)
    {
        const std::vector<std::string> items =
            UIBuilderUtils::GetAttributeList(shared, "extend-painting-bounds-by", node, style, ",");
        if (items.size() != 4)
            FailSmartComponentXml(
                "Extended painting bounds must explicit l, t, r & b offsets for component " + name, __LINE__);
        const double left = read.Evaluate(items[0]);
        const double top = read.Evaluate(items[1]);
        const double right = read.Evaluate(items[2]);
        const double bottom = read.Evaluate(items[3]);
        w.SetPaintBoundsRect(
            {-left / width, -top / height, 1.0 + (left + right) / width, 1.0 + (top + bottom) / height});
    }
    return hasExcludedRegion;
}

// Mouse.
void SmartComponent::XmlSteps::Mouse() const
{
    if (const auto alphaHitTest = read.StrictBool("alpha-hit-test"))
        w.mNoAlphaHitTest = !*alphaHitTest;
    if (const XmlAttribute* threshold = read.Find("alpha-hit-test-threshold"))
        w.mAlphaHitTestThreshold =
            static_cast<float>(std::strtod(std::string(ValueOf(threshold)).c_str(), nullptr));
    if (read.Find("intercept-mouse") != nullptr && !read.BoolWithConstants("intercept-mouse", true))
        w.setInterceptsMouseClicks(false, read.BoolWithConstants("allow-click-on-children", false));
}

// Hover image and how images are laid out.
void SmartComponent::XmlSteps::ImageLayout() const
{
    const std::string_view hoverImageName =
        read.Find("hover-bg-image") != nullptr ? "hover-bg-image" : SmartComponentNames::kBgImageHover;
    if (const std::optional<std::string> hoverImage = read.Text(hoverImageName))
    {
        if (!w.SetImagePath(std::string(SmartComponentNames::kBgImageHover), *hoverImage, true))
            FailSmartComponentXml(
                "Can't find background image hover " + *hoverImage + " for component " + name, __LINE__);
    }
    w.mBgImageCorners = read.BoolWithConstants("bg-image-corners", false);
    if (const float marginX = read.Float("bg-image-margin-x", 0.0f);
        marginX < static_cast<float>(w.getWidth()))
        w.mBgImageMarginX = marginX;
    if (const float marginY = read.Float("bg-image-margin-y", 0.0f);
        marginY < static_cast<float>(w.getHeight()))
        w.mBgImageMarginY = marginY;
}

// State colours.
void SmartComponent::XmlSteps::StateColours() const
{
    const auto setChangedStateColour = [this](StateColour which, juce::Colour colour)
    {
        if (w.GetStateColour(which) != colour)
            w.SetStateColour(which, colour);
    };
    if (const auto colour = read.Colour("hover-color"))
        setChangedStateColour(StateColour::HoverFill, *colour);
    if (const auto colour = read.Colour("bg-disable-color"))
        setChangedStateColour(StateColour::DisabledFill, *colour);
    if (const auto colour = read.Colour("text-disable-color"))
        w.SetStateColour(StateColour::DisabledText, *colour);
    if (const auto colour = read.Colour("border-disable-color"))
        setChangedStateColour(StateColour::DisabledBorder, *colour);
    if (const auto colour = read.Colour("disable-color"))
        w.mDisabledOverlayColour = *colour;
    if (const auto colour = read.Colour("opengl-overlay-color"))
        w.mOpenGLOverlayColour = *colour;
}

// Enabled state, url and rotation.
void SmartComponent::XmlSteps::EnabledUrlRotation() const
{
    if (const XmlAttribute* disabled = read.Find("disable"))
        w.setEnabled(!xml_tools::GetMappedAttribute(disabled, NameOf(node), shared.mNumericConstants,
                                                    shared.mStringConstants, shared.mBracketMode));
    if (read.Find("react-to-mouse-when-disabled") != nullptr)
        w.mReactToMouseWhenDisabled = read.BoolWithConstants("react-to-mouse-when-disabled", false);
    if (const std::optional<std::string> url = read.Text("url"))
        w.SetUrl(*url);
    w.SetRotation(read.Float("rotate", 0.0f));
}

// Tooltip.
void SmartComponent::XmlSteps::Tooltip() const
{
    if (std::optional<std::string> tooltip = read.Text("tooltip"))
        w.mTooltipText = std::move(*tooltip);
    w.mTooltipDelayMs = read.Int("tooltip-delay-ms", 350);
    w.mTooltipOffsetX = read.Int("tooltip-offset-x", 1);
    w.mTooltipOffsetXLeft = read.Int("tooltip-offset-x-left", 1);
    w.mTooltipOffsetY = read.Int("tooltip-offset-y", 1);
    w.mTooltipOnLeft = read.BoolWithConstants("tooltip-on-left", false);
    // The container is built before the widgets that name it.
    if (const std::optional<std::string> container = read.Text("tooltip-container"))
    {
        const auto found = shared.mComponents.find(*container);
        if (found == shared.mComponents.end() || found->second == nullptr)
            FailSmartComponentXml("The tooltip container " + *container + " has not been found.", __LINE__);
        w.mTooltipContainer = found->second;
    }
}

// Visibility, clipping, clicks and the hosted editor.
void SmartComponent::XmlSteps::Visibility(bool hasExcludedRegion) const
{
    if (const std::optional<double> hide = read.Expression(SmartComponentNames::kHide); hide && *hide > 0.0)
        w.CloseComponent();
    if (read.StrictBool("clip-children").value_or(false))
        w.SetClipChildren(true, read.StrictBool("clip-inside-borders").value_or(false));
    else
        w.mClipChildren = false;
    if (w.mClipChildren && hasExcludedRegion)
        FailSmartComponentXml(name + ": excluded-region and clip-children are incompatible", __LINE__);
    w.setBroughtToFrontOnMouseClick(read.StrictBool("bring-to-front-on-click").value_or(false));
    if (shared.mHosted)
    {
        if (read.StrictBool("hide-if-hosted").value_or(false))
            w.CloseComponent();
        if (read.StrictBool("disable-if-hosted").value_or(false))
            w.setEnabled(false);
    }
}

// Noise over the background.
void SmartComponent::XmlSteps::Noise() const
{
    if (read.BoolWithConstants(SmartComponentNames::kBgNoise, false))
    {
        w.mNoise = true;
        XMLUtils::RequireAttribute(read.Find(SmartComponentNames::kBgNoiseTexture), kSmartComponentXmlSource,
                                   __LINE__, SmartComponentNames::kBgNoiseTexture);
        // A texture that cannot be found only leaves the noise out.
        w.SetImagePath(std::string(SmartComponentNames::kBgNoiseTexture),
                       read.Text(SmartComponentNames::kBgNoiseTexture).value_or(""), true);
        w.mNoiseAlpha = read.Float(SmartComponentNames::kBgNoiseAlpha, 1.0f);
    }
}

// Size that follows the text.
void SmartComponent::XmlSteps::FitToText() const
{
    const bool fitHeight = read.BoolWithConstants("fit-height-to-text", false);
    const bool fitWidth = read.BoolWithConstants("fit-width-to-text", false);
    if (fitHeight && fitWidth)
        FailSmartComponentXml(name + ": fit-height-to-text and fit-width-to-text are incompatible", __LINE__);
    if (fitHeight)
    {
        if (w.IsTextEllipsized())
            FailSmartComponentXml(name + ": fit-height-to-text=\"1\" is not compatible with ellipsize=\"1\"",
                                  __LINE__);
        w.mFitHeightToText = true;
        w.mFitWidthToText = false;
        if (w.IsTextMultiLine())
        {
            w.mPaddingForFitToText = read.Int("padding-for-fit-to-text", 0);
            w.FitHeightToText(w.GetDrawableText(), 0);
        }
    }
    else if (fitWidth)
    {
        if (w.IsTextMultiLine())
            FailSmartComponentXml(name + ": fit-width-to-text and text-multiline are incompatible", __LINE__);
        w.mFitWidthToText = true;
        w.mFitHeightToText = false;
        w.mPaddingForFitToText = read.Int("padding-for-fit-to-text", 0);
        w.FitWidthToText();
    }
}

// Where the widget's popups open.
void SmartComponent::XmlSteps::PopupPosition() const
{
    if (const std::string popup = read.Text("popup-position").value_or(""); !popup.empty())
    {
        // Empty items are kept so that "10," or "10,,4" are refused.
        std::vector<std::string> items;
        SplitString(popup, items, ",", true);
        if (items.size() != 2)
            FailSmartComponentXml("Poupup position must be defined as a string \"x,y\" for component " + name,
                                  __LINE__);
        const std::optional<int> x = ParsePopupCoordinate(items[0]);
        const std::optional<int> y = ParsePopupCoordinate(items[1]);
        if (!x || !y)
            FailSmartComponentXml("x and y position for popup must be integers for component " + name,
                                  __LINE__);
        w.mPopupPosition = {*x, *y};
    }
}

// Own look and feel.
void SmartComponent::XmlSteps::LookAndFeel() const
{
    XMLUtils::FoundNode lookAndFeel = XMLUtils::FindChildNode(node, "lookandfeel");
    if (!lookAndFeel && style != nullptr)
        lookAndFeel = XMLUtils::FindChildNode(style, "lookandfeel");
    if (lookAndFeel)
        w.InitLookAndFeelFromXML(lookAndFeel.node, shared);
}

// Effects.
void SmartComponent::XmlSteps::Effects() const
{
    if (ComponentFXStack effects = w.CreateComponentFXFromXML(node, style, shared); !effects.empty())
        w.mComponentFX = std::move(effects);
}

void SmartComponent::InitFromXML(const XmlNode* node, SmartComponent* widget, SShared& shared,
                                 XmlGeometry geometry)
{
    if (node == nullptr || widget == nullptr)
        BRENVIK_THROW("InitFromXML needs an element and a widget");
    SmartComponent& w = *widget;

    // The style answers for every attribute the element lacks.
    const XmlNode* style =
        UIBuilderUtils::GetStyleNode(shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const SmartComponentXmlReader read(node, style, shared);
    const XmlSteps steps{w, node, style, shared, read, w.getName().toStdString()};

    steps.FlexItem();
    steps.BackgroundImage();
    const XmlPlacement placement = steps.Geometry(geometry);
    steps.Drawables();
    const bool hasExcludedRegion = steps.PaintingRegion(placement);
    steps.Mouse();
    steps.ImageLayout();
    steps.StateColours();
    steps.EnabledUrlRotation();
    steps.Tooltip();
    steps.Visibility(hasExcludedRegion);
    steps.Noise();
    steps.FitToText();
    steps.PopupPosition();
    steps.LookAndFeel();
    steps.Effects();

    // The widget class's own attributes.
    w.PostInitFromXML(node, style, shared);

    // The first widget read decides for the whole process.
    static const bool kSmartComponentParkLatched = [&shared]
    {
        SetParkCursorOnUnboundedDrag(shared.mHostFamily == 2);
        return true;
    }();
    (void)kSmartComponentParkLatched;

    // The graphics drawables are placed relative to the widget.
    const XMLUtils::FoundNode graphics = XMLUtils::FindChildNode(node, "graphics");
    w.EndXmlPlacement(shared, placement, static_cast<bool>(graphics));
    if (graphics)
        w.InitGraphicsFromXML(graphics.node, shared);
}

void SmartComponent::InitGraphicsFromXML(const XmlNode* graphics, SShared& shared)
{
    for (const XmlNode* child = graphics->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        const XmlNode* style =
            UIBuilderUtils::GetStyleNode(shared, XMLUtils::GetAttribute("predefined-style", child, nullptr));
        const XmlAttribute* titleAttribute = XMLUtils::GetAttribute("title", child, nullptr);
        XMLUtils::RequireAttribute(titleAttribute, kSmartComponentGraphicsSource, __LINE__, "title");
        const std::string title = shared.ReplaceConstants(ValueOf(titleAttribute));
        const std::string kind(NameOf(child));
        if (!IsGraphicsDrawableKind(kind))
            throw CException("Unknown drawable type : " + kind + " for drawable " + title,
                             kSmartComponentGraphicsSource, __LINE__);
        std::unique_ptr<IDrawable> drawable = CreateGraphicsDrawable(kind, title);
        if (drawable == nullptr)
        {
            BRENVIK_LOG("gui", kLogWarning, "drawable ", title, " of kind ", kind, " for component ",
                        getName().toStdString(), " is not available: left out");
            continue;
        }
        AttachExtraDrawable(*drawable);
        drawable->InitFromXML(child, style, shared, "", true);
        mExtraDrawables.push_back(std::move(drawable));
    }
}

void SmartComponent::AttachExtraDrawable(IDrawable& drawable)
{
    drawable.SetReferenceBounds(
        {0.0f, 0.0f, static_cast<float>(getWidth()), static_cast<float>(getHeight())});
    drawable.SetRepaintHandler(this);
    drawable.SetScaleSource(&mScaleOfComponent);
}

std::vector<std::unique_ptr<IDrawable>> SmartComponent::TakeExtraDrawables()
{
    std::vector<std::unique_ptr<IDrawable>> taken = std::move(mExtraDrawables);
    mExtraDrawables.clear();
    for (const std::unique_ptr<IDrawable>& drawable : taken)
        drawable->SetRepaintHandler(nullptr);
    repaint();
    return taken;
}

void SmartComponent::AddExtraDrawable(std::unique_ptr<IDrawable> drawable)
{
    if (drawable == nullptr)
        return;
    AttachExtraDrawable(*drawable);
    mExtraDrawables.push_back(std::move(drawable));
    RepaintDrawable(*mExtraDrawables.back());
}

void SmartComponent::InitDrawablesFromXML(const XmlNode* node, const XmlNode* style, SShared& shared,
                                          bool hover, bool disable)
{
    UpdateDrawableBounds();
    // The component's own x, y, w and h place the component, not its look.
    ADrawable::InitFromXML(node, style, shared, "", false);
    if (hover)
        mHoverDrawable.InitFromXML(node, style, shared, "hover-", false);
    if (disable)
        mDisableDrawable.InitFromXML(node, style, shared, "disable-", false);
}

std::unique_ptr<IDrawable> SmartComponent::CreateGraphicsDrawable(std::string_view kind,
                                                                  const std::string& title)
{
    if (kind == "drawable")
        return std::make_unique<ADrawable>(title);
    if (kind == "line")
        return std::make_unique<DrawableLine>(title);
    if (kind == "drawable-image")
        return std::make_unique<DrawableImage>(title);
    return nullptr;
}

void SmartComponent::InitLookAndFeelFromXML(const XmlNode* lookAndFeel, SShared& shared)
{
    // A copy of what the component draws with now; it replaces the previous
    // one only once it has read its element.
    auto own = std::make_unique<BaseLookAndFeel>(getName(), getLookAndFeel());
    own->InitFromXML(lookAndFeel, shared);
    own->SetScale(GetScale());
    setLookAndFeel(own.get());
    mLookAndFeel = std::move(own);
}

ColouredDrawable& SmartComponent::StateColourPart(StateColour which)
{
    switch (which)
    {
    case StateColour::HoverFill:
        return mHoverDrawable.GetBackground();
    case StateColour::DisabledFill:
        return mDisableDrawable.GetBackground();
    default:
        return mDisableDrawable.GetBorder();
    }
}

const ColouredDrawable& SmartComponent::StateColourPart(StateColour which) const
{
    return const_cast<SmartComponent*>(this)->StateColourPart(which);
}

std::optional<juce::Colour> SmartComponent::GetStateColour(StateColour which) const
{
    if (which == StateColour::DisabledText)
        return mDisableDrawable.GetTextPart().GetOwnColour();
    return StateColourPart(which).GetOwnColour();
}

juce::Colour SmartComponent::GetInheritedStateColour(StateColour which) const
{
    if (which == StateColour::DisabledText)
        return mDisableDrawable.GetTextColour();
    return StateColourPart(which).GetColour();
}

void SmartComponent::SetStateColour(StateColour which, std::optional<juce::Colour> colour)
{
    if (which == StateColour::DisabledText)
    {
        TextDrawable& text = mDisableDrawable.GetTextPart();
        colour ? text.SetColour(*colour) : text.ClearColour();
        return;
    }
    ColouredDrawable& part = StateColourPart(which);
    colour ? part.SetColour(*colour) : part.ClearColour();
}

std::unique_ptr<IDrawable> CopyDrawable(const IDrawable* drawable)
{
    if (drawable == nullptr)
        return nullptr;
    if (const auto* image = dynamic_cast<const DrawableImage*>(drawable))
        return std::make_unique<DrawableImage>(*image);
    if (const auto* composite = dynamic_cast<const ADrawable*>(drawable))
        return std::make_unique<ADrawable>(*composite);
    if (const auto* line = dynamic_cast<const DrawableLine*>(drawable))
        return std::make_unique<DrawableLine>(*line);
    throw CException("Can't copy drawable " + drawable->GetName() + ": Unknown drawable type.",
                     "CopyDrawable", __LINE__);
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
