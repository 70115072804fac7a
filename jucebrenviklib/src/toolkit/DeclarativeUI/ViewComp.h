#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/MessageThreadPark.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/SoftwareFrame.h"

namespace Brenvik::JuceBrenvikLib
{
class IMessagePopup;
class IPresetManager;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib::Performance
{
class IPerformanceManager;
}

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class UIBuilder;

// A widget that draws behind the whole tree at the start of every OpenGL
// frame. Render thread.
class IOpenGLBackground
{
public:
    virtual ~IOpenGLBackground() = default;
    virtual void RenderOpenGLBackground() = 0;
};

// The base view (the component the editor window shows) as the root view
// reaches it.
class IBaseView
{
public:
    virtual ~IBaseView() = default;

    // The view's own component: the root is placed inside it and the OpenGL
    // context renders into its window area.
    virtual juce::Component& GetBaseViewComponent() = 0;
    // May be null.
    virtual UIBuilder* GetUIBuilder() const = 0;
    // False makes the view paint the load-error panel over the editor.
    virtual void SetGuiLoaded(bool loaded) = 0;
    virtual bool IsOpenGLRenderingAllowed() = 0;
    // The "GL_VERSION" text of the last OpenGL context.
    virtual void SetOpenGLVersion(const std::string& version) = 0;
    // The display's scale changed: children, images and root follow.
    virtual void OnScaleChanged() = 0;
    // The root's shown size (GetShownSize) changed, or the root came.
    virtual void OnShownSizeChanged(juce::Point<int> /*shown*/) {}
};

// The root of a widget tree built from view XML. It paints a dark background
// and nothing else of its own, shows the whole tree through OpenGL when it
// can (software painting otherwise), keeps the editor within the height the
// screen allows, and reports a failed build to the user. Under OpenGL the
// tree's own OpenGL drawing comes first in each frame and the view's
// components, painted by software into the frame's image on the message
// thread (SoftwareFrame), are drawn over it. Message thread, except the
// renderer callbacks, which the OpenGL context calls on its render thread.
class ViewComp : public SmartComponent, public juce::DragAndDropContainer, public juce::OpenGLRenderer
{
public:
    static constexpr juce::uint32 kBackgroundColour = 0xEE2A2A2Au;
    static constexpr int kDefaultFrameRate = 50;
    // Kept free below the root for the window frame.
    static constexpr int kHeightMargin = 22;
    static constexpr size_t kOpenGLImageCacheBytes = 64u * 1024u * 1024u;

    static constexpr const char* kLoadErrorTitle = "Unexpected error on gui loading";
    // The load-error screen's size when no view file could give the root one.
    static constexpr int kLoadErrorWidth = 800;
    static constexpr int kLoadErrorHeight = 500;
    static constexpr const char* kUnknownErrorText = "Unknown error";
    static constexpr const char* kAlertTitle = "Error while loading the plugin interface";
    // Before the builder's error in the tree's message popup.
    static constexpr const char* kPopupErrorPrefix = "Error on GUI loading: ";
    static constexpr const char* kAlertMessage =
        "Something went wrong, we strongly recommend you to reinstall the product.";

    explicit ViewComp(const std::string& name);
    ~ViewComp() override;

    // ---- Process-wide rendering switch ----
    // Off, InitOpenGL attaches nothing and every tree paints in software
    // (pixel tests, hosts without GL). On by default.
    static void SetOpenGLAllowed(bool allowed);
    static bool IsOpenGLAllowed();

    // ---- Base view ----
    // Places the root inside view and reports the builder's last error: in
    // the tree's "MessagePopup" when it has one, else in an alert box and
    // the view's error panel. Null detaches.
    virtual void SetBaseView(IBaseView* view);
    IBaseView* GetBaseView() const { return mBaseView; }

    // Paints the load-error panel over a view of width by height: the text
    // is the builder's last error (kUnknownErrorText without a builder).
    static void PaintLoadErrorPanel(juce::Graphics& g, int width, int height, const std::string& errorText);
    static std::string GetLoadErrorText(const UIBuilder* builder);
    // The "ResourcesUrl" of the product's description that the preset
    // manager keeps, when it is an https address; else empty.
    static std::string GetReinstallAddress(IPresetManager* presets);
    // Opens the product's resources page, when one is known.
    void OpenReinstallPage();

    // ---- OpenGL ----
    // (Re)creates the OpenGL context and attaches it to the base view; the
    // tree stays on software painting when OpenGL is off, missing or 1.x.
    virtual void InitOpenGL();
    // Detaches and destroys the context; the tree paints in software.
    void ReleaseOpenGL();
    // Re-applies the pixel format (multisampling) to the context.
    void ApplyOpenGLPixelFormat();
    void SetMultisampling(bool on) { mMultisampling = on; }
    bool GetMultisampling() const { return mMultisampling; }
    // Upper bound of frames per second; 0 means no limit.
    void SetOpenGLFrameRate(int framesPerSecond);
    int GetOpenGLFrameRate() const { return mFrameRate.load(); }
    // The pause between two frame starts for a frame rate, in milliseconds.
    static int FrameIntervalMs(int framesPerSecond);
    // Whether a "GL_VERSION" text is OpenGL 2 or later.
    static bool IsUsableOpenGLVersion(const std::string& version);
    // The render thread read version from the new context: a usable one
    // switches the tree's walk to OpenGL, anything else falls back to
    // software painting. Message thread.
    void HandleOpenGLVersion(const std::string& version);
    juce::OpenGLContext* GetOpenGLContext() const { return mOpenGLContext.get(); }
    bool IsRenderingEnabled() const { return mRenderingEnabled.load(); }
    bool IsFrameRendered() const { return mFrameRendered.load(); }
    void SetOpenGLBackground(IOpenGLBackground* background) { mOpenGLBackground = background; }
    IOpenGLBackground* GetOpenGLBackground() const { return mOpenGLBackground; }
    void SetPerformanceManager(Performance::IPerformanceManager* manager) { mPerformanceManager = manager; }
    Performance::IPerformanceManager* GetPerformanceManager() const { return mPerformanceManager; }
    RenderContext& GetDrawingContext() { return *mDrawingContext; }
    // With a context: the whole base view goes dirty in the frame's image,
    // which is painted on the next turn; false without one.
    bool RepaintFrame();
    // With a context: paints what became dirty in the frame's image now
    // instead of on the next turn of the message loop and asks for a frame.
    void PaintFrame();
    // A copy of the frame's image (the base view at the display's scale);
    // null without a context or before its first paint.
    juce::Image GetFrameImage() { return mFrame.CopyImage(); }

    // Once the context is up its window covers the base view: a software
    // paint of the base view (message thread) leaves this tree out.
    bool IsCoveredForParentPaint() const override;

    // The toolkit's renderer callbacks (render thread).
    void newOpenGLContextCreated() override;
    void renderOpenGL() override;
    void openGLContextClosing() override;
    virtual void RenderOpenGLBackground();
    // The painted components: under the tree's OpenGL drawing (overTree
    // false), and over it where components drawn with OpenGL are, from
    // what is painted above their own backgrounds (overTree true). Render
    // thread, context current.
    virtual void RenderPaintedFrame(bool overTree);
    virtual bool IsOpenGLRenderingAllowed();

    // ---- Size ----
    // Re-lays the tree out, records the initial width and, unless SetSize
    // runs, lets the base view follow.
    void UpdateChildrenBounds() override;
    // Stores height as the requested height and takes the smaller of it and
    // GetMaxHeight; the base view follows once.
    void SetSize(int width, int height) override;
    // The tallest height the root may take.
    virtual int32_t GetMaxHeight();
    // Gives the base view the root's shown size.
    virtual void PropagateSize();
    // The tree moved to another display or scale: whether its drawing scale
    // changed.
    virtual bool DisplayChanged();
    float GetInitialWidth() const { return mInitialWidth; }
    int GetRequestedHeight() const { return mRequestedHeight; }
    void SetRequestedHeight(int height) { mRequestedHeight = height; }
    bool IsInSizeUpdate() const { return mInResize; }
    void SetResolutionChanging(bool changing) { mResolutionChanging = changing; }
    bool IsResolutionChanging() const { return mResolutionChanging; }

    // ---- Zoom ----
    // Shows the tree at zoom times its layout size: the tree keeps the
    // layout it was built for and a scale transform draws it, so that text,
    // images and hit areas scale alike. The height is kept within what the
    // display allows; the base view follows once.
    void SetZoomedSize(int layoutWidth, int layoutHeight, float zoom);
    // Fits the tree into area at the largest zoom that shows all of it; a
    // root without a layout size takes the area as its own bounds. The base
    // view is not told: area is the base view's.
    void FitInto(juce::Rectangle<int> area);
    float GetZoom() const { return mZoom.load(); }
    // The layout size given to SetZoomedSize; zero until then.
    juce::Point<int> GetLayoutSize() const { return mLayoutSize; }
    // The size the root covers in the base view, its zoom included.
    juce::Point<int> GetShownSize() const;
    juce::AffineTransform GetBaseTransform() const override;

    // ---- Painting ----
    void DrawBackground(juce::Graphics& g) override;
    juce::Colour GetBackgroundColour() const { return mBackgroundColour; }
    // Without an OpenGL context the software painting of the whole tree is
    // timed as the frame (paint to paintOverChildren).
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void SetDebugRepaints(bool on) { mDebugRepaints = on; }
    bool GetDebugRepaints() const { return mDebugRepaints; }

    // Emitted just before the tree is rebuilt ("GuiWillRebuild").
    boost::signals2::signal<void()> mGuiWillRebuild;

private:
    class OpenGLCalls;
    class SoftwareLayer;
    class OverlayLayer;

    // The next turn of the message loop paints the frame.
    struct FramePaintRequest : juce::AsyncUpdater
    {
        explicit FramePaintRequest(ViewComp& owner) : mOwner(owner) {}
        void handleAsyncUpdate() override;
        ViewComp& mOwner;
    };

    // The context's renderer: the tree's own drawing (renderOpenGL), then
    // the components over it.
    struct FrameRenderer : juce::OpenGLRenderer
    {
        explicit FrameRenderer(ViewComp& owner) : mOwner(owner) {}
        void newOpenGLContextCreated() override;
        void renderOpenGL() override;
        void openGLContextClosing() override;
        ViewComp& mOwner;
    };

    // The base view's size is the frame's, and with a context its children
    // beside the tree (the menus opened at the window's top level) are
    // painted into the frame too: each takes a layer that sends its
    // repaints there, and the area one leaves (moved, hidden or gone) goes
    // dirty, which the toolkit tells the context alone.
    class BaseViewWatch : public juce::ComponentListener
    {
    public:
        explicit BaseViewWatch(ViewComp& owner) : mOwner(owner) {}
        ~BaseViewWatch() override;
        BaseViewWatch(const BaseViewWatch&) = delete;
        BaseViewWatch& operator=(const BaseViewWatch&) = delete;

        // Follows view (null: none).
        void Watch(juce::Component* view);
        // Layers for the children while the root has a context, none
        // without.
        void UpdateOverlays();

        void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;
        void componentChildrenChanged(juce::Component& component) override;
        void componentVisibilityChanged(juce::Component& component) override;
        void componentBeingDeleted(juce::Component& component) override;

    private:
        struct Overlay
        {
            juce::Component::SafePointer<juce::Component> component;
            // Where it showed in the view; empty while hidden.
            juce::Rectangle<int> shown;
        };
        static juce::Rectangle<int> ShownArea(const juce::Component& component);
        Overlay* Find(const juce::Component& component);
        // Stops following it and takes its layer back.
        void Forget(juce::Component& component);

        ViewComp& mOwner;
        juce::Component::SafePointer<juce::Component> mView;
        std::vector<Overlay> mOverlays;
    };

    // With a context: area of the root went dirty in the frame, which will
    // paint it; false without one.
    bool InvalidateFrame(juce::Rectangle<int> area);
    // The same for an area in the base view's coordinates.
    bool InvalidateFrameInView(juce::Rectangle<int> area);
    // Where the tree's components drawn with OpenGL show in view.
    juce::RectangleList<int> OpenGLDrawnAreasInView(juce::Component& view);

    // The popup the tree offers for messages, or null.
    IMessagePopup* FindMessagePopup();

    // Tells the base view the shown size whenever bounds or zoom change.
    struct ShownSizeReport : juce::ComponentListener
    {
        void componentMovedOrResized(juce::Component& component, bool moved, bool resized) override;
    };
    ShownSizeReport mShownSizeReport;

    std::unique_ptr<juce::OpenGLContext> mOpenGLContext;
    std::unique_ptr<OpenGLCalls> mOpenGLCalls;
    // The view's paint, under the tree's OpenGL drawing: within a component
    // drawn with OpenGL nothing above its own background.
    SoftwareFrame mFrame;
    // What lies above that drawing: the same paint, only where components
    // drawn with OpenGL are, with their areas clear after their own
    // backgrounds.
    SoftwareFrame mFrameOverOpenGL;
    // Render thread: the viewport of the frame being rendered, and whether
    // the painted frame was drawn in it yet.
    juce::Point<int> mFrameViewport;
    bool mPaintedFrameDrawn = false;
    FramePaintRequest mFramePaintRequest{*this};
    FrameRenderer mFrameRenderer{*this};
    BaseViewWatch mBaseViewWatch{*this};
    // Set while the frame's image is painted: the tree is not covered then.
    bool mPaintingFrame = false;
    // Set once the render thread found a usable version; a new context
    // counts a generation so that a late answer of the old one is dropped.
    std::atomic<bool> mOpenGLUsable{false};
    // Set once the render thread made the context; cleared with it.
    std::atomic<bool> mOpenGLContextUp{false};
    std::atomic<int> mContextGeneration{0};
    // Holds the message thread still while the render thread walks the tree.
    MessageThreadPark mTreePark;
    static constexpr std::chrono::milliseconds kTreeParkWait{200};
    std::atomic<bool> mRenderingEnabled{true};
    bool mMultisampling = false;
    std::atomic<int> mFrameRate{kDefaultFrameRate};
    std::atomic<bool> mFrameRendered{false};
    IOpenGLBackground* mOpenGLBackground = nullptr;
    // Steady-clock microseconds of the previous frame start or resize.
    std::atomic<int64_t> mLastFrameTimeUs{0};
    // Render thread only: start of the previous frame, for the frame limit.
    int64_t mLastFrameStartUs = 0;
    float mElapsedSeconds = 0.0f;
    IBaseView* mBaseView = nullptr;
    bool mInResize = false;
    float mInitialWidth = 0.0f;
    int mRequestedHeight = 0;
    bool mResolutionChanging = false;
    // Read by the render thread.
    std::atomic<float> mZoom{1.0f};
    juce::Point<int> mLayoutSize;
    bool mDebugRepaints = false;
    IMessagePopup* mErrorPopup = nullptr;
    std::unique_ptr<RenderContext> mDrawingContext;
    Performance::IPerformanceManager* mPerformanceManager = nullptr;
    // The start of the software paint being timed, 0 when none.
    int64_t mSoftwarePaintStartUs = 0;
    juce::Colour mBackgroundColour{kBackgroundColour};
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
