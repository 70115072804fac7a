/*
 * Turns raw mouse and drag callbacks into signals for a component and its children, and paints an
 * overlay background. Enters and exits from the component tree pass through Helper, which keeps
 * only the latest state and lets an asynchronous update compare it with the last reported one; a
 * difference reaches the OnMouse methods and from there the signals. Drag callbacks emit at once,
 * guarded by a flag. A signal object is null until its name is registered, so each emitter tests
 * it first.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"

#include <exception>
#include <functional>

namespace Brenvik::JuceBrenvikLib
{

// ---- MouseEnterGroup ----

MouseEnterGroup::MouseEnterGroup(juce::Component& owner) : mOwner(&owner)
{
    // The second argument makes the listener hear events of all nested children too, without which
    // moving onto a child would look like leaving.
    owner.addMouseListener(&mHelper, true);
}

MouseEnterGroup::~MouseEnterGroup()
{
    // The safe pointer is null if the owner was deleted first. Where the group is itself a base of
    // its owner, the component part is still alive here, as bases are destroyed in reverse order.
    if (mOwner != nullptr)
        mOwner->removeMouseListener(&mHelper);
    // An update posted by the last event must not run on a destroyed group.
    mHelper.cancelPendingUpdate();
}

void MouseEnterGroup::Helper::Record(const juce::MouseEvent& e, bool inside)
{
    mGroup.mInside = inside;
    // The event may come from a child, so its position is converted to the owner's coordinates.
    // Without an owner the previous event stays.
    if (mGroup.mOwner != nullptr)
        mGroup.mLastEvent =
            std::make_unique<juce::MouseEvent>(e.getEventRelativeTo(mGroup.mOwner.getComponent()));
    // Several triggers before the message loop runs end in one callback, which is what merges an
    // exit and the enter that follows it.
    triggerAsyncUpdate();
}

void MouseEnterGroup::Helper::mouseEnter(const juce::MouseEvent& e)
{
    Record(e, true);
}

void MouseEnterGroup::Helper::mouseExit(const juce::MouseEvent& e)
{
    Record(e, false);
}

void MouseEnterGroup::Helper::handleAsyncUpdate()
{
    // Going from the owner to a child sets the state to false and then true; it equals the
    // reported true by now, and nothing is said.
    if (mGroup.mInside == mGroup.mReportedInside || mGroup.mLastEvent == nullptr)
        return;
    mGroup.mReportedInside = mGroup.mInside;
    // The copy keeps the event valid should a handler cause another Record, which replaces the
    // stored one.
    const juce::MouseEvent event = *mGroup.mLastEvent;
    if (mGroup.mInside)
        mGroup.OnMouseEnterGroup(event);
    else
        mGroup.OnMouseExitGroup(event);
}

namespace DeclarativeUI
{

// ---- SmartComponentOver ----

void SmartComponentOver::PaintBorderHighlight(juce::Graphics& g)
{
    // The class's own DrawBackground is empty, so the base version is named explicitly. The fill
    // comes first, or it would cover the highlight.
    SmartComponent::DrawBackground(g);
    SmartComponent::PaintBorderHighlight(g);
}

// ---- SmartComponentMouseGroup ----

SmartComponentMouseGroup::SmartComponentMouseGroup(const std::string& name)
    : SmartComponent(name), MouseEnterGroup(static_cast<juce::Component&>(*this))
{
}

SmartComponentMouseGroup::~SmartComponentMouseGroup()
{
    mMouseIsOverGroupSignal.reset();
    mMouseExitVoidSignal.reset();
    mMouseEnterVoidSignal.reset();
}

bool SmartComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    // Names not handled here go on to SmartComponent, so its own signals stay available.
    if (name == "MouseEnterVoid")
        return EnsureSignal(mMouseEnterVoidSignal, name, e_void_void);
    if (name == "MouseExitVoid")
        return EnsureSignal(mMouseExitVoidSignal, name, e_void_void);
    if (name == "MouseIsOverGroup")
        return EnsureSignal(mMouseIsOverGroupSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

bool SmartComponentMouseGroup::RegisterSlotImpl(const std::string& name)
{
    if (name == "DisableMouseEvents")
    {
        // Zero enables the signals and any other value disables them.
        RegisterSlot(name, e_void_int,
                     std::function<void(int)>([this](int value) { mMouseEventsEnabled = value == 0; }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

void SmartComponentMouseGroup::EmitGroupSignals(bool inside)
{
    // The group has already taken over the new state, so a change dropped here is not sent later.
    // Enter while disabled, enable, then leave: only the exit is signalled.
    if (!mMouseEventsEnabled)
        return;
    DeclarativeUI::GuardCallback(inside ? "MouseEnterGroup" : "MouseExitGroup",
                                 [&]
                                 {
                                     VoidSignal* voidSignal =
                                         inside ? mMouseEnterVoidSignal.get() : mMouseExitVoidSignal.get();
                                     // The void signal goes before the int one; if one of its
                                     // slots throws, the int signal is not sent for this change.
                                     if (voidSignal != nullptr)
                                         (*voidSignal)();
                                     if (mMouseIsOverGroupSignal != nullptr)
                                         (*mMouseIsOverGroupSignal)(inside ? 1 : 0);
                                 });
}

void SmartComponentMouseGroup::OnMouseEnterGroup(const juce::MouseEvent&)
{
    EmitGroupSignals(true);
}

void SmartComponentMouseGroup::OnMouseExitGroup(const juce::MouseEvent&)
{
    EmitGroupSignals(false);
}

void SmartComponentMouseGroup::InitAfterAllGUILoaded(SShared&)
{
    // Gives connected slots a defined starting value. It is sent even while mouse events are
    // disabled.
    if (mMouseIsOverGroupSignal != nullptr)
        (*mMouseIsOverGroupSignal)(0);
}

// ---- DropComponentMouseGroup ----

DropComponentMouseGroup::~DropComponentMouseGroup()
{
    mItemDragIsOverGroupSignal.reset();
    mItemDragExitVoidSignal.reset();
    mItemDragEnterVoidSignal.reset();
}

bool DropComponentMouseGroup::RegisterSignalImpl(const std::string& name)
{
    if (name == "ItemDragEnterVoid")
        return EnsureSignal(mItemDragEnterVoidSignal, name, e_void_void);
    if (name == "ItemDragExitVoid")
        return EnsureSignal(mItemDragExitVoidSignal, name, e_void_void);
    if (name == "ItemDragIsOverGroup")
        return EnsureSignal(mItemDragIsOverGroupSignal, name, e_void_int);
    return SmartComponent::RegisterSignalImpl(name);
}

void DropComponentMouseGroup::EmitDragSignals(bool over)
{
    DeclarativeUI::GuardCallback(over ? "itemDragEnter" : "itemDragExit",
                                 [&]
                                 {
                                     VoidSignal* voidSignal = over ? mItemDragEnterVoidSignal.get()
                                                                   : mItemDragExitVoidSignal.get();
                                     if (voidSignal != nullptr)
                                         (*voidSignal)();
                                     if (mItemDragIsOverGroupSignal != nullptr)
                                         (*mItemDragIsOverGroupSignal)(over ? 1 : 0);
                                 });
}

void DropComponentMouseGroup::itemDragEnter(const SourceDetails&)
{
    // Repeated enters during one drag are dropped, so listeners get one enter for each counted
    // exit.
    if (mDragOver)
        return;
    mDragOver = true;
    EmitDragSignals(true);
}

void DropComponentMouseGroup::itemDragExit(const SourceDetails& details)
{
    // An exit without an enter before it is ignored. One at (4, 2) leaves the drag counted as
    // over, and a later one at (0, 0) ends it.
    if (!mDragOver || details.localPosition != juce::Point<int>())
        return;
    // The state changes before the signals go out, so a slot that asks IsDragOver gets the new
    // answer.
    mDragOver = false;
    EmitDragSignals(false);
}

void DropComponentMouseGroup::InitAfterAllGUILoaded(SShared&)
{
    if (mItemDragIsOverGroupSignal != nullptr)
        (*mItemDragIsOverGroupSignal)(0);
}

SmartComponent* CreateGroupedComponent(const std::string& tag, const std::string& name)
{
    // The names are compared exactly, in lower case. The caller owns the component returned.
    if (tag == "smartcomponentover")
        return new SmartComponentOver(name);
    if (tag == "smartcomponentmousegroup")
        return new SmartComponentMouseGroup(name);
    if (tag == "dropcomponentmousegroup")
        return new DropComponentMouseGroup(name);
    return nullptr;
}

} // namespace DeclarativeUI

} // namespace Brenvik::JuceBrenvikLib
