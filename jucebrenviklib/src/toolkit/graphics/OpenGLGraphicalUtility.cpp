/*
 * Draws filled shapes, lines, gradients, textures and blurs with fixed-function OpenGL calls. The
 * Make, Plan and Path functions only compute points or batches, and the drawing functions set a
 * colour and submit such data. Everything that draws needs a current context and works on its
 * shared state, such as the matrix, the bound buffers and the stencil test, so the order of calls
 * matters. GaussianBlur builds on the frame buffer helper: the content goes into a first buffer,
 * is blurred vertically into a second and horizontally onto the caller's target.
 */
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"

namespace Brenvik::JuceBrenvikLib::OpenGLGraphicalUtility
{

using namespace juce::gl;

namespace
{

// One 255th, which brings a channel byte into the range 0 to 1.
constexpr float kGLUtilityChannelScale = 0.003921569f;

// Takes alpha in the highest byte, then red, green and blue: 0x80ff0000 is red at about half
// alpha. The colour stays current for later vertices.
void SetGLUtilityColour(uint32_t argb)
{
    glColor4f(static_cast<float>((argb >> 16) & 0xffu) * kGLUtilityChannelScale,
              static_cast<float>((argb >> 8) & 0xffu) * kGLUtilityChannelScale,
              static_cast<float>(argb & 0xffu) * kGLUtilityChannelScale,
              static_cast<float>((argb >> 24) & 0xffu) * kGLUtilityChannelScale);
}

// The reciprocal square root with one Newton step.
float GLUtilityFastInvSqrt(float x)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    // Works on the bits of a positive finite float: shifting them halves the exponent and the
    // subtraction negates it, which gives a first guess at the root. The copies through memcpy
    // avoid reading a float through an integer pointer.
    bits = 0x5f3759dfu - (bits >> 1);
    float r = 0.0f;
    std::memcpy(&r, &bits, sizeof r);
    // The same as r * (1.5 - 0.5 * x * r * r). The result is slightly low, about 0.998 for x = 1,
    // so unit vectors made with it are not exactly of length 1.
    return r * -0.5f * (x * r * r - 3.0f);
}

// The vector at length one, or zero for a zero or NaN length. Callers rely on the zero: coinciding
// points then add no direction.
juce::Point<float> GLUtilityUnit(juce::Point<float> v)
{
    const float squared = v.x * v.x + v.y * v.y;
    if (!(squared > 0.0f))
        return {};
    return v * GLUtilityFastInvSqrt(squared);
}

float GLUtilityDot(juce::Point<float> a, juce::Point<float> b)
{
    return a.x * b.x + a.y * b.y;
}

// Client-side arrays are read from memory only while no buffer object is
// bound (the toolkit's drawing binds its own).
void EnableGLUtilityClientArray(const float* vertices, int stride)
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    // OpenGL keeps only the pointer, so the vertices must live until the draw call. A stride of 0
    // means tightly packed x, y pairs. The caller turns the array off again.
    glVertexPointer(2, GL_FLOAT, stride, vertices);
}

void PushGLUtilityVertex(std::vector<float>& vertices, juce::Point<float> p)
{
    vertices.push_back(p.x);
    vertices.push_back(p.y);
}

void DrawGLUtilityTexturedQuad(juce::Rectangle<float> area)
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(area.getX(), area.getY());
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(area.getX(), area.getBottom());
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(area.getRight(), area.getBottom());
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(area.getRight(), area.getY());
    glEnd();
}

// Does nothing when the context has no current shader program.
void SetGLUtilityUniform(DeclarativeUI::RenderContext& context, const char* name, float value)
{
    if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(context))
        program->setUniform(name, value);
}

void SetGLUtilityUniform(DeclarativeUI::RenderContext& context, const char* name, float x, float y)
{
    if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(context))
        program->setUniform(name, x, y);
}

void SetGLUtilityUniform(DeclarativeUI::RenderContext& context, const char* name, int value)
{
    // Kept as an integer because samplers, such as the blur's sourceTexture, must be set with one.
    if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(context))
        program->setUniform(name, static_cast<GLint>(value));
}

// An existing frame buffer is only asked whether it is valid; a new width or height is not looked
// at, so the caller must reset the pointer when the size changes. After a failure the pointer is
// still set, which lets callers ask isValid without a null test.
bool InitialiseGLUtilityFrameBuffer(std::unique_ptr<juce::OpenGLFrameBuffer>& frameBuffer, int width,
                                    int height)
{
    if (frameBuffer != nullptr)
        return frameBuffer->isValid();
    frameBuffer = std::make_unique<juce::OpenGLFrameBuffer>();
    juce::OpenGLContext* gl = juce::OpenGLContext::getCurrentContext();
    return gl != nullptr && width > 0 && height > 0 && frameBuffer->initialise(*gl, width, height);
}

} // namespace

const char* OpenGLErrorName(uint32_t code)
{
    switch (code)
    {
    case 0x0500:
        return "GL_INVALID_ENUM";
    case 0x0501:
        return "GL_INVALID_VALUE";
    case 0x0502:
        return "GL_INVALID_OPERATION";
    case 0x0505:
        return "GL_OUT_OF_MEMORY";
    default:
        return "Unknown error";
    }
}

void CheckOpenGLError(const char* file, int line)
{
    // A lost context can keep answering an error: the drain is bounded.
    for (int i = 0; i < 64; ++i)
    {
        // Each call hands out and clears one recorded error, so several may be waiting.
        const GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            return;
        BRENVIK_LOG("gui", kLogWarning, "[OpenGL Error] ", static_cast<uint32_t>(code), ": ",
                    OpenGLErrorName(code), " at ", file != nullptr ? file : "", ": ", line);
    }
}

// glOrtho multiplies the current matrix, so the caller must load the identity first and restore
// the matrix afterwards, as CopyTextureToTexture does. On return no 2D texture is bound and
// texturing is off.
void DrawTextureQuad(GLuint texture, juce::Point<int> size, bool reversed, bool clear)
{
    const auto w = static_cast<float>(size.x);
    const auto h = static_cast<float>(size.y);
    glOrtho(0.0, static_cast<double>(w), 0.0, static_cast<double>(h), -1.0, 1.0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    if (clear)
        glClear(GL_COLOR_BUFFER_BIT);
    // Both coordinates are swapped, which turns the picture by half a circle: the corner (0, 0)
    // then shows the texel corner (1, 1).
    const float lo = reversed ? 1.0f : 0.0f;
    const float hi = reversed ? 0.0f : 1.0f;
    glBegin(GL_QUADS);
    glTexCoord2f(lo, lo);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(lo, hi);
    glVertex2f(0.0f, h);
    glTexCoord2f(hi, hi);
    glVertex2f(w, h);
    glTexCoord2f(hi, lo);
    glVertex2f(w, 0.0f);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void CopyTextureToTexture(GLuint source, GLuint destination, GLuint frameBuffer, juce::Point<int> size,
                          bool reversed, bool clear)
{
    glActiveTexture(GL_TEXTURE0);
    glPushMatrix();
    glLoadIdentity();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glBindTexture(GL_TEXTURE_2D, destination);
    // The default minifying filter expects mipmaps; without this the single level would leave the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Null data reserves storage of this size and drops what destination held before.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Makes destination the drawing target, so the quad textured with source lands in it.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination, 0);
    DrawTextureQuad(source, size, reversed, clear);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPopMatrix();
}

void RenderIntoFrameBuffer(juce::OpenGLFrameBuffer* frameBuffer, const std::function<void()>& draw,
                           juce::Colour clearColour)
{
    if (frameBuffer == nullptr)
        return;
    glPushMatrix();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    int width = 0;
    int height = 0;
    // Without a valid frame buffer the sizes stay 0. draw is still called, but the empty viewport
    // and scissor keep its pixels off whatever is bound.
    const bool initialised = frameBuffer->isValid();
    if (initialised)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getFrameBufferID());
        width = frameBuffer->getWidth();
        height = frameBuffer->getHeight();
    }
    // The attributes and the matrix are restored even when draw throws.
    const auto restore = [&]
    {
        // The attribute stack does not hold the frame buffer binding, so it is reset by hand, to
        // 0.
        if (initialised)
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The attributes include the matrix mode. Popping them first makes sure that the matrix is
        // popped from the stack it was pushed on, even if draw changed the mode.
        glPopAttrib();
        glPopMatrix();
    };
    try
    {
        glViewport(0, 0, width, height);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, width, height);
        glLoadIdentity();
        glEnable(GL_BLEND);
        // Colour blends as usual, while alpha adds up as coverage: 0.5 drawn over 0.5 gives 0.5 *
        // 0.5 + 0.5 = 0.75. The buffer can then be composed as a texture later.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
        glClearColor(clearColour.getFloatRed(), clearColour.getFloatGreen(), clearColour.getFloatBlue(),
                     clearColour.getFloatAlpha());
        glClear(GL_COLOR_BUFFER_BIT);
        draw();
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
}

// Fills by the even-odd rule in two passes: the outline's triangles mark the stencil, then fill
// paints where it is set. The target needs a stencil buffer, and fill must cover the whole
// polygon. The stride is in bytes.
void FillPolygonWithStencil(const float* vertices, int count, int first, int stride,
                            const std::function<void()>& fill, GLenum primitive)
{
    if (vertices == nullptr || count <= 0)
        return;
    glEnable(GL_STENCIL_TEST);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // The first pass may only touch the stencil, since its triangles also cover areas outside a
    // concave outline.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);

    // Every pixel covered an odd number of times ends with stencil 1.
    glStencilFunc(GL_NEVER, 0, 1);
    // The test fails everywhere, so the first operation applies. An inversion flips all bits, and
    // the mask 1 looks at the lowest.
    glStencilOp(GL_INVERT, GL_INVERT, GL_INVERT);
    EnableGLUtilityClientArray(vertices, stride);
    glDrawArrays(primitive, first, count);
    glDisableClientState(GL_VERTEX_ARRAY);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 1);
    // A painted pixel loses its mark at once, so overlapping geometry in fill blends there only
    // once.
    glStencilOp(GL_ZERO, GL_ZERO, GL_ZERO);
    const auto restore = []
    {
        glDisable(GL_STENCIL_TEST);
        glClear(GL_STENCIL_BUFFER_BIT);
    };
    try
    {
        fill();
    }
    catch (...)
    {
        restore();
        throw;
    }
    restore();
}

void SetColour(uint32_t colour)
{
    SetGLUtilityColour(colour);
}

void DrawTriangleStrip(const std::vector<float>& vertices, uint32_t colour)
{
    // Three points of two floats each, the least that makes a triangle.
    if (vertices.size() < 6)
        return;
    SetGLUtilityColour(colour);
    EnableGLUtilityClientArray(vertices.data(), 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void FillRectangle(juce::Rectangle<float> bounds, uint32_t colour)
{
    SetGLUtilityColour(colour);
    // The corners run round the rectangle, as GL_QUADS needs them. The local array outlives the
    // draw call that reads it.
    const float quad[] = {bounds.getX(),     bounds.getY(),      bounds.getRight(), bounds.getY(),
                          bounds.getRight(), bounds.getBottom(), bounds.getX(),     bounds.getBottom()};
    EnableGLUtilityClientArray(quad, 0);
    glDrawArrays(GL_QUADS, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The upper and lower pairs of corners get one colour each and OpenGL interpolates between them.
// The left edge is always x = 0.
void FillVerticalGradient(float width, float fromY, uint32_t fromColour, float toY, uint32_t toColour)
{
    const float quad[] = {0.0f, fromY, width, fromY, width, toY, 0.0f, toY};
    const uint32_t colours[] = {fromColour, fromColour, toColour, toColour};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k)
    {
        SetGLUtilityColour(colours[k]);
        glVertex2f(quad[2 * k], quad[2 * k + 1]);
    }
    glEnd();
}

// Only what lies within bounds is painted, so bounds must enclose the outline or the path is cut.
void FillPath(const std::vector<float>& vertices, juce::Rectangle<float> bounds, uint32_t colour,
              GLenum primitive)
{
    if (vertices.empty())
        return;
    FillPolygonWithStencil(
        vertices.data(), static_cast<int>(vertices.size() / 2), 0, 0,
        [bounds, colour] { FillRectangle(bounds, colour); }, primitive);
}

int EllipseSegmentCount(float radiusX, float radiusY)
{
    // Half the larger radius: 100 gives 50 segments, and below 40 the floor of 20 holds.
    const float wanted = std::max(20.0f, std::max(radiusX, radiusY) * 0.5f);
    // Huge or NaN radii keep a drawable number of segments.
    if (!(wanted < 4096.0f))
        return std::isnan(wanted) ? 20 : 4096;
    return static_cast<int>(wanted);
}

namespace
{

// The n + 1 points of an ellipse, from the y axis round, by rotating the
// unit vector step by step.
template <typename Emit>
void ForEachEllipsePoint(int segments, juce::Point<float> centre, float radiusX, float radiusY, Emit&& emit)
{
    // Sine and cosine are computed once for the step; double keeps the angle exact before it is
    // rounded.
    const double step = juce::MathConstants<double>::twoPi / segments;
    const auto sinStep = static_cast<float>(std::sin(step));
    const auto cosStep = static_cast<float>(std::cos(step));
    float s = 0.0f;
    float c = 1.0f;
    // One point more than there are segments: the last falls on the first, up to rounding, and
    // closes the ring.
    for (int i = 0; i <= segments; ++i)
    {
        // The first point is centre plus radiusY on the y axis. The bare sine and cosine are
        // passed too, so a caller can place points at other radii.
        emit(centre.x + s * radiusX, centre.y + c * radiusY, s, c);
        // The addition theorem for one more step. Both lines need the old s and c, so s is only
        // overwritten at the end.
        const float nextS = s * cosStep + c * sinStep;
        c = c * cosStep - s * sinStep;
        s = nextS;
    }
}

} // namespace

std::vector<float> MakeEllipseFanVertices(juce::Point<float> centre, float radiusX, float radiusY)
{
    const int segments = EllipseSegmentCount(radiusX, radiusY);
    std::vector<float> vertices;
    // The centre plus segments + 1 points round the edge, two floats each.
    vertices.reserve(static_cast<size_t>(segments + 2) * 2u);
    PushGLUtilityVertex(vertices, centre);
    ForEachEllipsePoint(segments, centre, radiusX, radiusY,
                        [&](float x, float y, float, float) {
                            PushGLUtilityVertex(vertices, {x, y});
                        });
    return vertices;
}

void FillEllipse(uint32_t colour, juce::Point<float> centre, float radiusX, float radiusY)
{
    const std::vector<float> vertices = MakeEllipseFanVertices(centre, radiusX, radiusY);
    SetGLUtilityColour(colour);
    EnableGLUtilityClientArray(vertices.data(), 0);
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawEllipseOutline(uint32_t colour, juce::Point<float> centre, float radiusX, float radiusY,
                        float thickness)
{
    const int segments = EllipseSegmentCount(radiusX, radiusY);
    const float half = thickness * 0.5f;
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(segments + 1) * 4u);
    // Each step adds an outer and an inner point, the pair order a quad strip needs. Radius 10
    // with thickness 2 gives 11 and 9.
    ForEachEllipsePoint(
        segments, centre, radiusX, radiusY,
        [&](float, float, float s, float c)
        {
            PushGLUtilityVertex(vertices, {centre.x + s * (radiusX + half), centre.y + c * (radiusY + half)});
            PushGLUtilityVertex(vertices, {centre.x + s * (radiusX - half), centre.y + c * (radiusY - half)});
        });
    SetGLUtilityColour(colour);
    EnableGLUtilityClientArray(vertices.data(), 0);
    glDrawArrays(GL_QUAD_STRIP, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// Appends to points without clearing them. Angle 0 lies on the positive x axis, unlike the ellipse
// above, which starts on the y axis.
void MakeArcPoints(Polyline& points, int segments, juce::Point<float> centre, float radius, float startAngle,
                   float endAngle)
{
    // Written with a negation so that NaN angles also add nothing.
    if (!(startAngle < endAngle) || segments <= 0)
        return;
    const float inverse = 1.0f / static_cast<float>(segments);
    for (int i = 0; i <= segments; ++i)
    {
        // Two segments from 0 to 1 give the angles 0, 0.5 and 1, both ends included.
        const float angle = static_cast<float>(i) * (endAngle - startAngle) * inverse + startAngle;
        points.emplace_back(centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle));
    }
}

void DrawArcBand(int segments, uint32_t innerColour, uint32_t outerColour, juce::Point<float> centre,
                 float innerRadius, float outerRadius, float startAngle, float endAngle)
{
    Polyline inner;
    Polyline outer;
    // The same segments and angles give both lists the same length, so one size check serves both
    // and equal indices face each other.
    MakeArcPoints(inner, segments, centre, innerRadius, startAngle, endAngle);
    MakeArcPoints(outer, segments, centre, outerRadius, startAngle, endAngle);
    if (inner.size() < 2)
        return;
    glBegin(GL_QUADS);
    // One quad per step: two inner corners, then the outer ones in reverse so that the edges do
    // not cross. The colour runs from the inner to the outer edge.
    for (size_t i = 0; i + 1 < inner.size(); ++i)
    {
        SetGLUtilityColour(innerColour);
        glVertex2f(inner[i].x, inner[i].y);
        glVertex2f(inner[i + 1].x, inner[i + 1].y);
        SetGLUtilityColour(outerColour);
        glVertex2f(outer[i + 1].x, outer[i + 1].y);
        glVertex2f(outer[i].x, outer[i].y);
    }
    glEnd();
}

// Turns a polyline into one triangle strip of the given thickness. Each segment adds two points at
// its start and two at its end, moved sideways along a mitre shared with its neighbour, plus a
// bevel where the turn is too sharp. Fewer than two points leave vertices empty.
void MakeLineStripVertices(const Polyline& points, std::vector<float>& vertices, float thickness)
{
    vertices.clear();
    const size_t n = points.size();
    if (n < 2)
        return;
    const float hw = thickness * 0.5f;
    // Ends closer than 0.0001 count as one point; two points alone never close.
    const bool closed = n > 2 && points.front().getDistanceFrom(points.back()) < 0.0001f;

    // The polyline with one neighbour added at each end.
    Polyline q;
    q.reserve(n + 2);
    if (closed)
    {
        // For A, B, C, A this builds C, A, B, C, A, B. The repeated last point is replaced by the
        // first, so the ring closes exactly.
        q.push_back(points[n - 2]);
        q.insert(q.end(), points.begin(), points.end() - 1);
        q.push_back(points[0]);
        q.push_back(points[1]);
    }
    else
    {
        // Each end is continued in a straight line, so its joint sees no turn and the line is cut
        // off square.
        q.push_back(points[0] * 2.0f - points[1]);
        q.insert(q.end(), points.begin(), points.end());
        q.push_back(points[n - 1] * 2.0f - points[n - 2]);
    }

    // Eight floats for the four corners of a segment and at most six for a bevel.
    vertices.reserve((n - 1) * 8u + (n - 1) * 6u);
    // Takes the segment from a to b with p before it and next after it; the added neighbours make
    // this valid at both ends.
    for (size_t i = 1; i + 2 < q.size(); ++i)
    {
        const juce::Point<float> p = q[i - 1];
        const juce::Point<float> a = q[i];
        const juce::Point<float> b = q[i + 1];
        const juce::Point<float> next = q[i + 2];
        const juce::Point<float> uP = GLUtilityUnit(a - p);
        const juce::Point<float> uC = GLUtilityUnit(b - a);
        const juce::Point<float> nP(-uP.y, uP.x);
        const juce::Point<float> nC(-uC.y, uC.x);

        juce::Point<float> d = nC;
        float m = hw;
        // The dot product is the cosine of the turn. At a right angle the mitre reaches hw /
        // 0.707, about 1.41 * hw; at the limit of -0.75 it is about 2.83 * hw. Beyond that a mitre
        // would stick out as a long spike.
        if (GLUtilityDot(uP, uC) >= -0.75f)
        {
            const juce::Point<float> f = GLUtilityUnit(uP + uC);
            const float along = GLUtilityDot(f, uC);
            // Zero for a segment without length. The plain normal and half width then stay, which
            // avoids the division.
            if (along != 0.0f)
            {
                d = {-f.y, f.x};
                m = hw / along;
            }
        }
        else
        {
            // Too sharp a turn: a bevel triangle on the outer side of it
            // (the side the turn goes away from).
            if (uP.x * uC.y - uP.y * uC.x <= 0.0f)
            {
                // The cross product is not positive, so the line turns away from the side of the
                // normals: going along +x and back with falling y, the gap opens at +y.
                PushGLUtilityVertex(vertices, a + nP * hw);
                PushGLUtilityVertex(vertices, a + nC * hw);
            }
            else
            {
                PushGLUtilityVertex(vertices, a - nC * hw);
                PushGLUtilityVertex(vertices, a - nP * hw);
            }
            PushGLUtilityVertex(vertices, a);
        }

        // The end joint is the next segment's start joint, so that the
        // strip runs on without a gap or a crossing.
        const juce::Point<float> uN = GLUtilityUnit(next - b);
        const float l = GLUtilityDot(uC, uN);
        juce::Point<float> e = nC;
        float s = hw;
        // Must use the same limit and formula as the start joint above, or the end of this segment
        // and the start of the next would part.
        if (l >= -0.75f)
        {
            const juce::Point<float> j = GLUtilityUnit(uC + uN);
            const float along = GLUtilityDot(j, uC);
            if (along != 0.0f)
            {
                e = {-j.y, j.x};
                s = hw / along;
            }
        }
        // Left and right of the start, then left and right of the end: in this order the strip's
        // triangles fill the segment.
        PushGLUtilityVertex(vertices, a + d * m);
        PushGLUtilityVertex(vertices, a - d * m);
        PushGLUtilityVertex(vertices, b + e * s);
        PushGLUtilityVertex(vertices, b - e * s);
    }
}

// Samples each cubic at 20 steps from t = 0 to 0.95. The end point of a segment is left out
// because the next is expected to start there; only the last one is added.
void MakeBezierVertices(const std::vector<BezierSegment>& segments, Polyline& points)
{
    points.clear();
    if (segments.empty())
        return;
    points.reserve(20u * segments.size() + 1u);
    for (const BezierSegment& segment : segments)
    {
        for (int step = 0; step < 20; ++step)
        {
            const float t = static_cast<float>(step) * 0.05f;
            const float u = 1.0f - t;
            points.push_back(segment.p0 * (u * u * u) + segment.p1 * (3.0f * u * u * t) +
                             segment.p2 * (3.0f * u * t * t) + segment.p3 * (t * t * t));
        }
    }
    // Added as given, so the curve ends exactly on its last point.
    points.push_back(segments.back().p3);
}

// Draws a strip between the line and a copy moved sideways by width, fading from lineColour to
// bandColour. For a direction along +x the band lies towards -y; a negative width puts it on the
// other side.
void DrawPolylineBand(const Polyline& points, uint32_t lineColour, uint32_t bandColour, float width)
{
    const size_t n = points.size();
    if (n < 3)
        return;
    // Exact equality here, without the tolerance used by MakeLineStripVertices.
    const bool closed = points.front() == points.back();
    glBegin(GL_QUAD_STRIP);
    for (size_t i = 0; i < n; ++i)
    {
        // In a closed line the last point repeats the first, so the neighbour is the one before
        // it. At an open end the point stands in for its missing neighbour; that difference is
        // zero, and the direction comes from the other side alone.
        juce::Point<float> previous = i > 0 ? points[i - 1] : (closed ? points[n - 2] : points[i]);
        juce::Point<float> next = i + 1 < n ? points[i + 1] : (closed ? points[1] : points[i]);
        const juce::Point<float> direction =
            GLUtilityUnit(points[i] - previous) + GLUtilityUnit(next - points[i]);
        const juce::Point<float> unit = GLUtilityUnit(direction);
        const juce::Point<float> normal(unit.y, -unit.x);
        SetGLUtilityColour(lineColour);
        glVertex2f(points[i].x, points[i].y);
        SetGLUtilityColour(bandColour);
        glVertex2f(points[i].x + normal.x * width, points[i].y + normal.y * width);
    }
    glEnd();
}

// Appends one polyline per sub-path and keeps those already in the vector.
void PathToPolylines(const juce::Path& path, std::vector<Polyline>& polylines)
{
    if (path.isEmpty())
        return;
    juce::PathFlatteningIterator it(path, juce::AffineTransform(),
                                    juce::Path::defaultToleranceForMeasurement);
    Polyline* current = nullptr;
    while (it.next())
    {
        if (current == nullptr || it.subPathIndex == 0)
        {
            polylines.emplace_back();
            // Taken anew after each emplace_back, which may move the polylines in memory.
            current = &polylines.back();
        }
        // Each line adds its start only, as its end is the start of the next; the end is added
        // where closesSubPath is set.
        current->emplace_back(it.x1, it.y1);
        if (it.closesSubPath)
            current->emplace_back(it.x2, it.y2);
    }
}

// Splits points given as x, y pairs with rising x into batches that fit the shader's array. The
// drawn ranges meet edge to edge, while the points overlap by about gap, so a batch also holds
// neighbours beyond its edges. With 4 points to a batch, x = 0, 1, 2 and so on and gap 1, the
// first holds points 0 to 3 and draws 0 to 2, the second holds 1 to 4 and draws 2 to 3.
std::vector<SegmentBatch> PlanSegmentBatches(const float* segments, int count, int gap)
{
    std::vector<SegmentBatch> batches;
    if (segments == nullptr || count <= 0)
        return batches;
    const auto xAt = [segments](int index) { return segments[2 * index]; };
    const auto g = static_cast<float>(gap);
    int i = 0;
    int k = 0;
    int iteration = 0;
    int remaining = count;
    while (remaining > 0)
    {
        const float left = xAt(k);
        const int n = std::min(remaining, kSegmentsPerBatch);
        int e = i + n - 1;
        float right = 0.0f;
        if (remaining <= kSegmentsPerBatch)
        {
            // The last batch reaches gap beyond its last point.
            right = xAt(e) + g;
        }
        else
        {
            const float last = xAt(e);
            // The right edge moves back until the batch holds points up to gap beyond it.
            while (e > i && xAt(e) > last - g)
                --e;
            right = xAt(e);
        }
        batches.push_back({i, n, left, right, iteration});
        if (remaining <= n)
            break;
        int m = e;
        // The next batch starts with points from about gap before its left edge, which is this
        // right edge.
        while (m > i && xAt(m) > right - g)
            --m;
        // Every batch moves on by at least one point.
        m = std::max(m, i + 1);
        i = m;
        // The next left edge is this batch's right edge, so no strip is drawn twice or left out.
        k = e;
        remaining = count - m;
        ++iteration;
    }
    return batches;
}

std::array<float, 2 * kSegmentsPerBatch> SegmentBatchUniform(const float* segments, int total,
                                                             const SegmentBatch& batch)
{
    std::array<float, 2 * kSegmentsPerBatch> uniform{};
    // Points left from batch.first on, never negative, so the copy stays within the array. Entries
    // behind them remain zero.
    const int available = std::max(0, std::min(kSegmentsPerBatch, total - batch.first));
    if (segments != nullptr && available > 0)
        std::copy(segments + 2 * batch.first, segments + 2 * (batch.first + available), uniform.begin());
    return uniform;
}

void DrawSegmentsWithShader(const float* segments, int count, int gap, juce::Point<float> size,
                            const std::function<void(juce::OpenGLShaderProgram&)>& draw,
                            juce::OpenGLShaderProgram& shader)
{
    for (const SegmentBatch& batch : PlanSegmentBatches(segments, count, gap))
    {
        // A batch of no width would divide by zero in the shader.
        if (!(batch.right > batch.left))
            continue;
        const std::array<float, 2 * kSegmentsPerBatch> uniform = SegmentBatchUniform(segments, count, batch);
        // Uniforms go to the program in use, so shader must already be active when this function
        // is called.
        shader.setUniform("segments", uniform.data(), static_cast<GLint>(uniform.size()));
        shader.setUniform("nb_segments", static_cast<GLint>(batch.count));
        shader.setUniform("width", batch.right - batch.left);
        shader.setUniform("total_width", size.x);
        shader.setUniform("offset_x", batch.left);
        shader.setUniform("height", size.y);
        shader.setUniform("iter", static_cast<GLint>(batch.iteration));
        // Called once per drawn batch, after the uniforms above and before the quad, so it can add
        // to or override them.
        if (draw)
            draw(shader);
        DrawGLUtilityTexturedQuad({batch.left, 0.0f, batch.right - batch.left, size.y});
    }
}

// Darkens the four edges with black bands that fade inwards. The bands overlap in the corners,
// where with blending on both darken the picture.
void DrawEdgeVignette(float width, float height, float bandWidth, float bandHeight, float alpha)
{
    float edge = 0.0f;
    if (alpha >= 1.0f)
        edge = 1.0f;
    else if (alpha > 0.0f)
        edge = std::round(alpha * 255.0f) / 255.0f;
    const auto band = [edge](float x0, float y0, float x1, float y1, bool outerIsFirst, bool vertical)
    {
        // Outer edge black at the edge alpha, inner edge transparent.
        const float a0 = outerIsFirst ? edge : 0.0f;
        const float a1 = outerIsFirst ? 0.0f : edge;
        if (vertical)
        {
            glColor4f(0.0f, 0.0f, 0.0f, a0);
            glVertex2f(x0, y0);
            glVertex2f(x0, y1);
            glColor4f(0.0f, 0.0f, 0.0f, a1);
            glVertex2f(x1, y1);
            glVertex2f(x1, y0);
        }
        else
        {
            glColor4f(0.0f, 0.0f, 0.0f, a0);
            glVertex2f(x0, y0);
            glVertex2f(x1, y0);
            glColor4f(0.0f, 0.0f, 0.0f, a1);
            glVertex2f(x1, y1);
            glVertex2f(x0, y1);
        }
    };
    glBegin(GL_QUADS);
    band(0.0f, 0.0f, bandWidth, height, true, true);
    band(width - bandWidth, 0.0f, width, height, false, true);
    band(0.0f, 0.0f, width, bandHeight, true, false);
    band(0.0f, height - bandHeight, width, height, false, false);
    glEnd();
}

GaussianBlur::~GaussianBlur()
{
    Release();
}

void GaussianBlur::Release()
{
    // The frame buffers free their GL objects only with a context current.
    if (juce::OpenGLContext::getCurrentContext() != nullptr)
    {
        if (mFirstPass != nullptr)
            mFirstPass->release();
        if (mSecondPass != nullptr)
            mSecondPass->release();
    }
    // A null pointer is what lets the next Apply build buffers of a new size.
    mFirstPass.reset();
    mSecondPass.reset();
}

// Runs release at once when a context is current, else queues it on the nearest attached context
// among component and its parents. True means run or queued, false that release was not called.
bool ReleaseWhereContextIsCurrent(juce::Component& component, std::function<void()> release,
                                  const std::string& what)
{
    if (juce::OpenGLContext::getCurrentContext() != nullptr)
    {
        release();
        return true;
    }
    for (juce::Component* c = &component; c != nullptr; c = c->getParentComponent())
    {
        juce::OpenGLContext* context = juce::OpenGLContext::getContextAttachedTo(*c);
        if (context == nullptr)
            continue;
        // A context that is found but not attached ends the search; parents further up are not
        // tried.
        if (!context->isAttached())
            break;
        // Does not wait, so release may run after the component is gone and must not rely on it.
        context->executeOnGLThread([job = std::move(release)](juce::OpenGLContext&) { job(); }, false);
        return true;
    }
    BRENVIK_LOG("gui", kLogWarning, component.getName().toStdString(),
                ": destroyed away from its OpenGL context, ", what, " left to the context");
    return false;
}

void GaussianBlur::Apply(DeclarativeUI::RenderContext* context, juce::Rectangle<float> area,
                         const std::function<void()>& draw)
{
    if (context == nullptr)
        return;
    // Fractions are dropped: a width of 100.7 gives a buffer of 100 pixels.
    const auto w = static_cast<int>(area.getWidth());
    const auto h = static_cast<int>(area.getHeight());
    // Only a new size discards the buffers; a moved area keeps them. This has to come before the
    // two initialisations, which never resize.
    if (area.getWidth() != mLastArea.getWidth() || area.getHeight() != mLastArea.getHeight())
        Release();
    const float scaledSigma = sigma * context->uiScale;

    InitialiseGLUtilityFrameBuffer(mFirstPass, w, h);
    // draw starts with an identity matrix, so it must set up its own projection into the buffer.
    RenderIntoFrameBuffer(mFirstPass.get(), draw, juce::Colours::transparentBlack);

    InitialiseGLUtilityFrameBuffer(mSecondPass, w, h);
    // Texture 0 stands for a buffer that could not be made.
    const GLuint firstTexture = mFirstPass->isValid() ? mFirstPass->getTextureID() : 0;
    // One direction of the separable blur, (1, 0) or (0, 1): the texture
    // through the shader onto the rectangle, the pass's length in pixels as
    // the shader's extent.
    auto blurPass =
        [&](float directionX, float length, GLuint texture, juce::Rectangle<float> target, bool enabled)
    {
        DeclarativeUI::UseShaderProgram(*context, "common/ConvoBlur");
        SetGLUtilityUniform(*context, "direction", directionX, 1.0f - directionX);
        SetGLUtilityUniform(*context, "extent", length);
        SetGLUtilityUniform(*context, "sourceTexture", 0);
        // A disabled direction still runs with sigma 0, because the pass also carries the picture
        // on to the next target.
        SetGLUtilityUniform(*context, "sigma", enabled ? scaledSigma : 0.0f);
        SetGLUtilityUniform(*context, "glowMultiplier", glowMultiplier);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
        DrawGLUtilityTexturedQuad(target);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        // Leaves the default program in use for whatever is drawn next.
        DeclarativeUI::UseShaderProgram(*context, "common/Default");
    };
    RenderIntoFrameBuffer(
        mSecondPass.get(),
        [&]
        {
            // The matrix is the identity at this point, so this maps the buffer's pixels one to
            // one.
            glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
            blurPass(0.0f, static_cast<float>(h), firstTexture,
                     {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)}, vertical);
        },
        juce::Colours::transparentBlack);

    // Back on the caller's matrix, this pass draws at the area's position, with the vertically
    // blurred texture as its source.
    blurPass(1.0f, static_cast<float>(w), mSecondPass->isValid() ? mSecondPass->getTextureID() : 0,
             {area.getX(), area.getY(), static_cast<float>(w), static_cast<float>(h)}, horizontal);
    // Stored last: if draw throws after a size change, the next call still sees the difference and
    // builds the buffers again.
    mLastArea = area;
}

} // namespace Brenvik::JuceBrenvikLib::OpenGLGraphicalUtility
