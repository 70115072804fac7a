#include "engine/voice/Osc.h"

#include <utility>

namespace Brenvik::Processor
{

Osc::Osc(std::string moduleName, Dispersions seeds) : ModuleCloner(std::move(moduleName), std::move(seeds))
{
    for (MorvOscSpreaded& voice : clones)
    {
        voice.copyA.SetGeneratorState(&generatorState[0], &generatorState[1]);
        voice.copyB.SetGeneratorState(&generatorState[0], &generatorState[1]);
    }
}

} // namespace Brenvik::Processor
