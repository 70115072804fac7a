/*
 * Keeps the engine switch in step with a preset load. PrepareEnginesForLoad deals with swaps still
 * pending and may request an engine for the slot, while SwapEnginesForLoad puts in the engines the
 * preset names and reports whether the slot's handler changed. Both do nothing without a
 * controller or when the switch does not swap engines on load.
 */
#include <array>
#include <cstdint>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

bool PresetManager::IsControllerStateA()
{
    return mController != nullptr && mController->GetHostState().IsStateRestoring();
}

bool PresetManager::IsControllerStateF()
{
    return mController != nullptr && mController->GetEngineSwitch().IsEngineBusy();
}

void PresetManager::PrepareEnginesForLoad(uint32_t slot, bool retire)
{
    if (mController == nullptr || !mController->GetEngineSwitch().SwapsEnginesOnLoad())
        return;
    // With retire set, pending swaps are applied before the slot's engine is requested and settled
    // after it; without it only the request can happen.
    if (retire)
        mController->GetEngineSwitch().ApplyPendingEngineSwaps();
    // A restored state brings its own engines.
    if (!mController->GetHostState().IsStateRestoring() && mController->GetEngineSwitch().AsksEngineOnLoad())
        mController->GetEngineSwitch().RequestSlotEngine(slot);
    if (retire)
        mController->GetEngineSwitch().SettleEngineSwaps();
}

bool PresetManager::SwapEnginesForLoad(const JuceBrenvikLib::PresetData& preset, uint32_t slot,
                                       bool asynchronous)
{
    if (mController == nullptr || !mController->GetEngineSwitch().SwapsEnginesOnLoad())
        return false;
    PlugInsManager& engines = *mController->GetPlugInsManager();
    if (slot >= engines.GetSlotCount())
        return false;
    const PlugInHandler* before = engines.ActiveSlot(slot).handler.get();
    const int32_t set = asynchronous ? 1 : 0;
    if (slot == 0)
    {
        // Entries 1 and 2 stay 0 unless the instrument is multi-slot: children 7 and 9 give {id,
        // 7, 9}, a single child 7 gives {id, 7, 0}.
        std::array<int32_t, 3> engines{preset.id.instrumentId, 0, 0};
        if (JuceBrenvikLib::IsMultiSlotInstrument(preset.id.instrumentId))
        {
            for (size_t part = 0; part < 2 && part < preset.children.size(); ++part)
                engines[part + 1] = preset.children[part].instrumentId;
        }
        mController->GetEngineSwitch().SwapEnginesForAllSlots(engines, set);
    }
    else
    {
        mController->GetEngineSwitch().SwapSlotEngine(slot, preset.id.instrumentId, set);
    }
    mController->GetEngineSwitch().ApplyPendingEngineSwaps();
    // The handler noted before the swap is compared with the current one, so a swap that leaves it
    // in place answers false.
    return engines.ActiveSlot(slot).handler.get() != before;
}

} // namespace Brenvik::WrapperLib
