/*
 * Draws a slider bar and works out which parameter the pointer acts on. Geometry helpers turn
 * normalised values into rectangles inside a centred inner rectangle, and the drawing methods for
 * the bar, spans, ranges and markers build on them, so all share one mapping, with vertical values
 * growing upwards. Pointer moves settle a hover zone, which in turn picks hover colours, the
 * cursor and the parameter. The inner size must have been turned into fractions after the children
 * are loaded before the geometry holds. Named slots change colours, gradient stops and the span
 * outline at run time, and a repaint follows.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftBar.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"
#include "jucebrenviklib/src/toolkit/graphics/Gradient.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Fully transparent white stands for "not given". The test compares the whole ARGB value, so
// another transparent colour, such as 0x00000000, counts as given and is used.
constexpr juce::uint32 kSoftBarNoColour = 0x00ffffffu;

bool IsSoftBarColourGiven(juce::Colour colour)
{
    return colour.getARGB() != kSoftBarNoColour;
}

bool IsSoftBarColourGiven(const std::optional<juce::Colour>& colour)
{
    return colour && IsSoftBarColourGiven(*colour);
}

// A stored inner size becomes a fraction of size: above 1 it is pixels,
// below 0 a margin.
void NormaliseSoftBarInnerSize(float& fraction, int size)
{
    // Without a size there is nothing to divide by, so the stored value stays in its original
    // form.
    if (size <= 0)
        return;
    const float whole = static_cast<float>(size);
    // With size 200, a stored 50 becomes 50 / 200 = 0.25, and a margin of -20 becomes 180 pixels
    // and then 0.9. Values from 0 to 1 are already fractions and stay as they are, so 1 means the
    // full size, not one pixel.
    const float c = fraction < 0.0f ? fraction + whole : fraction;
    if (fraction < 0.0f || c > 1.0f)
        fraction = c > 1.0f ? c / whole : c;
}

// An alpha factor of a trail end applied to the colour's alpha.
juce::uint8 SoftBarTrailAlpha(juce::Colour colour, float factor)
{
    const float alpha = std::nearbyint(static_cast<float>(colour.getAlpha()) * factor);
    // Written as a negated comparison so that NaN also ends here as 0. Together with the cap at
    // 255 this keeps the cast within the range of uint8, outside which the conversion from float
    // would be undefined.
    if (!(alpha > 0.0f))
        return 0;
    return static_cast<juce::uint8>(std::min(alpha, 255.0f));
}

} // namespace

SoftBar::SoftBar(const std::string& name, const ISliderAttribute& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds)
    : ISlider(name, attributes, generator, paramIds)
{
}

SoftBar::~SoftBar() = default;

// ---- Geometry ----

juce::Rectangle<float> SoftBar::GetInnerRect() const
{
    // Computed afresh on each call from the fractions, so it follows a resize. A width of 200 with
    // a fraction of 0.9 gives 180 pixels starting at x = 10.
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float iw = w * mInnerWidth;
    const float ih = h * mInnerHeight;
    return {(w - iw) / 2.0f, (h - ih) / 2.0f, iw, ih};
}

float SoftBar::GetCornerRadius() const
{
    return GetCornerSize();
}

int32_t SoftBar::GetShownParamId()
{
    const int32_t id = GetDisplayedParamId();
    return id != -1 ? id : GetCurrentParamId();
}

float SoftBar::GetBarValue()
{
    // The reversal comes before the lower clamp: a value of 1.2 on a reversed bar becomes -0.2 and
    // then 0. NaN fails the comparison below and also yields 0.
    float v = GetDisplayedNormalisedValue();
    if (IsValueReversed())
        v = 1.0f - v;
    // No upper clamp: a feature's value past the end shows as such.
    return v > 0.0f ? v : 0.0f;
}

bool SoftBar::IsHoverActive() const
{
    if (mHoverBehavior == 0)
        return mHoverZone == kZoneBar;
    if (mHoverBehavior == 1)
        return mHoverZone == kZoneFeature;
    // The qualified call matters: this class overrides IsHovered to mean "a feature's parameter is
    // under the pointer", while here the plain mouse-over state is wanted. mDragged keeps the
    // hover look while a drag leaves the component.
    return SmartComponent::IsHovered() || mDragged;
}

juce::Rectangle<float> SoftBar::GetValueBarRect(float v, juce::Rectangle<float> inner) const
{
    const float x0 = inner.getX();
    const float y0 = inner.getY();
    const float iw = inner.getWidth();
    const float ih = inner.getHeight();
    const float cx = static_cast<float>(getWidth()) / 2.0f;
    const float cy = static_cast<float>(getHeight()) / 2.0f;
    // Distance from the centre, used by the bipolar cases. With an inner width of 200 centred at
    // 100, v = 0.25 gives d = 0.25 and a bar from 50 to 100. The inner rectangle shares the
    // component's centre, so cx and cy serve both.
    const float d = std::abs(v - 0.5f);
    if (IsLaidOutHorizontally())
    {
        if (mBipolar)
            return v <= 0.5f ? juce::Rectangle<float>(cx - iw * d, y0, iw * d, ih)
                             : juce::Rectangle<float>(cx, y0, iw * d, ih);
        // The reversed bar fills from the value to the far end: v = 0.25 over 200 pixels starts 50
        // pixels in and is 150 wide.
        if (mReverseBarDrawing)
            return {x0 + v * iw, y0, iw - v * iw, ih};
        return {x0, y0, v * iw, ih};
    }
    if (mBipolar)
        return v > 0.5f ? juce::Rectangle<float>(x0, cy - ih * d, iw, ih * d)
                        : juce::Rectangle<float>(x0, cy, iw, ih * d);
    if (mReverseBarDrawing)
        return {x0, y0 + v * ih, iw, ih - v * ih};
    // y grows downwards, so the bar hangs from a computed top edge to stand on the bottom: v = 0.3
    // over 100 pixels starts 70 down and is 30 high. A value above 1 reaches past the inner
    // rectangle.
    return {x0, y0 + ih - v * ih, iw, v * ih};
}

// a is the position and b the size along the direction of travel. The travel is shortened by b, so
// for a from 0 to 1 an area that fits stays inside: width 100, b = 10 and a = 0.5 give x = 45. a
// is not clamped here, unlike in GetMarkerRect. A direction other than 0 or 1 gives an empty
// rectangle.
juce::Rectangle<float> SoftBar::GetValueArea(float a, float b)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const juce::Rectangle<float> inner = GetInnerRect();
    const auto direction = static_cast<int32_t>(mDirection);
    if (direction == 0)
        return mFullPosition
                   ? juce::Rectangle<float>(0.0f, (h - b) * (1.0f - a), w, b)
                   : juce::Rectangle<float>(inner.getX(), inner.getY() + (inner.getHeight() - b) * (1.0f - a),
                                            inner.getWidth(), b);
    if (direction == 1)
        return mFullPosition ? juce::Rectangle<float>((w - b) * a, 0.0f, b, h)
                             : juce::Rectangle<float>(inner.getX() + (inner.getWidth() - b) * a, inner.getY(),
                                                      b, inner.getHeight());
    return {};
}

juce::Rectangle<float> SoftBar::GetMarkerRect(float value) const
{
    // std::clamp would pass NaN through, so non-finite values are sent to 0 first; this includes
    // positive infinity, which does not go to the top end.
    const float u = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
    const float m = mMarkerSize * GetScale();
    const juce::Rectangle<float> inner = GetInnerRect();
    // The travel leaves room for the marker itself: 200 pixels and a marker of 4 put value 1 at
    // offset 196, so it is not cut off at the end.
    if (IsLaidOutHorizontally())
        return {inner.getX() + (inner.getWidth() - m) * u, inner.getY(), m, inner.getHeight()};
    return {inner.getX(), inner.getY() + (inner.getHeight() - m) * (1.0f - u), inner.getWidth(), m};
}

// ---- Drawing ----

void SoftBar::FillWithShadows(juce::Graphics& g, Pass pass, juce::Rectangle<float> area, float radius)
{
    // Uses whatever colour or gradient is set on g, so the caller must set the fill just before.
    // The shadows come afterwards because the inner one has to lie on top of the fill.
    g.fillRoundedRectangle(area, radius);
    const auto fits = [pass](ShadowPosition position)
    {
        return position == ShadowPosition::All ||
               (position == ShadowPosition::Foreground && pass == Pass::Bar) ||
               (position == ShadowPosition::Background && pass == Pass::Background);
    };
    const bool inner = mInnerShadow.enabled && fits(mInnerShadowPosition);
    const bool drop = mDropShadow.enabled && fits(mDropShadowPosition);
    // Leaves before the path is built when no shadow belongs to this pass.
    if (!inner && !drop)
        return;
    ComponentShape shape;
    shape.kind = ComponentShape::Kind::Path;
    shape.path.addRoundedRectangle(area, radius);
    shape.bounds = area;
    if (shape.path.isEmpty())
        return;
    const float scale = GetScale();
    if (inner)
        mInnerShadow.Draw(g, shape, scale, false);
    if (drop)
    {
        // Cast around the rectangle only: its inside is already painted.
        const juce::Rectangle<float> reach = getLocalBounds().toFloat().getUnion(area).expanded(
            static_cast<float>(mDropShadow.GetPixelRadius(scale)) +
            static_cast<float>(std::abs(mDropShadow.GetPixelOffset(scale).x) +
                               std::abs(mDropShadow.GetPixelOffset(scale).y)) +
            2.0f);
        // Confines the reduced clip to this block; otherwise whatever is drawn next would also be
        // kept out of the bar's area.
        juce::Graphics::ScopedSaveState state(g);
        // reach must hold the whole shadow. It joins the component's bounds with area and grows
        // them by the radius, both absolute offsets and 2 pixels: radius 6 with offset (3, -2)
        // adds 6 + 5 + 2 = 13 on each side.
        g.reduceClipRegion(ShadowEffect::OutsideOf(shape.path, reach));
        mDropShadow.Draw(g, shape, scale, false);
    }
}

void SoftBar::ApplyBarFill(juce::Graphics& g, juce::Colour barColour, juce::Rectangle<float> inner)
{
    // Only sets the fill on g; DrawBackground paints with it right after. Gradients are laid over
    // the whole inner rectangle rather than the filled part, so a growing value uncovers more of a
    // gradient that stays in place.
    const FilledDrawable& foreground = GetForeground();
    if (!foreground.GetUseGradient())
    {
        g.setColour(barColour);
        return;
    }
    const Gradient& gradient = foreground.GetGradient();
    // With stops of its own the gradient replaces barColour altogether, so the bar's hover colour
    // does not show in this case.
    if (!gradient.stops.empty())
    {
        Gradient::ToColourGradient(gradient, inner.getX(), inner.getY(), inner.getWidth(), inner.getHeight(),
                                   juce::Colour(kSoftBarNoColour))
            .Apply(g, inner);
        return;
    }

    // No stops of its own: the bar fades out towards its far end.
    const float x0 = inner.getX();
    const float y0 = inner.getY();
    juce::Point<float> from;
    juce::Point<float> to(x0, y0);
    juce::Colour fadeTo(kSoftBarNoColour);
    // Horizontally the full bar colour sits at the right edge and fades to transparent at the
    // left. Vertically it sits at the bottom and fades to the foreground colour at alpha 0x33 at
    // the top.
    if (IsLaidOutHorizontally())
    {
        from = {x0 + inner.getWidth(), y0};
    }
    else
    {
        from = {x0, y0 + inner.getHeight()};
        fadeTo = foreground.GetColour().withAlpha(static_cast<juce::uint8>(0x33));
    }
    // Swapping just the points exchanges the sides of the two colours.
    if (mReverseBarDrawing)
        std::swap(from, to);
    juce::ColourGradient fade(barColour, from, fadeTo, to, false);
    const float size = GetBackground().GetGradient().size;
    if (size > 0.0f && size < 1.0f)
    {
        // A smaller size gives a steeper fade, with the exponent capped at 8 for sizes below
        // 0.125. Size 0.5 gives exponent 2, so the stop at 0.9 has alpha 0.1 squared = 0.01 and
        // the one at 0.1 has 0.81. These alphas replace the bar colour's own.
        const float exponent = std::min(1.0f / size, 8.0f);
        float position = 0.9f;
        for (int i = 0; i < 9; ++i, position -= 0.1f)
            fade.addColour(position, barColour.withAlpha(std::pow(1.0f - position, exponent)));
    }
    g.setGradientFill(fade);
}

// The order of painting matters, as later layers cover earlier ones: background, value bar, centre
// line, border, learn overlay, disabled overlay.
void SoftBar::DrawBackground(juce::Graphics& g)
{
    const float v = GetBarValue();
    const juce::Rectangle<float> inner = GetInnerRect();
    const float r = GetCornerRadius();
    const float scale = GetScale();
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const bool enabled = isEnabled();
    const bool hover = IsHoverActive();

    // Two background passes: the second lays the plain background back over
    // the hover colour unless a feature's parameter is under the pointer.
    const std::optional<juce::Colour> hoverBackground = GetStateColour(StateColour::HoverFill);
    // True only if the optional holds a value, which is what allows the dereferences below.
    const bool hoverBackgroundGiven = IsSoftBarColourGiven(hoverBackground);
    const juce::Colour background = GetBackgroundFillColour();
    g.setColour(hover && hoverBackgroundGiven ? *hoverBackground : background);
    FillWithShadows(g, Pass::Background, inner, r);
    if (inner.getWidth() > 0.0f && inner.getHeight() > 0.0f)
    {
        // A translucent background is blended twice: at alpha 0.5 the two passes together cover
        // 0.75.
        g.setColour(mHoverZone == kZoneFeature && hoverBackgroundGiven ? *hoverBackground : background);
        FillWithShadows(g, Pass::Background, inner, r);
    }

    const juce::Colour barColour =
        hover && IsSoftBarColourGiven(mBarHoverColour) ? mBarHoverColour : GetForeground().GetColour();
    // Must directly precede the bar's FillWithShadows, which paints with the current fill. Hidden
    // mode 2 drops just the value bar; the background, centre line and border are still drawn.
    ApplyBarFill(g, barColour, inner);
    if (GetHiddenMode() != 2)
        FillWithShadows(g, Pass::Bar, GetValueBarRect(v, inner), r);

    // Centre line; invisible while its colour is not given.
    const float t = mCenterThickness * scale;
    g.setColour(mCenterColour);
    if (IsLaidOutHorizontally())
        g.fillRoundedRectangle(
            mInnerCenter ? juce::Rectangle<float>(w / 2.0f - t / 2.0f, inner.getY(), t, inner.getHeight())
                         : juce::Rectangle<float>(w / 2.0f - t / 2.0f, 0.0f, t, h),
            r);
    else
        g.fillRoundedRectangle(
            mInnerCenter ? juce::Rectangle<float>(inner.getX(), h / 2.0f - t / 2.0f, inner.getWidth(), t)
                         : juce::Rectangle<float>(0.0f, h / 2.0f - t / 2.0f, w, t),
            r);

    if (GetBorderEnabled() && !inner.isEmpty())
    {
        // Depends on the bar zone directly, not on IsHoverActive, so mHoverBehavior has no say in
        // the border's colour.
        const juce::Colour colour = mHoverZone == kZoneBar && IsSoftBarColourGiven(mBorderHoverColour)
                                        ? mBorderHoverColour
                                        : GetBorder().GetColour();
        float thickness = GetBorder().GetThickness();
        // A thickness of 0 or less means no border, while a tiny positive one is raised to 0.1.
        if (thickness > 0.0f)
            StrokeShape(g, colour, inner, std::max(thickness, 0.1f));
    }

    // The learn record of the shown parameter outlines the bar while it is
    // the one selected for learning, and leaves its overlay colour set.
    if ((enabled || mReactToMouseWhenDisabled) && GetMidiAssignable(GetShownParamId()).PaintOverlay(g))
        g.fillRect(inner);
    // Painted last so that it dims all of the above. It can lie over the learn overlay too when
    // mReactToMouseWhenDisabled is set.
    if (!enabled && mDisabledOverlayColour.getAlpha() != 0)
    {
        g.setColour(mDisabledOverlayColour);
        g.fillRect(inner);
    }
}

void SoftBar::DrawSpanPiece(juce::Graphics& g, float start, float length, float thickness)
{
    const juce::Rectangle<float> inner = GetInnerRect();
    const bool horizontal = IsLaidOutHorizontally();
    const float spanW = horizontal ? inner.getWidth() : inner.getWidth() * thickness;
    const float spanH = horizontal ? inner.getHeight() * thickness : inner.getHeight();
    // Also rejects NaN, and guarantees the positive divisor for halfGap and the valid upper bounds
    // for the clamps below.
    if (!(spanW > 0.0f && spanH > 0.0f))
        return;
    const float xoff = (static_cast<float>(getWidth()) - spanW) / 2.0f;
    const float yoff = (static_cast<float>(getHeight()) - spanH) / 2.0f;
    // Half the gap as a fraction of the bar's length: a gap of 4 at scale 1 over 200 pixels is
    // 0.01.
    const float halfGap = mSpanGap * 0.5f * GetScale() / (horizontal ? spanW : spanH);
    float a = 0.0f;
    float l = 0.0f;
    // The gap is cut at the start, while the far end stays put: with halfGap 0.01, start 0.3 and
    // length 0.4 give 0.31 to 0.7, and length -0.2 gives 0.29 back to 0.1. Two pieces running both
    // ways from one start are thus a full gap apart. The 0.01 limit keeps a very short piece from
    // vanishing or changing direction.
    if (length > 0.0f)
    {
        a = start + halfGap;
        l = std::max(length - halfGap, 0.01f);
    }
    else
    {
        a = start - halfGap;
        l = std::min(length + halfGap, -0.01f);
    }
    // lo is the lower end whichever way the piece runs: a = 0.29 with l = -0.19 gives lo = 0.1 and
    // extent 0.19.
    const float lo = a + std::min(l, 0.0f);
    const float extent = std::abs(l);
    juce::Rectangle<float> piece;
    if (horizontal)
    {
        // Both ends are clamped rather than the length, so a piece past the end is cut, not
        // shifted: lo = 0.9 with extent 0.3 over 200 pixels covers 180 to 200.
        const float left = std::clamp(lo * spanW, 0.0f, spanW);
        const float right = std::clamp((lo + extent) * spanW, 0.0f, spanW);
        piece = {xoff + left, yoff, right - left, spanH};
    }
    else
    {
        // Flipped because y grows downwards: lo = 0.1 with extent 0.19 over 100 pixels runs from
        // 71 to 90.
        const float top = std::clamp((1.0f - lo - extent) * spanH, 0.0f, spanH);
        const float bottom = std::clamp((1.0f - lo) * spanH, 0.0f, spanH);
        piece = {xoff, yoff + top, spanW, bottom - top};
    }
    g.fillRoundedRectangle(piece, GetCornerRadius());
}

void SoftBar::DrawSpan(juce::Graphics& g, juce::Colour first, juce::Colour second, bool twoSided, float start,
                       float length)
{
    if (!std::isfinite(start) || !std::isfinite(length))
        return;
    // The second colour lies over the first. The result also serves the outline at the end of this
    // method.
    g.setColour(first.overlaidWith(second));
    if (length != 0.0f)
    {
        DrawSpanPiece(g, start, length, mSpanThickness);
        // The mirrored piece has half the thickness unless mBipolarEqualThickness is set, so the
        // side the value points to stands out.
        if (twoSided)
            DrawSpanPiece(g, start, -length, mSpanThickness * (mBipolarEqualThickness ? 1.0f : 0.5f));
    }
    else if (mSpanGap == 0.0f)
    {
        // An empty span without a gap still shows its place as a marker. DrawValueMarker ignores
        // the parameter id here, hence -1.
        DrawValueMarker(g, first, second, -1, start);
    }

    if (!mShowSpanOutline)
        return;
    // A thin line where no span covers the bar, along its middle.
    const juce::Rectangle<float> inner = GetInnerRect();
    const float x0 = inner.getX();
    const float iw = inner.getWidth();
    const float gap = length > 0.0f ? 0.0f : mSpanGap * 0.5f * GetScale();
    // p and q are where the left line ends and the right line begins: start 0.3 and length 0.4
    // over 200 pixels give x0 + 60 and x0 + 140.
    const float p = x0 + start * iw - gap;
    const float q = x0 + (start + length) * iw + gap;
    const float ym = inner.getY() + inner.getHeight() * 0.5f - 0.5f;
    if (p > x0)
        g.fillRect(juce::Rectangle<float>(x0, ym, p - x0, 1.0f));
    if (q < x0 + iw)
        g.fillRect(juce::Rectangle<float>(q, ym, x0 + iw - q, 1.0f));
}

void SoftBar::DrawRange(juce::Graphics& g, juce::Colour first, juce::Colour second, RangeFlags /*flags*/,
                        float from, float to)
{
    const juce::Rectangle<float> inner = GetInnerRect();
    // The negated comparison turns away NaN as well as a range whose ends are in the wrong order.
    if (!(from <= to) || inner.getWidth() <= 0.0f || inner.getHeight() <= 0.0f)
        return;
    float thickness = GetBorder().GetThickness();
    // Unlike the bar's border, a range is still outlined when the border thickness is 0 or less;
    // it then gets a line of 1.
    thickness = thickness > 0.0f ? std::max(thickness, 0.1f) : 1.0f;
    juce::Colour colour = first.overlaidWith(second);
    if (!isEnabled())
        colour = colour.overlaidWith(mDisabledOverlayColour);
    const float f = std::clamp(from, 0.0f, 1.0f);
    const float t = std::clamp(to, 0.0f, 1.0f);
    const float x0 = inner.getX();
    const float y0 = inner.getY();
    const float iw = inner.getWidth();
    const float ih = inner.getHeight();
    // The rectangle is built from two opposite corners, which JUCE accepts in either order.
    // Vertically, 0.2 to 0.6 over 100 pixels gives corners at 80 and 40, hence an area from 40 to
    // 80.
    const juce::Rectangle<float> range =
        IsLaidOutHorizontally() ? juce::Rectangle<float>(juce::Point<float>(x0 + f * iw, y0),
                                                         juce::Point<float>(x0 + t * iw, y0 + ih))
                                : juce::Rectangle<float>(juce::Point<float>(x0, y0 + (1.0f - f) * ih),
                                                         juce::Point<float>(x0 + iw, y0 + (1.0f - t) * ih));
    g.setColour(colour);
    g.drawRect(range, thickness);
}

void SoftBar::DrawValueMarker(juce::Graphics& g, juce::Colour first, juce::Colour second, int32_t /*paramId*/,
                              float value)
{
    const juce::Rectangle<float> marker = GetMarkerRect(value);
    g.setColour(first.overlaidWith(second));
    // The radius is held to half the shorter side: a marker of 4 by 20 with a corner size of 6 is
    // rounded by 2.
    g.fillRoundedRectangle(
        marker, std::min(std::min(marker.getWidth(), marker.getHeight()) / 2.0f, GetCornerRadius()));
}

void SoftBar::RepaintValueMarker(float oldValue, float newValue)
{
    // Both places need painting, or the old marker would stay visible. The rectangles come from
    // GetMarkerRect, as in DrawValueMarker, and are rounded outwards so that partly covered edge
    // pixels are included.
    for (const float value : {oldValue, newValue})
    {
        const juce::Rectangle<int> area =
            GetMarkerRect(value).getSmallestIntegerContainer().getIntersection(getLocalBounds());
        if (area.getWidth() > 0 && area.getHeight() > 0)
            repaint(area);
    }
}

void SoftBar::DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                       juce::Colour second, int32_t paramId)
{
    // Reversed ends or NaN drop the marker along with the trail.
    if (!(marker.to >= marker.from))
        return;
    const juce::Rectangle<float> inner = GetInnerRect();
    const float x0 = inner.getX();
    const float y0 = inner.getY();
    const float iw = inner.getWidth();
    const float ih = inner.getHeight();
    juce::Rectangle<float> trail;
    juce::Point<float> start;
    juce::Point<float> end;
    if (IsLaidOutHorizontally())
    {
        // p is the pixel offset of the trail's start and w its width, both limited so that it ends
        // within the bar. Over 200 pixels, 0.2 to 0.7 gives p = 40, w1 = 160 and w = 160 - 60 =
        // 100.
        const float p = std::min(marker.from * iw, iw);
        const float w1 = iw - p;
        const float w = w1 - std::min((1.0f - marker.to) * iw, w1);
        trail = {x0 + p, y0, w, ih};
        start = {x0 + p, y0};
        end = {x0 + p + w, y0};
    }
    else
    {
        // q and o are the offsets from the top of the trail's start and end: 0.2 to 0.7 over 100
        // pixels gives q = 80 and o = 30, a trail 50 high.
        const float q = ih - std::min(marker.from * ih, ih);
        const float o = std::min((1.0f - marker.to) * ih, q);
        trail = {x0, y0 + o, iw, q - o};
        start = {x0, y0 + q};
        end = {x0, y0 + o};
    }
    // Equal ends make an empty trail, and then just the marker is drawn.
    if (!trail.isEmpty())
    {
        g.setGradientFill(
            juce::ColourGradient(first.withAlpha(SoftBarTrailAlpha(first, marker.alphaFrom)), start,
                                 first.withAlpha(SoftBarTrailAlpha(first, marker.alphaTo)), end, false));
        g.fillRoundedRectangle(
            trail, std::min(std::min(trail.getWidth(), trail.getHeight()) / 2.0f, GetCornerRadius()));
    }
    // Drawn last so that it lies on the trail. Its position is marker.value, which need not be
    // either end.
    DrawValueMarker(g, first, second, paramId, marker.value);
}

// ---- Pointer ----

bool SoftBar::OnPointerEvent(int32_t /*kind*/, const juce::MouseEvent& /*event*/, int32_t& paramId)
{
    // paramId comes in with a proposal and is left alone outside the bar zone. UpdateHoverZone
    // relies on this when it sets the zone to outside before asking the features.
    if (mHoverZone == kZoneBar)
        paramId = GetShownParamId();
    return false;
}

void SoftBar::mouseMove(const juce::MouseEvent& e)
{
    ISlider::mouseMove(e);
    SliderGuarded("SoftBar::mouseMove", [&] { UpdateHoverZone(e); });
}

void SoftBar::UpdateHoverZone(const juce::MouseEvent& e)
{
    const int32_t previous = mHoverZone;
    const int32_t shown = GetShownParamId();
    // Only the features may offer another parameter, not the bar's own rule.
    mHoverZone = kZoneOutside;
    // The shown parameter goes in as the proposal, so getting it back means that no feature offers
    // another one.
    const int32_t offered = AskFeaturesForPointer(e, shown);
    mHoverZone = previous;

    // The event's position is relative to the component it was sent to, which may be a different
    // one, so it is converted before any comparison with this bar's rectangles.
    const juce::Point<int> at = getLocalPoint(e.eventComponent, e.getPosition());
    int32_t zone = kZoneOutside;
    if (offered == shown)
    {
        zone = GetInnerRect().getSmallestIntegerContainer().contains(at) ? kZoneBar : kZoneOutside;
        mPointerParamId = shown;
    }
    else if (mMainParamHandleSize <= 0.0f)
    {
        zone = kZoneFeature;
        mPointerParamId = offered;
    }
    else
    {
        // The main parameter has a handle of its own, which wins over the feature where they
        // overlap. The value is reversed as in GetBarValue so that the tested handle follows the
        // reversed direction.
        float value = GetDisplayedNormalisedValue();
        if (IsValueReversed())
            value = 1.0f - value;
        const juce::Rectangle<float> handle = GetValueArea(value, mMainParamHandleSize * GetScale());
        const juce::Point<float> point = at.toFloat();
        const bool overHandle = handle.getX() <= point.x && point.x < handle.getRight() &&
                                handle.getY() <= point.y && point.y < handle.getBottom();
        zone = overHandle ? kZoneBar : kZoneFeature;
        mPointerParamId = overHandle ? shown : offered;
    }
    mHoverZone = zone;
    // Zone-dependent colours and the cursor change only with the zone, so moves within one zone
    // cause no repaint here.
    if (zone != previous)
    {
        SetCursorForZone();
        repaint();
    }
}

void SoftBar::SetCursorForZone()
{
    // The resize cursor announces that a feature's parameter can be dragged, so a disabled bar
    // that ignores the mouse keeps the normal one.
    const bool resize = mHoverZone == kZoneFeature && (isEnabled() || mReactToMouseWhenDisabled);
    if (!resize)
        setMouseCursor(juce::MouseCursor::NormalCursor);
    else
        setMouseCursor(IsLaidOutHorizontally() ? juce::MouseCursor::LeftRightResizeCursor
                                               : juce::MouseCursor::UpDownResizeCursor);
}

void SoftBar::mouseExit(const juce::MouseEvent& e)
{
    ISlider::mouseExit(e);
    // Also when the slider base ignored the exit because it is disabled.
    mHoverZone = kZoneOutside;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

// ---- Life cycle ----

void SoftBar::UpdateAfterChildrenLoading()
{
    ISlider::UpdateAfterChildrenLoading();
    // The conversion needs the component's size, so it happens here rather than when the
    // attributes are read. From then on a resize scales the inner rectangle in proportion, even if
    // it was given in pixels.
    NormaliseSoftBarInnerSize(mInnerWidth, getWidth());
    NormaliseSoftBarInnerSize(mInnerHeight, getHeight());
}

// ---- Slots ----

bool SoftBar::RegisterBarStringSlot(const std::string& name, void (SoftBar::*apply)(const std::string&))
{
    // The slot lives in this bar's own table, so it never outlives it.
    RegisterSlot(name, e_void_string,
                 std::function<void(const std::string&)>(
                     [this, name, apply](const std::string& text)
                     {
                         // name and apply are captured by value because the slot runs after this
                         // method has returned.
                         SliderGuarded(name.c_str(),
                                       [&]
                                       {
                                           (this->*apply)(text);
                                           // Comes after apply, so if apply throws, the repaint is
                                           // skipped.
                                           repaint();
                                       });
                     }));
    return true;
}

void SoftBar::SetCenterColourText(const std::string& text)
{
    mCenterColour = ColourFromText(text);
}

void SoftBar::SetBorderHoverColourText(const std::string& text)
{
    // A text that yields the "not given" colour turns the hover colour off, and DrawBackground
    // falls back to the border's own.
    mBorderHoverColour = ColourFromText(text);
}

void SoftBar::SetForegroundGradientText(const std::string& text)
{
    std::vector<GradientStop> stops;
    try
    {
        // Parsed into a local list first, so a faulty text leaves the current stops untouched.
        stops = Gradient::ParseColours(text, mConstants);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "Error on parsing gradient color ", text, " : ", error.what());
        return;
    }
    // ApplyBarFill reads the stops only while the foreground uses a gradient; an empty list then
    // selects the built-in fade.
    GetForeground().EditGradient().stops = std::move(stops);
}

bool SoftBar::RegisterSlotImpl(const std::string& name)
{
    if (name == "SetCenterColor")
        return RegisterBarStringSlot(name, &SoftBar::SetCenterColourText);
    if (name == "SetBorderHoverColor")
        return RegisterBarStringSlot(name, &SoftBar::SetBorderHoverColourText);
    if (name == "SetForegroundGradientColor")
        return RegisterBarStringSlot(name, &SoftBar::SetForegroundGradientText);
    if (name == "ShowSpanOutline")
    {
        // Slots carry no bool: a non-zero int shows the outline.
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>(
                         [this](int show)
                         {
                             mShowSpanOutline = show != 0;
                             repaint();
                         }));
        return true;
    }
    // Names not handled here go on to the slider base, whose answer is returned.
    return ISlider::RegisterSlotImpl(name);
}

} // namespace Brenvik::JuceBrenvikLib
