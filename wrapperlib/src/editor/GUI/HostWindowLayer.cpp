#include "wrapperlib/src/editor/GUI/HostWindowLayer.h"

#include "X11EventPump.h"
#include "jucebrenviklib/src/toolkit/graphics/WindowRepaintRest.h"
#include "jucebrenviklib/src/toolkit/widgets/text/TextBox.h"

namespace Brenvik::WrapperLib
{

namespace
{

// JUCE polls the pointer for its global mouse listeners, and every
// juce::TextEditor is one (the text boxes let go of theirs while the editor
// is closed): every 100 ms at rest, but every 20 ms from the first time the
// pointer is found elsewhere (outside the plug-in's windows, say) until a
// mouse event on one of them. Opening and closing the editor put it back to
// its resting pace: the removal of a listener, even of one never added,
// restarts the poll at 100 ms from where the pointer is now.
void RestPointerPoll()
{
    juce::MouseListener none;
    juce::Desktop::getInstance().removeGlobalMouseListener(&none);
}

} // namespace

void* AttachComponentToHostView(juce::Component& component, void* parent, FirstPaint first)
{
    JuceBrenvikLib::SetTextBoxesResting(component, false);
    // Painted by software until an OpenGL context is attached.
    JuceBrenvikLib::WindowRepaintRest::Wake();
    component.addToDesktop(0, parent);
    RestPointerPoll();
    X11EventPump::Start();
    component.setVisible(true);
    component.toFront(false);
    if (juce::ComponentPeer* peer = component.getPeer(); peer != nullptr && first == FirstPaint::kAtOnce)
        peer->performAnyPendingRepaintsNow();
    return parent;
}

void DetachComponentFromHostView(juce::Component& component)
{
    if (component.isOnDesktop())
        component.removeFromDesktop();
    JuceBrenvikLib::WindowRepaintRest::Update();
    JuceBrenvikLib::SetTextBoxesResting(component, true);
    RestPointerPoll();
}

bool IsShowingOnScreen(const juce::Component& component)
{
    return component.isShowing();
}

bool IsInKeyWindow(const juce::Component& component)
{
    if (const juce::ComponentPeer* peer = component.getPeer(); peer != nullptr && peer->isFocused())
        return true;
    const juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &component || component.isParentOf(focused));
}

} // namespace Brenvik::WrapperLib
