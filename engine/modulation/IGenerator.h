#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// Base of every rate-driven periodic source (LFOs, function generators, the
// arpeggiator's clock). It turns rate, tempo sync, start phase, gate restart,
// one-shot / loop / song-locked mode, key tracking and swing into four step
// buffers per block: the rate of each step, its phase in [0, 1), a trigger
// where a cycle starts and the cycle count. A derived class only renders
// those buffers into its output.
//
// One step per sample, or one per block with "ControlRate" on. Derived
// classes append their own parameters from index kParameterCount on.
class IGenerator : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 14;

    enum Param : uint32_t
    {
        kMode = 0,
        kMidiSync,
        kRateUnSynced,
        kRateSynced,
        kAllRateSynced,
        kRateSyncedType,
        kPhaseInit,
        kKbTracking,
        kKbTrackingAmount,
        kKbTrackingFreq,
        kGateIn,
        kControlRate,
        kSppHardFollow,
        kSwing,
    };

    enum Mode : int32_t
    {
        kOneShot = 0,
        kLoop = 1,
        // Free-running, locked to the host's song position; ignores the gate.
        kSongLocked = 2,
    };

    enum RateInputMode : int32_t
    {
        kNoRateInput = 0,
        kRateInputPerBlock = 2,
    };

    // Room for parameterCount records, the first 14 declared here; the
    // derived constructor appends the rest.
    IGenerator(std::string moduleName, uint32_t inputs, uint32_t outputs, uint32_t parameterCount);
    // The 14 generator parameters followed by one plain parameter per name.
    IGenerator(std::string moduleName, uint32_t inputs, uint32_t outputs,
               const std::vector<std::string>& extraNames);

    // Cycle lengths in whole notes: rates becomes the "RateSynced" list; the
    // "AllRateSynced" list is built from allRatesBase, or from rates when that
    // is empty. Not for the audio thread.
    void SetSyncRates(const std::vector<float>& rates, const std::vector<float>& allRatesBase);

    // Puts a new declaration in place of parameter index (kind, range,
    // value) and marks it changed. Not for the audio thread.
    void RedeclareParameter(uint32_t index, ModuleParam record);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    bool Process(const ProcessContext& context) override;

    // The next step lands on the start phase and emits a trigger (cycle 0).
    // Audio thread.
    virtual void Restart();
    // Renders the step buffers into the module's outputs; the context's
    // frameCount is the number of steps. Audio thread.
    virtual void Render(const ProcessContext& context) = 0;
    virtual void UpdateRate();
    // What blocks taken without Render left for it: the phase of the last
    // one, and of the last one after which the one-shot was still running.
    struct StepsTaken
    {
        float phase = 0.0f;
        float runningPhase = 0.0f;
        bool anyRunning = false;
        bool ended = false;
        bool lastTriggered = false;
        // Any block taken at all.
        bool stepped = false;
    };
    // Audio thread. blocks blocks alike (context), of a generator that is not
    // synced, steps once per block, has no restart pending and sees the
    // transport as its last block did: everything Process does for each but
    // Render, with the tempo taken as PrepareProcess takes it when nothing
    // was written. Takes none, changing nothing, for any other generator.
    StepsTaken TakeStepsWithoutRender(const ProcessContext& context, uint32_t blocks);
    // Whether TakeStepsWithoutRender takes blocks of this context.
    bool StepsWithoutRender(const ProcessContext& context) const
    {
        const uint32_t n = context.frameCount;
        return n != 0 && rateBuffer != nullptr && n <= maxBlockSize && sampleRate > 0.0f && !synced &&
               controlRate && !restartPending && (context.playing != 0) == lastPlaying;
    }
    // Inlined into Process, its one caller. Audio thread.
    [[gnu::always_inline]] inline void FillRateBuffer(const ProcessContext& context);

    // The rate factor of key tracking (1 with it off). Audio thread.
    double KeyTrackingRatio();

    // Each base entry x gives x * 1.5, x and x * 2/3, longest first.
    static std::vector<float> BuildAllRates(const std::vector<float>& base);

    std::vector<float> syncRates;
    std::vector<float> allRates;

    float sampleRate = 0.0f;
    uint32_t maxBlockSize = 0;
    float tempo = 1.0f;
    double minutesPerSample = 0.0;
    double beatsPerSample = 0.0;

    // One block each, in one allocation; null before the first sizing.
    AlignedFloats stepStorage;
    float* rateBuffer = nullptr;
    float* phaseBuffer = nullptr;
    float* triggerBuffer = nullptr;
    float* cycleBuffer = nullptr;
    // Only the first triggerSpan entries of the trigger buffer may be
    // non-zero: a control-rate block clears one step, not the whole block.
    uint32_t triggerSpan = 0;

    int32_t mode = kOneShot;
    bool synced = false;
    float syncMultiplier = 1.0f;
    // Hertz when free, whole notes when synced.
    float currentRate = 0.0f;
    float prevStepRate = 0.0f;

    // Start phase in cycles.
    float phaseInit = 0.0f;
    double phaseInitD = 0.0;
    double oneMinusPhaseInit = 1.0;

    double freePhase = 0.0;
    double syncPhase = 0.0;
    // Quarter notes: the last processed step, and where synced cycle 0 starts.
    double beatPosition = 0.0;
    double beatReference = 0.0;

    float lastSongPosition = 0.0f;
    bool lastPlaying = false;

    float cycleCounter = -1.0f;
    bool oneShotDone = false;
    bool restartPending = true;

    // "KbTracking" on, as its record reads; refreshed when it is written.
    bool keyTracking = false;
    bool controlRate = false;
    bool sppHardFollow = false;
    bool swingOn = false;
    float swingAmount = 0.5f;

    int32_t rateInputMode = kNoRateInput;
    uint32_t rateInputIndex = 0;

protected:
    // The tempo of the context, and the beats per sample from it. Inlined
    // into its callers. Audio thread.
    void FollowTempo(const ProcessContext& context)
    {
        if (context.tempo != tempo)
        {
            tempo = context.tempo;
            beatsPerSample = tempo * minutesPerSample;
        }
    }
    // The part of a block before its steps: clears the triggers, follows the
    // transport and the song position and fills the rate buffer. Returns the
    // musical position of the first step; transportChanged tells whether the
    // transport started or stopped in this block. n > 0 frames in steps
    // steps of r frames each. Inlined into its callers. Audio thread.
    [[gnu::always_inline]] inline double BeginSteps(const ProcessContext& context, uint32_t n, uint32_t steps,
                                                    double r, bool& transportChanged);
    // Step i of a generator that is not synced: one-shot, loop or free
    // running on its own rate. Inlined into its callers. Audio thread.
    [[gnu::always_inline]] inline void StepUnsynced(uint32_t i, double incBase);

private:
    void DeclareGeneratorParameters();
    // Index into syncRates of a "RateSynced" value, clamped to the list.
    float SyncedRate(float stepValue) const;
    void InitialisePhases(double b0, double k, double r, bool transportChanged);
};

} // namespace Brenvik::dsp
