#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionTracer.h"

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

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

void SetFunctionTracerUniforms(ICurveUniformSink& sink, const FunctionCurveUniforms& u)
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

void DrawFunctionTracerCurve(juce::OpenGLShaderProgram& program, const std::vector<float>& vertices,
                             int32_t count, int gap, juce::Point<float> size,
                             const FunctionCurveUniforms& uniforms)
{
    // The batches read 128 floats past any vertex: the list ends in zeros.
    if (count <= 0 || vertices.size() < static_cast<size_t>(2 * count))
        return;
    OpenGLGraphicalUtility::DrawSegmentsWithShader(
        vertices.data(), count, gap, size,
        [&uniforms](juce::OpenGLShaderProgram& shader)
        {
            ShaderProgramUniformSink sink(shader);
            SetFunctionTracerUniforms(sink, uniforms);
        },
        program);
}

} // namespace Brenvik::JuceBrenvikLib
