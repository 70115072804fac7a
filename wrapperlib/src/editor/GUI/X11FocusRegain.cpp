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

} // namespace Brenvik::WrapperLib
