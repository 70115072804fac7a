#pragma once

#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "wrapperlib/src/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// The pointer as the toolkit delivers it to a window on the X display: the
// window's peer gets each event, with the keys held recorded as its event
// handler records them. The window is put on the display at the first event
// and taken off when the pointer goes.
class WindowPointer
{
public:
    explicit WindowPointer(juce::Component& window) : mWindow(window) {}
    ~WindowPointer()
    {
        if (mWindow.isOnDesktop())
            mWindow.removeFromDesktop();
    }
    WindowPointer(const WindowPointer&) = delete;
    WindowPointer& operator=(const WindowPointer&) = delete;

    void Send(juce::Point<float> at, juce::ModifierKeys mods)
    {
        if (!mWindow.isOnDesktop())
        {
            // Without a window manager the toolkit's atom requests fail: logged.
            WrapperLib::InstallX11ErrorHandler();
            mWindow.addToDesktop(0);
            mWindow.setVisible(true);
        }
        juce::ComponentPeer* peer = mWindow.getPeer();
        ASSERT_NE(peer, nullptr);
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, ms += stepMs);
        juce::ModifierKeys::currentModifiers = {};
    }

    // A move to the first point, the button held through every point, and
    // the release at the last.
    void Stroke(const std::vector<juce::Point<float>>& points, juce::ModifierKeys held = {})
    {
        Send(points.front(), held);
        for (const juce::Point<float>& at : points)
            Send(at, held.withFlags(juce::ModifierKeys::leftButtonModifier));
        Send(points.back(), held);
    }

    juce::int64 ms = 1000;
    // Far enough apart that strokes make no double clicks unless asked.
    juce::int64 stepMs = 500;

private:
    juce::Component& mWindow;
};

} // namespace Brenvik::JuceBrenvikLib::testing
