#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SmartComponent;
// The shader programs compiled for one editor (graphics/RenderContextResources).
struct ShaderProgramTable;

// The OpenGL calls of the render walk, on the render thread with the context
// current. The root view implements them over the toolkit's OpenGL context;
// without them (software painting) the walk keeps its clip stacks and draws
// nothing, so pixel tests stay deterministic.
class IOpenGLCalls
{
public:
    virtual ~IOpenGLCalls() = default;

    // Scissor test on, with this rectangle of frame-buffer pixels.
    virtual void SetScissor(juce::Rectangle<int> area) = 0;
    virtual void SetViewport(juce::Rectangle<int> area) = 0;
    // Line smoothing and blending on, projection reset: before a component
    // draws with OpenGL.
    virtual void PrepareComponentDrawing() = 0;
    // Pushes the model-view matrix and rotates by degrees about centre.
    virtual void PushRotation(float degrees, juce::Point<float> centre) = 0;
    virtual void PopModelView() = 0;
    // Fills area with colour under an orthographic projection of size,
    // blending on; the projection is restored afterwards.
    virtual void FillRectangle(juce::Rectangle<int> area, juce::Point<int> size, juce::Colour colour) = 0;
    // Asks the render thread for a new frame; callable from any thread.
    virtual void TriggerRepaint() = 0;
    // Clears colour and depth to transparent black, projection reset and
    // blending on, before a snapshot's OpenGL content is rendered.
    virtual void ClearFrame() = 0;
    // The frame-buffer pixels of area, rows bottom-up as OpenGL keeps them.
    virtual juce::Image ReadBackFrame(juce::Rectangle<int> area) = 0;
};

// The editor-wide rendering state, owned by the root view and shared by
// every component of its tree. Message thread, and the render thread while
// it renders a frame.
struct RenderContext
{
    SmartComponent* root = nullptr;
    // The root view's OpenGL context; null when the editor paints in
    // software.
    IOpenGLCalls* openGL = nullptr;
    // The transform of the component being rendered, composed on the way
    // down the tree.
    juce::AffineTransform transform;
    // Frame-buffer pixels read back, and the first pixel of that image.
    // Replaced on the message thread and written on the render thread: both
    // hold readBackLock.
    juce::Image readBackImage;
    uint8_t* readBackPixels = nullptr;
    std::mutex readBackLock;
    // Frame-buffer rectangles of the components on the way down the tree.
    std::deque<juce::Rectangle<int>> scissorStack;
    std::deque<juce::Rectangle<int>> viewportStack;
    // The editor's scale against its reference size.
    float uiScale = 1.0f;
    // Physical pixels per logical pixel of the screen the editor is on.
    float displayScale = 1.0f;
    // Component coordinates to frame-buffer pixels.
    float pixelScale = 1.0f;
    // The frame buffer's height in the root's coordinates, which the walk
    // turns its areas upside down against; 0: the root's own height. A
    // zoomed root may cover less of the frame buffer than all of it.
    int frameHeight = 0;
    // Some component of the tree draws with OpenGL.
    bool hasOpenGLContent = false;
    // Message thread: which of the editor's painted layers is being painted.
    // Under the tree's OpenGL drawing a component drawn with OpenGL paints
    // nothing above its own background within its area; over that drawing,
    // where such components are, it leaves its area clear after its own
    // background, so that its drawing shows there.
    enum class PaintedLayer
    {
        kWhole,
        kUnderOpenGL,
        kOverOpenGL,
    };
    PaintedLayer paintedLayer = PaintedLayer::kWhole;
    // The name of the shader program last selected; a copy, so that it
    // outlives the program table when that is cleared.
    std::string currentProgram;
    // Compiled on first use; render thread only.
    std::shared_ptr<ShaderProgramTable> programs;

    // Pushes area (component coordinates) on both clip stacks: the viewport
    // as it is, the scissor cut to the scissor on top.
    void PushClip(juce::Rectangle<int> area)
    {
        const juce::Rectangle<int> scaled = (area.toFloat() * pixelScale).getSmallestIntegerContainer();
        viewportStack.push_back(scaled);
        if (scissorStack.empty())
        {
            scissorStack.push_back(scaled);
            return;
        }
        const juce::Rectangle<int> cut = scaled.getIntersection(scissorStack.back());
        scissorStack.push_back(cut.isEmpty() ? juce::Rectangle<int>() : cut);
    }

    void PopClip()
    {
        if (!viewportStack.empty())
            viewportStack.pop_back();
        if (!scissorStack.empty())
            scissorStack.pop_back();
    }
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
