#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/DeclarativeUI/ViewComp.h"
#include "wrapperlib/src/GUI/MessageThread.h"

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

} // namespace Brenvik::JuceBrenvikLib::testing
