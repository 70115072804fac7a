#pragma once

#include <cstdint>

#include "engine/framework/ModuleParam.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// Owners re-shape parameters of the modules they hold after construction.
// Each call puts the record at its new first value (normalized 0), or keeps
// its real value as the valid one when asked, and marks it changed so the
// module reads it at its next block. Not for the audio thread.

inline void MarkParamChanged(UnitModule& module, uint32_t index)
{
    if (index >= module.params.size())
        return;
    module.paramChanged[index] = 1;
    module.anyParamChanged = true;
}

inline void KeepValue(ModuleParam& record, float realValue, bool keep)
{
    if (!keep)
        return;
    record.value = realValue;
    record.valueState = ValueNewer;
}

inline void RedeclareMapped(UnitModule& module, uint32_t index, int32_t mappingType, float min, float max,
                            float curve, bool keepValue = false)
{
    if (index >= module.params.size())
        return;
    ModuleParam& record = module.params[index];
    const float old = record.GetValue();
    record = ModuleParam(record.name, mappingType, false, min, max, curve, 0.5f);
    KeepValue(record, old, keepValue);
    MarkParamChanged(module, index);
}

inline void RedeclareStepped(UnitModule& module, uint32_t index, uint32_t steps, float first, float step,
                             bool keepValue = false)
{
    if (index >= module.params.size())
        return;
    ModuleParam& record = module.params[index];
    const float old = record.GetValue();
    record = ModuleParam(record.name, steps, first, step);
    KeepValue(record, old, keepValue);
    MarkParamChanged(module, index);
}

// Stores a real value as the valid one without raising the changed flag, the
// way constructors set their starting values.
inline void StoreInitialValue(ModuleParam& record, float realValue)
{
    record.value = realValue;
    record.valueState = ValueNewer;
}

} // namespace Brenvik::dsp
