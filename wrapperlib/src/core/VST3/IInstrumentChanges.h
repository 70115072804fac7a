#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

struct SlotData;

// What the rest of the controller does when a slot takes another
// instrument: the mapping manager lets the old parameters go and starts the
// slot's mappings over, the new instrument's behaviours are made, the slot's
// editor view closes, and the helper settings the controller caches follow
// the preference values. Message thread, or the preset loader's during a
// live load.
class IInstrumentChanges
{
public:
    virtual ~IInstrumentChanges() = default;

    // The manager stops listening to the slot's parameters and the slot's
    // mapping state starts empty; emptied also drops slot 0's macro links
    // to the slot.
    virtual void ForgetSlotMappings(uint32_t slot, bool emptied) = 0;
    // The slot's mappings for instrumentId; a live load prepares them apart,
    // for the swap that ends it.
    virtual void RestartSlotMappings(uint32_t slot, bool live, int32_t instrumentId) = 0;
    // The behaviours of the instrument's actions file (baseName) for the slot.
    virtual void CreateSlotBehaviours(const SlotData& slotData, const std::string& baseName) = 0;
    // Without telling the editor.
    virtual void CloseSlotView(uint32_t slot) = 0;
    // With an editor open: slots 1 and 2 show the light editor of the part
    // of the current preset they play, when they play one.
    virtual void BuildLightSlotViews() = 0;
    virtual void CacheInternalSetting(uint32_t id) = 0;
    // After an engine change: the slot's stream parameters name the new
    // engine's history buffers.
    virtual void BindSlotEngineStreams(uint32_t instrument, uint32_t slot) = 0;
};

} // namespace Brenvik::WrapperLib
