/*
 * Adds a held-over signal to three kinds of widget and builds the kind that a view asks for.
 * Entering with a modulation source starts a timer, leaving stops it, and its firing emits the
 * signal once; a delay below 1 emits on entry. The template bodies live here, so other files
 * create targets through CreateModulationDragTarget.
 */
#include "jucebrenviklib/src/toolkit/actions/modulation/ModulationDragTarget.h"

#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/actions/modulation/IDragSource.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

bool IsDragOfModulationSource(const juce::DragAndDropTarget::SourceDetails& details)
{
    return dynamic_cast<IDragSource*>(details.sourceComponent.get()) != nullptr;
}

} // namespace

template <typename W>
template <typename... Args>
ModulationDragTargetT<W>::ModulationDragTargetT(int32_t timerDelayMs, Args&&... widgetArgs)
    : W(std::forward<Args>(widgetArgs)...), mTimerDelayMs(timerDelayMs)
{
    // The signal is a member registered by its address, so Emit needs no null check, and the
    // object must stay where it was built.
    this->RegisterSignal("IsDraggedOverByASource", e_void_void, &mIsDraggedOverSignal);
}

template <typename W> ModulationDragTargetT<W>::~ModulationDragTargetT()
{
    stopTimer();
}

template <typename W> void ModulationDragTargetT<W>::Emit()
{
    DeclarativeUI::GuardCallback("ModulationDragTarget", [&] { mIsDraggedOverSignal(); });
}

template <typename W> void ModulationDragTargetT<W>::timerCallback()
{
    // A JUCE timer repeats until stopped; stopping before the emission gives one signal per stay.
    stopTimer();
    Emit();
}

template <typename W>
bool ModulationDragTargetT<W>::isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails& details)
{
    return IsDragOfModulationSource(details);
}

template <typename W>
void ModulationDragTargetT<W>::itemDragEnter(const juce::DragAndDropTarget::SourceDetails& details)
{
    // Checked again because this method can be called without asking isInterestedInDragSource
    // first.
    if (!IsDragOfModulationSource(details))
        return;
    // Delays of 0 and -5 both emit within this call; juce::Timer would raise such an interval to 1
    // ms and emit later.
    if (mTimerDelayMs < 1)
        Emit();
    else
        startTimer(mTimerDelayMs);
}

template <typename W>
void ModulationDragTargetT<W>::itemDragExit(const juce::DragAndDropTarget::SourceDetails&)
{
    stopTimer();
}

// These instantiate the class for the three widget kinds. The constructor is itself a template and
// is not covered by them; the calls in CreateModulationDragTarget instantiate it.
template class ModulationDragTargetT<Button>;
template class ModulationDragTargetT<DeclarativeUI::SmartComponentMouseGroup>;
template class ModulationDragTargetT<DeclarativeUI::SmartComponent>;

DeclarativeUI::SmartComponent* CreateModulationDragTarget(const XmlNode* node, const std::string& name,
                                                          DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const std::string view = XMLUtils::GetAttributeWithConstants(shared, "view", "", node, style, "button");
    const int32_t delay = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "timer-delay", node, style, ModulationDragTargetT<Button>::kDefaultDelayMs,
        shared.GetNumericConstants(), std::numeric_limits<int32_t>::max());
    if (view == "button")
    {
        const ToggleAttribute toggle = Button::GetToggleAttribute(node, shared);
        // The unique_ptr frees the button if SetToggleAttributes throws; after release() the
        // caller holds the raw pointer.
        auto target = std::make_unique<ModulationDragTargetT<Button>>(delay, name, true);
        target->SetToggleAttributes(toggle);
        return target.release();
    }
    if (view == "smartcomponentmousegroup")
        return new ModulationDragTargetT<DeclarativeUI::SmartComponentMouseGroup>(delay, name);
    if (view == "smartcomponent")
        return new ModulationDragTargetT<DeclarativeUI::SmartComponent>(delay, name);
    // The names above are matched with exact case, so "Button" ends up here.
    throw CException("[ModulationDragTarget] Unsupported view: " + view +
                         ". You might need to implement it in ModulationDragTarget file first.",
                     "Create", 25);
}

} // namespace Brenvik::JuceBrenvikLib
