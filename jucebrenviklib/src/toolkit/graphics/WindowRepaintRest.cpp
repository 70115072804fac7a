// JUCE's X11 classes are only declared with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "jucebrenviklib/src/toolkit/graphics/WindowRepaintRest.h"

#include <cstddef>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/graphics/X11MessageLoopWake.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// A window's timer stops at a rate that rounds to a negative number; one
// that rounds to 0 would give the toolkit's fallback rate instead.
constexpr double kNoRefreshRate = -1.0;

::Display* CurrentDisplay()
{
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

// The displays' own rates while the windows rest.
std::vector<std::optional<double>>& RealRates()
{
    static std::vector<std::optional<double>> rates;
    return rates;
}

bool AllWindowsPaintThroughOpenGL()
{
    const int count = juce::ComponentPeer::getNumPeers();
    for (int index = 0; index < count; ++index)
        if (juce::OpenGLContext::getContextAttachedTo(juce::ComponentPeer::getPeer(index)->getComponent()) ==
            nullptr)
            return false;
    return count > 0;
}

void SetRates(bool rest)
{
    // The toolkit gives no other way to a window's timer; nothing but the
    // windows' timers reads the rates.
    auto& displays = const_cast<juce::Displays&>(juce::Desktop::getInstance().getDisplays()).displays;
    std::vector<std::optional<double>>& real = RealRates();
    if (rest)
        real.clear();
    for (int index = 0; index < displays.size(); ++index)
    {
        std::optional<double>& rate = displays.getReference(index).verticalFrequencyHz;
        const auto slot = static_cast<std::size_t>(index);
        if (rest)
        {
            real.push_back(rate);
            rate = kNoRefreshRate;
        }
        else if (rate == kNoRefreshRate)
        {
            // A display that came meanwhile reports the toolkit's default.
            rate = slot < real.size() ? real[slot] : std::nullopt;
        }
    }
}

// A window reads the rate again as it takes in a change of its place: a
// gravity notice, which changes nothing else, makes it do so.
void MakeWindowsReadTheRate(::Display* display)
{
    if (juce::ComponentPeer::getNumPeers() == 0)
        return;
    juce::X11Symbols* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    for (int index = 0; index < juce::ComponentPeer::getNumPeers(); ++index)
    {
        const auto window =
            reinterpret_cast<::Window>(juce::ComponentPeer::getPeer(index)->getNativeHandle());
        if (window == 0)
            continue;
        XEvent notice{};
        notice.xgravity.type = GravityNotify;
        notice.xgravity.event = window;
        notice.xgravity.window = window;
        // No event mask: delivered to the window's creator, this connection.
        x11->xSendEvent(display, window, False, NoEventMask, &notice);
    }
    // Once the server has answered, the notices wait in Xlib's queue.
    x11->xSync(display, False);
    WakeX11MessageLoop(display);
}

void Apply(bool rest)
{
    ::Display* display = CurrentDisplay();
    if (display == nullptr || rest == WindowRepaintRest::IsResting())
        return;
    SetRates(rest);
    MakeWindowsReadTheRate(display);
}

} // namespace

void WindowRepaintRest::Update()
{
    Apply(AllWindowsPaintThroughOpenGL());
}

void WindowRepaintRest::Wake()
{
    Apply(false);
}

bool WindowRepaintRest::IsResting()
{
    if (CurrentDisplay() == nullptr)
        return false;
    const juce::Array<juce::Displays::Display>& displays =
        juce::Desktop::getInstance().getDisplays().displays;
    if (displays.isEmpty())
        return false;
    for (const juce::Displays::Display& display : displays)
        if (display.verticalFrequencyHz != kNoRefreshRate)
            return false;
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
