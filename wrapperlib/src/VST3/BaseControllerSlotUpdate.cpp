/*
 * Flips the transfer switch that belongs to an edited parameter, and posts accessibility
 * announcements when those are enabled.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

bool BaseController::ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t editedId,
                                        float& newValue)
{
    // Part 1 and a parameter named Cutoff lead to SlotTransfer1_Cutoff.
    const std::optional<uint32_t> transferId =
        ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(mSlots[0].mInstrumentId),
                                                "SlotTransfer" + std::to_string(part) + "_" + edited.mName);
    if (!transferId || GetParameter(*transferId) == nullptr)
        return false;
    // Recorded before the flip: a parameter already recorded is refused, so a knob that sends many
    // values flips its switch once.
    if (!mParamMappingMgr.AddTransferredId(editedId))
        return false;
    // The slot button's release then selects no slot.
    mParamMappingMgr.mHardwareEditWhileHeld = true;
    // A switch at 0.25 goes to 0.75; the caller gets the new value through newValue.
    newValue = 1.0f - GetParamFloatValue(*transferId);
    SetParamValueFromSource(ParamSource::kController, *transferId, ParamValue(newValue));
    return true;
}

void BaseController::PostAccessibilityAnnouncement(const std::string& text)
{
    if (IsAccessibilityEnabled())
        juce::AccessibilityHandler::postAnnouncement(
            text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

} // namespace Brenvik::WrapperLib
