// JUCE's X11 classes are only declared with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "X11FocusRegain.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::WrapperLib
{

void KeepFocusWhereItArrived(juce::Component& view)
{
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    juce::ComponentPeer* peer = view.getPeer();
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (focused == nullptr || !view.isParentOf(focused) || peer == nullptr ||
        &peer->getComponent() != &view || windowSystem == nullptr || !peer->isFocused())
        return;
    // The toolkit's gain of a window it knew unfocused gives the focus back
    // to the component it last had; kept out of the running, that one leaves
    // the focus where it is.
    const juce::Component::SafePointer<juce::Component> last(peer->getLastFocusedSubcomponent());
    const bool keepOut = last != nullptr && last != &view && last->getWantsKeyboardFocus();
    if (keepOut)
        last->setWantsKeyboardFocus(false);
    XEvent gain{};
    gain.xfocus.type = FocusIn;
    gain.xfocus.send_event = True;
    gain.xfocus.display = windowSystem->getDisplay();
    gain.xfocus.window = reinterpret_cast<::Window>(peer->getNativeHandle());
    gain.xfocus.mode = NotifyNormal;
    gain.xfocus.detail = NotifyNonlinear;
    // Every window of the toolkit's is its Linux peer, whose first base is
    // the ComponentPeer: the same object.
    windowSystem->handleWindowMessage(reinterpret_cast<juce::LinuxComponentPeer*>(peer), gain);
    if (keepOut && last != nullptr)
        last->setWantsKeyboardFocus(true);
}

namespace
{

// The child of the root window that window lies in (itself when it is
// one); 0 when the server does not know the window.
::Window TopLevelOf(::Display* display, ::Window window)
{
    juce::X11Symbols& x11 = *juce::X11Symbols::getInstance();
    while (window != 0)
    {
        ::Window root = 0;
        ::Window parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (x11.xQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            x11.xFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
    return 0;
}

} // namespace

bool HostWindowHoldsKeyboard(const juce::Component& component)
{
    const juce::ComponentPeer* peer = component.getPeer();
    juce::XWindowSystem* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focused = 0;
    int revert = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus(display, &focused, &revert);
    if (focused == None || focused == PointerRoot)
        return false;
    const ::Window own = TopLevelOf(display, reinterpret_cast<::Window>(peer->getNativeHandle()));
    return own != 0 && TopLevelOf(display, focused) == own;
}

} // namespace Brenvik::WrapperLib
