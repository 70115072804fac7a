#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionCurveRenderer.h"

#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

bool DrawsWithOpenGL(const DeclarativeUI::RenderContext* context)
{
    return context != nullptr && context->openGL != nullptr;
}

void FunctionCurveRenderer::Publish(FunctionCurveFrame frame)
{
    const std::lock_guard<std::mutex> lock(mFrameLock);
    mFrame = std::move(frame);
}

FunctionCurveFrame FunctionCurveRenderer::Take()
{
    const std::lock_guard<std::mutex> lock(mFrameLock);
    return mFrame;
}

void FunctionCurveRenderer::Draw(const FunctionCurveFrame& frame, juce::OpenGLShaderProgram& program)
{
    if (frame.vertexCount == 0)
        return;
    // Every batch of one drawing gets the same values.
    FunctionCurveUniforms uniforms = frame.uniforms;
    uniforms.time = mClock.Advance(std::chrono::steady_clock::now());
    // Batches overlap by the line and its glow, so that no seam shows.
    const auto gap = static_cast<int>(std::ceil(uniforms.thickness + uniforms.glowSize));
    DrawFunctionTracerCurve(program, frame.vertices, frame.vertexCount, gap, frame.size, uniforms);
}

void FunctionCurveRenderer::RenderContent(DeclarativeUI::RenderContext& context)
{
    const FunctionCurveFrame frame = Take();
    // Without a curve there is nothing under the band or the dots either.
    if (frame.vertexCount == 0)
        return;
    const float width = frame.size.x;
    const float height = frame.size.y;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glOrtho(0.0, width, 0.0, height, -width, width);
    DeclarativeUI::UseShaderProgram(context, "common/FunctionTracer");
    // A program that did not build leaves the curve out; the rest is drawn.
    if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(context))
        Draw(frame, *program);
    DeclarativeUI::UseShaderProgram(context, "common/Default");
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
