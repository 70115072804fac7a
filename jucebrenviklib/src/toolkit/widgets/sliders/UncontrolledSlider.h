#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A small bar slider bound to no parameter: it shows the value its derived
// class reports as a filled bar and changes it by vertical drags, 100 pixels
// to a unit. Unipolar sliders run from 0 to 1 and fill from the bottom (or
// the left); bipolar ones run from -1 to 1 and fill from the middle. The
// derived class reads and stores the value. Message thread only.
class IUncontrolledSlider : public DeclarativeUI::SmartComponent
{
public:
    // Value change per pixel of vertical drag.
    static constexpr float kDragStep = 0.01f;

    explicit IUncontrolledSlider(const std::string& name);
    ~IUncontrolledSlider() override;

    virtual float GetValue() = 0;
    virtual void SetValue(float value) = 0;

    void SetBipolar(bool bipolar) { mBipolar = bipolar; }
    bool IsBipolar() const { return mBipolar; }
    // Non-zero: the bar fills along the height.
    void SetVertical(int32_t vertical) { mVertical = vertical; }
    int32_t GetVertical() const { return mVertical; }
    void SetBarColour(juce::Colour colour) { mBarColour = colour; }
    juce::Colour GetBarColour() const { return mBarColour; }
    bool IsDragging() const { return mDragging; }

    // The bar's rectangle for value in a slider of width by height.
    juce::Rectangle<float> GetBarBounds(float value, float width, float height) const;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;

private:
    bool mBipolar = false;
    int32_t mVertical = 1;
    juce::Colour mBarColour{0xFFFFFFFFu};
    bool mDragging = false;
    float mDragValue = 0.0f;
    int32_t mLastPointerY = 0;
};

} // namespace Brenvik::JuceBrenvikLib
