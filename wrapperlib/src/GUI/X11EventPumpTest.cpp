// Compiled on its own, without the shared precompiled header: it needs
// JUCE's X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "X11EventPump.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "wrapperlib/src/GUI/MessageThread.h"

namespace Brenvik::WrapperLib
{
namespace
{

class CountingWindow : public juce::Component
{
public:
    std::atomic<int> paints{0};
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colours::darkgrey);
        ++paints;
    }
};

// Waits for what the message thread does on its own.
template <typename Condition>
bool Eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

int QueuedEvents()
{
    int queued = 0;
    MessageThread::CallSync(
        [&]
        {
            ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
            queued = juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready);
        });
    return queued;
}

class X11EventPumpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageThread::CallSync(
            [&]
            {
                mWindow = std::make_unique<CountingWindow>();
                mWindow->setOpaque(true);
                mWindow->setSize(120, 80);
                mWindow->addToDesktop(0);
                mWindow->setVisible(true);
            });
        ASSERT_TRUE(Eventually([&] { return mWindow->paints > 0; })) << "no X display?";
    }
    void TearDown() override { MessageThread::CallSync([&] { mWindow.reset(); }); }

    // An Expose of the whole window that a round trip reads off the socket
    // into Xlib's queue, as JUCE's own XSync calls do.
    void ExposeThroughARoundTrip()
    {
        MessageThread::CallSync(
            [&]
            {
                ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
                const auto window = reinterpret_cast<::Window>(mWindow->getPeer()->getNativeHandle());
                juce::X11Symbols::getInstance()->xClearArea(display, window, 0, 0, 0, 0, True);
                juce::X11Symbols::getInstance()->xSync(display, False);
            });
    }

    MessageThread::ScopedUser mMessageThread;
    std::unique_ptr<CountingWindow> mWindow;
};

TEST_F(X11EventPumpTest, AnEventWaitingInXlibsQueueIsDeliveredAfterALook)
{
    const int before = mWindow->paints;
    ExposeThroughARoundTrip();
    // The socket is empty: JUCE's loop does not see the Expose by itself.
    ASSERT_GT(QueuedEvents(), 0);

    bool woke = false;
    MessageThread::CallSync([&] { woke = X11EventPump::LookOnce(); });
    EXPECT_TRUE(woke);
    // A round trip of the toolkit's own (a repaint's) may read the wake-up
    // into Xlib's queue before the loop sees the socket: the pump's next look
    // sends another, as its timer does.
    EXPECT_TRUE(Eventually(
        [&]
        {
            MessageThread::CallSync([] { X11EventPump::LookOnce(); });
            return mWindow->paints > before;
        }));
    EXPECT_TRUE(Eventually([] { return QueuedEvents() == 0; }));
    MessageThread::CallSync([&] { woke = X11EventPump::LookOnce(); });
    EXPECT_FALSE(woke) << "nothing waits: no wake-up";
}

TEST_F(X11EventPumpTest, ThePumpDeliversByItselfAndStopsWithTheLastWindow)
{
    MessageThread::CallSync([] { X11EventPump::Start(); });
    EXPECT_TRUE(X11EventPump::IsRunning());
    const int before = mWindow->paints;
    ExposeThroughARoundTrip();
    EXPECT_TRUE(Eventually([&] { return mWindow->paints > before; }));

    MessageThread::CallSync([&] { mWindow.reset(); });
    EXPECT_TRUE(Eventually([] { return !X11EventPump::IsRunning(); }));
}

} // namespace
} // namespace Brenvik::WrapperLib
