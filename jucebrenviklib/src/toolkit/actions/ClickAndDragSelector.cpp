#include "jucebrenviklib/src/toolkit/actions/ClickAndDragSelector.h"

#include <algorithm>
#include <cmath>
#include <memory>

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

ClickAndDragSelector::ClickAndDragSelector(const std::string& name, DeclarativeUI::SmartComponent* parent)
    : ISmartComponentListener(name), mParent(parent)
{
}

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

void ClickAndDragSelector::AddChild(const std::string& componentName)
{
    DeclarativeUI::SmartComponent* component =
        mParent != nullptr ? mParent->GetChild(componentName, true) : nullptr;
    if (component == nullptr)
        BRENVIK_THROW("Child component " + componentName + " not found for ClickAndDragSelector " +
                      GetListenerName());
    if (!component->GetClickOnMouseDown())
        throw CException("Button " + component->getName().toStdString() +
                             " should be istrigonmousedown=\"1\" to be used on ClickAndDragSelector",
                         "ClickAndDragSelector::AddChild", __LINE__);
    // The pointer has to travel over the neighbouring children.
    if (auto* slider = dynamic_cast<ISlider*>(component))
        slider->mUnboundedDrag = false;
    else if (auto* plain = dynamic_cast<Slider*>(component))
        plain->SetUnboundedDrag(false);
    mChildren.push_back(component);
    component->AddListener(this);
}

void ClickAndDragSelector::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent&)
{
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
        slider->SetExternallyDriven(false);
        const float value = slider->HasController() ? slider->GetParameterController().GetValue() : 0.0f;
        mDragValue = slider->IsValueReversed() ? 1.0f - value : value;
        BRENVIK_LOG_AT("gui", kLogDebug, "Click on slider ", component->getName().toStdString(),
                       " on the ClickAndDragSelector : ", mDragValue);
    }
}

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
    const juce::Point<int> point = mParent->getLocalPoint(component, e.getPosition());
    DragButtons(*component, point);
    if (auto* slider = dynamic_cast<ISlider*>(component))
        DragSliders(*slider, e, point);
}

void ClickAndDragSelector::DragButtons(DeclarativeUI::SmartComponent& pressed, juce::Point<int> point)
{
    Button* button = FindAt<Button>(point);
    const bool on = mDragValue > 0.0f;
    if (button == nullptr || button->GetToggleState() == on)
        return;
    BRENVIK_LOG_AT("gui", kLogInfo, "Drag on button ", pressed.getName().toStdString(), "->",
                   button->getName().toStdString(), " on the ClickAndDragSelector : ", mDragValue);
    button->SetToggleState(on);
}

void ClickAndDragSelector::DragSliders(ISlider& pressed, const juce::MouseEvent& e, juce::Point<int> point)
{
    ISlider* target = nullptr;
    if (e.mods.isShiftDown())
    {
        target = mCurrentISlider != nullptr ? mCurrentISlider : FindAt<ISlider>(point);
    }
    else
    {
        target = FindAt<ISlider>(point);
        if (target == nullptr)
        {
            // Sliders take their value from the vertical position: the probe
            // keeps the row where the press happened.
            const juce::MouseEvent relative = e.getEventRelativeTo(mParent);
            const juce::Point<int> probe(juce::roundToInt(relative.position.x),
                                         juce::roundToInt(relative.mouseDownPosition.y));
            target = FindAt<ISlider>(probe);
        }
        if (target == nullptr)
            target = mCurrentISlider;
    }
    if (target == nullptr)
        return;

    if (target != &pressed)
    {
        mSwitched = true;
        pressed.SetExternallyDriven(true);
        pressed.SetTooltipEnabled(false);
        pressed.mouseExit(e);
        target->SetTooltipEnabled(false);
    }
    if (mSwitched)
    {
        pressed.SetExternallyDriven(true);
        const juce::Component::SafePointer<juce::Component> alive(target);
        mPressing = true;
        target->mouseDown(e);
        mPressing = false;
        if (alive == nullptr || mParent == nullptr)
            return;
        target->SetTooltipEnabled(false);
    }
    if (target != &pressed && target != mCurrentISlider &&
        std::find(mVisitedISliders.begin(), mVisitedISliders.end(), target) == mVisitedISliders.end())
        mVisitedISliders.push_back(target);
    mCurrentISlider = target;
}

void ClickAndDragSelector::onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent& e)
{
    if (mInMouseUp)
        return;
    mInMouseUp = true;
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
    mDragValue = -1.0f;
    mSwitched = false;
    mCurrentISlider = nullptr;
    if (auto* controlled = dynamic_cast<IViewControlled*>(component))
        controlled->SetTooltipEnabled(true);
}

void ClickAndDragSelector::onSmartComponentDeleted(DeclarativeUI::SmartComponent*)
{
    for (DeclarativeUI::SmartComponent* child : mChildren)
        child->RemoveListener(this);
    mChildren.clear();
    mParent = nullptr;
    mCurrentISlider = nullptr;
    mVisitedISliders.clear();
}

} // namespace Brenvik::JuceBrenvikLib
