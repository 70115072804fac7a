#include <stdexcept>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "wrapperlib/src/GUI/JucedBaseView.h"
#include "wrapperlib/src/GUI/JucedViewComp.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

void BaseController::UpdateSlotInstrumentView(uint32_t slot)
{
    if ((slot != 1 && slot != 2) || mPresetManager == nullptr || mPlugView == nullptr || mViewComponent == nullptr)
        return;
    const std::optional<int32_t> instrument = mPresetManager->GetPresetSlotInstrument(slot);
    if (!instrument || *instrument == 0)
        return;
    const std::string name = JuceBrenvikLib::GetInstrumentName(*instrument, true);
    const bool changed = name != mSlots[slot].mInstrumentUI;
    mViewComponent->mCurrentSlotEdited(static_cast<int>(slot));
    if (mPresetManager->GetBrowserController() == nullptr)
        throw std::runtime_error(kNoBrowser);
    if (!changed)
    {
        FinishSlotInstrumentView(slot, name, false);
        return;
    }
    CloseSlotInstrumentView(slot, true);
    mViewComponent->ShowSplashImage(JuceBrenvikLib::GetInstrumentName(*instrument, false));
    // The build takes the message thread for a while: the splash is drawn
    // first, on the turns before this task.
    ScheduleControllerTask(kSlotSplashDelayMs, "slot view update",
                           [slot, name](BaseController& controller)
                           { controller.FinishSlotInstrumentView(slot, name, true); });
}

void BaseController::FinishSlotInstrumentView(uint32_t slot, const std::string& name, bool rebuild)
{
    // The editor may have closed meanwhile.
    if (mViewComponent == nullptr)
        return;
    bool failed = false;
    if (rebuild && mSlots[slot].mInstrumentId != 0)
    {
        if (OpenSlotInstrumentView(slot, name, false, false))
        {
            mSlots[slot].mInstrumentUI = name;
        }
        else
        {
            BRENVIK_LOG("gui", kLogError, "Building gui failed for ", name);
            CloseSlotInstrumentView(slot, true);
            failed = true;
        }
    }
    mViewComponent->mSlotLoaded();
    mViewComponent->ShowSplashImage({});
    if (failed)
        mViewComponent->mCurrentGuiBuildInvalid();
}

bool BaseController::ToggleSlotTransfer(uint32_t part, const ParamDescriptor& edited, uint32_t editedId,
                                        float& newValue)
{
    const std::optional<uint32_t> transferId =
        ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(mSlots[0].mInstrumentId),
                                                "SlotTransfer" + std::to_string(part) + "_" + edited.mName);
    if (!transferId || GetParameter(*transferId) == nullptr)
        return false;
    if (!mParamMappingMgr.AddTransferredId(editedId))
        return false;
    // The slot button's release then selects no slot.
    mParamMappingMgr.mHardwareEditWhileHeld = true;
    newValue = 1.0f - GetParamFloatValue(*transferId);
    SetParamValueFromSource(ParamSource::kController, *transferId, ParamValue(newValue));
    return true;
}

void BaseController::PostAccessibilityAnnouncement(const std::string& text)
{
    if (IsAccessibilityEnabled())
        juce::AccessibilityHandler::postAnnouncement(text, juce::AccessibilityHandler::AnnouncementPriority::medium);
}

} // namespace Brenvik::WrapperLib
