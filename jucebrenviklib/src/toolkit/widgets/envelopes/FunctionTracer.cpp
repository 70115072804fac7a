/*
 * Turns one curve's settings into named shader uniforms and draws its vertices in batches,
 * applying the uniforms again to each batch through a small adapter around the shader program. A
 * separate clock sums the seconds between drawings for the "time" uniform. The uniform list is
 * written against an abstract sink, so it can run without an OpenGL context.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/FunctionTracer.h"

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// 1/255 as the shader's colours are made.
constexpr float kColourUnit = 0.003921569f;

// Holds a reference, so the program must outlive the sink; DrawFunctionTracerCurve builds one
// inside each callback.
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

float FunctionTracerClock::Advance(std::chrono::steady_clock::time_point now)
{
    // The first call has no earlier time to measure from and returns 0. Calls at 10 s and 10.016 s
    // return 0 and then about 0.016.
    if (mStarted && now > mLast)
        mSeconds +=
            static_cast<float>(std::chrono::duration_cast<std::chrono::microseconds>(now - mLast).count()) *
            1.0e-6f;
    mLast = now;
    mStarted = true;
    return mSeconds;
}

std::array<float, 4> FunctionTracerColour(juce::Colour colour)
{
    // Byte 128 becomes about 0.502.
    return {static_cast<float>(colour.getRed()) * kColourUnit,
            static_cast<float>(colour.getGreen()) * kColourUnit,
            static_cast<float>(colour.getBlue()) * kColourUnit,
            static_cast<float>(colour.getAlpha()) * kColourUnit};
}

void SetFunctionTracerUniforms(ICurveUniformSink& sink, const FunctionCurveUniforms& u)
{
    // The argument's type picks the overload: the int fields and the literal 1 go out as integers,
    // the arrays as four floats.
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
    // A count beyond the list would read past it.
    if (count <= 0 || vertices.size() < static_cast<size_t>(2 * count))
        return;
    // The lambda holds uniforms by reference, so it must run before this function returns. Here
    // count means pairs: 3 points need 6 floats.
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
