#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"

namespace Brenvik::JuceBrenvikLib
{

class BasicShared;

namespace DeclarativeUI
{
class SmartComponent;
class SShared;
} // namespace DeclarativeUI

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
    void SetLayer(Layer layer) { mLayer = layer; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    bool IsCached() const { return mCached; }
    void SetCached(bool cached)
    {
        mCached = cached;
        ReleaseCache();
    }
    bool HasCache() const { return mCache.isValid(); }
    // The name view XML gives the effect ("drop-shadow", ...); empty for
    // effects that view XML cannot declare.
    virtual std::string GetTypeName() const { return {}; }
    // Copies the settings of the effect's own class into target, which was
    // made for the same type name.
    virtual void CopyToImpl(IComponentFX& /*target*/) const {}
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
class ComponentFXStack : public std::vector<std::unique_ptr<IComponentFX>>
{
public:
    using std::vector<std::unique_ptr<IComponentFX>>::vector;

    // The effects "fx1", "fx2", ... of node for owner, up to the first
    // absent or empty one; empty without "fx1". Throws CException for an
    // unknown effect type or a bad setting.
    static ComponentFXStack CreateFromXML(DeclarativeUI::SmartComponent& owner, const XmlNode* node,
                                          const XmlNode* styleNode, const BasicShared& shared);
    // Appends copies of the effects of stack to target's effects; effects of
    // an unknown type are logged and left out.
    static void CopyTo(const ComponentFXStack& stack, DeclarativeUI::SmartComponent& target);
};

} // namespace Brenvik::JuceBrenvikLib
