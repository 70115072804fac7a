#pragma once

#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Wraps one child and paints a glow around the child's (rounded) rectangle
// with the look and feel's glowing stroke. The glow's width follows the
// glower's height. Message thread only.
class Glower : public DeclarativeUI::SmartComponent
{
public:
    Glower(const std::string& name, float thickness, juce::Colour colour);

    // Reads the required "glow-thickness" and "glow-color".
    static Glower* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;

    // The glow's width at the current height.
    float GetGlowWidth() const;
    // The child's outline in the glower's coordinates; empty without a child.
    juce::Path GetChildOutline() const;

private:
    float mThickness;
    juce::Colour mColour;
    bool mRelativeThickness = false;
};

} // namespace Brenvik::JuceBrenvikLib
