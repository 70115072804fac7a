/*
 * Turns the function editor's state into what the curve shader needs, split between two threads.
 * On the message thread PublishCurveFrame rebuilds the vertices if they are dirty, gathers the
 * uniforms through CurveUniforms and hands both to curveRenderer as one frame. On the render
 * thread RenderOpenGLContent draws through curveRenderer and reads no points or colours from the
 * editor itself. ComputeCurveUniforms gives the same uniforms with the running time added.
 */
#include <algorithm>
#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// "point" markers are drawn by the editor, not the shader.
constexpr int32_t kCurvePointFeedback = 3;

} // namespace

FunctionCurveUniforms FunctionEditor::CurveUniforms() const
{
    const float s = GetScale();
    FunctionCurveUniforms u;
    u.looped = edgeContinuity ? 1 : 0;
    u.thickness = std::max(1.0f, 2.4f * s);
    u.glowSize = 6.0f * s;
    u.bipolar = bipolar ? 1 : 0;
    u.colour = FunctionTracerColour(curveColour);
    u.feedback = feedbackSegment[0] != 0 ? 1 : 0;
    // A set width follows the scale, while a negative one takes a tenth of the editor's width, so
    // 440 pixels give 44. The next line raises anything smaller to one pixel.
    const float width = feedbackWidth >= 0.0f ? feedbackWidth * s : 0.1f * static_cast<float>(getWidth());
    u.feedbackWidth = std::max(width, 1.0f);
    const auto centre = [this](int32_t channel)
    {
        const auto [marker, shown] = GetFeedbackRect(channel);
        return shown ? std::floor(marker.getCentreX()) : 0.0f;
    };
    // Channel 1 is the first playhead and feeds X0; channel 0 feeds X1, which stays 0 without
    // stereo.
    u.feedbackX0 = centre(1);
    u.feedbackX1 = stereoFeedback ? centre(0) : 0.0f;
    u.feedbackColour = FunctionTracerColour(feedbackColour);
    u.feedbackType = feedbackType == kCurvePointFeedback ? 0 : feedbackType;
    u.stereo = stereoFeedback ? 1 : 0;
    u.marginBottom = static_cast<float>(pointSize) * 0.43f * s;
    return u;
}

FunctionCurveUniforms FunctionEditor::ComputeCurveUniforms(std::chrono::steady_clock::time_point now)
{
    FunctionCurveUniforms u = CurveUniforms();
    u.time = curveRenderer.AdvanceClock(now);
    return u;
}

void FunctionEditor::PublishCurveFrame()
{
    RebuildCurveIfDirty();
    FunctionCurveFrame frame;
    frame.vertices = vertexCache;
    frame.vertexCount = vertexCount;
    frame.uniforms = CurveUniforms();
    frame.size = {static_cast<float>(getWidth()), static_cast<float>(getHeight())};
    frame.rubberBand = rubberBand;
    frame.curveColour = curveColour;
    if (feedbackType == kCurvePointFeedback)
    {
        frame.dotRadius = static_cast<float>(feedbackPointSize) * 0.5f * GetScale();
        // Channel 1 comes first because it is also drawn in mono, where the loop ends before
        // channel 0.
        for (const int32_t channel : {1, 0})
        {
            if (channel == 0 && !stereoFeedback)
                break;
            if (const auto [marker, valid] = GetFeedbackRect(channel); valid)
                frame.dots.push_back(marker.getCentre());
        }
    }
    curveRenderer.Publish(std::move(frame));
}

void FunctionEditor::RenderOpenGLContent()
{
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    curveRenderer.RenderContent(*context);
}

} // namespace Brenvik::JuceBrenvikLib
