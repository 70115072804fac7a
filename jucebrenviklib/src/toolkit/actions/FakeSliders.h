#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class Slider;

// A stand-in picture of a real Slider at a position of its own, which an
// animation moves while the real slider stays where it is. Named "Fake " +
// the slider's name. Message thread only.
class FakeSlider : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeSlider(Slider& slider);
    ~FakeSlider() override;

    // The slider's frame at the position, or its fader cursor there; other
    // styles and missing pictures draw nothing.
    void DrawBackground(juce::Graphics& g) override;
    Slider* GetSlider() const;

    float mTarget = 0.0f;
    float mStart = 1.0f;
    float mPosition = 1.0f;

private:
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mSlider;
};

// A stand-in picture of a real widget, drawn with the stand-in's own alpha
// so that it can fade while the widget keeps its look. Named "Fake " + the
// widget's name. Message thread only.
class FakeComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit FakeComponent(DeclarativeUI::SmartComponent& widget);
    ~FakeComponent() override;

    void DrawBackground(juce::Graphics& g) override;
    DeclarativeUI::SmartComponent* GetWidget() const { return mWidget.getComponent(); }

private:
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mWidget;
};

} // namespace Brenvik::JuceBrenvikLib
