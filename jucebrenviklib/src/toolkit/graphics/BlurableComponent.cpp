/*
 * Blurs a component together with its children by showing a still image in their place. StartBlur
 * takes the image on the message thread and hides the children; EndBlur drops it and shows them
 * again. With an OpenGL context, RenderOpenGLContent uploads the image once and blurs it in each
 * frame; otherwise DrawBackground paints a blurred copy that it keeps until mode or size changes.
 * The image passes between the threads under mBlurSourceLock, and the OpenGL objects are released
 * only where their context is current.
 */
#include "jucebrenviklib/src/toolkit/graphics/BlurableComponent.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

// The blur shaders reach at most 64 pixels: three sigmas.
constexpr float kBlurableLargestSigma = 64.0f / 3.0f;

// Gaussian weights for the offsets from -radius to radius, divided by their sum so that evenly
// coloured areas keep their value. Sigma must be above 0, as it is a divisor; BlurImage sees to
// that. A sigma of 2 gives radius 6 and 13 weights.
std::vector<float> MakeBlurableKernel(float sigma)
{
    const int radius = static_cast<int>(std::ceil(sigma * 3.0f));
    std::vector<float> kernel(static_cast<size_t>(2 * radius + 1));
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i)
    {
        const float w = std::exp(-static_cast<float>(i * i) / (2.0f * sigma * sigma));
        kernel[static_cast<size_t>(i + radius)] = w;
        sum += w;
    }
    for (float& w : kernel)
        w /= sum;
    return kernel;
}

// One direction of the separable blur, edges clamped, premultiplied ARGB.
juce::Image BlurableBlurPass(const juce::Image& source, const std::vector<float>& kernel, bool horizontal)
{
    const int w = source.getWidth();
    const int h = source.getHeight();
    // The kernel size is odd, so halving it as an integer gives the radius: 13 / 2 is 6.
    const int radius = static_cast<int>(kernel.size() / 2);
    juce::Image result(juce::Image::ARGB, w, h, true);
    const juce::Image::BitmapData in(source, juce::Image::BitmapData::readOnly);
    // Writes to a separate image, because the neighbours of a pixel must be read before they are
    // blurred.
    juce::Image::BitmapData out(result, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            float sum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int k = -radius; k <= radius; ++k)
            {
                // Beyond an edge the edge pixel is repeated: x 1 with k -3 reads column 0, not -2.
                const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                // The cast holds only for ARGB images, which is why BlurImage converts its input
                // first.
                const auto* p = reinterpret_cast<const juce::PixelARGB*>(in.getPixelPointer(sx, sy));
                const float weight = kernel[static_cast<size_t>(k + radius)];
                sum[0] += weight * static_cast<float>(p->getAlpha());
                sum[1] += weight * static_cast<float>(p->getRed());
                sum[2] += weight * static_cast<float>(p->getGreen());
                sum[3] += weight * static_cast<float>(p->getBlue());
            }
            const auto channel = [](float v)
            { return static_cast<juce::uint8>(std::clamp(std::lround(v), 0L, 255L)); };
            auto* q = reinterpret_cast<juce::PixelARGB*>(out.getPixelPointer(x, y));
            q->setARGB(channel(sum[0]), channel(sum[1]), channel(sum[2]), channel(sum[3]));
        }
    return result;
}

} // namespace

BlurableComponent::BlurableComponent(const std::string& name) : SmartComponent(name)
{
    mRenderedWithOpenGL = true;
}

BlurableComponent::~BlurableComponent()
{
    // Closing a view while the editor stays open destroys the panel here,
    // away from the render thread: its texture and frame buffers go there.
    std::shared_ptr<OpenGLObjects> objects = std::move(mOpenGL);
    // With nothing allocated there is no need to look for a context.
    if (objects == nullptr || objects->IsEmpty())
        return;
    // The lambda holds its own share of the objects, so they stay alive even if it runs after this
    // destructor has returned.
    OpenGLGraphicalUtility::ReleaseWhereContextIsCurrent(
        *this, [objects] { objects->Release(); }, "its blur texture and frame buffers");
}

bool BlurableComponent::OpenGLObjects::IsEmpty() const
{
    return sourceTexture.getTextureID() == 0 && blur.GetFirstPass() == nullptr &&
           blur.GetSecondPass() == nullptr;
}

// Call only with the context current, as it frees OpenGL names.
void BlurableComponent::OpenGLObjects::Release()
{
    sourceTexture.release();
    blur.Release();
}

bool BlurableComponent::HasOpenGLContext() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr && context->openGL != nullptr;
}

// Half the blur size, capped at 64 / 3: 10 gives 5, while 100 gives about 21.33, as does any
// finite size from about 43 up. Zero, negative, infinite and NaN sizes give 0, which means no
// blur.
float BlurableComponent::BlurSizeToSigma(float blurSize)
{
    if (!std::isfinite(blurSize) || blurSize <= 0.0f)
        return 0.0f;
    return std::min(blurSize * 0.5f, kBlurableLargestSigma);
}

juce::Image BlurableComponent::BlurImage(const juce::Image& image, Mode mode, float sigma)
{
    // Written as a negated comparison so that a NaN sigma is turned away too.
    if (!image.isValid() || mode == kNoBlur || !(sigma > 0.0f))
        return image;
    const std::vector<float> kernel = MakeBlurableKernel(std::min(sigma, kBlurableLargestSigma));
    juce::Image blurred = image.convertedToFormat(juce::Image::ARGB);
    // The mode is a set of bits. With both set, the second pass works on the result of the first,
    // which equals a two-dimensional Gaussian at far less cost: for radius 6, 26 reads per pixel
    // instead of 169.
    if ((mode & kHorizontal) != 0)
        blurred = BlurableBlurPass(blurred, kernel, true);
    if ((mode & kVertical) != 0)
        blurred = BlurableBlurPass(blurred, kernel, false);
    return blurred;
}

void BlurableComponent::StartBlur(Mode mode, float blurSize)
{
    if (mode == kNoBlur)
    {
        EndBlur();
        return;
    }
    mBlurSize = blurSize;
    mSoftwareBlur = juce::Image();
    // A blur already running keeps its image: the children are hidden.
    if (GetMode() == kNoBlur)
    {
        // Saved only when a blur begins. Saving again during a running blur would store the false
        // values set on the next line, and EndBlur would then leave the component without mouse
        // clicks.
        getInterceptsMouseClicks(mSavedInterceptsClicks, mSavedAllowsChildClicks);
        setInterceptsMouseClicks(false, false);
        // The image comes first: it paints the children as they are.
        TakeBlurSource();
        mTextureLoaded = false;
    }
    // On a first start this comes after the image is ready. Until then both drawing paths see
    // kNoBlur, so the snapshot shows the ordinary background.
    mMode = mode;
    if (HasOpenGLContext())
        TriggerOpenGLRepaint();
    // Needed with OpenGL as well, since DrawBackground has to run again to leave out the ordinary
    // background.
    repaint();
}

// Keeps the image and the mode. The size is read again in each OpenGL frame, and DrawBackground
// compares it with that of its kept copy.
void BlurableComponent::SetBlurSize(float blurSize)
{
    mBlurSize = blurSize;
    if (HasOpenGLContext())
        TriggerOpenGLRepaint();
    else
        repaint();
}

void BlurableComponent::EndBlur()
{
    // Without a running blur there are no saved click settings to put back.
    if (GetMode() == kNoBlur)
        return;
    mMode = kNoBlur;
    {
        std::lock_guard<std::mutex> lock(mBlurSourceLock);
        mBlurSource = juce::Image();
    }
    // The texture is not freed here, as that needs the context; OpenGLContextClosing or the
    // destructor does it.
    mSoftwareBlur = juce::Image();
    for (const RecordedChild& record : GetRecordedChildren())
        if (record.child != nullptr)
            record.child->setVisible(true);
    setInterceptsMouseClicks(mSavedInterceptsClicks, mSavedAllowsChildClicks);
    repaint();
}

void BlurableComponent::TakeBlurSource()
{
    {
        std::lock_guard<std::mutex> lock(mBlurSourceLock);
        mBlurSource = juce::Image();
    }
    // The software painting of the children, at the display's scale; taken
    // here on the message thread, never inside a frame.
    juce::Image source;
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForPoint(localPointToGlobal(juce::Point<int>()));
    if (display != nullptr && getWidth() > 0 && getHeight() > 0)
        source = createComponentSnapshot(getLocalBounds(), true, static_cast<float>(display->scale));
    // Without an image (no display) the children stay in view.
    const bool taken = source.isValid();
    {
        // The lock is not held during the snapshot, because painting reaches DrawBackground, which
        // takes the same non-recursive mutex and would deadlock.
        std::lock_guard<std::mutex> lock(mBlurSourceLock);
        mBlurSource = std::move(source);
    }
    if (taken)
        for (const RecordedChild& record : GetRecordedChildren())
            if (record.child != nullptr)
                record.child->setVisible(false);
}

void BlurableComponent::DrawBackground(juce::Graphics& g)
{
    const Mode mode = GetMode();
    juce::Image source;
    {
        std::lock_guard<std::mutex> lock(mBlurSourceLock);
        source = mBlurSource;
    }
    if (mode == kNoBlur || !source.isValid())
    {
        SmartComponent::DrawBackground(g);
        return;
    }
    // With OpenGL the render thread draws the blur.
    if (HasOpenGLContext())
        return;
    const float size = GetBlurSize();
    if (!mSoftwareBlur.isValid() || mSoftwareBlurMode != mode || mSoftwareBlurSize != size)
    {
        // Image pixels per unit of component width. An image 600 wide for a component 300 wide
        // gives 2, so a sigma of 5 becomes 10 at GetScale 1, and BlurImage applies the cap to that
        // result.
        const float scale =
            static_cast<float>(source.getWidth()) / static_cast<float>(std::max(1, getWidth()));
        mSoftwareBlur = BlurImage(source, mode, BlurSizeToSigma(size) * GetScale() * scale);
        mSoftwareBlurMode = mode;
        mSoftwareBlurSize = size;
    }
    g.setOpacity(1.0f);
    g.drawImage(mSoftwareBlur, getLocalBounds().toFloat());
}

void BlurableComponent::RenderOpenGLContent()
{
    const Mode mode = GetMode();
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (mode == kNoBlur || context == nullptr)
        return;
    const int w = getWidth();
    const int h = getHeight();
    if (w <= 0 || h <= 0)
        return;
    if (!mTextureLoaded)
    {
        juce::Image source;
        {
            std::lock_guard<std::mutex> lock(mBlurSourceLock);
            source = mBlurSource;
        }
        // The flag stays false, so a later frame tries again.
        if (!source.isValid())
            return;
        mOpenGL->sourceTexture.loadImage(source);
        mTextureLoaded = true;
    }
    OpenGLGraphicalUtility::GaussianBlur& blur = mOpenGL->blur;
    blur.sigma = BlurSizeToSigma(GetBlurSize());
    blur.horizontal = (mode & kHorizontal) != 0;
    blur.vertical = (mode & kVertical) != 0;
    // Maps the component's area, 0 to w and 0 to h with y upwards, to the whole viewport. glOrtho
    // multiplies the current matrix, hence the identity first.
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, static_cast<double>(w), 0.0, static_cast<double>(h), -1.0, 1.0);
    const GLuint texture = mOpenGL->sourceTexture.getTextureID();
    blur.Apply(
        context, {0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)},
        [texture, w, h]
        {
            glActiveTexture(GL_TEXTURE0);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            OpenGLGraphicalUtility::DrawTextureQuad(texture, {w, h}, /*reversed=*/false, /*clear=*/false);
        });
    // The mode is selected again because glPopMatrix acts on the current stack, which the drawing
    // in between may have switched.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void BlurableComponent::OpenGLContextClosing()
{
    if (mOpenGL != nullptr)
        mOpenGL->Release();
    // Makes the next context upload the image again, so a running blur survives a change of
    // context.
    mTextureLoaded = false;
    SmartComponent::OpenGLContextClosing();
}

// The source texture comes first, then those of the two blur passes. Whatever is not allocated is
// left out, so the list has between zero and three entries.
std::vector<juce::uint32> BlurableComponent::GetTextureIds() const
{
    std::vector<juce::uint32> ids;
    if (mOpenGL == nullptr)
        return ids;
    if (mOpenGL->sourceTexture.getTextureID() != 0)
        ids.push_back(mOpenGL->sourceTexture.getTextureID());
    for (const juce::OpenGLFrameBuffer* pass : {mOpenGL->blur.GetFirstPass(), mOpenGL->blur.GetSecondPass()})
        if (pass != nullptr && pass->getTextureID() != 0)
            ids.push_back(pass->getTextureID());
    return ids;
}

bool BlurableComponent::HasOpenGLContent() const
{
    // Answered before the children are asked, because a running blur has hidden them and they
    // would not count.
    if (GetMode() != kNoBlur)
        return true;
    for (const RecordedChild& record : GetRecordedChildren())
        if (record.child != nullptr && record.child->isVisible() && record.child->HasOpenGLContent())
            return true;
    return false;
}

} // namespace Brenvik::JuceBrenvikLib
