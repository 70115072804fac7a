#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/processor/PendingModuleTree.h"
#include "engine/processor/SynthProcessor.h"

namespace Brenvik::Processor {

using MorvSynthProcessor = SynthProcessor<256, 10, true, PendingModuleTree>;

// The product's processor: the synth container with the product's own 149
// parameters (ids 2341 to 2489). The plug-in binds them by name, so names,
// order, kinds and ranges are a contract. The voice engine is not built yet:
// blocks render silence.
class MorvProcessor : public MorvSynthProcessor
{
public:
    static constexpr uint32_t kProcessorParameterCount = 149;
    static constexpr uint32_t kParameterCount = kFirstProcessorParamId + kProcessorParameterCount;

    static constexpr uint32_t kFilterCutoffId = 36;
    static constexpr uint32_t kFilterModeId = 38;
    static constexpr uint32_t kMasterVolumeId = 2406;
    static constexpr uint32_t kModulationDepthId = 2433;

    MorvProcessor();
    ~MorvProcessor() override;

    void PrepareBuffers(uint32_t blockSize, float sampleRate) override;
    void ResetVoices(bool hard) override;
    bool RenderBlock(const dsp::ProcessContext& context) override;
    bool UpdateControls(const dsp::ProcessContext& context) override;
    void ParameterText(uint32_t id, char* text, size_t capacity) override;

    // Re-maps one of the processor's own parameters and resets it to the new
    // minimum; returns that value. Construction only.
    float ChangeParameterMapping(uint32_t id, int32_t type, float min, float max, float shape);
};

} // namespace Brenvik::Processor
