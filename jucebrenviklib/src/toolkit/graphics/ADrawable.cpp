/*
 * Draws one box of a view: a filled background, a text, a border and a foreground fill, with
 * optional rounded corners and borders on chosen sides. Its fields may be unset, and the getters
 * then resolve a value through the parent chain or a default. Values arrive through the setters,
 * the attribute table or InitFromXML; the outline methods turn the resolved values into shapes,
 * and the paint methods hand those shapes to the parts. Parent, scale source, repaint handler and
 * bounds changes are passed on to the four parts, which must stay in step with the drawable that
 * owns them.
 */
#include "ADrawable.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableXml.h"
#include "jucebrenviklib/src/toolkit/graphics/OptionalPrefixedAttribute.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Thinner borders would vanish from the antialiased outline.
constexpr float kADrawableThinnestBorder = 0.1f;
// Control-point distance of the corner arcs, as a fraction of the radius.
constexpr float kADrawableArcHandle = 0.45f;

// Tells whether a node has an attribute whose name begins with the given text. A null node has
// none, so callers may pass a style node that does not exist. An empty start matches the first
// attribute of a node.
bool ADrawableHasAttributeStarting(const XmlNode* node, std::string_view start)
{
    if (node == nullptr)
        return false;
    for (const XmlAttribute* attribute = node->first_attribute(); attribute != nullptr;
         attribute = attribute->next_attribute())
    {
        if (NameOf(attribute).substr(0, start.size()) == start)
            return true;
    }
    return false;
}

// Moves each edge inwards by inset; a negative inset grows the rectangle. The size stops at zero
// but the position still moves: 100 x 20 at (10, 10) with inset 15 becomes 70 x 0 at (25, 25).
juce::Rectangle<float> ADrawableInset(juce::Rectangle<float> r, float inset)
{
    return {r.getX() + inset, r.getY() + inset, std::max(0.0f, r.getWidth() - 2.0f * inset),
            std::max(0.0f, r.getHeight() - 2.0f * inset)};
}

// Which corners to round, one flag each, as juce::Path::addRoundedRectangle takes them.
// ADrawableCornersOf fills it by position, so the order of the members matters.
struct ADrawableCornerFlags
{
    bool topLeft, topRight, bottomLeft, bottomRight;
};

// Turns a set of sides into corners. A corner is on when either of the two sides that meet there
// is in the set, so kTop alone gives both top corners, and kTop with kLeft gives every corner but
// the bottom right.
ADrawableCornerFlags ADrawableCornersOf(ADrawable::Sides c)
{
    return {(c & (ADrawable::kTop | ADrawable::kLeft)) != 0, (c & (ADrawable::kTop | ADrawable::kRight)) != 0,
            (c & (ADrawable::kBottom | ADrawable::kLeft)) != 0,
            (c & (ADrawable::kBottom | ADrawable::kRight)) != 0};
}

ComponentShape ADrawablePathShape(juce::Path path, juce::Rectangle<float> r)
{
    ComponentShape shape;
    shape.kind = ComponentShape::Kind::Path;
    // An empty rectangle gives no usable bounds, so the extent of the path stands in. This has to
    // be read before the path is moved into the shape below.
    shape.bounds = (r.getWidth() > 0.0f && r.getHeight() > 0.0f) ? r : path.getBounds();
    shape.path = std::move(path);
    return shape;
}

// An unchecked cast, valid because SetParent lets nothing but an ADrawable or null into the parent
// chain that the getters resolve through.
const ADrawable& AsADrawable(const IDrawable& drawable)
{
    return static_cast<const ADrawable&>(drawable);
}

} // namespace

ADrawable::ADrawable() = default;

ADrawable::ADrawable(std::string name)
{
    SetName(std::move(name));
}

ADrawable::ADrawable(const ADrawable& other)
    : IDrawable(other), mBackground(other.mBackground), mBorder(other.mBorder), mText(other.mText),
      mForeground(other.mForeground), mCornerSize(other.mCornerSize), mCorners(other.mCorners),
      mBorderEnabled(other.mBorderEnabled), mTextDisplay(other.mTextDisplay),
      mBorderOffset(other.mBorderOffset), mBorderStyle(other.mBorderStyle)
{
    // The copy keeps the look but starts detached, and its parts with it: whoever takes it must
    // set the parent, repaint handler and scale source. Without this the parts could stay tied to
    // the objects around the source drawable.
    ADrawable::SetParent(nullptr);
    ADrawable::SetRepaintHandler(nullptr);
    ADrawable::SetScaleSource(nullptr);
}

ADrawable::~ADrawable() = default;

ADrawable* ADrawable::GetParent() const
{
    // Only ADrawables are ever given as parents (SetParent).
    return static_cast<ADrawable*>(IDrawable::GetParent());
}

// Links each part to the same part of the parent, so the background inherits from the background,
// the text from the text and so on. A parent of another type trips the assertion in debug builds
// and is treated as no parent otherwise, which is what lets GetParent cast without a check.
void ADrawable::SetParent(IDrawable* parent)
{
    auto* drawable = dynamic_cast<ADrawable*>(parent);
    jassert(parent == nullptr || drawable != nullptr);
    IDrawable::SetParent(drawable);
    mBackground.SetParent(drawable != nullptr ? &drawable->mBackground : nullptr);
    mBorder.SetParent(drawable != nullptr ? &drawable->mBorder : nullptr);
    mText.SetParent(drawable != nullptr ? &drawable->mText : nullptr);
    mForeground.SetParent(drawable != nullptr ? &drawable->mForeground : nullptr);
}

void ADrawable::SetScaleSource(const IScaleSource* source)
{
    IDrawable::SetScaleSource(source);
    mBackground.SetScaleSource(source);
    mBorder.SetScaleSource(source);
    mText.SetScaleSource(source);
    mForeground.SetScaleSource(source);
}

void ADrawable::SetRepaintHandler(RepaintHandler* handler)
{
    IDrawable::SetRepaintHandler(handler);
    mBackground.SetRepaintHandler(handler);
    mBorder.SetRepaintHandler(handler);
    mText.SetRepaintHandler(handler);
    mForeground.SetRepaintHandler(handler);
}

// The parts measure themselves against this drawable's bounds, so a change must reach all four.
// The qualified call runs the base version on each part and not an override.
void ADrawable::SetBounds(juce::Rectangle<float> bounds)
{
    IDrawable::SetBounds(bounds);
    for (IDrawable* part : {static_cast<IDrawable*>(&mBackground), static_cast<IDrawable*>(&mBorder),
                            static_cast<IDrawable*>(&mText), static_cast<IDrawable*>(&mForeground)})
        part->IDrawable::SetReferenceBounds(bounds);
}

void ADrawable::SetReferenceBounds(juce::Rectangle<float> reference)
{
    IDrawable::SetReferenceBounds(reference);
    // Read after the base call, so the parts receive the bounds as they stand under the new
    // reference and not those from before it.
    const juce::Rectangle<float> own = GetBounds();
    for (IDrawable* part : {static_cast<IDrawable*>(&mBackground), static_cast<IDrawable*>(&mBorder),
                            static_cast<IDrawable*>(&mText), static_cast<IDrawable*>(&mForeground)})
        part->IDrawable::SetReferenceBounds(own);
}

// Builds the table that maps attribute names to getters, setters and defaults. The accessors take
// the drawable as an argument and capture nothing, so one table serves every instance.
const DeclarativeUI::AttributesMap& ADrawable::GetAttributesMap() const
{
    using DeclarativeUI::WrapGetter;
    using DeclarativeUI::WrapSetter;
    constexpr DeclarativeUI::classic_function_tag own;
    // Built once, on the first call; the language makes that initialization thread-safe. Later
    // calls return the same object. The defaults given here repeat the fallbacks of the getters,
    // such as all sides for the border style, no corners and a shown text, so both places must
    // change together.
    static const DeclarativeUI::AttributesMap map =
        DeclarativeUI::AttributesMap("drawable", IDrawable::GetAttributesMap())
            .DefSubMap("bg-", &ADrawable::mBackground, FilledDrawable().GetAttributesMap())
            .DefSubMap("fg-", &ADrawable::mForeground, FilledDrawable().GetAttributesMap())
            .DefSubMap("", &ADrawable::mText, TextDrawable().GetAttributesMap())
            .DefSubMap("border-", &ADrawable::mBorder, StrokeDrawable().GetAttributesMap())
            .DefAccessors("border", WrapGetter([](const ADrawable& d) { return d.GetBorderEnabled(); }, own),
                          WrapSetter([](ADrawable& d, bool on) { d.SetBorderEnabled(on); }, own), false)
            .DefAccessors("border-style",
                          WrapGetter([](const ADrawable& d) { return d.GetBorderStyle(); }, own),
                          WrapSetter([](ADrawable& d, uint32_t s) { d.SetBorderStyle(s); }, own),
                          static_cast<uint32_t>(kAllSides))
            // Texts of corners read as view files write them ("tl"); the
            // context names the drawable in the errors.
            .DefAccessors("rounded-corners",
                          WrapGetter([](const ADrawable& d) { return d.GetCorners(); }, own),
                          WrapSetter([](ADrawable& d, uint32_t s) { d.SetCorners(s); }, own),
                          static_cast<uint32_t>(kNoSide), DeclarativeUI::AttributesMap::None,
                          DeclarativeUI::WrapParser([](const std::string& text, const std::string& context)
                                                    { return GetSidesFromAttribute(text, context, 2); }))
            .DefAccessors("rounded-corners-size",
                          WrapGetter([](const ADrawable& d) { return d.GetCornerSize(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.SetCornerSize(v); }, own), 0.0f)
            .DefAccessors("border-offset",
                          WrapGetter([](const ADrawable& d) { return d.GetBorderOffset(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.SetBorderOffset(v); }, own), 0.0f)
            .DefAccessors(
                "text", WrapGetter([](const ADrawable& d) -> const std::string& { return d.GetText(); }, own),
                WrapSetter([](ADrawable& d, const std::string& t) { d.SetText(t); }, own), "")
            .DefAccessors("ellipsize",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetEllipsize(); }, own),
                          WrapSetter([](ADrawable& d, bool on) { d.mText.SetEllipsize(on); }, own), false)
            .DefAccessors("text-x",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetBounds().getX(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.SetTextX(v); }, own), 0.0f)
            .DefAccessors("text-y",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetBounds().getY(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.SetTextY(v); }, own), 0.0f)
            .DefAccessors("text-w",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetBounds().getWidth(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.SetTextWidth(v); }, own), 0.0f)
            .DefAccessors("text-h",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetBounds().getHeight(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.SetTextHeight(v); }, own), 0.0f)
            .DefAccessors("text-color", WrapGetter([](const ADrawable& d) { return d.GetTextColour(); }, own),
                          WrapSetter([](ADrawable& d, juce::Colour c) { d.SetTextColour(c); }, own),
                          juce::Colour(0xFF000000u))
            .DefAccessors("text-justify",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetJustification(); }, own),
                          WrapSetter([](ADrawable& d, int32_t j) { d.mText.SetJustification(j); }, own), 36)
            .DefAccessors("text-display",
                          WrapGetter([](const ADrawable& d) { return d.GetTextDisplay(); }, own),
                          WrapSetter([](ADrawable& d, bool on) { d.SetTextDisplay(on); }, own), true)
            .DefAccessors("fitted-max-lines",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetFittedMaxLines(); }, own),
                          WrapSetter([](ADrawable& d, int32_t n) { d.mText.SetFittedMaxLines(n); }, own),
                          1000)
            .DefAccessors("fitted-horizontal-squeeze",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetFittedMaxAmount(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.mText.SetFittedMaxAmount(v); }, own), 0.0f)
            .DefAccessors("fontsize",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetFontSize(); }, own),
                          WrapSetter([](ADrawable& d, float v) { d.mText.SetFontSize(v); }, own), 14.0f)
            .DefAccessors("font",
                          WrapGetter(
                              [](const ADrawable& d)
                              {
                                  // The text holds a juce::Font, not the name it was asked for, so
                                  // the name is looked up again from the typeface. The setter
                                  // passes false to SetFont so that choosing a font leaves the
                                  // size to the fontsize attribute.
                                  return CSingleton<AFont>::GetInstance()->GetRegisteredFontName(
                                      d.mText.GetFont().getTypefaceName().toStdString());
                              },
                              own),
                          WrapSetter([](ADrawable& d, const std::string& name)
                                     { d.SetFont(CSingleton<AFont>::GetInstance()->GetFont(name), false); },
                                     own),
                          "<Sans-Serif>")
            .DefAccessors("underline",
                          WrapGetter([](const ADrawable& d) { return d.mText.GetUnderline(); }, own),
                          WrapSetter([](ADrawable& d, bool on) { d.mText.SetUnderline(on); }, own), false)
            .DefAccessors(
                "uppercase",
                WrapGetter([](const ADrawable& d)
                           { return d.mText.GetTextCase() == TextDrawable::kUpperCase; },
                           own),
                WrapSetter([](ADrawable& d, bool on)
                           { d.mText.SetTextCase(on ? TextDrawable::kUpperCase : TextDrawable::kAsWritten); },
                           own),
                false);
    return map;
}

// Resolved fields.

float ADrawable::GetCornerSize() const
{
    return ResolveScaled(
        [](const IDrawable& d) -> const auto& { return AsADrawable(d).mCornerSize; }, 0.0f);
}

ADrawable::Sides ADrawable::GetCorners() const
{
    return Resolve(
        [](const IDrawable& d) -> const auto& { return AsADrawable(d).mCorners; }, Sides{kNoSide});
}

bool ADrawable::GetBorderEnabled() const
{
    return Resolve(
        [](const IDrawable& d) -> const auto& { return AsADrawable(d).mBorderEnabled; }, false);
}

bool ADrawable::GetTextDisplay() const
{
    return Resolve(
        [](const IDrawable& d) -> const auto& { return AsADrawable(d).mTextDisplay; }, true);
}

float ADrawable::GetBorderOffset() const
{
    return ResolveScaled(
        [](const IDrawable& d) -> const auto& { return AsADrawable(d).mBorderOffset; }, 0.0f);
}

ADrawable::Sides ADrawable::GetBorderStyle() const
{
    return Resolve(
        [](const IDrawable& d) -> const auto& { return AsADrawable(d).mBorderStyle; }, Sides{kAllSides});
}

// Lengths are stored through SetScaledProperty because their getters use ResolveScaled; mixing a
// plain setter with a scaled getter would change the value on a round trip.
void ADrawable::SetCornerSize(float size)
{
    SetScaledProperty(mCornerSize, size);
}
void ADrawable::SetCorners(Sides corners)
{
    SetProperty(mCorners, corners);
}
void ADrawable::SetBorderEnabled(bool enabled)
{
    SetProperty(mBorderEnabled, enabled);
}
void ADrawable::SetTextDisplay(bool display)
{
    SetProperty(mTextDisplay, display);
}
void ADrawable::SetBorderOffset(float offset)
{
    SetScaledProperty(mBorderOffset, offset);
}
void ADrawable::SetBorderStyle(Sides style)
{
    SetProperty(mBorderStyle, style);
}

// Text and colours.

void ADrawable::SetText(std::string_view text)
{
    mText.SetText(text);
}

const std::string& ADrawable::GetText() const
{
    return mText.GetText();
}

void ADrawable::SetTextColour(juce::Colour colour)
{
    mText.SetColour(colour);
}

juce::Colour ADrawable::GetTextColour() const
{
    return mText.GetColour();
}

// Sets the typeface, and takes over the font's own height, in points, just when alsoSetSize is
// true. Otherwise the text keeps the size it already has.
void ADrawable::SetFont(const juce::Font& font, bool alsoSetSize)
{
    mText.SetFont(font);
    if (alsoSetSize)
        mText.SetFontSize(font.getHeightInPoints());
}

void ADrawable::SetBackgroundColour(juce::Colour colour)
{
    mBackground.SetColour(colour);
}

// Replaces one coordinate of the text bounds and keeps the other three, so the four setters can be
// called in any order. The bounds are relative to this drawable's top left corner, since PaintText
// moves the origin there.
void ADrawable::SetTextX(float x)
{
    mText.IDrawable::SetBounds(mText.GetBounds().withX(x));
}
void ADrawable::SetTextY(float y)
{
    mText.IDrawable::SetBounds(mText.GetBounds().withY(y));
}
void ADrawable::SetTextWidth(float width)
{
    // A negative width would make an invalid rectangle, so -5 is stored as 0; the height is
    // treated alike.
    mText.IDrawable::SetBounds(mText.GetBounds().withWidth(std::max(0.0f, width)));
}
void ADrawable::SetTextHeight(float height)
{
    mText.IDrawable::SetBounds(mText.GetBounds().withHeight(std::max(0.0f, height)));
}

// Outlines.

float ADrawable::GetEffectiveBorderThickness() const
{
    const float thickness = mBorder.GetThickness();
    return (thickness > 0.0f && thickness < kADrawableThinnestBorder) ? kADrawableThinnestBorder : thickness;
}

// Gives the shape that the background and foreground fill, inset by the border offset. Without
// rounding it is a plain rectangle, else a path. The rectangle argument replaces the drawable's
// own bounds when present.
ComponentShape ADrawable::GetOutlinePath(std::optional<juce::Rectangle<float>> rectangle) const
{
    const juce::Rectangle<float> r = rectangle.value_or(GetBounds());
    float radius = GetCornerSize();
    const Sides corners = GetCorners();
    const float offset = GetBorderOffset();
    const juce::Rectangle<float> inner = ADrawableInset(r, offset);

    // Both a corner set and a positive radius are needed for rounding; with either missing, the
    // cheaper rectangle kind is returned and callers can use fillRect.
    if (corners == kNoSide || radius <= 0.0f)
    {
        ComponentShape shape;
        shape.kind = ComponentShape::Kind::Rectangle;
        shape.bounds = inner;
        return shape;
    }

    // A rounded border keeps its outer curve concentric with the outline.
    if (GetBorderEnabled() && GetBorderStyle() != kNoSide && !mBorder.IsInvisible())
        radius = std::max(0.0f, radius - offset + GetEffectiveBorderThickness());

    // With radius 8, offset 2 and a visible border 3 thick, the radius is now 8 - 2 + 3 = 9. A
    // large offset cannot take it below zero.
    const ADrawableCornerFlags flags = ADrawableCornersOf(corners);
    juce::Path path;
    path.addRoundedRectangle(inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(), radius, radius,
                             flags.topLeft, flags.topRight, flags.bottomLeft, flags.bottomRight);
    return ADrawablePathShape(std::move(path), r);
}

ComponentShape ADrawable::GetOutline() const
{
    return GetOutlinePath();
}

// Gives the area inside the border: the outline moved in by the border thickness, or the outline
// itself when the border is off or has no thickness.
ComponentShape ADrawable::GetInnerOutline() const
{
    const float t = GetBorderEnabled() ? GetEffectiveBorderThickness() : 0.0f;
    ComponentShape shape = GetOutline();
    if (t == 0.0f)
        return shape;
    if (shape.kind != ComponentShape::Kind::Path)
    {
        shape.bounds = ADrawableInset(shape.bounds, t);
        shape.path.clear();
        return shape;
    }
    // Shrunk about the path's own corner, so that a path away from the
    // origin is inset by t on every side too.
    const juce::Rectangle<float> box = shape.path.getBounds();
    // The path goes to the origin, is scaled and is put back t further in. For a box 100 wide at x
    // = 10 with t = 5, the scale is 0.9, so it spans 0 to 90 and then 15 to 105, which is 5 in
    // from either edge. The floor of 1 keeps an empty path from dividing by zero.
    shape.path.applyTransform(juce::AffineTransform::translation(-box.getX(), -box.getY())
                                  .scaled(1.0f - 2.0f * t / std::max(1.0f, box.getWidth()),
                                          1.0f - 2.0f * t / std::max(1.0f, box.getHeight()))
                                  .translated(box.getX() + t, box.getY() + t));
    shape.bounds = shape.path.getBounds();
    return shape;
}

// Builds the centre line for stroking the border. A stroke spreads half its thickness to either
// side of its path, so the line runs half a thickness inside the rectangle. The thickness argument
// lets StrokeShape draw with a width other than the border's own.
ComponentShape ADrawable::GetBorderPath(std::optional<float> thickness,
                                        std::optional<juce::Rectangle<float>> rectangle) const
{
    const juce::Rectangle<float> r = rectangle.value_or(GetBounds());
    const float radius = GetCornerSize();
    const Sides corners = GetCorners();
    const float d = thickness.has_value() ? *thickness : GetEffectiveBorderThickness();
    // For a rectangle 100 wide at x = 0 and d = 4, h is 2, so the line runs from x0 = 2 to xR = 98
    // and the stroke covers 0 to 4 and 96 to 100, just reaching the edges.
    const float h = d / 2.0f;
    const float x0 = r.getX() + h;
    const float y0 = r.getY() + h;
    const float w = std::max(0.0f, r.getWidth() - d);
    const float hh = std::max(0.0f, r.getHeight() - d);
    const float xR = x0 + w;
    const float yB = y0 + hh;
    const ADrawableCornerFlags flags = ADrawableCornersOf(corners);
    const Sides style = GetBorderStyle();

    juce::Path path;
    if (style == kAllSides)
    {
        if (corners != kNoSide)
        {
            path.addRoundedRectangle(x0, y0, w, hh, radius, radius, flags.topLeft, flags.topRight,
                                     flags.bottomLeft, flags.bottomRight);
        }
        else
        {
            path.startNewSubPath(x0, yB);
            path.lineTo(x0, y0);
            path.lineTo(xR, y0);
            path.lineTo(xR, yB);
            // Closing the path joins the last corner like the others; ending with a plain line
            // back to the start would leave two line ends there.
            path.closeSubPath();
        }
        return ADrawablePathShape(std::move(path), r);
    }

    // With some sides missing, the sides are drawn clockwise from the top as open lines. Each side
    // continues the sub-path of the side before it and begins a new one just when that side is
    // absent, so the order of the four blocks must not change.
    const bool top = (style & kTop) != 0;
    const bool right = (style & kRight) != 0;
    const bool bottom = (style & kBottom) != 0;
    const bool left = (style & kLeft) != 0;
    // Corner radii are only meaningful where rounding is on.
    const float rx = std::min(w / 2.0f, radius);
    const float ry = std::min(hh / 2.0f, radius);
    const bool roundTL = flags.topLeft && radius > 0.0f;
    const bool roundTR = flags.topRight && radius > 0.0f;
    const bool roundBL = flags.bottomLeft && radius > 0.0f;
    const bool roundBR = flags.bottomRight && radius > 0.0f;
    // The handles are measured back from the corner. With rx = 10 the control point lies 4.5 from
    // the corner and 5.5 from the start of the arc, close to the 0.552 commonly used to
    // approximate a quarter circle.
    const float kx = kADrawableArcHandle * rx;
    const float ky = kADrawableArcHandle * ry;

    if (top)
    {
        // A rounded corner shortens the line by the radius. A square corner shared with a drawn
        // neighbour ends on the neighbour's centre line, and one without a neighbour runs on by
        // half a thickness to the edge of the rectangle.
        const float start = roundTL ? x0 + rx : (left ? x0 : r.getX());
        const float end = roundTR ? xR - rx : (right ? xR : xR + h);
        path.startNewSubPath(start, y0);
        path.lineTo(end, y0);
        // The arc belongs to the side that comes first in clockwise order and is drawn just when
        // both sides of the corner are. It ends at (xR, y0 + ry), where the right side carries on.
        if (roundTR && right)
            path.cubicTo(xR - kx, y0, xR, y0 + ky, xR, y0 + ry);
    }
    if (right)
    {
        const float start = roundTR ? y0 + ry : (top ? y0 : r.getY());
        const float end = roundBR ? yB - ry : (bottom ? yB : yB + h);
        // When the top was drawn, the path already stands at the upper end of this side, so a new
        // sub-path would break the join between them.
        if (!top)
            path.startNewSubPath(xR, start);
        path.lineTo(xR, end);
        if (roundBR && bottom)
            path.cubicTo(xR, yB - ky, xR - kx, yB, xR - rx, yB);
    }
    if (bottom)
    {
        const float start = roundBR ? xR - rx : (right ? xR : xR + h);
        const float end = roundBL ? x0 + rx : (left ? x0 : r.getX());
        if (!right)
            path.startNewSubPath(start, yB);
        path.lineTo(end, yB);
        if (roundBL && left)
            path.cubicTo(x0 + kx, yB, x0, yB - ky, x0, yB - ry);
    }
    // The last side closes the round by reaching the point where the top began: (x0 + rx, y0)
    // after an arc, or (x0, y0) at a square corner.
    if (left)
    {
        const float start = roundBL ? yB - ry : (bottom ? yB : yB + h);
        const float end = roundTL ? y0 + ry : (top ? y0 : r.getY());
        if (!bottom)
            path.startNewSubPath(x0, start);
        path.lineTo(x0, end);
        if (roundTL && top)
            path.cubicTo(x0, y0 + ky, x0 + kx, y0, x0 + rx, y0);
    }
    return ADrawablePathShape(std::move(path), r);
}

// Painting.

void ADrawable::Paint(juce::Graphics& g)
{
    mBackground.PaintInBounds(g, GetOutlinePath());
    PaintText(g);
    PaintBorder(g);
    mForeground.PaintInBounds(g, GetOutlinePath());
}

void ADrawable::PaintText(juce::Graphics& g)
{
    if (!GetTextDisplay() || mText.IsInvisible())
        return;
    const juce::Point<float> origin = GetBounds().getPosition();
    if (origin.isOrigin())
    {
        mText.Paint(g);
        return;
    }
    // The translation must not leak into the border and foreground, which are painted next in
    // untranslated coordinates; the saved state undoes it when the method returns. A drawable at
    // the origin skips both steps.
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::translation(origin));
    mText.Paint(g);
}

void ADrawable::PaintBorder(juce::Graphics& g)
{
    if (!GetBorderEnabled() || GetBorderStyle() == kNoSide || mBorder.IsInvisible())
        return;
    mBorder.PaintInBounds(g, GetBorderPath());
}

// Fills the outline with a colour given by the caller, leaving the background's own colour and
// gradient out of it. A fully transparent colour returns before the path is built.
void ADrawable::FillShape(juce::Graphics& g, juce::Colour colour)
{
    if (colour.getAlpha() == 0)
        return;
    g.setColour(colour);
    const ComponentShape shape = GetOutlinePath();
    switch (shape.kind)
    {
    case ComponentShape::Kind::Rectangle:
        g.fillRect(shape.bounds);
        break;
    case ComponentShape::Kind::Ellipse:
        g.fillEllipse(shape.bounds);
        break;
    case ComponentShape::Kind::Path:
        g.fillPath(shape.path);
        break;
    }
}

// Strokes the border path with another colour and thickness, without changing the border itself.
// It does not ask whether the border is enabled, but the border style still decides which sides
// are drawn.
void ADrawable::StrokeShape(juce::Graphics& g, juce::Colour colour, juce::Rectangle<float> rectangle,
                            float thickness)
{
    StrokeDrawable stroke;
    // A temporary child of the border, so that what is not set here can be inherited from it. It
    // lives just for this call, so the pointer to mBorder cannot outlast its target.
    stroke.SetParent(&mBorder);
    stroke.SetColour(colour);
    stroke.SetThickness(thickness);
    const juce::Rectangle<float> r =
        (rectangle.getWidth() > 0.0f && rectangle.getHeight() > 0.0f) ? rectangle : GetBounds();
    stroke.PaintInBounds(g, GetBorderPath(thickness, r));
}

// View XML.

ADrawable::Sides ADrawable::GetSidesFromAttribute(std::string_view text, std::string_view drawableName,
                                                  size_t maxLetters)
{
    const std::string copy(text);
    char* end = nullptr;
    const long number = std::strtol(copy.c_str(), &end, 0);
    if (number != 0)
        return number == 1 ? Sides{kAllSides} : Sides{kNoSide};
    // strtol gives 0 both for "0" and for text that is no number, such as "tl". The end pointer
    // tells them apart: it has moved past the digit for "0" but still points at the start for
    // "tl".
    if (end != copy.c_str())
        return kNoSide;

    const std::string quoted = std::string(drawableName) + ": \"" + copy + "\".";
    if (copy.empty() || copy.size() > maxLetters)
        throw CException("Bad corner flag for drawable " + quoted, "GetSidesFromAttribute", __LINE__);
    Sides sides = kNoSide;
    for (const char letter : copy)
    {
        // The cast is needed because std::tolower is undefined for negative values, which a plain
        // char can hold for letters outside ASCII.
        switch (std::tolower(static_cast<unsigned char>(letter)))
        {
        case 'a':
            sides = kAllSides;
            break;
        case 't':
            sides |= kTop;
            break;
        case 'b':
            sides |= kBottom;
            break;
        case 'l':
            sides |= kLeft;
            break;
        case 'r':
            sides |= kRight;
            break;
        default:
            throw CException("Unknown Corner flag '" + std::string(1, letter) + "' for drawable " + quoted,
                             "GetSidesFromAttribute", __LINE__);
        }
    }
    return sides;
}

// Reads the drawable from a view node and its style node. The parts come first because later steps
// look at their values. A non-empty prefix selects one set of attributes, so with "x-" the
// background is read from names starting with "x-bg-".
void ADrawable::InitFromXML(const XmlNode* node, const XmlNode* styleNode, const ISharedConstants& context,
                            std::string_view prefix, bool withBounds)
{
    const std::string p(prefix);
    const auto present = [&](const std::string& start)
    { return ADrawableHasAttributeStarting(node, start) || ADrawableHasAttributeStarting(styleNode, start); };

    // A part is read just when one of the nodes has an attribute for it, so a part that is not
    // mentioned keeps what it had. The text shares the drawable's prefix and is the one part that
    // passes true for the last argument.
    if (present(p + "bg-"))
        mBackground.InitFromXML(node, styleNode, context, p + "bg-", false);
    if (present(p + "border-"))
        mBorder.InitFromXML(node, styleNode, context, p + "border-", false);
    if (present(p + "text"))
        mText.InitFromXML(node, styleNode, context, p, true);
    if (present(p + "fg-"))
        mForeground.InitFromXML(node, styleNode, context, p + "fg-", false);

    if (const auto text = DrawableXml::GetText("rounded-corners", p, node, styleNode, context);
        text && !text->empty())
        SetCorners(GetSidesFromAttribute(*text, GetName(), 2));

    // Assigned directly, unlike the corners above: an absent attribute leaves the size unset, so
    // it resolves through the parents again. The offset, the border switch and the text switch
    // below follow the same rule, while corners and border style keep their earlier value.
    mCornerSize =
        XMLUtils::GetOptionalPrefixedAttribute<float>("rounded-corners-size", p, node, styleNode, context);
    // Must follow the reading of the corners. The nearest drawable with a corner set decides: if a
    // parent says kTop, a size given here rounds the top corners, but if nobody sets corners or
    // the nearest set is empty, all four are rounded.
    if (mCornerSize.has_value() && *mCornerSize > 0.0f)
    {
        // A corner size alone rounds every corner.
        const ADrawable* holder = this;
        while (holder != nullptr && !holder->mCorners.has_value())
            holder = holder->GetParent();
        if (holder == nullptr || *holder->mCorners == kNoSide)
            mCorners = kAllSides;
    }
    mBorderOffset =
        XMLUtils::GetOptionalPrefixedAttribute<float>("border-offset", p, node, styleNode, context);

    if (const auto text = DrawableXml::GetText("border-style", p, node, styleNode, context);
        text && !text->empty())
        SetBorderStyle(GetSidesFromAttribute(*text, GetName(), 3));

    // The border part has been read by now, so its thickness can be tested. With a thickness of 2
    // and no switch on the node, the border turns on even if a parent turned it off; an explicit
    // false stays.
    mBorderEnabled = DrawableXml::GetBool("border", p, node, styleNode, context);
    // A border given a thickness shows unless the node turns it off.
    if (mBorder.GetThickness() > 0.0f && !GetBorderEnabled() && !mBorderEnabled.has_value())
        mBorderEnabled = true;
    mTextDisplay = DrawableXml::GetBool("text-display", p, node, styleNode, context);

    if (withBounds)
        InitBoundsFromXML(node, styleNode, context, p);
    // The older names have no prefix, so they apply to an unprefixed read alone. They come after
    // the text part was read, and so win over what it set.
    if (p.empty())
        ReadOlderVocabulary(node, styleNode, context);
    // Several fields were assigned without their setters, so the change is announced here, once
    // everything is in place.
    NotifyChanged();
}

// Reads attributes that carry no part prefix and passes them to the part they concern: a gradient
// to the background, the rest to the text. An absent attribute leaves the part as it is.
void ADrawable::ReadOlderVocabulary(const XmlNode* node, const XmlNode* styleNode,
                                    const ISharedConstants& context)
{
    if (Gradient::HasAttributes(node, styleNode, ""))
    {
        Gradient gradient;
        Gradient::InitFromXML(gradient, node, styleNode, context, GetName(), "");
        // Compared first, so that a gradient equal to the current one does not open the
        // background's gradient for editing.
        if (mBackground.GetGradient() != gradient)
            mBackground.EditGradient() = gradient;
    }
    if (const auto font = DrawableXml::GetText("font", "", node, styleNode, context); font && !font->empty())
        mText.SetFont(CSingleton<AFont>::GetInstance()->GetFont(*font));
    if (const auto size =
            XMLUtils::GetOptionalPrefixedAttribute<float>("fontsize", "", node, styleNode, context))
        mText.SetFontSize(*size);
    if (const auto ellipsize = DrawableXml::GetBool("ellipsize", "", node, styleNode, context))
        mText.SetEllipsize(*ellipsize);
    // Both attributes concern fitted text, so they are skipped in other layout modes. The mode
    // must be settled before this point, which the earlier reading of the text part takes care of.
    if (mText.GetLayoutMode() == TextDrawable::kFitted)
    {
        // Truncated to an integer; a value no int holds is refused, not wrapped.
        if (const auto lines = XMLUtils::GetAttributeWithMax<int32_t>(
                "fitted-max-lines", node, styleNode, context.GetNumericConstants(), INT32_MAX))
            mText.SetFittedMaxLines(*lines);
        if (const auto squeeze = XMLUtils::GetOptionalPrefixedAttribute<float>("fitted-horizontal-squeeze",
                                                                               "", node, styleNode, context))
            mText.SetFittedMaxAmount(*squeeze);
    }
    // Underline and uppercase are read as numbers here, where any value but 0 means on. An
    // explicit 0 switches the feature off, which differs from leaving the attribute out.
    if (const auto underline =
            XMLUtils::GetOptionalPrefixedAttribute<float>("underline", "", node, styleNode, context))
        mText.SetUnderline(*underline != 0.0f);
    if (const auto upper =
            XMLUtils::GetOptionalPrefixedAttribute<float>("uppercase", "", node, styleNode, context))
        mText.SetTextCase(*upper != 0.0f ? TextDrawable::kUpperCase : TextDrawable::kAsWritten);
    if (const auto spacing =
            XMLUtils::GetOptionalPrefixedAttribute<float>("text-spacing", "", node, styleNode, context))
        mText.SetCharSpacing(*spacing);
}

} // namespace Brenvik::JuceBrenvikLib
