#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/ModuleContainer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/fx/filter/MultiModeFilter.h"

namespace Brenvik::dsp
{

// The rack's filter effect: the multimode filter behind a musician's set of
// controls (wet amount, type, cutoff, resonance, slope, comb frequency),
// mixed with the dry input by the smoothed wet amount. Parameters 0 to 11
// are the filter's own.
//
// Inputs: 0 and 1 audio; 2 modulation of "Wet"; 3 and 4 go to the filter
// (cutoff and comb frequency, resonance). Outputs 0 and 1.
class MultiModeFilterPresetOlvaneFX : public ModuleContainer<MultiModeFilter>
{
public:
    static constexpr uint32_t kWet = MultiModeFilter::kParameterCount;
    static constexpr uint32_t kMode = kWet + 1;
    static constexpr uint32_t kFreq = kWet + 2;
    static constexpr uint32_t kQ = kWet + 3;
    static constexpr uint32_t kSlope = kWet + 4;
    static constexpr uint32_t kCombFreq = kWet + 5;
    static constexpr uint32_t kParameterCount = kWet + 6;

    enum Type : int32_t
    {
        kLowPass,
        kHighPass,
        kBandPass,
        kCombFeedback,
        kCombFeedForward,
    };

    explicit MultiModeFilterPresetOlvaneFX(std::string moduleName = "MultiModeFilter");

    MultiModeFilter& GetFilter() { return Child<0>(); }
    ModuleParam& Own(uint32_t index) { return extraParams[index - kWet]; }

    // The filter's mode number for a type and a slope in dB per octave; -1
    // for a combination outside the table.
    static int32_t FilterModeFor(int32_t type, int32_t slope);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const ProcessContext& context) override;
    bool Process(const ProcessContext& context) override;

    SmootherInterpLPF wetSmoother;

private:
    AlignedFloats wetStorage;
    uint32_t wetLength = 0;
    float* wetBuffer = nullptr;
    float* filterInputs[5] = {};
};

} // namespace Brenvik::dsp
