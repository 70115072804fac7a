/*
 * Runs the root of a component tree that can be shown by software painting or through an OpenGL
 * context attached to the base view. Repaints of the tree, and of the view's other children, are
 * gathered as invalid areas of two painted frames, one under and one over the tree's OpenGL
 * drawing. PaintFrame paints them on the message thread, and the render thread draws them around
 * its walk over the tree. The walk reads live components, so it first parks the message thread,
 * with a time limit. A context is set up, judged by its version and released on the message
 * thread, and without a usable one the toolkit paints the tree itself. Sizes exist twice, as
 * layout size and as the zoomed size shown, and the base view is given the shown one.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

#include "basictools/files/RegularFileStream.h"
#include "basictools/files/Resources.h"
#include "basictools/files/WebAddressOpener.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/ResourceUrl.h"
#include "jucebrenviklib/src/model/basics/PresetLoaderKeys.h"
#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/dialogs/IMessagePopup.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"
#include "jucebrenviklib/src/toolkit/graphics/WindowRepaintRest.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// One switch for every root in the process. InitOpenGL reads it when a context is about to be
// made, so a later change leaves a running context alone.
std::atomic<bool> gViewCompOpenGLAllowed{true};

// The product whose description names its resources page.
constexpr auto kReinstallProductId =
    static_cast<int32_t>(WrapperLib::ControllerDescriptors::kProductInstrumentId);

// Steady clock, so that differences between two readings do not jump when the system time is set.
// The value has no meaning as a time of day.
int64_t ViewCompNowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Nothing thrown below a toolkit callback may reach the toolkit.
template <typename Work> void ViewCompGuarded(const char* where, Work&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "ViewComp [", where, "] ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("gui", kLogError, "ViewComp [", where, "] unknown exception");
    }
}

} // namespace

// The OpenGL calls of the render walk over the toolkit's context. Render
// thread, context current.
class ViewComp::OpenGLCalls : public IOpenGLCalls
{
public:
    explicit OpenGLCalls(juce::OpenGLContext& context) : mContext(context) {}

    void SetScissor(juce::Rectangle<int> area) override
    {
        using namespace juce::gl;
        glEnable(GL_SCISSOR_TEST);
        // OpenGL counts y from the bottom of the frame buffer, so the area must come in already
        // turned upside down, as renderOpenGL does for the root.
        glScissor(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }

    void SetViewport(juce::Rectangle<int> area) override
    {
        juce::gl::glViewport(area.getX(), area.getY(), area.getWidth(), area.getHeight());
    }

    // Leaves the model view as the current matrix mode. The projection is reset to identity and
    // not saved, so a caller that still needs the old one must push it first.
    void PrepareComponentDrawing() override
    {
        using namespace juce::gl;
        glEnable(GL_LINE_SMOOTH);
        glEnable(GL_BLEND);
        BlendOver();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }

    // OpenGL applies the last transform to a vertex first: the centre goes to the origin, the turn
    // happens there, and the centre goes back. With centre (10, 5) the vertex (10, 5) becomes (0,
    // 0), stays there in the turn and ends at (10, 5). Each call needs a matching PopModelView, as
    // the matrix stack is small.
    void PushRotation(float degrees, juce::Point<float> centre) override
    {
        using namespace juce::gl;
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslatef(centre.x, centre.y, 0.0f);
        glRotatef(degrees, 0.0f, 0.0f, 1.0f);
        glTranslatef(-centre.x, -centre.y, 0.0f);
    }

    void PopModelView() override
    {
        using namespace juce::gl;
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }

    // Works in a projection of its own where one unit is one step of size and y grows upwards from
    // the bottom. That projection is popped again, but the model view in force still applies to
    // the rectangle, and the colour and blending stay set afterwards.
    void FillRectangle(juce::Rectangle<int> area, juce::Point<int> size, juce::Colour colour) override
    {
        using namespace juce::gl;
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0.0, size.x, 0.0, size.y, -1.0, 1.0);
        glEnable(GL_BLEND);
        BlendOver();
        glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(),
                  colour.getFloatAlpha());
        glRecti(area.getX(), area.getY(), area.getRight(), area.getBottom());
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }

    void TriggerRepaint() override { mContext.triggerRepaint(); }

    void ClearFrame() override
    {
        using namespace juce::gl;
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glEnable(GL_BLEND);
    }

    juce::Image ReadBackFrame(juce::Rectangle<int> area) override
    {
        using namespace juce::gl;
        // An empty area gives a null image, so callers have to test the result before they use it.
        if (area.isEmpty())
            return {};
        juce::Image image(juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
        juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
        // One row at a time, because the lines of the image may lie further apart in memory than
        // their pixels need. Row 0 of the image receives the row at area.getY(), which is the
        // lowest one in OpenGL's count.
        for (int row = 0; row < area.getHeight(); ++row)
            glReadPixels(area.getX(), area.getY() + row, area.getWidth(), 1, GL_BGRA, GL_UNSIGNED_BYTE,
                         pixels.getLinePointer(row));
        return image;
    }

private:
    // Colour by the source's alpha; alpha as one layer over another.
    static void BlendOver()
    {
        using namespace juce::gl;
        // At source alpha 0.5 over destination alpha 0.5 the colour is half of each, while the
        // alpha becomes 0.5 * (1 - 0.5) + 0.5 = 0.75. Using the colour factors for alpha too would
        // give 0.5 * 0.5 + 0.5 * 0.5 = 0.5 and make the frame more transparent with each layer.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_ONE);
    }

    // Not owned. ReleaseOpenGL clears the drawing context's pointer to this object before it frees
    // the context referred to here.
    juce::OpenGLContext& mContext;
};

// The root's layer: it paints the tree wherever a parent paints it, as the
// layer of any smart component does, and while an OpenGL context shows the
// view it takes the tree's repaints for the software frame instead of
// passing them on to the toolkit, which would otherwise start a frame
// before the frame's image is painted again.
class ViewComp::SoftwareLayer : public juce::CachedComponentImage
{
public:
    explicit SoftwareLayer(ViewComp& owner) : mOwner(owner) {}

    void paint(juce::Graphics& g) override
    {
        ViewCompGuarded("paint",
                        [&]
                        {
                            // While the context covers the view, a parent's software paint of the
                            // tree would not be seen, so it is skipped. PaintFrame comes through
                            // here as well and is let past by mPaintingFrame.
                            if (!mOwner.IsCoveredForParentPaint())
                                mOwner.PaintEntireComponent(g);
                        });
    }

    // The toolkit carries a repaint on to the parents when this returns true and stops when it
    // returns false. The result is therefore the reverse of InvalidateFrame, which returns true
    // once the frame has taken the area.
    bool invalidateAll() override { return !mOwner.InvalidateFrame(mOwner.getLocalBounds()); }

    bool invalidate(const juce::Rectangle<int>& area) override { return !mOwner.InvalidateFrame(area); }

    void releaseResources() override {}

private:
    ViewComp& mOwner;
};

// The layer of a base view's child beside the tree while a context shows
// the view: it paints the child as the toolkit would and sends its repaints
// to the frame instead of to the context, which would drop them.
class ViewComp::OverlayLayer : public juce::CachedComponentImage
{
public:
    OverlayLayer(juce::Component& child, ViewComp& root) : mChild(child), mRoot(root) {}

    void paint(juce::Graphics& g) override { mChild.paintEntireComponent(g, /*ignoreAlphaLevel=*/false); }

    bool invalidateAll() override { return invalidate(mChild.getLocalBounds()); }

    bool invalidate(const juce::Rectangle<int>& area) override
    {
        // A child without a parent has no place in the view, so its repaint is left to the
        // toolkit. Otherwise the area goes to the view's coordinates as floats and is rounded
        // outwards: edges at 10.4 and 20.6 become 10 and 21, so no partly covered pixel is missed.
        const juce::Component* view = mChild.getParentComponent();
        return view == nullptr ||
               !mRoot.InvalidateFrameInView(
                   view->getLocalArea(&mChild, area.toFloat()).getSmallestIntegerContainer());
    }

    void releaseResources() override {}

private:
    juce::Component& mChild;
    ViewComp& mRoot;
};

ViewComp::ViewComp(const std::string& name)
    : SmartComponent(name), mDrawingContext(std::make_unique<RenderContext>())
{
    // The component takes ownership of the layer, so it is not deleted by hand.
    setCachedComponentImage(new SoftwareLayer(*this));
    mDrawingContext->root = this;
    // The tree gets a plain pointer to the drawing context, which this root owns and must keep
    // alive until the destructor has cleared the pointer.
    SetRenderContext(mDrawingContext.get());
    RegisterSignal<void()>("GuiWillRebuild", e_void_void, &mGuiWillRebuild);
    // 0 turns rendering on, anything else off.
    RegisterSlot<void(int)>("SetOpenGLRendering", e_void_int,
                            std::function<void(int)>([this](int value) { mRenderingEnabled = value == 0; }));
    setOpaque(true);
    addComponentListener(&mShownSizeReport);
}

ViewComp::~ViewComp()
{
    // The listener casts the component it is given to ViewComp, so it goes before the teardown
    // below can still move or resize the component.
    removeComponentListener(&mShownSizeReport);
    // The context renders the tree: it goes before the tree does.
    ReleaseOpenGL();
    // Takes the listeners and layers off the view's other children while the members they refer
    // back to still exist.
    mBaseViewWatch.Watch(nullptr);
    // The drawing context is freed last, after the recorded children are cleared and the root has
    // let go of its pointer to it.
    ClearRecordedChildren();
    SetRenderContext(nullptr);
    mDrawingContext.reset();
}

void ViewComp::SetOpenGLAllowed(bool allowed)
{
    gViewCompOpenGLAllowed = allowed;
}

bool ViewComp::IsOpenGLAllowed()
{
    return gViewCompOpenGLAllowed.load();
}

// ---- Base view ----

void ViewComp::ShownSizeReport::componentMovedOrResized(juce::Component& component, bool, bool)
{
    // The cast holds because the constructor adds this listener to the root itself and to nothing
    // else.
    auto& root = static_cast<ViewComp&>(component);
    if (root.mBaseView != nullptr)
        root.mBaseView->OnShownSizeChanged(root.GetShownSize());
}

// Moves the root into a view and then reports how the build went. Without an error the view is
// marked as loaded. With one, the tree's own popup shows it and the view still counts as loaded;
// if the tree has no popup, a toolkit alert or the log takes the text and the view is marked as
// not loaded. The builder must have finished before this call, as its last error is read here.
void ViewComp::SetBaseView(IBaseView* view)
{
    // The context is attached to the old view's component, so it is detached while mBaseView still
    // names that view. Setting the same view again keeps the context.
    if (view != mBaseView)
        ReleaseOpenGL();
    mBaseView = view;
    // The pointer belongs to the tree of an earlier call. InitOpenGL uses it, so it must not
    // outlast that build.
    mErrorPopup = nullptr;
    mBaseViewWatch.Watch(view != nullptr ? &view->GetBaseViewComponent() : nullptr);
    if (view == nullptr)
        return;

    setVisible(true);
    // The index -1 puts the root in front of the view's present children.
    view->GetBaseViewComponent().addAndMakeVisible(this, -1);
    setVisible(true);
    setBounds(0, 0, getWidth(), getHeight());
    // The toolkit tells its listeners nothing when setBounds leaves the bounds as they were, so
    // the new view is given the size directly.
    view->OnShownSizeChanged(GetShownSize());

    UIBuilder* builder = view->GetUIBuilder();
    // A view without a builder counts as free of errors here, unlike in GetLoadErrorText.
    const std::string error = builder != nullptr ? builder->GetLastError() : std::string();
    if (error.empty())
    {
        view->SetGuiLoaded(true);
        return;
    }

    if (IMessagePopup* popup = FindMessagePopup())
    {
        mErrorPopup = popup;
        popup->Reset(IMessagePopup::kTypeError);
        popup->SetMessageLabelVisible(true);
        popup->SetMessage(kPopupErrorPrefix + error, /*resize=*/true);
        popup->SetButton(0, "Ok", [] { return true; }, {.visible = true, .closeOnClick = true});
        // The button can be pressed long after this method has returned, when the root may be
        // gone, so the handler holds a pointer that turns null with it.
        const juce::Component::SafePointer<ViewComp> self(this);
        popup->SetButton(1, "Reinstall",
                         [self]
                         {
                             if (self != nullptr)
                                 self->OpenReinstallPage();
                             return true;
                         },
                         {.visible = true, .closeOnClick = true});
        popup->Show();
        view->SetGuiLoaded(true);
        return;
    }

    // The toolkit's alert needs a display to lay itself out on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        BRENVIK_LOG("gui", kLogError, kAlertTitle, ": ", error);
        view->SetGuiLoaded(false);
        return;
    }
    const juce::Component::SafePointer<ViewComp> self(this);
    // With a callback given, the box returns at once and the answer comes later: 0 for Cancel,
    // another value for Reinstall. SetGuiLoaded(false) below therefore runs before the user has
    // chosen.
    juce::AlertWindow::showOkCancelBox(
        juce::MessageBoxIconType::InfoIcon, kAlertTitle, kAlertMessage, "Reinstall", "Cancel", nullptr,
        juce::ModalCallbackFunction::create(
            [self](int result)
            {
                if (result != 0 && self != nullptr)
                    ViewCompGuarded("Reinstall", [&] { self->OpenReinstallPage(); });
            }));
    view->SetGuiLoaded(false);
}

// Gives null when there is no view, no builder, no component of that name, or one that is not a
// popup. The cast of a null pointer is null, so the steps need no tests of their own.
IMessagePopup* ViewComp::FindMessagePopup()
{
    UIBuilder* builder = mBaseView != nullptr ? mBaseView->GetUIBuilder() : nullptr;
    SmartComponent* found = builder != nullptr ? builder->FindComponent("MessagePopup") : nullptr;
    return dynamic_cast<IMessagePopup*>(found);
}

// A missing builder has a text of its own here, while a builder without an error gives an empty
// string.
std::string ViewComp::GetLoadErrorText(const UIBuilder* builder)
{
    return builder != nullptr ? builder->GetLastError() : std::string(kUnknownErrorText);
}

// All parts are fractions of the given size. At 800 x 600 the panel is 400 x 300 at (200, 150),
// the title takes its top 75 pixels, and the text starts at x 250 on the baseline y 225 and wraps
// at a width of 300.
void ViewComp::PaintLoadErrorPanel(juce::Graphics& g, int width, int height, const std::string& errorText)
{
    g.fillAll(juce::Colour(0x80000000u));
    const juce::Rectangle<int> panel(width / 4, height / 4, width / 2, height / 2);
    g.setColour(juce::Colours::black);
    g.fillRect(panel);
    g.setColour(juce::Colours::white);
    g.drawRect(panel.toFloat(), 1.0f);
    g.drawText(kLoadErrorTitle, juce::Rectangle<int>(width / 4, height / 4, width / 2, height / 8),
               juce::Justification::centred, false);
    g.drawMultiLineText(juce::String::fromUTF8(errorText.c_str()), width / 4 + width / 16,
                        height / 4 + height / 8, width / 2 - width / 8, juce::Justification::left, 0.0f);
}

std::string ViewComp::GetReinstallAddress(IPresetManager* presets)
{
    if (presets == nullptr)
        return {};
    const std::optional<std::string> url =
        GetResourceUrl(*presets, kReinstallProductId, std::string(HelpLinkKeys::kResourcesUrl));
    // Only a secure web page is opened, never a local file or program.
    const bool secure = url && url->size() > 6 && juce::String(url->substr(0, 6)).equalsIgnoreCase("https:");
    return secure && IsOpenableWebAddress(*url) ? *url : std::string();
}

void ViewComp::OpenReinstallPage()
{
    UIBuilder* builder = mBaseView != nullptr ? mBaseView->GetUIBuilder() : nullptr;
    if (builder == nullptr)
        return;
    const std::string address = GetReinstallAddress(builder->GetPresetManager());
    if (address.empty())
    {
        BRENVIK_LOG("gui", kLogWarning, "No resources page to open for a reinstall");
        return;
    }
    OpenWebAddress(address);
}

// ---- OpenGL ----

int ViewComp::FrameIntervalMs(int framesPerSecond)
{
    // 0 means no limit.
    const int rate = framesPerSecond <= 0 ? 100000 : framesPerSecond;
    // Whole milliseconds, rounded down: 60 frames give 16, 1 gives 1000. No limit gives 1000 /
    // 100000 = 0, and so does any rate above 1000, which means no wait in renderOpenGL.
    return 1000 / rate;
}

// Starts a new context on the base view, replacing one that runs. Nothing of the tree is drawn
// with OpenGL yet when this returns: the render thread first reports the version, and
// HandleOpenGLVersion then opens the walk. If OpenGL is not allowed, the old context is gone all
// the same and software painting goes on.
void ViewComp::InitOpenGL()
{
    if (mBaseView == nullptr)
        return;
    ReleaseOpenGL();
    if (!IsOpenGLAllowed())
        return;

    mOpenGLContext = std::make_unique<juce::OpenGLContext>();
    // Frames are drawn on request. HandleOpenGLVersion turns continuous frames on when there is a
    // background to render.
    mOpenGLContext->setContinuousRepainting(false);
    // The frame draws the components (SoftwareFrame).
    mOpenGLContext->setComponentPaintingEnabled(false);
    mOpenGLContext->setImageCacheSize(kOpenGLImageCacheBytes);
    // The renderer, like the component painting and the pixel format, has to be set before
    // attachTo, since the render thread may start with the context from then on.
    mOpenGLContext->setRenderer(&mFrameRenderer);
    mOpenGLUsable = false;
    mOpenGLContextUp = false;
    // Makes a version message still waiting from an earlier context recognisable as out of date.
    ++mContextGeneration;
    ApplyOpenGLPixelFormat();
    mOpenGLContext->attachTo(mBaseView->GetBaseViewComponent());
    // Made after the attach, yet in time: the walk uses it once mOpenGLUsable is set, and that
    // happens in a later message on this same thread.
    mOpenGLCalls = std::make_unique<OpenGLCalls>(*mOpenGLContext);
    // The build's error popup lays itself out for the new painting.
    if (mErrorPopup != nullptr)
        if (SmartComponent* popup = mErrorPopup->GetPopupComponent())
            popup->UpdateChildrenBounds();
    WindowRepaintRest::Update();
    // The view's other children get their layers now, because they are only wanted while a context
    // exists.
    mBaseViewWatch.UpdateOverlays();
    // Painted on the next turn, while the render thread sets the context up.
    RepaintFrame();
    // The walk draws through the calls once the render thread has found a
    // usable version (HandleOpenGLVersion).
}

// Goes back to software painting. It does nothing without a context, so callers may call it at any
// time, and it must run on the message thread because of the detach.
void ViewComp::ReleaseOpenGL()
{
    if (mOpenGLContext == nullptr)
        return;
    // The detach waits for the render thread's frame, which may be waiting
    // for this thread.
    mTreePark.Abort();
    // The detach makes the render thread call openGLContextClosing, where textures and shader
    // programs are released. The context object has to stay alive until that is done.
    mOpenGLContext->detach();
    // From here on SoftwareLayer lets parent paints through again, which the repaint of the view
    // below depends on.
    mOpenGLContextUp = false;
    mFramePaintRequest.cancelPendingUpdate();
    mFrame.Clear();
    mFrameOverOpenGL.Clear();
    // Software paints again; the view may have shown nothing of its own yet.
    if (mBaseView != nullptr)
        mBaseView->GetBaseViewComponent().repaint();
    mOpenGLUsable = false;
    // Components reach the calls through this pointer, so it is cleared before the context and the
    // calls are freed.
    mDrawingContext->openGL = nullptr;
    mOpenGLContext.reset();
    mOpenGLCalls.reset();
    mFrameRendered = false;
    // Needs mOpenGLContext to be null already, as that is how UpdateOverlays knows to take the
    // layers off again.
    mBaseViewWatch.UpdateOverlays();
    WindowRepaintRest::Update();
}

// A pixel format counts for a native context made after it was set, so an attached context is
// detached, changed and attached again. Under InitOpenGL the context is not attached yet and just
// receives the format.
void ViewComp::ApplyOpenGLPixelFormat()
{
    if (mOpenGLContext == nullptr)
        return;
    const bool attached = mOpenGLContext->isAttached();
    if (attached)
        mOpenGLContext->detach();
    // Eight stencil bits: the stencil fill of concave shapes needs them.
    juce::OpenGLPixelFormat format(8, 8, 16, 8);
    // Four samples per pixel, or 0 for no multisampling.
    format.multisamplingLevel = mMultisampling ? 4 : 0;
    mOpenGLContext->setPixelFormat(format);
    mOpenGLContext->setMultisamplingEnabled(mMultisampling);
    if (attached && mBaseView != nullptr)
        mOpenGLContext->attachTo(mBaseView->GetBaseViewComponent());
}

void ViewComp::SetOpenGLFrameRate(int framesPerSecond)
{
    // A negative rate becomes 0, which stands for no limit. The render thread reads the value at
    // its next frame.
    mFrameRate = std::max(0, framesPerSecond);
}

// Judges by the first character alone: "4.6.0" and "2.1" are usable, "1.4" is not, and neither is
// a text starting with a letter, such as "OpenGL ES 3.2".
bool ViewComp::IsUsableOpenGLVersion(const std::string& version)
{
    return !version.empty() && version[0] > '1' && version[0] <= '9';
}

// Decides on the message thread what becomes of a context whose version the render thread has
// read. A usable version opens the OpenGL walk, while an empty or too old one releases the
// context, and the view is painted by software again.
void ViewComp::HandleOpenGLVersion(const std::string& version)
{
    if (mOpenGLContext == nullptr)
        return;
    if (version.empty())
    {
        BRENVIK_LOG("gui", kLogWarning, "glGetString returned nullptr");
        ReleaseOpenGL();
        return;
    }
    if (mBaseView != nullptr)
        mBaseView->SetOpenGLVersion(version);
    mOpenGLContext->setContinuousRepainting(mOpenGLBackground != nullptr);
    if (IsUsableOpenGLVersion(version))
    {
        mDrawingContext->openGL = mOpenGLCalls.get();
        UpdateReadBackImage(*mDrawingContext);
        // The render thread tests this flag before it walks the tree, so it is set after the calls
        // and the read-back image are in place.
        mOpenGLUsable = true;
        // What the frame holds was painted for software: the displays that
        // draw with OpenGL paint themselves otherwise from now on.
        RepaintFrame();
        mOpenGLContext->triggerRepaint();
    }
    else
    {
        ReleaseOpenGL();
    }
    // The first digit as a number: '4' - '0' is 4.
    BRENVIK_LOG("gui", kLogNotice, "Found OpenGl version : ", version[0] - '0');
    BRENVIK_LOG("timing", kLogNotice,
                "[Images] Total Loading time : ", BrenvikImageManager::GetInstance()->GetLoadingTime() / 1000,
                " ms.");
}

void ViewComp::newOpenGLContextCreated()
{
    // On this platform the context exists only here, on the render thread:
    // the version is read here and judged on the message thread.
    const auto* text = reinterpret_cast<const char*>(juce::gl::glGetString(juce::gl::GL_VERSION));
    // A null text becomes an empty string, which HandleOpenGLVersion treats as a failed context.
    const std::string version = text != nullptr ? text : "";
    // Taken along into the message. If InitOpenGL runs before the message arrives, the counter has
    // moved on, for example from 3 to 4, and the late version is dropped instead of being applied
    // to the new context.
    const int generation = mContextGeneration.load();
    const juce::Component::SafePointer<ViewComp> self(this);
    juce::MessageManager::callAsync(
        [self, version, generation]
        {
            if (self != nullptr && self->mContextGeneration.load() == generation)
                ViewCompGuarded("OpenGL version", [&] { self->HandleOpenGLVersion(version); });
        });
    {
        // The children make their resources while the tree holds still; past
        // the wait they make them all the same, as the context needs them.
        const ScopedMessageThreadPark park(mTreePark, kTreeParkWait);
        ViewCompGuarded("newOpenGLContextCreated", [this] { OpenGLContextCreated(); });
    }
    // Set last: until the children have their resources, parent paints of the tree are still let
    // through.
    mOpenGLContextUp = true;
}

bool ViewComp::IsCoveredForParentPaint() const
{
    // A paint on another thread, or one that PaintFrame has asked for, does not count as covered
    // and is carried out.
    return mOpenGLContextUp.load() && juce::MessageManager::existsAndIsCurrentThread() && !mPaintingFrame;
}

// Takes an area in the tree's own coordinates. The conversion includes the zoom transform, and the
// result is rounded outwards to whole pixels of the view.
bool ViewComp::InvalidateFrame(juce::Rectangle<int> area)
{
    if (mBaseView == nullptr)
        return false;
    juce::Component& view = mBaseView->GetBaseViewComponent();
    return InvalidateFrameInView(view.getLocalArea(this, area.toFloat()).getSmallestIntegerContainer());
}

// Returns false when no context shows the view, which tells the layers to leave the repaint to the
// toolkit.
bool ViewComp::InvalidateFrameInView(juce::Rectangle<int> area)
{
    if (mOpenGLContext == nullptr || mBaseView == nullptr)
        return false;
    // Both frames are marked, as it is not known here whether the change shows under or over the
    // OpenGL drawing. PaintFrame relies on this when it tests mFrame alone.
    mFrame.Invalidate(area);
    mFrameOverOpenGL.Invalidate(area);
    // Requests made before the message thread comes round are joined, so many small repaints lead
    // to one PaintFrame.
    mFramePaintRequest.triggerAsyncUpdate();
    return true;
}

ViewComp::BaseViewWatch::~BaseViewWatch()
{
    Watch(nullptr);
}

void ViewComp::BaseViewWatch::Watch(juce::Component* view)
{
    if (view == mView.getComponent())
        return;
    if (mView != nullptr)
        mView->removeComponentListener(this);
    mView = view;
    if (view != nullptr)
        view->addComponentListener(this);
    // Comes after the change of mView: children of the old view no longer have the watched parent
    // and are dropped, then those of the new view are taken in.
    UpdateOverlays();
}

// A hidden component has an empty area. Hiding and showing can thus be handled like a move from or
// to nothing.
juce::Rectangle<int> ViewComp::BaseViewWatch::ShownArea(const juce::Component& component)
{
    return component.isVisible() ? component.getBoundsInParent() : juce::Rectangle<int>();
}

// An entry whose component was deleted holds null and matches nothing, so a new component at the
// same address is not mistaken for the old one.
ViewComp::BaseViewWatch::Overlay* ViewComp::BaseViewWatch::Find(const juce::Component& component)
{
    for (Overlay& overlay : mOverlays)
        if (overlay.component == &component)
            return &overlay;
    return nullptr;
}

void ViewComp::BaseViewWatch::Forget(juce::Component& component)
{
    component.removeComponentListener(this);
    // Only a layer put there by UpdateOverlays is taken away. An image that the child brought
    // along itself stays.
    if (dynamic_cast<OverlayLayer*>(component.getCachedComponentImage()) != nullptr)
        component.setCachedComponentImage(nullptr);
}

// Brings the list in line with the view's present children in two passes, first dropping those
// that left and then adding new ones. Without a view or a context the first pass empties the list
// and the second is skipped. Calling it again without a change does nothing.
void ViewComp::BaseViewWatch::UpdateOverlays()
{
    const bool layered = mView != nullptr && mOwner.mOpenGLContext != nullptr;
    // Those that left the view leave their area behind.
    for (auto overlay = mOverlays.begin(); overlay != mOverlays.end();)
    {
        juce::Component* component = overlay->component.getComponent();
        if (layered && component != nullptr && component->getParentComponent() == mView.getComponent())
        {
            ++overlay;
            continue;
        }
        if (layered)
            mOwner.InvalidateFrameInView(overlay->shown);
        if (component != nullptr)
            Forget(*component);
        overlay = mOverlays.erase(overlay);
    }
    if (!layered)
        return;
    for (juce::Component* child : mView->getChildren())
    {
        // The root is a child of the view too, but it has its SoftwareLayer. Children already
        // listed are passed over, so none gets a second entry.
        if (child == &mOwner || Find(*child) != nullptr)
            continue;
        child->addComponentListener(this);
        // One painting itself into an image of its own keeps it.
        if (child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage(new OverlayLayer(*child, mOwner));
        mOverlays.push_back({child, ShownArea(*child)});
        mOwner.InvalidateFrameInView(ShownArea(*child));
    }
}

void ViewComp::BaseViewWatch::componentMovedOrResized(juce::Component& component, bool, bool resized)
{
    if (&component == mView.getComponent())
    {
        // The frames cover the whole view, so a new size needs all of them painted again, while a
        // move of the view changes nothing inside it.
        if (resized)
            mOwner.RepaintFrame();
        return;
    }
    if (Overlay* overlay = Find(component))
    {
        // Both places need painting: the old one, to show what was behind the component, and the
        // new one. A component moved from x 10 to x 50 would otherwise leave its picture at 10.
        mOwner.InvalidateFrameInView(overlay->shown);
        overlay->shown = ShownArea(component);
        mOwner.InvalidateFrameInView(overlay->shown);
    }
}

void ViewComp::BaseViewWatch::componentVisibilityChanged(juce::Component& component)
{
    // ShownArea already takes visibility into account, so the move handler does the work. For the
    // view itself the call has no effect, as it passes no resize.
    componentMovedOrResized(component, /*moved=*/false, /*resized=*/false);
}

void ViewComp::BaseViewWatch::componentChildrenChanged(juce::Component& component)
{
    if (&component == mView.getComponent())
        UpdateOverlays();
}

void ViewComp::BaseViewWatch::componentBeingDeleted(juce::Component& component)
{
    if (&component == mView.getComponent())
    {
        // Lets go of the view while its listener list can still be changed, and with it of all
        // overlays.
        Watch(nullptr);
        return;
    }
    if (Overlay* overlay = Find(component))
    {
        mOwner.InvalidateFrameInView(overlay->shown);
        component.removeComponentListener(this);
        // Its layer goes with it.
        overlay->component = nullptr;
        // The entry stays in the list, empty, until the next UpdateOverlays erases it. The empty
        // area keeps the same place from being marked twice.
        overlay->shown = {};
    }
}

// Marks the whole of both frames, for changes that are not bound to one area. False means that no
// context shows the view and nothing was marked.
bool ViewComp::RepaintFrame()
{
    if (mOpenGLContext == nullptr || mBaseView == nullptr)
        return false;
    mFrame.InvalidateAll();
    mFrameOverOpenGL.InvalidateAll();
    mFramePaintRequest.triggerAsyncUpdate();
    return true;
}

void ViewComp::FramePaintRequest::handleAsyncUpdate()
{
    ViewCompGuarded("frame paint", [this] { mOwner.PaintFrame(); });
}

void ViewComp::FrameRenderer::newOpenGLContextCreated()
{
    mOwner.newOpenGLContextCreated();
}

void ViewComp::FrameRenderer::renderOpenGL()
{
    // The toolkit's viewport, the whole view: the tree's drawing moves it.
    GLint area[4] = {0, 0, 0, 0};
    // Read before the tree draws, since the walk sets viewports of its own. The last two values
    // are width and height, which the painted frames and the clip calculation need.
    juce::gl::glGetIntegerv(juce::gl::GL_VIEWPORT, area);
    mOwner.mFrameViewport = {area[2], area[3]};
    // ViewComp::renderOpenGL sets this once it has drawn the lower painted frame in its place in
    // the order. If it returns earlier, for instance because the message thread could not be
    // parked, both frames are drawn below, so the view does not go blank.
    mOwner.mPaintedFrameDrawn = false;
    mOwner.renderOpenGL();
    // The components show from the context's first frame on, before the
    // message thread has judged its version and lets the tree draw.
    if (!mOwner.mPaintedFrameDrawn)
        ViewCompGuarded("frame",
                        [&]
                        {
                            mOwner.RenderPaintedFrame(/*overTree=*/false);
                            mOwner.RenderPaintedFrame(/*overTree=*/true);
                        });
}

void ViewComp::RenderPaintedFrame(bool overTree)
{
    (overTree ? mFrameOverOpenGL : mFrame).Render(mFrameViewport);
}

void ViewComp::FrameRenderer::openGLContextClosing()
{
    mOwner.openGLContextClosing();
    // Textures belong to the context and have to be released here, while it is still current on
    // the render thread.
    mOwner.mFrame.ReleaseTexture();
    mOwner.mFrameOverOpenGL.ReleaseTexture();
}

// Paints the view twice, once for each frame, and asks for a new OpenGL frame if either has
// changed. The components tell the two passes apart by paintedLayer in the drawing context.
void ViewComp::PaintFrame()
{
    // A direct call does the work of a waiting request, so that request is dropped.
    mFramePaintRequest.cancelPendingUpdate();
    if (mOpenGLContext == nullptr || mBaseView == nullptr || !mFrame.IsDirty())
        return;
    juce::Component& view = mBaseView->GetBaseViewComponent();
    // The scale the context's viewport is made at.
    const juce::Displays::Display* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(
        view.getTopLevelComponent()->getScreenBounds());
    const auto scale = static_cast<float>(display != nullptr ? display->scale : 1.0);
    // Without this flag SoftwareLayer would take the paint below for a covered parent paint and
    // leave the tree out. The setter puts the old value back even if painting throws.
    const juce::ScopedValueSetter<bool> painting(mPaintingFrame, /*newValue=*/true);
    const auto paintView = [&view](juce::Graphics& g)
    { view.paintEntireComponent(g, /*ignoreAlphaLevel=*/false); };
    const juce::Point<int> size{view.getWidth(), view.getHeight()};
    using Layer = RenderContext::PaintedLayer;
    Layer& layer = mDrawingContext->paintedLayer;
    bool painted = false;
    {
        const juce::ScopedValueSetter<Layer> under(layer, Layer::kUnderOpenGL);
        painted = mFrame.Paint(size, scale, paintView);
    }
    const juce::RectangleList<int> openGLAreas = OpenGLDrawnAreasInView(view);
    {
        const juce::ScopedValueSetter<Layer> over(layer, Layer::kOverOpenGL);
        // Paint stands before the || so that it runs even when the lower frame has already
        // changed. The areas drawn with OpenGL tell the upper frame where something may need to
        // lie over them.
        painted = mFrameOverOpenGL.Paint(size, scale, paintView, &openGLAreas) || painted;
    }
    if (painted)
        mOpenGLContext->triggerRepaint();
}

// Collects the areas of the components that leave their place to OpenGL, in view coordinates and
// cut to the visible part of the root. A child that is skipped is not searched further, so nothing
// below a hidden or snapshot-painted component is counted, just as the walk does not reach it.
juce::RectangleList<int> ViewComp::OpenGLDrawnAreasInView(juce::Component& view)
{
    juce::RectangleList<int> areas;
    const juce::Rectangle<int> shown = view.getLocalArea(this, getLocalBounds());
    const std::function<void(SmartComponent&)> collect = [&](SmartComponent& component)
    {
        for (juce::Component* child : component.getChildren())
        {
            auto* smart = dynamic_cast<SmartComponent*>(child);
            // Where the walk goes.
            if (smart == nullptr || !smart->isVisible() || smart->GetRenderContext() == nullptr ||
                smart->IsPaintedFromSnapshot())
                continue;
            if (smart->LeavesItsAreaToOpenGL())
                areas.add(view.getLocalArea(smart, smart->getLocalBounds().toFloat())
                              .getSmallestIntegerContainer()
                              .getIntersection(shown));
            collect(*smart);
        }
    };
    collect(*this);
    return areas;
}

// Draws one frame of the tree on the render thread: wait for the frame limit, update time and
// scale, park the message thread, then draw background, lower painted frame, tree and upper
// painted frame in that order.
void ViewComp::renderOpenGL()
{
    if (!mRenderingEnabled.load() || !mOpenGLUsable.load() || mOpenGLContext == nullptr || !isVisible() ||
        !GetRequestedVisible())
        return;

    // The context has no frame limit of its own: frames start at least one
    // interval apart. The wait is bounded by one second.
    const int64_t intervalUs = static_cast<int64_t>(FrameIntervalMs(mFrameRate.load())) * 1000;
    // At 60 frames the interval is 16000 microseconds. If the last frame started 5000 ago, the
    // thread sleeps 11000; after 16000 or more it goes on at once.
    const int64_t sinceStart = ViewCompNowMicros() - mLastFrameStartUs;
    if (intervalUs > 0 && sinceStart >= 0 && sinceStart < intervalUs)
        std::this_thread::sleep_for(std::chrono::microseconds(intervalUs - sinceStart));
    const int64_t start = ViewCompNowMicros();
    mLastFrameStartUs = start;

    // Kept apart from mLastFrameStartUs because resizing and software painting write to it as
    // well. The exchange reads and replaces it in one step, and 0 means there was no frame before,
    // so no time is added.
    const int64_t last = mLastFrameTimeUs.exchange(start);
    if (last != 0 && start > last)
        mElapsedSeconds += static_cast<float>(start - last) / 1.0e6f;
    RenderContext& context = *mDrawingContext;
    context.transform = juce::AffineTransform();
    // The frame buffer is the base view's: the tree's own coordinates reach
    // it through the zoom too.
    const auto renderScale = static_cast<float>(mOpenGLContext->getRenderingScale()) * mZoom.load();
    if (renderScale > 0.0f && renderScale != context.pixelScale)
        context.pixelScale = renderScale;
    // The height of the whole view in the tree's units, for example 1200 pixels at scale 2 give
    // 600. A root 580 high, lying at the top, then has its clip start at 600 - 580 = 20 from the
    // bottom. With no viewport height known, 0 makes the clip start at 0.
    context.frameHeight = mFrameViewport.y > 0 ? juce::roundToInt(mFrameViewport.y / context.pixelScale) : 0;

    // The walk reads the component tree, which the message thread changes:
    // it waits there meanwhile. A message thread that does not come (it
    // waits on this thread, or is busy) costs this frame, not a hang.
    const ScopedMessageThreadPark park(mTreePark, kTreeParkWait);
    const int64_t parked = ViewCompNowMicros();
    if (!park.IsParked())
    {
        // Asks for another frame, as the tree's changes have not been shown yet. The caller still
        // draws the painted frames for this one.
        mOpenGLContext->triggerRepaint();
        return;
    }

    ViewCompGuarded("renderOpenGL",
                    [&]
                    {
                        using namespace juce::gl;
                        glClear(GL_DEPTH_BUFFER_BIT);
                        // The toolkit's own drawing between frames leaves its
                        // program in use: the frame starts on the fixed pipeline.
                        glUseProgram(0);
                        context.currentProgram = "common/Default";
                        // The root's area, upside down in the frame buffer.
                        context.PushClip(getLocalBounds().withY(
                            context.frameHeight > 0 ? context.frameHeight - getHeight() : 0));
                        mOpenGLCalls->SetScissor(context.scissorStack.back());
                        mOpenGLCalls->SetViewport(context.viewportStack.back());
                        RenderOpenGLBackground();
                        // The painted components lie between the background
                        // and the tree's OpenGL drawing, and what is painted
                        // over a component drawn with OpenGL goes over that.
                        RenderPaintedFrame(/*overTree=*/false);
                        mPaintedFrameDrawn = true;
                        // The painted frame is drawn for the viewport of the whole view, so the
                        // root's own area is set again before the walk.
                        mOpenGLCalls->SetScissor(context.scissorStack.back());
                        mOpenGLCalls->SetViewport(context.viewportStack.back());
                        RenderOpenGL({0, 0});
                        RenderPaintedFrame(/*overTree=*/true);
                        // Tested first, because back() on an empty stack is undefined.
                        if (!context.scissorStack.empty())
                            mOpenGLCalls->SetScissor(context.scissorStack.back());
                        if (!context.viewportStack.empty())
                            mOpenGLCalls->SetViewport(context.viewportStack.back());
                        context.PopClip();
                    });
    mFrameRendered = true;

    if (mPerformanceManager != nullptr)
    {
        // Stock JUCE paints and swaps after this call: only the wait for the
        // message thread and our own render time are known here; the
        // repaint, swap and GPU times stay 0.
        Performance::FrameStatistics frame;
        frame.sincePreviousFrame =
            last != 0 && start > last ? static_cast<float>(start - last) / 1000.0f : 0.0f;
        // Microseconds to milliseconds. With start at 0, parking done at 2000 and the end at
        // 10000, the wait is 2 ms, the drawing about 8 ms and the whole frame about 10 ms. The
        // time slept for the frame limit is not in any of them.
        frame.messageManagerLock = static_cast<float>(parked - start) / 1000.0f;
        frame.renderOpenGL = static_cast<float>(ViewCompNowMicros() - parked) / 1000.0f;
        frame.renderFrame = static_cast<float>(ViewCompNowMicros() - start) / 1000.0f;
        mPerformanceManager->PushRenderStatistics(frame);
    }
}

void ViewComp::paint(juce::Graphics& g)
{
    const bool timed =
        mPerformanceManager != nullptr && (mOpenGLContext == nullptr || !mOpenGLContext->isAttached());
    // 0 means that this paint is not measured. With an attached context, renderOpenGL reports the
    // frames instead, and counting paints too would mix two kinds of times.
    mSoftwarePaintStartUs = timed ? ViewCompNowMicros() : 0;
    SmartComponent::paint(g);
}

// Ends the measurement begun in paint. The toolkit calls this after the children have been
// painted, so their time is included.
void ViewComp::paintOverChildren(juce::Graphics& g)
{
    SmartComponent::paintOverChildren(g);
    if (mSoftwarePaintStartUs == 0 || mPerformanceManager == nullptr)
        return;
    const int64_t start = mSoftwarePaintStartUs;
    // Cleared so that one start time gives one report.
    mSoftwarePaintStartUs = 0;
    const int64_t last = mLastFrameTimeUs.exchange(start);
    Performance::FrameStatistics frame;
    frame.sincePreviousFrame = last != 0 && start > last ? static_cast<float>(start - last) / 1000.0f : 0.0f;
    frame.renderFrame = static_cast<float>(ViewCompNowMicros() - start) / 1000.0f;
    // In software the painting is the whole frame, so both times are the same.
    frame.repaint = frame.renderFrame;
    mPerformanceManager->PushRenderStatistics(frame);
}

void ViewComp::RenderOpenGLBackground()
{
    if (mOpenGLBackground != nullptr && GetRequestedVisible())
        mOpenGLBackground->RenderOpenGLBackground();
}

// Runs on the render thread while the context is still current, which the release of the shader
// programs needs.
void ViewComp::openGLContextClosing()
{
    ViewCompGuarded("openGLContextClosing",
                    [this]
                    {
                        OpenGLContextClosing();
                        ClearShaderPrograms(*mDrawingContext);
                    });
    mFrameRendered = false;
}

bool ViewComp::IsOpenGLRenderingAllowed()
{
    return mBaseView == nullptr || mBaseView->IsOpenGLRenderingAllowed();
}

// ---- Size ----

void ViewComp::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    UpdateReadBackImage(*mDrawingContext);
    // Holds the width of the first layout that is not zero wide and keeps it through later ones.
    if (mInitialWidth == 0.0f)
        mInitialWidth = static_cast<float>(getWidth());
    // While SetSize or SetZoomedSize runs, the base view is sized once at their end rather than at
    // each layout on the way.
    if (!mInResize)
        PropagateSize();
}

// Keeps the position and cuts the height to the room on the display, while mRequestedHeight
// remembers the height asked for: with room for 900, a request of 1000 gives bounds 900 high. A
// call made during another resize just sets the bounds and leaves the base view to the outer call.
void ViewComp::SetSize(int width, int height)
{
    mRequestedHeight = height;
    const int available = GetMaxHeight();
    if (mInResize)
    {
        setBounds(getX(), getY(), width, std::min(available, height));
        return;
    }
    mInResize = true;
    setBounds(getX(), getY(), width, std::min(available, height));
    PropagateSize();
    mInResize = false;
    // The next frame's time step leaves the resize out.
    mLastFrameTimeUs = ViewCompNowMicros();
}

int32_t ViewComp::GetMaxHeight()
{
    const int available = GetAvailableHeightOnDisplay();
    // The largest int stands for no limit and is passed on unchanged. Taking the margin off would
    // turn it into an ordinary number that SetZoomedSize could no longer recognise.
    if (available == std::numeric_limits<int>::max())
        return available;
    return available - kHeightMargin;
}

void ViewComp::PropagateSize()
{
    if (mBaseView != nullptr)
    {
        // The base view gets the size after the zoom, not the layout size, as it has to enclose
        // what is seen.
        const juce::Point<int> shown = GetShownSize();
        mBaseView->GetBaseViewComponent().setBounds(0, 0, shown.x, shown.y);
    }
}

namespace
{

// The transform that draws a tree at zoom; none at 1.
juce::AffineTransform ZoomTransform(float zoom)
{
    // Zoom 1 gives the identity, so the component then counts as not transformed and GetShownSize
    // returns its plain size.
    return zoom == 1.0f ? juce::AffineTransform() : juce::AffineTransform::scale(zoom);
}

} // namespace

void ViewComp::SetZoomedSize(int layoutWidth, int layoutHeight, float zoom)
{
    // Written as a negated comparison so that NaN is refused as well, since every comparison with
    // NaN is false. Infinity needs the second test.
    if (!(zoom > 0.0f) || !std::isfinite(zoom) || layoutWidth <= 0 || layoutHeight <= 0)
    {
        BRENVIK_LOG("gui", kLogError, "ViewComp: no zoom ", zoom, " of ", layoutWidth, " x ", layoutHeight);
        return;
    }
    mZoom = zoom;
    mLayoutSize = {layoutWidth, layoutHeight};
    mRequestedHeight = layoutHeight;
    // The display's room is in shown pixels, the layout's height is not.
    const int available = GetMaxHeight();
    // The value for no limit is not divided: at a zoom below 1 the result would no longer fit into
    // an int.
    const int room = available == std::numeric_limits<int>::max()
                         ? available
                         : static_cast<int>(static_cast<float>(available) / zoom);
    // Remembers whether this call began the resize. A nested one leaves sizing the base view and
    // clearing the flag to the outer call.
    const bool outer = !mInResize;
    mInResize = true;
    // The layout first: its re-layout keeps the zoom as the base transform.
    setBounds(0, 0, layoutWidth, std::min(room, layoutHeight));
    setTransform(ZoomTransform(zoom));
    if (outer)
    {
        PropagateSize();
        mInResize = false;
    }
    mLastFrameTimeUs = ViewCompNowMicros();
    repaint();
}

// Changes the zoom to fit a given area and leaves the layout alone. Until SetZoomedSize has set a
// layout size there is nothing to scale, and the area simply becomes the bounds.
void ViewComp::FitInto(juce::Rectangle<int> area)
{
    if (mLayoutSize.x <= 0 || mLayoutSize.y <= 0)
    {
        setBounds(area);
        return;
    }
    if (area.isEmpty())
        return;
    // The smaller ratio wins, so the tree fits both ways. Bounds of 1000 x 600 in an area of 2000
    // x 900 allow 2 and 1.5, giving 1.5. The height is the present one, which the display may have
    // cut below the layout height.
    const float zoom = std::min(static_cast<float>(area.getWidth()) / static_cast<float>(mLayoutSize.x),
                                static_cast<float>(area.getHeight()) / static_cast<float>(getHeight()));
    // Ends the exchange with the base view once the zoom has settled. The transform is compared
    // too, as it can differ while the zoom is the same.
    if (zoom == mZoom && getTransform() == ZoomTransform(zoom))
        return;
    mZoom = zoom;
    const bool outer = !mInResize;
    // The area comes from outside, so a layout set off by the new transform must not size the base
    // view in return.
    mInResize = true;
    setTransform(ZoomTransform(zoom));
    if (outer)
        mInResize = false;
    repaint();
}

juce::AffineTransform ViewComp::GetBaseTransform() const
{
    return ZoomTransform(mZoom);
}

juce::Point<int> ViewComp::GetShownSize() const
{
    if (isTransformed())
    {
        // Bounds of 1000 x 600 at zoom 1.5 give 1500 x 900. The corners are transformed as floats
        // and rounded at the end, so the rounding error stays within half a pixel.
        const juce::Rectangle<float> shown = getLocalBounds().toFloat().transformedBy(getTransform());
        return {juce::roundToInt(shown.getWidth()), juce::roundToInt(shown.getHeight())};
    }
    return {getWidth(), getHeight()};
}

// Returns true just when the scale differs from the stored one, and stores it, so a second call on
// the same display returns false. Without a size, a display or a positive scale the old value is
// kept.
bool ViewComp::DisplayChanged()
{
    if (mDrawingContext == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return false;
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenBounds().getCentre());
    if (display == nullptr || !(display->scale > 0.0))
        return false;
    const auto scale = static_cast<float>(display->scale);
    if (scale == mDrawingContext->displayScale)
        return false;
    mDrawingContext->displayScale = scale;
    return true;
}

// ---- Developer modes ----

// Beside the root view, which switches the developer features on and off.
bool ReadModeFile(const std::string& mode, const std::string& folder)
{
    const std::string base = folder.empty() ? Resources::GetInstance()->GetProgramDataFolder() : folder;
    if (base.empty() || mode.empty())
        return false;
    // Being able to open the file is the whole test, and its content is not read. The mode name is
    // the start of the file name, so a mode x looks for xmode.txt.
    const RegularFileStream marker(base + "/" + "Brenvik" + "/" + mode + "mode.txt");
    return marker.is_open();
}

// ---- Painting ----

void ViewComp::DrawBackground(juce::Graphics& g)
{
    // The plain colour comes first, so that whatever the base class draws lies on top of it.
    g.fillAll(mBackgroundColour);
    SmartComponent::DrawBackground(g);
    if (mDebugRepaints)
    {
        // Each repaint shows as a patch of a new colour.
        const float shift = static_cast<float>(std::rand()) / 2147483648.0f;
        g.setColour(juce::Colour::fromHSV(shift, 0.7f, 0.7f, 64.0f / 255.0f));
        // The clip bounds enclose the part being repainted, and the patch is about a quarter
        // opaque, so the drawing below it stays visible.
        g.fillRect(g.getClipBounds());
    }
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
