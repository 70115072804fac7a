#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <juce_opengl/juce_opengl.h>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
struct RenderContext;
}

namespace Brenvik::JuceBrenvikLib
{

// Drawing helpers of the OpenGL widgets. Render thread, with the editor's
// context current; they draw in the fixed-function style in whatever
// projection the caller set up. Colours are 32-bit ARGB.
namespace OpenGLGraphicalUtility
{

using Polyline = std::vector<juce::Point<float>>;

// Four control points of one cubic Bezier segment.
struct BezierSegment
{
    juce::Point<float> p0;
    juce::Point<float> p1;
    juce::Point<float> p2;
    juce::Point<float> p3;
};

// One draw call of DrawSegmentsWithShader: points [first, first + count)
// drawn over the quad from left to right.
struct SegmentBatch
{
    int first = 0;
    int count = 0;
    float left = 0.0f;
    float right = 0.0f;
    int iteration = 0;
};

// Most points one batch hands the segment shader.
constexpr int kSegmentsPerBatch = 64;

// Drains the OpenGL error queue, logging each error in "gui".
void CheckOpenGLError(const char* file, int line);
// The name of an OpenGL error code as the log shows it.
const char* OpenGLErrorName(uint32_t code);

// The texture over (0,0)-(width,height); reversed turns both axes round.
void DrawTextureQuad(juce::uint32 texture, juce::Point<int> size, bool reversed, bool clear);
// Renders source into destination through frameBuffer (an OpenGL frame
// buffer id); frame buffer 0 is bound afterwards.
void CopyTextureToTexture(juce::uint32 source, juce::uint32 destination, juce::uint32 frameBuffer,
                          juce::Point<int> size, bool reversed, bool clear);
// Runs draw with frameBuffer as target, cleared to clearColour. Throws
// std::bad_function_call for an empty draw.
void RenderIntoFrameBuffer(juce::OpenGLFrameBuffer* frameBuffer, const std::function<void()>& draw,
                           juce::Colour clearColour);

// Fills the polygon of count vertices (two floats each) with any shape:
// covered an odd number of times counts as inside. Needs a stencil buffer.
// Throws std::bad_function_call for an empty fill.
void FillPolygonWithStencil(const float* vertices, int count, int first, int stride,
                            const std::function<void()>& fill, juce::uint32 primitive);
void FillPath(const std::vector<float>& vertices, juce::Rectangle<float> bounds, uint32_t colour,
              juce::uint32 primitive);
// The colour of the fixed-function drawing that follows.
void SetColour(uint32_t colour);
// vertices (two floats each) as one triangle strip in colour.
void DrawTriangleStrip(const std::vector<float>& vertices, uint32_t colour);
void FillRectangle(juce::Rectangle<float> bounds, uint32_t colour);
// A quad from x 0 to width and from fromY in fromColour to toY in toColour,
// the colours blended between.
void FillVerticalGradient(float width, float fromY, uint32_t fromColour, float toY, uint32_t toColour);

// Segments of an ellipse: max(20, larger radius / 2).
int EllipseSegmentCount(float radiusX, float radiusY);
// The fan of a filled ellipse: centre, then segments + 1 points (x, y).
std::vector<float> MakeEllipseFanVertices(juce::Point<float> centre, float radiusX, float radiusY);
void FillEllipse(uint32_t colour, juce::Point<float> centre, float radiusX, float radiusY);
void DrawEllipseOutline(uint32_t colour, juce::Point<float> centre, float radiusX, float radiusY,
                        float thickness);

// Appends segments + 1 points of an arc; nothing when start >= end.
void MakeArcPoints(Polyline& points, int segments, juce::Point<float> centre, float radius, float startAngle,
                   float endAngle);
void DrawArcBand(int segments, uint32_t innerColour, uint32_t outerColour, juce::Point<float> centre,
                 float innerRadius, float outerRadius, float startAngle, float endAngle);
// A triangle strip (two floats a vertex) of the given thickness along the
// polyline; vertices is cleared first.
void MakeLineStripVertices(const Polyline& points, std::vector<float>& vertices, float thickness);
// Flattens the segments, 20 points each, and the last end point.
void MakeBezierVertices(const std::vector<BezierSegment>& segments, Polyline& points);
// A band of width along one side of a closed polyline.
void DrawPolylineBand(const Polyline& points, uint32_t lineColour, uint32_t bandColour, float width);
// One polyline per sub-path; a closed sub-path ends on its first point.
void PathToPolylines(const juce::Path& path, std::vector<Polyline>& polylines);

// How DrawSegmentsWithShader splits count (x, value) pairs into overlapping
// batches of at most kSegmentsPerBatch points.
std::vector<SegmentBatch> PlanSegmentBatches(const float* segments, int count, int gap);
// The "segments" uniform of a batch: its pairs, zero-padded to 128 floats.
std::array<float, 2 * kSegmentsPerBatch> SegmentBatchUniform(const float* segments, int total,
                                                             const SegmentBatch& batch);
void DrawSegmentsWithShader(const float* segments, int count, int gap, juce::Point<float> size,
                            const std::function<void(juce::OpenGLShaderProgram&)>& draw,
                            juce::OpenGLShaderProgram& shader);
// Four edge bands fading from black at alpha to transparent.
void DrawEdgeVignette(float width, float height, float bandWidth, float bandHeight, float alpha);

// Blurs what a drawing function draws, in two passes through two frame
// buffers that follow the size of the blurred area. Owned by one widget.
class GaussianBlur
{
public:
    GaussianBlur() = default;
    ~GaussianBlur();
    GaussianBlur(const GaussianBlur&) = delete;
    GaussianBlur& operator=(const GaussianBlur&) = delete;

    // Draws draw's output blurred into area; nothing without a context.
    void Apply(DeclarativeUI::RenderContext* context, juce::Rectangle<float> area,
               const std::function<void()>& draw);
    // Frees the frame buffers; the context must be current.
    void Release();

    float sigma = 0.0f;
    float glowMultiplier = 1.0f;
    // The directions blurred; a direction left out is copied unblurred.
    bool horizontal = true;
    bool vertical = true;
    const juce::OpenGLFrameBuffer* GetFirstPass() const { return mFirstPass.get(); }
    const juce::OpenGLFrameBuffer* GetSecondPass() const { return mSecondPass.get(); }

private:
    std::unique_ptr<juce::OpenGLFrameBuffer> mFirstPass;
    std::unique_ptr<juce::OpenGLFrameBuffer> mSecondPass;
    juce::Rectangle<float> mLastArea;
};

// The OpenGL objects of a component destroyed on the message thread can only
// be deleted where their context is current. release runs at once when a
// context is current on this thread, else as a job of the render thread of
// the context attached to the component's tree; release must own what it
// frees. Without an attached context nothing runs: the objects are left to
// the context, a warning is logged naming component and what, and the
// answer is false. Message thread.
bool ReleaseWhereContextIsCurrent(juce::Component& component, std::function<void()> release,
                                  const std::string& what);

} // namespace OpenGLGraphicalUtility

} // namespace Brenvik::JuceBrenvikLib
