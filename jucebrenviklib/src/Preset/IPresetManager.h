#pragma once

#include <cstdint>
#include <string>

#include "basictools/CException.h"

namespace Brenvik::JuceBrenvikLib
{

class IUndoSystem;

// What the editor's actions ask of the preset manager that the UI builder
// gives them. Message thread only.
class IPresetManager
{
public:
    virtual ~IPresetManager() = default;

    // Brackets parameter writes that belong to one preset change; the base
    // does nothing.
    virtual void SetPresetLoading(bool /*loading*/, int32_t /*childIndex*/) {}
    // Throws when the manager has no preset parameter wrapper to write
    // through; the base has none.
    virtual void CheckPresetParamWrapper() const
    {
        BRENVIK_THROW("You need to define a mPresetParamWrapper to use this function ");
    }
    // Copies the current preset's settings of the source slot to the
    // destination slot, through the wrapper that CheckPresetParamWrapper
    // found; unreachable in the base.
    virtual void MovePresetBetweenSlots(int32_t /*source*/, int32_t /*destination*/, int32_t /*childIndex*/,
                                        int32_t /*flags*/)
    {
    }

    // True while a preset (or its samples) is being loaded.
    virtual bool IsLoadingPreset() const { return false; }
    // Kept set while a local preset of part of the instrument is loaded.
    virtual void SetLocalPresetLoading(bool /*loading*/) {}
    // The versioned name of the instrument of a processor slot.
    virtual std::string GetSlotInstrumentName(int32_t /*slot*/) const { return {}; }
    // The controller's undo history; none in the base.
    virtual IUndoSystem* GetUndoSystem() { return nullptr; }

    // The part of a multi preset being edited.
    int32_t mCurrentChildIndex = 0;
};

} // namespace Brenvik::JuceBrenvikLib
