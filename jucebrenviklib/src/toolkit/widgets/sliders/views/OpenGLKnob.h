#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"

namespace Brenvik::JuceBrenvikLib
{

// The look of an OpenGL knob: its accent colour ("disc_color") and whether
// its value band starts from the top ("bipolar").
struct SOpenGLSliderAttribute
{
    juce::Colour discColour{0x00000000u};
    bool bipolar = false;
};

// One arc band of the knob: colours from the inner to the outer radius; an
// outer radius of 0 makes a filled dot of the inner radius.
struct OpenGLKnobBand
{
    int segments = 0;
    juce::Colour innerColour;
    juce::Colour outerColour;
    juce::Point<float> centre;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float startAngle = 0.0f;
    float endAngle = 0.0f;
};

// Everything one frame of the knob draws, in drawing order.
struct OpenGLKnobPicture
{
    std::vector<OpenGLKnobBand> bands;
    // The learn frame around the knob.
    bool frame = false;
};

// The fraction of the travel that normalised shows: stepped when steps > 0
// over a parameter of items items, then turned round when reversed.
float OpenGLKnobTravel(float normalised, int32_t steps, int32_t items, bool reversed);
// The knob of width pixels at travel fraction travel. A learn overlay with
// alpha tints every colour halfway toward its opaque self. Angles run
// clockwise on screen from the right; the travel starts at 2π/3.
OpenGLKnobPicture MakeOpenGLKnobPicture(float width, float travel, const SOpenGLSliderAttribute& look,
                                        juce::Colour overlay, bool frame);

// A rotary knob ("opengl_knob") drawn with OpenGL: a dark disc with a gap,
// two end dots, a value band and a pointer wedge, tinted and framed in
// MIDI-learn mode. Without an OpenGL context it paints the same in
// software. The slider base owns the value and the mouse. The render
// thread reads only what the message thread stored in atomics.
class OpenGLSlider : public ISlider, public SOpenGLSliderAttribute
{
public:
    OpenGLSlider(const std::string& name, const ISliderAttribute& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<uint32_t>& paramIds);

    // "disc_color", "bipolar" and "steps" (0: continuous). Throws the
    // expression evaluator's and the colour reader's errors.
    void SetSpecificAttributes(const XmlNode* node, DeclarativeUI::SShared& shared) override;
    std::string_view GetViewName() const override { return "opengl_knob"; }
    bool IsBipolar() override { return bipolar; }
    bool IsRenderedWithOpenGL() const override { return true; }

    void ParamChanged(uint32_t paramId) override;
    void UpdateBeforePaint() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;

    int32_t GetSteps() const { return mSteps; }
    // What the next frame draws.
    OpenGLKnobPicture GetPicture() const;

private:
    // Stores what the render thread draws: the travel, the overlay and the
    // learn frame.
    void StoreDrawnState();

    int32_t mSteps = 0;
    std::atomic<float> mTravel{0.0f};
    std::atomic<uint32_t> mOverlay{0};
    std::atomic<bool> mFrame{false};
};

} // namespace Brenvik::JuceBrenvikLib
