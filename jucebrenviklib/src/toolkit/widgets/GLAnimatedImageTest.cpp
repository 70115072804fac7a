#include "jucebrenviklib/src/toolkit/widgets/GLAnimatedImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::IBaseView;
using DeclarativeUI::ViewComp;
using WrapperLib::MessageThread;

constexpr int kGLImageTestWidth = 160;
constexpr int kGLImageTestHeight = 120;

juce::Image GLImageTestFrame(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 100, 60, true);
    image.clear(image.getBounds(), colour);
    return image;
}

void SaveGLImageTestPng(const juce::Image& image, const std::string& name)
{
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
}

TEST(GLAnimatedImageTest, TheFactoryMakesAnOpenGLWidgetThatPaintsNothingInSoftware)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 200, 100);
    DeclarativeUI::UIBuilder builder(nullptr, nullptr, &root, 0);
    builder.BuildUI(folder.Write("main.xml", R"(<rootnode syntax_version="2"><components>
        <glanimatedimage title="anim" x="10" y="10" w="100" h="60"/></components></rootnode>)"));
    ASSERT_EQ(builder.GetLastError(), "");
    auto* image = dynamic_cast<GLAnimatedImage*>(builder.FindComponent("anim"));
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(image->IsRenderedWithOpenGL());

    const juce::Image red = GLImageTestFrame(juce::Colours::red);
    image->SetDisplayedImage(red, false);
    EXPECT_EQ(image->GetDisplayedImage().getPixelData(), red.getPixelData());
    const juce::Image painted = image->createComponentSnapshot(image->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(painted.getPixelAt(50, 30).getAlpha(), 0);
    // Without a context nothing is uploaded.
    image->RenderOpenGLContent();
    EXPECT_EQ(image->GetTextureCount(), 0u);
    image->SetDisplayedImage({}, false);
    EXPECT_FALSE(image->GetDisplayedImage().isValid());
}

// What the render thread saw after one frame.
struct GLImageTestFrameState
{
    juce::Image image;
    int glError = 0;
    // glIsTexture of each id asked for.
    std::vector<bool> texturesAlive;
};

// The root view, reading each frame back on the render thread.
class GLImageTestRoot : public ViewComp
{
public:
    GLImageTestRoot() : ViewComp("root") {}

    void renderOpenGL() override
    {
        ViewComp::renderOpenGL();
        if (!IsFrameRendered())
            return;
        GLImageTestFrameState state;
        state.glError = static_cast<int>(juce::gl::glGetError());
        state.image = testing::ReadBackOpenGLFrame(kGLImageTestWidth, kGLImageTestHeight);
        std::lock_guard<std::mutex> lock(mutex);
        for (const juce::uint32 id : probedTextures)
            state.texturesAlive.push_back(juce::gl::glIsTexture(id) == juce::gl::GL_TRUE);
        last = state;
        ++frames;
    }

    // Asks for frames until check accepts one; false after 5 s.
    bool WaitForFrame(const std::function<bool(const GLImageTestFrameState&)>& check,
                      GLImageTestFrameState& frame)
    {
        for (int i = 0; i < 250; ++i)
        {
            int before = 0;
            {
                std::lock_guard<std::mutex> lock(mutex);
                before = frames;
            }
            MessageThread::CallSync([&] { repaint(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> lock(mutex);
            if (frames > before && check(last))
            {
                frame = last;
                return true;
            }
        }
        return false;
    }

    void ProbeTextures(std::vector<juce::uint32> ids)
    {
        std::lock_guard<std::mutex> lock(mutex);
        probedTextures = std::move(ids);
    }

private:
    std::mutex mutex;
    GLImageTestFrameState last;
    int frames = 0;
    std::vector<juce::uint32> probedTextures;
};

// Opt-in, as the other OpenGL tests.
class GLAnimatedImageOpenGLRenderTest : public testing::OpenGLOptInTest
{
};

TEST_F(GLAnimatedImageOpenGLRenderTest, FramesAreUploadedOnceAndFreedOnTheRenderThread)
{
    std::unique_ptr<testing::OpenGLTestBaseView> view;
    std::unique_ptr<GLImageTestRoot> root;
    GLAnimatedImage* image = nullptr;
    MessageThread::CallSync(
        [&]
        {
            view = std::make_unique<testing::OpenGLTestBaseView>();
            view->setBounds(0, 0, kGLImageTestWidth, kGLImageTestHeight);
            view->addToDesktop(0);
            view->setVisible(true);
            root = std::make_unique<GLImageTestRoot>();
            root->setBounds(0, 0, kGLImageTestWidth, kGLImageTestHeight);
            image = new GLAnimatedImage("anim");
            image->setBounds(20, 20, 100, 60);
            root->addAndMakeVisible(image);
            root->RegisterChild(image);
            image->InheritRenderContext();
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });
    const auto release = [&]
    {
        MessageThread::CallSync(
            [&]
            {
                root->ReleaseOpenGL();
                root.reset();
                view.reset();
            });
    };
    if (!view->WaitForVersion())
    {
        release();
        GTEST_SKIP() << "the X display offers no OpenGL";
    }

    const juce::Image a = GLImageTestFrame(juce::Colours::red);
    const juce::Image b = GLImageTestFrame(juce::Colours::blue);
    const auto shows = [](juce::Colour colour)
    { return [colour](const GLImageTestFrameState& f) { return f.image.getPixelAt(70, 50) == colour; }; };
    GLImageTestFrameState frame;

    // Nothing shown before a frame is handed over.
    ASSERT_TRUE(root->WaitForFrame([](const GLImageTestFrameState&) { return true; }, frame));
    EXPECT_EQ(image->GetTextureCount(), 0u);

    // A, B, A: two uploads, and the last frame drawn is A's, over the
    // component's area only.
    for (const juce::Image& shown : {a, b, a})
    {
        MessageThread::CallSync([&] { image->SetDisplayedImage(shown, false); });
        ASSERT_TRUE(root->WaitForFrame(shows(shown.getPixelAt(0, 0)), frame));
    }
    SaveGLImageTestPng(frame.image, "frame");
    EXPECT_EQ(image->GetTextureCount(), 2u);
    EXPECT_EQ(image->GetTextureUploads(), 2u);
    EXPECT_EQ(frame.image.getPixelAt(21, 21), juce::Colours::red);
    EXPECT_EQ(frame.image.getPixelAt(118, 78), juce::Colours::red);
    EXPECT_NE(frame.image.getPixelAt(10, 10), juce::Colours::red);
    EXPECT_NE(frame.image.getPixelAt(125, 50), juce::Colours::red);
    EXPECT_EQ(frame.glError, 0);

    // A new image set, or a new size, drops the cache at the next render.
    MessageThread::CallSync([&] { image->SetDisplayedImage(b, true); });
    ASSERT_TRUE(root->WaitForFrame(shows(juce::Colours::blue), frame));
    EXPECT_EQ(image->GetTextureCount(), 1u);
    EXPECT_EQ(image->GetTextureUploads(), 3u);
    MessageThread::CallSync([&] { image->setSize(90, 60); });
    ASSERT_TRUE(root->WaitForFrame(shows(juce::Colours::blue), frame));
    EXPECT_EQ(image->GetTextureUploads(), 4u);

    // An empty image draws nothing and keeps the cache.
    MessageThread::CallSync([&] { image->SetDisplayedImage({}, false); });
    ASSERT_TRUE(root->WaitForFrame(
        [&](const GLImageTestFrameState& f) { return !shows(juce::Colours::blue)(f); }, frame));
    EXPECT_EQ(image->GetTextureCount(), 1u);

    // Destroyed on the message thread, its textures go on the render thread
    // without an OpenGL error.
    const std::vector<juce::uint32> ids = image->GetTextureIds();
    ASSERT_EQ(ids.size(), 1u);
    root->ProbeTextures(ids);
    ASSERT_TRUE(root->WaitForFrame(
        [](const GLImageTestFrameState& f) { return f.texturesAlive == std::vector<bool>{true}; }, frame));
    MessageThread::CallSync([&] { root->DeleteChild(image); });
    EXPECT_TRUE(root->WaitForFrame(
        [](const GLImageTestFrameState& f) { return f.texturesAlive == std::vector<bool>{false}; }, frame));
    EXPECT_EQ(frame.glError, 0);
    release();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
