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

    // Audio thread: "UnisonSpread" of both copies and of this wrapper takes
    // the mapping and range of a record built in advance (copying it does
    // not allocate) and rests at 0; the copies mark it changed.
    void SetUnisonSpreadRange(const dsp::ModuleParam& range);

    // The record takes range's mapping and range and rests at its minimum;
    // name and flags stay. Audio thread.
    static void AdoptRange(dsp::ModuleParam& record, const dsp::ModuleParam& range);
};

} // namespace Brenvik::Processor
