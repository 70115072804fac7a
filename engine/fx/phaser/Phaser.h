#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/ModuleContainer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherSRL.h"
#include "engine/modulation/LFO.h"

namespace Brenvik::dsp
{

// Per channel a cascade of 2 to 12 first-order all-pass stages sharing one
// coefficient, with one-sample feedback around the cascade, mixed with the
// dry input and normalised; an LFO sweeps the stages' break frequency.
// Parameters 0 to 24 are the LFO's (rate, sync, start phase).
//
// Inputs: 0 and 1 audio; modulation of 2 "Gain", 3 the LFO rate, 4
// "Feedback", 5 "Freq". Outputs 0 and 1.
class Phaser : public ModuleContainer<LFO>
{
public:
    static constexpr uint32_t kGain = LFO::kParameterCount;
    static constexpr uint32_t kFreq = kGain + 1;
    static constexpr uint32_t kNPoles = kGain + 2;
    static constexpr uint32_t kFeedback = kGain + 3;
    static constexpr uint32_t kLFOAmount = kGain + 4;
    static constexpr uint32_t kStereo = kGain + 5;
    static constexpr uint32_t kLFOWaveform = kGain + 6;
    static constexpr uint32_t kParameterCount = kGain + 7;
    static constexpr uint32_t kMaxPoles = 12;

    explicit Phaser(std::string moduleName = "Phaser");

    LFO& GetLFO() { return Child<0>(); }
    ModuleParam& Own(uint32_t index) { return extraParams[index - kGain]; }

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const ProcessContext& context) override;
    bool Process(const ProcessContext& context) override;

    // The stage coefficient whose break frequency is hertz.
    float Coefficient(float hertz) const;

    float sampleRate = 0.0f;
    float twiceSampleRate = 0.0f;
    float omega = 0.0f;
    float staticCoefficient = 0.0f;
    uint32_t poleCount = 2;
    float halfAmount = 0.0f;
    bool lfoActive = false;
    int32_t waveform = 0;
    // Per channel: the previous cascade input, then each stage's previous output.
    std::array<std::array<float, kMaxPoles + 1>, 2> cascade = {};

    SmootherInterpLPF feedbackSmoother;
    SmootherInterpLPF gainSmoother;
    SmootherSRL leftCoefficient;
    SmootherSRL rightCoefficient;

private:
    bool OwnChanged(uint32_t index) const { return paramChanged[index - kGain] != 0; }

    AlignedFloats buffers;
    uint32_t bufferLength = 0;
    float* feedbackBuffer = nullptr;
    float* compensation = nullptr;
    float* gainBuffer = nullptr;
    float* normalisation = nullptr;
    float* leftCoefficients = nullptr;
    float* rightCoefficients = nullptr;
    // The LFO writes whole blocks here, so a "ControlRate" switched off from
    // outside cannot write past them.
    float* lfoLeft = nullptr;
    float* lfoRight = nullptr;
};

} // namespace Brenvik::dsp
