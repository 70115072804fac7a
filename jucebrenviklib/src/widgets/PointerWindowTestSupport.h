#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "wrapperlib/src/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// A view shown in a window on the X display for as long as this lives, and
// the pointer as the window's peer gets it: moves, presses, drags and wheel
// turns, in the view's coordinates.
class PointerWindow
{
public:
    explicit PointerWindow(juce::Component& view) : mView(view)
    {
        // Without a window manager the toolkit's atom requests fail: logged.
        WrapperLib::InstallX11ErrorHandler();
        mView.addToDesktop(0);
        mView.setVisible(true);
    }
    ~PointerWindow() { mView.removeFromDesktop(); }
    PointerWindow(const PointerWindow&) = delete;
    PointerWindow& operator=(const PointerWindow&) = delete;

    bool IsOpen() const { return mView.getPeer() != nullptr; }

    // The pointer at a point with the buttons and keys of mods, afterMs
    // after the last event: more than the double-click time apart starts a
    // new click count.
    void Send(juce::Point<float> at, juce::ModifierKeys mods, juce::int64 afterMs = 50)
    {
        mView.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, mTime += afterMs);
    }
    void Send(juce::Point<int> at, juce::ModifierKeys mods, juce::int64 afterMs = 50)
    {
        Send(at.toFloat(), mods, afterMs);
    }

    void Wheel(juce::Point<int> at, float deltaY, bool reversed = false)
    {
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        wheel.isReversed = reversed;
        mView.getPeer()->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                          mTime += 50, wheel);
    }

private:
    juce::Component& mView;
    juce::int64 mTime = 1000;
};

} // namespace Brenvik::JuceBrenvikLib::testing
