/*
 * Keeps a widget's MIDI display state in step with one parameter controller and hands the widget's
 * clicks to that controller. Init ties the record to a widget; for a non-null controller it goes
 * on to SetAssignableView, which takes the capabilities and links both sides. ReadAssignment then
 * copies the controller number and channel from the manager's current configuration into
 * mAssignment, and a repaint follows.
 */
#include "jucebrenviklib/src/toolkit/Midi/MidiAssignable.h"

#include <algorithm>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Packs the controller's answers into one bit mask that Has can test with a single AND. A
// controller that is MIDI assignable and a macro target gives 1 | 4 = 5.
uint32_t CapabilitiesOf(const IParameterController& controller)
{
    uint32_t capabilities = 0;
    if (controller.IsMidiAssignable())
        capabilities |= MidiAssignable::kMidiAssignableCapability;
    if (controller.IsMappable())
        capabilities |= MidiAssignable::kMappableCapability;
    if (controller.IsMacroTarget())
        capabilities |= MidiAssignable::kMacroTargetCapability;
    if (controller.IsParamTransferTarget())
        capabilities |= MidiAssignable::kTransferTargetCapability;
    return capabilities;
}

} // namespace

void MidiAssignable::Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* parent,
                          IParameterController* controller)
{
    // Checked before any member changes, so a failed Init leaves the record bound as it was.
    if (parent == nullptr)
        throw CException("Cannot have a parent null", "Init", __LINE__);
    mManager = manager;
    // Leaves an earlier widget first, so a record moved to another widget stops hearing the old
    // one's clicks.
    if (mParent != nullptr && mParent != parent)
        mParent->RemoveListener(this);
    mParent = parent;
    mComponent = parent;
    mParent->AddListener(this);
    if (controller != nullptr)
        SetAssignableView(controller);
}

bool MidiAssignable::IsParentDisabled() const
{
    if (mComponent == nullptr)
        return true;
    if (mComponent->isEnabled())
        return false;
    // A plain juce::Component fails the cast and counts as disabled, since it has no such setting
    // to ask for.
    const auto* smart = dynamic_cast<const DeclarativeUI::SmartComponent*>(mComponent);
    return smart == nullptr || !smart->GetReactToMouseWhenDisabled();
}

void MidiAssignable::SetAssignableView(IParameterController* controller)
{
    // The binding detaches a controller before it destroys it.
    if (mController != nullptr && mController != controller && mController->GetMidiAssignable() == this)
        mController->SetMidiAssignable(nullptr);
    mController = controller;
    // With no controller the mask is 0, so Has fails for each capability and IsEngaged turns false
    // even while a mode flag is still set.
    mCapabilities = controller != nullptr ? CapabilitiesOf(*controller) : 0;
    // The modes stay on across a new parameter; what named the old one goes.
    mSelectedForCC = mMapTarget = false;
    if (controller != nullptr)
        controller->SetMidiAssignable(this);
    // Must follow the two assignments above: it reads both mController and mCapabilities.
    ReadAssignment();
    Repaint();
}

void MidiAssignable::SetManager(IMidiAssignmentManager* manager)
{
    mManager = manager;
    ReadAssignment();
    Repaint();
}

void MidiAssignable::ReadAssignment()
{
    if (mController == nullptr || mManager == nullptr || !Has(kMidiAssignableCapability))
    {
        mAssignment[0] = -1;
        mAssignment[1] = -1;
        return;
    }
    const auto paramId = static_cast<int32_t>(mController->GetInterfaceParamId());
    const MidiAssignmentConfig& config = mManager->GetCurrentMidiConfig(false);
    const std::vector<std::pair<int32_t, int32_t>> assigned = config.GetParamAssignments(paramId, false);
    const std::vector<std::pair<int32_t, int32_t>> shared = config.GetParamAssignments(paramId, true);
    if (assigned.empty())
    {
        mAssignment[0] = -1;
        mAssignment[1] = -1;
        return;
    }
    // The exclusive assignment is the one the widget shows; with only
    // shared ones it keeps what it showed.
    for (const std::pair<int32_t, int32_t>& pair : assigned)
    {
        // A pair found in both lists is shared. With (12, 3) and (13, 0) assigned and (12, 3)
        // shared, the loop skips the first and stores 13 and 0.
        if (std::find(shared.begin(), shared.end(), pair) == shared.end())
        {
            mAssignment[0] = pair.first;
            mAssignment[1] = pair.second;
            return;
        }
    }
}

void MidiAssignable::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                             const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "MidiAssignable::onSmartComponentClicked",
        [&]
        {
            if (mController == nullptr || component != mParent)
                return;
            // Each bound parameter has a record: one click assigns the one
            // the widget shows, the first entry when none is current.
            const auto* binding = dynamic_cast<const IViewControlled*>(component);
            if (binding != nullptr)
            {
                const int32_t current = binding->GetCurrentIdx();
                // The sign is tested before the cast, because -1 as size_t would become a huge
                // index.
                const bool valid =
                    current >= 0 && static_cast<size_t>(current) < binding->GetEntries().size();
                if (binding->FindControllerAt(valid ? static_cast<size_t>(current) : 0) != mController)
                    return;
            }
            mController->OnAssignClick(e.mods.isCtrlDown() || e.mods.isRightButtonDown(), false);
        });
}

} // namespace Brenvik::JuceBrenvikLib
