// Rendering through a real OpenGL context: Xvfb with GLX and Mesa.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <juce_opengl/juce_opengl.h>

#include "basictools/files/Resources.h"
#include "basictools/testing/SourceRoot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/graphics/BlurableComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::IBaseView;
using DeclarativeUI::UIBuilder;
using DeclarativeUI::ViewComp;
using WrapperLib::MessageThread;

constexpr int kGLRenderTestWidth = 160;
constexpr int kGLRenderTestHeight = 120;

class GLRenderTestBaseView : public juce::Component, public IBaseView
{
public:
    juce::Component& GetBaseViewComponent() override { return *this; }
    UIBuilder* GetUIBuilder() const override { return nullptr; }
    void SetGuiLoaded(bool) override {}
    bool IsOpenGLRenderingAllowed() override { return true; }
    void SetOpenGLVersion(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        version = text;
    }
    void OnScaleChanged() override {}

    std::string GetVersion()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return version;
    }

    // Whether the context came up within 5 s: the render thread reports its
    // version once it runs.
    bool WaitForContext()
    {
        for (int i = 0; i < 250; ++i)
        {
            if (!GetVersion().empty())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    std::mutex mutex;
    std::string version;
};

// What one frame showed, and what the context offers.
struct GLRenderTestFrame
{
    juce::Image image;
    int stencilBits = 0;
    int profileMask = 0;
    int errorAfterImmediateMode = -1;
    int programsCompiled = 0;
    bool shaderCacheChecked = false;
    bool cacheReusedProgram = false;
    bool defaultSelectsNoProgram = false;
    bool recompiledAfterClear = false;
};

// The root view, reading back each frame on the render thread. In the
// stencil mode it draws an L-shape instead of the tree.
class GLRenderTestRoot : public ViewComp
{
public:
    GLRenderTestRoot() : ViewComp("root") {}

    void renderOpenGL() override
    {
        using namespace juce::gl;
        GLRenderTestFrame frame;
        if (stencilMode)
        {
            DrawStencilShape(frame);
        }
        else
        {
            ViewComp::renderOpenGL();
            if (!IsFrameRendered())
                return;
        }
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
        frame.image = ReadBack();
        std::lock_guard<std::mutex> lock(mutex);
        lastFrame = frame;
        ++frames;
    }

    GLRenderTestFrame LastFrame(int& count)
    {
        std::lock_guard<std::mutex> lock(mutex);
        count = frames;
        return lastFrame;
    }

    std::atomic<bool> stencilMode{true};

private:
    void DrawStencilShape(GLRenderTestFrame& frame)
    {
        using namespace juce::gl;
        glGetIntegerv(GL_STENCIL_BITS, &frame.stencilBits);
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &frame.profileMask);
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, kGLRenderTestWidth, kGLRenderTestHeight, 0.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // An L: its fan covers parts twice, and its bounds cover the notch.
        const std::vector<float> shape{10, 10, 70, 10, 70, 30, 30, 30, 30, 70, 10, 70};
        OpenGLGraphicalUtility::FillPath(shape, {10.0f, 10.0f, 60.0f, 60.0f}, 0xffffffffu, GL_TRIANGLE_FAN);
        frame.errorAfterImmediateMode = static_cast<int>(glGetError());

        // The shader cache: one compile per name, "common/Default" is the
        // fixed pipeline, a cleared table compiles again.
        DeclarativeUI::RenderContext& context = GetDrawingContext();
        DeclarativeUI::ClearShaderPrograms(context);
        context.currentProgram.clear();
        const int before = context.programs != nullptr ? context.programs->compiled : 0;
        DeclarativeUI::UseShaderProgram(context, "common/Texture");
        DeclarativeUI::UseShaderProgram(context, "common/Texture");
        GLint current = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        const GLint textureProgram = current;
        frame.cacheReusedProgram = context.programs->compiled == before + 1 && textureProgram != 0;
        DeclarativeUI::UseShaderProgram(context, "common/Default");
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        frame.defaultSelectsNoProgram = current == 0;
        DeclarativeUI::UseShaderProgram(context, "common/Texture");
        glGetIntegerv(GL_CURRENT_PROGRAM, &current);
        frame.cacheReusedProgram =
            frame.cacheReusedProgram && current == textureProgram && context.programs->compiled == before + 1;
        DeclarativeUI::ClearShaderPrograms(context);
        DeclarativeUI::UseShaderProgram(context, "common/Default");
        DeclarativeUI::UseShaderProgram(context, "common/Texture");
        frame.recompiledAfterClear = context.programs->compiled == before + 2;
        DeclarativeUI::UseShaderProgram(context, "common/Default");
        frame.programsCompiled = context.programs->compiled;
        frame.shaderCacheChecked = true;
    }

    static juce::Image ReadBack()
    {
        using namespace juce::gl;
        std::vector<juce::uint8> pixels(static_cast<size_t>(kGLRenderTestWidth * kGLRenderTestHeight * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kGLRenderTestWidth, kGLRenderTestHeight, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        juce::Image image(juce::Image::ARGB, kGLRenderTestWidth, kGLRenderTestHeight, true,
                          juce::SoftwareImageType());
        // OpenGL rows run bottom-up.
        for (int y = 0; y < kGLRenderTestHeight; ++y)
        {
            const juce::uint8* row =
                pixels.data() + static_cast<size_t>((kGLRenderTestHeight - 1 - y) * kGLRenderTestWidth * 4);
            for (int x = 0; x < kGLRenderTestWidth; ++x)
            {
                const juce::uint8* p = row + x * 4;
                image.setPixelAt(x, y, juce::Colour(p[2], p[1], p[0], static_cast<juce::uint8>(255)));
            }
        }
        return image;
    }

    std::mutex mutex;
    GLRenderTestFrame lastFrame;
    int frames = 0;
};

void SaveGLRenderTestImage(const juce::Image& image, const std::string& name)
{
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
}

class OpenGLRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opt-in: the toolkit's GLX attachment and the driver keep a few
        // blocks per context that the leak checker reports; scripts/test
        // runs these with MORV_OPENGL_TESTS=1 and detect_leaks=0.
        if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty() ||
            juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
            GTEST_SKIP() << "needs MORV_OPENGL_TESTS and an X display";
        Resources::GetInstance()->AddNewResourcesPath(std::string(Brenvik::testing::kSourceRoot) +
                                                      "/resources");
    }

    // Polls the last frame until check accepts it; false after 5 s.
    template <typename Check>
    bool WaitForFrame(GLRenderTestRoot& root, Check&& check, GLRenderTestFrame& frame)
    {
        for (int i = 0; i < 250; ++i)
        {
            MessageThread::CallSync([&] { root.repaint(); });
            int count = 0;
            frame = root.LastFrame(count);
            if (count > 0 && check(frame))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Message thread.
    static std::unique_ptr<GLRenderTestBaseView> MakeShownView()
    {
        auto view = std::make_unique<GLRenderTestBaseView>();
        view->setBounds(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
        view->addToDesktop(0);
        view->setVisible(true);
        return view;
    }

    // Whether the view's context came up; if not, both go and the test skips.
    template <typename Root>
    static bool ContextCameUp(std::unique_ptr<GLRenderTestBaseView>& view, std::unique_ptr<Root>& root)
    {
        if (view->WaitForContext())
            return true;
        MessageThread::CallSync(
            [&]
            {
                root.reset();
                view.reset();
            });
        return false;
    }

    MessageThread::ScopedUser mUser;
};

TEST_F(OpenGLRenderTest, CompatibilityContextStencilFillAndShaderCache)
{
    std::unique_ptr<GLRenderTestBaseView> view;
    std::unique_ptr<GLRenderTestRoot> root;
    MessageThread::CallSync(
        [&]
        {
            view = MakeShownView();
            root = std::make_unique<GLRenderTestRoot>();
            root->setBounds(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });

    if (!ContextCameUp(view, root))
        GTEST_SKIP() << "the X display offers no OpenGL";

    // A compatibility context with a stencil buffer: the L leaves its
    // notch clear where a fill of its bounds would not.
    GLRenderTestFrame frame;
    ASSERT_TRUE(WaitForFrame(
        *root, [](const GLRenderTestFrame& f) { return f.shaderCacheChecked; }, frame));
    SaveGLRenderTestImage(frame.image, "stencil-l");
    EXPECT_GE(frame.stencilBits, 8);
    EXPECT_EQ(frame.profileMask & 0x1, 0) << "core profile";
    EXPECT_EQ(frame.errorAfterImmediateMode, 0);
    EXPECT_EQ(frame.image.getPixelAt(20, 50).getARGB(), 0xffffffffu);
    EXPECT_EQ(frame.image.getPixelAt(50, 20).getARGB(), 0xffffffffu);
    EXPECT_EQ(frame.image.getPixelAt(50, 50).getARGB(), 0xff000000u);
    EXPECT_EQ(frame.image.getPixelAt(100, 100).getARGB(), 0xff000000u);
    EXPECT_TRUE(frame.cacheReusedProgram);
    EXPECT_TRUE(frame.defaultSelectsNoProgram);
    EXPECT_TRUE(frame.recompiledAfterClear);

    MessageThread::CallSync(
        [&]
        {
            root->ReleaseOpenGL();
            root.reset();
            view.reset();
        });
}

TEST_F(OpenGLRenderTest, BlurableComponentBlursItsImageAndFreesItOnTheRenderThread)
{
    std::unique_ptr<GLRenderTestBaseView> view;
    std::unique_ptr<GLRenderTestRoot> root;
    BlurableComponent* blurable = nullptr;
    MessageThread::CallSync(
        [&]
        {
            view = MakeShownView();
            root = std::make_unique<GLRenderTestRoot>();
            root->stencilMode = false;
            root->setBounds(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
            blurable = new BlurableComponent("blurable");
            blurable->setBounds(20, 20, 100, 60);
            blurable->GetBackground().SetColour(juce::Colours::black);
            root->addAndMakeVisible(blurable);
            root->RegisterChild(blurable);
            blurable->InheritRenderContext();
            // White over the right half: one vertical edge at x 60 of the frame.
            auto* white = new DeclarativeUI::SmartComponent("white");
            white->setBounds(40, 0, 60, 60);
            white->GetBackground().SetColour(juce::Colours::white);
            blurable->addAndMakeVisible(white);
            blurable->RegisterChild(white);
            white->InheritRenderContext();
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });
    if (!ContextCameUp(view, root))
        GTEST_SKIP() << "the X display offers no OpenGL";

    MessageThread::CallSync([&] { blurable->StartBlur(BlurableComponent::kHorizontal, 8.0f); });
    const auto grey = [](juce::Colour c) { return c.getRed() > 30 && c.getRed() < 225; };
    GLRenderTestFrame frame;
    const bool blurred = WaitForFrame(
        *root,
        [&](const GLRenderTestFrame& f)
        { return grey(f.image.getPixelAt(58, 50)) && grey(f.image.getPixelAt(62, 50)); },
        frame);
    SaveGLRenderTestImage(frame.image, "blurable");
    EXPECT_TRUE(blurred);
    // Far from the edge the image is unchanged, and its rows stay apart.
    EXPECT_LT(frame.image.getPixelAt(25, 50).getRed(), 30);
    EXPECT_GT(frame.image.getPixelAt(115, 50).getRed(), 225);
    EXPECT_EQ(frame.image.getPixelAt(58, 22).getRed(), frame.image.getPixelAt(58, 78).getRed());

    // Destroyed on the message thread while the view stays open, as when a
    // slot view closes, the panel's texture and frame buffers go on the
    // render thread.
    juce::OpenGLContext* context = juce::OpenGLContext::getContextAttachedTo(*view);
    ASSERT_NE(context, nullptr);
    std::vector<juce::uint32> ids;
    const auto alive = [&]
    {
        std::vector<bool> answers;
        context->executeOnGLThread(
            [&](juce::OpenGLContext&)
            {
                for (const juce::uint32 id : ids)
                    answers.push_back(juce::gl::glIsTexture(id) == juce::gl::GL_TRUE);
            },
            true);
        return answers;
    };
    context->executeOnGLThread([&](juce::OpenGLContext&) { ids = blurable->GetTextureIds(); }, true);
    ASSERT_FALSE(ids.empty());
    ASSERT_EQ(alive(), std::vector<bool>(ids.size(), true));
    MessageThread::CallSync([&] { root->DeleteChild(blurable); });
    EXPECT_EQ(alive(), std::vector<bool>(ids.size(), false));

    MessageThread::CallSync(
        [&]
        {
            root->ReleaseOpenGL();
            root.reset();
            view.reset();
        });
}

// The message thread builds and deletes branches of the tree while frames
// render: each walk sees the tree whole, never a branch half gone.
TEST_F(OpenGLRenderTest, TheTreeChangesOnTheMessageThreadWhileFramesRender)
{
    std::unique_ptr<GLRenderTestBaseView> view;
    std::unique_ptr<GLRenderTestRoot> root;
    MessageThread::CallSync(
        [&]
        {
            view = MakeShownView();
            root = std::make_unique<GLRenderTestRoot>();
            root->stencilMode = false;
            root->setBounds(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });
    if (!ContextCameUp(view, root))
        GTEST_SKIP() << "the X display offers no OpenGL";
    GLRenderTestFrame frame;
    ASSERT_TRUE(WaitForFrame(
        *root, [](const GLRenderTestFrame&) { return true; }, frame));

    DeclarativeUI::SmartComponent* branch = nullptr;
    const auto replaceBranch = [&]
    {
        if (branch != nullptr)
            root->DeleteChild(branch);
        branch = new DeclarativeUI::SmartComponent("branch");
        branch->setBounds(10, 10, 120, 90);
        root->addAndMakeVisible(branch);
        root->RegisterChild(branch);
        branch->InheritRenderContext();
        for (int i = 0; i < 40; ++i)
        {
            auto* leaf = new DeclarativeUI::SmartComponent("leaf");
            leaf->setBounds(i * 3, i * 2, 12, 12);
            leaf->GetBackground().SetColour(juce::Colours::white);
            branch->addAndMakeVisible(leaf);
            branch->RegisterChild(leaf);
            leaf->InheritRenderContext();
        }
        root->TriggerOpenGLRepaint();
    };
    int start = 0;
    root->LastFrame(start);
    int now = start;
    // Bounded: 30 frames come within a second at the frame limit.
    for (int turn = 0; turn < 20000 && now < start + 30; ++turn)
    {
        MessageThread::CallSync(replaceBranch);
        root->LastFrame(now);
    }
    EXPECT_GE(now, start + 30);

    MessageThread::CallSync(
        [&]
        {
            root->ReleaseOpenGL();
            root.reset();
            view.reset();
        });
}

// A root that counts its paints, and reads at the start of each frame what
// the window shows: the frame before, which the driver keeps in the back
// buffer over the swap.
class GLFrameRoot : public ViewComp
{
public:
    GLFrameRoot() : ViewComp("root") {}
    // The render thread calls this class's renderOpenGL: the context goes
    // before the class does, not in the base's destructor.
    ~GLFrameRoot() override { ReleaseOpenGL(); }

    void paint(juce::Graphics& g) override
    {
        ++paints;
        ViewComp::paint(g);
    }

    void renderOpenGL() override
    {
        using namespace juce::gl;
        juce::Image window = testing::ReadBackOpenGLFrame(kGLRenderTestWidth, kGLRenderTestHeight);
        // Black under the components: what they leave transparent shows so.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ViewComp::renderOpenGL();
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            mShown = window;
        }
        frames.Rendered();
    }

    juce::Image Shown()
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        return mShown;
    }

    std::atomic<int> paints{0};
    testing::OpenGLFrameCounter frames;

private:
    std::mutex mMutex;
    juce::Image mShown;
};

// A difference of a step or two is the software renderer's at a repaint's
// bounds; a stale, misplaced or uncleared area shows far more.
int CountFrameDifferences(const juce::Image& a, const juce::Image& b)
{
    if (!a.isValid() || !b.isValid() || a.getBounds() != b.getBounds())
        return -1;
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const juce::Colour p = a.getPixelAt(x, y);
            const juce::Colour q = b.getPixelAt(x, y);
            if (std::abs(p.getRed() - q.getRed()) > 3 || std::abs(p.getGreen() - q.getGreen()) > 3 ||
                std::abs(p.getBlue() - q.getBlue()) > 3)
                ++count;
        }
    return count;
}

// The tree as a software paint shows it, over black. Message thread.
juce::Image SoftwarePaintOfTree(ViewComp& root)
{
    juce::Image image(juce::Image::ARGB, kGLRenderTestWidth, kGLRenderTestHeight, /*clearImage=*/true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.addTransform(root.getTransform());
    root.PaintEntireComponent(g);
    return testing::OnBlack(image);
}

// The window shows the components as a software paint of the tree does,
// pixel for pixel, at a zoom, and again after a repaint of one widget (the
// frame paints and uploads that area only); a paint of the base view on
// the message thread, as its window's exposure asks for, leaves the tree
// out while the context's window covers it, and paints it again once the
// context is gone.
TEST_F(OpenGLRenderTest, TheWindowShowsTheTreeAsItsSoftwarePaintDoes)
{
    std::unique_ptr<GLRenderTestBaseView> view;
    std::unique_ptr<GLFrameRoot> root;
    DeclarativeUI::SmartComponent* lamp = nullptr;
    MessageThread::CallSync(
        [&]
        {
            view = MakeShownView();
            root = std::make_unique<GLFrameRoot>();
            // Laid out at 200 x 150, shown at 160 x 120.
            root->SetZoomedSize(200, 150, 0.8f);
            auto* panel = new DeclarativeUI::SmartComponent("panel");
            panel->setBounds(20, 30, 150, 90);
            panel->GetBackground().SetColour(juce::Colour(0xff3060a0u));
            root->addAndMakeVisible(panel);
            root->RegisterChild(panel);
            lamp = new DeclarativeUI::SmartComponent("lamp");
            lamp->setBounds(97, 41, 23, 17);
            lamp->GetBackground().SetColour(juce::Colour(0x80ffe020u));
            panel->addAndMakeVisible(lamp);
            panel->RegisterChild(lamp);
            view->addAndMakeVisible(*root);
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });
    if (!ContextCameUp(view, root))
        GTEST_SKIP() << "the X display offers no OpenGL";

    // The differences from the tree's software paint in the window, frame
    // after frame until none are left (a frame shows the one before).
    const auto windowShowsTree = [&]
    {
        juce::Image expected;
        MessageThread::CallSync([&] { expected = SoftwarePaintOfTree(*root); });
        const auto askForFrame = [&]
        { MessageThread::CallSync([&] { root->GetOpenGLContext()->triggerRepaint(); }); };
        int differences = -1;
        for (int frame = 0; frame < 100 && differences != 0; ++frame)
        {
            if (!root->frames.WaitBeyond(root->frames.Count(), askForFrame))
                break;
            differences = CountFrameDifferences(root->Shown(), expected);
        }
        return differences;
    };
    EXPECT_EQ(windowShowsTree(), 0);
    MessageThread::CallSync(
        [&]
        {
            lamp->GetBackground().SetColour(juce::Colour(0xff20e0ffu));
            lamp->repaint();
        });
    EXPECT_EQ(windowShowsTree(), 0) << "after the lamp's repaint";

    const auto treePaintsInSoftwarePaint = [&]
    {
        int paints = 0;
        MessageThread::CallSync(
            [&]
            {
                const int before = root->paints.load();
                view->createComponentSnapshot(view->getLocalBounds(), true, 1.0f);
                paints = root->paints.load() - before;
            });
        return paints;
    };
    EXPECT_EQ(treePaintsInSoftwarePaint(), 0);
    MessageThread::CallSync([&] { root->ReleaseOpenGL(); });
    EXPECT_EQ(treePaintsInSoftwarePaint(), 1);

    MessageThread::CallSync(
        [&]
        {
            root.reset();
            view.reset();
        });
}

// A widget that fills its area with one colour through OpenGL.
class GLRenderTestFill : public DeclarativeUI::SmartComponent
{
public:
    explicit GLRenderTestFill(bool fills) : SmartComponent("fill"), mFills(fills)
    {
        mRenderedWithOpenGL = true;
    }

    void RenderOpenGLContent() override
    {
        using namespace juce::gl;
        if (!mFills)
            return;
        // The walk's scissor holds the widget's area.
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

private:
    // Otherwise it draws nothing, as an idle blur does.
    const bool mFills;
};

constexpr juce::uint32 kGLRenderTestLabelColour = 0x80ffe020u;
const juce::Colour kGLRenderTestLabel{kGLRenderTestLabelColour};
const juce::Colour kGLRenderTestPopup{0xffa03060u};

// In the window a widget drawn with OpenGL shows over the painted panel it
// lies on and under the painted child that lies on it; what is painted over
// such a widget shows once, also where its OpenGL drawing leaves the
// painting below visible; a popup over it covers it. A zoomed tree draws
// it zoomed, in its own area.
TEST_F(OpenGLRenderTest, AWidgetDrawnWithOpenGLShowsBetweenThePaintedComponents)
{
    for (const float zoom : {1.0f, 0.5f})
    {
        SCOPED_TRACE(zoom);
        std::unique_ptr<GLRenderTestBaseView> view;
        std::unique_ptr<GLFrameRoot> root;
        MessageThread::CallSync(
            [&]
            {
                view = MakeShownView();
                root = std::make_unique<GLFrameRoot>();
                root->SetZoomedSize(kGLRenderTestWidth, kGLRenderTestHeight, zoom);
                auto* panel = new DeclarativeUI::SmartComponent("panel");
                panel->setBounds(10, 10, 140, 100);
                panel->GetBackground().SetColour(juce::Colour(0xff3060a0u));
                root->addAndMakeVisible(panel);
                root->RegisterChild(panel);
                auto* fill = new GLRenderTestFill(/*fills=*/true);
                fill->setBounds(20, 20, 90, 60);
                panel->addAndMakeVisible(fill);
                panel->RegisterChild(fill);
                auto* label = new DeclarativeUI::SmartComponent("label");
                label->setBounds(50, 30, 30, 20);
                label->GetBackground().SetColour(kGLRenderTestLabel);
                fill->addAndMakeVisible(label);
                fill->RegisterChild(label);
                auto* idle = new GLRenderTestFill(/*fills=*/false);
                idle->setBounds(115, 20, 20, 60);
                panel->addAndMakeVisible(idle);
                panel->RegisterChild(idle);
                auto* idleLabel = new DeclarativeUI::SmartComponent("idle label");
                idleLabel->setBounds(0, 10, 20, 20);
                idleLabel->GetBackground().SetColour(kGLRenderTestLabel);
                idle->addAndMakeVisible(idleLabel);
                idle->RegisterChild(idleLabel);
                // A popup of the root over a corner of the widget, a layer
                // of its own as the dialogs are.
                auto* popup = new OpenGLRenderedSmartComponent("popup");
                popup->setBounds(100, 78, 30, 20);
                popup->GetBackground().SetColour(kGLRenderTestPopup);
                root->addAndMakeVisible(popup);
                root->RegisterChild(popup);
                // As the view builder hands the root's context down, parents first.
                for (DeclarativeUI::SmartComponent* component :
                     std::initializer_list<DeclarativeUI::SmartComponent*>{panel, fill, label, idle,
                                                                           idleLabel, popup})
                    component->InheritRenderContext();
                view->addAndMakeVisible(*root);
                root->SetBaseView(view.get());
                root->InitOpenGL();
            });
        if (!ContextCameUp(view, root))
            GTEST_SKIP() << "the X display offers no OpenGL";

        struct Expected
        {
            const char* where;
            // In the tree's layout.
            juce::Point<int> point;
            juce::Colour colour;
        };
        const std::vector<Expected> expected{
            {"the panel", {20, 20}, juce::Colour(0xff3060a0u)},
            {"the panel beside the widget", {135, 100}, juce::Colour(0xff3060a0u)},
            {"the half transparent child of a widget that draws nothing, once",
             {135, 50},
             juce::Colour(0xff3060a0u).overlaidWith(kGLRenderTestLabel)},
            {"the widget", {50, 50}, juce::Colour(0xff00ff00u)},
            {"the widget beside the child", {60, 85}, juce::Colour(0xff00ff00u)},
            {"the popup over the widget", {110, 88}, kGLRenderTestPopup},
            {"the half transparent child, once",
             {95, 70},
             juce::Colour(0xff00ff00u).overlaidWith(kGLRenderTestLabel)},
        };
        const auto shownAt = [&](const juce::Image& shown, juce::Point<int> point)
        { return shown.getPixelAt(juce::roundToInt(point.x * zoom), juce::roundToInt(point.y * zoom)); };
        const auto matches = [](juce::Colour shown, juce::Colour colour)
        {
            return std::abs(shown.getRed() - colour.getRed()) <= 3 &&
                   std::abs(shown.getGreen() - colour.getGreen()) <= 3 &&
                   std::abs(shown.getBlue() - colour.getBlue()) <= 3;
        };
        // Where the widget's own green shows: within its area, zoomed.
        const auto greenArea = [](const juce::Image& shown)
        {
            juce::Rectangle<int> area;
            for (int y = 0; y < shown.getHeight(); ++y)
                for (int x = 0; x < shown.getWidth(); ++x)
                    if (const juce::Colour c = shown.getPixelAt(x, y);
                        c.getGreen() > 200 && c.getRed() < 60 && c.getBlue() < 60)
                        area =
                            area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : area.getUnion({x, y, 1, 1});
            return area;
        };
        const juce::Rectangle<int> widget = juce::Rectangle<float>(30.0f, 30.0f, 90.0f, 60.0f)
                                                .transformedBy(root->getTransform())
                                                .toNearestInt();
        const auto inWidget = [&](juce::Rectangle<int> area)
        {
            return !area.isEmpty() && std::abs(area.getX() - widget.getX()) <= 1 &&
                   std::abs(area.getY() - widget.getY()) <= 1 &&
                   std::abs(area.getRight() - widget.getRight()) <= 1 &&
                   std::abs(area.getBottom() - widget.getBottom()) <= 1;
        };
        const auto askForFrame = [&]
        { MessageThread::CallSync([&] { root->GetOpenGLContext()->triggerRepaint(); }); };
        juce::Image shown;
        bool all = false;
        for (int frame = 0; frame < 100 && !all; ++frame)
        {
            if (!root->frames.WaitBeyond(root->frames.Count(), askForFrame))
                break;
            shown = root->Shown();
            all = shown.isValid() && inWidget(greenArea(shown)) &&
                  std::all_of(expected.begin(), expected.end(),
                              [&](const Expected& e) { return matches(shownAt(shown, e.point), e.colour); });
        }
        ASSERT_TRUE(shown.isValid());
        for (const Expected& e : expected)
            EXPECT_PRED2(matches, shownAt(shown, e.point), e.colour) << e.where;
        EXPECT_PRED1(inWidget, greenArea(shown)) << "the widget's area is " << widget.toString();

        MessageThread::CallSync(
            [&]
            {
                root.reset();
                view.reset();
            });
    }
}

// A root whose frames hold the tree's OpenGL drawing alone, over a
// transparent frame buffer, and that reads back one pixel's alpha.
class GLAlphaRoot : public ViewComp
{
public:
    GLAlphaRoot() : ViewComp("root") {}
    ~GLAlphaRoot() override { ReleaseOpenGL(); }

    void RenderPaintedFrame(bool) override {}

    void renderOpenGL() override
    {
        using namespace juce::gl;
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ViewComp::renderOpenGL();
        if (!IsFrameRendered())
            return;
        glDisable(GL_SCISSOR_TEST);
        juce::uint8 rgba[4] = {0, 0, 0, 0};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Bottom-up rows: the middle of the frame.
        glReadPixels(kGLRenderTestWidth / 2, kGLRenderTestHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        alpha = rgba[3];
        frames.Rendered();
    }

    std::atomic<int> alpha{-1};
    testing::OpenGLFrameCounter frames;
};

// A component's OpenGL overlay colour blends its alpha over the frame
// buffer's as one layer over another: half over nothing leaves half.
TEST_F(OpenGLRenderTest, TheOverlayBlendsItsAlphaOverTheFrameBuffers)
{
    std::unique_ptr<GLRenderTestBaseView> view;
    std::unique_ptr<GLAlphaRoot> root;
    MessageThread::CallSync(
        [&]
        {
            view = MakeShownView();
            root = std::make_unique<GLAlphaRoot>();
            root->setBounds(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
            auto* veil = new DeclarativeUI::SmartComponent("veil");
            veil->setBounds(20, 20, 120, 80);
            veil->SetOpenGLOverlayColour(juce::Colour(0x80ff0000u));
            root->addAndMakeVisible(veil);
            root->RegisterChild(veil);
            veil->InheritRenderContext();
            view->addAndMakeVisible(*root);
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });
    if (!ContextCameUp(view, root))
        GTEST_SKIP() << "the X display offers no OpenGL";
    const auto askForFrame = [&]
    { MessageThread::CallSync([&] { root->GetOpenGLContext()->triggerRepaint(); }); };
    ASSERT_TRUE(root->frames.WaitBeyond(root->frames.Count() + 1, askForFrame));
    EXPECT_NEAR(root->alpha.load(), 0x80, 2);

    MessageThread::CallSync(
        [&]
        {
            root.reset();
            view.reset();
        });
}

// A component beside the tree in the base view, as the menus opened at the
// window's top level are: one colour over all of it.
class GLRenderTestPatch : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(colour); }

    juce::Colour colour{0xffff00ffu};
};

// The frame's image holds a component added beside the tree once a context
// shows the view, follows its repaints and moves, and shows the tree again
// where it was once it goes.
TEST_F(OpenGLRenderTest, TheFrameShowsAComponentBesideTheTreeUntilItGoes)
{
    std::unique_ptr<GLRenderTestBaseView> view;
    std::unique_ptr<GLFrameRoot> root;
    MessageThread::CallSync(
        [&]
        {
            view = MakeShownView();
            root = std::make_unique<GLFrameRoot>();
            root->setBounds(0, 0, kGLRenderTestWidth, kGLRenderTestHeight);
            view->addAndMakeVisible(*root);
            root->SetBaseView(view.get());
            root->InitOpenGL();
        });
    if (!ContextCameUp(view, root))
        GTEST_SKIP() << "the X display offers no OpenGL";

    auto patch = std::make_unique<GLRenderTestPatch>();
    // The frame's pixel at each point, after the frame painted what went dirty.
    const auto shown =
        [&](std::initializer_list<juce::Point<int>> points, const std::function<void()>& change)
    {
        std::vector<juce::Colour> colours;
        MessageThread::CallSync(
            [&]
            {
                change();
                root->PaintFrame();
                const juce::Image frame = root->GetFrameImage();
                for (const juce::Point<int> point : points)
                    colours.push_back(frame.isValid() ? frame.getPixelAt(point.x, point.y) : juce::Colour());
            });
        return colours;
    };
    const juce::Point<int> first{20, 20};
    const juce::Point<int> second{100, 80};
    const juce::Point<int> tree{150, 110};
    const juce::Colour treeColour = shown({tree}, [] {})[0];
    const juce::Colour magenta(0xffff00ffu);
    const juce::Colour green(0xff00ff00u);

    std::vector<juce::Colour> now = shown({first},
                                          [&]
                                          {
                                              patch->setBounds(10, 10, 40, 30);
                                              view->addAndMakeVisible(*patch);
                                          });
    EXPECT_EQ(now[0], magenta) << "added";
    now = shown({first},
                [&]
                {
                    patch->colour = green;
                    patch->repaint();
                });
    EXPECT_EQ(now[0], green) << "repainted";
    now = shown({first, second}, [&] { patch->setTopLeftPosition(90, 70); });
    EXPECT_EQ(now[0], treeColour) << "moved away";
    EXPECT_EQ(now[1], green) << "moved there";
    now = shown({second}, [&] { patch->setVisible(false); });
    EXPECT_EQ(now[0], treeColour) << "hidden";
    now = shown({second},
                [&]
                {
                    patch->setVisible(true);
                    patch.reset();
                });
    EXPECT_EQ(now[0], treeColour) << "gone";

    MessageThread::CallSync(
        [&]
        {
            root.reset();
            view.reset();
        });
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
