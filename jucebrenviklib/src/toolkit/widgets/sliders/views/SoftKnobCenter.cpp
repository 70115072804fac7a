/*
 * Paints the middle of the knob (shadow, disc, outlines, text and value line) and the feature
 * graphics on and around the ring: markers, trails, spans and ranges. Values reach the screen
 * through ValueToAngle, and most arcs are then clamped to the sweep from -leftAngle to angle.
 * Colours are combined in a fixed order, with the disabled overlay laid on last. The area
 * functions at the end work out which pixels a marker or a range covers, so they must follow the
 * geometry of the drawing code when it changes.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "basictools/CException.h"
#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kSoftKnobCenterTwoPi = juce::MathConstants<float>::twoPi;
// Two-sided spans leave this gap on each side of their start, and keep at
// least the minimum length on each side.
constexpr float kSoftKnobSpanGap = 0.0125f;
constexpr float kSoftKnobSpanMinLength = 0.01f;
// The value text of the centre, when it is not the parameter's own.
constexpr int32_t kSoftKnobCenterTextDecimals = 2;

// Each of the four channels straight from a to b; the toolkit's own blend
// works on premultiplied channels, which darkens translucent colours.
juce::Colour SoftKnobCenterMix(juce::Colour a, juce::Colour b, float amount)
{
    // Clamping keeps each channel between its two ends, so the cast to eight bits can't overflow.
    // Going from 0 to 200 by 0.25 gives 50.
    const float t = std::clamp(amount, 0.0f, 1.0f);
    const auto channel = [t](juce::uint8 from, juce::uint8 to)
    {
        return static_cast<juce::uint8>(juce::roundToInt(
            static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t));
    };
    return juce::Colour(channel(a.getRed(), b.getRed()), channel(a.getGreen(), b.getGreen()),
                        channel(a.getBlue(), b.getBlue()), channel(a.getAlpha(), b.getAlpha()));
}

juce::Colour SoftKnobCenterScaledAlpha(juce::Colour colour, float factor)
{
    // A factor of 0.5 on an opaque colour gives 127.5, rounded to 128. Factors above 1 stop at
    // 255, and a factor that is not finite gives a transparent colour, since casting such a float
    // to eight bits would be undefined.
    const float alpha = std::round(factor * static_cast<float>(colour.getAlpha()));
    return colour.withAlpha(
        static_cast<juce::uint8>(std::clamp(std::isfinite(alpha) ? alpha : 0.0f, 0.0f, 255.0f)));
}

// A circle of four cubic curves, as the disc and its outlines are drawn.
juce::Path SoftKnobCenterCircle(juce::Point<float> centre, float radius)
{
    juce::Path circle;
    circle.addEllipse(juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre));
    return circle;
}

} // namespace

// ---- Shared helpers ----

juce::Colour SoftKnob::GetStateOverlayColour()
{
    // A disabled knob that ignores the mouse shows no MIDI overlay either, so callers get the
    // unset colour in its place.
    if (!isEnabled() && !mReactToMouseWhenDisabled)
        return juce::Colour(SoftKnobStyle::kUnset);
    return GetDisplayedMidiOverlayColour();
}

// Lays the disabled tint over a finished colour. It has to come after the other overlays,
// otherwise they would cover the tint.
juce::Colour SoftKnob::WithDisabledOverlay(juce::Colour colour) const
{
    if (isEnabled())
        return colour;
    return colour.overlaidWith(mDisabledOverlayColour);
}

// The second colour goes over the first, or stands alone when the first is fully transparent. The
// disabled tint is applied once to the result, so callers must not add it again.
juce::Colour SoftKnob::CombineFeatureColours(juce::Colour first, juce::Colour second) const
{
    return WithDisabledOverlay(first.getAlpha() != 0 ? first.overlaidWith(second) : second);
}

// Fonts are cached by name only and the height is applied to a copy on each call, so one entry
// serves texts of different sizes.
juce::Font SoftKnob::ResolveKnobFont(const std::string& name, float height) const
{
    // Each name is asked for once per knob: a missing font is logged once,
    // not at every paint.
    auto found = mKnobFonts.find(name);
    if (found == mKnobFonts.end())
    {
        juce::Font font;
        try
        {
            font = CSingleton<AFont>::GetInstance()->GetFont(name);
        }
        catch (const CException& error)
        {
            BRENVIK_LOG("gui", kLogError, "SoftKnob ", getName().toStdString(), ": ", error.what());
            font = juce::Font(juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain);
        }
        // The fallback font is stored under the missing name too, which is what stops further
        // lookups and log lines for it.
        found = mKnobFonts.emplace(name, font).first;
    }
    return found->second.withHeight(std::max(height, 0.0f));
}

// Gives the arc along the middle of the ring, to be stroked with the full ring thickness. With a
// thickness of 0.4 and a radius of 50 the arc lies at 40, and a stroke 20 wide then covers 30 to
// 50, the whole ring. Values outside the sweep are clamped to its ends, so an arc wholly outside
// shrinks to no length.
juce::Path SoftKnob::MiddleBandArc(float from, float to) const
{
    const float thickness = GetResolvedRingThickness();
    const float bandRadius = (1.0f - thickness / 2.0f) * GetRadius();
    const juce::Point<float> centre = GetCentre();
    juce::Path arc;
    arc.addCentredArc(centre.x, centre.y, bandRadius, bandRadius, 0.0f,
                      std::clamp(ValueToAngle(from), -Style().leftAngle, Style().angle),
                      std::clamp(ValueToAngle(to), -Style().leftAngle, Style().angle), true);
    return arc;
}

// ---- Centre ----

void SoftKnob::DrawCenterShadow(juce::Graphics& g, bool hovered, juce::Colour /*centre*/)
{
    // Either the shadow is on in general, or it is wanted under the pointer and the pointer is
    // there.
    if (!centerShadow && !(hovered && centerHoverShadow))
        return;
    const float radius = GetCenterRadius();
    if (!(radius > 0.0f))
        return;
    const float scale = GetScale();
    const int offsetX = juce::roundToInt(shadowOffsetXFactor * scale);
    const int offsetY = juce::roundToInt(shadowOffsetYFactor * scale);
    // Without a size of its own the blur is the mean of the two offsets, so 3 and 5 give 4. Small
    // or negative results become 1, because JUCE's drop shadow expects a positive radius.
    int blur = centerShadowSize > 0.0f ? static_cast<int>(centerShadowSize * scale) : (offsetX + offsetY) / 2;
    if (blur < 2)
        blur = 1;
    // A view file's odd number must not ask for a huge blur image.
    blur = std::min(blur, 255);
    const juce::Colour colour = hovered ? shadowHoverColour : shadowColour;
    if (colour.getAlpha() == 0)
        return;
    juce::DropShadow(colour, blur, {offsetX, offsetY})
        .drawForPath(g, SoftKnobCenterCircle(GetCentre(), radius));
}

// Builds the centre from the bottom up: disc, noise, the disc's own outline, text, value line.
// Text and value are drawn even when there is no disc, so a knob can show them alone.
void SoftKnob::DrawCenter(juce::Graphics& g, bool hovered, bool enabled)
{
    const juce::Colour learn = GetStateOverlayColour();
    const juce::Colour wanted = hovered ? centerHoverColour : centerColour;
    // A gradient whose stops are all transparent does not count as a disc.
    const bool gradientShows =
        centerGradient && std::any_of(centerFill.stops.begin(), centerFill.stops.end(),
                                      [](const GradientStop& stop) { return stop.colour.getAlpha() != 0; });
    const float radius = GetCenterRadius();
    if ((IsSet(wanted) || gradientShows) && radius > 0.0f)
    {
        // When only the gradient makes the disc visible, there is no base colour to tint and the
        // overlay itself is passed on.
        juce::Colour disc = IsSet(wanted) ? wanted.overlaidWith(learn) : learn;
        if (!enabled)
            disc = disc.overlaidWith(mDisabledOverlayColour);

        const juce::Point<float> centre = GetCentre();
        const juce::Path circle = SoftKnobCenterCircle(centre, radius);
        // The gradient is laid out over the circle's bounding square, so its proportions scale
        // with the disc.
        const juce::Rectangle<float> square = circle.getBounds();
        if (centerGradient)
            Gradient::ToColourGradient(centerFill, square.getX(), square.getY(), square.getWidth(),
                                       square.getHeight(), disc)
                .Apply(g, square);
        else
            g.setColour(disc);
        g.fillPath(circle);

        const juce::Image& noise = GetImage("center-noise-texture");
        if (centerNoise && noise.isValid())
        {
            // Restores the clip and the opacity afterwards; otherwise the outline, which reaches
            // past the disc's edge, would be cut off and faded.
            juce::Graphics::ScopedSaveState state(g);
            g.reduceClipRegion(circle);
            g.setOpacity(std::clamp(centerNoiseAlpha, 0.0f, 1.0f));
            const juce::Rectangle<int> box = square.getSmallestIntegerContainer();
            // A larger texture is taken 1:1 from its corner, a smaller one stretched.
            g.drawImage(noise, box.getX(), box.getY(), box.getWidth(), box.getHeight(), 0, 0,
                        std::min(box.getWidth(), noise.getWidth()),
                        std::min(box.getHeight(), noise.getHeight()));
        }

        if (centerOutline.thickness > 0.0f)
            DrawCenterOutline(g, centerOutline, centerOutline.thickness, disc, hovered);
    }
    DrawCenterText(g);
    DrawCenterValue(g, learn);
}

// Strokes the disc's edge, half of the width inside and half outside. The thickness is a share of
// the radius and is passed separately from the outline because the outer outlines ask for more
// than their own.
void SoftKnob::DrawCenterOutline(juce::Graphics& g, const CenterOutline& outline, float thickness,
                                 juce::Colour disc, bool hovered)
{
    const float radius = GetCenterRadius();
    if (!(radius > 0.0f) || !(thickness > 0.0f))
        return;
    const juce::Point<float> centre = GetCentre();
    if (outline.gradient)
    {
        // Turns contrast into a factor that moves each channel towards white or black. Contrast 1
        // gives 0.5, so a channel of 100 becomes 177 on the light side and 50 on the dark one;
        // contrast 0 gives 1 and leaves both sides at the disc's colour. A contrast of -1 divides
        // by zero, and the channels that are then not finite become 0.
        const float e = 1.0f / (outline.contrast + 1.0f);
        const auto shade = [&](bool lighter)
        {
            const auto channel = [&](juce::uint8 x)
            {
                const float value =
                    lighter ? 255.0f - (255.0f - static_cast<float>(x)) * e : static_cast<float>(x) * e;
                return static_cast<juce::uint8>(
                    std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 255.0f));
            };
            return juce::Colour(channel(disc.getRed()), channel(disc.getGreen()), channel(disc.getBlue()),
                                disc.getAlpha());
        };
        const juce::Colour start = IsSet(outline.startColour) ? outline.startColour : shade(true);
        const juce::Colour end = IsSet(outline.endColour) ? outline.endColour : shade(false);
        const float value = outline.followValue ? GetMainValue() : 0.5f;
        // The gradient angle counts in half turns, so 0.25 adds 45 degrees. When the outline
        // follows the value the light turns with the knob; otherwise it stays at the angle of the
        // value 0.5.
        const float light = outline.gradientAngle * juce::MathConstants<float>::pi +
                            std::clamp(ValueToAngle(value), -Style().leftAngle, Style().angle);
        // The start colour sits at the light and the end colour exactly opposite, half a turn
        // further on the same circle.
        g.setGradientFill(juce::ColourGradient(end, PointAt(light + juce::MathConstants<float>::pi, radius),
                                               start, PointAt(light, radius), false));
    }
    else
    {
        g.setColour(hovered ? outline.hoverColour : outline.colour);
    }
    g.drawEllipse(juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre),
                  thickness * radius);
}

// Outlines are nested by stroke width, not by radius. With a base of 0.02, an outer of 0.03 and an
// extra of 0.05, the strokes are 0.10 and 0.05 wide around the same edge. The wider one must be
// painted first so that the narrower leaves only its rim visible. Both include the base width, so
// an opaque one painted after the disc's own outline would hide it.
void SoftKnob::DrawCenterOuterOutlines(juce::Graphics& g, bool hovered, juce::Colour centre)
{
    const float base = centerOutline.thickness;
    const float outer = centerOuterOutline.thickness;
    if (centerExtraOutline.thickness > 0.0f)
        DrawCenterOutline(g, centerExtraOutline, centerExtraOutline.thickness + outer + base, centre,
                          hovered);
    if (outer > 0.0f)
        DrawCenterOutline(g, centerOuterOutline, outer + base, centre, hovered);
}

// Draws the pointer on the disc, either as an icon or as a short radial line. An unset value
// colour turns off both forms.
void SoftKnob::DrawCenterValue(juce::Graphics& g, juce::Colour learnOverlay)
{
    if (!IsSet(centerValueColour))
        return;
    const float v = GetMainValue();
    const float angle = ValueToAngle(v);
    const float reach = 1.05f * GetCenterRadius();

    // The colour runs in two halves that meet at 0.5, where the plain value colour is used. At
    // 0.75 it is halfway to the maximum colour, at 0 it is the minimum colour.
    juce::Colour colour = v >= 0.5f
                              ? SoftKnobCenterMix(centerValueColour, centerValueMaxColour, 2.0f * v - 1.0f)
                              : SoftKnobCenterMix(centerValueColour, centerValueMinColour, 1.0f - 2.0f * v);
    colour = WithDisabledOverlay(colour.overlaidWith(learnOverlay));

    if (centerValueDisplayAsIcon)
    {
        // A negative icon size means the width of the component; other sizes grow with the knob's
        // scale.
        const float height =
            centerValueIconSize < 0.0f ? static_cast<float>(getWidth()) : centerValueIconSize * GetScale();
        const juce::Point<float> at = PointAt(angle, reach * centerValueIconPosition);
        juce::Graphics::ScopedSaveState state(g);
        g.setFont(ResolveKnobFont(iconFontName, height));
        g.setColour(centerValueIconColour);
        // Turns the glyph around its own centre, since PointAt has already moved it to its place
        // on the disc.
        g.addTransform(juce::AffineTransform::rotation(std::clamp(angle, -Style().leftAngle, Style().angle),
                                                       at.x, at.y));
        // The text is held as UTF-8 bytes, so it must be converted explicitly; JUCE's plain char
        // constructor expects ASCII.
        g.drawText(juce::String::fromUTF8(centerValueIconText.c_str()),
                   juce::Rectangle<float>(height, height).withCentre(at), juce::Justification::centred,
                   false);
        return;
    }

    juce::Path line;
    // The line runs inwards from the edge. With a start of 0.1 and a width of 0.3 it goes from 0.9
    // to 0.6 of the reach.
    line.startNewSubPath(PointAt(angle, (1.0f - centerValueStart) * reach));
    line.lineTo(PointAt(angle, (1.0f - (centerValueStart + centerValueWidth)) * reach));
    const juce::PathStrokeType stroke(centerValueThickness * reach, juce::PathStrokeType::mitered,
                                      roundedCenterValue ? juce::PathStrokeType::rounded
                                                         : juce::PathStrokeType::butt);
    g.setColour(colour);
    g.strokePath(line, stroke);
    // The effect gets the outline of the stroke with the same width and caps, so it follows the
    // visible shape and not the bare centre line.
    juce::Path stroked;
    stroke.createStrokedPath(stroked, line);
    PaintShadowEffect(g, stroked, centerValueDropShadow);
}

// Draws one line of text across the whole component. The parameter's value, when asked for,
// replaces the fixed text.
void SoftKnob::DrawCenterText(juce::Graphics& g)
{
    if (!centerTextDisplay)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = centerTextSize < 0.0f ? width : centerTextSize * GetScale();
    std::string text = centerText;
    if (centerTextDisplayValue)
        text = GetValueAsText(GetDisplayedParamId(), centerTextValueDisplayMapping, false,
                              kSoftKnobCenterTextDecimals);

    // Undoes the rotation below, so that DrawCenterValue, which comes next in DrawCenter, is not
    // turned as well.
    juce::Graphics::ScopedSaveState state(g);
    g.setFont(ResolveKnobFont(centerTextFontName, height));
    g.setColour(centerTextColour);
    if (centerTextAutoRotate)
    {
        const juce::Point<float> centre = GetCentre();
        g.addTransform(juce::AffineTransform::rotation(
            std::clamp(ValueToAngle(GetDisplayedValue()), -Style().leftAngle, Style().angle), centre.x,
            centre.y));
    }
    // The box is as high as the text and centred vertically: in a component 100 high, a text of 20
    // starts at 40.
    g.drawText(juce::String::fromUTF8(text.c_str()),
               juce::Rectangle<float>(0.0f, (static_cast<float>(getHeight()) - height) / 2.0f, width, height),
               juce::Justification::centred, false);
}

// ---- Feature hooks ----

void SoftKnob::DrawValueMarker(juce::Graphics& g, juce::Colour colour, juce::Colour second,
                               int32_t /*paramId*/, float value)
{
    // A value that is not finite means there is no marker to draw.
    if (!std::isfinite(value))
        return;
    const juce::Colour drawn = CombineFeatureColours(colour, second);
    if (drawn.getAlpha() == 0)
        return;
    // The marker's width is in value units: a width of 0.02 at 0.5 covers 0.49 to 0.51. At the
    // ends of the sweep MiddleBandArc cuts off the part that would stick out.
    const float halfWidth = valueMarkerWidth / 2.0f;
    const juce::Path arc = MiddleBandArc(value - halfWidth, value + halfWidth);
    g.setColour(drawn);
    g.strokePath(arc, juce::PathStrokeType(
                          GetRadius() * GetResolvedRingThickness(), juce::PathStrokeType::mitered,
                          valueMarkerRounded ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt));
}

// Paints the marker first and then a trail from marker.from to marker.to in the first colour only.
void SoftKnob::DrawValueMarkerWithTrail(juce::Graphics& g, const ValueMarker& marker, juce::Colour first,
                                        juce::Colour second, int32_t paramId)
{
    DrawValueMarker(g, first, second, paramId, marker.value);
    // Written as a negated comparison so that a NaN at either end also means no trail.
    if (!(marker.from <= marker.to) || first.getAlpha() == 0)
        return;

    // The trail fades in from its start, is full at the value and fades out
    // towards its end, turning with the knob.
    const float from = ValueToAngle(marker.from);
    // Turns a value into its share of a full turn measured from the trail's start, the unit the
    // angular gradient uses. A value a quarter turn past the start gets 0.25.
    const auto position = [&](float v)
    { return std::clamp((ValueToAngle(v) - from) / kSoftKnobCenterTwoPi, 0.0f, 1.0f); };
    const juce::Colour endColour = SoftKnobCenterScaledAlpha(first, marker.alphaTo);
    GradientFill fill;
    fill.kind = Gradient::Kind::Angular;
    fill.colours = juce::ColourGradient(SoftKnobCenterScaledAlpha(first, marker.alphaFrom), GetCentre(),
                                        endColour, PointAt(from, GetRadius()), false);
    fill.colours.addColour(position(marker.value), first);
    // The end colour is set here as well as at 1, so the fade finishes where the trail does and
    // not after a full turn.
    fill.colours.addColour(position(marker.to), endColour);

    const juce::Rectangle<float> bounds = getLocalBounds().toFloat();
    fill.Apply(g, bounds);
    g.strokePath(MiddleBandArc(marker.from, marker.to),
                 juce::PathStrokeType(GetRadius() * GetResolvedRingThickness(), juce::PathStrokeType::mitered,
                                      juce::PathStrokeType::butt));
}

// Draws a line one pixel wide along the middle of the ring, glowing when a glow is given.
void SoftKnob::DrawSpanOutline(juce::Graphics& g, juce::Colour colour, float from, float to, float glow)
{
    const juce::Path arc = MiddleBandArc(from, to);
    if (glow > 0.0f)
    {
        CSingleton<ALookAndFeel>::GetInstance()->StrokeGlowingPath(g, arc, colour, 1.0f, GlowRadius(glow));
        return;
    }
    g.setColour(colour);
    g.strokePath(arc, juce::PathStrokeType(1.0f));
}

// Draws a filled span from start, where a negative length runs backwards. In the two-sided form it
// is mirrored around start, with the second half dimmed.
void SoftKnob::DrawSpan(juce::Graphics& g, juce::Colour colour, juce::Colour second, bool twoSided,
                        float start, float length)
{
    if (!std::isfinite(start) || !std::isfinite(length))
        return;
    const juce::Colour drawn = CombineFeatureColours(colour, second);
    const float thickness = GetResolvedRingThickness();
    ArcPiece span;
    span.colour = drawn;
    // Moves the span in by half the difference between ring and span. A ring of 0.4 with a span of
    // 0.2 gives 0.9; equal thicknesses give 1.
    span.scale = 1.0f - 0.5f * (thickness - innerRingThickness);
    span.thickness = innerRingThickness;
    span.glow = IsPointerOverRing() ? spanHoverGlow : spanGlow;

    if (length != 0.0f)
    {
        if (!twoSided)
        {
            span.start = start;
            span.length = length;
            DrawArc(g, span);
        }
        else
        {
            const float direction = length > 0.0f ? 1.0f : -1.0f;
            // With start 0.5 and length 0.3, the main side runs from 0.5125 to 0.8 and the other
            // from 0.4875 to 0.2. The gap is taken from the length, so the far ends stay where the
            // length puts them. A length of 0.005 would leave nothing and gets the minimum of
            // 0.01.
            const float side =
                direction * std::max(std::abs(length) - kSoftKnobSpanGap, kSoftKnobSpanMinLength);
            span.start = start + direction * kSoftKnobSpanGap;
            span.length = side;
            DrawArc(g, span);
            span.start = start - direction * kSoftKnobSpanGap;
            span.length = -side;
            span.colour = SoftKnobCenterScaledAlpha(drawn, bipolarSideOpacity);
            DrawArc(g, span);
        }
    }

    // The outline marks the rest of the track and is drawn even for a span of zero length. It
    // leaves the same gap around start: 0.5 gives 0 to 0.4875 and 0.5125 to 1. A piece with no
    // room left is skipped.
    if (showSpanOutline)
    {
        if (start > kSoftKnobSpanGap)
            DrawSpanOutline(g, drawn, 0.0f, start - kSoftKnobSpanGap, span.glow);
        if (start < 1.0f - kSoftKnobSpanGap)
            DrawSpanOutline(g, drawn, start + kSoftKnobSpanGap, 1.0f, span.glow);
    }
}

// Draws a range as a thin band inside the ring, with an optional halo behind it and optional ticks
// outside the ring. Equal ends are allowed; reversed or non-finite ones draw nothing.
void SoftKnob::DrawRange(juce::Graphics& g, juce::Colour colour, juce::Colour second, RangeFlags flags,
                         float from, float to)
{
    if (!std::isfinite(from) || !std::isfinite(to) || to < from)
        return;
    const juce::Colour drawn = CombineFeatureColours(colour, second);
    const float thickness = GetResolvedRingThickness();
    const float radiusFactor = ResolveHoverPair(Style().radius, Style().hoverRadius);

    if (flags.halo && radiusFactor > 0.0f)
    {
        // A glow alone over the band from just inside the ring to just
        // outside it, never past the component.
        const float inner = 1.0f - 2.0f * thickness;
        // With a ring of 0.4 and a radius factor of 0.8, the band would reach 1.8 but is held at 1
        // / 0.8 = 1.25. The check on the radius factor above keeps this division valid.
        const float outer = std::min(2.0f * thickness + 1.0f, 1.0f / radiusFactor);
        const float middle = (inner + outer) / 2.0f * GetRadius();
        // A ring thickness of 1 on a knob of full radius gives -1 and 1, whose middle is 0, and
        // then there is no circle to glow along.
        if (middle > 0.0f)
        {
            const juce::Point<float> centre = GetCentre();
            juce::Path arc;
            arc.addCentredArc(centre.x, centre.y, middle, middle, 0.0f,
                              std::clamp(ValueToAngle(from), -Style().leftAngle, Style().angle),
                              std::clamp(ValueToAngle(to), -Style().leftAngle, Style().angle), true);
            CSingleton<ALookAndFeel>::GetInstance()->StrokeGlowingPath(
                g, arc, SoftKnobCenterScaledAlpha(drawn, 0.5f), 0.0f, (outer - inner) * GetRadius());
        }
    }

    // Half the gap between disc and ring, or half the ring without a disc.
    const float band =
        HasCenterColours()
            ? 0.5f - (thickness + ResolveHoverPair(Style().centerSize, Style().hoverCenterSize)) / 2.0f
            : thickness / 2.0f;
    ArcPiece range;
    range.colour = drawn;
    range.start = from;
    range.length = to - from;
    range.scale = 0.98f - thickness;
    range.thickness = band;
    DrawArc(g, range);

    // Ticks lie outside the ring, so they need a knob that does not fill its component.
    if (flags.ticks && Style().radius < 1.0f)
    {
        ArcPiece tick;
        tick.colour = drawn;
        // A tick is 0.02 long and centred on its value, so at 0 it starts at -0.01; clamping would
        // cut such a tick in half.
        tick.clamp = false;
        tick.length = 0.02f;
        tick.scale = 1.1f + 1.5f * band;
        tick.thickness = 1.5f * band;
        tick.start = from - 0.01f;
        DrawArc(g, tick);
        tick.start = to - 0.01f;
        DrawArc(g, tick);
    }
}

// Rebuilds the arc that DrawValueMarker strokes, so the two must use the same width. The arc's
// bounds are widened by the whole stroke width although only half of it lies beyond the arc, which
// leaves a margin for the edges.
juce::Rectangle<int> SoftKnob::GetValueMarkerArea(float value) const
{
    if (!std::isfinite(value))
        return {};
    const float halfWidth = valueMarkerWidth / 2.0f;
    const juce::Rectangle<float> area = MiddleBandArc(value - halfWidth, value + halfWidth)
                                            .getBounds()
                                            .expanded(GetRadius() * GetResolvedRingThickness());
    return area.getSmallestIntegerContainer().getIntersection(getLocalBounds());
}

// Finds the box around a piece of the ring from the corners at its two ends plus the points where
// it bulges furthest. It covers the ring's own thickness, from the outer radius inwards.
juce::Rectangle<int> SoftKnob::GetValueRangeArea(ValueRange range) const
{
    const auto [low, high] = range;
    if (!std::isfinite(low) || !std::isfinite(high) || high < low)
        return {};
    const float from = std::clamp(ValueToAngle(low), -Style().leftAngle, Style().angle);
    const float to = std::clamp(ValueToAngle(high), -Style().leftAngle, Style().angle);
    const float outer = GetRadius();
    const float inner = outer * (1.0f - GetResolvedRingThickness());
    // Points, not rectangles: the toolkit's union skips empty rectangles.
    std::vector<juce::Point<float>> corners;
    const auto add = [&](float angle)
    {
        corners.push_back(PointAt(angle, outer));
        corners.push_back(PointAt(angle, inner));
    };
    add(from);
    add(to);
    // The band bulges furthest where it crosses the left, the top and the right.
    const float halfPi = juce::MathConstants<float>::halfPi;
    // Zero is the top and half pi to either side is left and right. An arc from -2 to 1 crosses
    // the left and the top, so four more points join the four corners. The smaller and larger
    // angle are picked here because a knob may map rising values to falling angles.
    for (const float extreme : {-halfPi, 0.0f, halfPi})
        if (extreme > std::min(from, to) && extreme < std::max(from, to))
            add(extreme);
    const juce::Rectangle<float> box =
        juce::Rectangle<float>::findAreaContainingPoints(corners.data(), static_cast<int>(corners.size()));
    return box.getSmallestIntegerContainer().getIntersection(getLocalBounds());
}

// The old and new places are repainted separately, so a long jump does not repaint everything
// between them. A value that is not finite has an empty area, which covers a marker appearing or
// disappearing.
void SoftKnob::RepaintValueMarker(float oldValue, float newValue)
{
    for (const float value : {oldValue, newValue})
        if (const juce::Rectangle<int> area = GetValueMarkerArea(value); !area.isEmpty())
            repaint(area);
}

void SoftKnob::RepaintValueRange(ValueRange oldRange, ValueRange newRange)
{
    const juce::Rectangle<int> before = GetValueRangeArea(oldRange);
    const juce::Rectangle<int> after = GetValueRangeArea(newRange);
    // An empty area must not take part in the union, so the other one is used alone. When both are
    // empty nothing is repainted.
    const juce::Rectangle<int> area =
        before.isEmpty() ? after : (after.isEmpty() ? before : before.getUnion(after));
    if (!area.isEmpty())
        repaint(area);
}

} // namespace Brenvik::JuceBrenvikLib
