#include "SlotTables.h"

#include <utility>

#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

void SwapSlotParamTables(InternalParamIds& mainTables, InternalParamIds& previewTables, uint32_t slot,
                         bool doSwap)
{
    if (!doSwap || slot >= InternalParamIds::kSlotCount)
        return;
    std::swap(mainTables.GetSlotTables(slot), previewTables.GetSlotTables(slot));
    std::swap(mainTables.GetMidiHelpers(slot), previewTables.GetMidiHelpers(slot));
}

bool IsParamInSlotParamLists(const InternalParamIds& tables, uint32_t id)
{
    const uint32_t slot = GetSlotOfParamId(id);
    if (slot >= InternalParamIds::kSlotCount)
        return false;
    for (const InternalParamIds::MidiHelperRecord& list : tables.GetMidiHelpers(slot))
    {
        for (const InternalParamIds::MidiHelperEntry& entry : list)
        {
            if (entry.mFound && static_cast<uint32_t>(entry.mId) == id)
                return true;
        }
    }
    return false;
}

} // namespace Brenvik::WrapperLib
