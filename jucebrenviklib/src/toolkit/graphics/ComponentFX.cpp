/*
 * Builds, paints and copies the shadows attached to a component. CreateFromXML turns numbered
 * "fxN" attributes into effects, which hold a reference to their owner and listen for its resizes
 * so that a cached image of the old size is dropped. To paint, an effect reads the owner's current
 * outline and UI scale and hands them to ShadowEffect, which does the drawing. CopyTo rebuilds
 * effects for another component by type name, then lets CopyToImpl carry the shadow settings over.
 * A new effect type that XML can declare and CopyTo can copy needs a branch in both.
 */
#include "jucebrenviklib/src/toolkit/graphics/ComponentFX.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowEffectNames.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Log readers match the places these lines name, which do not follow the
// source files.
constexpr int kCopyDropShadowLine = 143;
constexpr int kCopyInnerShadowLine = 195;
constexpr int kCopyDualInnerShadowLine = 263;

// Copies a shadow's settings into target when it is a shadow of the same
// class; logs and leaves it alone otherwise.
template <typename Effect>
void CopyShadowFX(IComponentFX& target, const char* name, int logLine, const ShadowEffect& shadow,
                  bool allowApproximation)
{
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so a wrong
    // target ends in a log line.
    auto* same = dynamic_cast<Effect*>(&target);
    if (same == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, "IComponentFX:", logLine, " [CopyToImpl] Trying to copy an ", name,
                    " into a component FX that is not a ", name, ".");
        return;
    }
    // SetShadow goes first through the concrete class, which sets the inner flag its own way
    // whatever the source held.
    same->SetShadow(shadow);
    same->SetAllowApproximation(allowApproximation);
}

IComponentFX::Layer ComponentFXInnerLayer(bool overChildren)
{
    return overChildren ? IComponentFX::kLayerOverChildren : IComponentFX::kLayerAfterBackground;
}

} // namespace

// ---- Shadows ----

ComponentShadowFX::ComponentShadowFX(DeclarativeUI::SmartComponent& owner, Layer layer)
    : IComponentFX(layer, true), mOwner(owner)
{
    // Paired with the removal in the destructor. Both go through the mOwner reference, so the
    // owner has to outlive the effect.
    mOwner.addComponentListener(this);
}

ComponentShadowFX::~ComponentShadowFX()
{
    mOwner.removeComponentListener(this);
}

float ComponentShadowFX::GetOwnerScale() const
{
    return mOwner.GetScale();
}

void ComponentShadowFX::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // The effect paints in the owner's coordinates: a move changes nothing.
    if (wasResized && IsCached())
        ReleaseCache();
}

ComponentDropShadow::ComponentDropShadow(DeclarativeUI::SmartComponent& owner, ShadowEffect shadow)
    : ComponentShadowFX(owner, kLayerBeforeBackground), mShadow(shadow)
{
    // The flag is forced because the caller's value may say inner, which would draw the shadow on
    // the wrong side of the outline.
    mShadow.inner = false;
}

void ComponentDropShadow::SetShadow(const ShadowEffect& shadow)
{
    mShadow = shadow;
    mShadow.inner = false;
    // The cached image was painted with the old settings and would otherwise go on being shown.
    ReleaseCache();
}

// The owner's box, moved by the scaled offset and grown by the scaled radius on every side. At
// scale 1.5 an owner at (10, 20) sized 30 x 40, with radius 4 and offset (2, 3), gets r = 6 and a
// pixel offset of (3, 4), so the result is (7, 18) sized 42 x 52.
juce::Rectangle<int> ComponentDropShadow::GetBounds() const
{
    const float s = GetOwnerScale();
    const float scaled = mShadow.radius * s;
    // A radius that comes to no pixels must not grow the box: 0.2 at scale 1.5 is 0.3, and r stays
    // 0.
    const int r = mShadow.GetPixelRadius(s) > 0 ? static_cast<int>(std::lround(scaled)) : 0;
    const juce::Point<int> offset = mShadow.GetPixelOffset(s);
    const juce::Rectangle<int> owner = mOwner.getBounds();
    return {owner.getX() + offset.x - r, owner.getY() + offset.y - r, std::max(0, owner.getWidth() + 2 * r),
            std::max(0, owner.getHeight() + 2 * r)};
}

void ComponentDropShadow::DrawEffect(juce::Graphics& g, juce::Rectangle<int>)
{
    // The outline and the scale are fetched at draw time, not stored, so a fresh drawing uses
    // their current values.
    mShadow.Draw(g, mOwner.GetComponentOutline(), GetOwnerScale(), mAllowApproximation);
}

void ComponentDropShadow::CopyToImpl(IComponentFX& target) const
{
    CopyShadowFX<ComponentDropShadow>(target, "ComponentDropShadow", kCopyDropShadowLine, mShadow,
                                      mAllowApproximation);
}

ComponentInnerShadow::ComponentInnerShadow(DeclarativeUI::SmartComponent& owner, Layer layer,
                                           ShadowEffect shadow)
    : ComponentShadowFX(owner, layer), mShadow(shadow)
{
    mShadow.inner = true;
}

void ComponentInnerShadow::SetShadow(const ShadowEffect& shadow)
{
    mShadow = shadow;
    mShadow.inner = true;
    ReleaseCache();
}

juce::Rectangle<int> ComponentInnerShadow::GetBounds() const
{
    // Unlike a drop shadow, this one stays within the owner, so neither radius nor offset enlarges
    // the box.
    return mOwner.getBounds();
}

void ComponentInnerShadow::DrawEffect(juce::Graphics& g, juce::Rectangle<int>)
{
    // The inner outline is used here, so the shadow starts inside the border and not at the
    // component's edge.
    mShadow.Draw(g, mOwner.GetComponentInnerOutline(), GetOwnerScale(), mAllowApproximation);
}

void ComponentInnerShadow::CopyToImpl(IComponentFX& target) const
{
    CopyShadowFX<ComponentInnerShadow>(target, "ComponentInnerShadow", kCopyInnerShadowLine, mShadow,
                                       mAllowApproximation);
}

ComponentDualInnerShadow::ComponentDualInnerShadow(DeclarativeUI::SmartComponent& owner, Layer layer,
                                                   ShadowEffect shadow)
    : ComponentShadowFX(owner, layer)
{
    // Going through SetShadow keeps the derivation of the two shadows from one setting in a single
    // place.
    SetShadow(shadow);
}

void ComponentDualInnerShadow::SetShadow(const ShadowEffect& shadow)
{
    mOutlineShadow = shadow;
    mOutlineShadow.inner = true;
    // Same colour, radius and offsets as the outline's shadow, but with inner false, so the inner
    // outline casts it outward onto the border.
    mInnerOutlineShadow = {true, shadow.colour, shadow.radius, shadow.offsetX, shadow.offsetY, false};
    ReleaseCache();
}

juce::Rectangle<int> ComponentDualInnerShadow::GetBounds() const
{
    return mOwner.getBounds();
}

// Paints in two passes: first the shadow falling inward from the outline, then the one cast
// outward by the inner outline, clipped to the ring between the two.
void ComponentDualInnerShadow::DrawEffect(juce::Graphics& g, juce::Rectangle<int>)
{
    const float s = GetOwnerScale();
    const ComponentShape outline = mOwner.GetComponentOutline();
    mOutlineShadow.Draw(g, outline, s, mAllowApproximation);
    const ComponentShape innerOutline = mOwner.GetComponentInnerOutline();
    const juce::Path inside = ComponentShape::ToPath(innerOutline);
    const juce::Path outside = ComponentShape::ToPath(outline);
    // Without both paths there is no ring to clip to. The first pass has been drawn by then and
    // stays.
    if (inside.isEmpty() || outside.isEmpty())
        return;
    // The outward shadow stays on the border: never over the inside, never
    // beyond the outline.
    juce::Graphics::ScopedSaveState state(g);
    // The two clips intersect: the first keeps what lies within the outline, the second removes
    // the inside, and the border is left. The saved state restores the caller's clip on return.
    g.reduceClipRegion(outside);
    g.reduceClipRegion(ShadowEffect::OutsideOf(inside, outside.getBounds().expanded(1.0f)));
    mInnerOutlineShadow.Draw(g, innerOutline, s, mAllowApproximation);
}

void ComponentDualInnerShadow::CopyToImpl(IComponentFX& target) const
{
    // Passing the outline's shadow is enough, since the target's SetShadow derives the second one
    // from it.
    CopyShadowFX<ComponentDualInnerShadow>(target, "ComponentDualInnerShadow", kCopyDualInnerShadowLine,
                                           mOutlineShadow, mAllowApproximation);
}

// ---- The stack ----

ComponentFXStack ComponentFXStack::CreateFromXML(DeclarativeUI::SmartComponent& owner, const XmlNode* node,
                                                 const XmlNode* styleNode, const BasicShared& shared)
{
    ComponentFXStack stack;
    const NumericConstants& constants = shared.GetNumericConstants();
    // Numbering starts at 1 and has no upper limit; the loop ends at the first number whose type
    // is absent or empty.
    for (int n = 1;; ++n)
    {
        const std::string prefix = "fx" + std::to_string(n);
        const std::string type = XMLUtils::GetAttributeWithConstants(shared, prefix, "", node, styleNode);
        if (type.empty())
            break;
        const std::string p = prefix + "-";
        const auto readBool = [&](std::string_view name, bool fallback)
        { return XMLUtils::GetAttributeBool(p + std::string(name), node, styleNode, fallback, constants); };
        // A number: any value but 0 puts the inner shadow over the children.
        const auto readOverChildren = [&](std::string_view name)
        {
            // A missing attribute falls back to 0, which selects the layer after the background.
            return XMLUtils::GetOptionalAttributeWithMax<int32_t>(p + std::string(name), node, styleNode, 0,
                                                                  constants,
                                                                  std::numeric_limits<int32_t>::max()) != 0;
        };
        const auto readShadow = [&](std::string_view kind, bool inner)
        {
            // These values stand for whatever the XML leaves out: opaque black, no blur and no
            // offset.
            ShadowEffect shadow{true, juce::Colour(0xff000000u), 0.0f, 0, 0, inner};
            ShadowEffect::InitFromXML(shadow, node, styleNode, shared, p + std::string(kind));
            // A declared effect is always on; "fxN-on" switches it.
            shadow.enabled = true;
            return shadow;
        };
        std::unique_ptr<ComponentShadowFX> effect;
        if (type == ShadowEffectNames::kDropShadow)
        {
            // No layer is read for a drop shadow, because its constructor fixes it before the
            // background.
            effect = std::make_unique<ComponentDropShadow>(owner,
                                                           readShadow(ShadowEffectNames::kDropPrefix, false));
            effect->SetAllowApproximation(readBool(ShadowEffectNames::kDropShadowAllowApproximation, true));
        }
        else if (type == ShadowEffectNames::kInnerShadow)
        {
            const ShadowEffect shadow = readShadow(ShadowEffectNames::kInnerPrefix, true);
            effect = std::make_unique<ComponentInnerShadow>(
                owner, ComponentFXInnerLayer(readOverChildren(ShadowEffectNames::kInnerShadowOverChildren)),
                shadow);
            effect->SetAllowApproximation(readBool(ShadowEffectNames::kInnerShadowAllowApproximation, true));
        }
        else if (type == ShadowEffectNames::kDualInnerShadow)
        {
            const ShadowEffect shadow = readShadow(ShadowEffectNames::kDualInnerPrefix, true);
            effect = std::make_unique<ComponentDualInnerShadow>(
                owner,
                ComponentFXInnerLayer(readOverChildren(ShadowEffectNames::kDualInnerShadowOverChildren)),
                shadow);
            effect->SetAllowApproximation(
                readBool(ShadowEffectNames::kDualInnerShadowAllowApproximation, true));
        }
        else
        {
            // The exception abandons the whole stack. Effects built so far are freed with it, and
            // the code below can rely on effect being set.
            BRENVIK_THROW("[ComponentFXStack] Unknown fx type : " + type);
        }
        // These two switches are common to all three types and are on unless declared otherwise.
        effect->SetCached(readBool(ShadowEffectNames::kUseCache, true));
        effect->SetActive(readBool(ShadowEffectNames::kOn, true));
        stack.push_back(std::move(effect));
    }
    return stack;
}

// Appends to the target's effects without removing those it has. Cached images are not carried
// over; the copies paint their own.
void ComponentFXStack::CopyTo(const ComponentFXStack& stack, DeclarativeUI::SmartComponent& target)
{
    for (const std::unique_ptr<IComponentFX>& source : stack)
    {
        if (source == nullptr)
            continue;
        const std::string type = source->GetTypeName();
        std::unique_ptr<IComponentFX> copy;
        // The copies start with a default shadow and, for the inner kinds, a provisional layer.
        // The real values are set below.
        if (type == ShadowEffectNames::kDropShadow)
            copy = std::make_unique<ComponentDropShadow>(target);
        else if (type == ShadowEffectNames::kInnerShadow)
            copy = std::make_unique<ComponentInnerShadow>(target, IComponentFX::kLayerAfterBackground);
        else if (type == ShadowEffectNames::kDualInnerShadow)
            copy = std::make_unique<ComponentDualInnerShadow>(target, IComponentFX::kLayerAfterBackground);
        // An unmatched type costs just that effect: it is logged and the loop goes on with the
        // next.
        if (copy == nullptr)
        {
            BRENVIK_LOG("gui", kLogError,
                        "ComponentFXStack:77 [CopyTo] Trying to copy unknown FX type :", type,
                        ". Maybe you forgot to add it to the ComponentFXStack::CopyTo() method.");
            continue;
        }
        copy->SetLayer(source->GetLayer());
        copy->SetCached(source->IsCached());
        copy->SetActive(source->IsActive());
        // The copy was created from the source's type name, so the class check in CopyShadowFX
        // finds the class it expects.
        source->CopyToImpl(*copy);
        // Ownership passes to the target here, after the settings are complete.
        target.AddComponentFX(std::move(copy));
    }
}

} // namespace Brenvik::JuceBrenvikLib
