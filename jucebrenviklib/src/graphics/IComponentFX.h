#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

// An effect drawn around a component (shadow, glow, ...), on one of three
// layers of the component's painting. A cached effect renders once into an
// image of the area's size and then draws that image. Message thread only.
class IComponentFX
{
public:
    enum Layer : int32_t
    {
        // Before the component's background.
        kLayerBeforeBackground = 0,
        // After the background, before the children.
        kLayerAfterBackground = 1,
        // Over the children.
        kLayerOverChildren = 2,
    };

    explicit IComponentFX(Layer layer, bool cached = false) : mLayer(layer), mCached(cached) {}
    virtual ~IComponentFX() = default;
    IComponentFX(const IComponentFX&) = delete;
    IComponentFX& operator=(const IComponentFX&) = delete;

    // Nothing when inactive; otherwise the effect, or its cached rendering.
    void Draw(juce::Graphics& g, juce::Rectangle<int> area);
    // The area the effect paints, in the parent's coordinates.
    virtual juce::Rectangle<int> GetBounds() const = 0;

    Layer GetLayer() const { return mLayer; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    bool IsCached() const { return mCached; }
    // Drops the cached rendering; the next drawing makes a new one.
    void ReleaseCache() { mCache = juce::Image(); }

protected:
    // The effect itself, into area of the component's coordinates.
    virtual void DrawEffect(juce::Graphics& g, juce::Rectangle<int> area) = 0;

private:
    Layer mLayer;
    bool mActive = true;
    bool mCached;
    juce::Image mCache;
};

// A component's effects, in drawing order.
using ComponentFXStack = std::vector<std::unique_ptr<IComponentFX>>;

} // namespace Brenvik::JuceBrenvikLib
