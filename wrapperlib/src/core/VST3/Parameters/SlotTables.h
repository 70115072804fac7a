#pragma once

#include <cstdint>

#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"

namespace Brenvik::WrapperLib
{

// The main and the store-preview id tables: a store preview loads its
// instrument into the preview set, and swapping a slot's rows makes the
// previewed instrument's ids the live ones (or puts them back).
// Exchanges the slot's internal, reserved host and reserved internal rows
// and, for slot 0, its MIDI controller helper lists; nothing when doSwap is
// false or the slot does not exist.
void SwapSlotParamTables(InternalParamIds& mainTables, InternalParamIds& previewTables, uint32_t slot,
                         bool doSwap);

// Whether id is an in-use entry of the MIDI controller helper lists of its
// slot; false for slots without lists.
bool IsParamInSlotParamLists(const InternalParamIds& tables, uint32_t id);

} // namespace Brenvik::WrapperLib
