#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// The base of the opt-in OpenGL suites: they run with MORV_OPENGL_TESTS=1
// on an X display with GLX (scripts/test runs the suites named
// *OpenGLRenderTest so, on their own); the toolkit's message loop runs on a
// thread of its own.
class OpenGLOptInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable("MORV_OPENGL_TESTS", "").isEmpty() ||
            juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
            GTEST_SKIP() << "needs MORV_OPENGL_TESTS and an X display";
    }

    WrapperLib::MessageThread::ScopedUser mUser;
};

// A base view that allows OpenGL and tells when the context reported its
// version.
class OpenGLTestBaseView : public juce::Component, public DeclarativeUI::IBaseView
{
public:
    juce::Component& GetBaseViewComponent() override { return *this; }
    DeclarativeUI::UIBuilder* GetUIBuilder() const override { return nullptr; }
    void SetGuiLoaded(bool) override {}
    bool IsOpenGLRenderingAllowed() override { return true; }
    void SetOpenGLVersion(const std::string& text) override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mHasVersion = !text.empty();
        }
        mReported.notify_all();
    }
    void OnScaleChanged() override {}

    // Whether the context reported a version within the bound: a display
    // without OpenGL never does.
    bool WaitForVersion(std::chrono::milliseconds bound = std::chrono::seconds(5))
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mReported.wait_for(lock, bound, [this] { return mHasVersion; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mReported;
    bool mHasVersion = false;
};

// Frames the render thread counts, and a wait for the next ones.
class OpenGLFrameCounter
{
public:
    int Count()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFrames;
    }
    // Render thread: a frame is done.
    void Rendered()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            ++mFrames;
        }
        mRendered.notify_all();
    }
    // Until more than count frames were rendered, asking for one with
    // request every 20 ms; false when the bound passes first.
    bool WaitBeyond(int count, const std::function<void()>& request,
                    std::chrono::milliseconds bound = std::chrono::seconds(5))
    {
        const auto end = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < end)
        {
            if (request)
                request();
            std::unique_lock<std::mutex> lock(mMutex);
            if (mRendered.wait_for(lock, std::chrono::milliseconds(20), [&] { return mFrames > count; }))
                return true;
        }
        return false;
    }

private:
    std::mutex mMutex;
    std::condition_variable mRendered;
    int mFrames = 0;
};

// The frame buffer's width x height pixels from the bottom left, opaque and
// top row first. Render thread, context current.
inline juce::Image ReadBackOpenGLFrame(int width, int height)
{
    using namespace juce::gl;
    glDisable(GL_SCISSOR_TEST);
    std::vector<juce::uint8> pixels(static_cast<size_t>(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    juce::Image image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // OpenGL rows run bottom-up.
            const juce::uint8* p = pixels.data() + static_cast<size_t>(((height - 1 - y) * width + x) * 4);
            image.setPixelAt(x, y, juce::Colour(p[2], p[1], p[0], static_cast<juce::uint8>(255)));
        }
    return image;
}

// A root view of a fixed size that reads each frame it renders back.
class ReadBackRoot : public DeclarativeUI::ViewComp
{
public:
    ReadBackRoot(int width, int height) : DeclarativeUI::ViewComp("root"), mWidth(width), mHeight(height) {}

    // The frame buffer still holds the last frame's painted components,
    // drawn under and over the tree's OpenGL drawing: with this set it is
    // cleared first and they are left out, and what is read back is that
    // drawing alone.
    bool openGLAlone = false;

    void RenderPaintedFrame(bool overTree) override
    {
        if (!openGLAlone)
            DeclarativeUI::ViewComp::RenderPaintedFrame(overTree);
    }

    void renderOpenGL() override
    {
        if (openGLAlone)
        {
            using namespace juce::gl;
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        DeclarativeUI::ViewComp::renderOpenGL();
        if (!IsFrameRendered())
            return;
        const juce::Image image = ReadBackOpenGLFrame(mWidth, mHeight);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mLast = image;
        }
        mFrames.Rendered();
    }

    // A frame rendered after the call, asked for as widgets ask for one;
    // invalid when none came within 5 s.
    juce::Image NextFrame(DeclarativeUI::SmartComponent& widget)
    {
        // The second frame after the call has the call's state.
        const int after = mFrames.Count() + 1;
        if (!mFrames.WaitBeyond(
                after, [&] { WrapperLib::MessageThread::CallSync([&] { widget.TriggerOpenGLRepaint(); }); }))
            return {};
        std::lock_guard<std::mutex> lock(mMutex);
        return mLast;
    }

private:
    const int mWidth;
    const int mHeight;
    std::mutex mMutex;
    juce::Image mLast;
    OpenGLFrameCounter mFrames;
};

// One widget over the whole of a read-back root in a window of its own.
struct ReadBackStage
{
    // Read back the tree's OpenGL drawing without the painted components.
    bool openGLAlone = false;

    // The root takes the widget; false when the display has no OpenGL.
    bool Show(DeclarativeUI::SmartComponent* widget, int width, int height)
    {
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                view = std::make_unique<OpenGLTestBaseView>();
                view->setBounds(0, 0, width, height);
                view->addToDesktop(0);
                view->setVisible(true);
                root = std::make_unique<ReadBackRoot>(width, height);
                root->openGLAlone = openGLAlone;
                root->setBounds(0, 0, width, height);
                // The display's pointer is shared with the suites running
                // beside this one: what a picture shows must not depend on
                // where they left it (a hovered widget draws otherwise).
                root->setInterceptsMouseClicks(false, false);
                widget->setBounds(0, 0, width, height);
                root->addAndMakeVisible(widget);
                root->RegisterChild(widget);
                widget->InheritRenderContext();
                root->SetBaseView(view.get());
                root->InitOpenGL();
            });
        return view->WaitForVersion();
    }
    ~ReadBackStage()
    {
        if (root == nullptr)
            return;
        WrapperLib::MessageThread::CallSync(
            [&]
            {
                root->ReleaseOpenGL();
                root.reset();
                view.reset();
            });
    }

    std::unique_ptr<OpenGLTestBaseView> view;
    std::unique_ptr<ReadBackRoot> root;
};

} // namespace Brenvik::JuceBrenvikLib::testing
