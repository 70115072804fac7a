/*
 * Gives modules their default rate and reset sequences, which call the derived hooks and then set
 * the dirty flag.
 */
#include "engine/framework/Module.h"

#include <utility>

namespace Brenvik::dsp
{

Module::Module(std::string moduleName, uint32_t inputs, uint32_t outputs)
    : name(std::move(moduleName)), inputCount(inputs), outputCount(outputs)
{
}

Module::~Module() = default;

void Module::SetSampleRate(float sampleRate, uint32_t blockSize)
{
    OnSampleRateChanged(sampleRate, blockSize);
    // The reset comes second, so it can work on whatever the rate hook has just set up.
    OnReset(true);
    dirty = true;
}

void Module::Reset(bool hard)
{
    OnReset(hard);
    dirty = true;
}

void Module::AppendPrefix(NameBuffer& out) const
{
    if (name.empty())
        return;
    out.Append(name);
    out.Append("_");
}

} // namespace Brenvik::dsp
