#pragma once

// Xlib's connection, as its headers name it.
struct _XDisplay;

namespace Brenvik::JuceBrenvikLib
{

// Xlib moves every event that arrives during a request waiting for a reply
// into its own queue, where the toolkit's message loop, which watches only
// the connection's socket, does not look until the socket has news. An
// event to the loop's own hidden window is that news: its arrival makes the
// loop read the whole queue. Message thread, with the toolkit's X lock held;
// false when the loop has no window.
bool WakeX11MessageLoop(_XDisplay* display);

// The same only when events wait in Xlib's queue of the display the toolkit
// holds (a round trip on any thread, an OpenGL swap among them, may have
// read them off the socket): whether it woke the loop. Message thread.
bool WakeX11MessageLoopForQueuedEvents();

} // namespace Brenvik::JuceBrenvikLib
