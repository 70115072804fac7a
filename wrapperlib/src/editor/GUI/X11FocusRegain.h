#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::WrapperLib
{

// The keyboard focus of an editor embedded in a host's window, under a
// window manager.
//
// A window manager that focuses on click (openbox, and the host's own
// WM_TAKE_FOCUS answer) puts the X focus on the host's top-level window at
// each click, before the click reaches the editor's child window, whose
// toolkit then takes the focus back. When the toolkit reads the focus
// loss while the host's window holds the focus, it forgets its focused
// component; the clicked one (a text field) then takes the focus; and when
// the toolkit reads the focus coming back, it silently gives the focus to
// the component it had forgotten, without telling the text field: the
// field still shows its edit, and every typed character goes elsewhere.
//
// Called when the focus arrives in one of view's components (view is the
// component of the editor's window): while the X focus is on the window,
// the toolkit takes the window's focus gain at once, leaving the focus
// where it arrived, and ignores the late report. Nothing on a window
// without the focus, and nothing when the toolkit already knew the window
// focused. Message thread.
void KeepFocusWhereItArrived(juce::Component& view);

// Whether the X keyboard focus lies in the top-level window that holds
// component's window (the host's, with the editor inside): the editor may
// then take the focus without taking it from another application, as the X
// focus is the whole display's. False without a window or a display, and
// while the focus follows the pointer. Message thread.
bool HostWindowHoldsKeyboard(const juce::Component& component);

} // namespace Brenvik::WrapperLib
