/*
 * Draws the oscilloscope's trace through OpenGL as three pairs of gradient bands laid over one
 * another. DisplayValuesChanged hands the resampled values to the render thread through mTrace,
 * and RenderOpenGLContent copies them out under the same mutex, so the lock is held just for the
 * copies. BuildGlowLines turns the copy into point lines, and DrawGlowBand fills the strip between
 * an outer and an inner one. Fetching, triggering and resampling stay in the base class.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/OpenGLOscilloscope.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

// The bands from the outer line to the inner one: colours ARGB.
struct GlowBand
{
    // Pointers to members let the table in RenderOpenGLContent name lines without copying their
    // vectors.
    const OpenGLOscilloscope::GlowLines::Line OpenGLOscilloscope::GlowLines::*outer;
    uint32_t outerColour;
    const OpenGLOscilloscope::GlowLines::Line OpenGLOscilloscope::GlowLines::*inner;
    uint32_t innerColour;
};

void SetColour(uint32_t argb)
{
    // Alpha sits in the top byte but goes last: 0x3346FFC6 gives red 0.27, green 1.0, blue 0.78
    // and alpha 0.2.
    glColor4f(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
              static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
              static_cast<float>(argb >> 24) / 255.0f);
}

void DrawGlowBand(const OpenGLOscilloscope::GlowLines::Line& a, uint32_t colourA,
                  const OpenGLOscilloscope::GlowLines::Line& b, uint32_t colourB)
{
    // Points are paired by index, so both lines need the same length. A single point makes no
    // quad, as with the trace of a widget under three columns wide.
    if (a.size() != b.size() || a.size() < 2)
        return;
    glBegin(GL_QUADS);
    for (size_t k = 0; k + 1 < a.size(); ++k)
    {
        // The corners go round the quad, back along a and forward along b; another order could
        // cross its edges. The colour is current state, so it is set before the two vertices it
        // applies to.
        SetColour(colourA);
        glVertex2f(a[k + 1].x, a[k + 1].y);
        glVertex2f(a[k].x, a[k].y);
        SetColour(colourB);
        glVertex2f(b[k].x, b[k].y);
        glVertex2f(b[k + 1].x, b[k + 1].y);
    }
    glEnd();
}

} // namespace

OpenGLOscilloscope::OpenGLOscilloscope(const std::string& name,
                                       DeclarativeUI::IParameterControllerGenerator* generator,
                                       uint32_t streamParamId, uint32_t frequenciesParamId)
    : Oscilloscope(name, generator, streamParamId, frequenciesParamId)
{
    mRenderedWithOpenGL = true;
}

OpenGLOscilloscope* OpenGLOscilloscope::Create(const XmlNode* node, const std::string& name,
                                               DeclarativeUI::SShared& shared)
{
    const auto [stream, frequencies] = ReadParameters(node, name, shared);
    // The unique_ptr frees the widget if reading the attributes throws; after release the caller
    // owns it.
    auto scope = std::make_unique<OpenGLOscilloscope>(name, shared.mGenerator, stream, frequencies);
    scope->ReadAttributes(node, shared);
    return scope.release();
}

void OpenGLOscilloscope::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
}

void OpenGLOscilloscope::DisplayValuesChanged()
{
    {
        const std::lock_guard<std::mutex> lock(mTraceMutex);
        mTrace = mDisplayValues;
    }
    TriggerOpenGLRepaint();
}

OpenGLOscilloscope::GlowLines OpenGLOscilloscope::BuildGlowLines(const std::vector<float>& values, float zoom,
                                                                 int width, int height, float scale)
{
    GlowLines lines;
    const auto p = static_cast<float>(height / 2);
    // Half the core's thickness: 3.4 at scale 1, with the floor of 1.5 taking over below a scale
    // of about 0.44.
    const float l = std::max(3.4f * scale, 1.5f);
    const auto at = [&](int i)
    {
        // Columns past the end of the values, and values that are not finite, lie on the centre
        // line.
        const float v =
            static_cast<size_t>(i) < values.size() && std::isfinite(values[static_cast<size_t>(i)])
                ? values[static_cast<size_t>(i)]
                : 0.0f;
        return v * zoom * p + p;
    };
    lines.trace.push_back({0.0f, p});
    lines.glowTop.push_back({0.0f, 1.1f * p});
    lines.glowBottom.push_back({0.0f, 0.9f * p});
    lines.coreTop.push_back({0.0f, p + l});
    lines.coreBottom.push_back({0.0f, p - l});
    lines.hazeTop.push_back({0.0f, 1.3f * p});
    lines.hazeBottom.push_back({0.0f, 0.7f * p});
    lines.hazeCentre.push_back({0.0f, p});
    float high = p;
    float low = p;
    const auto last = static_cast<float>(width - 1);
    if (width >= 3)
    {
        // Narrow widgets sample the haze at every column.
        const int block = std::max(1, width / 15);
        for (int i = 1; i <= width - 2; ++i)
        {
            const float a = at(i);
            // The slope to the next column gives the unit normal n, (0, 1) on a flat stretch, so
            // the core keeps its thickness where the trace is steep. The glow is shifted
            // vertically instead.
            const float m = (at(i + 1) - p) - (a - p);
            const float norm = std::sqrt(1.0f + m * m);
            const juce::Point<float> n(-m / norm, 1.0f / norm);
            const juce::Point<float> point(static_cast<float>(i), a);
            lines.trace.push_back(point);
            lines.glowTop.push_back({point.x, a + 0.1f * p});
            lines.glowBottom.push_back({point.x, a - 0.1f * p});
            lines.coreTop.push_back(point + n * l);
            lines.coreBottom.push_back(point - n * l);
            high = std::max(high, a);
            low = std::min(low, a);
            if (i % block == block - 1)
            {
                // At width 400 a block is 26 columns: the first closes at i = 25 and its point
                // goes to column 12, near its middle.
                const int c = i - width / 30;
                lines.hazeTop.push_back({static_cast<float>(c), high + 0.3f * p});
                lines.hazeBottom.push_back({static_cast<float>(c), low - 0.3f * p});
                lines.hazeCentre.push_back({static_cast<float>(c), at(c)});
                // The next block starts from this column's height, not from the centre, so it
                // follows its own extremes.
                high = a;
                low = a;
            }
        }
        lines.hazeTop.push_back({last, high + 0.3f * p});
        lines.hazeBottom.push_back({last, low - 0.3f * p});
        lines.hazeCentre.push_back({last, (high + low) / 2.0f});
    }
    else
    {
        lines.hazeTop.push_back({last, 1.3f * p});
        lines.hazeBottom.push_back({last, 0.7f * p});
        lines.hazeCentre.push_back({last, p});
    }
    return lines;
}

void OpenGLOscilloscope::RenderOpenGLContent()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    std::vector<float> trace;
    {
        const std::lock_guard<std::mutex> lock(mTraceMutex);
        trace = mTrace;
    }
    const int width = getWidth();
    const int height = getHeight();
    // Just after a resize the copy and the width may disagree; missing columns read as 0 and
    // surplus ones are ignored.
    const GlowLines lines = BuildGlowLines(trace, mZoom, width, height, GetScale());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // glOrtho multiplies the current matrix, hence the push and pop around the drawing. Zero is at
    // the bottom, as BuildGlowLines expects.
    glOrtho(0.0, width, 0.0, height, -10.0, 10.0);
    using Lines = GlowLines;
    // Faintest first, so the core, opaque along the trace, ends on top.
    const GlowBand bands[] = {
        {&Lines::hazeTop, 0x0046FFC6u, &Lines::hazeCentre, 0x1446FFC6u},
        {&Lines::hazeBottom, 0x0046FFC6u, &Lines::hazeCentre, 0x1446FFC6u},
        {&Lines::glowTop, 0x0046FFC6u, &Lines::trace, 0x3346FFC6u},
        {&Lines::glowBottom, 0x0046FFC6u, &Lines::trace, 0x3346FFC6u},
        {&Lines::coreTop, 0x0D46FFC6u, &Lines::trace, 0xFF46FFC6u},
        {&Lines::coreBottom, 0x0D46FFC6u, &Lines::trace, 0xFF46FFC6u},
    };
    for (const GlowBand& band : bands)
        DrawGlowBand(lines.*band.outer, band.outerColour, lines.*band.inner, band.innerColour);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
