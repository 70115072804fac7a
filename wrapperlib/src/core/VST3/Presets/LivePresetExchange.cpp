/*
 * Keeps two sets of slot parameters, the normal one in use and the live one prepared beside it,
 * and exchanges them slot by slot. GetSlotParamPair finds the same parameter in both sets, and
 * SyncLivePresetSlot uses it to carry over values and changed flags that should not differ because
 * of a preset. SwapLiveSlot then trades the parameters, and with them the pending flags that
 * decide whether the engine and the mappings follow. Slot 0 differs from the others: its host
 * parameters live in containers, and its queues are flushed before the exchange instead of after.
 */
#include "wrapperlib/src/core/VST3/Presets/LivePresetExchange.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotTables.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

namespace
{

bool IsSlot(int32_t slot)
{
    return slot >= 0 && slot < static_cast<int32_t>(InternalParamIds::kSlotCount);
}

// Stored without telling the listeners.

// Copies value and changed flag; the live parameter takes the value over
// silently (host parameters update their normalised value).
void CopyInto(const BaseParameter& normal, BaseParameter& live)
{
    ParamValue value = normal.GetValue();
    live.SetParamValue(value, ParamSource::kSilent, 0);
    // Set after the value, so the live parameter ends with the normal one's flag whatever storing
    // the value did to it.
    live.SetChangedSinceNotified(normal.HasChangedSinceNotified());
}

// Exchanges the parameters of two host containers; the ids stay valid.
void ExchangeContainers(Steinberg::Vst::ParameterContainer& a, Steinberg::Vst::ParameterContainer& b)
{
    auto take = [](Steinberg::Vst::ParameterContainer& container)
    {
        // Each pointer holds a reference of its own, which keeps the parameters alive when the
        // container is emptied.
        std::vector<Steinberg::IPtr<Steinberg::Vst::Parameter>> held;
        for (int32_t k = 0; k < container.getParameterCount(); ++k)
            held.emplace_back(container.getParameterByIndex(k));
        container.removeAll();
        return held;
    };
    auto give = [](Steinberg::Vst::ParameterContainer& container,
                   const std::vector<Steinberg::IPtr<Steinberg::Vst::Parameter>>& held)
    {
        for (const auto& parameter : held)
        {
            // The container adopts a reference.
            parameter->addRef();
            container.addParameter(parameter.get());
        }
    };
    // Both containers are emptied before either is filled. The parameters keep their order, on
    // which the lookup by index in GetSlotParamPair depends.
    const auto fromA = take(a);
    const auto fromB = take(b);
    give(a, fromB);
    give(b, fromA);
}

} // namespace

// Finds a parameter in three places: the slot's internal array, the host container for slot 0, or
// the slot's own vector for the rest. Either pointer may be null, so callers check both. An index
// past the end gives null, except in slot 0's host container, where it throws.
std::pair<BaseParameter*, BaseParameter*> LivePresetExchange::GetSlotParamPair(int32_t slot,
                                                                               uint32_t relativeId)
{
    if (!IsSlot(slot))
        return {nullptr, nullptr};
    ControllerSlot& normal = mNormal.mSlots[static_cast<size_t>(slot)];
    ControllerSlot& live = mLive.mSlots[static_cast<size_t>(slot)];
    // One index serves both sets, so a pair matches only when both slots are laid out for the same
    // instrument.
    const uint32_t index = GetTableIndex(relativeId);
    if (IsInternalParamId(relativeId))
    {
        auto at = [index](ControllerSlot& record) -> BaseParameter*
        { return index < record.mInternalParameters.size() ? &record.mInternalParameters[index] : nullptr; };
        return {at(normal), at(live)};
    }
    if (slot == 0)
    {
        auto at = [index](Steinberg::Vst::ParameterContainer& container) -> BaseParameter*
        {
            if (index >= static_cast<uint32_t>(container.getParameterCount()))
                throw std::out_of_range("parameter index " + std::to_string(index) + " beyond the container");
            return dynamic_cast<VstParam*>(container.getParameterByIndex(static_cast<int32_t>(index)));
        };
        return {at(mNormal.mHostParameters), at(mLive.mHostParameters)};
    }
    auto at = [index](ControllerSlot& record) -> BaseParameter*
    { return index < record.mVstParameters.size() ? record.mVstParameters[index].get() : nullptr; };
    return {at(normal), at(live)};
}

void LivePresetExchange::SyncLivePresetSlot(int32_t slot)
{
    if (!IsSlot(slot))
        return;
    const int32_t instrument = mNormal.mSlots[static_cast<size_t>(slot)].mInstrumentId;
    // An empty live slot, with id 0, is left alone even when the normal slot's id is 0 too.
    if (mLive.mSlots[static_cast<size_t>(slot)].mInstrumentId == 0 ||
        mLive.mSlots[static_cast<size_t>(slot)].mInstrumentId != instrument)
        return;
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
    if (tables == nullptr)
        return;

    // Values the preset does not carry stay as the user left them, so that
    // only preset values differ between the sets.
    for (const uint32_t id : tables->GetOptimizedLoadParams())
    {
        const auto [normal, live] = GetSlotParamPair(slot, id);
        // Only an untouched parameter with equal values loses its live flag. With normal at 0.5
        // and unchanged, a live 0.5 is cleared, while a live 0.7 keeps its flag.
        if (normal != nullptr && live != nullptr && !normal->HasChangedSinceNotified() &&
            normal->GetValue() == live->GetValue())
            live->SetChangedSinceNotified(false);
    }
    auto copyAll = [&](const std::vector<uint32_t>& ids)
    {
        for (const uint32_t id : ids)
        {
            const auto [normal, live] = GetSlotParamPair(slot, id);
            if (normal != nullptr && live != nullptr)
                CopyInto(*normal, *live);
        }
    };
    copyAll(tables->GetUnsavedParams());
    // While a preset is being applied, the live set keeps its own values for these.
    if (!mOwner.IsPresetLoading())
        copyAll(tables->GetStateOnlyParams());
}

// Puts the live set in the slot's place and the outgoing set in the live one. The order matters:
// parameters first, since they bring the pending flags tested below, then the engine, then the
// flush for slots other than 0, and the mappings last. Without exchangeParameters, the normal
// slot's own flags decide.
void LivePresetExchange::SwapLiveSlot(int32_t slot, bool exchangeParameters)
{
    if (!IsSlot(slot))
        return;
    const auto index = static_cast<size_t>(slot);
    ControllerSlot& normal = mNormal.mSlots[index];
    ControllerSlot& live = mLive.mSlots[index];
    PlugInsManager* plugIns = mEngine.GetPlugInsManager();
    ProcessDataManager* processData = mEngine.GetProcessDataManager();

    // The slot's queues still carry changes of the outgoing set: they are
    // emptied, under the slot's lock, which keeps the audio thread off them.
    auto flush = [plugIns, processData](size_t flushed)
    {
        if (processData == nullptr)
            return;
        // Without a plug-ins manager, or for a slot beyond its count, there is no lock to take and
        // the flush runs without one.
        const bool locked = plugIns != nullptr && flushed < plugIns->GetSlotCount();
        if (locked)
            plugIns->LockActiveSlot(flushed);
        try
        {
            processData->FlushSlot(static_cast<uint32_t>(flushed), true);
        }
        catch (...)
        {
            // The lock is given back before the exception goes on, or the audio thread would find
            // the slot locked for good.
            if (locked)
                plugIns->UnlockActiveSlot(flushed);
            throw;
        }
        if (locked)
            plugIns->UnlockActiveSlot(flushed);
    };
    if (slot == 0)
        flush(0);

    if (exchangeParameters)
    {
        const bool hostContainers = slot == 0;
        if (slot != 0)
        {
            // The outgoing objects are destroyed here, last one first, so the swap below hands the
            // live slot an empty list.
            for (auto object = normal.mOwnedObjects[0].rbegin(); object != normal.mOwnedObjects[0].rend();
                 ++object)
                object->reset();
            normal.mOwnedObjects[0].clear();
            normal.mSupportObject.reset();
        }
        std::swap(normal.mInternalParameters, live.mInternalParameters);
        std::swap(normal.mVstParameters, live.mVstParameters);
        if (!hostContainers)
        {
            std::swap(normal.mOwnedObjects[0], live.mOwnedObjects[0]);
            std::swap(normal.mSupportObject, live.mSupportObject);
            std::swap(normal.mPreferences, live.mPreferences);
        }
        std::swap(normal.mInstrumentId, live.mInstrumentId);
        // The ids follow their parameters.
        SwapSlotParamTables(mNormal.mIds, mLive.mIds, static_cast<uint32_t>(slot), true);
        // The flags travel with their set: an engine prepared for the live set is now pending on
        // the normal slot.
        std::swap(normal.mEngineExchangePending, live.mEngineExchangePending);
        std::swap(normal.mMappingExchangePending, live.mMappingExchangePending);
        if (hostContainers)
            ExchangeContainers(mNormal.mHostParameters, mLive.mHostParameters);
        // Called after the swaps, when the prepared set already belongs to the slot.
        mOwner.MergePendingListeners(slot);
    }

    if (normal.mEngineExchangePending)
    {
        // Cleared first, so a later swap does not exchange the same engine back, and cleared even
        // when there is no engine slot to exchange.
        normal.mEngineExchangePending = false;
        if (plugIns != nullptr && index < plugIns->GetSlotCount())
        {
            // The audio thread reads the active engine under the slot's
            // lock: the exchange takes it.
            plugIns->LockActiveSlot(index);
            // The outgoing engine ends up in the exchange slot. If nothing was prepared there, the
            // active slot becomes empty and the owner is not told.
            SlotEngine previous = std::move(plugIns->ActiveSlot(index));
            plugIns->ActiveSlot(index) = std::move(plugIns->ExchangeSlot(index));
            plugIns->ExchangeSlot(index) = std::move(previous);
            // Its rings are resized with the audio thread still off them.
            if (!plugIns->ActiveSlot(index).IsEmpty())
                mOwner.OnSlotEngineExchanged(slot);
            plugIns->UnlockActiveSlot(index);
            // The old engine is cached or destroyed after unlocking, so the audio thread does not
            // wait for that work.
            if (!plugIns->ExchangeSlot(index).IsEmpty())
                plugIns->AddToCacheOrDestroy(plugIns->ExchangeSlot(index));
        }
    }

    if (slot != 0)
    {
        // Run even when no parameters were exchanged, and before the owner hears of the takeover,
        // so its follow-up starts with flushed queues.
        flush(index);
        mOwner.OnSlotTakenOver(slot);
    }
    if (normal.mMappingExchangePending)
    {
        normal.mMappingExchangePending = false;
        mOwner.ExchangeSlotMappings(slot);
    }
}

} // namespace Brenvik::WrapperLib
