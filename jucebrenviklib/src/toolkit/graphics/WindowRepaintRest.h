#pragma once

namespace Brenvik::JuceBrenvikLib
{

// Rests the toolkit's window repaint timers while no window needs them.
//
// The toolkit gives each window a timer at the display's refresh rate that
// hands out the repaints waiting for it, and keeps it ticking for the
// window's whole life: an editor at rest would wake sixty times a second
// for nothing. A window painted through OpenGL never has repaints waiting
// there (its context takes them all), so while every window of the plug-in
// is one, the displays report no refresh rate to the toolkit and each window
// is made to read it again: its timer stops. Once a window of software
// painting is up (a tooltip, an editor without OpenGL) the rates are back
// and every window's timer runs again.
//
// Message thread only. Nothing happens without an X display.
class WindowRepaintRest
{
public:
    // Brings the timers in line with the windows up now: after a window
    // went up or down, or an OpenGL context was attached or let go.
    static void Update();
    // Before a window of software painting goes up, so that its timer
    // starts at the display's rate.
    static void Wake();
    // Whether the windows' timers rest now.
    static bool IsResting();
};

} // namespace Brenvik::JuceBrenvikLib
