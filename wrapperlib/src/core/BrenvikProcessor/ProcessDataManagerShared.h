#pragma once

#include <cstdint>

namespace Brenvik::WrapperLib
{

struct ParamDescriptor;

// Descriptor lookups of the per-block set-up and tear-down.
struct ProcessDataManagerShared
{
    // The descriptor every failed lookup gives.
    static const ParamDescriptor& DefaultDescriptor();
    // An instrument's descriptor of a parameter id; the default one for an
    // instrument without tables.
    static const ParamDescriptor& FindDescriptor(int32_t instrument, uint32_t paramId);
};

} // namespace Brenvik::WrapperLib
