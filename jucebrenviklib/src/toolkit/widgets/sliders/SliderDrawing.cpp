/*
 * Paints a slider in the manner its style asks for and decides which points of it take the mouse.
 * DrawBackground reads the current position once and hands it to the drawing method of the style.
 * The two fader-and-bar styles paint a bar and then call DrawFaderCursor, which itself falls back
 * to DrawImageStrip when there is no single cursor picture. Positions run from 0 at the bottom or
 * left to 1 at the top or right, while y grows downwards, so the vertical code flips them. Later
 * layers cover earlier ones, so the order of the paint calls matters.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

// How a Slider paints each of its styles and which points hit it.
namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Ghosts and other see-through copies are drawn at this alpha.
constexpr juce::uint8 kSliderGhostAlpha = 0x80;
// Pixels under this alpha let a click through.
constexpr juce::uint8 kSliderHitAlpha = 0x40;

// Truncates towards zero, so 40.9 gives 40 and -0.5 gives 0. Converting a NaN or an infinity to
// int is undefined in C++, so these become 0 first.
int SliderPixel(float value)
{
    return std::isfinite(value) ? static_cast<int>(value) : 0;
}

} // namespace

// Without a hover colour of its own the slider gets a fully transparent white. Callers test for
// alpha 0 and then skip the hover layer.
juce::Colour Slider::GetHoverColour() const
{
    return GetStateColour(StateColour::HoverFill).value_or(juce::Colour(0x00ffffffu));
}

// The alpha is lowered before contrasting adds its thin layer of black or white, so the result is
// a little more opaque than kSliderGhostAlpha. The drawing test repeats this expression in the
// same order to find ghost pixels.
juce::Colour Slider::GetGhostBarColour() const
{
    return GetForeground().GetColour().withAlpha(kSliderGhostAlpha).contrasting(0.1f);
}

// Fills area with whatever colour PaintOverlay leaves in g, since none is set here. The colour of
// g may have changed afterwards, so callers set their own again before painting on.
void Slider::PaintMidiOverlay(juce::Graphics& g, juce::Rectangle<int> area, const juce::Image* image)
{
    const auto paramId = static_cast<int32_t>(GetParameterController(-1).GetInterfaceParamId());
    if (!GetMidiAssignable(paramId).PaintOverlay(g))
        return;
    // The last argument of drawImage makes the picture a mask: its alpha channel is filled with
    // the current colour, so the overlay keeps the outline of the knob or cursor. Without a
    // picture the whole rectangle is filled.
    if (image != nullptr)
        g.drawImage(*image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                    image->getWidth(), image->getHeight(), true);
    else
        g.fillRect(area);
}

void Slider::DrawBackground(juce::Graphics& g)
{
    const float v = GetCurrentPosition();
    switch (mStyle)
    {
    case kVerticalFader:
    case kHorizontalFader:
        DrawFaderCursor(g, v);
        break;
    case kVerticalBar:
    case kVerticalFaderAndBar:
        DrawVerticalBar(g, v);
        break;
    case kHorizontalBar:
    case kHorizontalFaderAndBar:
        DrawHorizontalBar(g, v);
        break;
    case kDraggableText:
        DrawDraggableText(g);
        break;
    case kDraggableIcon:
        DrawDraggableIcon(g, v);
        break;
    // An unlisted style is painted like a rotary knob.
    case kRotaryKnob:
    default:
        DrawImageStrip(g, v);
        break;
    }
}

void Slider::DrawImageStrip(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Image& frame = GetImageFrame("image", mFrameIndex);
    if (frame.isValid() && mImageCount > 0)
    {
        // Stretches a whole picture over the whole slider. With tinted set, the alpha of the
        // picture serves as a mask for the current colour instead of its pixels being copied.
        const auto draw = [&](const juce::Image& image, bool tinted)
        { g.drawImage(image, 0, 0, w, h, 0, 0, image.getWidth(), image.getHeight(), tinted); };
        const auto tint = [&](juce::Colour colour)
        {
            if (colour.getAlpha() == 0)
                return;
            g.setColour(colour);
            draw(frame, true);
        };
        // JUCE draws pictures at the opacity of the current colour, so an opaque colour is needed
        // here to show the frame at full strength.
        g.setColour(juce::Colours::white);
        draw(frame, false);
        PaintMidiOverlay(g, getLocalBounds(), &frame);
        if (mShowGhost && mGhostValue >= 0.0f)
        {
            if (const juce::Image& ghost = GetImageFrame("image", mGhostFrameIndex); ghost.isValid())
            {
                // Just the alpha of this colour counts, because the ghost frame is drawn untinted:
                // it shows its own pixels at about half strength.
                g.setColour(GetBackgroundFillColour().withAlpha(kSliderGhostAlpha));
                draw(ghost, false);
            }
        }
        // Tints go from hover to foreground to disabled, each over the last, so the disabled
        // colour ends on top. Passing false leaves out the mouse being over a child component.
        if (isEnabled() && isMouseOver(false))
            tint(GetHoverColour());
        tint(GetForeground().GetColour());
        if (!isEnabled())
            tint(mDisabledOverlayColour);
        return;
    }

    // Without a picture: a bar from the origin to the value, both counted
    // from the bottom as values are.
    const int top = SliderPixel((1.0f - v) * static_cast<float>(h));
    const int origin = SliderPixel((1.0f - mOrigin) * static_cast<float>(h));
    // With a height of 100, a value of 0.75 and an origin of 0.5, top is 25 and origin 50, which
    // fills rows 25 to 49. Taking the smaller of the two as the upper edge also serves values
    // below the origin. The minimum height of 1 keeps a line where value and origin meet.
    const juce::Rectangle<int> bar(0, std::min(top, origin), w, std::max(1, std::abs(origin - top)));
    g.setColour(GetBackgroundFillColour());
    g.fillRect(bar);
    const juce::Colour foreground = GetForeground().GetColour();
    if (foreground.getAlpha() != 0)
    {
        // The gradient is strongest at the value and fades to nothing at the origin, whichever of
        // the two is higher. It lies over the background fill of the same bar, which shows through
        // as it fades.
        if (GetBackground().GetUseGradient())
            g.setGradientFill(juce::ColourGradient(foreground, 0.0f, static_cast<float>(top),
                                                   juce::Colour(0x00ffffffu), 0.0f,
                                                   static_cast<float>(origin), false));
        else
            g.setColour(foreground);
        g.fillRect(bar);
    }
    PaintBorder(g);
}

// Scales the picture to the slider's width, or to its height for the horizontal styles, keeps its
// proportions, and places it by v along the free length. An empty picture gives an empty
// rectangle, which also avoids dividing by zero below.
juce::Rectangle<int> Slider::GetFaderCursorBounds(int imageWidth, int imageHeight, float v) const
{
    const int w = getWidth();
    const int h = getHeight();
    if (imageWidth <= 0 || imageHeight <= 0)
        return {};
    if (mStyle == kHorizontalFader || mStyle == kHorizontalFaderAndBar)
    {
        // A 40 by 20 picture in a slider 100 wide and 10 high becomes 20 wide, leaving 80 pixels
        // of travel, so v = 0.5 puts it at x = 40. Shift and cropping have no part in the
        // horizontal styles.
        const int c = SliderPixel(static_cast<float>(imageWidth) * static_cast<float>(h) /
                                  static_cast<float>(imageHeight));
        return {SliderPixel(static_cast<float>(w - c) * v), 0, c, h};
    }
    const int d =
        SliderPixel(static_cast<float>(imageHeight) * static_cast<float>(w) / static_cast<float>(imageWidth));
    // Before the children are loaded the current height is the reference.
    const float reference = static_cast<float>(mLoadHeight > 0 ? mLoadHeight : std::max(h, 1));
    // The free length is h - d, and 1 - v turns it round so that v = 1 lies at the top. With h =
    // 100 and d = 20, v = 0.5 gives y = 40.
    float y = (1.0f - v) * static_cast<float>(h - d);
    int x = 0;
    int shift = 0;
    if (mShiftPx != 0)
    {
        // mShiftPx counts pixels at the reference height, so it grows and shrinks with the slider.
        // A positive shift moves the cursor right as v rises, a negative one as v falls. The width
        // returned is less by the shift, so the cursor stays inside the slider at both ends.
        shift = std::abs(SliderPixel(static_cast<float>(h) * static_cast<float>(mShiftPx) / reference));
        x = SliderPixel(static_cast<float>(shift) * (mShiftPx > 0 ? v : 1.0f - v));
    }
    // Cropping widens the travel from 0 .. h - d to -low .. h - d + high, letting the cursor run
    // past the edges. With h = 100, d = 20 and both croppings 10 at scale 1, y = 0 becomes -10 and
    // y = 80 becomes 80 * 1.25 - 10 = 90. When h equals d there is no travel to stretch, and the
    // division would be by zero.
    if ((mCroppingMin != 0 || mCroppingMax != 0) && h != d)
    {
        const float k = static_cast<float>(h) / reference;
        const float low = k * static_cast<float>(mCroppingMin);
        const float high = k * static_cast<float>(mCroppingMax);
        y = static_cast<float>(SliderPixel(y)) * ((low + high) / static_cast<float>(h - d) + 1.0f) - low;
    }
    return {x, SliderPixel(y), w - shift, d};
}

void Slider::DrawFaderCursor(juce::Graphics& g, float v)
{
    const juce::Image& image = GetImage("image");
    // A strip of frames shows the value by its frame and not by moving, and without a picture
    // there is nothing to move. DrawImageStrip handles both and does not call back here.
    if (mImageCount >= 1 || !image.isValid())
    {
        DrawImageStrip(g, v);
        return;
    }
    const juce::Rectangle<int> cursor = GetFaderCursorBounds(image.getWidth(), image.getHeight(), v);
    const auto draw = [&](juce::Rectangle<int> area, bool tinted)
    {
        g.drawImage(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0,
                    image.getWidth(), image.getHeight(), tinted);
    };
    g.setColour(juce::Colours::white);
    draw(cursor, false);
    PaintMidiOverlay(g, cursor, &image);
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
    {
        // The ghost keeps the size and cross position of the cursor and moves along the direction
        // of travel.
        juce::Rectangle<int> ghost = cursor;
        if (mStyle == kHorizontalFader || mStyle == kHorizontalFaderAndBar)
            ghost.setX(SliderPixel(static_cast<float>(getWidth() - cursor.getWidth()) * mGhostValue));
        else
            ghost.setY(
                SliderPixel(static_cast<float>(getHeight() - cursor.getHeight()) * (1.0f - mGhostValue)));
        g.setColour(GetBackgroundFillColour().withAlpha(kSliderGhostAlpha));
        draw(ghost, false);
    }
    if (const juce::Colour hover = GetHoverColour();
        isEnabled() && isMouseOver(false) && hover.getAlpha() != 0)
    {
        g.setColour(hover);
        draw(cursor, true);
    }
}

void Slider::DrawVerticalBar(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    // An inner width below 1 is a share of the slider's width, rounded up so that a small positive
    // share still leaves a pixel. From 1 on the bar takes the full width. A share of 0.5 in 40
    // pixels gives 20, centred at x = 10.
    const int barWidth =
        mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * static_cast<float>(w))) : w;
    const int x0 = (w - barWidth) / 2;
    {
        // Restores the graphics state at the end of the block, so DrawFaderCursor below does not
        // inherit the bar's colours.
        juce::Graphics::ScopedSaveState state(g);
        g.setColour(GetBackgroundFillColour());
        g.fillRect(x0, 0, barWidth, h);
        const int filled = SliderPixel(static_cast<float>(h) * v);
        // The bar is measured from the bottom, without regard to mOrigin: a value of 0.3 in a
        // height of 100 fills 30 rows from row 70 down.
        const int top = h - filled;
        const juce::Rectangle<int> bar(x0, top, barWidth, filled);
        const juce::Image& image = GetImage("image");
        if (mStyle == kVerticalBar && image.isValid())
        {
            g.setColour(juce::Colours::white);
            // The whole picture is squeezed into the filled part, not cut off at the value.
            g.drawImage(image, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), 0, 0,
                        image.getWidth(), image.getHeight(), false);
            PaintMidiOverlay(g, bar, &image);
        }
        else
        {
            g.setColour(GetForeground().GetColour());
            g.fillRect(bar);
            PaintMidiOverlay(g, bar, nullptr);
            if (mStyle == kVerticalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
            {
                const int ghost = SliderPixel(static_cast<float>(h) * mGhostValue);
                const int ghostTop = h - ghost;
                g.setColour(GetGhostBarColour());
                // A ghost below the value is painted over the lower part of the bar. One above it
                // fills just the gap: with a height of 100, a value of 0.3 and a ghost of 0.6,
                // that is rows 40 to 69.
                if (top < ghostTop)
                    g.fillRect(x0, ghostTop, barWidth, ghost);
                else
                    g.fillRect(x0, ghostTop, barWidth, top - ghostTop);
            }
        }
    }
    if (mStyle == kVerticalFaderAndBar)
        DrawFaderCursor(g, v);
}

void Slider::DrawHorizontalBar(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    const int barHeight =
        mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * static_cast<float>(h))) : h;
    const int y0 = (h - barHeight) / 2;
    {
        juce::Graphics::ScopedSaveState state(g);
        g.setColour(GetBackgroundFillColour());
        g.fillRect(0, y0, w, barHeight);
        const int end = SliderPixel(static_cast<float>(w) * v);
        const int origin = SliderPixel(static_cast<float>(w) * mOrigin);
        const juce::Image& image = GetImage("image");
        if (mStyle == kHorizontalBar && image.isValid())
        {
            // A picture bar starts at the left edge whatever the origin is. The plain bar below
            // lies between origin and value, on either side.
            const juce::Rectangle<int> bar(0, y0, end, barHeight);
            g.setColour(juce::Colours::white);
            g.drawImage(image, bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), 0, 0,
                        image.getWidth(), image.getHeight(), false);
            PaintMidiOverlay(g, bar, &image);
        }
        else
        {
            const int length = std::abs(origin - end);
            const juce::Rectangle<int> bar(std::min(end, origin), y0, length, barHeight);
            g.setColour(GetForeground().GetColour());
            g.fillRect(bar);
            PaintMidiOverlay(g, bar, nullptr);
            if (mStyle == kHorizontalBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != v)
            {
                const int ghost = SliderPixel(static_cast<float>(w) * mGhostValue);
                g.setColour(GetGhostBarColour());
                if (ghost < length)
                    g.fillRect(0, y0, ghost, barHeight);
                else
                    g.fillRect(length, y0, ghost - length, barHeight);
            }
        }
    }
    if (mStyle == kHorizontalFaderAndBar)
        DrawFaderCursor(g, v);
}

void Slider::DrawDraggableText(juce::Graphics& g)
{
    GetBackground().PaintInBounds(g, GetOutlinePath());
    g.setColour(GetTextPart().GetColour());
    g.setFont(GetTextFont());
    const std::string text = mValueCount == -1 ? GetValueText(-1) : GetText();
    g.drawFittedText(text, getLocalBounds(), juce::Justification(GetTextPart().GetJustification()), 1);
    PaintMidiOverlay(g, getLocalBounds(), nullptr);
    // Painted last, so that it dims the text and the MIDI overlay as well.
    if (!isEnabled() && mDisabledOverlayColour.getAlpha() != 0)
    {
        g.setColour(mDisabledOverlayColour);
        g.fillRect(getLocalBounds());
    }
}

void Slider::DrawDraggableIcon(juce::Graphics& g, float v)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Font font = GetTextFont();
    const float fontHeight = font.getHeight();
    g.setColour(GetBackgroundFillColour());
    g.fillRect(0, 0, w, h);
    const int top = SliderPixel((1.0f - v) * static_cast<float>(h));
    const int origin = SliderPixel((1.0f - mOrigin) * static_cast<float>(h));
    const int barWidth =
        mInnerWidth < 1.0f ? static_cast<int>(std::ceil(mInnerWidth * static_cast<float>(w))) : w;
    const int x0 = (w - barWidth) / 2;
    if (const juce::Colour foreground = GetForeground().GetColour(); foreground.getAlpha() != 0)
    {
        g.setColour(foreground);
        g.fillRect(x0, std::min(top, origin), barWidth, std::max(1, std::abs(top - origin)));
    }
    g.setColour(GetTextPart().GetColour());
    g.setFont(font);
    // The text box is centred on the row of the value and moves with it. With a height of 100, a
    // value of 0.75 and a font height of 20, the row is 25 and the box starts at 15.
    g.drawText(GetText(),
               juce::Rectangle<int>(0, top - SliderPixel(fontHeight * 0.5f), std::min(w, h),
                                    SliderPixel(fontHeight)),
               juce::Justification(GetTextPart().GetJustification()), false);
}

// Just the rotary knob and the vertical fader look at the picture, and only while mNoAlphaHitTest
// is off. Other styles take the mouse anywhere in their bounds.
bool Slider::hitTest(int x, int y)
{
    if (mNoAlphaHitTest || (mStyle != kRotaryKnob && mStyle != kVerticalFader))
        return true;
    const juce::Image& frame = GetImageFrame("image", mFrameIndex);
    const int w = getWidth();
    const int h = getHeight();
    // With no picture to ask, the whole slider is hit. The size test must come before the
    // divisions by w and h.
    if (!frame.isValid() || w <= 0 || h <= 0)
        return true;
    // Maps the point to a pixel of the frame: x = 8 in a slider 16 wide over a frame 8 wide reads
    // column 4. The clamp keeps points on or beyond the edge inside the frame.
    const int px = std::clamp(x * frame.getWidth() / w, 0, frame.getWidth() - 1);
    const int py = std::clamp(y * frame.getHeight() / h, 0, frame.getHeight() - 1);
    return frame.getPixelAt(px, py).getAlpha() >= kSliderHitAlpha;
}

} // namespace Brenvik::JuceBrenvikLib
