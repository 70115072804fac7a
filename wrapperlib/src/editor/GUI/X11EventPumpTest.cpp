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

#include "wrapperlib/src/core/GUI/MessageThread.h"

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
template <typename Condition> bool Eventually(Condition condition)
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
        // While a shared-memory paint is unconfirmed, JUCE's repaint timer
        // reads the socket into Xlib's queue looking for the confirmation,
        // and would take a look's wake-up there too: the tests start once
        // the window's paints are done.
        ASSERT_TRUE(Eventually([&] { return PaintsPending() == 0; }));
    }
    void TearDown() override
    {
        MessageThread::CallSync([&] { mWindow.reset(); });
    }

    int PaintsPending()
    {
        int pending = 0;
        MessageThread::CallSync(
            [&]
            {
                const auto window = reinterpret_cast<::Window>(mWindow->getPeer()->getNativeHandle());
                pending = juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow(window);
            });
        return pending;
    }

    // An Expose of the whole window that a round trip reads off the socket
    // into Xlib's queue, as JUCE's own XSync calls do.
    void ExposeThroughARoundTrip()
    {
        MessageThread::CallSync([&] { ExposeOnTheMessageThread(); });
    }
    void ExposeOnTheMessageThread()
    {
        ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        const auto window = reinterpret_cast<::Window>(mWindow->getPeer()->getNativeHandle());
        // Sent to the window's creator whatever the window's state (a cleared
        // area of a window not yet viewable exposes nothing).
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = window;
        expose.xexpose.width = mWindow->getWidth();
        expose.xexpose.height = mWindow->getHeight();
        juce::X11Symbols::getInstance()->xSendEvent(display, window, False, NoEventMask, &expose);
        juce::X11Symbols::getInstance()->xSync(display, False);
    }

    MessageThread::ScopedUser mMessageThread;
    std::unique_ptr<CountingWindow> mWindow;
};

TEST_F(X11EventPumpTest, AnEventWaitingInXlibsQueueIsDeliveredAfterALook)
{
    const int before = mWindow->paints;
    // The socket is empty: JUCE's loop does not see the Expose by itself.
    // One call, so that no other work of the message thread (a repaint's
    // own reads) takes the event in between.
    int queued = 0;
    bool woke = false;
    MessageThread::CallSync(
        [&]
        {
            ExposeOnTheMessageThread();
            queued = juce::X11Symbols::getInstance()->xEventsQueued(
                juce::XWindowSystem::getInstance()->getDisplay(), QueuedAlready);
            woke = X11EventPump::LookOnce();
        });
    ASSERT_GT(queued, 0);
    EXPECT_TRUE(woke);
    // A look's own wake-up can be read into the queue too (by its flush, or
    // by JUCE's reads while it confirms a paint): the next look sends
    // another, as the pump and the view's tick do, until the paint is done
    // and nothing waits.
    EXPECT_TRUE(Eventually(
        [&]
        {
            MessageThread::CallSync([] { X11EventPump::LookOnce(); });
            return mWindow->paints > before && PaintsPending() == 0 && QueuedEvents() == 0;
        }));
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

// Resting, the pump has no timer and no view ticks: the message loop looks
// after the work that read an event into Xlib's queue (a round trip's), and
// an OpenGL frame's round trip on its own thread asks for a look later.
TEST_F(X11EventPumpTest, ARestingPumpLooksAfterTheWorkThatLeftAnEventBehind)
{
    MessageThread::CallSync([] { X11EventPump::Start(); });
    EXPECT_TRUE(Eventually([] { return !X11EventPump::IsRunning(); }));
    int before = mWindow->paints;
    ExposeThroughARoundTrip();
    EXPECT_TRUE(Eventually([&] { return mWindow->paints > before; })) << "stuck after the loop's work";
    EXPECT_TRUE(Eventually([&] { return PaintsPending() == 0 && !X11EventPump::IsRunning(); }));

    before = mWindow->paints;
    {
        // The render thread's swap: a round trip under the display's lock.
        ::Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XEvent expose{};
        expose.xexpose.type = Expose;
        expose.xexpose.window = reinterpret_cast<::Window>(mWindow->getPeer()->getNativeHandle());
        expose.xexpose.width = mWindow->getWidth();
        expose.xexpose.height = mWindow->getHeight();
        juce::X11Symbols::getInstance()->xSendEvent(display, expose.xexpose.window, False, NoEventMask,
                                                    &expose);
        juce::X11Symbols::getInstance()->xSync(display, False);
    }
    // A burst of frames asks for one look.
    X11EventPump::LookAfterFrame();
    X11EventPump::LookAfterFrame();
    EXPECT_TRUE(Eventually([&] { return mWindow->paints > before; })) << "stuck after the frame";
    EXPECT_TRUE(Eventually([] { return !X11EventPump::IsFrameLookPending(); }));
}

TEST_F(X11EventPumpTest, AQuietPumpRestsAndTheViewsLookWakesIt)
{
    MessageThread::CallSync([] { X11EventPump::Start(); });
    // A second of looks that found nothing: the pump's timer stops.
    EXPECT_TRUE(Eventually([] { return !X11EventPump::IsRunning(); }));

    // Nothing waits: the resting look leaves it resting.
    MessageThread::CallSync([] { X11EventPump::LookWhileResting(); });
    EXPECT_FALSE(X11EventPump::IsRunning());

    // An event stuck in Xlib's queue: the look delivers it and the pump runs
    // at its quick pace again. One call, so that no other work of the
    // message thread reads the queue in between.
    const int before = mWindow->paints;
    bool running = false;
    MessageThread::CallSync(
        [&]
        {
            ExposeOnTheMessageThread();
            X11EventPump::LookWhileResting();
            running = X11EventPump::IsRunning();
        });
    EXPECT_TRUE(running);
    EXPECT_TRUE(Eventually([&] { return mWindow->paints > before; }));
}

} // namespace
} // namespace Brenvik::WrapperLib
