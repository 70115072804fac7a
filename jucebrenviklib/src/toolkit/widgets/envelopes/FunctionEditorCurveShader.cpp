#include <algorithm>
#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionEditor.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// 1/255 as the shader's colours are made.
constexpr float kCurveColourUnit = 0.003921569f;
// "point" markers are drawn by the editor, not the shader.
constexpr int32_t kCurvePointFeedback = 3;

std::array<float, 4> CurveColourOf(juce::Colour colour)
{
    return {static_cast<float>(colour.getRed()) * kCurveColourUnit,
            static_cast<float>(colour.getGreen()) * kCurveColourUnit,
            static_cast<float>(colour.getBlue()) * kCurveColourUnit,
            static_cast<float>(colour.getAlpha()) * kCurveColourUnit};
}

class ShaderProgramUniformSink : public ICurveUniformSink
{
public:
    explicit ShaderProgramUniformSink(juce::OpenGLShaderProgram& program) : mProgram(program) {}
    void SetUniform(const char* name, float value) override { mProgram.setUniform(name, value); }
    void SetUniform(const char* name, int value) override
    {
        mProgram.setUniform(name, static_cast<GLint>(value));
    }
    void SetUniform(const char* name, const std::array<float, 4>& value) override
    {
        mProgram.setUniform(name, value[0], value[1], value[2], value[3]);
    }

private:
    juce::OpenGLShaderProgram& mProgram;
};

} // namespace

FunctionCurveUniforms FunctionEditor::ComputeCurveUniforms(std::chrono::steady_clock::time_point now)
{
    // The running time starts at the first drawing.
    if (curveDrawn && now > lastCurveDrawing)
        curveTime +=
            static_cast<float>(
                std::chrono::duration_cast<std::chrono::microseconds>(now - lastCurveDrawing).count()) *
            1.0e-6f;
    lastCurveDrawing = now;
    curveDrawn = true;

    const float s = GetScale();
    FunctionCurveUniforms u;
    u.time = curveTime;
    u.looped = edgeContinuity ? 1 : 0;
    u.thickness = std::max(1.0f, 2.4f * s);
    u.glowSize = 6.0f * s;
    u.bipolar = bipolar ? 1 : 0;
    u.colour = CurveColourOf(curveColour);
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
    u.feedbackColour = CurveColourOf(feedbackColour);
    u.feedbackType = feedbackType == kCurvePointFeedback ? 0 : feedbackType;
    u.stereo = stereoFeedback ? 1 : 0;
    u.marginBottom = static_cast<float>(pointSize) * 0.43f * s;
    return u;
}

void FunctionEditor::SetCurveUniforms(ICurveUniformSink& sink, const FunctionCurveUniforms& u)
{
    sink.SetUniform("time", u.time);
    sink.SetUniform("looped", u.looped);
    sink.SetUniform("thickness", u.thickness);
    sink.SetUniform("glow_size", u.glowSize);
    sink.SetUniform("fill_under_curve", 1);
    sink.SetUniform("alpha_fill", 1);
    sink.SetUniform("bipolar", u.bipolar);
    sink.SetUniform("color", u.colour);
    sink.SetUniform("curve_feedback", u.feedback);
    sink.SetUniform("fill_feedback", u.feedback);
    sink.SetUniform("feedback_width", u.feedbackWidth);
    sink.SetUniform("feedback_x0", u.feedbackX0);
    sink.SetUniform("feedback_x1", u.feedbackX1);
    sink.SetUniform("feedback_color", u.feedbackColour);
    sink.SetUniform("feedback_type", u.feedbackType);
    sink.SetUniform("stereo", u.stereo);
    sink.SetUniform("margin_bottom", u.marginBottom);
}

void FunctionEditor::RenderOpenGLWithinParentContext(juce::OpenGLShaderProgram& program)
{
    RebuildCurveIfDirty();
    // Every batch of one drawing gets the same values.
    const FunctionCurveUniforms uniforms = ComputeCurveUniforms(std::chrono::steady_clock::now());
    // Batches overlap by the line and its glow, so that no seam shows.
    const auto gap = static_cast<int>(std::ceil(uniforms.thickness + uniforms.glowSize));
    OpenGLGraphicalUtility::DrawSegmentsWithShader(
        vertexCache.data(), vertexCount, gap,
        {static_cast<float>(getWidth()), static_cast<float>(getHeight())},
        [&uniforms](juce::OpenGLShaderProgram& shader)
        {
            ShaderProgramUniformSink sink(shader);
            SetCurveUniforms(sink, uniforms);
        },
        program);
}

} // namespace Brenvik::JuceBrenvikLib
