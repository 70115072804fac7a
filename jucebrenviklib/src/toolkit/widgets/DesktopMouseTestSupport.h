#pragma once

#include <memory>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib::testing
{

// Puts a component in a window on the display and sends it mouse events
// through the window's peer, as the window system does. Keys held come
// from the toolkit's own record, which is cleared when the window goes.
// It moves the display's pointer, which every test shares: suites that use
// it are display suites (cmake/Layers.cmake), run while no other test runs.
class DesktopMouse
{
public:
    explicit DesktopMouse(juce::Component& content) : mContent(content) {}
    ~DesktopMouse()
    {
        juce::ModifierKeys::currentModifiers = {};
        if (mHost != nullptr)
            mHost->removeFromDesktop();
        ParkPointer();
    }

    // Moves the display's pointer to the screen's far corner, away from the
    // windows tests open at its top left: a window that appears under the
    // pointer gets it as a hover.
    static void ParkPointer()
    {
        if (const juce::Displays::Display* display =
                juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            juce::Desktop::setMousePosition(display->totalArea.getBottomRight() - juce::Point<int>(1, 1));
    }

    // Shows the content in its window; the first event does it too.
    void Show()
    {
        if (mHost != nullptr)
            return;
        WrapperLib::InstallX11ErrorHandler();
        mHost = std::make_unique<juce::Component>();
        mHost->setBounds(mContent.getBounds());
        mHost->addAndMakeVisible(mContent);
        mHost->addToDesktop(0);
        mHost->setVisible(true);
    }

    // One event at (x, y) of the content: buttons and keys held.
    void Send(juce::Point<float> at, juce::ModifierKeys mods)
    {
        Show();
        juce::ComponentPeer* peer = mHost->getPeer();
        ASSERT_NE(peer, nullptr);
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
        // Hover asks the display where the pointer is.
        juce::Desktop::setMousePosition(mContent.localPointToGlobal(at).roundToInt());
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                               juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, mTime += 20);
    }
    // A press and release; clicks lie apart, so that none makes a double
    // click.
    void Click(juce::Point<float> at, juce::ModifierKeys button = kLeft, juce::ModifierKeys keys = {})
    {
        mTime += 1000;
        Send(at, button.withFlags(keys.getRawFlags()));
        Send(at, keys);
    }
    void DoubleClick(juce::Point<float> at)
    {
        mTime += 1000;
        for (int i = 0; i < 2; ++i)
        {
            Send(at, kLeft);
            Send(at, {});
        }
    }
    // A press at from, ten moves to to with the button held, then the
    // release unless told otherwise.
    void Drag(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys keys = {},
              bool release = true)
    {
        mTime += 1000;
        const juce::ModifierKeys held = kLeft.withFlags(keys.getRawFlags());
        Send(from, held);
        for (int i = 1; i <= 10; ++i)
            Send(from + (to - from) * (static_cast<float>(i) / 10.0f), held);
        if (release)
            Send(to, keys);
    }

    static inline const juce::ModifierKeys kLeft{juce::ModifierKeys::leftButtonModifier};
    static inline const juce::ModifierKeys kRight{juce::ModifierKeys::rightButtonModifier};

private:
    juce::Component& mContent;
    std::unique_ptr<juce::Component> mHost;
    juce::int64 mTime = 1;
};

} // namespace Brenvik::JuceBrenvikLib::testing
