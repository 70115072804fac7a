#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/UnitModule.h"
#include "engine/fx/common/EffectBuffers.h"

namespace Brenvik::dsp
{

// The low-frequency oscillator inside the chorus and the phaser: a free-running
// generator (rate in Hertz, or a tempo-synced length locked to the song
// position while the host plays) that renders sine, triangle, sawtooth down
// and up, square or sample-and-hold on one or two channels, the second one
// phase-shifted by the stereo spread.
//
// It declares the 25 parameters of the engine's generator LFO in the same
// order, so owners address them by the same indexes. What the effects never
// use is declared but not read: the generator always free-runs (its "Mode",
// "GateIn", key tracking and "Swing" are ignored) and its output is neither
// smoothed nor faded in.
//
// Inputs: 0 rate modulation (per block), 1 "Amp", 2 "PhaseInit". Outputs 0
// and 1, one value per step: one step per block with "ControlRate" on, else
// one per sample.
class EffectLFO : public UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 25;

    enum Param : uint32_t
    {
        kMode,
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
        kWaveform,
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
        kSine,
        kTriangle,
        kSawDown,
        kSawUp,
        kSquare,
        kSampleAndHold,
    };

    // seed 0 seeds the sample-and-hold from the clock.
    explicit EffectLFO(std::string moduleName, uint32_t seed = 0);

    // Gives the generator its own tempo-sync list (lengths in whole notes)
    // and rebuilds the combined list from allRatesBase, or from rates when
    // that is empty. Not for the audio thread.
    void SetSyncRates(const std::vector<float>& rates, const std::vector<float>& allRatesBase);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    bool PrepareProcess(const ProcessContext& context) override;
    bool Process(const ProcessContext& context) override;

    // The next cycle starts on "PhaseInit" with a trigger. Audio thread.
    void Restart();
    void Seed(uint32_t seed);

    std::vector<float> syncRates;
    std::vector<float> allRates;

    float sampleRate = 0.0f;
    uint32_t maxBlockSize = 0;
    float tempo = 1.0f;
    double minutesPerSample = 0.0;
    double beatsPerSample = 0.0;

    bool synced = false;
    float syncMultiplier = 1.0f;
    float currentRate = 0.0f;
    float prevStepRate = 0.0f;
    double phaseInit = 0.0;
    double freePhase = 0.0;
    double syncPhase = 0.0;
    double beatPosition = 0.0;
    double beatReference = 0.0;
    float lastSongPosition = 0.0f;
    bool lastPlaying = false;
    float cycleCounter = -1.0f;
    bool restartPending = true;
    bool controlRate = false;
    bool sppHardFollow = false;

    int32_t waveform = kSine;
    uint32_t channelCount = 1;
    int32_t snhStereoMode = 0;
    bool unipolar = false;
    std::array<float, 2> snhValue = {0.0f, 0.0f};
    float snhPrevLeft = 0.0f;
    float snhLastPhase = 0.0f;
    bool snhHeld = false;
    uint32_t randomState = 1;

private:
    float NextRandom();
    float BlockRate(const ProcessContext& context);
    void Render(const ProcessContext& context, uint32_t steps);

    EffectFloats buffers;
    uint32_t bufferLength = 0;
    float* phaseBuffer = nullptr;
    float* triggerBuffer = nullptr;
};

} // namespace Brenvik::dsp
