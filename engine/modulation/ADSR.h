#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/UnitModule.h"

namespace Brenvik::dsp
{

// Attack-decay-sustain-release envelope between 0 and 1, one value per
// sample or, in control-rate mode, one per block. Each of the three moving
// segments has its own curvature k: the segment follows
// (e^(k p) - 1) / (e^k - 1) over its progress p, a straight line for k = 0.
// Inputs 0 to 6 modulate parameters 0 to 6 once per block.
class ADSR : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 14;

    enum Param : uint32_t
    {
        kAttack = 0,
        kAttackCurve,
        kDecay,
        kDecayCurve,
        kSustain,
        kRelease,
        kReleaseCurve,
        kReleaseLink,
        kADRMode,
        kHardRetrig,
        kGateIn,
        kControlRate,
        kOutState,
        kOutStatePhase,
    };

    enum Stage : int32_t
    {
        Idle = 0,
        Attack,
        Decay,
        Sustain,
        Release,
    };

    explicit ADSR(std::string moduleName);

    // Every write may move the segment times and curves.
    bool SetParameter(uint32_t index, float normalizedValue) override;
    bool SetParameterValue(uint32_t index, float realValue) override;
    void ChangeParameterMapping(uint32_t index, const MappingChange& change) override;

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    bool Process(const ProcessContext& context) override;

    // Progress per step of a segment lasting the given seconds.
    virtual float AttackIncrement(float seconds);
    virtual float DecayIncrement(float seconds);
    // Fills sustainBuffer with frameCount smoothed sustain levels. Audio thread.
    void UpdateSustain(uint32_t frameCount, float sustain);
    virtual float ReleaseIncrement(float seconds);
    // The segments' levels at the current progress; the block loop computes
    // four steps at a time in the same arithmetic, so these stay final.
    float AttackLevel();
    // The attack progress at which the attack curve gives the current level.
    virtual float AttackProgressFromLevel();
    float DecayLevel(float sustain);
    float ReleaseLevel(float startLevel);

    // The increments from the unmodulated times.
    void UpdateTimeIncrements();

    // Audio thread. Whether this block would hold the envelope where it is
    // and write one value throughout (HeldLevel), changing nothing that a
    // later block reads: idle at level 0, or in a sustain on its settled
    // level, nothing written since the last block, a value per sample (not
    // control rate), and the sustain smoother settled on the block's
    // sustain. The increments its PrepareProcess would compute are taken
    // anew by the next one. Changes nothing.
    bool Holding(const ProcessContext& context);
    // The value a holding block writes.
    float HeldLevel() const { return stage == Sustain ? level : 0.0f; }
    // Audio thread. Stands for a holding block's PrepareProcess and Process,
    // its output aside.
    void SkipHeldBlock(uint32_t frames);

    int32_t stage = Idle;
    float progress = 0.0f;
    float level = 0.0f;
    // Start level of a release: the last attack, decay or sustain output.
    float segmentLevel = 0.0f;

    float attackIncrement = 0.0f;
    float decayIncrement = 0.0f;
    float releaseIncrement = 0.0f;

    float attackCurve = 0.0f;
    float attackNorm = 0.0f;
    float decayCurve = 0.0f;
    float decayNorm = 0.0f;
    float releaseCurve = 0.0f;
    float releaseNorm = 0.0f;

    // The last block wrote one value throughout: a sustain whose smoother
    // had settled. Cleared by every PrepareProcess.
    bool constantOutput = false;

    bool adrMode = false;
    bool hardRetrig = true;
    bool controlRate = false;
    uint32_t stepCount = 0;

    float sampleRate = 0.0f;

    SmootherInterpLPF sustainSmoother;
    std::vector<float> sustainBuffer;

private:
    // The block's steps from index first on, in the current stage; returns
    // the index of the first step not written.
    uint32_t RunStage(float* out, uint32_t first, uint32_t count);
    void WriteStateOutputs();
    // Whether a live input modulates a segment time or curve this block.
    bool TimesModulated(const ProcessContext& context) const;
    void ComputeTimes(const ProcessContext& context);

    // The times and curves as last computed, before any control-rate
    // scaling; they hold while timesKnown (no write, reset or modulation
    // since) and the sample rate is the one they were computed at.
    struct Times
    {
        float attackIncrement = 0.0f;
        float attackCurve = 0.0f;
        float attackNorm = 0.0f;
        float decayIncrement = 0.0f;
        float decayCurve = 0.0f;
        float decayNorm = 0.0f;
        float releaseIncrement = 0.0f;
        float releaseCurve = 0.0f;
        float releaseNorm = 0.0f;
    };
    Times times;
    bool timesKnown = false;
    float timesSampleRate = 0.0f;
};

} // namespace Brenvik::dsp
