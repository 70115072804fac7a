/*
 * Draws an effect directly, or through an image kept until the area's size changes or the cache is
 * released.
 */
#include "jucebrenviklib/src/toolkit/graphics/IComponentFX.h"

namespace Brenvik::JuceBrenvikLib
{

void IComponentFX::Draw(juce::Graphics& g, juce::Rectangle<int> area)
{
    if (!mActive)
        return;
    if (!mCached)
    {
        DrawEffect(g, area);
        return;
    }
    if (area.isEmpty())
        return;
    // Only the size is compared, so a moved area reuses the image.
    if (!mCache.isValid() || mCache.getBounds() != area.withZeroOrigin())
    {
        mCache = juce::Image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Graphics cacheGraphics(mCache);
        // Lets DrawEffect keep using component coordinates: an area at (5, 7) lands at the image's
        // (0, 0).
        cacheGraphics.setOrigin(-area.getPosition());
        DrawEffect(cacheGraphics, area);
    }
    // Images are drawn at the graphics' current opacity.
    juce::Graphics::ScopedSaveState state(g);
    g.setOpacity(1.0f);
    g.drawImageAt(mCache, area.getX(), area.getY());
}

} // namespace Brenvik::JuceBrenvikLib
