#pragma once

#include <cstdint>

#include "engine/framework/UnitModule.h"

namespace Brenvik::Processor
{

// The empty effect of a slot: passes its stereo input through unchanged.
// Its one parameter exists only so that every effect type has parameters.
class BypassedModule : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 1;

    BypassedModule();

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override;
};

} // namespace Brenvik::Processor
