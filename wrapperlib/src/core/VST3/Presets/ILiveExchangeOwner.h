#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// What the live-preset exchange asks of its owner beyond the engine host's
// parts: whether a preset is being applied, what follows when the live set
// of a secondary slot was taken over, and the exchange of mapping states.
class ILiveExchangeOwner
{
public:
    virtual ~ILiveExchangeOwner() = default;

    virtual bool IsPresetLoading() const = 0;
    virtual void OnSlotTakenOver(int32_t slot) = 0;
    // The mapping state a live load prepared for the slot takes the place
    // of the slot's own, which waits in its place for the next one.
    virtual void ExchangeSlotMappings(int32_t slot) = 0;
    // The engine prepared for the slot became its active one.
    virtual void OnSlotEngineExchanged(int32_t slot) = 0;
    // The listeners that registered on the live set while it was prepared
    // are told of changes from now on, the set being the slot's own.
    virtual void MergePendingListeners(int32_t slot) = 0;
};

} // namespace Brenvik::WrapperLib
