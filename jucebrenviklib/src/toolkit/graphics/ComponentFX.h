#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/IComponentFX.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowEffect.h"
#include "jucebrenviklib/src/toolkit/graphics/ShadowEffectNames.h"

namespace Brenvik::JuceBrenvikLib
{

// The shadows of the effect stack. Each draws around (or inside) an outline
// of its owner at the owner's UI scale, and drops its cached image when the
// owner's size changes. Message thread, or the render thread while an
// OpenGL-rendered ancestor paints.
class ComponentShadowFX : public IComponentFX, private juce::ComponentListener
{
public:
    ComponentShadowFX(DeclarativeUI::SmartComponent& owner, Layer layer);
    ~ComponentShadowFX() override;

    bool GetAllowApproximation() const { return mAllowApproximation; }
    void SetAllowApproximation(bool allow)
    {
        mAllowApproximation = allow;
        ReleaseCache();
    }
    DeclarativeUI::SmartComponent& GetOwner() const { return mOwner; }

protected:
    float GetOwnerScale() const;

    DeclarativeUI::SmartComponent& mOwner;
    bool mAllowApproximation = true;

private:
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
};

// A shadow cast behind the owner's outline, before its own drawing.
class ComponentDropShadow : public ComponentShadowFX
{
public:
    explicit ComponentDropShadow(DeclarativeUI::SmartComponent& owner,
                                 ShadowEffect shadow = {true, juce::Colour(0xff000000u), 0.0f, 0, 0, false});

    juce::Rectangle<int> GetBounds() const override;
    std::string GetTypeName() const override { return std::string(ShadowEffectNames::kDropShadow); }
    void CopyToImpl(IComponentFX& target) const override;
    const ShadowEffect& GetShadow() const { return mShadow; }
    void SetShadow(const ShadowEffect& shadow);

protected:
    void DrawEffect(juce::Graphics& g, juce::Rectangle<int> area) override;

private:
    ShadowEffect mShadow;
};

// A shadow inside the owner's inner outline, after its own drawing or over
// its children.
class ComponentInnerShadow : public ComponentShadowFX
{
public:
    ComponentInnerShadow(DeclarativeUI::SmartComponent& owner, Layer layer,
                         ShadowEffect shadow = {true, juce::Colour(0xff000000u), 0.0f, 0, 0, true});

    juce::Rectangle<int> GetBounds() const override;
    std::string GetTypeName() const override { return std::string(ShadowEffectNames::kInnerShadow); }
    void CopyToImpl(IComponentFX& target) const override;
    const ShadowEffect& GetShadow() const { return mShadow; }
    void SetShadow(const ShadowEffect& shadow);

protected:
    void DrawEffect(juce::Graphics& g, juce::Rectangle<int> area) override;

private:
    ShadowEffect mShadow;
};

// An inner shadow inside the outline, and the same shadow cast outward by
// the inner outline over the border between them: a bevel.
class ComponentDualInnerShadow : public ComponentShadowFX
{
public:
    ComponentDualInnerShadow(DeclarativeUI::SmartComponent& owner, Layer layer,
                             ShadowEffect shadow = {true, juce::Colour(0xff000000u), 0.0f, 0, 0, true});

    juce::Rectangle<int> GetBounds() const override;
    std::string GetTypeName() const override { return std::string(ShadowEffectNames::kDualInnerShadow); }
    void CopyToImpl(IComponentFX& target) const override;
    const ShadowEffect& GetOutlineShadow() const { return mOutlineShadow; }
    const ShadowEffect& GetInnerOutlineShadow() const { return mInnerOutlineShadow; }
    // Sets the outline's shadow; the inner outline's follows it.
    void SetShadow(const ShadowEffect& shadow);

protected:
    void DrawEffect(juce::Graphics& g, juce::Rectangle<int> area) override;

private:
    ShadowEffect mInnerOutlineShadow;
    ShadowEffect mOutlineShadow;
};

} // namespace Brenvik::JuceBrenvikLib
