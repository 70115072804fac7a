#include <exception>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/basics/InstrumentVariations.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/BaseControllerMessageListener.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The report of ParameterDescriptors::GetSlotIdFromParamId, for a slot the
// value setters refuse.
void LogOutOfRangeSlot(uint32_t slot, uint32_t slotCount)
{
    BRENVIK_LOG("internal", kLogError, "ParameterDescriptors", ':', 789, " [", "GetSlotIdFromParamId", "] ",
                "out of range slot id ", "\n[LOG] ## outSlotId = ", slot, "\n[LOG] ## mSlotNb = ", slotCount);
}

} // namespace

bool BaseController::SetParamValue(ParamSource source, uint32_t id, ParamValue& value)
{
    if (ControllerMessages::MustPost())
    {
        if (mMessages.GetListener() == nullptr)
            return false;
        mMessages.GetListener()->postMessage(new PostMessageToMessageQueue(
            ControllerMessages::kSetParamValue, ToCode(source), static_cast<int32_t>(id), std::move(value)));
        return true;
    }
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mDescriptors.mSlotNb)
    {
        LogOutOfRangeSlot(slot, mDescriptors.mSlotNb);
        return false;
    }
    BaseParameter* parameter = mParameters.FindParamEntry(id, GetSlotData(slot));
    if (parameter == nullptr || parameter->GetValue().IsFloat() != value.IsFloat())
        return false;
    if (parameter->GetValue() == value)
        return true;
    return mValueSetter.ApplyParamValue(source, id, value, parameter, slot);
}

bool BaseController::SetParamValueFromSource(ParamSource source, uint32_t id, ParamValue& value)
{
    if (ControllerMessages::MustPost())
    {
        if (mMessages.GetListener() == nullptr)
            return false;
        mMessages.GetListener()->postMessage(
            new PostMessageToMessageQueue(ControllerMessages::kSetParamFromSource, ToCode(source),
                                          static_cast<int32_t>(id), std::move(value)));
        return true;
    }
    // The six low bits never carry a slot.
    const uint32_t slot = ((id & ~kInternalParamFlag) & ~0x3Fu) / kParamIdsPerSlot;
    if (slot >= mDescriptors.mSlotNb)
    {
        LogOutOfRangeSlot(slot, mDescriptors.mSlotNb);
        return false;
    }
    // Values always go to the normal parameter set.
    SlotData slotData;
    slotData.mSlot = &mSlots[slot];
    slotData.mVstParameters = &parameters;
    slotData.mListenerRegistry = mListenerRegistry.get();
    slotData.mSlotId = static_cast<int32_t>(slot);
    return mValueSetter.ApplyParamValue(source, id, value, mParameters.FindParamEntry(id, slotData), slot);
}

} // namespace Brenvik::WrapperLib
