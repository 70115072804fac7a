#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/ModuleCloner.h"
#include "engine/voice/MorvOscSpreaded.h"

namespace Brenvik::Processor
{

// The oscillators of the 16 voices. All of them draw their start phases and
// noise from one generator state that this module holds.
class Osc final : public dsp::ModuleCloner<MorvOscSpreaded, 16, 0, 4>
{
public:
    Osc(std::string moduleName, Dispersions seeds);

    // The oscillators keep the addresses of the generator words.
    Osc(const Osc&) = delete;
    Osc& operator=(const Osc&) = delete;

    // Audio thread: every clone and this module's own "UnisonSpread" take
    // the range of a record built in advance; the value set before is then
    // set again, which passes it to the clones under the new range.
    void SetUnisonSpreadRange(const dsp::ModuleParam& range);

    uint32_t generatorState[2] = {MorvOsc::kGeneratorSeedA, MorvOsc::kGeneratorSeedB};
};

} // namespace Brenvik::Processor
