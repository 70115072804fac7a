#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

namespace Brenvik::JuceBrenvikLib
{

// Shows, for a while, a blurred image of its children in their place: the
// motion blur of sliding transitions. The code that animates a transition
// starts the blur, changes its size on every step and ends it. The image is
// the children's software painting, taken once per start; with OpenGL it is
// uploaded once and blurred on the render thread every frame, without
// OpenGL it is blurred in software.
// Driven on the message thread; the blur size and mode are read by the
// render thread.
class BlurableComponent : public DeclarativeUI::SmartComponent
{
public:
    enum Mode : int32_t
    {
        kNoBlur = 0,
        kHorizontal = 1,
        kVertical = 2,
        kBothDirections = 3,
    };

    explicit BlurableComponent(const std::string& name);
    ~BlurableComponent() override;

    // Keeps the click settings, takes the image of the children and hides
    // them.
    void StartBlur(Mode mode, float blurSize);
    void SetBlurSize(float blurSize);
    // No blur: the children show again with their click settings.
    void EndBlur();

    Mode GetMode() const { return static_cast<Mode>(mMode.load()); }
    float GetBlurSize() const { return mBlurSize.load(); }
    const juce::Image& GetBlurSource() const { return mBlurSource; }
    // The Gaussian sigma, in pixels, of a blur size.
    static float BlurSizeToSigma(float blurSize);
    // image blurred along the mode's directions with sigma (software).
    static juce::Image BlurImage(const juce::Image& image, Mode mode, float sigma);

    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLContent() override;
    void OpenGLContextClosing() override;
    bool HasOpenGLContent() const override;
    // The OpenGL names of the uploaded image and of the blur passes' textures,
    // those made so far. Render thread.
    std::vector<juce::uint32> GetTextureIds() const;

private:
    bool HasOpenGLContext() const;
    void TakeBlurSource();

    std::atomic<int32_t> mMode{kNoBlur};
    std::atomic<float> mBlurSize{0.0f};
    std::atomic<bool> mTextureLoaded{false};
    bool mSavedInterceptsClicks = true;
    bool mSavedAllowsChildClicks = true;
    // Written on the message thread only while no frame reads it: before the
    // request flag clears, or with the render thread's frame holding the
    // message thread's lock.
    juce::Image mBlurSource;
    mutable std::mutex mBlurSourceLock;
    // The software blur of the source, kept while mode and size stay.
    juce::Image mSoftwareBlur;
    Mode mSoftwareBlurMode = kNoBlur;
    float mSoftwareBlurSize = -1.0f;
    // Render thread. Shared with the render-thread job that frees them when
    // the component is destroyed on the message thread.
    struct OpenGLObjects
    {
        juce::OpenGLTexture sourceTexture;
        OpenGLGraphicalUtility::GaussianBlur blur;

        bool IsEmpty() const;
        // The context must be current.
        void Release();
    };
    std::shared_ptr<OpenGLObjects> mOpenGL = std::make_shared<OpenGLObjects>();
};

} // namespace Brenvik::JuceBrenvikLib
