#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/actions/ActionsContext.h"
#include "wrapperlib/src/actions/EngineCache.h"
#include "wrapperlib/src/actions/ParamActionFactory.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Per-slot internal parameter "SlotActive1"; the three slots' are consecutive.
constexpr int32_t kSlotActiveIndex = 2;
constexpr size_t kEmptyDataSize = 8;

} // namespace

void BaseController::ResynchronizeLinkedParams(uint32_t slot)
{
    const uint32_t last = slot == 0 ? InternalParamIds::kSlotCount - 1 : slot;
    for (uint32_t s = slot; s <= last && s < InternalParamIds::kSlotCount; ++s)
    {
        const SlotData slotData = GetSlotData(s);
        if (slotData.mSlot == nullptr)
            continue;
        // By index: a link's writes may not change the list, but stay safe.
        auto& links = slotData.mSlot->mOwnedObjects[ControllerSlot::kLinkedList];
        for (size_t k = 0; k < links.size(); ++k)
        {
            if (auto* linked = dynamic_cast<ParamLinked*>(links[k].get()))
                linked->Resynchronize();
        }
    }
}

bool BaseController::RestorePresetLockedValues(uint32_t slot)
{
    const uint32_t last = slot == 0 ? InternalParamIds::kSlotCount - 1 : slot;
    bool restored = false;
    for (uint32_t s = slot; s <= last && s < InternalParamIds::kSlotCount; ++s)
    {
        const SlotData slotData = GetSlotData(s);
        if (slotData.mSlot == nullptr)
            continue;
        auto& locks = slotData.mSlot->mOwnedObjects[ControllerSlot::kPresetLockList];
        for (size_t k = 0; k < locks.size(); ++k)
        {
            if (auto* lock = dynamic_cast<PresetParametersLock*>(locks[k].get()))
                restored = lock->RestoreLockedValues() || restored;
        }
    }
    return restored;
}

bool BaseController::SelectSlotEngine(const SlotData& slotData, const std::function<void()>& callback)
{
    // Every slot's voice cap follows the instruments; multi while slots 1
    // and 2 both hold one.
    const bool multi = mSlots[1].mInstrumentId != 0 && mSlots[2].mInstrumentId != 0;
    for (ControllerSlot& record : mSlots)
    {
        if (record.mPolyLimiter != nullptr)
            record.mPolyLimiter->ApplyConfiguration(static_cast<uint32_t>(record.mInstrumentId), multi);
    }
    if (mPlugInsManager == nullptr)
        return true;

    auto bind = [this, &callback](uint32_t slot)
    {
        if (slot >= mPlugInsManager->GetSlotCount())
            return true;
        ParameterDescriptors& registry =
            ParameterDescriptors::GetDescriptors(static_cast<uint32_t>(mSlots[slot].mInstrumentId));
        // A preset being loaded brings its own values: only then the preset
        // lists are sent, else the state lists.
        const ParameterDescriptors::SendListSet lists = mPresetLoading
                                                            ? ParameterDescriptors::SendListSet::kPreset
                                                            : ParameterDescriptors::SendListSet::kState;
        const bool bound = mPlugInsManager->BindParameters(mPlugInsManager->ActiveSlot(slot), registry, slot,
                                                           lists, callback);
        // What the editor shows of the engine (spread, voices) starts from
        // the engine's own state, not from the descriptors' defaults.
        for (const ReadBackItem& item : mPlugInsManager->ReadEngineOutputs(slot))
        {
            const float value = ScaleIProcessorValueToParam(GetParamDescriptorById(item.paramId),
                                                            item.valueCount, item.value);
            if (GetParamFloatValue(item.paramId) != value)
                SetParamValueFromSource(ParamSource::kEngine, item.paramId, ParamValue(value));
        }
        return bound;
    };
    auto notify = [this](uint32_t slot)
    {
        if (mProcessDataManager != nullptr)
        {
            mProcessDataManager->OnSlotEngineChanged(slot);
            // One ring per feedback stream of the engine now bound, at the
            // processing rate.
            const PlugInHandler* handler =
                mPlugInsManager != nullptr && slot < mPlugInsManager->GetSlotCount()
                    ? mPlugInsManager->ActiveSlot(slot).handler.get()
                    : nullptr;
            const int32_t streams = handler != nullptr && mSlots[slot].mInstrumentId != 0
                                        ? handler->GetInfo().mAuxOutputNumber
                                        : 0;
            mProcessDataManager->FitFeedbackRings(slot, static_cast<size_t>(std::max(streams, 0)));
        }
        OnSlotEngineSelected(slot);
    };

    const auto s = static_cast<uint32_t>(slotData.mSlotId);
    if (s != 0)
    {
        bool result = true;
        if (s < InternalParamIds::kSlotCount && mSlots[s].mInstrumentId != 0)
            result = bind(s);
        notify(s);
        return result;
    }
    bool result = true;
    for (uint32_t k = 0; k < InternalParamIds::kSlotCount; ++k)
    {
        if (mSlots[k].mInstrumentId != 0)
            result = bind(k) && result;
        notify(k);
    }
    return result;
}

void BaseController::LoadPreferenceParams(uint32_t slot)
{
    SlotData slotData = GetSlotData(slot);
    if (slotData.mSlot == nullptr || (slot != 0 && slotData.mSlot->mInstrumentId == 0))
        return;
    ControllerSlot& record = *slotData.mSlot;
    const auto instrument = static_cast<uint32_t>(record.mInstrumentId);
    PlugInHandler* engine = nullptr;
    if (slot == 0 && !mInitialised && mPlugInsManager != nullptr && mPlugInsManager->GetSlotCount() > 0)
        engine = mPlugInsManager->ActiveSlot(0).handler.get();

    // The descriptor of a preference entry, when it is stored in the
    // preference file.
    auto findStored = [&](const std::string& name, uint32_t& id) -> const ParamDescriptor*
    {
        const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(instrument, name);
        if (!index)
            return nullptr;
        id = slot * kParamIdsPerSlot + *index;
        const ParamDescriptor& descriptor = mParameters.GetParamDescriptor(id, record.mInstrumentId);
        if ((descriptor.mStorageFlags.to_ullong() & kSavedInPreferences) == 0)
            return nullptr;
        return &descriptor;
    };
    auto sizeAccepts = [](const ParamDescriptor& descriptor, uint64_t size)
    {
        return (descriptor.mStorageFlags.to_ullong() & kVariableSizeData) != 0 ||
               descriptor.mDefaultValue.GetDataSize() >= size;
    };

    // Copies: applying a value may let a listener change the preferences.
    const std::vector<Preferences::FloatEntry> floats = record.mPreferences.GetFloats();
    for (const auto& [name, value] : floats)
    {
        uint32_t id = 0;
        const ParamDescriptor* descriptor = findStored(name, id);
        if (descriptor == nullptr)
            continue;
        if (descriptor->mDefaultValue.IsFloat() && sizeAccepts(*descriptor, sizeof(float)))
        {
            if (BaseParameter* parameter = mParameters.FindParamEntry(id, slotData))
            {
                ParamValue newValue(value);
                parameter->MarkChangedSinceNotified();
                parameter->SetParamValue(newValue, ParamSource::kInstrumentChange, 0);
            }
        }
        if (engine != nullptr && descriptor->mEngineParamIndex >= 0)
            engine->SetParameter(*descriptor, value);
        mReactions.CacheInternalSettingFromParam(id);

        const std::optional<uint32_t> midiChannel =
            GetReservedInternalParamId(InternalParamIds::kMidiChannel, 0);
        if (midiChannel && *midiChannel == id)
        {
            const auto count = static_cast<int32_t>(
                descriptor->mItemList != nullptr ? descriptor->mItemList->mNames.size() : 0);
            const auto index = static_cast<int32_t>(std::trunc(static_cast<float>(count) * value));
            mMidiChannelIndex = (index < 1 || count == 0) ? 0 : std::min(count - 1, index);
        }
    }

    const std::vector<Preferences::DataEntry> data = record.mPreferences.GetData();
    for (const auto& [name, bytes] : data)
    {
        uint32_t id = 0;
        const ParamDescriptor* descriptor = findStored(name, id);
        if (descriptor == nullptr || descriptor->mDefaultValue.IsFloat() ||
            !sizeAccepts(*descriptor, bytes.size()))
            continue;
        ParamValue newValue;
        newValue.SetData(bytes.data(), bytes.size());
        if (BaseParameter* parameter = mParameters.FindParamEntry(id, slotData))
        {
            parameter->MarkChangedSinceNotified();
            parameter->SetParamValue(newValue, ParamSource::kInstrumentChange, 0);
        }
        if (engine != nullptr && descriptor->mEngineParamIndex >= 0)
        {
            auto size = static_cast<uint32_t>(bytes.size());
            engine->SetParameterString(id, bytes.data(), &size);
        }
    }
}

void BaseController::SetSlotActiveParam(uint32_t slotNumber, int32_t instrumentId)
{
    const std::optional<uint32_t> first = GetInternalParamId(kSlotActiveIndex, 0);
    if (!first)
        return;
    BRENVIK_LOG("audio_engine", kLogNotice, "[Controller] set param SlotActive to ", instrumentId,
                " on slot ", slotNumber);
    ParamValue value(instrumentId != 0 ? 1.0f : 0.0f);
    SetParamValueFromSource(ParamSource::kController, *first + slotNumber - 1, value);
}

bool BaseController::SavePreferenceParams(uint32_t slot, std::optional<uint32_t> id)
{
    if (slot >= InternalParamIds::kSlotCount)
        return false;
    ControllerSlot& record = mSlots[slot];
    if (slot != 0 && record.mInstrumentId == 0)
        return true;

    auto store = [&](uint32_t paramId, const ParamDescriptor& descriptor, bool optimize)
    {
        if (descriptor.mDefaultValue.IsFloat())
        {
            const float value = GetParamFloatValue(paramId);
            if (!optimize || value != descriptor.mDefaultValue.GetFloat())
                record.mPreferences.SetFloat(descriptor.mName, value);
            return;
        }
        const BaseParameter* parameter = mParameters.FindParamEntry(paramId, GetSlotData(slot));
        if (parameter != nullptr && !UsesLiveParameterSet())
            record.mPreferences.SetData(descriptor.mName, parameter->GetValue().GetData(),
                                        parameter->GetValue().GetDataSize());
    };

    if (id)
    {
        store(*id, mParameters.GetParamDescriptor(*id, record.mInstrumentId), false);
    }
    else if (const ParameterDescriptors* tables =
                 ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(record.mInstrumentId)))
    {
        for (uint32_t index : tables->GetPreferenceParams())
        {
            const uint32_t paramId = slot * kParamIdsPerSlot + index;
            const ParamDescriptor& descriptor = tables->GetDescriptor(index);
            store(paramId, descriptor, (descriptor.mStorageFlags.to_ullong() & kOptimizedSave) != 0);
        }
    }
    return record.mPreferences.Save();
}

void BaseController::EmptySlotDataParameters(int32_t instrumentId, uint32_t slot)
{
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrumentId));
    if (tables == nullptr)
        return;
    const std::vector<ParamDescriptor>& internals = tables->GetInternalParamDescriptors();
    for (uint32_t index = 0; index < internals.size(); ++index)
    {
        if (internals[index].mDefaultValue.IsFloat())
            continue;
        ParamValue empty;
        const uint8_t zeros[kEmptyDataSize] = {};
        empty.SetData(zeros, kEmptyDataSize);
        SetParamValueFromSource(ParamSource::kEngine, kInternalParamFlag | (slot * kParamIdsPerSlot + index),
                                empty);
    }
}

} // namespace Brenvik::WrapperLib
