/*
 * Paints a component tree into an OpenGL frame buffer and draws that buffer as a quad; an adapter
 * that forwards the context notification and a viewport with its own wheel handling follow.
 * Repaints mark logical areas in CachedTexture, then RenderOpenGLContent has UpdateTexture paint
 * them and DrawTexture show the result. The dirty region is shared between threads under a mutex,
 * and the pointer to the texture is atomic. OpenGLContextCreated has to come before a frame can
 * show anything, and OpenGLContextClosing has to run while the context is current, or the GL
 * objects cannot be freed.
 */
#include "jucebrenviklib/src/graphics/OpenGLRenderedSmartComponent.h"

#include <cmath>
#include <exception>
#include <limits>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/graphics/RenderContextResources.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

// Casting a double outside the int range is undefined, so the value is clamped first: 8e9 gives
// 2147483647.
int SaturatedTextureBound(double value)
{
    // The negated comparison also catches NaN, which compares false with everything; it becomes 0.
    if (!(value < static_cast<double>(std::numeric_limits<int>::max())))
        return std::isnan(value) ? 0 : std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// True on the message thread itself and on another thread that holds its lock. Asking does not
// create a message manager, so without one the answer is false.
bool RenderedComponentMayPaint()
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->currentThreadHasLockedMessageManager();
}

} // namespace

// ---- CachedTexture ----

OpenGLRenderedSmartComponent::CachedTexture::~CachedTexture()
{
    ReleaseFrameBuffer();
}

// One full rectangle replaces whatever was collected. With a width or height of zero the region
// ends up empty.
bool OpenGLRenderedSmartComponent::CachedTexture::invalidateAll()
{
    const int w = mOwner.getWidth();
    const int h = mOwner.getHeight();
    std::lock_guard<std::mutex> lock(mDirtyLock);
    mDirtyRegion.clear();
    if (w > 0 && h > 0)
        mDirtyRegion.add(juce::Rectangle<int>(0, 0, w, h));
    // True lets the toolkit carry the repaint on to the parent.
    return true;
}

bool OpenGLRenderedSmartComponent::CachedTexture::invalidate(const juce::Rectangle<int>& area)
{
    std::lock_guard<std::mutex> lock(mDirtyLock);
    // Kept in the component's logical coordinates; UpdateTexture applies the scale of the frame
    // that paints it.
    mDirtyRegion.add(area);
    return true;
}

void OpenGLRenderedSmartComponent::CachedTexture::releaseResources()
{
    // GL objects can only be deleted with a context, so without one the frame buffer is kept.
    if (juce::OpenGLContext::getCurrentContext() != nullptr)
        ReleaseFrameBuffer();
}

void OpenGLRenderedSmartComponent::CachedTexture::ReleaseFrameBuffer()
{
    if (mFrameBuffer == nullptr)
        return;
    // Without a current context the toolkit's frame buffer leaves its GL
    // objects alone.
    if (juce::OpenGLContext::getCurrentContext() != nullptr)
        mFrameBuffer->release();
    mFrameBuffer.reset();
}

juce::RectangleList<int> OpenGLRenderedSmartComponent::CachedTexture::TakeDirtyRegion()
{
    // The swap under the lock hands the region over in one step: an area marked while the taken
    // ones are painted waits for the next frame instead of getting lost.
    std::lock_guard<std::mutex> lock(mDirtyLock);
    juce::RectangleList<int> taken;
    taken.swapWith(mDirtyRegion);
    return taken;
}

juce::RectangleList<int> OpenGLRenderedSmartComponent::CachedTexture::GetDirtyRegion() const
{
    std::lock_guard<std::mutex> lock(mDirtyLock);
    return mDirtyRegion;
}

void OpenGLRenderedSmartComponent::CachedTexture::SetDirtyRegion(const juce::RectangleList<int>& region)
{
    std::lock_guard<std::mutex> lock(mDirtyLock);
    mDirtyRegion = region;
}

// ---- OpenGLRenderedSmartComponent ----

OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent(const std::string& name) : SmartComponent(name)
{
    mRenderedWithOpenGL = true;
}

OpenGLRenderedSmartComponent::~OpenGLRenderedSmartComponent()
{
    // The toolkit component deletes the cached image.
    mCachedTexture = nullptr;
}

// Rounds the left and top down and the right and bottom up. An area from 1 to 4 at scale 1.5 spans
// 1.5 to 6, so it becomes 1 to 6, a width of 5.
juce::Rectangle<int> OpenGLRenderedSmartComponent::ToPhysicalPixels(juce::Rectangle<int> area, float scale)
{
    const double s = scale;
    const int left = SaturatedTextureBound(std::floor(area.getX() * s));
    const int top = SaturatedTextureBound(std::floor(area.getY() * s));
    const int right = SaturatedTextureBound(std::ceil(area.getX() * s + area.getWidth() * s));
    const int bottom = SaturatedTextureBound(std::ceil(area.getY() * s + area.getHeight() * s));
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom);
}

juce::Point<int> OpenGLRenderedSmartComponent::TextureSize(int width, int height, float scale)
{
    return {SaturatedTextureBound(static_cast<double>(static_cast<float>(width) * scale)),
            SaturatedTextureBound(static_cast<double>(static_cast<float>(height) * scale))};
}

void OpenGLRenderedSmartComponent::InstallCachedTexture(bool install)
{
    if (install)
        setCachedComponentImage(new CachedTexture(*this));
    else
        InstallPaintLayer();
    // Read back from the component, which owns the image: once the paint layer is in place the
    // cast gives null.
    mCachedTexture = dynamic_cast<CachedTexture*>(getCachedComponentImage());
}

void OpenGLRenderedSmartComponent::OpenGLContextCreated()
{
    SmartComponent::OpenGLContextCreated();
    // The toolkit component is the message thread's: the texture is
    // installed there.
    if (RenderedComponentMayPaint())
    {
        InstallCachedTexture(true);
        return;
    }
    // The safe pointer turns null if the component is deleted before the message thread gets to
    // the call.
    const juce::Component::SafePointer<OpenGLRenderedSmartComponent> self(this);
    juce::MessageManager::callAsync(
        [self]
        {
            if (self != nullptr)
                self->InstallCachedTexture(true);
        });
}

void OpenGLRenderedSmartComponent::OpenGLContextClosing()
{
    // The GL objects go now, on the calling thread with its context; the texture object itself may
    // have to wait for the message thread.
    if (CachedTexture* texture = mCachedTexture.load())
        texture->ReleaseFrameBuffer();
    if (RenderedComponentMayPaint())
    {
        InstallCachedTexture(false);
    }
    else
    {
        // Drawn no more from now; the texture object goes on the message
        // thread, after which the component paints in software again.
        mCachedTexture = nullptr;
        const juce::Component::SafePointer<OpenGLRenderedSmartComponent> self(this);
        juce::MessageManager::callAsync(
            [self]
            {
                // A new context may have installed another texture before this call runs. That one
                // must stay, so the paint layer returns only while the pointer is still null.
                if (self != nullptr && self->mCachedTexture.load() == nullptr)
                    self->InstallCachedTexture(false);
            });
    }
    SmartComponent::OpenGLContextClosing();
}

void OpenGLRenderedSmartComponent::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    if (CachedTexture* texture = mCachedTexture.load())
        texture->invalidateAll();
}

// True means that the texture may be drawn, even if nothing was dirty or the lock was missing;
// false comes from an empty size or a frame buffer that could not be set up. The caller must have
// checked that a cached texture exists.
bool OpenGLRenderedSmartComponent::UpdateTexture(juce::OpenGLContext& gl, float scale)
{
    CachedTexture& texture = *mCachedTexture.load();
    const juce::Point<int> size = TextureSize(getWidth(), getHeight(), scale);
    std::unique_ptr<juce::OpenGLFrameBuffer>& frameBuffer = texture.FrameBufferSlot();
    if (size.x <= 0 || size.y <= 0)
        return false;
    // A new component size or scale needs new storage, which holds none of the old picture, so
    // everything is marked dirty. A 100 by 50 component going from scale 1 to 2 changes from 100
    // by 50 to 200 by 100.
    if (frameBuffer == nullptr || frameBuffer->getWidth() != size.x || frameBuffer->getHeight() != size.y)
    {
        if (frameBuffer == nullptr)
            frameBuffer = std::make_unique<juce::OpenGLFrameBuffer>();
        if (!frameBuffer->initialise(gl, size.x, size.y))
            return false;
        texture.invalidateAll();
    }

    // The toolkit painting belongs to the message thread: it runs only
    // while this thread holds the message thread's lock.
    if (texture.GetDirtyRegion().isEmpty())
        return true;
    if (!RenderedComponentMayPaint())
    {
        // The region has only been looked at so far, so its areas stay marked for the frame
        // requested here.
        gl.triggerRepaint();
        return true;
    }
    // From here the areas are gone from the region. If the painting throws, skipFrame has to mark
    // the whole component again.
    const juce::RectangleList<int> dirty = texture.TakeDirtyRegion();
    juce::RectangleList<int> physical;
    for (const juce::Rectangle<int>& area : dirty)
        physical.addWithoutMerging(ToPhysicalPixels(area, scale));

    GLint previousFrameBuffer = 0;
    // The frame may itself be going into a frame buffer, so the binding is remembered rather than
    // assumed to be 0.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFrameBuffer);
    // Dirty areas start out transparent; otherwise translucent painting would pile up on the
    // pixels of the last frame.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer->getFrameBufferID());
    for (const juce::Rectangle<int>& area : physical)
    {
        // OpenGL counts rows from the bottom, the toolkit from the top. In a texture 100 high, an
        // area at y 10 with height 20 starts at row 70.
        glScissor(area.getX(), size.y - area.getHeight() - area.getY(), area.getWidth(), area.getHeight());
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFrameBuffer));

    {
        // The block ends the context's life, and with it any drawing still pending, before the
        // bindings below are restored.
        std::unique_ptr<juce::LowLevelGraphicsContext> context(
            juce::createOpenGLGraphicsContext(gl, frameBuffer->getFrameBufferID(), size.x, size.y));
        // The clip is already in texture pixels, so it has to be set before the scale is added;
        // afterwards it would be scaled twice.
        context->clipToRectangleList(physical);
        context->addTransform(juce::AffineTransform::scale(scale));
        juce::Graphics g(*context);
        PaintEntireComponent(g);
    }
    // The toolkit's drawing leaves its own program and buffers bound.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFrameBuffer));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    for (GLuint attribute = 0; attribute < 4; ++attribute)
        glDisableVertexAttribArray(attribute);
    glUseProgram(0);
    // The program was reset behind the render context's back, so its record of the current one is
    // emptied to match.
    if (DeclarativeUI::RenderContext* renderContext = GetRenderContext())
        renderContext->currentProgram.clear();
    return true;
}

void OpenGLRenderedSmartComponent::DrawTexture()
{
    CachedTexture* texture = mCachedTexture.load();
    juce::OpenGLFrameBuffer* frameBuffer = texture != nullptr ? texture->GetFrameBuffer() : nullptr;
    if (frameBuffer == nullptr || !frameBuffer->isValid())
        return;
    // The texture holds premultiplied colour. Half-transparent red is stored as (0.5, 0, 0, 0.5),
    // and a source factor of GL_SRC_ALPHA would darken it a second time.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context != nullptr)
    {
        DeclarativeUI::ApplyScissorAndViewport(*context);
        DeclarativeUI::UseShaderProgram(*context, "common/Texture");
        if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(*context))
            program->setUniform("texture0", static_cast<GLint>(0));
    }
    glActiveTexture(GL_TEXTURE0);
    glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
    OpenGLGraphicalUtility::DrawTextureQuad(frameBuffer->getTextureID(), {getWidth(), getHeight()}, false, false);
    if (context != nullptr)
        DeclarativeUI::UseShaderProgram(*context, "common/Default");
}

void OpenGLRenderedSmartComponent::RenderOpenGLContent()
{
    if (mCachedTexture.load() == nullptr)
        return;
    // Runs a hook under an identity projection and restores the old one. The matrix mode is set
    // again afterwards because the hook may have changed it.
    const auto projectionHook = [](auto&& hook)
    {
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        hook();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    };
    projectionHook([this] { RenderOpenGLBackground(); });
    // Saves the blending state and clear colour that the texture steps change. The matching pop
    // stands after the catch blocks, so a skipped frame restores them too.
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    GLint frameBufferBefore = 0;
    // Read before the try block, so that a throw while the texture is bound can still be undone.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBufferBefore);
    const auto skipFrame = [this, frameBufferBefore](const char* what)
    {
        // The frame goes without this component, and the rest of the frame
        // draws where it would have; the next frame paints it all again.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(frameBufferBefore));
        BRENVIK_LOG("gui", kLogError, "OpenGLRenderedSmartComponent ", getName().toStdString(),
                    ": frame skipped: ", what);
        if (CachedTexture* texture = mCachedTexture.load())
            texture->invalidateAll();
    };
    try
    {
        DeclarativeUI::RenderContext* context = GetRenderContext();
        const float scale = context != nullptr && context->pixelScale > 0.0f ? context->pixelScale : 1.0f;
        juce::OpenGLContext* gl = juce::OpenGLContext::getCurrentContext();
        if (gl != nullptr && UpdateTexture(*gl, scale))
        {
            glMatrixMode(GL_PROJECTION);
            glPushMatrix();
            DrawTexture();
            glMatrixMode(GL_PROJECTION);
            glPopMatrix();
        }
    }
    catch (const std::exception& error)
    {
        skipFrame(error.what());
    }
    catch (...)
    {
        skipFrame("unknown exception");
    }
    glPopAttrib();
    projectionHook([this] { RenderOpenGLForeground(); });
}

// ---- BaseViewOpenGLAdapter ----

void BaseViewOpenGLAdapter::RenderOpenGLContent()
{
    // OpenGLContextCreated may have been called directly before the first frame; the flag then
    // keeps the children from being told twice.
    if (!mContextNotified)
        OpenGLContextCreated();
}

void BaseViewOpenGLAdapter::OpenGLContextCreated()
{
    mContextNotified = true;
    // Reaches direct children only, and passes over those that are not smart components.
    for (juce::Component* child : getChildren())
        if (auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(child))
            smart->OpenGLContextCreated();
}

// ---- BrenvikViewport ----

// The viewport places its bars on every layout; a bar with a band puts
// itself back into it each time it is moved or resized.
class BrenvikViewport::BandedScrollBar : public juce::ScrollBar
{
public:
    BandedScrollBar(const BrenvikViewport& owner, bool vertical) : juce::ScrollBar(vertical), mOwner(owner) {}

    void resized() override
    {
        juce::ScrollBar::resized();
        KeepInBand();
    }
    void moved() override { KeepInBand(); }

    void KeepInBand()
    {
        // The band is read from the owner on every call, so a changed band needs no new bar. Only
        // the position and length along the bar's axis are replaced: a bar at x 90 and 10 wide
        // with the band {20, 60} gets the bounds (90, 20, 10, 60).
        const bool vertical = isVertical();
        const std::optional<Band> band = vertical ? mOwner.mVerticalBand : mOwner.mHorizontalBand;
        if (!band)
            return;
        const int length = std::max(0, band->length);
        const juce::Rectangle<int> banded =
            vertical ? juce::Rectangle<int>(getX(), band->start, getWidth(), length)
                     : juce::Rectangle<int>(band->start, getY(), length, getHeight());
        // setBounds comes back here through moved and resized; the comparison ends that recursion.
        if (getBounds() != banded)
            setBounds(banded);
    }

private:
    const BrenvikViewport& mOwner;
};

BrenvikViewport::BrenvikViewport(const juce::String& name) : juce::Viewport(name)
{
    // The base constructor made plain bars.
    recreateScrollbars();
}

// The viewport takes ownership of the bar. The constructor body gets here through
// recreateScrollbars, when the band members already exist.
juce::ScrollBar* BrenvikViewport::createScrollBarComponent(bool isVertical)
{
    return new BandedScrollBar(*this, isVertical);
}

void BrenvikViewport::SetVerticalBand(std::optional<Band> band)
{
    mVerticalBand = band;
    // Applies the band at once instead of waiting for the next layout.
    if (auto* bar = dynamic_cast<BandedScrollBar*>(&getVerticalScrollBar()))
        bar->KeepInBand();
}

void BrenvikViewport::SetHorizontalBand(std::optional<Band> band)
{
    mHorizontalBand = band;
    if (auto* bar = dynamic_cast<BandedScrollBar*>(&getHorizontalScrollBar()))
        bar->KeepInBand();
}

void BrenvikViewport::SetScrollBarsShown(bool vertical, bool horizontal, bool verticalWithoutBar,
                                         bool horizontalWithoutBar)
{
    // Calling the toolkit's setter directly would leave these two flags behind, and the wheel
    // would go by the old values.
    mScrollVerticallyWithoutBar = verticalWithoutBar;
    mScrollHorizontallyWithoutBar = horizontalWithoutBar;
    setScrollBarsShown(vertical, horizontal, verticalWithoutBar, horizontalWithoutBar);
}

void BrenvikViewport::visibleAreaChanged(const juce::Rectangle<int>& area)
{
    // A listener may leave from its callback.
    const std::vector<IListener*> listeners(mListeners.begin(), mListeners.end());
    // The set is asked again before each call, so a listener removed by an earlier callback is not
    // called. One added meanwhile first hears of the next change.
    for (IListener* listener : listeners)
        if (mListeners.count(listener) != 0)
            listener->OnVisibleAreaChanged(area);
}

// A delta of 0.5 with step 16 gives 112; 0.01 with step 1 gives 0.14, which is raised to 1 so that
// a slow movement still scrolls. NaN gives 0.
int BrenvikViewport::WheelDeltaToPixels(float delta, int singleStep)
{
    if (delta == 0.0f || std::isnan(delta))
        return 0;
    float pixels = delta * 14.0f * static_cast<float>(singleStep);
    if (pixels < 0.0f)
        pixels = std::min(pixels, -1.0f);
    else
        pixels = std::max(pixels, 1.0f);
    return SaturatedTextureBound(pixels);
}

void BrenvikViewport::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Starts as the whole movement; the branches below zero what they use, and the remainder goes
    // to the parent.
    juce::MouseWheelDetails rest = wheel;
    const juce::ModifierKeys mods = e.mods;
    if (!mods.isCtrlDown() && !mods.isAltDown() && !mods.isCommandDown())
    {
        const bool vertical = mScrollVerticallyWithoutBar || isVerticalScrollBarShown();
        const bool horizontal = mScrollHorizontallyWithoutBar || isHorizontalScrollBarShown();
        if (vertical || horizontal)
        {
            const int dx = WheelDeltaToPixels(
                wheel.deltaX, static_cast<int>(getHorizontalScrollBar().getSingleStepSize()));
            const int dy =
                WheelDeltaToPixels(wheel.deltaY, static_cast<int>(getVerticalScrollBar().getSingleStepSize()));
            juce::Point<int> position = getViewPosition();
            const juce::Point<int> before = position;
            // A diagonal movement is used whole only if both axes can scroll; otherwise the
            // branches below take the part they can.
            if (vertical && horizontal && dx != 0 && dy != 0)
            {
                position -= juce::Point<int>(dx, dy);
                rest.deltaX = 0.0f;
                rest.deltaY = 0.0f;
            }
            else if (horizontal && (dx != 0 || mods.isShiftDown()))
            {
                // Shift turns the vertical delta sideways: with x at 50 and dy at 7 the view goes
                // to 43.
                if (mods.isShiftDown())
                {
                    position.x -= dy;
                    rest.deltaX = 0.0f;
                    rest.deltaY = 0.0f;
                }
                else
                {
                    position.x -= dx;
                    rest.deltaX = 0.0f;
                }
            }
            else if (vertical && dy != 0)
            {
                position.y -= dy;
                // The delta counts as used even if the view already stands at its edge, so the
                // parent does not start to scroll there.
                rest.deltaY = 0.0f;
            }
            if (position != before && getViewedComponent() != nullptr)
                setViewPosition(position);
        }
    }
    if (rest.deltaX != 0.0f || rest.deltaY != 0.0f)
        juce::Component::mouseWheelMove(e, rest);
}

} // namespace Brenvik::JuceBrenvikLib
