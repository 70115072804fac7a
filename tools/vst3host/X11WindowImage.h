#pragma once

#include <cstdint>
#include <optional>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::vst3host
{

// The pixels an X11 window shows now, child windows included (a plug-in's
// editor is a child window drawn by its own copy of the toolkit, which the
// host's own component painting never sees). Empty when there is no display,
// the window is not viewable or the server refuses; safe from any thread
// (a connection of its own per call).
// area (window coordinates, clipped to the window) limits the grab; empty
// takes the whole window.
std::optional<juce::Image> GrabX11Window(unsigned long window, juce::Rectangle<int> area = {});

// GrabX11Window's looks at one window through one connection, kept while the
// object lives: a wait that looks hundreds of times a second spares the
// server and itself a connection's set-up each look. One thread's.
class X11WindowLooks
{
public:
    explicit X11WindowLooks(unsigned long window);
    ~X11WindowLooks();
    X11WindowLooks(const X11WindowLooks&) = delete;
    X11WindowLooks& operator=(const X11WindowLooks&) = delete;

    std::optional<juce::Image> Grab(juce::Rectangle<int> area = {}) const;

private:
    unsigned long mWindow = 0;
    // The Xlib connection; Xlib's macros stay out of this header.
    void* mDisplay = nullptr;
};

// How many levels of child windows lie below window (0 for none, -1 when
// the server cannot tell): an editor that paints through OpenGL draws into
// a child window of its own view's window.
int X11WindowDepth(unsigned long window);

} // namespace Brenvik::vst3host
