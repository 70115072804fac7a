#include <algorithm>
#include <cmath>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/ControllerMessages.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterSets.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotReadGate.h"
#include "wrapperlib/src/core/actions/ParamLinked.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"
#include "wrapperlib/src/core/actions/PresetParametersLock.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IParamEditing.h"
#include "wrapperlib/src/model/VST3/IValueRoute.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The report of ParameterDescriptors::GetSlotIdFromParamId, for a slot the
// value setters refuse.
void LogOutOfRangeSlot(uint32_t slot, uint32_t slotCount)
{
    BRENVIK_LOG_BARE("internal", kLogError, "ParameterDescriptors", ':', 789, " [", "GetSlotIdFromParamId",
                     "] ", "out of range slot id ", "\n[LOG] ## outSlotId = ", slot,
                     "\n[LOG] ## mSlotNb = ", slotCount);
}

} // namespace

SlotData SlotParameters::GetSlotData(uint32_t slot)
{
    const bool live = UsesLiveParameterSet();
    SlotData slotData;
    slotData.mVstParameters = &mLinks.sets.GetHostParameters(live);
    slotData.mListenerRegistry = &mLinks.sets.GetListenerRegistry();
    slotData.mSlotId = static_cast<int32_t>(slot);
    slotData.mLive = live;
    if (slot < InternalParamIds::kSlotCount)
        slotData.mSlot = &mLinks.sets.GetSlots(live)[slot];
    return slotData;
}

bool SlotParameters::UsesLiveParameterSet() const
{
    return mLinks.status.IsApplyingLiveLoad();
}

int32_t SlotParameters::GetLivePresetMode()
{
    return UsesLiveParameterSet() ? 1 : 0;
}

InternalParamIds& SlotParameters::GetInternalIds(bool live)
{
    return mLinks.sets.GetIds(live);
}

ControllerSlot& SlotParameters::GetSlot(uint32_t slot, bool live)
{
    return mLinks.sets.GetSlots(live).at(slot);
}

SlotParameters::Slots& SlotParameters::GetSlots(bool live)
{
    return mLinks.sets.GetSlots(live);
}

Steinberg::Vst::ParameterContainer& SlotParameters::GetVstParameters(bool live)
{
    return mLinks.sets.GetHostParameters(live);
}

ParamListenerRegistry& SlotParameters::GetListenerRegistry()
{
    return mLinks.sets.GetListenerRegistry();
}

int32_t SlotParameters::GetSlotInstrumentId(uint32_t slot) const
{
    if (slot >= InternalParamIds::kSlotCount)
        return 0;
    // The preset loader's thread reads the live-preset records.
    return mLinks.sets.GetSlots(UsesLiveParameterSet())[slot].mInstrumentId;
}

int32_t SlotParameters::GetPublishedSlotInstrumentId(uint32_t slot) const
{
    if (slot >= InternalParamIds::kSlotCount)
        return 0;
    ControllerSlot& record = mLinks.sets.GetSlots(UsesLiveParameterSet())[slot];
    const SlotReadGate::Read read(record.mAudioReads);
    return read ? record.mInstrumentId : 0;
}

std::function<uint32_t(std::string)> SlotParameters::GetFunParamNameToId(uint32_t slot)
{
    return [this, slot](std::string name) -> uint32_t
    {
        const SlotData slotData = GetSlotData(slot);
        if (slotData.mSlot == nullptr)
            return kInvalidParamId;
        const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(
            static_cast<uint32_t>(slotData.mSlot->mInstrumentId), name);
        return index ? slot * kParamIdsPerSlot + *index : kInvalidParamId;
    };
}

void SlotParameters::VisitSlotActions(uint32_t slot, size_t list,
                                      const std::function<void(IParamAction&)>& visit)
{
    const uint32_t last = slot == 0 ? InternalParamIds::kSlotCount - 1 : slot;
    for (uint32_t s = slot; s <= last && s < InternalParamIds::kSlotCount; ++s)
    {
        const SlotData slotData = GetSlotData(s);
        if (slotData.mSlot == nullptr)
            continue;
        // By index: an action's writes may not change the list, but stay safe.
        auto& actions = slotData.mSlot->mOwnedObjects[list];
        for (size_t k = 0; k < actions.size(); ++k)
            visit(*actions[k]);
    }
}

void SlotParameters::ResynchronizeLinkedParams(uint32_t slot)
{
    VisitSlotActions(slot, ControllerSlot::kLinkedList,
                     [](IParamAction& action)
                     {
                         if (auto* linked = dynamic_cast<ParamLinked*>(&action))
                             linked->Resynchronize();
                     });
}

bool SlotParameters::RestorePresetLockedValues(uint32_t slot)
{
    bool restored = false;
    VisitSlotActions(slot, ControllerSlot::kPresetLockList,
                     [&restored](IParamAction& action)
                     {
                         if (auto* lock = dynamic_cast<PresetParametersLock*>(&action))
                             restored = lock->RestoreLockedValues() || restored;
                     });
    return restored;
}

const MpeSettings& SlotParameters::GetMpeSettings() const
{
    return mLinks.status.GetMpeSettings();
}

bool SlotParameters::IsMultiCoreOn() const
{
    return mLinks.status.IsMultiCoreOn();
}

std::optional<bool> SlotParameters::ReadMultiCoreSwitch()
{
    const auto& names = InternalParamIds::GetInternalNames();
    const auto found = std::find(names.begin(), names.end(), "MultiCore");
    if (found == names.end())
        return std::nullopt;
    const std::optional<uint32_t> id = GetInternalParamId(static_cast<int32_t>(found - names.begin()), 0);
    const BaseParameter* parameter = id ? GetParameter(*id) : nullptr;
    if (parameter == nullptr)
        return std::nullopt;
    // A data value reads as 0 (logged): off.
    return parameter->GetValue().GetFloat() > 0.5f;
}

bool SlotParameters::SetParamValue(ParamSource source, uint32_t id, ParamValue& value)
{
    if (const std::optional<bool> posted =
            mLinks.route.PostToMessageThread(ControllerMessages::kSetParamValue, source, id, value))
        return *posted;
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mLinks.sets.GetDescriptors().mSlotNb)
    {
        LogOutOfRangeSlot(slot, mLinks.sets.GetDescriptors().mSlotNb);
        return false;
    }
    BaseParameter* parameter = FindParamEntry(id, GetSlotData(slot));
    if (parameter == nullptr || parameter->GetValue().IsFloat() != value.IsFloat())
        return false;
    if (parameter->GetValue() == value)
        return true;
    return mLinks.route.ApplyParamValue(source, id, value, parameter, slot);
}

bool SlotParameters::SetParamValueFromSource(ParamSource source, uint32_t id, ParamValue& value)
{
    if (const std::optional<bool> posted =
            mLinks.route.PostToMessageThread(ControllerMessages::kSetParamFromSource, source, id, value))
        return *posted;
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= mLinks.sets.GetDescriptors().mSlotNb)
    {
        LogOutOfRangeSlot(slot, mLinks.sets.GetDescriptors().mSlotNb);
        return false;
    }
    // Values always go to the normal parameter set.
    SlotData slotData;
    slotData.mSlot = &mLinks.sets.GetSlots(false)[slot];
    slotData.mVstParameters = &mLinks.sets.GetHostParameters(false);
    slotData.mListenerRegistry = &mLinks.sets.GetListenerRegistry();
    slotData.mSlotId = static_cast<int32_t>(slot);
    return mLinks.route.ApplyParamValue(source, id, value, FindParamEntry(id, slotData), slot);
}

bool SlotParameters::WantsOnRequestReadBack(uint32_t slot)
{
    return slot < 3 && mLinks.editing.IsSlotEditorShown(slot);
}

BaseParameter* SlotParameters::GetParameter(uint32_t id)
{
    if (id == kInvalidParamId)
        return nullptr;
    return FindParamEntry(id, GetSlotData(GetSlotOfParamId(id)));
}

std::optional<float> SlotParameters::FindParamFloatValue(uint32_t id, const SlotData& slotData)
{
    const BaseParameter* parameter = FindParamEntry(id, slotData);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return std::nullopt;
    return parameter->GetValue().GetFloat();
}

std::optional<float> SlotParameters::FindParamFloatValue(uint32_t id)
{
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return std::nullopt;
    // A bound engine takes the limited polyphony and unison values.
    if (const std::optional<float> limited = FindLimitedValue(id))
        return limited;
    return parameter->GetValue().GetFloat();
}

std::optional<float> SlotParameters::FindLimitedValue(uint32_t id) const
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= InternalParamIds::kSlotCount || mLinks.sets.GetSlots(false)[slot].mPolyLimiter == nullptr)
        return std::nullopt;
    return mLinks.sets.GetSlots(false)[slot].mPolyLimiter->GetLimitedValue(id);
}

bool SlotParameters::FindParamData(uint32_t id, const void*& data, uint64_t& size)
{
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || parameter->GetValue().IsFloat())
        return false;
    data = parameter->GetValue().GetData();
    size = parameter->GetValue().GetDataSize();
    return true;
}

float SlotParameters::GetParamFloatValue(uint32_t id)
{
    if (id == kInvalidParamId)
        return -1.0f;
    const BaseParameter* parameter = GetParameter(id);
    if (parameter == nullptr || !parameter->GetValue().IsFloat())
        return -1.0f;
    return parameter->GetValue().GetFloat();
}

float SlotParameters::GetPublishedFloatValue(uint32_t id)
{
    if (id == kInvalidParamId)
        return -1.0f;
    const SlotData slotData = GetSlotData(GetSlotOfParamId(id));
    if (slotData.mSlot == nullptr)
        return -1.0f;
    const SlotReadGate::Read read(slotData.mSlot->mAudioReads);
    const BaseParameter* parameter = read ? LookUpParamEntry(id, slotData) : nullptr;
    if (parameter == nullptr)
        return -1.0f;
    return parameter->GetPublishedFloat().value_or(-1.0f);
}

float SlotParameters::GetParamFloatAndChanged(uint32_t id, bool& changed)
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

bool SlotParameters::GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data, bool& changed)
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

bool SlotParameters::GetInternalParamRaw(uint32_t id, uint64_t& size, const void*& data)
{
    bool changed = false;
    return GetInternalParamRaw(id, size, data, changed);
}

bool SlotParameters::FindParamIdByName(const std::string& name, int32_t instrumentId)
{
    return FindDescriptorByName(name, instrumentId) != nullptr;
}

namespace
{

// The descriptor a storage check reads, its float default copied out; null
// (defaultValue untouched) for a name the instrument lacks.
const ParamDescriptor* FindCopyingDefault(SlotParameters& parameters, const std::string& name,
                                          float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = parameters.FindDescriptorByName(name, instrumentId);
    if (descriptor != nullptr && descriptor->mDefaultValue.IsFloat())
        defaultValue = descriptor->mDefaultValue.GetFloat();
    return descriptor;
}

} // namespace

bool SlotParameters::IsParamOptimizeSave(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindCopyingDefault(*this, name, defaultValue, instrumentId);
    return descriptor != nullptr && descriptor->HasStorageFlag(kOptimizedSave);
}

bool SlotParameters::IsParamSavedInState(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindCopyingDefault(*this, name, defaultValue, instrumentId);
    return descriptor != nullptr && descriptor->HasStorageFlag(kSavedInState);
}

bool SlotParameters::IsParamSavedInPreset(const std::string& name, float& defaultValue, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindCopyingDefault(*this, name, defaultValue, instrumentId);
    return descriptor != nullptr && !descriptor->HasStorageFlag(kSavedInPresetOnMacroChange) &&
           descriptor->HasStorageFlag(kSavedInPreset);
}

bool SlotParameters::IsParamResetOnLoad(const std::string& name, int32_t instrumentId)
{
    const ParamDescriptor* descriptor = FindDescriptorByName(name, instrumentId);
    return descriptor != nullptr && descriptor->HasStorageFlag(kResetOnPresetLoad);
}

} // namespace Brenvik::WrapperLib
