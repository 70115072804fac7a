#pragma once

#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// A view shown in a window on the X display for as long as this lives, and
// the pointer as the window's peer gets it: moves, presses, drags and wheel
// turns, in the view's coordinates, with the keys held recorded as the
// toolkit's event handler records them. Opened at once, or at the first
// event.
class PointerWindow
{
public:
    explicit PointerWindow(juce::Component& view, bool openNow = true, juce::int64 step = 50)
        : stepMs(step), mView(view)
    {
        if (openNow)
            Open();
    }
    ~PointerWindow()
    {
        if (mView.isOnDesktop())
            mView.removeFromDesktop();
    }
    PointerWindow(const PointerWindow&) = delete;
    PointerWindow& operator=(const PointerWindow&) = delete;

    void Open()
    {
        if (mView.isOnDesktop())
            return;
        // Without a window manager the toolkit's atom requests fail: logged.
        WrapperLib::InstallX11ErrorHandler();
        mView.addToDesktop(0);
        mView.setVisible(true);
    }
    bool IsOpen() const { return mView.getPeer() != nullptr; }

    // The pointer at a point with the buttons and keys of mods, afterMs
    // (stepMs when negative) after the last event: more than the
    // double-click time apart starts a new click count.
    void Send(juce::Point<float> at, juce::ModifierKeys mods, juce::int64 afterMs = -1)
    {
        Open();
        juce::ComponentPeer* peer = mView.getPeer();
        ASSERT_NE(peer, nullptr);
        juce::ModifierKeys::currentModifiers = mods;
        peer->handleMouseEvent(
            juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation, ms += afterMs < 0 ? stepMs : afterMs);
        juce::ModifierKeys::currentModifiers = {};
    }
    void Send(juce::Point<int> at, juce::ModifierKeys mods, juce::int64 afterMs = -1)
    {
        Send(at.toFloat(), mods, afterMs);
    }

    void Wheel(juce::Point<int> at, float deltaY, bool reversed = false)
    {
        Open();
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        wheel.isReversed = reversed;
        mView.getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                          ms += stepMs, wheel);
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

    // Event times: the last one, and the default step between two.
    juce::int64 ms = 1000;
    juce::int64 stepMs;

private:
    juce::Component& mView;
};

} // namespace Brenvik::JuceBrenvikLib::testing
