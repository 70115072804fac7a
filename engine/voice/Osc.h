#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/ModuleCloner.h"
#include "engine/voice/MorvOscSpreaded.h"

namespace Brenvik::Processor
{

// The oscillators of the 16 voices. All of them draw their start phases and
// noise from one generator state that this module holds.
class Osc : public dsp::ModuleCloner<MorvOscSpreaded, 16, 0, 4>
{
public:
    Osc(std::string moduleName, Dispersions seeds);

    // The oscillators keep the addresses of the generator words.
    Osc(const Osc&) = delete;
    Osc& operator=(const Osc&) = delete;

    uint32_t generatorState[2] = {MorvOsc::kGeneratorSeedA, MorvOsc::kGeneratorSeedB};
};

} // namespace Brenvik::Processor
