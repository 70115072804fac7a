/*
 * Keeps a tree of controller screen elements in step with what the keyboard shows. Text, colour
 * and visibility changes, made directly or through the registered slots, mostly end in Display,
 * which sends at once and starts a refresh timer, or only sets refreshPending while that timer
 * runs. timerCallback then sends the merged request once and stops the timer. Visibility changes
 * and displays travel down through children, payloads travel up through parent, and events are
 * offered from a component downwards. An element takes part in sending and event handling only
 * after Activate.
 */
#include "wrapperlib/src/core/Midi/Controllers/SysexComponent.h"

#include <exception>
#include <functional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"

namespace Brenvik::WrapperLib
{

using JuceBrenvikLib::e_void_int;
using JuceBrenvikLib::e_void_string;
using JuceBrenvikLib::e_void_void;

SysexComponent::SysexComponent(std::string_view componentName) : name(componentName)
{
    RegisterSignal("Shown", e_void_void, &shownSignal);
    RegisterSignal("Hidden", e_void_void, &hiddenSignal);
    RegisterSignal("VisibilityChanged", e_void_int, &visibilityChangedSignal);

    RegisterSlot<void(const std::string&)>("SetText", e_void_string,
                                           [this](const std::string& value)
                                           {
                                               text = value;
                                               Display(true);
                                           });
    RegisterSlot<void(const std::string&)>("SetColor", e_void_string,
                                           [this](const std::string& value) { SetColourFromHex(value); });
    // Clears the colour without displaying, so the change reaches the keyboard with the next send.
    RegisterSlot<void()>("ResetColor", e_void_void, [this] { colour.reset(); });
    RegisterSlot<void(int)>("ShowComponent", e_void_int, [this](int value) { SetVisible(value != 0); });
    // The value is a flag, not a mere trigger: HideComponent with 0 shows the component, just as
    // ShowComponent with 0 hides it.
    RegisterSlot<void(int)>("HideComponent", e_void_int, [this](int value) { SetVisible(value == 0); });
}

SysexComponent::~SysexComponent()
{
    stopTimer(kRefreshTimer);
    // Nothing connected to this component may run while its children go.
    shownSignal.disconnect_all_slots();
    hiddenSignal.disconnect_all_slots();
    visibilityChangedSignal.disconnect_all_slots();
    // The last created goes first: later siblings may refer to earlier ones.
    while (!children.empty())
        children.pop_back();
}

void SysexComponent::timerCallback(int timerId)
{
    if (timerId != kRefreshTimer)
        return;
    if (refreshPending)
    {
        BRENVIK_LOG("controllers", kLogDebug, name, " DisplayImpl() in timerCallback()");
        // Cleared before the send, so a DisplayImpl that throws does not leave a request pending.
        refreshPending = false;
        // Nothing may escape into the toolkit's timer loop.
        try
        {
            DisplayImpl();
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("controllers", kLogError, name, ": display failed: ", error.what());
        }
    }
    // The toolkit's timer repeats until stopped. With it stopped, the next Display sends at once
    // and starts a new period.
    stopTimer(kRefreshTimer);
}

void SysexComponent::OnBuildComplete(SysexShared&)
{
}

void SysexComponent::Activate()
{
    active = true;
}

void SysexComponent::DisplayImpl()
{
}

bool SysexComponent::ShouldDisplayChildren() const
{
    return displayChildren;
}

bool SysexComponent::HandleEvent(const ControllerEvent&)
{
    return false;
}

void SysexComponent::SendToParent(const std::string& payload)
{
    if (parent != nullptr)
        parent->SendToParent(payload);
}

void SysexComponent::OnVisibilityChanged()
{
    if (!active)
        return;
    // A component shown beneath a hidden parent still reports 0 and Hidden, because its ancestors
    // count too.
    const bool shown = IsEffectivelyVisible();
    visibilityChangedSignal(shown ? 1 : 0);
    if (shown)
    {
        shownSignal();
    }
    else
    {
        hiddenSignal();
        // timerCallback does not check visibility, so a send still waiting would otherwise go out
        // for a hidden component.
        stopTimer(kRefreshTimer);
    }
    for (const std::unique_ptr<SysexComponent>& child : children)
        child->OnVisibilityChanged();
    Display(true);
}

void SysexComponent::Display(bool recursive)
{
    BRENVIK_LOG("controllers", kLogInfo, "Display component ", name);
    const bool withChildren = ShouldDisplayChildren();
    if (active && IsEffectivelyVisible())
    {
        if (isTimerRunning(kRefreshTimer))
        {
            refreshPending = true;
        }
        else
        {
            // Returns before the recursion as well, so the children are not displayed through this
            // call either.
            if (displayOnDemand && !displayOnce)
                return;
            DisplayImpl();
            refreshPending = false;
            if (displayOnDemand)
            {
                // The request is used up by one send. No timer is started, so the next displayOnce
                // request is sent without waiting.
                displayOnce = false;
            }
            else
            {
                BRENVIK_LOG("controllers", kLogDebug, "startTimer(Refresh) in ", name);
                startTimer(kRefreshTimer, kRefreshPeriodMs);
            }
        }
    }
    // Runs even when this component is inactive; each child applies its own checks.
    if (recursive && withChildren)
    {
        for (const std::unique_ptr<SysexComponent>& child : children)
            child->Display(true);
    }
}

bool SysexComponent::IsEffectivelyVisible() const
{
    for (const SysexComponent* component = this; component != nullptr; component = component->parent)
    {
        if (!component->visible)
            return false;
    }
    return true;
}

bool SysexComponent::DispatchEvent(SysexComponent& component, const ControllerEvent& event)
{
    if (!component.IsEffectivelyVisible())
        return false;
    // Being inactive skips only this component; its children are still asked.
    if (component.active && component.HandleEvent(event))
        return true;
    for (const std::unique_ptr<SysexComponent>& child : component.children)
    {
        if (DispatchEvent(*child, event))
            return true;
    }
    return false;
}

SysexComponent& SysexComponent::AddChild(std::unique_ptr<SysexComponent> child)
{
    // child must not be null. The returned reference survives later additions, since the vector
    // moves only the owning pointers.
    child->parent = this;
    children.push_back(std::move(child));
    return *children.back();
}

void SysexComponent::SetVisible(bool shown)
{
    if (visible == shown)
        return;
    visible = shown;
    OnVisibilityChanged();
}

void SysexComponent::SetColourFromHex(const std::string& value)
{
    if (value.empty())
    {
        colour.reset();
        return;
    }
    // The conversion throws before the assignment, so malformed text leaves the previous colour in
    // place.
    colour = JuceBrenvikLib::AColour::GetColourFromHex(value).getARGB();
    Display(true);
}

} // namespace Brenvik::WrapperLib
