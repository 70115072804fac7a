/*
 * Keeps two parameter sets per slot, the normal and the live one, in step and exchanges them.
 * SyncLivePresetSlot copies values that a preset does not carry from the normal to the live set,
 * and SwapLiveSlot trades parameters, ids and engine between them. GetSlotParamPair picks both
 * partners with one index, so the two sets must have the same layout. Slot 0 differs from the
 * others: its host parameters live in the containers parameters and mLiveParameters, while other
 * slots hold theirs in their own vectors.
 */
#include <stdexcept>
#include <utility>
#include <vector>

#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/SlotTables.h"

namespace Brenvik::WrapperLib
{

namespace
{

// Has to be tested before a slot is cast to size_t, where a negative number would become a huge
// index.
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
    // Set after the value, so the live flag ends up equal to the normal one whatever storing the
    // value did to it.
    live.SetChangedSinceNotified(normal.HasChangedSinceNotified());
}

// Exchanges the parameters of two host containers; the ids stay valid.
void ExchangeContainers(Steinberg::Vst::ParameterContainer& a, Steinberg::Vst::ParameterContainer& b)
{
    // The held pointers take a reference of their own, so the parameters survive removeAll, which
    // drops the container's references.
    auto take = [](Steinberg::Vst::ParameterContainer& container)
    {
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
    // Both containers are emptied before either is refilled. Parameters go back in the order they
    // were taken, so each keeps its index, on which GetSlotParamPair relies.
    const auto fromA = take(a);
    const auto fromB = take(b);
    give(a, fromB);
    give(b, fromA);
}

} // namespace

// Returns the normal parameter first and the live one second. Either can be null, so callers test
// both. Only for a host parameter of slot 0 does an index beyond the container throw instead.
std::pair<BaseParameter*, BaseParameter*> BaseController::GetSlotParamPair(int32_t slot, uint32_t relativeId)
{
    if (!IsSlot(slot))
        return {nullptr, nullptr};
    ControllerSlot& normal = mSlots[static_cast<size_t>(slot)];
    ControllerSlot& live = mLiveSlots[static_cast<size_t>(slot)];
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
            // The cast gives null for a parameter in the container that is not a VstParam.
            return dynamic_cast<VstParam*>(container.getParameterByIndex(static_cast<int32_t>(index)));
        };
        return {at(parameters), at(mLiveParameters)};
    }
    auto at = [index](ControllerSlot& record) -> BaseParameter*
    { return index < record.mVstParameters.size() ? record.mVstParameters[index].get() : nullptr; };
    return {at(normal), at(live)};
}

void BaseController::SyncLivePresetSlot(int32_t slot)
{
    if (!IsSlot(slot))
        return;
    // Ids point to the same parameters in both sets only when both slots hold the same instrument,
    // and 0 stands for no instrument.
    const int32_t instrument = mSlots[static_cast<size_t>(slot)].mInstrumentId;
    if (mLiveSlots[static_cast<size_t>(slot)].mInstrumentId == 0 ||
        mLiveSlots[static_cast<size_t>(slot)].mInstrumentId != instrument)
        return;
    const ParameterDescriptors* tables =
        ParameterDescriptors::FindDescriptors(static_cast<uint32_t>(instrument));
    if (tables == nullptr)
        return;

    // Values the preset does not carry stay as the user left them, so that
    // only preset values differ between the sets.
    for (const uint32_t id : tables->GetOptimizedLoadParams())
    {
        // The live flag is cleared only if the normal parameter is unchanged and the values agree.
        // With 0.5 on both sides it is cleared; with 0.5 and 0.7 the live parameter keeps its
        // flag.
        const auto [normal, live] = GetSlotParamPair(slot, id);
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
    // Unsaved parameters are copied in any case. State-only ones are left alone while a preset is
    // loading, so that the copy does not overwrite the live set's values.
    copyAll(tables->GetUnsavedParams());
    if (!mPresetLoading)
        copyAll(tables->GetStateOnlyParams());
}

// Makes the live set of a slot the current one. Without exchangeParameters the parameters stay
// where they are and only a pending engine exchange is carried out. Slot 0 is flushed before the
// exchange, the other slots after it.
void BaseController::SwapLiveSlot(int32_t slot, bool exchangeParameters)
{
    if (!IsSlot(slot))
        return;
    const auto index = static_cast<size_t>(slot);
    ControllerSlot& normal = mSlots[index];
    ControllerSlot& live = mLiveSlots[index];

    // The slot's queues still carry changes of the outgoing set: they are
    // emptied, under the slot's lock, which keeps the audio thread off them.
    auto flush = [this](size_t flushed)
    {
        if (mProcessDataManager == nullptr)
            return;
        const bool locked = mPlugInsManager != nullptr && flushed < mPlugInsManager->GetSlotCount();
        if (locked)
            mPlugInsManager->LockActiveSlot(flushed);
        // A flush that throws must not leave the slot locked, or the audio thread would stay shut
        // out; the exception goes on to the caller after the unlock.
        try
        {
            mProcessDataManager->FlushSlot(static_cast<uint32_t>(flushed), true);
        }
        catch (...)
        {
            if (locked)
                mPlugInsManager->UnlockActiveSlot(flushed);
            throw;
        }
        if (locked)
            mPlugInsManager->UnlockActiveSlot(flushed);
    };
    if (slot == 0)
        flush(0);

    if (exchangeParameters)
    {
        const bool hostContainers = slot == 0;
        if (slot != 0)
        {
            // Objects are released from the back, later ones before earlier ones, an order that
            // clear alone does not promise. They go before the swap, so the live slot receives an
            // empty list.
            for (auto object = normal.mOwnedObjects[0].rbegin(); object != normal.mOwnedObjects[0].rend();
                 ++object)
                object->reset();
            normal.mOwnedObjects[0].clear();
            normal.mSupportObject.reset();
        }
        std::swap(normal.mInternalParameters, live.mInternalParameters);
        std::swap(normal.mVstParameters, live.mVstParameters);
        // Slot 0 keeps its owned objects, support object and preferences; only its parameters,
        // instrument id and flags change sides.
        if (!hostContainers)
        {
            std::swap(normal.mOwnedObjects[0], live.mOwnedObjects[0]);
            std::swap(normal.mSupportObject, live.mSupportObject);
            std::swap(normal.mPreferences, live.mPreferences);
        }
        std::swap(normal.mInstrumentId, live.mInstrumentId);
        // The ids follow their parameters.
        SwapSlotParamTables(mInternalIds, mLiveInternalIds, static_cast<uint32_t>(slot), true);
        // The pending flags travel with their set, so the test below sees the flag that the live
        // set brought along.
        std::swap(normal.mEngineExchangePending, live.mEngineExchangePending);
        std::swap(normal.mMappingExchangePending, live.mMappingExchangePending);
        if (hostContainers)
            ExchangeContainers(parameters, mLiveParameters);
    }

    if (normal.mEngineExchangePending)
    {
        normal.mEngineExchangePending = false;
        if (mPlugInsManager != nullptr && index < mPlugInsManager->GetSlotCount())
        {
            // The audio thread reads the active engine under the slot's
            // lock: the exchange takes it.
            mPlugInsManager->LockActiveSlot(index);
            SlotEngine previous = std::move(mPlugInsManager->ActiveSlot(index));
            mPlugInsManager->ActiveSlot(index) = std::move(mPlugInsManager->ExchangeSlot(index));
            mPlugInsManager->ExchangeSlot(index) = std::move(previous);
            mPlugInsManager->UnlockActiveSlot(index);
            // The outgoing engine is cached or destroyed after the unlock, so the audio thread
            // waits only for the three moves.
            if (!mPlugInsManager->ExchangeSlot(index).IsEmpty())
                mPlugInsManager->AddToCacheOrDestroy(mPlugInsManager->ExchangeSlot(index));
        }
    }

    if (slot != 0)
    {
        flush(index);
        // The slot is passed counting from one: slot 2 goes out as 3.
        SetSlotActiveParam(static_cast<uint32_t>(slot) + 1, normal.mInstrumentId);
        OnSlotChanged(slot);
    }
    // Only the normal slot's flag is cleared; the live slot keeps the one it received in the swap.
    normal.mMappingExchangePending = false;
}

} // namespace Brenvik::WrapperLib
