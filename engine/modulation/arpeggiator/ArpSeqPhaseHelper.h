#pragma once

#include <string>

#include "engine/modulation/IGenerator.h"

namespace Brenvik::engine
{

// The arpeggiator's step clock: a generator whose trigger, phase and cycle
// buffers are the whole output. A trigger is one clock tick, the phase the
// position inside the current step.
class ArpSeqPhaseHelper : public dsp::IGenerator
{
public:
    static constexpr uint32_t kParameterCount = dsp::IGenerator::kParameterCount;

    explicit ArpSeqPhaseHelper(std::string moduleName = "");

    // The buffers are all the arpeggiator reads. Audio thread.
    void Render(const dsp::ProcessContext& context) override;
};

} // namespace Brenvik::engine
