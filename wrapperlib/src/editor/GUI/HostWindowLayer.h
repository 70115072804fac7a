#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::WrapperLib
{

// How the editor view touches the host's window on Linux: the host hands an
// X11 window id ("X11EmbedWindowID") that the editor's component becomes a
// child window of. Message thread (the plug-in's JUCE) unless said
// otherwise.

// The only platform type the editor takes here (the SDK's
// kPlatformTypeX11EmbedWindowID).
inline constexpr const char kHostViewPlatformType[] = "X11EmbedWindowID";

// How the editor's first frame is painted: by software at once, or by the
// OpenGL context about to be attached, whose window covers what software
// painted before its first frame (a paint at once would only delay that).
enum class FirstPaint
{
    kAtOnce,
    kByOpenGL,
};

// Puts the component into the host's window as a child window and shows it
// without taking the keyboard, painting it as first asks. Returns parent.
void* AttachComponentToHostView(juce::Component& component, void* parent,
                                FirstPaint first = FirstPaint::kAtOnce);
// Takes the component out of the host's window again; the host destroys its
// window once the view is removed.
void DetachComponentFromHostView(juce::Component& component);
// The host sizes its own window through IPlugFrame::resizeView; the child
// window follows the component's bounds, so nothing is left to do here.
inline void SetHostViewFrame(void* /*nativeView*/, juce::Component& /*component*/, int /*width*/,
                             int /*height*/)
{
}
// Whether the editor shows: the component and its window are visible and
// not minimised.
bool IsShowingOnScreen(const juce::Component& component);
// Whether the editor has the keyboard: its window is focused, or the focused
// component lies inside it.
bool IsInKeyWindow(const juce::Component& component);

} // namespace Brenvik::WrapperLib
