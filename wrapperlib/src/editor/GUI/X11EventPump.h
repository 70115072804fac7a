#pragma once

namespace Brenvik::WrapperLib
{

// Keeps the plug-in's X events flowing while an editor is attached.
//
// Xlib moves every event that arrives during a request that waits for a
// reply (XSync, XGetWindowAttributes, ...) into its own queue. JUCE's message
// loop looks only at the connection's socket, so such events (an Expose, a
// click) wait there until the X server happens to send something else, which
// on a quiet desktop may be never: the editor stays unpainted. While any
// editor is attached, the pump looks at Xlib's queue on the message thread
// and, when events wait, sends the loop's own hidden window an event, whose
// arrival makes JUCE read the whole queue.
//
// Message thread unless said otherwise. Started when a window is put into
// the host's; after a second in which nothing waited it rests (its timer
// stops). Resting, it looks only where events can have been left behind:
// after each wake of the message loop (the work it ran may have made round
// trips) and once a little after each OpenGL frame (the swap is a round trip
// on the render thread), so that a quiet editor wakes for none of it. It
// stops by itself once the plug-in has no window left. Nothing happens
// without an X display.
class X11EventPump
{
public:
    static constexpr int kLookMs = 10;
    // Looks in a row that found nothing before the pump rests.
    static constexpr int kQuietLooks = 100;
    // The look after a frame, by when its swap is done.
    static constexpr int kAfterFrameMs = 100;

    static void Start();
    // From when the toolkit holds a connection to the display, a window in
    // the host's or not (a view built and never shown, or no view at all:
    // from the first toolkit user on, each wake of the loop looks for a new
    // connection): its loss takes the plug-in's windows down instead of
    // ending the host. Start does it too.
    static void WatchDisplay();
    // The look of a resting pump: when events wait,
    // the pump wakes the loop and runs at its quick pace again.
    static void LookWhileResting();
    // After each wake of the plug-in's message loop: the repaint timers in
    // line with the windows up now (one of the toolkit's own may have gone
    // up or down, or an OpenGL context attached), then the resting look.
    static void AfterDispatch();
    // Any thread, after an OpenGL frame was rendered: one resting look
    // kAfterFrameMs later (a burst of frames asks for one).
    static void LookAfterFrame();
    // Whether a look after a frame is asked for and not done yet (for tests).
    static bool IsFrameLookPending();

    // Whether the pump looks at the queue now (for tests).
    static bool IsRunning();
    // Whether the plug-in's connection to the X display broke: its windows
    // were taken down and no new one goes up. The message thread serves on
    // (host calls, timers) and the toolkit shuts down with the last
    // instance, as it would with a display.
    static bool IsDisplayLost();
    // One look: sends the wake-up when events wait; returns whether it did.
    static bool LookOnce();
};

} // namespace Brenvik::WrapperLib
