#pragma once

#include "engine/framework/ModuleSpreader.h"
#include "engine/voice/Filter.h"

namespace Brenvik::Processor
{

// One voice's filter: two copies of Filter whose cutoffs are pushed apart by
// the unison spread.
class FilterSpreaded : public dsp::ModuleSpreader<Filter, 3, 1, 1>
{
public:
    static constexpr uint32_t kInputCount = 13;
    static constexpr uint32_t kOutputCount = 2;

    FilterSpreaded();
};

} // namespace Brenvik::Processor
