/*
 * Logs the error for a name index past a container's own parameters.
 */
#include "engine/framework/ModuleContainer.h"

#include "basictools/log/CLog.h"

namespace Brenvik::dsp
{

void LogContainerNameOutOfBounds(uint32_t index, uint32_t childParameterCount, size_t ownCount)
{
    // Counts from one: index 7 after 6 child parameters reports 2.
    BRENVIK_LOG("audio_engine", kLogError, "ModuleContainer::GetParameterName: paramId ", index,
                " out of bounds. ", "Accessing ", index - childParameterCount + 1,
                " additional parameters but only ", ownCount, " ModuleParam are initialized");
}

} // namespace Brenvik::dsp
