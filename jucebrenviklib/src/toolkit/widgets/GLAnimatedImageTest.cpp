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
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Animation.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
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

// The view of the tests: an image "anim" of 100 x 60 at (20, 20) and the
// animation "an" that plays the strip "strip" (frames 1 to 3) on it each
// time it is shown. Its frames are far apart: the tests step them.
constexpr const char* kGLImageTestView = R"(<rootnode syntax_version="2"><components>
    <glanimatedimage title="anim" x="20" y="20" w="100" h="60"/></components><actions>
    <animation title="an" component="anim" time-ms="100000" nb-step="3" type="show"
               img-path="strip" img-ext="png"/></actions></rootnode>)";

juce::Colour GLImageTestStripColour(const std::string& strip, int frame)
{
    const auto level = static_cast<juce::uint8>(60 * frame);
    return strip == "strip" ? juce::Colour(level, 0x20, 0x30) : juce::Colour(0x30, 0x20, level);
}

// Frames 1 to 3 of a strip named name, 100 x 60 each.
void WriteGLImageTestStrip(DeclarativeUI::testing::ViewFolder& folder, const std::string& name)
{
    for (int frame = 1; frame <= 3; ++frame)
    {
        juce::Image image = GLImageTestFrame(GLImageTestStripColour(name, frame));
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        folder.Write(name + std::to_string(frame) + ".png",
                     std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }
}

Animation& GLImageTestAnimation(DeclarativeUI::UIBuilder& builder)
{
    return dynamic_cast<Animation&>(*builder.GetShared().mActions.at("an"));
}

// Shows the widget again, which starts a run at the strip's first frame.
void StartGLImageTestRun(DeclarativeUI::SmartComponent& image)
{
    image.setVisible(false);
    image.setVisible(true);
}

TEST(GLAnimatedImageTest, AnAnimationPlaysItsStripOnTheImageInSoftwarePainting)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::testing::ViewFolder folder;
    WriteGLImageTestStrip(folder, "strip");
    {
        ViewComp root("root");
        root.setBounds(0, 0, kGLImageTestWidth, kGLImageTestHeight);
        DeclarativeUI::UIBuilder builder(nullptr, nullptr, &root, 0);
        builder.BuildUI(folder.Write("main.xml", kGLImageTestView));
        ASSERT_EQ(builder.GetLastError(), "");
        auto* image = dynamic_cast<GLAnimatedImage*>(builder.FindComponent("anim"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->IsRenderedWithOpenGL());
        const auto shown = [&]
        { return root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f).getPixelAt(70, 50); };
        const juce::Colour background = shown();

        StartGLImageTestRun(*image);
        EXPECT_EQ(shown(), GLImageTestStripColour("strip", 1));
        GLImageTestAnimation(builder).timerCallback();
        EXPECT_EQ(shown(), GLImageTestStripColour("strip", 2));
        // Without an OpenGL context nothing is uploaded.
        image->RenderOpenGLContent();
        EXPECT_EQ(image->GetTextureCount(), 0u);
        GLImageTestAnimation(builder).timerCallback();
        EXPECT_EQ(shown(), GLImageTestStripColour("strip", 3));
        // The run's end takes the frame away.
        GLImageTestAnimation(builder).timerCallback();
        EXPECT_FALSE(image->GetDisplayedImage().isValid());
        EXPECT_EQ(shown(), background);
    }
    BrenvikImageManager::DestroyInstance();
}

// What the render thread saw after one frame.
struct GLImageTestFrameState
{
    // The tree's OpenGL drawing, and what the window showed before it: the
    // frame before, with the painted components over that drawing.
    juce::Image image;
    juce::Image window;
    int glError = 0;
    // glIsTexture of each id asked for.
    std::vector<bool> texturesAlive;
};

// The root view, reading each frame back on the render thread.
class GLImageTestRoot : public ViewComp
{
public:
    GLImageTestRoot() : ViewComp("root") {}

    // The frame buffer still holds the last frame's painted components: with
    // this set it is read back as the window, then cleared, and the tree's
    // OpenGL drawing is read back alone.
    bool openGLAlone = false;

    void renderOpenGL() override
    {
        GLImageTestFrameState state;
        if (openGLAlone)
        {
            state.window = testing::ReadBackOpenGLFrame(kGLImageTestWidth, kGLImageTestHeight);
            juce::gl::glDisable(juce::gl::GL_SCISSOR_TEST);
            juce::gl::glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            juce::gl::glClear(juce::gl::GL_COLOR_BUFFER_BIT);
        }
        ViewComp::renderOpenGL();
        if (!IsFrameRendered())
            return;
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

// Opt-in, as the other OpenGL tests: a root view in a window of its own,
// rendered through OpenGL.
class GLAnimatedImageOpenGLRenderTest : public testing::OpenGLOptInTest
{
protected:
    ~GLAnimatedImageOpenGLRenderTest() override
    {
        if (root == nullptr)
            return;
        MessageThread::CallSync(
            [&]
            {
                root->ReleaseOpenGL();
                builder.reset();
                root.reset();
                view.reset();
                BrenvikImageManager::DestroyInstance();
            });
    }

    // Makes the window and the root, which fill gives its widgets, then
    // brings the context up; false when the display offers no OpenGL.
    bool Show(const std::function<void(GLImageTestRoot&)>& fill)
    {
        MessageThread::CallSync(
            [&]
            {
                view = std::make_unique<testing::OpenGLTestBaseView>();
                view->setBounds(0, 0, kGLImageTestWidth, kGLImageTestHeight);
                view->addToDesktop(0);
                view->setVisible(true);
                root = std::make_unique<GLImageTestRoot>();
                root->setBounds(0, 0, kGLImageTestWidth, kGLImageTestHeight);
                fill(*root);
                root->SetBaseView(view.get());
                root->InitOpenGL();
            });
        return view->WaitForVersion();
    }

    std::unique_ptr<testing::OpenGLTestBaseView> view;
    std::unique_ptr<GLImageTestRoot> root;
    std::unique_ptr<DeclarativeUI::UIBuilder> builder;
};

TEST_F(GLAnimatedImageOpenGLRenderTest, FramesAreUploadedOnceAndFreedOnTheRenderThread)
{
    GLAnimatedImage* image = nullptr;
    const bool onScreen = Show(
        [&](GLImageTestRoot& into)
        {
            image = new GLAnimatedImage("anim");
            image->setBounds(20, 20, 100, 60);
            into.addAndMakeVisible(image);
            into.RegisterChild(image);
            image->InheritRenderContext();
        });
    if (!onScreen)
        GTEST_SKIP() << "the X display offers no OpenGL";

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
}

// The image and animation of a view file, in a view rendered through
// OpenGL: the window shows each frame the animation hands over, drawn from
// its texture, and a new strip drops the textures of the old one.
TEST_F(GLAnimatedImageOpenGLRenderTest, AnAnimationOfAViewFileShowsItsFramesThroughOpenGL)
{
    DeclarativeUI::testing::ViewFolder folder;
    WriteGLImageTestStrip(folder, "strip");
    WriteGLImageTestStrip(folder, "other");
    GLAnimatedImage* image = nullptr;
    std::string error;
    const bool onScreen = Show(
        [&](GLImageTestRoot& into)
        {
            into.openGLAlone = true;
            builder = std::make_unique<DeclarativeUI::UIBuilder>(nullptr, nullptr, &into, 0);
            builder->BuildUI(folder.Write("main.xml", kGLImageTestView));
            error = builder->GetLastError();
            image = dynamic_cast<GLAnimatedImage*>(builder->FindComponent("anim"));
        });
    ASSERT_EQ(error, "");
    ASSERT_NE(image, nullptr);
    if (!onScreen)
        GTEST_SKIP() << "the X display offers no OpenGL";
    // Drawn by the tree, and seen in the window over the root's background.
    const auto shows = [](juce::Colour colour)
    {
        return [colour](const GLImageTestFrameState& f)
        { return f.image.getPixelAt(70, 50) == colour && f.window.getPixelAt(70, 50) == colour; };
    };
    GLImageTestFrameState frame;

    MessageThread::CallSync([&] { StartGLImageTestRun(*image); });
    EXPECT_TRUE(root->WaitForFrame(shows(GLImageTestStripColour("strip", 1)), frame));
    MessageThread::CallSync([&] { GLImageTestAnimation(*builder).timerCallback(); });
    EXPECT_TRUE(root->WaitForFrame(shows(GLImageTestStripColour("strip", 2)), frame));
    // Drawn by the render thread, one texture a frame.
    EXPECT_EQ(image->GetTextureCount(), 2u);
    EXPECT_EQ(image->GetTextureUploads(), 2u);
    EXPECT_NE(frame.window.getPixelAt(10, 10), GLImageTestStripColour("strip", 2));

    MessageThread::CallSync(
        [&] { testing::CallSlot(GLImageTestAnimation(*builder), "SetImgPath", std::string("other")); });
    EXPECT_TRUE(root->WaitForFrame(shows(GLImageTestStripColour("other", 3)), frame));
    EXPECT_EQ(image->GetTextureCount(), 1u);
    EXPECT_EQ(frame.glError, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
