/*
 * Links child components of one parent so that a single mouse gesture can set several of them. A
 * press reports a click, which stores the pressed component's value in mDragValue. The drag events
 * of that same component are then mapped into the parent's coordinates to find the button or
 * slider that should follow. Buttons take the stored value as on or off, whereas sliders receive a
 * mouseDown made by the selector. The release ends the presses made on other sliders and resets
 * the gesture state. When a child is deleted, the selector detaches from the whole group.
 */
#include "jucebrenviklib/src/toolkit/actions/ClickAndDragSelector.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLTypes.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherLookup.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/Slider.h"

namespace Brenvik::JuceBrenvikLib
{

// Stores the parent only; children are linked afterwards through AddChild. With a null parent
// AddChild throws and drags are ignored.
ClickAndDragSelector::ClickAndDragSelector(const std::string& name, DeclarativeUI::SmartComponent* parent)
    : ISmartComponentListener(name), mParent(parent)
{
}

// Resolves the parent before the children, because AddChild looks each name up below mParent.
// Constants are replaced in both kinds of name before the lookup. The first fault ends the build,
// so a selector with only some of its children is not returned.
ClickAndDragSelector* ClickAndDragSelector::Create(const void* opaqueNode, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const auto* node = static_cast<const XmlNode*>(opaqueNode);
    const XmlAttribute* parentAttribute = node->first_attribute("parent-name");
    XMLUtils::RequireAttribute(parentAttribute, __FILE__, __LINE__, "parent-name");
    DeclarativeUI::SmartComponent* parent =
        FindBuiltComponent(shared, shared.ReplaceConstants(ValueOf(parentAttribute)));
    if (parent == nullptr)
        BRENVIK_THROW("Parentcomponent " + std::string(ValueOf(parentAttribute)) +
                      " not found for ClickAndDragSelector " + name);
    // The unique_ptr frees the selector if a child's attribute is missing or AddChild throws.
    // Ownership passes to the caller only after the last child is in.
    auto selector = std::make_unique<ClickAndDragSelector>(name, parent);
    DeclarativeUI::UIBuilderUtils::ForEachChildNode(
        node, shared, "children",
        [&](const XmlNode* child)
        {
            const XmlAttribute* component = child->first_attribute("component");
            XMLUtils::RequireAttribute(component, __FILE__, __LINE__, "component");
            selector->AddChild(shared.ReplaceConstants(ValueOf(component)));
        },
        DeclarativeUI::UIBuilderUtils::PublishNumericConstants);
    return selector.release();
}

// Both checks come before any change, so a refused component keeps its settings and stays out of
// mChildren. That list must hold every component listened to, since onSmartComponentDeleted walks
// it to remove the listener again.
void ClickAndDragSelector::AddChild(const std::string& componentName)
{
    DeclarativeUI::SmartComponent* component =
        mParent != nullptr ? mParent->GetChild(componentName, true) : nullptr;
    if (component == nullptr)
        BRENVIK_THROW("Child component " + componentName + " not found for ClickAndDragSelector " +
                      GetListenerName());
    // The click has to arrive with the press because it fills mDragValue for the drag that
    // follows. If it came on release, DragButtons would still find -1 during the drag and read it
    // as off.
    if (!component->GetClickOnMouseDown())
        throw CException("Button " + component->getName().toStdString() +
                             " should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector",
                         "ClickAndDragSelector::AddChild", __LINE__);
    // The pointer has to travel over the neighbouring children.
    if (auto* slider = dynamic_cast<ISlider*>(component))
        slider->mUnboundedDrag = false;
    if (auto* slider = dynamic_cast<Slider*>(component))
        slider->SetUnboundedDrag(false);
    mChildren.push_back(component);
    component->AddListener(this);
}

void ClickAndDragSelector::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent&)
{
    // DragSliders sets mPressing around its own mouseDown call. A click reported from there would
    // overwrite mDragValue and clear the externally driven flag that was set just before.
    if (mPressing)
        return;
    if (auto* button = dynamic_cast<Button*>(component))
    {
        mDragValue = button->GetToggleState() ? 1.0f : 0.0f;
        BRENVIK_LOG_AT("gui", kLogDebug, "Click on button ", component->getName().toStdString(),
                       " on the ClickAndDragSelector : ", mDragValue);
    }
    else if (auto* slider = dynamic_cast<ISlider*>(component))
    {
        // An earlier drag may have left this flag set, and onSmartComponentMouseUp does not clear
        // it, so a new press does.
        slider->SetExternallyDriven(false);
        const float value = slider->HasController() ? slider->GetParameterController().GetValue() : 0.0f;
        // A reversed slider counts from its other end: a parameter at 0.25 gives a drag value of
        // 0.75.
        mDragValue = slider->IsValueReversed() ? 1.0f - value : value;
        BRENVIK_LOG_AT("gui", kLogDebug, "Click on slider ", component->getName().toStdString(),
                       " on the ClickAndDragSelector : ", mDragValue);
    }
    else if (auto* fader = dynamic_cast<Slider*>(component))
    {
        fader->SetExternallyDriven(false);
        fader->SetPressedFirst(true);
        float value = 0.0f;
        if (fader->HasController())
        {
            const IParameterController& controller = fader->GetParameterController(-1);
            value = controller.GetValue();
            // A stepped slider shows its value on its own steps.
            if (const int32_t steps = fader->GetValueCount(); steps > 0)
            {
                // The value becomes an item index first and a position among the steps second.
                // With 5 items and 5 steps, 0.3 gives 1.5, cut to index 1, and 1 / 4 is 0.25. A
                // value of 1.0 would give index 5, which the clamp brings back to 4.
                const int32_t count = controller.GetItemCount();
                // Without items, std::clamp would get an upper bound of -1, below its lower bound,
                // so index 0 is taken directly.
                const int32_t index =
                    count < 1
                        ? 0
                        : std::clamp(static_cast<int32_t>(value * static_cast<float>(count)), 0, count - 1);
                // One step leaves nothing to divide by, hence the fixed 0.
                value = steps == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(steps - 1);
            }
        }
        mDragValue = fader->IsStyleReverse() ? 1.0f - value : value;
        BRENVIK_LOG_AT("gui", kLogDebug, "Click on slider ", component->getName().toStdString(),
                       " on the ClickAndDragSelector : ", mDragValue);
    }
}

// Climbs from the deepest component at the point and stops below mParent, which is therefore never
// returned itself. A label inside a button thus still leads to the button. The match is by type,
// not by membership in mChildren. mParent must not be null.
template <typename Kind> Kind* ClickAndDragSelector::FindAt(juce::Point<int> point) const
{
    for (juce::Component* at = mParent->getComponentAt(point); at != nullptr && at != mParent;
         at = at->getParentComponent())
    {
        if (auto* found = dynamic_cast<Kind*>(at))
            return found;
    }
    return nullptr;
}

void ClickAndDragSelector::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                                     const juce::MouseEvent& e)
{
    if (mParent == nullptr || mPressing)
        return;
    // The event's position is relative to the pressed component, even when the pointer is over a
    // neighbour, so it is converted before the lookup.
    const juce::Point<int> point = mParent->getLocalPoint(component, e.getPosition());
    DragButtons(*component, point);
    if (auto* slider = dynamic_cast<ISlider*>(component))
        DragSliders(*slider, e, point, mCurrentISlider, mVisitedISliders);
    else if (auto* fader = dynamic_cast<Slider*>(component))
        DragSliders(*fader, e, point, mCurrentSlider, mVisitedSliders);
}

void ClickAndDragSelector::DragButtons(DeclarativeUI::SmartComponent& pressed, juce::Point<int> point)
{
    Button* button = FindAt<Button>(point);
    const bool on = mDragValue > 0.0f;
    // A button already in the wanted state is skipped, so repeated drag events over one button set
    // it only once.
    if (button == nullptr || button->GetToggleState() == on)
        return;
    BRENVIK_LOG_AT("gui", kLogInfo, "Drag on button ", pressed.getName().toStdString(), "->",
                   button->getName().toStdString(), " on the ClickAndDragSelector : ", mDragValue);
    button->SetToggleState(on);
}

juce::Point<int> ClickAndDragSelector::ProbePoint(const Slider& pressed, const juce::MouseEvent& e) const
{
    // The conversion also moves the press position into the parent's coordinates. For a vertical
    // fader pressed at (30, 75) with the pointer at (70, -30), the probe is (70, 75), back inside
    // the row.
    const juce::MouseEvent relative = e.getEventRelativeTo(mParent);
    switch (pressed.GetStyle())
    {
    case kVerticalFader:
    case kVerticalBar:
    case kVerticalFaderAndBar:
    case kDraggableIcon:
        return {juce::roundToInt(relative.position.x), juce::roundToInt(relative.mouseDownPosition.y)};
    case kHorizontalFader:
    case kHorizontalBar:
    case kHorizontalFaderAndBar:
        return {juce::roundToInt(relative.mouseDownPosition.x), juce::roundToInt(relative.position.y)};
    default:
        return {};
    }
}

juce::Point<int> ClickAndDragSelector::ProbePoint(const ISlider& pressed, const juce::MouseEvent& e) const
{
    const juce::MouseEvent relative = e.getEventRelativeTo(mParent);
    if (pressed.GetSliderAttributes().mDirection == ISliderAttribute::DragDirection::Horizontal)
        return {juce::roundToInt(relative.mouseDownPosition.x), juce::roundToInt(relative.position.y)};
    return {juce::roundToInt(relative.position.x), juce::roundToInt(relative.mouseDownPosition.y)};
}

template <typename Kind>
void ClickAndDragSelector::DragSliders(Kind& pressed, const juce::MouseEvent& e, juce::Point<int> point,
                                       Kind*& current, std::vector<Kind*>& visited)
{
    constexpr bool kView = std::is_same_v<Kind, ISlider>;
    Kind* target = nullptr;
    if (e.mods.isShiftDown())
    {
        // Shift holds the drag on the current slider, wherever the pointer goes. A lookup is
        // needed only if no slider has been acted on yet.
        target = current != nullptr ? current : FindAt<Kind>(point);
    }
    else
    {
        target = FindAt<Kind>(point);
        if (target == nullptr)
            target = FindAt<Kind>(ProbePoint(pressed, e));
        if (target == nullptr)
            target = current;
    }
    if (target == nullptr)
        return;

    if (target != &pressed)
    {
        mSwitched = true;
        pressed.SetExternallyDriven(true);
        pressed.SetTooltipEnabled(false);
        pressed.mouseExit(e);
        if constexpr (kView)
            target->SetTooltipEnabled(false);
    }
    // Until the drag first reaches another slider, the pressed one follows the mouse without help.
    // From then on each drag event presses the target anew, even when the target is the pressed
    // slider again.
    if (mSwitched)
    {
        if constexpr (kView)
        {
            pressed.SetExternallyDriven(true);
        }
        else
        {
            // Driven from here, it jumps to the pointer at once.
            target->SetExternallyDriven(true);
            target->SetPressedFirst(false);
        }
        // The press can run callbacks that delete the target or call onSmartComponentDeleted,
        // which nulls mParent. In either case the target must not be touched or stored in the
        // bookkeeping afterwards.
        const juce::Component::SafePointer<juce::Component> alive(target);
        mPressing = true;
        target->mouseDown(e);
        mPressing = false;
        if (alive == nullptr || mParent == nullptr)
            return;
        if constexpr (kView)
            target->SetTooltipEnabled(false);
    }
    // The pressed slider is left out because it gets its own mouseUp. Others are listed once
    // however often the drag returns to them, so each is released once.
    if (target != &pressed && target != current &&
        std::find(visited.begin(), visited.end(), target) == visited.end())
        visited.push_back(target);
    current = target;
}

void ClickAndDragSelector::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent& e)
{
    // The mouseUp calls below can report back to this listener; the flag keeps such a nested call
    // from resetting the gesture halfway.
    if (mInMouseUp)
        return;
    mInMouseUp = true;
    // The list is moved to a local so that the loop does not run over a member that
    // onSmartComponentDeleted may clear meanwhile.
    const std::vector<Slider*> faders = std::move(mVisitedSliders);
    mVisitedSliders.clear();
    for (Slider* fader : faders)
        fader->mouseUp(e);
    const std::vector<ISlider*> visited = std::move(mVisitedISliders);
    mVisitedISliders.clear();
    for (ISlider* slider : visited)
    {
        const juce::Component::SafePointer<juce::Component> alive(slider);
        slider->mouseUp(e);
        if (alive != nullptr)
            slider->SetTooltipEnabled(true);
    }
    mInMouseUp = false;
    // Back to the idle state: -1 stands for no press, and with mSwitched false the next pressed
    // slider follows the mouse itself again.
    mDragValue = -1.0f;
    mSwitched = false;
    mCurrentSlider = nullptr;
    mCurrentISlider = nullptr;
    if (auto* controlled = dynamic_cast<IViewControlled*>(component))
        controlled->SetTooltipEnabled(true);
}

// Losing any one child ends the selector's work for all of them. The null mParent makes later
// drags return early, and the cleared pointers keep a release from reaching a deleted slider.
void ClickAndDragSelector::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    for (DeclarativeUI::SmartComponent* child : mChildren)
        child->RemoveListener(this);
    mChildren.clear();
    mParent = nullptr;
    mCurrentSlider = nullptr;
    mVisitedSliders.clear();
    mCurrentISlider = nullptr;
    mVisitedISliders.clear();
}

} // namespace Brenvik::JuceBrenvikLib
