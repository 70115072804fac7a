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
// Message thread only. Started when a window is put into the host's; it
// slows down while nothing waits and stops by itself once the plug-in has
// no window left. Nothing happens
// without an X display.
class X11EventPump
{
public:
    static constexpr int kLookMs = 10;
    // After a second without waiting events, a look every 100 ms.
    static constexpr int kQuietLookMs = 100;
    static constexpr int kQuietLooks = 100;

    static void Start();

    // Whether the pump looks at the queue now (for tests).
    static bool IsRunning();
    // One look: sends the wake-up when events wait; returns whether it did.
    static bool LookOnce();
};

} // namespace Brenvik::WrapperLib
