#pragma once

#include <cstdint>
#include <string>

#include "engine/modulation/LFOBase.h"

namespace Brenvik::dsp
{

// The engine's general LFO: sine, triangle, sawtooth down and up, square or
// sample and hold on one or two channels, the second one phase-shifted by the
// stereo spread, with amplitude, unipolar offset, output smoothing and an
// exponential fade-in after each restart. Song-locked free-running by default.
//
// Inputs: 0 rate (per block), 1 "Amp", 2 "PhaseInit". Outputs: channel 0,
// and channel 1 with "Stereo" on; one value per step.
class LFO : public LFOBase
{
public:
    static constexpr uint32_t kParameterCount = 25;

    enum Param : uint32_t
    {
        kWaveform = IGenerator::kParameterCount,
        kAmp,
        kSmooth,
        kSmoothRateLinked,
        kFade,
        kStereo,
        kStereoSpread,
        kSnHStereoMode,
        kUnipolar,
        kCurrentPhaseFeedback,
        kCurrentValueLFeedback,
    };

    enum Waveform : int32_t
    {
        kSine = 0,
        kTriangle,
        kSawDown,
        kSawUp,
        kSquare,
        kSampleAndHold,
    };

    // seed 0 seeds the sample and hold from the clock.
    explicit LFO(std::string moduleName, uint32_t seed = 0);

    // Audio thread.
    void Render(const ProcessContext& context) override;
    // Works out a value left pending before handing the record out.
    float GetParameter(uint32_t index) override;
    bool SetParameter(uint32_t index, float normalizedValue) override;
    bool SetParameterValue(uint32_t index, float realValue) override;
    ModuleParam* ParameterRecord(uint32_t index) override;

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void Reset(bool hard) override;
    void ChangeParameterMapping(uint32_t index, const MappingChange& change) override;

    // With outputUnheard set, a block like the ones before it (the same
    // timing, no input modulated, nothing written) is only counted: its
    // steps are taken when anything reads or writes the LFO, or when a
    // block differs. False, having taken the counted ones, where the block
    // must be stepped. Audio thread.
    bool DeferUnheard(const ProcessContext& context);
    // With outputUnheard set and nothing written since the last block, a
    // block's steps taken as Process would take them, its shape left out:
    // false, having done nothing, where only Process can take the block.
    // Audio thread.
    bool StepUnheard(const ProcessContext& context);
    // Channel k's first output value of the last block rendered with its
    // shape left out; the reported value is set on the way. Audio thread.
    float PendingOutput(uint32_t k);

    int32_t waveform = kSine;
    int32_t snhStereoMode = 0;
    bool unipolar = false;
    bool smoothLinked = false;
    // Set by the owner before a block when nothing reads the block's output
    // buffers: a shape that keeps no state of its own (any but sample and
    // hold, unsmoothed) is then left out, and the value it reports is worked
    // out only when read. The phase runs on as ever.
    bool outputUnheard = false;
    // The last block left its outputs unwritten: PendingOutput has them.
    bool outputPending = false;

private:
    // What the left-out step needs to be worked out later.
    struct PendingStep
    {
        float offset = 0.0f;
        float phase = 0.0f;
        float spread = 0.0f;
        float amp = 0.0f;
        float fadeLevel = 1.0f;
        float fadeIncrement = 0.0f;
        int32_t waveform = kSine;
        bool unipolar = false;
        bool reported = false;
    };

    // Sine to square keep no state; the rest are sample and hold.
    static bool Stateless(int32_t shape) { return shape >= kSine && shape <= kSquare; }
    // A stateless shape at position x.
    static float Waveshape(int32_t shape, float x);
    float PhaseOffset(const ProcessContext& context);
    void LeaveShapeOut(bool reported, uint32_t steps, float amp, float offset);
    void SettleReportedValue();
    // Takes the counted blocks' steps, as StepUnheard would have.
    void CatchUp();
    bool SameTiming(const ProcessContext& context) const;

    PendingStep pending;
    // Blocks counted by DeferUnheard, all with the timing of deferred (its
    // channels cleared: no input was modulated).
    uint32_t deferredBlocks = 0;
    ProcessContext deferred;
    bool deferredReported = false;

    void ApplyParameterChanges() override;
    // Both channels hold it.
    void TakeRestartValue(float value) override { snhValue = {value, value}; }
    void ResetHeldValues() override { TakeRestartValue(NextRandom()); }
    float SampleAndHold(uint32_t channel, uint32_t step, float spread);
};

} // namespace Brenvik::dsp
