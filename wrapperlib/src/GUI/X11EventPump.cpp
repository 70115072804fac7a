// JUCE's X11 classes are only declared with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "X11EventPump.h"

#include "wrapperlib/src/BrenvikProcessor/QuietBackoff.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/GUI/X11Threading.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The hidden window JUCE's loop owns; its events are read and dropped.
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace Brenvik::WrapperLib
{
namespace
{

// One per JUCE lifetime: the message thread may stop and start again with
// the instances, and JUCE deletes the pump with its timers.
class Pump : public juce::Timer, private juce::DeletedAtShutdown
{
public:
    ~Pump() override
    {
        stopTimer();
        clearSingletonInstance();
    }

    void timerCallback() override
    {
        if (juce::ComponentPeer::getNumPeers() == 0)
        {
            stopTimer();
            return;
        }
        // While events wait now and then the pump looks often; on a quiet
        // editor it looks a few times a second.
        const int period = mBackoff.AfterTick(X11EventPump::LookOnce());
        if (period != getTimerInterval())
            startTimer(period);
    }

    // Starts at its quick pace: a window was just put up.
    void Restart()
    {
        mBackoff = QuietBackoff(X11EventPump::kLookMs, X11EventPump::kQuietLookMs, X11EventPump::kQuietLooks);
        startTimer(X11EventPump::kLookMs);
    }

private:
    QuietBackoff mBackoff{X11EventPump::kLookMs, X11EventPump::kQuietLookMs, X11EventPump::kQuietLooks};

public:
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(Pump)
};

} // namespace

JUCE_IMPLEMENT_SINGLETON(Pump)

void X11EventPump::Start()
{
    // A window opened the plug-in's connection: its loss ends the message
    // thread instead of the host.
    if (juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating())
        WatchForDisplayLoss(windowSystem->getDisplay(), &MessageThread::EndAfterDisplayLoss);
    Pump::getInstance()->Restart();
}

bool X11EventPump::IsRunning()
{
    const Pump* pump = Pump::getInstanceWithoutCreating();
    return pump != nullptr && pump->isTimerRunning();
}

bool X11EventPump::LookOnce()
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return false;
    juce::X11Symbols* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready: no request, only Xlib's own count.
    if (x11->xEventsQueued(display, QueuedAlready) <= 0)
        return false;
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = juce::juce_messageWindowHandle;
    wake.xclient.message_type = None;
    wake.xclient.format = 32;
    // No event mask: delivered to the window's creator, this connection.
    x11->xSendEvent(display, juce::juce_messageWindowHandle, False, NoEventMask, &wake);
    x11->xFlush(display);
    return true;
}

} // namespace Brenvik::WrapperLib
