#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include <juce_graphics/juce_graphics.h>

namespace juce
{
class OpenGLShaderProgram;
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{

// The curve program "common/FunctionTracer", shared by the function editor,
// the LFO screen and the ADSR envelope: what it is handed and how a curve
// goes through it.

// What the curve shader is handed for one drawing, besides the segments.
struct FunctionCurveUniforms
{
    // Seconds since the editor's first drawing.
    float time = 0.0f;
    int looped = 0;
    float thickness = 0.0f;
    float glowSize = 0.0f;
    int bipolar = 0;
    // Red, green, blue, alpha in 0..1.
    std::array<float, 4> colour{};
    int feedback = 0;
    float feedbackWidth = 0.0f;
    float feedbackX0 = 0.0f;
    float feedbackX1 = 0.0f;
    std::array<float, 4> feedbackColour{};
    int feedbackType = 0;
    int stereo = 0;
    float marginBottom = 0.0f;
};

// The program's "time": the seconds between drawings, in whole
// microseconds, summed from the first drawing on; it never goes back.
class FunctionTracerClock
{
public:
    float Advance(std::chrono::steady_clock::time_point now);

private:
    float mSeconds = 0.0f;
    std::chrono::steady_clock::time_point mLast{};
    bool mStarted = false;
};

// Where the curve's uniforms go: the shader program, or a test's record.
class ICurveUniformSink
{
public:
    virtual ~ICurveUniformSink() = default;
    virtual void SetUniform(const char* name, float value) = 0;
    virtual void SetUniform(const char* name, int value) = 0;
    virtual void SetUniform(const char* name, const std::array<float, 4>& value) = 0;
};

// A colour as the program takes it: red, green, blue, alpha, each byte / 255.
std::array<float, 4> FunctionTracerColour(juce::Colour colour);
// Sets the uniforms by name, in the program's order.
void SetFunctionTracerUniforms(ICurveUniformSink& sink, const FunctionCurveUniforms& uniforms);
// Draws the first count (x, y) pairs of vertices, y upwards, through program over (0, 0)-size in batches that
// overlap by gap pixels, each batch with uniforms. Render thread, program in use.
void DrawFunctionTracerCurve(juce::OpenGLShaderProgram& program, const std::vector<float>& vertices,
                             int32_t count, int gap, juce::Point<float> size,
                             const FunctionCurveUniforms& uniforms);

} // namespace Brenvik::JuceBrenvikLib
