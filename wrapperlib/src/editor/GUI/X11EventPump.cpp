// JUCE's X11 classes are only declared with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "X11EventPump.h"

#include <atomic>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/graphics/WindowRepaintRest.h"
#include "jucebrenviklib/src/toolkit/graphics/X11MessageLoopWake.h"
#include "wrapperlib/src/core/BrenvikProcessor/QuietBackoff.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
        if (mOneLook)
        {
            // The look after a frame: at the quick pace again when events
            // waited.
            mOneLook = false;
            sFrameLookAsked.store(false);
            stopTimer();
            X11EventPump::LookWhileResting();
            return;
        }
        if (juce::ComponentPeer::getNumPeers() == 0)
        {
            stopTimer();
            return;
        }
        // While events wait now and then the pump looks often; once the
        // editor is quiet it rests, and looks only after the message loop's
        // wakes and after frames (LookWhileResting).
        if (mBackoff.AfterTick(X11EventPump::LookOnce()) != X11EventPump::kLookMs)
            stopTimer();
    }

    // Starts at its quick pace: a window was just put up.
    void Restart()
    {
        mOneLook = false;
        sFrameLookAsked.store(false);
        mBackoff = QuietBackoff(X11EventPump::kLookMs, 0, X11EventPump::kQuietLooks);
        startTimer(X11EventPump::kLookMs);
    }

    // One look after kAfterFrameMs, unless the pump looks anyway.
    void LookAfterFrame()
    {
        if (isTimerRunning())
        {
            if (!mOneLook)
                sFrameLookAsked.store(false);
            return;
        }
        mOneLook = true;
        startTimer(X11EventPump::kAfterFrameMs);
    }

    static inline std::atomic<bool> sFrameLookAsked{false};

private:
    bool mOneLook = false;
    QuietBackoff mBackoff{X11EventPump::kLookMs, 0, X11EventPump::kQuietLooks};

public:
    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL(Pump)
};

// The connection that broke; a later start of the toolkit opens another.
std::atomic<::Display*> sLostDisplay{nullptr};
// The connection whose loss is watched.
std::atomic<::Display*> sWatchedDisplay{nullptr};

::Display* CurrentDisplay()
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

// Inside Xlib, on the thread that noticed: nothing here may call Xlib. The
// rest happens on the message thread, which stops watching the dead
// connection (its socket would stay readable for ever) and takes the
// windows down, so that nothing paints onto it.
void OnDisplayLost()
{
    ::Display* display = CurrentDisplay();
    if (display == nullptr || sLostDisplay.exchange(display) == display)
        return;
    MessageThread::Post(
        [display]
        {
            if (CurrentDisplay() != display)
                return;
            juce::LinuxEventLoop::unregisterFdCallback(
                juce::X11Symbols::getInstance()->xConnectionNumber(display));
            while (juce::ComponentPeer::getNumPeers() > 0)
                juce::ComponentPeer::getPeer(0)->getComponent().removeFromDesktop();
            BRENVIK_LOG("gui", kLogError, "The X display went away: the editor's windows are closed");
        });
}

} // namespace

JUCE_IMPLEMENT_SINGLETON(Pump)

void X11EventPump::Start()
{
    if (IsDisplayLost())
        return;
    WatchDisplay();
    Pump::getInstance()->Restart();
}

void X11EventPump::WatchDisplay()
{
    MessageThread::SetAfterEachWake(&X11EventPump::AfterDispatch);
    if (::Display* display = CurrentDisplay();
        display != nullptr && display != sLostDisplay.load() && WatchForDisplayLoss(display, &OnDisplayLost))
        sWatchedDisplay.store(display);
}

void X11EventPump::LookWhileResting()
{
    Pump* pump = Pump::getInstanceWithoutCreating();
    if (pump != nullptr && !pump->isTimerRunning() && juce::ComponentPeer::getNumPeers() > 0 && LookOnce())
        pump->Restart();
}

void X11EventPump::AfterDispatch()
{
    ::Display* display = CurrentDisplay();
    if (display == nullptr)
        return;
    // The toolkit may have opened its connection in the work this wake ran.
    if (display != sWatchedDisplay.load() && display != sLostDisplay.load())
        WatchDisplay();
    JuceBrenvikLib::WindowRepaintRest::Update();
    LookWhileResting();
}

void X11EventPump::LookAfterFrame()
{
    if (Pump::sFrameLookAsked.exchange(true))
        return;
    const bool posted = MessageThread::Post(
        []
        {
            if (Pump* pump = Pump::getInstanceWithoutCreating())
                pump->LookAfterFrame();
            else
                Pump::sFrameLookAsked.store(false);
        });
    if (!posted)
        Pump::sFrameLookAsked.store(false);
}

bool X11EventPump::IsFrameLookPending()
{
    return Pump::sFrameLookAsked.load();
}

bool X11EventPump::IsDisplayLost()
{
    ::Display* display = CurrentDisplay();
    return display != nullptr && display == sLostDisplay.load();
}

bool X11EventPump::IsRunning()
{
    const Pump* pump = Pump::getInstanceWithoutCreating();
    return pump != nullptr && pump->isTimerRunning();
}

bool X11EventPump::LookOnce()
{
    if (IsDisplayLost())
        return false;
    return JuceBrenvikLib::WakeX11MessageLoopForQueuedEvents();
}

} // namespace Brenvik::WrapperLib
