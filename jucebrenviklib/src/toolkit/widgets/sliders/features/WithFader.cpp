/*
 * Draws the movable handle of a slider, as an image or as a coloured shape, and handles presses
 * beside it. SetAttributes reads the look, checks the images and registers slots that change
 * colours and images later. Drawing, hit testing, presses and the tooltip get the handle's place
 * from GetFaderArea, which starts from the current parameter's value. A press outside the handle
 * can move the value to the pointer and open the slider's gesture there. Attributes have to be
 * read before the first draw, as the size may come from the image.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFader.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/FontFileNames.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Each key is both the name of the XML attribute and the key under which the slider keeps the
// image.
constexpr const char* kFaderImageKey = "fader-image";
constexpr const char* kFaderImageHoverKey = "fader-image-hover";
constexpr const char* kFaderImageDisabledKey = "fader-image-disabled";
constexpr const char* kFaderDefaultArrowsFont = FontFileNames::IconFontFile.data();
// The icon font's chevron up (next) and chevron down (previous).
constexpr const char* kFaderNextArrowIcon = "\xef\x81\xb7";
constexpr const char* kFaderPrevArrowIcon = "\xef\x81\xb8";
constexpr float kFaderMaxFloat = std::numeric_limits<float>::max();
constexpr int32_t kFaderMaxInt = std::numeric_limits<int32_t>::max();
// A Bezier quarter circle: control points 0.55 radius along the tangents.
constexpr float kFaderCircleControl = 0.275f;
// Pixel rectangles stay well inside the int range whatever size the XML gave.
constexpr float kFaderPixelLimit = 1.0e9f;
// What SmartComponent::ColourFromText answers for an unreadable text.
constexpr juce::uint32 kFaderUnreadableColour = 0x00ffffffu;

// Unset means that all four bytes are 0. A transparent colour with other bytes, such as
// 0x00ffffff, counts as set.
bool FaderColourSet(juce::Colour colour)
{
    return colour.getARGB() != 0x00000000u;
}

// NaN and infinity become 0, so the conversions to int that follow are defined.
float FaderPixelLimited(float value)
{
    return std::isfinite(value) ? std::clamp(value, -kFaderPixelLimit, kFaderPixelLimit) : 0.0f;
}

int FaderPixel(float value)
{
    return static_cast<int>(std::round(FaderPixelLimited(value)));
}

// The smallest integer rectangle holding area, limited to the int range.
juce::Rectangle<int> FaderPixelArea(juce::Rectangle<float> area)
{
    // Left and top round down, right and bottom round up: 10.4 to 20.2 becomes 10 to 21, a width
    // of 11, so partly covered pixels are included.
    const float left = std::floor(FaderPixelLimited(area.getX()));
    const float top = std::floor(FaderPixelLimited(area.getY()));
    const float right = std::ceil(FaderPixelLimited(area.getRight()));
    const float bottom = std::ceil(FaderPixelLimited(area.getBottom()));
    // An area turned inside out gets a size of 0 instead of a negative one.
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(std::max(right - left, 0.0f)),
            static_cast<int>(std::max(bottom - top, 0.0f))};
}

// Current height over the height the view was designed at; before the
// children are loaded there is no reference and the height stands for it.
float FaderHeightRatio(const ISlider& slider)
{
    // A slider designed at a height of 100 and now 150 high gives 1.5.
    const int reference = slider.GetReferenceDragDistance();
    return reference > 0 ? static_cast<float>(slider.getHeight()) / static_cast<float>(reference) : 1.0f;
}

void FaderAddCircle(juce::Path& path, juce::Point<float> centre, float diameter)
{
    // A diameter of 20 gives a radius of 10 and control points 5.5 away. The four curves run from
    // the top through right, bottom and left back to the top.
    const float r = diameter * 0.5f;
    const float c = kFaderCircleControl * diameter;
    const float x = centre.x;
    const float y = centre.y;
    path.startNewSubPath(x, y - r);
    path.cubicTo(x + c, y - r, x + r, y - c, x + r, y);
    path.cubicTo(x + r, y + c, x + c, y + r, x, y + r);
    path.cubicTo(x - c, y + r, x - r, y + c, x - r, y);
    path.cubicTo(x - r, y - c, x - c, y - r, x, y - r);
    path.closeSubPath();
}

void FaderAddBox(juce::Path& path, juce::Rectangle<float> box, float corners)
{
    if (corners > 0.0f)
        path.addRoundedRectangle(box, corners);
    else
        path.addRectangle(box);
}

} // namespace

// Names match exactly, including case; anything else throws, with the context put in front of the
// message.
WithFader::SShape WithFader::ParseShape(const std::string& text, const std::string& context)
{
    if (text == "rectangle")
        return SShape::Rectangle;
    if (text == "circle")
        return SShape::Circle;
    if (text == "moustache-box")
        return SShape::MoustacheBox;
    throw CException(context + ": Fader shape " + text + " doesn't exist.", "WithFader", __LINE__);
}

// ---- Attributes ----

void WithFader::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    // The map handles the shape as an int, so the parser's enum result is converted here, like the
    // default below.
    const auto parseShape = [](const std::string& text, const std::string& context)
    { return static_cast<int>(ParseShape(text, context)); };
    const juce::Colour unset(0x00000000u);
    map.DefImage(kFaderImageKey)
        .DefImage(kFaderImageHoverKey)
        .DefImage(kFaderImageDisabledKey)
        .DefReadWrite("fader-size", &WithFader::mSize, 0.0f)
        .DefReadWrite("fader-moustache-box-external-size", &WithFader::mMoustacheBoxExternalSize, 0.0f)
        .DefReadWrite("fader-shape", &WithFader::mShape, static_cast<int>(SShape::Rectangle), parseShape)
        .DefReadWrite("fader-hover-size-ratio", &WithFader::mHoverSizeRatio, 1.0f)
        .DefReadWrite("fader-color", &WithFader::mColour, unset)
        .DefReadWrite("fader-border-color", &WithFader::mBorderColour, unset)
        .DefReadWrite("fader-hover-border-color", &WithFader::mHoverBorderColour, unset)
        .DefReadWrite("fader-glow", &WithFader::mGlow, false)
        .DefReadWrite("fader-glow-size", &WithFader::mGlowSize, 17.0f)
        .DefReadWrite("fader-border-thickness", &WithFader::mBorderThickness, 0.0f)
        .DefReadWrite("fader-hover-border-thickness", &WithFader::mHoverBorderThickness, 0.0f)
        .DefReadWrite("fader-corners-size", &WithFader::mCornersSize, 0.0f)
        .DefReadWrite("jump-to-mouse", &WithFader::mJumpToMouse, true)
        .DefReadWrite("fader-with-text", &WithFader::mWithText, false)
        .DefReadWrite("enable-hit-test", &WithFader::mEnableHitTest, false)
        .DefReadWrite("fader-padding-width", &WithFader::mPaddingWidth, 0)
        .DefReadWrite("fader-padding-height", &WithFader::mPaddingHeight, 0)
        .DefReadWrite("fader-display-arrows", &WithFader::mDisplayArrows, false)
        .DefReadWrite("fader-display-arrows-hover-only", &WithFader::mDisplayArrowsHoverOnly, false)
        // The map's -1 stands for "the look's size"; an unset member is 15.
        .DefReadWrite("fader-arrows-size", &WithFader::mArrowsSize, -1.0f)
        .DefReadWrite("fader-arrows-color", &WithFader::mArrowsColour, juce::Colour(0xffffffffu))
        .DefReadWrite("fader-arrow-next-icon", &WithFader::mNextArrowIcon, std::string(kFaderNextArrowIcon))
        .DefReadWrite("fader-arrow-prev-icon", &WithFader::mPrevArrowIcon, std::string(kFaderPrevArrowIcon))
        .DefReadWrite("fader-arrows-spacing", &WithFader::mArrowsSpacing, 0.0f)
        .DefReadWrite("fader-hit-box-expand", &WithFader::mHitBoxExpand, 0.0f);
}

void WithFader::SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                              const ParametersAttributes& /*parameters*/)
{
    // The style node is a second source of values, handed to the lookups below together with the
    // slider's own node.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    ISlider& slider = GetComponent();

    // In these helpers "absent" is the result when the attribute is not given. Passing the member
    // itself therefore keeps its present value.
    const auto floatOr = [&](const char* attribute, float absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(attribute, node, style, absent, constants,
                                                            kFaderMaxFloat);
    };
    const auto intOr = [&](const char* attribute, int32_t absent)
    {
        return XMLUtils::GetOptionalAttributeWithMax<int32_t>(attribute, node, style, absent, constants,
                                                              kFaderMaxInt);
    };
    const auto boolOr = [&](const char* attribute, bool absent)
    { return XMLUtils::GetAttributeBool(attribute, node, style, absent, constants); };
    const auto colourOr = [&](const char* attribute, juce::Colour absent)
    { return AColour::GetOptionalColourAttribute(attribute, node, style, shared).value_or(absent); };
    const auto textOr = [&](const char* attribute, const char* absent)
    { return XMLUtils::GetAttributeWithConstants(shared, attribute, "", node, style, absent); };

    const std::string image = textOr(kFaderImageKey, "");
    const std::string hoverImage = textOr(kFaderImageHoverKey, "");
    const std::string disabledImage = textOr(kFaderImageDisabledKey, "");
    // Read before the images are set: SetFaderImage uses a size of 0 to decide whether a missing
    // image is an error.
    mSize = floatOr("fader-size", 0.0f);
    mMoustacheBoxExternalSize = floatOr("fader-moustache-box-external-size", 0.0f);
    mShape = ParseShape(textOr("fader-shape", "rectangle"), name);

    // Both state images need a normal one, so their calls also get its reference and refuse a
    // state image without it.
    SetFaderImage(name, image);
    SetFaderStateImage(name, hoverImage, kFaderImageHoverKey, image, kFaderImageKey);
    SetFaderStateImage(name, disabledImage, kFaderImageDisabledKey, image, kFaderImageKey);
    // Without a size, the image's extent along the drag direction is used: a 30 x 12 image gives
    // 30 on a horizontal slider and 12 otherwise. The state images must then match it; with a size
    // given they are not compared, since DrawImage stretches them to the handle.
    if (mSize == 0.0f)
    {
        int width = 0;
        int height = 0;
        if (!slider.GetImageSize(kFaderImageKey, width, height))
            throw CException("Can't get size of image: " + image, "WithFader", __LINE__);
        CheckImageSize(hoverImage, kFaderImageHoverKey, width, height);
        CheckImageSize(disabledImage, kFaderImageDisabledKey, width, height);
        mSize = static_cast<float>(slider.mDirection == ISliderAttribute::DragDirection::Horizontal ? width
                                                                                                    : height);
    }

    mColour = colourOr("fader-color", mColour);
    // Falls back to the normal colour, so that one has to be read first. Equal colours also spare
    // the repaint on enter and exit.
    mHoverColour = colourOr("fader-hover-color", mColour);
    mJumpToMouse = boolOr("jump-to-mouse", mJumpToMouse);

    // A glow size alone switches the glow on; "fader-glow" decides either way.
    const float glowSize = floatOr("fader-glow-size", -1.0f);
    // -1 marks a missing size, so a size of 10 alone gives a glow of 10, and "fader-glow" set to
    // false still turns that off.
    if (glowSize == -1.0f)
    {
        mGlowSize = 17.0f;
    }
    else
    {
        mGlowSize = glowSize;
        mGlow = true;
    }
    mGlow = boolOr("fader-glow", mGlow);

    mHoverSizeRatio = floatOr("fader-hover-size-ratio", mHoverSizeRatio);
    mCornersSize = floatOr("fader-corners-size", mCornersSize);
    mWithText = boolOr("fader-with-text", mWithText);
    mWithStaticText = boolOr("fader-with-static-text", mWithStaticText);
    // The handle has room for one text, so the two settings exclude each other when the attributes
    // are read.
    if (mWithText && mWithStaticText)
        throw CException(name + ": cannot have both fader-display-text and fader-display-static-text.",
                         "WithFader", __LINE__);

    mEnableHitTest = boolOr("enable-hit-test", mEnableHitTest);
    mHitBoxExpand = floatOr("fader-hit-box-expand", mHitBoxExpand);
    mBorderThickness = floatOr("fader-border-thickness", mBorderThickness);
    mBorderColour = colourOr("fader-border-color", mBorderColour);
    mHoverBorderThickness = floatOr("fader-hover-border-thickness", mHoverBorderThickness);
    mHoverBorderColour = colourOr("fader-hover-border-color", mHoverBorderColour);
    mShadowColour = colourOr("fader-shadow-color", juce::Colour(0xff000000u));
    mShadowSize = floatOr("fader-shadow-size", 0.0f);
    mShadowX = floatOr("fader-shadow-x", 0.0f);
    mShadowY = floatOr("fader-shadow-y", 0.0f);
    // Negative paddings become 0: DrawShape shrinks the handle by them, and a negative one would
    // enlarge it.
    mPaddingWidth = std::max(intOr("fader-padding-width", 0), 0);
    mPaddingHeight = std::max(intOr("fader-padding-height", 0), 0);

    // A slider that says where its cursor lands keeps that, unless forced;
    // otherwise the cursor lands on the handle, or in the middle when the
    // slider springs back.
    if (XMLUtils::GetAttribute("drag-release-pos", node, style) != nullptr)
        mForceDragReleasePos = boolOr("fader-force-drag-release-pos", mForceDragReleasePos);
    else
        slider.mDragReleasePos = slider.mAutomaticResetMs == -1 ? ISliderAttribute::DragReleasePos::Value
                                                                : ISliderAttribute::DragReleasePos::Middle;

    // Registered after the images have been set, and given the normal image's reference for the
    // later checks of the state images.
    RegisterFaderSlots(name, image);

    mDisplayArrows = boolOr("fader-display-arrows", mDisplayArrows);
    mDisplayArrowsHoverOnly = boolOr("fader-display-arrows-hover-only", mDisplayArrowsHoverOnly);
    // The arrow settings are read when at least one of the two switches is on; otherwise the
    // members keep their values.
    if (mDisplayArrows || mDisplayArrowsHoverOnly)
    {
        mArrowsFontName = textOr("fader-arrows-font", kFaderDefaultArrowsFont);
        // Drops a font cached under an earlier name, as GetArrowsFont would return it otherwise.
        mArrowsFont.reset();
        // Called for its effect: the font is loaded now, so a failure is logged while the slider
        // is built and not at the first draw.
        GetArrowsFont();
        mArrowsSize = floatOr("fader-arrows-size", mArrowsSize);
        mArrowsColour = colourOr("fader-arrows-color", mArrowsColour);
        mNextArrowIcon = textOr("fader-arrow-next-icon", kFaderNextArrowIcon);
        mPrevArrowIcon = textOr("fader-arrow-prev-icon", kFaderPrevArrowIcon);
        mArrowsSpacing = floatOr("fader-arrows-spacing", mArrowsSpacing);
    }
    mTooltipTracking = boolOr("fader-tooltip-tracking", mTooltipTracking);
}

// The slots live in the component's own table, which the composer
// destroys after this feature; nothing they meet may reach the toolkit.
void WithFader::RegisterFaderSlots(const std::string& name, const std::string& image)
{
    ISlider& slider = GetComponent();
    const auto slot = [&slider, name](const char* slotName, std::function<void(const std::string&)> apply)
    {
        // The stored function outlives this one, so it keeps copies of the name and of apply. The
        // slot names are string literals, whose pointers stay valid.
        slider.RegisterSlot(slotName, e_void_string,
                            std::function<void(const std::string&)>(
                                [name, slotName, apply](const std::string& text)
                                {
                                    // An exception, such as the one for an image that doesn't
                                    // exist, ends as a log line and does not reach the caller of
                                    // the slot.
                                    try
                                    {
                                        apply(text);
                                    }
                                    catch (const std::exception& error)
                                    {
                                        BRENVIK_LOG("gui", kLogError, "Fader ", name, " ", slotName, ": ",
                                                    error.what());
                                    }
                                }));
    };
    // One body serves the four colours; the pointer to member tells which one a slot writes.
    const auto colourSlot = [&](const char* slotName, juce::Colour WithFader::*member)
    {
        slot(slotName,
             [this, &slider, name, slotName, member](const std::string& text)
             {
                 // An unreadable text keeps the colour the fader has.
                 const juce::Colour colour = DeclarativeUI::SmartComponent::ColourFromText(text);
                 if (colour.getARGB() == kFaderUnreadableColour)
                 {
                     BRENVIK_LOG("gui", kLogError, "Fader ", name, " ", slotName, ": '", text,
                                 "' is no hexadecimal colour; the colour stays");
                     return;
                 }
                 // The same colour again causes no repaint.
                 if (this->*member == colour)
                     return;
                 this->*member = colour;
                 slider.repaint();
             });
    };
    colourSlot("SetFaderColor", &WithFader::mColour);
    colourSlot("SetFaderHoverColor", &WithFader::mHoverColour);
    colourSlot("SetFaderBorderColor", &WithFader::mBorderColour);
    colourSlot("SetFaderHoverBorderColor", &WithFader::mHoverBorderColour);
    slot("SetFaderImage",
         [this, &slider, name](const std::string& text)
         {
             SetFaderImage(name, text);
             slider.repaint();
         });
    // The captured image is the reference from the attributes. If it is empty, a state image makes
    // SetFaderStateImage throw, and the slot logs that.
    slot("SetFaderImageHover",
         [this, &slider, name, image](const std::string& text)
         {
             SetFaderStateImage(name, text, kFaderImageHoverKey, image, kFaderImageKey);
             slider.repaint();
         });
    slot("SetFaderImageDisabled",
         [this, &slider, name, image](const std::string& text)
         {
             SetFaderStateImage(name, text, kFaderImageDisabledKey, image, kFaderImageKey);
             slider.repaint();
         });
}

void WithFader::SetFaderImage(const std::string& name, const std::string& reference)
{
    // An empty reference leaves the image as it is, which is fine while a size is known. With
    // neither size nor image the handle would have no extent, so that throws.
    if (reference.empty())
    {
        if (mSize == 0.0f)
            throw CException("Fader " + name + " needs a " + kFaderImageKey + " or a " + "fader-size",
                             "WithFader", __LINE__);
        return;
    }
    if (!GetComponent().SetImagePath(kFaderImageKey, reference, true))
        throw CException("Fader image " + reference + " doesn't exist.", "WithFader", __LINE__);
}

void WithFader::SetFaderStateImage(const std::string& name, const std::string& reference,
                                   const std::string& stateKey, const std::string& normalReference,
                                   const std::string& normalKey)
{
    // An empty reference means that no image is wanted for this state; Draw then uses the normal
    // one.
    if (reference.empty())
        return;
    if (normalReference.empty())
        throw CException("Fader " + name + " needs a " + normalKey + " to have a " + stateKey, "WithFader",
                         __LINE__);
    if (!GetComponent().SetImagePath(stateKey, reference, true))
        throw CException("Fader hover image " + reference + " doesn't exists.", "WithFader", __LINE__);
}

void WithFader::CheckImageSize(const std::string& reference, const std::string& stateKey, int width,
                               int height)
{
    ISlider& slider = GetComponent();
    // A state without an image has nothing to compare, so it passes.
    if (slider.GetImagePath(stateKey).empty())
        return;
    int stateWidth = 0;
    int stateHeight = 0;
    if (!slider.GetImageSize(stateKey, stateWidth, stateHeight))
        throw CException("Can't get size of image: " + reference, "WithFader", __LINE__);
    // The two images must match in both directions, since the handle's size was taken from the
    // normal one and serves all states.
    if (stateWidth != width || stateHeight != height)
        throw CException(std::string("The sizes of images ") + kFaderImageKey + " and " + stateKey +
                             " do not match",
                         "WithFader", __LINE__);
}

// ---- Geometry ----

float WithFader::GetFaderValue() const
{
    ISlider& slider = Slider();
    // With several parameters, the handle shows the current one.
    return slider.GetSliderValue(slider.GetCurrentParamId());
}

// The drag counts too, so the handle keeps its hover size when the pointer leaves the slider with
// the button down.
bool WithFader::IsHoveredOrDragged() const
{
    const ISlider& slider = GetSlider();
    return slider.DeclarativeUI::SmartComponent::IsHovered() || slider.IsBeingDragged();
}

float WithFader::GetHeightRatio() const
{
    return FaderHeightRatio(GetSlider());
}

// Decides on the hover colours and the hover border. Unlike the hover size, a drag alone does not
// bring them, and they go when IsMouseOverSlider answers true.
bool WithFader::UsesHoverLook() const
{
    const ISlider& slider = GetSlider();
    return slider.DeclarativeUI::SmartComponent::IsHovered() && !slider.IsMouseOverSlider();
}

// Gives the handle's rectangle for one of three uses, which differ in size alone. With a size of
// 20, a hover ratio of 1.5, a hit box expansion of 4 and no scaling, a hovered handle is drawn at
// 30 while its hit area stays at 24.
juce::Rectangle<float> WithFader::GetFaderArea(FaderUse use) const
{
    ISlider& slider = Slider();
    const float ratio = IsHoveredOrDragged() ? mHoverSizeRatio : 1.0f;
    float size = 0.0f;
    switch (use)
    {
    case FaderUse::Drawing:
        size = mSize * ratio * slider.GetScale();
        break;
    // The hover ratio is left out, so the area that takes a press does not grow once the pointer
    // is over it.
    case FaderUse::HitTest:
        size = (mSize + mHitBoxExpand) * FaderHeightRatio(slider);
        break;
    case FaderUse::Tooltip:
        size = std::round(mSize * ratio * FaderHeightRatio(slider));
        break;
    }
    // The slider places this size along its travel: 20 at value 0.5 on a height of 100 covers rows
    // 40 to 59.
    return slider.GetValueArea(GetFaderValue(), size);
}

juce::Point<int> WithFader::GetTooltipPosition() const
{
    // The special position tells the caller that the tooltip does not follow the handle.
    if (!mTooltipTracking)
        return kNoTooltipPosition;
    const juce::Rectangle<float> area = GetFaderArea(FaderUse::Tooltip);
    // The point is the middle of the right edge, moved in by the padding: an area from 0 to 40
    // with a padding of 8 at scale 1 gives x = 32.
    const float x = area.getRight() - GetSlider().GetScale() * static_cast<float>(mPaddingWidth);
    const float y = area.getY() + area.getHeight() * 0.5f;
    return {FaderPixel(x), FaderPixel(y)};
}

bool WithFader::HitTest(int x, int y) const
{
    // With the test switched off, every point belongs to the slider.
    if (!mEnableHitTest)
        return true;
    const juce::Rectangle<float> area = GetFaderArea(FaderUse::HitTest);
    // A handle with neither a normal image nor a colour takes no hit.
    if (!Slider().GetImage(kFaderImageKey).isValid() && !FaderColourSet(mColour))
        return false;
    const auto px = static_cast<float>(x);
    const auto py = static_cast<float>(y);
    // Right and bottom edges are excluded: an area from 40 to 60 holds 40 but not 60.
    return px >= area.getX() && py >= area.getY() && px < area.getRight() && py < area.getBottom();
}

// ---- Pointer ----

bool WithFader::OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId)
{
    // Returns true for one case, a press that moved the handle to the pointer. Otherwise false
    // lets the slider go on with the event, even when the release mode was changed or a repaint
    // was asked for here.
    ISlider& slider = GetComponent();
    if (kind == ISlider::kPointerRelease)
    {
        // Whatever the pointer is over now, the press's mode goes back.
        if (mSavedDragReleasePos)
        {
            slider.mDragReleasePos = *mSavedDragReleasePos;
            mSavedDragReleasePos.reset();
        }
        return false;
    }
    if (kind == ISlider::kPointerEnterExit)
    {
        // A repaint is needed on enter and exit when a hover colour differs from the normal one.
        if (mHoverColour != mColour || mHoverBorderColour != mBorderColour)
            slider.repaint();
        return false;
    }
    if (kind != ISlider::kPointerPress)
        return false;

    // For the length of this press the slider's own release mode is set aside: the cursor lands on
    // the value, or in the middle if the slider springs back. The release branch above restores
    // the saved mode.
    if (mForceDragReleasePos && !slider.IsMouseOverSlider())
    {
        // A press whose release got lost must not save the forced mode.
        if (!mSavedDragReleasePos)
            mSavedDragReleasePos = slider.mDragReleasePos;
        slider.mDragReleasePos = slider.mAutomaticResetMs == -1 ? ISliderAttribute::DragReleasePos::Value
                                                                : ISliderAttribute::DragReleasePos::Middle;
    }

    // A press in MIDI learn belongs to the learn mode.
    if (!mJumpToMouse || slider.LearnGateHolds(paramId) || paramId != slider.GetCurrentParamId())
        return false;
    const juce::Rectangle<float> area = GetFaderArea(FaderUse::HitTest);
    // The event may come from a child component, so its position is converted to the slider's
    // coordinates before it is compared with the handle.
    const juce::Point<int> at = slider.getLocalPoint(event.eventComponent, event.getPosition());
    const auto x = static_cast<float>(at.x);
    const auto y = static_cast<float>(at.y);
    // A press on the handle itself must not move it; the ordinary drag starts from the present
    // value.
    if (x >= area.getX() && y >= area.getY() && x < area.getRight() && y < area.getBottom())
        return false;
    const int width = slider.getWidth();
    const int height = slider.getHeight();
    // Without an extent there is no position to work out, and the divisions below would be by
    // zero.
    if (width <= 0 || height <= 0)
        return false;

    const int32_t id = paramId == -1 ? slider.GetCurrentParamId() : paramId;
    // Rows count downwards while values grow upwards: row 25 of 100 is 0.75. A horizontal slider
    // uses the column directly.
    float position = slider.mDirection == ISliderAttribute::DragDirection::Horizontal
                         ? x / static_cast<float>(width)
                         : std::clamp(1.0f - y / static_cast<float>(height), 0.0f, 1.0f);
    position = slider.ApplyDragDelta(id, position, 0.0f).first;
    // The press opens the slider's gesture at the new value: the mouse-up
    // ends it, and a drag that follows goes on from where the handle landed.
    slider.StartDrag(event, id, position);
    slider.SetParamValue(id, slider.GetMappingInUse(id), false, position);
    // The press is used up: the slider must not start a second drag for it.
    return true;
}

float WithFader::GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const
{
    ISlider& slider = Slider();
    // The override applies to plain drags of a slider that is not horizontal, on a parameter with
    // items. Ctrl, the right button, a slider that follows the mouse or one without height get the
    // usual sensitivity.
    if (event.mods.isCtrlDown() || event.mods.isRightButtonDown() ||
        slider.mDirection == ISliderAttribute::DragDirection::Horizontal || slider.mFollowMouse ||
        slider.getHeight() <= 0 || slider.GetParameterController(paramId).GetItemCount() == 0)
        return ISlider::kNoSensitivityOverride;
    // A height of 100 gives 0.005, so a taller slider moves less for the same distance.
    return 0.5f / static_cast<float>(slider.getHeight());
}

// ---- Drawing ----

juce::Font WithFader::GetArrowsFont()
{
    // The font is kept after the first call, and so is the fallback: a font that fails to load is
    // logged once and not tried again at each draw.
    if (!mArrowsFont)
    {
        try
        {
            mArrowsFont = CSingleton<AFont>::GetInstance()->GetFont(mArrowsFontName);
        }
        catch (const CException& error)
        {
            // Drawn with the toolkit's font: icons it lacks stay blank.
            BRENVIK_LOG("gui", kLogError, "Fader ", GetSlider().getName().toStdString(), ": ", error.what());
            mArrowsFont = juce::Font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
        }
    }
    return *mArrowsFont;
}

void WithFader::Draw(juce::Graphics& g)
{
    ISlider& slider = GetComponent();
    const bool hovered = slider.DeclarativeUI::SmartComponent::IsHovered();
    juce::Image image = hovered ? slider.GetImage(kFaderImageHoverKey) : juce::Image();
    // A missing hover image falls back to the normal one.
    if (!image.isValid())
        image = slider.GetImage(kFaderImageKey);
    const juce::Image disabledImage = slider.GetImage(kFaderImageDisabledKey);
    const juce::Rectangle<float> area = GetFaderArea(FaderUse::Drawing);
    // An unset hover colour keeps the normal colour, so a handle does not vanish under the
    // pointer.
    const juce::Colour colour = UsesHoverLook() && FaderColourSet(mHoverColour) ? mHoverColour : mColour;

    // The first match wins: the disabled image, the hover or normal image, then the shape. The
    // disabled image already shows the state, so it gets no veil. With no image and no colour, no
    // handle is drawn.
    if (!slider.isEnabled() && disabledImage.isValid())
        DrawImage(g, area, disabledImage, false);
    else if (image.isValid())
        DrawImage(g, area, image, true);
    else if (FaderColourSet(colour))
        DrawShape(g, area, colour);

    if (mDisplayArrows || (mDisplayArrowsHoverOnly && hovered))
        DrawArrows(g, area);
}

void WithFader::DrawImage(juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image,
                          bool disabledOverlay)
{
    ISlider& slider = GetComponent();
    const juce::Rectangle<int> pixels = FaderPixelArea(area);
    const auto draw = [&](bool fillAlpha)
    {
        g.drawImage(image, pixels.getX(), pixels.getY(), pixels.getWidth(), pixels.getHeight(), 0, 0,
                    image.getWidth(), image.getHeight(), fillAlpha);
    };
    // JUCE draws images with the opacity of the current colour, so an opaque colour is set first.
    g.setColour(juce::Colours::white);
    draw(false);
    // When PaintOverlay answers true, the image is drawn once more as a mask filled with the
    // context's current colour, so the overlay follows the image's outline.
    if (slider.GetMidiAssignable(slider.GetCurrentParamId()).PaintOverlay(g))
        draw(true);
    const juce::Colour veil = slider.GetDisabledOverlayColour();
    // 0x00ffffff stands for no veil.
    if (disabledOverlay && !slider.isEnabled() && veil.getARGB() != 0x00ffffffu)
    {
        g.setColour(veil);
        g.fillRect(pixels);
    }
}

// Builds the outline once, then paints from back to front: shadow, glow, fill, border, veil for a
// disabled slider and text. A later step covers an earlier one, so the order matters.
void WithFader::DrawShape(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    ISlider& slider = GetComponent();
    // Two factors are in use: the circle, the corners and the glow follow the height ratio, while
    // paddings, borders and shadow follow the slider's scale.
    const float k = FaderHeightRatio(slider);
    const float scale = slider.GetScale();
    // The padding is taken off on both sides: 9 leaves 2 rows of a handle 20 high at scale 1. This
    // is where the folding of WithAutoFoldFader becomes visible.
    const juce::Rectangle<float> inner =
        area.reduced(static_cast<float>(mPaddingWidth) * scale, static_cast<float>(mPaddingHeight) * scale);
    const bool hoverLook = UsesHoverLook();
    const juce::Colour borderColour =
        hoverLook && FaderColourSet(mHoverBorderColour) ? mHoverBorderColour : mBorderColour;
    // A hover thickness of 0 counts as not given, so the normal border stays.
    const float borderThickness =
        hoverLook && mHoverBorderThickness != 0.0f ? mHoverBorderThickness : mBorderThickness;
    const float corners = mCornersSize > 0.0f ? mCornersSize * k : 0.0f;

    juce::Path path;
    switch (mShape)
    {
    case SShape::Rectangle:
        FaderAddBox(path, inner, corners);
        break;
    case SShape::Circle:
        // The circle takes its diameter from the size alone; neither padding nor hover ratio
        // changes it.
        FaderAddCircle(path, area.getCentre(), mSize * k);
        break;
    case SShape::MoustacheBox:
    {
        // The outer box takes its extent from the external size but is centred on the handle, so
        // the two stay together along the travel.
        const juce::Rectangle<float> outer =
            slider.GetValueArea(GetFaderValue(), mMoustacheBoxExternalSize * k);
        FaderAddBox(path,
                    juce::Rectangle<float>(outer.getWidth(), outer.getHeight()).withCentre(area.getCentre()),
                    corners);
        // The inner box is the middle half of the handle's width at full height: a handle from 0
        // to 40 gives 10 to 30.
        FaderAddBox(path,
                    {area.getX() + area.getWidth() / 4.0f, area.getY(),
                     std::max(area.getWidth() / 2.0f, 0.0f), area.getHeight()},
                    corners);
        break;
    }
    }

    // A shadow size that falls below 1 after scaling would be cut to a radius of 0, so at least 1
    // is used.
    if (mShadowSize > 0.0f && mShadowColour.getAlpha() != 0)
        juce::DropShadow(mShadowColour, std::max(1, static_cast<int>(mShadowSize * scale)),
                         {static_cast<int>(mShadowX * scale), static_cast<int>(mShadowY * scale)})
            .drawForPath(g, path);
    if (mGlow)
        CSingleton<ALookAndFeel>::GetInstance()->StrokeGlowingPath(g, path, colour, 1.0f, mGlowSize * k);

    const juce::Colour learn = slider.GetMidiAssignable(slider.GetCurrentParamId()).GetOverlayColour();
    // A transparent handle takes the learn colour as it is; otherwise that colour is laid over the
    // handle's own.
    g.setColour(colour.getAlpha() == 0 ? learn : colour.overlaidWith(learn));
    // A square-cornered box fills its pixels exactly, edges included.
    if (mShape == SShape::Rectangle && corners <= 0.0f)
        g.fillRect(inner);
    else
        g.fillPath(path);

    if (borderThickness > 0.0f)
    {
        // The lower limit keeps a border visible at small scales.
        const float t = std::max(borderThickness * scale, 0.1f);
        g.setColour(borderColour);
        if (mShape == SShape::Rectangle)
        {
            // Stroked along a line t / 2 inside: the border stays within.
            juce::Path outline;
            FaderAddBox(outline, inner.reduced(t / 2.0f), corners);
            g.strokePath(outline, juce::PathStrokeType(t));
        }
        else if (mShape == SShape::Circle)
        {
            // The stroke lies half on each side of its line, so a circle of 20 with a border of 2
            // is stroked at 18 and stays within 20.
            const float diameter = mSize * k - t;
            g.drawEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(area.getCentre()), t);
        }
    }

    const juce::Colour veil = slider.GetDisabledOverlayColour();
    if (!slider.isEnabled() && veil.getARGB() != 0x00ffffffu)
    {
        g.setColour(veil);
        // The glow reaches beyond the handle, so the veil is widened by the same amount.
        g.fillRect(mGlow ? inner.expanded(mGlowSize * k) : inner);
    }

    if (mWithText || mWithStaticText)
    {
        // The parameter's value wins if both switches are on, which the attributes refuse but the
        // attributes map can still bring about.
        const std::string text = mWithText ? slider.GetParamValueString(slider.GetCurrentParamId())
                                           : static_cast<const ADrawable&>(slider).GetText();
        g.setFont(slider.GetTextPart().GetFont());
        g.setColour(slider.GetCurrentDrawable().GetTextColour());
        // The text is decoded as UTF-8, so characters beyond ASCII come out right.
        g.drawText(juce::String::fromUTF8(text.c_str()), inner, juce::Justification::centred, true);
    }
}

void WithFader::DrawArrows(juce::Graphics& g, juce::Rectangle<float> area)
{
    const ISlider& slider = GetSlider();
    const float scale = slider.GetScale();
    // The size is set here, so the font's own height does not matter, not even the fallback's 14.
    const juce::Font font = GetArrowsFont().withPointHeight(mArrowsSize * scale);
    const juce::String next = juce::String::fromUTF8(mNextArrowIcon.c_str());
    const juce::String prev = juce::String::fromUTF8(mPrevArrowIcon.c_str());
    const float h = font.getHeight();
    const float hr = std::round(h);
    const float nextWidth = font.getStringWidthFloat(next);
    const float prevWidth = font.getStringWidthFloat(prev);
    // The same scaled paddings as in DrawShape, so the arrows keep their distance from the visible
    // part of the handle when the padding changes.
    const float pw = static_cast<float>(mPaddingWidth) * scale;
    const float ph = static_cast<float>(mPaddingHeight) * scale;
    const float sp = mArrowsSpacing * scale;
    const auto box = [hr](float left, float top, float width) {
        return FaderPixelArea({std::round(left), std::round(top), std::round(width), hr});
    };

    juce::Rectangle<int> prevBox;
    juce::Rectangle<int> nextBox;
    if (slider.mDirection == ISliderAttribute::DragDirection::Horizontal)
    {
        const float top = area.getY() + (area.getHeight() - h) / 2.0f;
        // The previous arrow ends one spacing before the visible handle: for a handle from 40 to
        // 60, a padding of 4, a spacing of 2 and an arrow 10 wide, it runs from 32 to 42, and the
        // next arrow starts at 58.
        prevBox = box(area.getX() + pw - (prevWidth + sp), top, prevWidth);
        nextBox = box(area.getRight() - pw + sp, top, nextWidth);
    }
    else
    {
        const float left = area.getX() + (area.getWidth() - nextWidth) / 2.0f;
        // Here the previous arrow sits below and the next one above, as values grow upwards: for a
        // handle from 40 to 60 without padding, a spacing of 2 and a height of 12, they start at
        // 62 and 26.
        prevBox = box(left, area.getBottom() - ph + sp, nextWidth);
        nextBox = box(left, area.getY() + ph - (sp + hr), nextWidth);
    }
    g.setFont(font);
    g.setColour(mArrowsColour);
    // The last argument turns the ellipsis off, so an icon wider than its box is not replaced by
    // dots.
    g.drawText(prev, prevBox, juce::Justification::left, false);
    g.drawText(next, nextBox, juce::Justification::left, false);
}

} // namespace Brenvik::JuceBrenvikLib
