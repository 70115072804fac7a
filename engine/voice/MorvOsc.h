#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/RecordWriteTracker.h"
#include "engine/framework/UnitModule.h"
#include "engine/voice/Decimator.h"
#include "engine/voice/OscBatch.h"

namespace Brenvik::Processor
{

template <typename Vec> struct OscLanes;
template <typename Vec> struct PairLoops;

// The sound source of one voice: two band-limited oscillators (saw, pulse,
// triangle) with hard sync either way, exponential cross-modulation of the
// first by the second, a per-frame pitch envelope, unison and dispersion
// offsets, and a filtered white noise. The oscillators run at an integer
// multiple of the sample rate below 88.2 kHz and are decimated back.
class MorvOsc final : public dsp::RecordWriteTracker<dsp::UnitModule>
{
public:
    enum Param : uint32_t
    {
        KeyCV1,
        KeyCV2,
        Freq1,
        Freq2,
        PW,
        Saw1,
        Square1,
        Saw2,
        Square2,
        Level1,
        Level2,
        NoiseLevel,
        Sync,
        Fenv,
        Xmod,
        MasterTune,
        Detune2,
        Unison,
        UnisonSpread,
        UnisonNb,
        VoiceIndex,
        SyncRouting,
        Pitch1Dispersion,
        Pitch2Dispersion,
        PW1Dispersion,
        PW2Dispersion,
        PitchDispersionAmount,
        PWDispersionAmount,
    };

    enum Input : uint32_t
    {
        PitchMod1,
        PitchMod2,
        PWMod1,
        PWMod2,
        PitchEnvelope,
        MasterTuneMod,
        XmodMod,
        Detune2Mod,
        LevelMod1,
        LevelMod2,
        NoiseLevelMod,
        UnisonSpreadMod,
    };

    static constexpr uint32_t kInputCount = 12;

    static constexpr uint32_t kParameterCount = 28;
    static constexpr uint32_t kOutputCount = 3;
    static constexpr uint32_t kGeneratorSeedA = 0x67452301u;
    static constexpr uint32_t kGeneratorSeedB = 0xEFCDAB89u;

    explicit MorvOsc(std::string moduleName);

    // The two words of the random generator that all oscillators of one
    // owner share (start phases and noise). Until they are given, the
    // oscillator draws from words of its own.
    void SetGeneratorState(uint32_t* wordA, uint32_t* wordB);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread, like Process.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    bool Process(const dsp::ProcessContext& context) override;

    // While a batch is given, Process renders the noise and leaves the two
    // oscillators' sample loop to the batch when they run free (no hard
    // sync); null renders everything at once. Audio thread.
    void DeferTo(OscBatch* target) { batch = target; }

    int32_t OversamplingFactor() const { return oversampling; }

    // The two oscillators' phases in cycles, [0, 1); after OnReset the
    // random start phases. Setting them lets a partner copy start offset.
    float Phase1() const { return phase1; }
    float Phase2() const { return phase2; }
    void SetPhases(float first, float second)
    {
        phase1 = first;
        phase2 = second;
    }

    // The copy's unheard block (its oscillator outputs reach nothing): only
    // the noise runs, so the shared generator and the noise output move on
    // exactly as in a full block. Audio thread.
    void RenderUnheard(const dsp::ProcessContext& context);
    // The two oscillators' sample loop over a block (OscBatch::Block), hard
    // sync included: what a batch's lanes compute for the block. Audio
    // thread.
    void RenderOscillators(const OscBatch::Block& block);
    // Two voices' loops side by side, each pair in two lanes of the register
    // a lone pair steps in: what RenderOscillators computes for each block.
    // False, with nothing rendered, unless both run free (no hard sync,
    // cross-modulation or pitch envelope) at one rate. Audio thread.
    static bool RenderTwoPairs(const OscBatch::Block& a, const OscBatch::Block& b);

    // Takes the oscillators' running state (phases, smoothed widths and
    // levels, sync tracking, decimators) of other, which runs at the same
    // rate; parameters and noise stay this oscillator's own. Audio thread.
    void FollowState(const MorvOsc& other);

    // One value of the shared generator: the old first word, then the words
    // move on.
    int32_t Draw();
    // Moves the shared generator on by count draws. Audio thread.
    void SkipDraws(uint32_t count);

private:
    friend class OscBatch;
    template <typename Vec> friend struct OscLanes;
    template <typename Vec> friend struct PairLoops;

    struct Shape
    {
        bool saw = false;
        bool pulse = false;
        bool triangle = false;
        float width = 0.5f;
    };

    // What the block's targets take from the parameter records beyond the
    // targets themselves, copied when a write made the copies stale.
    struct Controls
    {
        float pitch1Dispersion = 0.0f;
        float pitch2Dispersion = 0.0f;
        bool unison = false;
        float unisonSpread = 0.0f;
        float stackSpan = 0.0f;
        // The voice's place in its stack, before the spread and the span.
        float stackPosition = 0.0f;
        float masterTune = 0.0f;
        float keyCV1 = 0.0f;
        float freq1 = 0.0f;
        float detune2 = 0.0f;
        float keyCV2 = 0.0f;
        float freq2 = 0.0f;
        float xmod = 0.0f;
        bool syncOn = false;
        bool oscillator1Master = true;
    };

    // Takes the controls anew, and the targets that are theirs alone, when
    // the copies are stale. Audio thread.
    const Controls& ReadControls();
    void ComputeTargets(const dsp::ProcessContext* context);
    // Sync on or off and its routing; switched off, the sync tracking starts
    // over.
    void UpdateSyncTargets();
    void ApplySyncTargets(bool sync, bool firstIsMaster);
    float Step(float increment1, float increment2, const Shape& shape1, const Shape& shape2, float& out2);
    float Corrections(float phase, float increment, const Shape& shape) const;
    float SlaveCorrections(float increment, const Shape& shape, float resetTime, float resetPhase) const;
    float NextNoise(float noiseMod);
    // The noise of a block whose oscillators the batch renders.
    void RenderBatchedNoise(float* outNoise, uint32_t frames, float noiseMod);

    float sampleRate = 0.0f;
    int32_t oversampling = 1;
    float oversamplingF = 1.0f;
    const DecimationRow* decimation = nullptr;
    float baseIncrement = 0.0f;
    float maxIncrement = 0.0f;
    float noiseAmplitude = 0.0f;
    float pwPole = 0.0f;
    float levelPole = 0.0f;
    float pitchEnvAmount = 0.0f;
    float noiseHpG = 0.0f;
    float noiseHpA1 = 0.0f;
    float noiseLpB0 = 0.0f;
    float noiseLpC1 = 0.0f;
    float noiseLpC2 = 0.0f;

    float pulseWidth1 = 0.5f;
    float pulseWidth2 = 0.5f;
    float level1 = 0.0f;
    float level2 = 0.0f;
    float noiseLevel = 0.0f;
    float phase1 = 0.0f;
    float phase2 = 0.0f;
    float lastResetPhase = 0.0f;
    float predictedResetPhase = 0.0f;
    float lastHalfSaw = 0.0f;
    // The two oscillators' decimation chains.
    DecimatorChain chains[2];
    float noiseHp[2] = {};
    float noiseLp[2] = {};

    // Whether the slave's last reset and the predicted one are known; a
    // reset seen without a prediction (sync just switched on) is measured.
    bool resetKnown = false;
    bool predictionKnown = false;

    // Targets of the current block.
    float increment1 = 0.0f;
    float increment2 = 0.0f;
    float xmodDepth = 0.0f;
    float pulseWidthTarget1 = 0.5f;
    float pulseWidthTarget2 = 0.5f;
    float levelTarget1 = 0.0f;
    float levelTarget2 = 0.0f;
    float noiseTarget = 0.0f;
    Shape shape1;
    Shape shape2;
    bool syncOn = false;
    bool oscillator1Master = true;

    uint32_t ownGenerator[2] = {kGeneratorSeedA, kGeneratorSeedB};
    uint32_t* generatorA = nullptr;
    uint32_t* generatorB = nullptr;
    OscBatch* batch = nullptr;
    Controls controls;
};

} // namespace Brenvik::Processor
