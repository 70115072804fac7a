#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/SmootherLPF.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// Overdrive pedal model: input high-pass, a wave-digital clipping stage with
// an antiparallel diode pair solved in closed form, a tone filter that follows
// the tone knob, and an output level, mixed with the dry input. Inputs 0 and
// 1 are audio, inputs 2 to 5 modulate "DryWet", "Drive", "Tone" and "Level"
// once per block. "ClippingLED" reports how hard the input drives the diodes.
class TubeScreamer808 : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 7;

    enum Param : uint32_t
    {
        kDryWet = 0,
        kDrive,
        kTone,
        kLevel,
        kStereo,
        kInGainCompensated,
        kClippingLED,
    };

    explicit TubeScreamer808(std::string moduleName = "TS808");

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    bool Process(const ProcessContext& context) override;

    // Wright omega function, piecewise polynomial with a logarithmic tail.
    static float WrightOmega(float z);

    float inputGain = 1.0f;
    float inputGainInverse = 1.0f;
    int32_t channelCount = 2;

private:
    struct ChannelState
    {
        float hp = 0.0f;
        float c1 = 0.0f;
        float c2 = 0.0f;
        float c3 = 0.0f;
        float z1 = 0.0f;
        float z2 = 0.0f;
    };

    void ComputeClipping(float driveValue);
    void ComputeTone(float toneValue);
    float Diode(float a) const;
    float ReadControl(const ProcessContext& context, uint32_t index);

    float hpB = 0.0f;
    float hpA = 0.0f;
    float drive = 0.0f;
    float R3 = 0.0f;
    float k1 = 0.0f;
    float k2 = 0.0f;
    float k3 = 0.0f;
    float Rd = 51000.0f;
    float k4 = 0.0f;
    float RIs = 0.0f;
    float L = 0.0f;
    float k5 = 0.0f;
    float tone = 0.0f;
    float tb0 = 0.0f;
    float tb1 = 0.0f;
    float tb2 = 0.0f;
    float ta1 = 0.0f;
    float ta2 = 0.0f;
    // Parts of the tone coefficients that depend on the sample rate only.
    float Td4 = 0.0f, Td8 = 0.0f, Tdc = 0.0f;
    float Te0 = 0.0f, Te4 = 0.0f, Te8 = 0.0f, Tec = 0.0f;
    float Tf0 = 0.0f, Tf4 = 0.0f, Tf8 = 0.0f, Tfc = 0.0f, T100 = 0.0f;
    ChannelState channels[2];
    float level = 0.0f;
    float levelFactor = 0.0f;
    SmootherLPF smoothers[4];
    // -1: no coefficients computed yet for any value.
    float lastDrive = -1.0f;
    float lastTone = -1.0f;
    float ledCoefficient = 1.0f;
    float ledEnvelope = 0.0f;
};

} // namespace Brenvik::dsp
