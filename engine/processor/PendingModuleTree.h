#pragma once

#include <cstdint>

#include "engine/framework/Module.h"

namespace Brenvik::Processor {

// Holds the engine ids of the synth's ten modules (0 to 2340) until the
// modules themselves are built, so that the processor's own parameters and
// the interface's ids already sit at their final numbers. It has no
// parameters of its own: writes are ignored, reads give 0 and names are empty.
class PendingModuleTree : public dsp::Module
{
public:
    static constexpr uint32_t kParameterCount = 2341;

    PendingModuleTree()
        : Module("", 0, 0)
    {
    }

    bool SetParameter(uint32_t, float) override { return true; }
    float GetParameter(uint32_t) override { return 0.0f; }
    void GetParameterName(uint32_t, dsp::NameBuffer&) override {}
    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override {}
    bool PrepareProcess(const dsp::ProcessContext&) override { return true; }
    bool Process(const dsp::ProcessContext&) override { return true; }
    bool SetParameterValue(uint32_t, float) override { return true; }
};

} // namespace Brenvik::Processor
