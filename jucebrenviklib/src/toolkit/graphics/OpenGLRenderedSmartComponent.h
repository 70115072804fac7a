#pragma once

#include <optional>
#include <set>
#include <string>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A component that takes part in the editor's OpenGL frame through the
// toolkit's own OpenGL painting of the component tree: with a context
// attached, the toolkit paints the tree, this component and its children
// included, into the context's component buffer on the render thread and
// draws it over whatever the renderer drew first. So a layer (popup,
// tooltip, overlay) is drawn above its siblings and hit-tested where it
// shows, in OpenGL as in software painting. The toolkit repaints only the
// areas that became dirty. RenderOpenGLBackground and
// RenderOpenGLForeground run on the render thread during the walk of the
// tree, before the toolkit's component pass. Built on the message thread.
class OpenGLRenderedSmartComponent : public DeclarativeUI::SmartComponent
{
public:
    explicit OpenGLRenderedSmartComponent(const std::string& name);
    ~OpenGLRenderedSmartComponent() override;

    void RenderOpenGLContent() override;
    // Frames come through the toolkit's repaints.
    void TriggerOpenGLRepaint() override {}
    // Snapshots paint the component directly.
    bool HasOpenGLContent() const override { return false; }
    // Its painting is its picture, over what the tree drew with OpenGL
    // before it: a popup hides the display it lies over.
    bool LeavesItsAreaToOpenGL() const override { return false; }
    // OpenGL drawing of the walk, projection reset; empty here.
    virtual void RenderOpenGLForeground() {}
    virtual void RenderOpenGLBackground() {}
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
    void SetScrollBarsShown(bool vertical, bool horizontal, bool verticalWithoutBar,
                            bool horizontalWithoutBar);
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
