#include <algorithm>
#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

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
    const float width = feedbackWidth >= 0.0f ? feedbackWidth * s : 0.1f * static_cast<float>(getWidth());
    u.feedbackWidth = std::max(width, 1.0f);
    const auto centre = [this](int32_t channel)
    {
        const auto [marker, shown] = GetFeedbackRect(channel);
        return shown ? std::floor(marker.getCentreX()) : 0.0f;
    };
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
    u.time = curveClock.Advance(now);
    return u;
}

bool FunctionEditor::DrawsCurveWithOpenGL() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr && context->openGL != nullptr;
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
        for (const int32_t channel : {1, 0})
        {
            if (channel == 0 && !stereoFeedback)
                break;
            if (const auto [marker, valid] = GetFeedbackRect(channel); valid)
                frame.dots.push_back(marker.getCentre());
        }
    }
    const std::lock_guard<std::mutex> lock(curveFrameLock);
    curveFrame = std::move(frame);
}

FunctionCurveFrame FunctionEditor::TakeCurveFrame()
{
    const std::lock_guard<std::mutex> lock(curveFrameLock);
    return curveFrame;
}

void FunctionEditor::SetCurveUniforms(ICurveUniformSink& sink, const FunctionCurveUniforms& uniforms)
{
    SetFunctionTracerUniforms(sink, uniforms);
}

void FunctionEditor::DrawCurveFrame(const FunctionCurveFrame& frame, juce::OpenGLShaderProgram& program)
{
    if (frame.vertexCount == 0)
        return;
    // Every batch of one drawing gets the same values.
    FunctionCurveUniforms uniforms = frame.uniforms;
    uniforms.time = curveClock.Advance(std::chrono::steady_clock::now());
    // Batches overlap by the line and its glow, so that no seam shows.
    const auto gap = static_cast<int>(std::ceil(uniforms.thickness + uniforms.glowSize));
    DrawFunctionTracerCurve(program, frame.vertices, frame.vertexCount, gap, frame.size, uniforms);
}

void FunctionEditor::RenderOpenGLWithinParentContext(juce::OpenGLShaderProgram& program)
{
    DrawCurveFrame(TakeCurveFrame(), program);
}

void FunctionEditor::RenderOpenGLContent()
{
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context == nullptr || juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const FunctionCurveFrame frame = TakeCurveFrame();
    // Without a curve there is nothing under the band or the dots either.
    if (frame.vertexCount == 0)
        return;
    const float width = frame.size.x;
    const float height = frame.size.y;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glOrtho(0.0, width, 0.0, height, -width, width);
    DeclarativeUI::UseShaderProgram(*context, "common/FunctionTracer");
    // A program that did not build leaves the curve out; the rest is drawn.
    if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(*context))
        DrawCurveFrame(frame, *program);
    DeclarativeUI::UseShaderProgram(*context, "common/Default");
    const juce::Rectangle<float> band = frame.rubberBand.toFloat();
    if (!band.isEmpty())
        OpenGLGraphicalUtility::FillRectangle(
            {band.getX(), height - band.getBottom(), band.getWidth(), band.getHeight()}, 0x80FFFFFFu);
    for (const juce::Point<float> dot : frame.dots)
        OpenGLGraphicalUtility::FillEllipse(frame.curveColour.getARGB(), {dot.x, height - dot.y},
                                            frame.dotRadius, frame.dotRadius);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
