#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/VstParam.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/ParamSourceRules.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/actions/PolyLimiter.h"

namespace Brenvik::WrapperLib
{

bool BaseController::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    ParamValue copy(value);
    return SetParamValueFromSource(source, id, copy);
}

void BaseController::MarkCurrentPresetModified()
{
    // The first edit tells the listeners (the header's changed mark); later
    // ones find the flag set.
    if (mPresetManager != nullptr && !mPresetManager->IsCurrentPresetModified())
        mPresetManager->NotifyPresetModified(0);
}

void BaseController::RequestSlotReset(int32_t slot, ParamSource source,
                                      const std::function<void()>& completion)
{
    if (slot == 0)
    {
        for (ControllerSlot& record : mSlots)
            record.mResetPending = true;
    }
    else if (slot > 0 && slot < static_cast<int32_t>(InternalParamIds::kSlotCount))
    {
        mSlots[static_cast<uint32_t>(slot)].mResetPending = true;
    }
    ResetSlots(slot, source, completion);
}

void BaseController::RefreshSlotParameters(uint32_t slot, ParamSource source,
                                           const std::function<void()>& completion)
{
    if (slot >= InternalParamIds::kSlotCount)
        return;
    const std::optional<uint32_t> presetLoading =
        GetInternalParamId(InternalParamIds::kPresetLoading, static_cast<int32_t>(slot));
    // Slots 1 and 2 take their values as one block, as a preset load would.
    const bool markLoading = slot != 0 && !mPresetLoading && presetLoading;
    if (markLoading)
    {
        BRENVIK_LOG("gui", kLogNotice, "[Controller] set param PresetLoading to 1");
        SetParamValueFromSource(ParamSource::kMapping, *presetLoading, ParamValue(1.0f));
    }

    ControllerSlot& record = mSlots[slot];
    record.mResetPending = false;
    if (record.mInstrumentId != 0)
    {
        const auto notify = [&](BaseParameter& parameter, uint32_t id, bool optimizeTest)
        {
            const ParamDescriptor& descriptor = mParameters.GetParamDescriptor(id, record.mInstrumentId);
            if (descriptor.HasStorageFlag(kIgnoredOnLoad))
                return;
            if (optimizeTest && descriptor.HasStorageFlag(kOptimizedLoad) &&
                !parameter.HasChangedSinceNotified())
                return;
            if (source == ParamSource::kInstrumentChange &&
                !(descriptor.HasStorageFlag(kSavedInPreset) ||
                  (descriptor.HasStorageFlag(kSavedInState) && mInitialised && mPresetLoading)))
                return;
            parameter.NotifyListeners(parameter.GetValue(), source);
        };

        const uint32_t offset = slot * kParamIdsPerSlot;
        for (size_t k = 0; k < record.mInternalParameters.size(); ++k)
            notify(record.mInternalParameters[k], kInternalParamFlag | (offset + static_cast<uint32_t>(k)),
                   source != ParamSource::kSilent);
        if (completion)
            completion();
        if (slot == 0)
        {
            for (int32_t k = 0; k < parameters.getParameterCount(); ++k)
            {
                if (auto* vst = dynamic_cast<VstParam*>(parameters.getParameterByIndex(k)))
                    notify(*vst, static_cast<uint32_t>(k), true);
            }
        }
        else
        {
            for (size_t k = 0; k < record.mVstParameters.size(); ++k)
                notify(*record.mVstParameters[k], offset + static_cast<uint32_t>(k), true);
        }
    }

    if (markLoading)
    {
        BRENVIK_LOG("gui", kLogNotice, "[Controller] set param PresetLoading to 0");
        SetParamValueFromSource(ParamSource::kMapping, *presetLoading, ParamValue(0.0f));
    }
}

} // namespace Brenvik::WrapperLib
