// JUCE's X11 classes are only declared with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "jucebrenviklib/src/toolkit/graphics/X11MessageLoopWake.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
// The hidden window JUCE's loop owns; its events are read and dropped.
extern ::Window juce_messageWindowHandle;
} // namespace juce

namespace Brenvik::JuceBrenvikLib
{

bool WakeX11MessageLoop(_XDisplay* display)
{
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return false;
    juce::X11Symbols* x11 = juce::X11Symbols::getInstance();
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

bool WakeX11MessageLoopForQueuedEvents()
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr || juce::juce_messageWindowHandle == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // QueuedAlready: no request, only Xlib's own count.
    if (juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready) <= 0)
        return false;
    return WakeX11MessageLoop(display);
}

} // namespace Brenvik::JuceBrenvikLib
