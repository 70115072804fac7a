/*
 * Forwards the module name and parameter count to the generator base and leaves Render with
 * nothing to do.
 */
#include "engine/modulation/arpeggiator/ArpSeqPhaseHelper.h"

#include <utility>

namespace Brenvik::engine
{

ArpSeqPhaseHelper::ArpSeqPhaseHelper(std::string moduleName)
    : IGenerator(std::move(moduleName), 1, 0, kParameterCount)
{
}

void ArpSeqPhaseHelper::Render(const dsp::ProcessContext& /*context*/)
{
}

} // namespace Brenvik::engine
