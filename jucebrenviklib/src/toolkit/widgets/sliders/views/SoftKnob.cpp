/*
 * Paints a round value knob as a stack of arcs and splits its area into a ring and a centre that
 * can drive different parameters. Values from 0 to 1 become angles in ValueToAngle and positions
 * in PointAt, and nearly all ring drawing goes through DrawArc, which takes an ArcPiece and does
 * the clamping, gradient, glow, shadows and wrapping. Mouse moves set mHoverZone, which painting,
 * cursor and feature handling then read. Sizes with a hover variant pass through ResolveHoverPair,
 * so geometry and hit zones follow the same state. Numbers from view files are checked for being
 * finite, ordered or bounded before they reach paths.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <vector>

#include "basictools/CSingleton.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowMaskCache.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kSoftKnobPi = juce::MathConstants<float>::pi;
constexpr float kSoftKnobTwoPi = juce::MathConstants<float>::twoPi;
// Ends of the travel: marks of this length just inside each end.
constexpr float kSoftKnobMarkLength = 0.016f;
// A feature span can reach past 1, and a view file can ask for any count:
// the dots of a discrete ring stop here.
constexpr int kSoftKnobMaxDots = 512;

// The stops of a gradient laid over a fraction of a turn, mirrored for a
// span that runs backwards; past a whole turn the rest is cut at 1.
void FitSoftKnobAngularStops(juce::ColourGradient& colours, bool mirrored, float fraction)
{
    // The stops are copied out because the caller's gradient is replaced at the end.
    std::vector<std::pair<float, juce::Colour>> stops;
    for (int i = 0; i < colours.getNumColours(); ++i)
    {
        const float position = static_cast<float>(colours.getColourPosition(i));
        stops.emplace_back(mirrored ? 1.0f - position : position, colours.getColour(i));
    }
    if (stops.empty())
        return;
    // Mirroring reverses the order, and the loop below needs rising positions. The stable sort
    // keeps stops at the same position in the order they came in.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    // Copied for its end points and type; the colours are then rebuilt from nothing.
    juce::ColourGradient fitted = colours;
    fitted.clearColours();
    juce::Colour previousColour = stops.front().second;
    float previousPosition = 0.0f;
    for (const auto& [position, colour] : stops)
    {
        // An arc over three quarters of a turn has a fraction of 0.75, so a stop at 0.5 moves to
        // 0.375.
        const float scaled = position * fraction;
        if (scaled > 1.0f)
        {
            const float span = scaled - previousPosition;
            // Finds the colour at exactly 1 between two stops: from 0.9 to 1.2 the share is 0.1 /
            // 0.3, a third of the way. A zero distance takes the new colour whole rather than
            // dividing by zero.
            const float proportion = span > 0.0f ? (1.0f - previousPosition) / span : 1.0f;
            fitted.addColour(1.0, previousColour.interpolatedWith(colour, proportion));
            colours = fitted;
            return;
        }
        fitted.addColour(scaled, colour);
        previousColour = colour;
        previousPosition = scaled;
    }
    // Fills the rest of the turn with the last colour, so the arc's end does not blend into
    // something else.
    fitted.addColour(1.0, stops.back().second);
    colours = fitted;
}

// Within the travel; angles from a view file may come in either order.
float ClampSoftKnobAngle(float angle, const SoftKnobStyle& style)
{
    // std::clamp needs its low bound not to be above the high one, so the ends are sorted first.
    const float low = std::min(-style.leftAngle, style.angle);
    const float high = std::max(-style.leftAngle, style.angle);
    return std::clamp(angle, low, high);
}

} // namespace

// Any one of the three colours is enough to split the knob: the hover zones, the cursor and the
// feature handling all depend on this answer.
bool SoftKnobStyle::HasCenterColours() const
{
    return IsSet(centerColour) || IsSet(centerHoverColour) || IsSet(centerValueColour);
}

SoftKnob::SoftKnob(const std::string& name, const ISliderAttribute& attributes,
                   DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
}

SoftKnob::~SoftKnob() = default;

void SoftKnob::SetStyle(const SoftKnobStyle& style)
{
    Style() = style;
    repaint();
}

// A straight line from -leftAngle at 0 to angle at 1, without clamping. With both at 2.4, a value
// of 0.5 gives 0 (straight up) and 0.75 gives 1.2; values outside the range go on past the ends,
// and DrawArc clamps them where asked.
float SoftKnob::ValueToAngle(float v) const
{
    return (Style().angle + Style().leftAngle) * v - Style().leftAngle;
}

bool SoftKnob::IsHoveredOrDragged() const
{
    return ISlider::IsHovered() || IsDragInProgress();
}

bool SoftKnob::ReactsToPointer() const
{
    return isEnabled() || mReactToMouseWhenDisabled;
}

// With animation the result slides between the two values: 0.8 and 1.0 at an amount of 0.25 give
// 0.85. Without it the value switches at once, and a drag counts as hover even when the pointer
// has left.
float SoftKnob::ResolveHoverPair(float normal, float hover) const
{
    if (IsHoverAnimated())
        return normal + (hover - normal) * std::clamp(GetHoverAmount(), 0.0f, 1.0f);
    return IsHoveredOrDragged() ? hover : normal;
}

float SoftKnob::GetDisplayedValue()
{
    float v = GetDisplayedNormalisedValue();
    // Has to come before the clamp, which does not remove a NaN. It also comes before the
    // reversal, so a bad value on a reversed knob shows as 1.
    if (!std::isfinite(v))
        v = 0.0f;
    if (IsValueReversed())
        v = 1.0f - v;
    return std::clamp(v, 0.0f, 1.0f);
}

float SoftKnob::GetMainValue()
{
    const int32_t main = GetMainParamId();
    // -1 stands for no main parameter; the value is then 0 and the slider is not asked.
    if (main == -1)
        return 0.0f;
    const float v = GetSliderValue(main);
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

juce::Point<float> SoftKnob::GetCentre() const
{
    return {static_cast<float>(getWidth()) * 0.5f, static_cast<float>(getHeight()) * 0.5f};
}

float SoftKnob::GetHalfSize() const
{
    // The halves are whole-number divisions, so a side of 101 gives 50. The shorter side wins and
    // the knob stays round.
    return static_cast<float>(std::min(getHeight() / 2, getWidth() / 2));
}

float SoftKnob::GetRadius() const
{
    return GetHalfSize() * ResolveHoverPair(Style().radius, Style().hoverRadius);
}

float SoftKnob::GetCenterRadius() const
{
    // The centre size is a fraction of the ring radius, not of the knob: half size 50, centre 0.5
    // and radius 0.8 give 20.
    return GetHalfSize() * ResolveHoverPair(Style().centerSize, Style().hoverCenterSize) *
           ResolveHoverPair(Style().radius, Style().hoverRadius);
}

float SoftKnob::GetResolvedRingThickness() const
{
    return ResolveHoverPair(Style().ringThickness, Style().hoverRingThickness);
}

juce::Point<float> SoftKnob::PointAt(float angle, float distance) const
{
    const juce::Point<float> centre = GetCentre();
    // Angle 0 points up and grows clockwise, with y running down. JUCE's arcs and pie segments
    // count the same way, so one angle fits both points and paths.
    return {centre.x + distance * std::sin(angle), centre.y - distance * std::cos(angle)};
}

float SoftKnob::GlowRadius(float glow) const
{
    const float height = static_cast<float>(getHeight());
    // Glow is given for the reference height: a glow of 4 with reference 100 becomes 8 on a knob
    // 200 high.
    const int32_t reference = GetReferenceDragDistance();
    // Before the children are loaded there is no reference: the knob's own
    // height stands in, rather than a division by zero.
    return height * glow / (reference > 0 ? static_cast<float>(reference) : height);
}

juce::Rectangle<float> SoftKnob::GetValueArea(float value, float size)
{
    if (!std::isfinite(value))
        value = 0.0f;
    const float angle = ValueToAngle(std::clamp(value, 0.0f, 1.0f));
    // The area is centred on the value's direction at four fifths of the radius, so it moves along
    // the knob as the value changes.
    const juce::Point<float> centre = PointAt(angle, 0.8f * GetRadius());
    return juce::Rectangle<float>(size, size).withCentre(centre);
}

bool SoftKnob::OnPointerEvent(int32_t /*kind*/, const juce::MouseEvent& /*event*/, int32_t& paramId)
{
    // On the centre of a split knob the event is pointed at the main parameter; elsewhere the
    // given id stays. The answer is false in both cases.
    if (Style().HasCenterColours() && mHoverZone == kZoneCenter)
        paramId = GetMainParamId();
    return false;
}

bool SoftKnob::FeaturesTakeMouse()
{
    // Features lose the mouse in one case: the knob is split, the pointer is on the centre, and
    // the style does not let features intercept there.
    return Style().featuresInterceptCenter || !Style().HasCenterColours() || mHoverZone != kZoneCenter;
}

bool SoftKnob::IsPointerOverRing() const
{
    // A knob that does not split has no ring zone: its whole-knob hover is
    // the component's own.
    return ReactsToPointer() && mHoverZone == kZoneRing;
}

// ---- Pointer ----

void SoftKnob::mouseMove(const juce::MouseEvent& e)
{
    ISlider::mouseMove(e);
    // A failure while working out the zone is logged here instead of leaving the mouse callback.
    try
    {
        UpdateHoverZone(e);
    }
    catch (const std::exception& error)
    {
        DeclarativeUI::LogCallbackException("SoftKnob::mouseMove", error.what());
    }
}

void SoftKnob::UpdateHoverZone(const juce::MouseEvent& e)
{
    // Asked with -1 as the fallback, so -1 coming back means that no feature claims the pointer,
    // and the main parameter is displayed.
    int32_t painted = AskFeaturesForPointer(e, -1);
    if (painted == -1)
        painted = GetMainParamId();
    SetDisplayedParamId(painted);
    if (!Style().HasCenterColours())
        return;

    // Kept because the field is overwritten before the features are asked, and a repaint is wanted
    // just when the final zone differs.
    const int32_t previous = mHoverZone;
    const int32_t main = GetMainParamId();
    // The features are asked as if the knob were not split.
    mHoverZone = kZoneWhole;
    // When the answer is the main parameter itself, ring and centre would drive the same thing,
    // and the zone stays whole.
    const int32_t answer = AskFeaturesForPointer(e, main);
    if (answer != main)
    {
        const juce::Point<float> centre = GetCentre();
        const float distance = e.position.getDistanceFrom(centre);
        // The border lies halfway between the ring's inner edge and the centre's edge: radius 40
        // with thickness 0.25 gives 30, and with a centre radius of 20 the border is at 25.
        const float threshold =
            (GetRadius() * (1.0f - GetResolvedRingThickness()) + GetCenterRadius()) / 2.0f;
        // The swapped arguments give PointAt's angle, 0 at the top and positive clockwise.
        const float angle = std::atan2(e.position.x - centre.x, centre.y - e.position.y);
        // The ring zone reaches 0.1 radian past the end of the travel. Beyond that, in the gap at
        // the bottom, even a far point belongs to the centre.
        if (distance >= threshold && std::abs(angle) <= Style().angle + 0.1f)
        {
            mHoverZone = kZoneRing;
            SetDisplayedParamId(answer);
        }
        else
        {
            mHoverZone = kZoneCenter;
            SetDisplayedParamId(main);
        }
    }
    if (mHoverZone != previous)
    {
        SetCursorForZone();
        repaint();
    }
}

void SoftKnob::SetCursorForZone()
{
    // The resize cursor shows on the ring of a knob that reacts to the pointer; a disabled one
    // that does not react keeps the normal cursor.
    setMouseCursor(mHoverZone == kZoneRing && ReactsToPointer() ? juce::MouseCursor::UpDownResizeCursor
                                                                : juce::MouseCursor::NormalCursor);
}

void SoftKnob::mouseEnter(const juce::MouseEvent& e)
{
    ISlider::mouseEnter(e);
    if (!Style().HasCenterColours())
        return;
    // Entering needs a repaint only if a hover colour or shadow differs from the normal one; the
    // zone itself is repainted by UpdateHoverZone on the next move.
    const bool sameLook = Style().centerColour == Style().centerHoverColour &&
                          Style().centerShadow == Style().centerHoverShadow &&
                          Style().shadowColour == Style().shadowHoverColour &&
                          !SoftKnobStyle::IsSet(Style().ringHoverColour);
    if (!sameLook)
        repaint();
}

void SoftKnob::mouseExit(const juce::MouseEvent& e)
{
    ISlider::mouseExit(e);
    if (!Style().HasCenterColours())
        return;
    // Cleared before the repaint, so painting no longer sees the ring or centre as hovered.
    mHoverZone = kZoneWhole;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

bool SoftKnob::hitTest(int x, int y)
{
    if (!ISlider::hitTest(x, y))
        return false;
    // Zero or less switches the circle test off, and the base's answer stands alone.
    if (Style().hitTestRadius <= 0.0f)
        return true;
    const float halfW = static_cast<float>(getWidth()) / 2.0f;
    const float halfH = static_cast<float>(getHeight()) / 2.0f;
    // Rounding down accepts a point up to just under a pixel past a whole-number limit: 20.9
    // counts as 20.
    const float distance =
        std::floor(std::hypot(static_cast<float>(x) - halfW, static_cast<float>(y) - halfH));
    // A knob of 100 by 80 with a hit radius of 0.5 reacts within 40 * 0.5 = 20 pixels of its
    // centre.
    return distance <= std::min(halfW, halfH) * Style().hitTestRadius;
}

juce::Rectangle<int> SoftKnob::GetPaintBounds() const
{
    const juce::Rectangle<int> bounds = ISlider::GetPaintBounds();
    const float halfSize = GetHalfSize();
    // Takes the larger of the normal and hover sizes, so the area already has room for the hover
    // look before hovering starts.
    const float radius = halfSize * std::max(Style().radius, Style().hoverRadius);
    const float thickness = std::max(Style().ringThickness, Style().hoverRingThickness);
    float outer = radius * std::max(1.0f + std::max(0.0f, Style().ringOutlineThickness), 1.0f);
    // Has to match the scale DrawBackground gives the end marks, or marks outside the ring would
    // be cut off.
    if (SoftKnobStyle::IsSet(Style().maxAngleColour))
        outer = std::max(outer, radius * (1.15f + 1.5f * thickness));
    float reach = outer;
    if (const float glow = std::max(Style().spanGlow, Style().spanHoverGlow); glow > 0.0f)
        reach = outer + GlowRadius(glow) + radius * thickness;
    const float scale = GetScale();
    // Inner shadows stay within the ring and need no room; a drop shadow reaches its radius plus
    // its larger offset, both scaled.
    for (const ShadowEffect* shadow : {&Style().ringInnerShadow, &Style().ringDropShadow})
        if (shadow->enabled && !shadow->inner)
            reach = std::max(
                reach, outer + (shadow->radius + static_cast<float>(std::max(std::abs(shadow->offsetX),
                                                                             std::abs(shadow->offsetY)))) *
                                   scale);
    // With a half size of 50, radius 1 and an outline of 0.1 the drawing reaches 55, so 5 pixels
    // are added on each side.
    const float beyond = reach - halfSize;
    if (!std::isfinite(beyond) || beyond <= 0.0f)
        return bounds;
    // A view file's odd numbers must not make the knob repaint the world.
    const int margin = static_cast<int>(std::ceil(std::min(beyond, 4.0f * std::max(1.0f, halfSize))));
    return bounds.getUnion(getBounds().expanded(margin));
}

// ---- Slots ----

template <typename Apply> bool SoftKnob::RegisterKnobSlot(const std::string& name, Apply apply)
{
    // The slot lives in this knob's own table, so it never outlives it.
    RegisterSlot(name, e_void_string,
                 std::function<void(const std::string&)>(
                     [this, name, apply](const std::string& text)
                     {
                         // When applying the text throws, the error is logged under the slot's
                         // name and the repaint is skipped, so the sender of the signal does not
                         // see the exception.
                         try
                         {
                             apply(text);
                             repaint();
                         }
                         catch (const std::exception& error)
                         {
                             DeclarativeUI::LogCallbackException(name.c_str(), error.what());
                         }
                     }));
    // Lets RegisterSlotImpl return the call directly as its sign that the name was handled.
    return true;
}

bool SoftKnob::RegisterSlotImpl(const std::string& name)
{
    // The slot keeps a reference to the colour and writes to it long after this method has
    // returned, so it may be given just fields that live as long as the knob.
    const auto colourSlot = [&](juce::Colour& colour)
    { return RegisterKnobSlot(name, [&colour](const std::string& text) { colour = ColourFromText(text); }); };
    if (name == "SetCenterText")
        return RegisterKnobSlot(name, [this](const std::string& text) { Style().centerText = text; });
    if (name == "ShowSpanOutline")
    {
        // Slots carry no bool: a non-zero int shows the outline.
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [this](int show)
                         {
                             Style().showSpanOutline = show != 0;
                             repaint();
                         }));
        return true;
    }
    if (name == "SetRingHoverColor")
        return colourSlot(ringHoverColour);
    if (name == "SetCenterTextColor")
        return colourSlot(centerTextColour);
    if (name == "SetBorderHoverColor")
        return colourSlot(borderHoverColour);
    // One text sets all three value colours, so a range of minimum and maximum colours collapses
    // to a single one.
    if (name == "SetCenterValueColor")
        return RegisterKnobSlot(name,
                                [this](const std::string& text)
                                {
                                    const juce::Colour colour = ColourFromText(text);
                                    Style().centerValueColour = colour;
                                    Style().centerValueMinColour = colour;
                                    Style().centerValueMaxColour = colour;
                                });
    if (name == "SetCenterOuterOutlineColor")
        return colourSlot(centerOuterOutline.colour);
    if (name == "SetCenterOuterOutlineHoverColor")
        return colourSlot(centerOuterOutline.hoverColour);
    return ISlider::RegisterSlotImpl(name);
}

// ---- Drawing ----

void SoftKnob::AddRingSegment(juce::Path& path, float x, float y, float w, float h, float from, float to,
                              float inner)
{
    // The inner size is a proportion of the outer. A ring thicker than its radius would give a
    // negative one, and the clamp turns that into a full wedge.
    path.addPieSegment(x, y, w, h, from, to, std::clamp(inner, 0.0f, 1.0f));
}

void SoftKnob::PaintShadowEffect(juce::Graphics& g, const juce::Path& shape, const ShadowEffect& shadow)
{
    if (!shadow.enabled)
        return;
    const float scale = GetScale();
    // The radius is cut to whole pixels, so a scaled radius below 1 becomes 0 and no shadow is
    // drawn.
    const int radius = static_cast<int>(shadow.radius * scale);
    if (radius <= 0 || shadow.colour.getAlpha() == 0)
        return;
    const juce::Point<int> offset(static_cast<int>(static_cast<float>(shadow.offsetX) * scale),
                                  static_cast<int>(static_cast<float>(shadow.offsetY) * scale));
    // Room for the blur and the offset in any direction, with 2 pixels to spare, so that the outer
    // edge of the area casts no visible shadow of its own.
    const juce::Rectangle<float> area =
        shape.getBounds().expanded(static_cast<float>(radius + std::abs(offset.x) + std::abs(offset.y) + 2));
    juce::Graphics::ScopedSaveState state(g);
    if (shadow.inner)
    {
        // For an inner shadow everything outside the shape casts it, and the clip keeps just the
        // part that falls inside.
        g.reduceClipRegion(shape);
        ShadowMaskCache::DrawForPath(g, shadow.colour, radius, offset, ShadowEffect::OutsideOf(shape, area));
    }
    else
    {
        // The shape is already painted when this runs, so it is cut out of the clip and the drop
        // shadow does not darken it.
        g.reduceClipRegion(ShadowEffect::OutsideOf(shape, area));
        ShadowMaskCache::DrawForPath(g, shadow.colour, radius, offset, shape);
    }
}

void SoftKnob::PaintRingShadows(juce::Graphics& g, const juce::Path& stroked, juce::Colour colour)
{
    // The piece is recognised by its colour: one that equals the foreground's counts as
    // foreground, any other as background. Positions other than these two draw the shadow on both.
    const bool foreground = colour == GetForeground().GetColour();
    const auto paint = [&](const ShadowEffect& shadow, RingShadowPosition position)
    {
        if ((position == RingShadowPosition::Foreground && !foreground) ||
            (position == RingShadowPosition::Background && foreground))
            return;
        PaintShadowEffect(g, stroked, shadow);
    };
    paint(ringInnerShadow, ringInnerShadowPosition);
    paint(ringDropShadow, ringDropShadowPosition);
}

void SoftKnob::DrawArc(juce::Graphics& g, const ArcPiece& piece)
{
    if (piece.scale <= 0.0f || piece.colour.getAlpha() == 0)
        return;
    // A NaN would slip through the comparisons above and spoil the path, so the piece is dropped
    // here.
    if (!std::isfinite(piece.start) || !std::isfinite(piece.length) || !std::isfinite(piece.scale) ||
        !std::isfinite(piece.thickness))
        return;

    // A backward span is turned round: start 0.5 with length -0.2 becomes 0.3 with length 0.2. The
    // sign is still read from the piece when its gradient is laid.
    const float a = piece.start + std::min(0.0f, piece.length);
    const float length = std::abs(piece.length);
    float from = ValueToAngle(a);
    float to = ValueToAngle(a + length);
    // A knob whose travel is a whole turn and wraps draws spans across the
    // bottom instead of folding them back.
    const bool fullCircle = std::abs(Style().angle - kSoftKnobPi) < 0.001f &&
                            std::abs(Style().leftAngle - kSoftKnobPi) < 0.001f && IsValueWrapped();
    if (piece.clamp && !fullCircle)
    {
        from = ClampSoftKnobAngle(from, Style());
        to = ClampSoftKnobAngle(to, Style());
    }
    // The piece's values were finite, but the style's angles may not be, so the result is checked
    // again.
    if (!std::isfinite(from) || !std::isfinite(to))
        return;
    // Arcs are built segment by segment: a span of many turns (a feature's
    // long span, odd angles from a view file) is drawn as one turn.
    if (std::abs(to - from) > kSoftKnobTwoPi)
        to = from + std::copysign(kSoftKnobTwoPi, to - from);
    // An empty arc draws nothing, but a discrete ring goes on because its first dot belongs to
    // value 0.
    if (!Style().ringDiscrete && from == to)
        return;

    const float radius = piece.scale * GetRadius();
    const juce::Point<float> centre = GetCentre();
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();

    const std::optional<GradientFill> gradient = ArcGradient(piece, from, to, radius);
    // Called right before each fill, after any glow, so the glow's own drawing cannot leave its
    // colour behind for the arc.
    const auto applyFill = [&]
    {
        if (gradient)
            gradient->Apply(g, bounds);
        else
            g.setColour(piece.colour);
    };
    const auto lookAndFeel = [] { return CSingleton<ALookAndFeel>::GetInstance(); };

    // Thickness is a fraction of the knob's radius, scale places the outer edge. At radius 40,
    // scale 1 and thickness 0.2 the wedge's inner proportion is 0.8, and the same band as a stroke
    // is 8 wide on a middle line at 36.
    const float inner = 1.0f - piece.thickness / piece.scale;
    const float bandRadius = (1.0f - 0.5f * piece.thickness / piece.scale) * radius;
    const float bandWidth = radius * piece.thickness;
    if (Style().ringDiscrete)
    {
        // Just the end of the span is passed on: dots run from value 0 up to it, wherever the span
        // starts.
        const std::optional<juce::Path> dots = ArcDots(a + length, radius);
        if (!dots)
            return;
        applyFill();
        g.fillPath(*dots);
    }
    else if (Style().ringRoundedCorners)
    {
        juce::Path arc;
        // Only the middle line is built here; the stroke gives it its width and its round ends.
        arc.addCentredArc(centre.x, centre.y, bandRadius, bandRadius, 0.0f, from, to, true);
        const juce::PathStrokeType stroke(bandWidth, juce::PathStrokeType::mitered,
                                          juce::PathStrokeType::rounded);
        if (piece.glow > 0.0f)
            lookAndFeel()->StrokeGlowingPathWithType(g, arc, piece.colour, stroke,
                                                     GlowRadius(piece.glow) + bandWidth);
        applyFill();
        g.strokePath(arc, stroke);
        // The shadows need a closed shape, so the stroke is turned into its outline.
        juce::Path stroked;
        stroke.createStrokedPath(stroked, arc);
        PaintRingShadows(g, stroked, piece.colour);
    }
    else
    {
        juce::Path segment;
        AddRingSegment(segment, centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius, from, to,
                       inner);
        // Filled pieces are solid bands; the others trace the edge of the wedge, as the ring's
        // border does.
        if (piece.fill)
        {
            if (piece.glow > 0.0f)
                lookAndFeel()->FillGlowingPath(g, segment, piece.colour, GlowRadius(piece.glow));
            applyFill();
            g.fillPath(segment);
        }
        else
        {
            if (piece.glow > 0.0f)
                lookAndFeel()->StrokeGlowingPath(g, segment, piece.colour, piece.lineWidth,
                                                 GlowRadius(piece.glow));
            applyFill();
            g.strokePath(segment, juce::PathStrokeType(piece.lineWidth, juce::PathStrokeType::mitered,
                                                       juce::PathStrokeType::butt));
        }
        // The outline is built just when a shadow is enabled, which spares the work on each plain
        // arc.
        if (Style().ringInnerShadow.enabled || Style().ringDropShadow.enabled)
        {
            juce::Path arc;
            arc.addCentredArc(centre.x, centre.y, bandRadius, bandRadius, 0.0f, from, to, true);
            juce::Path stroked;
            juce::PathStrokeType(bandWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
                .createStrokedPath(stroked, arc);
            PaintRingShadows(g, stroked, piece.colour);
        }
    }

    // A full circle has already drawn its overrun unclamped. Otherwise the part cut off at one end
    // is added at the other.
    if (piece.wrap && IsValueWrapped() && !fullCircle)
        DrawWrappedArc(g, piece, a, length);
}

// A gradient fitted to the arc from angle from to angle to; none for a
// plain colour.
std::optional<GradientFill> SoftKnob::ArcGradient(const ArcPiece& piece, float from, float to, float radius)
{
    if (piece.gradient == nullptr || piece.gradient->stops.empty())
        return std::nullopt;
    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    // Made for the knob's whole bounds first; when the piece does not ask for a fit, it is used
    // just like this.
    GradientFill gradient = Gradient::ToColourGradient(*piece.gradient, 0.0f, 0.0f, bounds.getWidth(),
                                                       bounds.getHeight(), piece.colour);
    if (piece.fit)
    {
        juce::ColourGradient& colours = gradient.colours;
        if (gradient.kind == Gradient::Kind::Angular)
        {
            // The gradient turns around the knob's centre with its start at the arc's first angle,
            // and its stops are squeezed into the share of a turn the arc covers, a quarter turn
            // giving 0.25.
            colours.point1 = GetCentre();
            colours.point2 = PointAt(from, radius);
            FitSoftKnobAngularStops(colours, piece.length < 0.0f, std::abs(to - from) / kSoftKnobTwoPi);
        }
        else
        {
            colours.point1 = PointAt(from, radius);
            colours.point2 = PointAt(to, radius);
            // For a backward span the lower value is at from, so the points are swapped and the
            // first colour stays where the span starts.
            if (piece.length < 0.0f)
                std::swap(colours.point1, colours.point2);
        }
    }
    return gradient;
}

// The dots of a discrete ring up to value end; none when there is nothing
// to draw.
std::optional<juce::Path> SoftKnob::ArcDots(float end, float radius)
{
    // The style's own count goes first; 0 hands the choice to the parameter's step count.
    int32_t count =
        Style().ringDiscreteNbValues != 0 ? Style().ringDiscreteNbValues : GetDisplayedStepCount();
    if (count < 1 || end < 0.0f)
        return std::nullopt;
    count = std::min(count, kSoftKnobMaxDots);
    // Five values give a step of 0.25, so an end of 0.5 draws the dots at 0, 0.25 and 0.5.
    const float step = count == 1 ? 1.0f : 1.0f / static_cast<float>(count - 1);
    const float height = static_cast<float>(getHeight());
    const int32_t reference = GetReferenceDragDistance();
    const float diameter =
        height * Style().ringDiscreteValuesRadius / (reference > 0 ? static_cast<float>(reference) : height);
    juce::Path dots;
    // The end value stops the loop, not the count, so a span past 1 goes on with the same spacing
    // until the limit is reached.
    for (int i = 0; i < kSoftKnobMaxDots; ++i)
    {
        const float u = static_cast<float>(i) * step;
        // Rounding must not drop the dot that sits exactly at the end.
        if (u > end + 1.0e-5f)
            break;
        const juce::Point<float> at = PointAt(ValueToAngle(u), radius);
        dots.addEllipse(juce::Rectangle<float>(diameter, diameter).withCentre(at));
    }
    return dots;
}

// A wrapping value shows the part of a span past one end from the other
// end; one level only, whatever the span's length.
void SoftKnob::DrawWrappedArc(juce::Graphics& g, const ArcPiece& piece, float a, float length)
{
    // Colour, scale and thickness come over from the piece, while glow and gradient are dropped
    // for a plain fill.
    ArcPiece wrapped = piece;
    wrapped.fill = true;
    wrapped.clamp = true;
    wrapped.lineWidth = 1.0f;
    wrapped.glow = 0.0f;
    wrapped.gradient = nullptr;
    // DrawArc calls this method for wrapping pieces, so clearing the flag is what ends the
    // recursion.
    wrapped.wrap = false;
    const float end = a + length;
    // A span from 0.9 with length 0.3 ends at 1.2, so 0 to 0.2 is drawn as well.
    if (a >= 0.0f && end > 1.0f)
    {
        wrapped.start = 0.0f;
        wrapped.length = end - 1.0f;
        DrawArc(g, wrapped);
    }
    if (a < 0.0f)
    {
        // A span that starts at -0.2 also shows from 0.8 to 1, the part that lies below 0 moved up
        // by one.
        wrapped.start = a + 1.0f;
        wrapped.length = -a;
        DrawArc(g, wrapped);
    }
}

void SoftKnob::DrawBackgroundImage(juce::Graphics& g)
{
    // A derived knob can replace this step, as the image knob does; DrawBackground calls it first,
    // so the picture lies under everything else.
    const juce::Image& image = GetImage("bg-image");
    if (image.isValid())
        g.drawImage(image, getLocalBounds().toFloat());
}

void SoftKnob::DrawBackgroundSpan(juce::Graphics& g)
{
    const float m = Style().backgroundValueSpanMin;
    const float u = Style().backgroundValueSpanMax - m;
    const float outline = Style().ringOutlineThickness;
    const float thickness = GetResolvedRingThickness();
    if (outline > 0.0f)
    {
        ArcPiece band;
        band.colour = Style().ringOutlineColour;
        band.start = m;
        if (!Style().ringOutline3D)
        {
            // With outline 0.05 and thickness 0.2 the first band covers 0.75 to 1 of the radius
            // and the second 0.85 to 1.05. The ring drawn last covers 0.8 to 1 and leaves 0.05 of
            // outline on either side.
            band.length = u;
            band.thickness = outline + thickness;
            DrawArc(g, band);
            band.scale = 1.0f + outline;
            band.thickness = thickness;
            DrawArc(g, band);
        }
        else
        {
            // Lit from above: the outline fades out and back twice along the
            // travel, measured from the bottom of the knob.
            const auto turn = [&](float v)
            { return ClampSoftKnobAngle(ValueToAngle(v), Style()) / kSoftKnobTwoPi; };
            // These are fractions of a turn from the top, and adding 0.5 counts them from the
            // bottom, where the gradient starts. A travel from -0.375 to 0.375 gives stops at
            // 0.125, 0.3125, 0.5, 0.6875 and 0.875.
            const float a0 = turn(m);
            const float a1 = turn(Style().backgroundValueSpanMax);
            const juce::Colour clear(0x00000000u);
            const juce::Colour colour = Style().ringOutlineColour;
            Gradient lit;
            lit.kind = Gradient::Kind::Angular;
            lit.start = {0.5f, 0.5f};
            lit.end = {0.5f, 1.0f};
            lit.stops = {{0.0f, colour},
                         {a0 + 0.5f, colour},
                         {a0 + 0.5f + 0.25f * (a1 - a0), clear},
                         {a0 + 0.5f + 0.5f * (a1 - a0), colour},
                         {a0 + 0.5f + 0.75f * (a1 - a0), clear},
                         {a1 + 0.5f, colour},
                         {1.0f, colour}};
            // Points at a local, which is enough because both DrawArc calls finish within this
            // block.
            band.gradient = &lit;
            // The stops are already placed in turns of the whole knob; fitting them to the arc
            // would move them again.
            band.fit = false;
            band.length = 0.75f * u;
            band.thickness = outline + thickness;
            DrawArc(g, band);
            band.start = m + 0.75f * u;
            band.length = 0.25f * u;
            band.scale = outline + 1.0f;
            band.thickness = GetResolvedRingThickness() + outline;
            DrawArc(g, band);
        }
    }
    // Comes after the outline bands, because it has to cover their middle.
    ArcPiece background;
    background.colour = GetBackgroundFillColour();
    background.start = m;
    background.length = u;
    background.thickness = thickness;
    DrawArc(g, background);
}

void SoftKnob::DrawBackground(juce::Graphics& g)
{
    DrawBackgroundImage(g);
    const float thickness = GetResolvedRingThickness();

    if (SoftKnobStyle::IsSet(Style().maxAngleColour))
    {
        ArcPiece mark;
        mark.colour = Style().maxAngleColour;
        // Clamping is off so the marks stay at their computed angles; the small length keeps them
        // inside the travel.
        mark.clamp = false;
        mark.length = kSoftKnobMarkLength;
        mark.scale = 1.15f + 1.5f * thickness;
        mark.thickness = 1.5f * thickness;
        DrawArc(g, mark);
        mark.start = 1.0f - kSoftKnobMarkLength;
        DrawArc(g, mark);
    }

    const bool hovered = IsHoveredOrDragged();
    const bool enabled = isEnabled();
    // The centre does not look hovered while the pointer is on the ring of a split knob, nor on a
    // disabled knob.
    const bool centreHover = enabled && hovered && mHoverZone != kZoneRing;
    const juce::Colour centreColour = hovered ? Style().centerHoverColour : Style().centerColour;
    // Runs once for each of the three layers. Shadow and centre are each drawn at the layer the
    // style names, and when both share one, the shadow comes first and lies below.
    const auto drawCentreAt = [&](CenterShadowPosition position)
    {
        if (Style().centerShadowPosition == position)
            DrawCenterShadow(g, hovered, centreColour);
        if (Style().centerPosition == position)
            DrawCenter(g, centreHover, enabled);
    };

    drawCentreAt(CenterShadowPosition::UnderEverything);
    DrawCenterOuterOutlines(g, hovered, centreColour);
    drawCentreAt(CenterShadowPosition::OverOutlines);
    DrawBackgroundSpan(g);

    // Ring outline.
    if (GetBorderEnabled())
    {
        // The border's hover colour needs a reacting knob, a pointer that is not on the centre,
        // and a colour that is set; otherwise the normal border colour is used.
        const bool borderHover = hovered && ReactsToPointer() && mHoverZone != kZoneCenter &&
                                 SoftKnobStyle::IsSet(Style().borderHoverColour);
        ArcPiece border;
        border.colour = borderHover ? Style().borderHoverColour : GetBorder().GetColour();
        border.fill = false;
        border.length = 1.0f;
        border.thickness = thickness;
        const float width = GetBorder().GetThickness();
        // A positive width is raised to at least 0.1 so that a very thin border stays visible;
        // zero and below are passed on unchanged.
        border.lineWidth = width > 0.0f ? std::max(width, 0.1f) : width;
        DrawArc(g, border);
    }

    // Value span.
    if (GetHiddenMode() != 2)
    {
        const float v = GetDisplayedValue();
        const FilledDrawable& foreground = GetCurrentDrawable().GetForeground();
        ArcPiece span;
        span.colour = hovered && SoftKnobStyle::IsSet(Style().ringHoverColour) ? Style().ringHoverColour
                                                                               : foreground.GetColour();
        span.gradient = foreground.GetUseGradient() ? &Style().ringGradient : nullptr;
        span.glow = Style().spanGlow;
        span.fit = Style().ringGradientFit;
        span.thickness = thickness;
        // Bipolar is tested before reverse and wins when both are set. A value of 0.3 gives start
        // 0.5 with length -0.2 when bipolar, start 1 with length -0.7 when reversed, and otherwise
        // just length 0.3.
        if (Style().bipolar)
        {
            span.start = 0.5f;
            span.length = v - 0.5f;
        }
        else if (Style().reverseRingDrawing)
        {
            span.start = 1.0f;
            span.length = v - 1.0f;
        }
        else
            span.length = v;
        DrawArc(g, span);
    }

    // State overlay: MIDI learn, hover tint, disabled veil.
    {
        juce::Colour overlay = GetStateOverlayColour();
        // On a split knob the pointer on the centre does not tint the ring, and on the ring it
        // does so just when the style asks for it.
        const bool zoneTinted =
            mHoverZone == kZoneWhole || (mHoverZone == kZoneRing && Style().hoverColourOnRing);
        if (enabled && hovered && zoneTinted)
        {
            // Only a hover background of the hover state's own tints the ring:
            // one inherited from the base would cover the value span.
            const std::optional<juce::Colour> tint = GetStateColour(StateColour::HoverFill);
            if (tint && tint->getAlpha() != 0)
                overlay = tint->overlaidWith(overlay);
        }
        // The disabled veil goes on top of whatever overlay there is, or stands alone when there
        // is none.
        if (!enabled && mDisabledOverlayColour.getAlpha() != 0)
            overlay = overlay.getAlpha() == 0 ? mDisabledOverlayColour
                                              : overlay.overlaidWith(mDisabledOverlayColour);
        // A knob whose ring has neither a visible foreground nor a visible background gets no
        // overlay, which would otherwise make a hidden ring appear.
        if (overlay.getAlpha() != 0 &&
            (GetForeground().GetColour().getAlpha() != 0 || GetBackgroundFillColour().getAlpha() != 0))
        {
            ArcPiece ring;
            ring.colour = overlay;
            ring.length = 1.0f;
            ring.thickness = thickness;
            DrawArc(g, ring);
        }
    }

    // The last layer, for a centre or shadow that has to cover the ring, its value span and the
    // state overlay.
    drawCentreAt(CenterShadowPosition::OverOutlinesRing);
}

} // namespace Brenvik::JuceBrenvikLib
