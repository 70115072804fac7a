#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// The output amplifier of the voice path: one audio channel times a smoothed
// gain, then an asymmetric waveshaper that models the clipping of an analogue
// amplifier stage (positive peaks pass, negative peaks flatten near -0.70).
class VCA final : public UnitModule
{
public:
    enum Param : uint32_t
    {
        Depth,
        LFOModBypass,
    };

    static constexpr uint32_t kParameterCount = 2;

    // Waveshaper settings written by every reset.
    struct ShaperSettings
    {
        float threshold = 0.09f;
        float knee = 0.87f;
        float tailGainDb = 13.67f;
        float joinHalfWidth = 0.03f;
    };

    explicit VCA(std::string moduleName);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread, like Process.
    bool PrepareProcess(const ProcessContext& context) override;
    bool Process(const ProcessContext& context) override;

    // The curve applied to the scaled signal. Audio thread.
    float Shape(float v) const;

    const SmootherLPF& GainSmoother() const { return gain; }

    // Whether this amplifier, given the block and level other is given,
    // writes what other writes and ends where other ends: the same gain,
    // depth and curve, to the bit. Audio thread.
    bool RespondsAs(VCA& other);
    // Takes other's block of the input and level this one was to be given
    // as its own: the caller copies the output, the gain ends where other's
    // did. Audio thread.
    void FollowBlockOf(const VCA& other);

private:
    void UpdateShaper();
    void FillGainRamp(float* ramp, uint32_t count);
    // Shape of input times 0.05 and the gain ramp, into output, which may be
    // input itself.
    void ShapeBlock(const float* input, float* output, uint32_t frames);

    float sampleRate = 0.0f;
    uint32_t blockSize = 0;
    AlignedFloats workArea;
    uint32_t bufferLength = 0;
    // The input times 0.05 and the gain ramp.
    float* scaled = nullptr;
    float* gainRamp = nullptr;
    SmootherLPF gain;

    ShaperSettings settings;
    float tailGain = 0.0f;   // G
    float tailScale = 0.0f;  // e
    float tailOffset = 0.0f; // f
    float lineSlope = 0.0f;  // k
    float joinLow = 0.0f;    // L
    float joinHigh = 0.0f;   // H
    float tanhKnee = 0.0f;
    float cubic[4] = {}; // p0..p3
};

} // namespace Brenvik::dsp
