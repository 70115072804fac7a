// The one export of the engine library.

#include <new>

#include "engine/processor/MorvProcessorFactory.h"

extern "C" __attribute__((visibility("default"))) Brenvik::Processor::IProcessorFactory* GetProcessorFactory()
{
    // The caller is another binary: a failure answers null rather than
    // throwing across the boundary.
    return new (std::nothrow) Brenvik::Processor::MorvProcessorFactory();
}
