/*
 * Reads parameter values and descriptor flags. The value lookups work from a parameter id and its
 * slot, the save and reset queries from a name and an instrument id. The value lookups differ in
 * how they report a miss: an empty optional, -1.0f or false. Only FindParamFloatValue by id alone
 * puts a limit ahead of the stored value, so two of them can answer differently for one id.
 */
#include <cmath>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"

namespace Brenvik::WrapperLib
{

BaseParameter* BaseController::GetParameter(uint32_t id)
{
    if (id == kInvalidParamId)
        return nullptr;
    return mParameters.FindParamEntry(id, GetSlotData(GetSlotOfParamId(id)));
}

std::optional<float> BaseController::FindParamFloatValue(uint32_t id, const SlotData& slotData)
{
    const BaseParameter* parameter = mParameters.FindParamEntry(id, slotData);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return std::nullopt;
    return parameter->GetValue().GetFloat();
}

// The limit is asked for only after the id has proved to be a float parameter, so an unknown id or
// a data value gives nothing even if a limit exists. The overload with slot data returns the
// stored value.
std::optional<float> BaseController::FindParamFloatValue(uint32_t id)
{
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return std::nullopt;
    // A bound engine takes the limited polyphony and unison values.
    if (const std::optional<float> limited = mValueSetter.FindLimitedValue(id))
        return limited;
    return parameter->GetValue().GetFloat();
}

// On false, data and size keep what the caller had in them.
bool BaseController::FindParamData(uint32_t id, const void*& data, uint64_t& size)
{
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || parameter->GetValue().IsFloat())
        return false;
    data = parameter->GetValue().GetData();
    size = parameter->GetValue().GetDataSize();
    return true;
}

// Gives the stored value without the limit. A caller that must tell a miss from a real -1.0f needs
// FindParamFloatValue.
float BaseController::GetParamFloatValue(uint32_t id)
{
    if (id == kInvalidParamId)
        return -1.0f;
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return -1.0f;
    return parameter->GetValue().GetFloat();
}

// changed is written only when the parameter exists, so the caller must set it first.
float BaseController::GetParamFloatAndChanged(uint32_t id, bool& changed)
{
    if (id == kInvalidParamId)
        return -1.0f;
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr)
        return -1.0f;
    changed = parameter->HasChangedSinceNotified();
    // A data value logs and reads as 0.0.
    return parameter->GetValue().GetFloat();
}

// The result is the change flag, not success: an unchanged parameter returns false with size and
// data filled in. On a miss they are 0 and null.
bool BaseController::GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data, bool& changed)
{
    size = 0;
    data = nullptr;
    changed = false;
    if (id == kInvalidParamId)
        return false;
    const uint32_t slot = GetSlotOfParamId(id);
    const SlotData slotData = GetSlotData(slot);
    if (slotData.mSlot == nullptr)
        return false;
    // With the flag bit cleared, ids run on from slot to slot: 2 * kParamIdsPerSlot + 5 in slot 2
    // gives index 5.
    const uint32_t index = (id & ~kInternalParamFlag) - slot * kParamIdsPerSlot;
    const std::vector<InternalParam>& internals = slotData.mSlot->mInternalParameters;
    if (index >= internals.size())
        return false;
    const InternalParam& parameter = internals[index];
    size = parameter.GetValue().GetDataSize();
    data = parameter.GetValue().GetData();
    changed = parameter.HasChangedSinceNotified();
    return changed;
}

bool BaseController::GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data)
{
    bool changed = false;
    return GetInternalParamRaw(id, size, data, changed);
}

bool BaseController::FindParamIdByName(const std::string& name, int32_t instrumentId)
{
    return mParameters.FindDescriptorByName(name, instrumentId) != nullptr;
}

namespace
{

void CopyFloatDefault(const ParamDescriptor& descriptor, float& defaultValue)
{
    if (descriptor.mDefaultValue.IsFloat())
        defaultValue = descriptor.mDefaultValue.GetFloat();
}

} // namespace

// False means either an unknown name or a clear flag. A float default is handed out before the
// flag is read, so defaultValue can change even when the answer is false.
bool BaseController::IsParamOptimizeSave(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = mParameters.FindDescriptorByName(name, instrumentId);
    if (descriptor == nullptr)
        return false;
    CopyFloatDefault(*descriptor, defaultValue);
    return descriptor->HasStorageFlag(kOptimizedSave);
}

bool BaseController::IsParamSavedInState(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = mParameters.FindDescriptorByName(name, instrumentId);
    if (descriptor == nullptr)
        return false;
    CopyFloatDefault(*descriptor, defaultValue);
    return descriptor->HasStorageFlag(kSavedInState);
}

bool BaseController::IsParamSavedInPreset(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = mParameters.FindDescriptorByName(name, instrumentId);
    if (descriptor == nullptr)
        return false;
    CopyFloatDefault(*descriptor, defaultValue);
    // This flag wins over kSavedInPreset: a descriptor with both is reported as not saved.
    if (descriptor->HasStorageFlag(kSavedInPresetOnMacroChange))
        return false;
    return descriptor->HasStorageFlag(kSavedInPreset);
}

bool BaseController::IsParamResetOnLoad(const std::string& name, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = mParameters.FindDescriptorByName(name, instrumentId);
    return descriptor != nullptr && descriptor->HasStorageFlag(kResetOnPresetLoad);
}

} // namespace Brenvik::WrapperLib
