#pragma once

#include <cstdint>

#include "engine/framework/ModuleParam.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// Owners re-shape parameters of the modules they hold after construction.
// Each call puts the record at its new first value (normalized 0) and marks it
// changed so the module reads it at its next block. Not for the audio thread.

inline void MarkParamChanged(UnitModule& module, uint32_t index)
{
    if (index >= module.params.size())
        return;
    module.paramChanged[index] = 1;
    module.anyParamChanged = true;
}

inline void RedeclareMapped(UnitModule& module, uint32_t index, int32_t mappingType, float min, float max,
                            float curve)
{
    if (index >= module.params.size())
        return;
    ModuleParam& record = module.params[index];
    record = ModuleParam(record.name, mappingType, false, min, max, curve, 0.5f);
    MarkParamChanged(module, index);
}

inline void RedeclareStepped(UnitModule& module, uint32_t index, uint32_t steps, float first, float step)
{
    if (index >= module.params.size())
        return;
    ModuleParam& record = module.params[index];
    record = ModuleParam(record.name, steps, first, step);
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
