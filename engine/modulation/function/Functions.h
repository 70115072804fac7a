#pragma once

#include <array>
#include <cstdint>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/ModuleContainer.h"
#include "engine/modulation/function/MorvFunction.h"

namespace Brenvik::Processor
{

// The four function sources of one voice, "Func1" to "Func4", run in order
// once per block. A note start restarts those with "KeyTrig" on.
//
// Input k (0 to 3) reaches function k + 1 unread, input k + 4 modulates its
// amount. Output k receives, in its first frame, the value of function k + 1
// for the block: in the synth, the voice's modulation sources 0 to 3.
class Functions final : public dsp::ModuleContainer<MorvFunction, MorvFunction, MorvFunction, MorvFunction>
{
public:
    static constexpr uint32_t kFunctionCount = 4;
    static constexpr uint32_t kParameterCount = kFunctionCount * MorvFunction::kParameterCount;
    // Retrigger's argument for all four functions.
    static constexpr int32_t kAllFunctions = -1;

    Functions();
    // Holds pointers to its own children.
    Functions(const Functions&) = delete;
    Functions& operator=(const Functions&) = delete;

    MorvFunction& Function(uint32_t k) { return *functions[k]; }

    // Sizes the scratch buffers of the raw generator outputs. Not for the
    // audio thread.
    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override;

    // Restarts function 0 to 3, or all four with kAllFunctions, when its
    // "KeyTrig" is on; any other index does nothing. Called at a note start.
    // Audio thread.
    void Retrigger(int32_t function);

    // One block each, in one allocation; null before the first sizing.
    dsp::AlignedFloats scratchStorage;
    std::array<float*, kFunctionCount> scratch = {};

private:
    void RetriggerFunction(MorvFunction& function);

    std::array<MorvFunction*, kFunctionCount> functions = {};
};

} // namespace Brenvik::Processor
