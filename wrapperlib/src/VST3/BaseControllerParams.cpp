#include <cmath>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The in-slot index when it lies inside the instrument's tables, else none.
const ParamDescriptor* FindInstrumentDescriptor(int32_t instrumentId, uint32_t inSlotIndex)
{
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId));
    if (tables == nullptr)
        return nullptr;
    const std::vector<ParamDescriptor>& table = IsInternalParamId(inSlotIndex)
                                                    ? tables->GetInternalParamDescriptors()
                                                    : tables->GetVstParamDescriptors();
    const uint32_t position = GetTableIndex(inSlotIndex);
    return position < table.size() ? &table[position] : nullptr;
}

uint64_t OverrideKey(int32_t instrumentId, uint32_t inSlotIndex)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(instrumentId)) << 32) | inSlotIndex;
}

// Ids whose value without the top bit and the six low bits reaches this
// name no slot parameter at all.
constexpr uint32_t kFirstFallbackId = 4000000;
constexpr uint32_t kLowBitsMask = 0x3F;

} // namespace

BaseParameter* BaseController::FindParamEntry(uint32_t id, const SlotData& slotData)
{
    ControllerSlot* slot = slotData.mSlot;
    const uint32_t offset = static_cast<uint32_t>(slotData.mSlotId) * kParamIdsPerSlot;
    if (slot != nullptr)
    {
        if (IsInternalParamId(id))
        {
            const uint32_t index = (id & ~kInternalParamFlag) - offset;
            if (index < slot->mInternalParameters.size())
                return &slot->mInternalParameters[index];
        }
        else if (slotData.mSlotId != 0)
        {
            const uint32_t index = id - offset;
            if (index < slot->mVstParameters.size())
                return slot->mVstParameters[index].get();
        }
        else if (slotData.mVstParameters != nullptr &&
                 id < static_cast<uint32_t>(slotData.mVstParameters->getParameterCount()))
        {
            // The container holds only the controller's own parameters.
            auto* parameter = dynamic_cast<VstParam*>(
                slotData.mVstParameters->getParameterByIndex(static_cast<Steinberg::int32>(id)));
            if (parameter != nullptr)
                return parameter;
        }
    }

    // The trace is built only when "internal" logs errors: lookups of
    // absent ids are common while instruments change.
    if (Logger().ShouldLog("internal", kLogError))
    {
        SlotTraceInfo trace;
        trace.internalParameterCount = slot != nullptr ? slot->mInternalParameters.size() : 0;
        trace.vstParameterCount =
            slotData.mVstParameters != nullptr ? slotData.mVstParameters->getParameterCount() : 0;
        if (slot != nullptr)
            trace.instrumentUI = slot->mInstrumentUI;
        trace.slotId = static_cast<int32_t>(slotData.mSlotId);
        LogParamNotFound(id, trace);
    }
    return nullptr;
}

BaseParameter* BaseController::GetParameter(uint32_t id)
{
    if (id == kInvalidParamId)
        return nullptr;
    return FindParamEntry(id, GetSlotData(GetSlotOfParamId(id)));
}

const ParamDescriptor& BaseController::GetParamDescriptorById(uint32_t id)
{
    if (((id & ~kInternalParamFlag) & ~kLowBitsMask) >= kFirstFallbackId)
        return mDescriptors.mDefaultDescriptor;
    return GetParamDescriptor(id, std::nullopt);
}

const ParamDescriptor& BaseController::GetParamDescriptor(uint32_t id, std::optional<int32_t> instrumentId)
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mDescriptors.mSlotNb)
    {
        BRENVIK_LOG_AT("internal", kLogError, "out of range param id ", id, ". Deduced slot id :", slot);
        return mDescriptors.mDefaultDescriptor;
    }
    const int32_t instrument = instrumentId.value_or(mSlots[slot].mInstrumentId);
    const uint32_t inSlotIndex = GetInSlotIndex(id);
    const auto edited = mDescriptorOverrides.find(OverrideKey(instrument, inSlotIndex));
    if (edited != mDescriptorOverrides.end())
        return *edited->second;
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
    if (tables == nullptr)
        return mDescriptors.mDefaultDescriptor;
    return tables->GetDescriptor(inSlotIndex);
}

ParamDescriptor* BaseController::GetEditableDescriptor(uint32_t id)
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mDescriptors.mSlotNb)
    {
        BRENVIK_LOG_AT("internal", kLogError, "out of range param id ", id, ". Deduced slot id :", slot);
        return nullptr;
    }
    const int32_t instrument = mSlots[slot].mInstrumentId;
    const uint32_t inSlotIndex = GetInSlotIndex(id);
    std::unique_ptr<ParamDescriptor>& edited = mDescriptorOverrides[OverrideKey(instrument, inSlotIndex)];
    if (edited == nullptr)
    {
        const ParamDescriptor* original = FindInstrumentDescriptor(instrument, inSlotIndex);
        if (original == nullptr)
        {
            mDescriptorOverrides.erase(OverrideKey(instrument, inSlotIndex));
            return nullptr;
        }
        edited = std::make_unique<ParamDescriptor>(*original);
    }
    return edited.get();
}

std::optional<float> BaseController::FindParamFloatValue(uint32_t id, const SlotData& slotData)
{
    const BaseParameter* parameter = FindParamEntry(id, slotData);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return std::nullopt;
    return parameter->GetValue().GetFloat();
}

std::optional<float> BaseController::FindParamFloatValue(uint32_t id)
{
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return std::nullopt;
    // A bound engine takes the limited polyphony and unison values.
    if (const std::optional<float> limited = FindLimitedValue(id))
        return limited;
    return parameter->GetValue().GetFloat();
}

bool BaseController::FindParamData(uint32_t id, const void*& data, uint64_t& size)
{
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || parameter->GetValue().IsFloat())
        return false;
    data = parameter->GetValue().GetData();
    size = parameter->GetValue().GetDataSize();
    return true;
}

float BaseController::GetParamFloatValue(uint32_t id)
{
    if (id == kInvalidParamId)
        return -1.0f;
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return -1.0f;
    return parameter->GetValue().GetFloat();
}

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

bool BaseController::AssignParamValue(const SlotData& slotData, const ParamDescriptor& descriptor,
                                      ParamSource source, uint32_t id, ParamValue& value)
{
    if (descriptor.mDefaultValue.IsFloat() != value.IsFloat())
        return false;
    // A data parameter declares its size through its default.
    if (!descriptor.HasStorageFlag(kVariableSizeData) &&
        descriptor.mDefaultValue.GetDataSize() < value.GetDataSize())
        return false;
    BaseParameter* parameter = FindParamEntry(id, slotData);
    if (parameter == nullptr)
        return false;
    parameter->MarkChangedSinceNotified();
    parameter->SetParamValue(value, source, 0);
    return true;
}

void BaseController::SetParamTitle(uint32_t id, const std::string& name)
{
    if (id == kInvalidParamId)
        return;
    BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || parameter->GetName() == name)
        return;
    parameter->SetName(name.empty() ? GetParamDescriptor(id, std::nullopt).mDisplayName : name);
    if (componentHandler != nullptr && !IsInternalParamId(id) && mInitialised && !mInitialising &&
        !mPresetLoading)
        RestartComponent(Steinberg::Vst::kParamTitlesChanged);
}

void BaseController::SetParamDefaultValue(uint32_t id, float value)
{
    if (id == kInvalidParamId)
        return;
    if (BaseParameter* parameter = GetParameter(id))
        parameter->SetDefaultValue(value);
}

void BaseController::SetParamMapping(uint32_t id, const MappingTools::PotardMapping& mapping)
{
    if (id == kInvalidParamId)
        return;
    if (auto* parameter = dynamic_cast<VstParam*>(GetParameter(id)))
        parameter->SetMapping(mapping);
    if (ParamDescriptor* descriptor = GetEditableDescriptor(id))
        descriptor->mMapping = mapping;
}

void BaseController::SetParamUnit(uint32_t id, const std::string& unit)
{
    if (id == kInvalidParamId)
        return;
    if (BaseParameter* parameter = GetParameter(id))
        parameter->SetUnit(unit);
    if (ParamDescriptor* descriptor = GetEditableDescriptor(id))
        descriptor->mUnit = unit;
}

const ParamDescriptor* BaseController::FindDescriptorByName(const std::string& name, int32_t instrumentId)
{
    const std::optional<uint32_t> id =
        ParameterDescriptors::FindParamIdByPrefixedName(static_cast<uint32_t>(instrumentId), name);
    if (!id)
        return nullptr;
    return &GetParamDescriptor(*id, instrumentId);
}

bool BaseController::FindParamIdByName(const std::string& name, int32_t instrumentId)
{
    return FindDescriptorByName(name, instrumentId) != nullptr;
}

namespace
{

void CopyFloatDefault(const ParamDescriptor& descriptor, float& defaultValue)
{
    if (descriptor.mDefaultValue.IsFloat())
        defaultValue = descriptor.mDefaultValue.GetFloat();
}

} // namespace

bool BaseController::IsParamOptimizeSave(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindDescriptorByName(name, instrumentId);
    if (descriptor == nullptr)
        return false;
    CopyFloatDefault(*descriptor, defaultValue);
    return descriptor->HasStorageFlag(kOptimizedSave);
}

bool BaseController::IsParamSavedInState(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindDescriptorByName(name, instrumentId);
    if (descriptor == nullptr)
        return false;
    CopyFloatDefault(*descriptor, defaultValue);
    return descriptor->HasStorageFlag(kSavedInState);
}

bool BaseController::IsParamSavedInPreset(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindDescriptorByName(name, instrumentId);
    if (descriptor == nullptr)
        return false;
    CopyFloatDefault(*descriptor, defaultValue);
    if (descriptor->HasStorageFlag(kSavedInPresetOnMacroChange))
        return false;
    return descriptor->HasStorageFlag(kSavedInPreset);
}

bool BaseController::IsParamResetOnLoad(const std::string& name, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindDescriptorByName(name, instrumentId);
    return descriptor != nullptr && descriptor->HasStorageFlag(kResetOnPresetLoad);
}

bool BaseController::CacheInternalSettingFromParam(uint32_t id)
{
    const auto matches = [this, id](uint32_t index)
    {
        const std::optional<uint32_t> helper = GetInternalParamId(static_cast<int32_t>(index), 0);
        return helper && *helper == id;
    };
    // A data value logs and reads as 0.0.
    const auto readFloat = [this, id]()
    {
        const BaseParameter* parameter = GetParameter(id);
        return parameter != nullptr ? parameter->GetValue().GetFloat() : 0.0f;
    };

    int32_t* target = nullptr;
    int32_t setting = 0;
    if (matches(InternalParamIds::kMpeEnabled))
    {
        const bool enabled = readFloat() >= 0.5f;
        if (enabled == mMpeSettings.mEnabled)
            return false;
        mMpeSettings.mEnabled = enabled;
        return true;
    }
    if (matches(InternalParamIds::kMpeGlobalChannel))
    {
        target = &mMpeSettings.mGlobalChannel;
        setting = readFloat() <= 0.5f ? 0 : 15;
    }
    else if (matches(InternalParamIds::kMpeSlideCC))
    {
        const auto n = static_cast<int32_t>(std::trunc(GetParamFloatValue(id) * 120.0f));
        target = &mMpeSettings.mSlideCC;
        setting = n < 1 ? 0 : n < 119 ? n : 119;
    }
    else if (matches(InternalParamIds::kMpeNoteChannelsNb))
    {
        const auto m = static_cast<int32_t>(std::trunc(readFloat() * 15.0f));
        target = &mMpeSettings.mNoteChannelCount;
        setting = m < 1 ? 1 : m < 14 ? m + 1 : 15;
    }
    if (target == nullptr || *target == setting)
        return false;
    *target = setting;
    return true;
}

} // namespace Brenvik::WrapperLib
