#pragma once

#include "engine/framework/ModuleSpreader.h"
#include "engine/voice/MorvOsc.h"

namespace Brenvik::Processor
{

// One voice's oscillator: two copies of MorvOsc whose coarse pitches
// ("Freq1", "Freq2") are pushed apart by the unison spread.
class MorvOscSpreaded : public dsp::ModuleSpreader<MorvOsc, 4, 2, 2>
{
public:
    static constexpr uint32_t kInputCount = 21;
    static constexpr uint32_t kOutputCount = 5;
    static constexpr float kAmountRange = 0.03f;

    MorvOscSpreaded();
};

} // namespace Brenvik::Processor
