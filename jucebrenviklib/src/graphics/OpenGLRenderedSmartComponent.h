#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A component whose toolkit painting, with all its children, is rendered
// into a texture on the OpenGL render thread and drawn as one quad. Only
// what became dirty since the last frame is painted again. Built on the
// message thread; the context notifications and RenderOpenGLContent run on
// the render thread with the context current.
//
// The render thread paints the component only while it holds the message
// thread's lock (the toolkit takes it for every frame that repaints
// components); a frame without it draws the texture as it is and asks for
// another frame.
class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    // The texture of the component, installed as its cached image: the
    // software paint of the tree draws nothing for the component, and every
    // repaint of it or a child marks a dirty area.
    class CachedTexture : public juce::CachedComponentImage
    {
    public:
        explicit CachedTexture(OpenGLRenderedSmartComponent& owner) : mOwner(owner) {}
        ~CachedTexture() override;

        void paint(juce::Graphics&) override {}
        bool invalidateAll() override;
        bool invalidate(const juce::Rectangle<int>& area) override;
        void releaseResources() override;

        // The dirty areas, emptied. Any thread.
        juce::RectangleList<int> TakeDirtyRegion();
        juce::RectangleList<int> GetDirtyRegion() const;
        void SetDirtyRegion(const juce::RectangleList<int>& region);
        // Render thread.
        juce::OpenGLFrameBuffer* GetFrameBuffer() const { return mFrameBuffer.get(); }
        std::unique_ptr<juce::OpenGLFrameBuffer>& FrameBufferSlot() { return mFrameBuffer; }
        // Frees the frame buffer's GL objects when a context is current.
        void ReleaseFrameBuffer();

    private:
        mutable std::mutex mDirtyLock;
        juce::RectangleList<int> mDirtyRegion;
        OpenGLRenderedSmartComponent& mOwner;
        std::unique_ptr<juce::OpenGLFrameBuffer> mFrameBuffer;
    };

    explicit OpenGLRenderedSmartComponent(const std::string& name);
    ~OpenGLRenderedSmartComponent() override;

    void RenderOpenGLContent() override;
    void OpenGLContextCreated() override;
    void OpenGLContextClosing() override;
    // Frames come through the dirty region.
    void TriggerOpenGLRepaint() override {}
    void UpdateChildrenBounds() override;
    // Snapshots paint the component directly.
    bool HasOpenGLContent() const override { return false; }
    // OpenGL drawing after (before) the texture, projection reset.
    virtual void RenderOpenGLForeground() {}
    virtual void RenderOpenGLBackground() {}

    // Null while no OpenGL context exists.
    CachedTexture* GetCachedTexture() const { return mCachedTexture.load(); }

    // The smallest physical-pixel rectangle that holds area at scale,
    // each bound saturated to the 32-bit range.
    static juce::Rectangle<int> ToPhysicalPixels(juce::Rectangle<int> area, float scale);
    // The texture size of a component of width by height at scale.
    static juce::Point<int> TextureSize(int width, int height, float scale);

private:
    // Installs (null: removes) the cached texture; message thread.
    void InstallCachedTexture(bool install);
    // Paints the dirty areas into the texture; false when the frame could
    // not (no lock, no frame buffer).
    bool UpdateTexture(juce::OpenGLContext& gl, float scale);
    void DrawTexture();

    std::atomic<CachedTexture*> mCachedTexture{nullptr};
};

// A component that tells its children that the OpenGL context exists the
// first time it is rendered.
class BaseViewOpenGLAdapter : public DeclarativeUI::SmartComponent
{
public:
    explicit BaseViewOpenGLAdapter(const std::string& name) : SmartComponent(name) {}

    void RenderOpenGLContent() override;
    void OpenGLContextCreated() override;
    bool IsContextNotified() const { return mContextNotified; }

private:
    bool mContextNotified = false;
};

// The library's scrolling viewport: it tells its listeners of each new
// visible area, passes on what a wheel movement did not use, and can keep
// each scroll bar within a band (a start and a length along its axis)
// instead of its whole side.
class BrenvikViewport : public juce::Viewport
{
public:
    class IListener
    {
    public:
        virtual ~IListener() = default;
        virtual void OnVisibleAreaChanged(const juce::Rectangle<int>& area) = 0;
    };

    struct Band
    {
        int start = 0;
        int length = 0;
    };

    explicit BrenvikViewport(const juce::String& name = {});

    // None gives the bar its whole side back.
    void SetVerticalBand(std::optional<Band> band);
    void SetHorizontalBand(std::optional<Band> band);
    std::optional<Band> GetVerticalBand() const { return mVerticalBand; }
    std::optional<Band> GetHorizontalBand() const { return mHorizontalBand; }

    // The toolkit's scroll-bar settings, kept so that the wheel knows which
    // axes scroll without a visible bar.
    void SetScrollBarsShown(bool vertical, bool horizontal, bool verticalWithoutBar, bool horizontalWithoutBar);
    void AddListener(IListener* listener) { mListeners.insert(listener); }
    void RemoveListener(IListener* listener) { mListeners.erase(listener); }
    void visibleAreaChanged(const juce::Rectangle<int>& area) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    // The pixels a wheel delta scrolls by: 0 for 0, else delta * 14 * step
    // pushed to at least one pixel, truncated.
    static int WheelDeltaToPixels(float delta, int singleStep);

protected:
    juce::ScrollBar* createScrollBarComponent(bool isVertical) override;

private:
    class BandedScrollBar;

    std::set<IListener*> mListeners;
    std::optional<Band> mVerticalBand;
    std::optional<Band> mHorizontalBand;
    bool mScrollVerticallyWithoutBar = false;
    bool mScrollHorizontallyWithoutBar = false;
};

} // namespace Brenvik::JuceBrenvikLib
