#include "jucebrenviklib/src/toolkit/graphics/WindowRepaintRest.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "basictools/testing/WaitFor.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/X11MessageLoopWake.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;

class WindowRepaintRestOpenGLRenderTest : public testing::OpenGLOptInTest
{
};

// A window of software painting that tells when it painted.
class PaintedWindow : public juce::Component
{
public:
    PaintedWindow()
    {
        setBounds(200, 0, 32, 32);
        setOpaque(true);
    }
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::red);
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mPainted = true;
        }
    }
    // While it waits, it does what the editor's event pump does for every
    // window of the plug-in: the context's swaps on the render thread are
    // round trips, which may read the loop's events (and the wake that
    // would have it read them) off the socket into Xlib's queue.
    bool WaitForPaint()
    {
        return Brenvik::testing::WaitFor(
            [this]
            {
                MessageThread::CallSync([] { WakeX11MessageLoopForQueuedEvents(); });
                std::lock_guard<std::mutex> lock(mMutex);
                return mPainted;
            });
    }

private:
    std::mutex mMutex;
    bool mPainted = false;
};

std::optional<double> FirstDisplayRate()
{
    return juce::Desktop::getInstance().getDisplays().displays.getFirst().verticalFrequencyHz;
}

bool Resting()
{
    bool resting = false;
    MessageThread::CallSync([&] { resting = WindowRepaintRest::IsResting(); });
    return resting;
}

// The repaint timers rest while the only window paints through OpenGL,
// whose frames still come when asked; a window of software painting gets
// its timer, whether it was announced or only found afterwards; the
// display's own rate is back once the OpenGL window is gone.
TEST_F(WindowRepaintRestOpenGLRenderTest, TimersRestOnlyWhileEveryWindowPaintsThroughOpenGL)
{
    std::optional<double> rate;
    DeclarativeUI::SmartComponent* widget = nullptr;
    MessageThread::CallSync(
        [&]
        {
            rate = FirstDisplayRate();
            widget = new DeclarativeUI::SmartComponent("widget");
        });
    {
        testing::ReadBackStage stage;
        if (!stage.Show(widget, 48, 48))
            GTEST_SKIP() << "the X display offers no OpenGL";
        EXPECT_TRUE(Resting());
        EXPECT_TRUE(stage.root->NextFrame(*widget).isValid()) << "no frame while the timers rest";

        std::unique_ptr<PaintedWindow> announced;
        MessageThread::CallSync(
            [&]
            {
                announced = std::make_unique<PaintedWindow>();
                WindowRepaintRest::Wake();
                announced->addToDesktop(0);
                announced->setVisible(true);
            });
        EXPECT_FALSE(Resting());
        EXPECT_TRUE(announced->WaitForPaint()) << "the announced window never painted";
        MessageThread::CallSync([&] { WindowRepaintRest::Update(); });
        EXPECT_FALSE(Resting()) << "a window of software painting is up";
        MessageThread::CallSync(
            [&]
            {
                announced.reset();
                WindowRepaintRest::Update();
            });
        EXPECT_TRUE(Resting());

        std::unique_ptr<PaintedWindow> found;
        MessageThread::CallSync(
            [&]
            {
                found = std::make_unique<PaintedWindow>();
                found->addToDesktop(0);
                found->setVisible(true);
                WindowRepaintRest::Update();
            });
        EXPECT_TRUE(found->WaitForPaint()) << "the window found afterwards never painted";
        MessageThread::CallSync([&] { found.reset(); });
    }
    EXPECT_FALSE(Resting());
    std::optional<double> after;
    MessageThread::CallSync([&] { after = FirstDisplayRate(); });
    EXPECT_EQ(after, rate);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
