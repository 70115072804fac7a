/*
 * Paints a button's background from its state (focus, enabled, pressed, hovered) and squares the
 * corners on the sides where it joins a neighbour.
 */
#include "jucebrenviklib/src/toolkit/Tutorials/TELookAndFeel.h"

#include <algorithm>

namespace Brenvik::JuceBrenvikLib::RoziDevivi
{

void TELookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button,
                                         const juce::Colour& background, bool highlighted, bool down)
{
    // The half-pixel inset lets a stroke one pixel wide, centred on the path, fill whole pixels: a
    // width of 80 gives a path from 0.5 to 79.5. The clamp keeps a button of zero size from
    // getting a negative one.
    const juce::Rectangle<float> bounds(0.5f, 0.5f,
                                        std::max(0.0f, static_cast<float>(button.getWidth()) - 1.0f),
                                        std::max(0.0f, static_cast<float>(button.getHeight()) - 1.0f));
    constexpr float kCorner = 6.0f;
    juce::Colour base = background.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                            .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (down)
        base = base.contrasting(0.2f);
    else if (highlighted)
        base = base.contrasting(0.05f);
    const int outlineId = juce::ComboBox::outlineColourId;
    // An outline colour set on the button itself wins over the one of its look and feel.
    const juce::Colour outline = button.isColourSpecified(outlineId)
                                     ? button.findColour(outlineId)
                                     : button.getLookAndFeel().findColour(outlineId);
    const bool left = button.isConnectedOnLeft();
    const bool right = button.isConnectedOnRight();
    if (left || right)
    {
        juce::Path path;
        // The flags run top left, top right, bottom left, bottom right, so a button connected on
        // its left is rounded on the right.
        path.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), kCorner,
                                 kCorner, !left, !right, !left, !right);
        g.setColour(base);
        g.fillPath(path);
        g.setColour(outline);
        g.strokePath(path, juce::PathStrokeType(1.0f));
        return;
    }
    g.setColour(base);
    g.fillRect(bounds);
    g.setColour(outline);
    g.drawRect(bounds, 1.0f);
}

} // namespace Brenvik::JuceBrenvikLib::RoziDevivi
