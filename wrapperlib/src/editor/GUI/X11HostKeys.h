#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::WrapperLib
{

// Keys the editor does not use, handed back to the host. On X11 the
// keyboard focus sits on the editor's own window while a person works in
// it, so the host's window sees none of the keys, and the hosts there do
// not hand keys to the view's onKeyDown either: the host's shortcuts
// (save, the transport's space bar) would be dead while the editor has the
// focus.

// The X key symbol of a key press of the toolkit's; 0 where there is none
// (a media key).
unsigned long HostKeySymbol(const juce::KeyPress& key);

// Sends key, pressed and released, to the host's window hostWindow (the X
// window the host embedded the editor in) on the toolkit's display, as the
// server would have had the focus been there: the window or the first of
// its ancestors that takes keys gets it, marked as sent. False without a
// display or a window, or for a key no key of the keyboard makes. Message
// thread.
bool PassKeyToHost(const juce::KeyPress& key, unsigned long hostWindow);

} // namespace Brenvik::WrapperLib
