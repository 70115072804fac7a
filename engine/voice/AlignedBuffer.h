#pragma once

// The aligned buffers moved to the framework; these names remain for the
// processor until it includes engine/framework/AlignedBuffer.h itself.
#include "engine/framework/AlignedBuffer.h"

namespace Brenvik::Processor
{

using dsp::AlignedAllocator;
using dsp::AlignedFloats;
using dsp::ResizeExactly;

} // namespace Brenvik::Processor
