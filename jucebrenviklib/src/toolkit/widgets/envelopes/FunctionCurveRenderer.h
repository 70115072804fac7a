#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionTracer.h"

namespace juce
{
class OpenGLShaderProgram;
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{

namespace DeclarativeUI
{
struct RenderContext;
} // namespace DeclarativeUI

// One OpenGL drawing of the curve, made on the message thread where the
// points live and taken by the render thread.
struct FunctionCurveFrame
{
    std::vector<float> vertices;
    int32_t vertexCount = 0;
    // The running time is the render thread's own.
    FunctionCurveUniforms uniforms;
    juce::Point<float> size;
    juce::Rectangle<int> rubberBand;
    // The "point" playheads: centres in editor pixels, y down.
    std::vector<juce::Point<float>> dots;
    float dotRadius = 0.0f;
    juce::Colour curveColour;
};

// The function editor's OpenGL drawing: the frame the message thread hands
// over, the running time of the curve program, and the pass that draws the
// frame on the render thread.
class FunctionCurveRenderer
{
public:
    // Message thread.
    void Publish(FunctionCurveFrame frame);
    // The frame last published. Render thread.
    FunctionCurveFrame Take();
    // The program's running time at now; it never goes back.
    float AdvanceClock(std::chrono::steady_clock::time_point now) { return mClock.Advance(now); }
    // Draws the curve of frame through program, whose context is current:
    // the segments in batches, each batch with the drawing's uniforms.
    // Render thread.
    void Draw(const FunctionCurveFrame& frame, juce::OpenGLShaderProgram& program);
    // Draws the published frame through program. Render thread.
    void Render(juce::OpenGLShaderProgram& program) { Draw(Take(), program); }
    // The OpenGL pass of the published frame: the curve through
    // "common/FunctionTracer", then the rubber band and the playhead dots.
    // Render thread, an OpenGL context current.
    void RenderContent(DeclarativeUI::RenderContext& context);

private:
    FunctionTracerClock mClock;
    std::mutex mFrameLock;
    FunctionCurveFrame mFrame;
};

// Whether a widget under context draws through OpenGL rather than in
// software.
bool DrawsWithOpenGL(const DeclarativeUI::RenderContext* context);

} // namespace Brenvik::JuceBrenvikLib
