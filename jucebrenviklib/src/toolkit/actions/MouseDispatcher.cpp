/*
 * Forwards the mouse presses, releases and drags of one mask component to a list of target
 * components, chosen by the mouse button and the ctrl key. Create reads mask and targets from an
 * XML node and looks them up among the components already built, so those must exist before the
 * dispatcher. Events arrive through the listener callbacks, go to Dispatch, which picks the
 * targets, and end in Deliver, which calls the target's own mouse method. The dispatcher holds
 * plain pointers and listens to every component it knows, so the deletion of one of them makes it
 * let go of all and forward nothing more.
 */
#include "jucebrenviklib/src/toolkit/actions/MouseDispatcher.h"

#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The explicit bits: on Linux the toolkit's own pop-up test is the right
// button alone, and ctrl-clicks must open pop-ups too.
constexpr int kMouseDispatchPopupMods =
    juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier;
// Shares no bit with the pop-up mask, but one event can match both: ctrl with the left button
// reaches both kinds of target.
constexpr int kMouseDispatchLeftMods = juce::ModifierKeys::leftButtonModifier;

// first_attribute gives null for an absent attribute, so the requirement is checked before the
// value is read.
std::string RequiredMouseDispatchText(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return std::string(ValueOf(attribute));
}

} // namespace

// A null mask is accepted here and gives a dispatcher that never forwards; Create refuses that
// case with an error.
MouseDispatcher::MouseDispatcher(const std::string& name, DeclarativeUI::SmartComponent* mask)
    : ISmartComponentListener(name), mMask(mask)
{
    if (mMask != nullptr)
        mMask->AddListener(this);
}

// The listener base leaves the mask and the targets.
MouseDispatcher::~MouseDispatcher() = default;

// The node pointer must really point to an XmlNode, as the cast can't check it. The caller owns
// the returned object.
MouseDispatcher* MouseDispatcher::Create(const void* opaqueNode, const std::string& name,
                                         DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const std::string maskName = shared.ReplaceConstants(RequiredMouseDispatchText(node, "mask-name"));
    DeclarativeUI::SmartComponent* mask = FindBuiltComponent(shared, maskName);
    if (mask == nullptr)
        BRENVIK_THROW("Maskcomponent " + maskName + " not found for MouseDispatcher " + name);
    // Held by a unique_ptr while the children are read, so an error in one of them destroys the
    // half-filled dispatcher, which also ends its listening.
    auto dispatcher = std::make_unique<MouseDispatcher>(name, mask);
    for (const XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are skipped; an element with another name is an
        // error.
        if (child->type() != rapidxml::node_element)
            continue;
        if (NameOf(child) != "smartcomponent")
            BRENVIK_THROW("[MOUSE DISPATCHER] Unknown node " + std::string(NameOf(child)));
        const std::string title = shared.ReplaceConstants(RequiredMouseDispatchText(child, "title"));
        const std::string eventType = RequiredMouseDispatchText(child, "event_type");
        DeclarativeUI::SmartComponent* target = FindBuiltComponent(shared, title);
        if (target == nullptr)
            BRENVIK_THROW("The MouseDispatcher target component " + title + " has not been found.");
        // Only the exact text "right_click" selects the pop-up kind; any other value means the
        // left button.
        dispatcher->AddTarget(target, eventType == "right_click" ? kPopupClickTarget : kLeftButtonTarget);
    }
    return dispatcher.release();
}

// The mask can't be a target, because a press delivered to it would notify this dispatcher again
// and go round without end. The check comes before the list is touched, so a refused target leaves
// no trace. The component must not be null.
void MouseDispatcher::AddTarget(DeclarativeUI::SmartComponent* component, int32_t eventType)
{
    if (component == mMask)
        BRENVIK_THROW("The MouseDispatcher " + GetListenerName() + " can't target its own mask " +
                      component->getName().toStdString());
    mTargets.push_back(MouseDispatchTarget{component, eventType});
    // Only to hear of its deletion: its own events are not passed on.
    component->AddListener(this);
}

// Presses are taken from the mouse-down notification, which the mask sends
// on every press, whether it clicks on press or on release.
void MouseDispatcher::onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&)
{
}

void MouseDispatcher::onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& e)
{
    Dispatch(component, e, MouseDispatchKind::Down);
}

void MouseDispatcher::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                              const juce::MouseEvent& e)
{
    Dispatch(component, e, MouseDispatchKind::Up);
}

void MouseDispatcher::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                                const juce::MouseEvent& e)
{
    Dispatch(component, e, MouseDispatchKind::Drag);
}

// Which component goes makes no difference: the loss of any one ends the dispatching for good.
void MouseDispatcher::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    if (mMask != nullptr)
        mMask->RemoveListener(this);
    // The component being deleted is among those called here, so the notification has to come
    // while it can still take calls.
    for (const MouseDispatchTarget& target : mTargets)
        target.component->RemoveListener(this);
    mMask = nullptr;
    mTargets.clear();
}

void MouseDispatcher::Dispatch(DeclarativeUI::SmartComponent* component, const juce::MouseEvent& e,
                               MouseDispatchKind kind)
{
    // Events of the targets arrive here too, since the dispatcher listens to them, and are
    // dropped. The null test covers the time after a deletion.
    if (component != mMask || mMask == nullptr)
        return;
    const int mods = e.mods.getRawFlags();
    // A delivery may end in a deletion that clears the list: walk a copy.
    const std::vector<MouseDispatchTarget> targets = mTargets;
    // Turns null by itself when the mask dies during a delivery.
    const juce::Component::SafePointer<DeclarativeUI::SmartComponent> mask(mMask);
    if ((mods & kMouseDispatchPopupMods) != 0)
    {
        for (const MouseDispatchTarget& target : targets)
        {
            // Tested again before each delivery, because the copied list may hold a pointer to a
            // component that an earlier delivery deleted. Such a deletion sets mMask to null,
            // which stops the rest.
            if (target.eventType == kPopupClickTarget && mask != nullptr && mMask != nullptr)
                Deliver(*target.component, e, kind);
        }
    }
    // Not an else: with ctrl and the left button down, the pop-up targets come first and then
    // these, by the same flags read at the start.
    if ((mods & kMouseDispatchLeftMods) != 0)
    {
        for (const MouseDispatchTarget& target : targets)
        {
            if (target.eventType == kLeftButtonTarget && mask != nullptr && mMask != nullptr)
                Deliver(*target.component, e, kind);
        }
    }
}

// The event is passed on unconverted, so its position remains the one reported for the mask.
void MouseDispatcher::Deliver(DeclarativeUI::SmartComponent& target, const juce::MouseEvent& e,
                              MouseDispatchKind kind)
{
    switch (kind)
    {
    case MouseDispatchKind::Down:
        target.mouseDown(e);
        break;
    case MouseDispatchKind::Up:
        target.mouseUp(e);
        break;
    case MouseDispatchKind::Drag:
        // The mask goes back to the front so that it keeps the pointer.
        target.toFront(true);
        target.mouseDrag(e);
        // The drag handler may have led to a deletion that cleared the mask.
        if (mMask != nullptr)
            mMask->toFront(true);
        break;
    }
}

} // namespace Brenvik::JuceBrenvikLib
