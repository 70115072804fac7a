#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

// What the live-preset exchange asks of its owner beyond the engine host's
// parts: whether a preset is being applied, and what follows when the live
// set of a secondary slot was taken over.
class ILiveExchangeOwner
{
public:
    virtual ~ILiveExchangeOwner() = default;

    virtual bool IsPresetLoading() const = 0;
    virtual void OnSlotTakenOver(int32_t slot) = 0;
};

} // namespace Brenvik::WrapperLib
