#pragma once

#include <cstdint>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// How far a point may wander at random: fading wedges up and down, left and
// right of a central area. Clicks go through it. Message thread only.
class RandomnessMarker : public DeclarativeUI::SmartComponent
{
public:
    explicit RandomnessMarker(const std::string& name);

    int32_t GetIndex() const { return mIndex; }
    void SetIndex(int32_t index) { mIndex = index; }
    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return mHighlighted; }
    void SetColour(juce::Colour colour);
    // The diameter, in pixels, of the central area the wedges start from.
    void SetMinimumSize(int32_t size);
    // Fractions of the marker's width and height.
    void SetHorizontalAmount(float amount);
    void SetVerticalAmount(float amount);
    float GetHorizontalAmount() const { return mHorizontalAmount; }
    float GetVerticalAmount() const { return mVerticalAmount; }

    void DrawBackground(juce::Graphics& g) override;
    // The owner places the marker; its parent's relayout leaves it.
    void UpdateChildrenBounds() override {}

private:
    int32_t mIndex = 0;
    bool mHighlighted = false;
    juce::Colour mColour{0x00000000u};
    int32_t mMinimumSize = 0;
    float mHorizontalAmount = 0.0f;
    float mVerticalAmount = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
