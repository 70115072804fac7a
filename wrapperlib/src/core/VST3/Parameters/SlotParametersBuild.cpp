/*
 * Replaces the parameters of one slot with those of another instrument, or with none. Internal
 * parameters go by value into the slot's vector; VST parameters go into the host container for
 * slot 0 and into the slot's own list otherwise. Ids follow from a parameter's position in the
 * instrument's descriptor tables, and the helper-index tables are then filled by looking names up
 * in that instrument. AddParameters runs these steps in order and records the instrument id once
 * parameters and tables agree.
 */
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "basictools/log/CLog.h"
#include "basictools/log/CTiming.h"
#include "wrapperlib/src/core/VST3/Host/HostParameterOrder.h"
#include "wrapperlib/src/core/VST3/Parameters/IParameterSets.h"
#include "wrapperlib/src/core/VST3/Parameters/IProductParamRules.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotReadGate.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Last slot with entries in the id tables; AddParameters neither fills nor clears entries for a
// higher one.
constexpr uint32_t kMaxTableSlot = 2;

// The choice of container must match CreateVstParameters, or old parameters stay behind. An
// already empty slot is fine, so the failure path may call this a second time.
void DestroyVstParameters(SlotData& slotData)
{
    if (slotData.mSlotId != 0)
    {
        std::vector<Steinberg::IPtr<VstParam>>& list = slotData.mSlot->mVstParameters;
        while (!list.empty())
            list.pop_back();
    }
    else
    {
        slotData.mVstParameters->removeAll();
    }
}

void CreateInternalParameters(SlotData& slotData, int32_t instrumentId)
{
    const CTiming timing("timing", kLogInfo, "Add internal params");
    const ParameterDescriptors& tables =
        InstrumentParamDescArray::GetInstance()->At(static_cast<uint32_t>(instrumentId));
    const std::vector<ParamDescriptor>& descriptors = tables.GetInternalParamDescriptors();
    std::vector<InternalParam>& internals = slotData.mSlot->mInternalParameters;
    // The parameters live by value in the vector, so growing it would move them; with the space
    // reserved, earlier ones keep their address while later ones are added.
    internals.reserve(descriptors.size());
    // Ids are slot-relative positions shifted by slot: descriptor 5 of slot 2 becomes
    // kInternalParamFlag + 2 * kParamIdsPerSlot + 5.
    const uint32_t offset = static_cast<uint32_t>(slotData.mSlotId) * kParamIdsPerSlot;
    for (uint32_t k = 0; k < descriptors.size(); ++k)
    {
        const ParamDescriptor& descriptor = descriptors[k];
        // A data parameter has no number: its value is the data set below.
        const float number = descriptor.mDefaultValue.IsFloat() ? descriptor.mDefaultValue.GetFloat() : 0.0f;
        InternalParam& parameter = internals.emplace_back(
            kInternalParamFlag + offset + k, descriptor.mName, descriptor.mIsDiscrete, descriptor.mItemList,
            descriptor.mUnit, number, slotData.mListenerRegistry);
        // SetParamValue wants a modifiable value, while the descriptor is const and belongs to a
        // table other controllers read too, hence the copy.
        ParamValue value(descriptor.mDefaultValue);
        parameter.SetParamValue(value, ParamSource::kController, 0);
    }
}

void CreateVstParameters(SlotData& slotData, int32_t instrumentId)
{
    const CTiming timing("timing", kLogInfo, "Add vst params");
    const ParameterDescriptors& tables =
        InstrumentParamDescArray::GetInstance()->At(static_cast<uint32_t>(instrumentId));
    const std::vector<ParamDescriptor>& descriptors = tables.GetVstParamDescriptors();
    const uint32_t offset = static_cast<uint32_t>(slotData.mSlotId) * kParamIdsPerSlot;
    if (slotData.mSlotId != 0)
        slotData.mSlot->mVstParameters.reserve(descriptors.size());
    else
        slotData.mVstParameters->init(static_cast<Steinberg::int32>(descriptors.size()));
    for (uint32_t k = 0; k < descriptors.size(); ++k)
    {
        // A new VstParam starts with one reference. The false hands that reference to the IPtr
        // instead of adding a second, which would keep the parameter alive after the list drops
        // it; addParameter takes it over likewise.
        auto* parameter = new VstParam(descriptors[k], offset + k, slotData.mListenerRegistry);
        if (slotData.mSlotId != 0)
            slotData.mSlot->mVstParameters.emplace_back(parameter, false);
        else
            slotData.mVstParameters->addParameter(parameter);
    }
}

// Goes from helper index to name to parameter id. A name the instrument lacks is written as
// kAbsent rather than skipped, so no id of the previous instrument survives in these entries.
void FillIdTables(uint32_t slot, InternalParamIds& tables, int32_t instrumentId)
{
    const auto instrument = static_cast<uint32_t>(instrumentId);
    const auto lookUp = [slot, instrument](std::string_view name) -> int32_t
    {
        const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(instrument, name);
        return index ? static_cast<int32_t>(MakeParamId(slot, *index)) : InternalParamIds::kAbsent;
    };
    InternalParamIds::SlotTables& entries = tables.GetSlotTables(slot);
    for (uint32_t index = 0; index < InternalParamIds::kInternalCount; ++index)
        entries.mInternal[index] = lookUp(InternalParamIds::GetInternalNames()[index]);
    for (uint32_t index = 0; index < InternalParamIds::kReservedVstCount; ++index)
        entries.mReservedVst[index] = lookUp(InternalParamIds::GetReservedVstNames()[index]);
    for (uint32_t index = 0; index < InternalParamIds::kReservedInternalCount; ++index)
        entries.mReservedInternal[index] = lookUp(InternalParamIds::GetReservedInternalNames()[index]);
    if (slot != 0)
        return;

    // Slot 0 also carries the host's MIDI controller helpers, for any
    // channel and per channel.
    const ParameterDescriptors* descriptors = InstrumentParamDescArray::GetInstance()->Find(instrument);
    for (uint32_t helper = 0; helper < InternalParamIds::kMidiHelperCount; ++helper)
    {
        InternalParamIds::MidiHelperRecord& record = tables.GetMidiHelpers()[helper];
        const std::string name(InternalParamIds::GetMidiHelperNames()[helper]);
        const std::optional<uint32_t> omni = ParameterDescriptors::FindParamIdByName(instrument, name);
        // Presence is told by the flag, not by the number: 0 is also the id of slot 0's first VST
        // parameter.
        record[0] = {omni ? static_cast<int32_t>(*omni) : 0, omni.has_value()};
        // Entry 0 stands for any channel and the others for their own: entry 3 looks up
        // "Channel3_" followed by the helper's name.
        for (uint32_t channel = 1; channel < InternalParamIds::kMidiHelperEntryCount; ++channel)
        {
            const std::optional<uint32_t> index =
                descriptors != nullptr
                    ? descriptors->FindParamIndex("Channel" + std::to_string(channel) + "_" + name)
                    : std::nullopt;
            record[channel] = {index ? static_cast<int32_t>(*index) : 0, index.has_value()};
        }
    }
}

} // namespace

// Needs a slot record in slotData, which is dereferenced unchecked. Both returns give true;
// failure leaves as an exception.
bool SlotParameters::AddParameters(SlotData& slotData, InternalParamIds& tables, int32_t instrumentId)
{
    ControllerSlot& slot = *slotData.mSlot;
    const auto slotId = static_cast<uint32_t>(slotData.mSlotId);
    // Reloading the same instrument keeps the current values and listeners. Id 0 never takes this
    // way out, so emptying a slot always runs through.
    if (instrumentId != 0 && instrumentId == slot.mInstrumentId && !slot.mInternalParameters.empty())
        return true;
    // The audio thread may play while a preset changes a part: it takes
    // the slot as empty until the new instrument stands.
    const SlotReadGate::Rebuild rebuild(slot.mAudioReads);

    // Listeners of the slot's old parameters would otherwise outlive them.
    if (slotId != 0)
    {
        // Only the bank of the set being rebuilt is cleared, so the other set's listeners stay.
        // Slot 0 keeps its registrations.
        slotData.mListenerRegistry->ClearGroup(slotId, slotData.mLive
                                                           ? ParamListenerRegistry::Bank::kSecondary
                                                           : ParamListenerRegistry::Bank::kPrimary);
    }
    while (!slot.mInternalParameters.empty())
        slot.mInternalParameters.pop_back();

    // An unknown instrument already throws in CreateInternalParameters, while the old VST
    // parameters still exist; that is why the handler destroys them too.
    try
    {
        if (instrumentId != 0)
            CreateInternalParameters(slotData, instrumentId);
        DestroyVstParameters(slotData);
        if (instrumentId != 0)
            CreateVstParameters(slotData, instrumentId);
    }
    catch (...)
    {
        // An instrument without tables leaves an empty slot: no parameter of
        // the old instrument, and no table entry or instrument id that would
        // still point to one.
        slot.mInternalParameters.clear();
        DestroyVstParameters(slotData);
        if (slotId <= kMaxTableSlot)
            tables.ClearSlot(slotId);
        // With the id at 0, a later call rebuilds even for the old instrument instead of returning
        // early.
        slot.mInstrumentId = 0;
        throw;
    }

    if (slotId <= kMaxTableSlot)
    {
        if (instrumentId != 0)
            FillIdTables(slotId, tables, instrumentId);
        else
            tables.ClearSlot(slotId);
    }
    slot.mInstrumentId = instrumentId;
    // The container's address tells which set slotData works on; a build of the live set leaves
    // the host's order alone.
    if (slotData.mVstParameters == &mLinks.sets.GetHostParameters(false))
        mLinks.hostOrder.BuildForInstrument(
            instrumentId,
            [this](const ParamDescriptor& descriptor) { return mLinks.rules.HostOrderRank(descriptor); },
            [this](const ParamDescriptor& descriptor)
            { return mLinks.rules.OffersForHostAutomation(descriptor); });
    return true;
}

} // namespace Brenvik::WrapperLib
