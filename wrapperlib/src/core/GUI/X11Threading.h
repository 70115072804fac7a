#pragma once

namespace Brenvik::WrapperLib
{

// Xlib set-up a plug-in must do itself before its JUCE opens windows: JUCE
// does it only for stand-alone applications. Without XInitThreads Xlib is
// not safe across the host's and the plug-in's threads, and Xlib's default
// error handler ends the whole host process (on a bare X server without a
// window manager JUCE's atom requests fail with BadAtom).
//
// Both do nothing when libX11 is not installed; no display is needed.
// InstallX11ErrorHandler puts in a handler that logs the error and carries
// on, keeping the one it replaced; RemoveX11ErrorHandler puts that one back
// if ours is still in place, so that no pointer into an unloaded plug-in
// stays with Xlib. XInitThreads is called once per process.
void InstallX11ErrorHandler();
void RemoveX11ErrorHandler();

// Whether our handler is the one Xlib calls now (for tests).
bool IsX11ErrorHandlerInstalled();

// When the connection to display (an Xlib Display*) breaks, Xlib ends the
// whole process from whichever thread noticed, running every library's
// exit-time destructors under the threads still at work. With libX11 1.7
// or later this puts in a handler for that connection that calls onLoss
// (on the thread that noticed) and lets Xlib carry on with a dead
// connection instead; false when Xlib cannot do it. The I/O error handler
// that InstallX11ErrorHandler puts in lets this connection through and
// hands any other (the host's) to the handler it replaced.
bool WatchForDisplayLoss(void* display, void (*onLoss)());

} // namespace Brenvik::WrapperLib
