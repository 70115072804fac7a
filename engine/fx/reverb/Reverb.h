#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/ModuleContainer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/fx/reverb/DattorroCore.h"

namespace Brenvik::dsp
{

// The rack's reverb: band-limits the stereo input (one-pole low-pass, then
// high-pass), feeds its mono sum to the plate core, and mixes the core's
// output with the unfiltered input by an equal-power crossfade, with a
// stereo-width control and an output gain in dB. Inputs: 0 and 1 audio,
// 2 "Wet", 3 "LPBandWith", 4 "HPBandWith", 5 to 9 the core's modulation
// inputs, 10 "MSMix".
class Reverb : public ModuleContainer<DattorroCore>
{
public:
    static constexpr uint32_t kParameterCount = DattorroCore::kParameterCount + 5;

    // Container indexes of the own parameters.
    enum Param : uint32_t
    {
        kLPBandWith = DattorroCore::kParameterCount,
        kHPBandWith,
        kWet,
        kOutputGain,
        kMSMix,
    };

    explicit Reverb(std::string moduleName = "Dattorro");

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    bool Process(const ProcessContext& context) override;

    DattorroCore& Core() { return Child<0>(); }
    float Gain() const { return gain; }
    float LowPassFrequency() const { return lpFrequency; }
    float HighPassFrequency() const { return hpFrequency; }

private:
    ModuleParam& Own(uint32_t index) { return extraParams[index - kChildParameterCount]; }
    bool OwnChanged(uint32_t index) const { return paramChanged[index - kChildParameterCount] != 0; }
    void ComputeLowPass();
    void ComputeHighPass();

    float lpB0 = 0.0f, lpB1 = 0.0f, lpA1 = 0.0f;
    float lpStateL = 0.0f, lpStateR = 0.0f;
    float hpB0 = 0.0f, hpB1 = 0.0f, hpA1 = 0.0f;
    float hpStateL = 0.0f, hpStateR = 0.0f;
    float lpFrequency = 0.0f;
    float hpFrequency = 0.0f;
    bool lpModulatedLastBlock = true;
    bool hpModulatedLastBlock = true;
    float workingRate = 29761.0f;
    uint32_t blockSize = 0;
    AlignedFloats work;
    float* wetAngle = nullptr;
    float* coreLeft = nullptr;
    float* coreRight = nullptr;
    float* width = nullptr;
    float* monoInput = nullptr;
    SmootherInterpLPF wetSmoother;
    SmootherInterpLPF widthSmoother;
    SmootherLPF gainSmoother;
    float gain = 1.0f;
};

} // namespace Brenvik::dsp
