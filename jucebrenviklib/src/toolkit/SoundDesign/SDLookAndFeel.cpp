/*
 * Paints scroll bars, buttons and toggles in place of the JUCE defaults, working everything out
 * from the arguments and the component's own state. A scroll bar is built in layers, from the
 * white ground through slot and thumb to the outline, and each layer covers part of the one
 * before, so their order matters. The orientation only decides shapes and gradients; the filling
 * is shared. BottomInfoBar keeps an instance for its cancel button.
 */
#include "jucebrenviklib/src/toolkit/SoundDesign/SDLookAndFeel.h"

#include <algorithm>

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{

SDLookAndFeel::SDLookAndFeel() : BaseLookAndFeel("SDLookAndFeel")
{
}

float SDLookAndFeel::SlotIndent(int width, int height)
{
    // The smaller side is the bar's thickness: 16 pixels give an indent of 1, while 15 give none.
    return std::min(width, height) > 15 ? 1.0f : 0.0f;
}

void SDLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& /*bar*/, int x, int y, int width,
                                  int height, bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                  bool /*isMouseOver*/, bool /*isMouseDown*/)
{
    // Fills the whole clip region, not just the rectangle passed in.
    g.fillAll(juce::Colours::white);
    const float slotIndent = SlotIndent(width, height);
    const float thumbIndent = slotIndent + 1.0f;
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    const auto fw = static_cast<float>(width);
    const auto fh = static_cast<float>(height);

    juce::Path slot;
    juce::Path thumb;
    juce::ColourGradient slotShade;
    juce::ColourGradient thumbShade;
    if (isScrollbarVertical)
    {
        // The indent is taken off both sides, and half the remaining width as corner radius rounds
        // the ends fully. A bar 20 wide has a slot of 18 with radius 9 and a thumb of 16 with
        // radius 8.
        const float slotWidth = fw - 2.0f * slotIndent;
        slot.addRoundedRectangle(fx + slotIndent, fy + slotIndent, slotWidth, fh - 2.0f * slotIndent,
                                 slotWidth * 0.5f);
        // Without a thumb its path stays empty, which ends the drawing early further down.
        if (thumbSize > 0)
        {
            const float thumbWidth = fw - 2.0f * thumbIndent;
            // The start position already counts from the component's edge, so y is not added to
            // it.
            thumb.addRoundedRectangle(fx + thumbIndent, static_cast<float>(thumbStartPosition) + thumbIndent,
                                      thumbWidth, static_cast<float>(thumbSize) - 2.0f * thumbIndent,
                                      thumbWidth * 0.5f);
        }
        // The shade runs across the bar, not along it: at width 20 it starts 12 pixels in and is
        // strongest at the far edge.
        slotShade = juce::ColourGradient(juce::Colour(0x00000000), fx + 0.6f * fw, 0.0f,
                                         juce::Colour(0x19000000), fx + fw, 0.0f, false);
        // Runs the other way, from faint black at 60 percent of the width to nothing at the edge.
        // Before its starting point a JUCE gradient keeps the first colour.
        thumbShade = juce::ColourGradient(juce::Colour(0x10000000), fx + 0.6f * fw, 0.0f,
                                          juce::Colour(0x00000000), fx + fw, 0.0f, false);
    }
    else
    {
        // The same construction with the axes swapped: now the height gives the thickness and the
        // radius.
        const float slotHeight = fh - 2.0f * slotIndent;
        slot.addRoundedRectangle(fx + slotIndent, fy + slotIndent, fw - 2.0f * slotIndent, slotHeight,
                                 slotHeight * 0.5f);
        if (thumbSize > 0)
        {
            const float thumbHeight = fh - 2.0f * thumbIndent;
            thumb.addRoundedRectangle(static_cast<float>(thumbStartPosition) + thumbIndent, fy + thumbIndent,
                                      static_cast<float>(thumbSize) - 2.0f * thumbIndent, thumbHeight,
                                      thumbHeight * 0.5f);
        }
        slotShade = juce::ColourGradient(juce::Colour(0x00000000), 0.0f, fy + 0.6f * fh,
                                         juce::Colour(0x19000000), 0.0f, fy + fh, false);
        thumbShade = juce::ColourGradient(juce::Colour(0x10000000), 0.0f, fy + 0.6f * fh,
                                          juce::Colour(0x00000000), 0.0f, fy + fh, false);
    }

    g.setColour(juce::Colours::black);
    g.fillPath(slot);
    g.setGradientFill(slotShade);
    g.fillPath(slot);
    // The slot is complete by now; everything below belongs to the thumb.
    if (thumb.isEmpty())
        return;
    g.setColour(juce::Colours::white);
    g.fillPath(thumb);
    {
        // Restores the clip region at the end of the block. Without it the outline below would be
        // drawn round only half of the thumb.
        const juce::Graphics::ScopedSaveState saved(g);
        // Keeps the shade to the far half of the thumb. The region has the bar's full size and so
        // reaches past its edge, which does no harm because the fill is bounded by the thumb's
        // path.
        if (isScrollbarVertical)
            g.reduceClipRegion(x + width / 2, y, width, height);
        else
            g.reduceClipRegion(x, y + height / 2, width, height);
        g.setGradientFill(thumbShade);
        g.fillPath(thumb);
    }
    // Black at about 30 percent, so the thin outline softens the white thumb's edge.
    g.setColour(juce::Colour(0x4C000000));
    g.strokePath(thumb, juce::PathStrokeType(0.4f));
}

void SDLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                         const juce::Colour& backgroundColour, bool isHighlighted,
                                         bool isDown)
{
    // Half a pixel in from each side, so that a stroke one pixel wide along the edge covers whole
    // pixels: at width 100 the area runs from 0.5 to 99.5. The lower limit keeps a button without
    // size from getting a negative one.
    const juce::Rectangle<float> area(0.5f, 0.5f,
                                      std::max(0.0f, static_cast<float>(button.getWidth()) - 1.0f),
                                      std::max(0.0f, static_cast<float>(button.getHeight()) - 1.0f));
    // Keyboard focus makes the colour stronger, its absence slightly duller, and a disabled button
    // is drawn at half its opacity.
    juce::Colour colour =
        backgroundColour.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
            .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    // Pressed is tested first because the mouse is normally over a pressed button, which then
    // counts as highlighted as well.
    if (isDown)
        colour = colour.contrasting(0.2f);
    else if (isHighlighted)
        colour = colour.contrasting(0.05f);
    // The outline uses the combo box colour id, so changing that colour changes the buttons too.
    const juce::Colour outline = button.findColour(juce::ComboBox::outlineColourId);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    if (left || right)
    {
        juce::Path path;
        // Only corners on a free side are rounded, so joined buttons meet with straight edges. A
        // button joined on its left keeps round corners on the right.
        path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), 6.0f, 6.0f,
                                 !left, !right, !left, !right);
        g.setColour(colour);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.setColour(colour);
    g.fillRect(area);
    g.setColour(outline);
    g.drawRect(area, 1.0f);
}

void SDLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool /*isHighlighted*/,
                                     bool /*isDown*/)
{
    const auto side = static_cast<float>(button.getWidth());
    juce::Path triangle;
    // An equilateral triangle with its point down; the factor is half the square root of 3. Only
    // the width counts: 20 puts the point at x 10, y 17.3, and a button lower than that cuts it
    // off.
    triangle.addTriangle(0.0f, 0.0f, side, 0.0f, 0.5f * side, 0.8660254f * side);
    g.setColour(juce::Colours::white);
    g.fillPath(triangle,
               button.getToggleState() ? juce::AffineTransform::rotation(0.5f) : juce::AffineTransform());
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
