/*
 * Wires both oscillators of each voice to one shared generator, and changes the spread range while
 * keeping its normalized setting.
 */
#include "engine/voice/Osc.h"

#include <utility>

namespace Brenvik::Processor
{

Osc::Osc(std::string moduleName, Dispersions seeds) : ModuleCloner(std::move(moduleName), std::move(seeds))
{
    // The base constructor finishes before generatorState gets its seeds, so the clones are wired
    // here.
    for (MorvOscSpreaded& voice : clones)
    {
        voice.copyA.SetGeneratorState(&generatorState[0], &generatorState[1]);
        voice.copyB.SetGeneratorState(&generatorState[0], &generatorState[1]);
    }
}

void Osc::SetUnisonSpreadRange(const dsp::ModuleParam& range)
{
    // Read first, because adopting the range resets the record.
    const float before = params[MorvOsc::UnisonSpread].GetNormalizedValue();
    for (MorvOscSpreaded& voice : clones)
        voice.SetUnisonSpreadRange(range);
    // Resting at 0, the record sees the value set again as a change.
    MorvOscSpreaded::AdoptRange(params[MorvOsc::UnisonSpread], range);
    SetParameter(MorvOsc::UnisonSpread, before);
}

} // namespace Brenvik::Processor
