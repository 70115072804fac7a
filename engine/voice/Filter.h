#pragma once

#include <cstdint>
#include <string>

#include "engine/framework/RecordWriteTracker.h"
#include "engine/framework/UnitModule.h"
#include "engine/voice/DcBlocker.h"
#include "engine/voice/Decimator.h"
#include "engine/voice/FilterTwoPole.h"

namespace Brenvik::Processor
{

class FilterBatch;
template <typename Vec> struct FilterLanes;

// The four-pole circuit's last stage rests at 6.9135985 V, this far below
// its 7.5 V bias: its swing plus this is its deviation from rest.
inline constexpr float kFourPoleRestDrop = 7.5f - 6.9135985f;

// The voice filter: a component-level model of an analogue filter with a
// four-pole low-pass mode and a two-pole mode, driven by an exponential
// control current. Three audio inputs are mixed through fixed conductances
// into an input current; the circuit runs at the oscillator's oversampling
// factor with zero-stuffing interpolation and the same decimation filter.
class Filter final : public dsp::RecordWriteTracker<dsp::UnitModule>
{
public:
    enum Param : uint32_t
    {
        Freq,
        Res,
        FourPoleMode,
        KeyTrack,
        KeyCV,
        OptimLevel,
        CutoffDispersion,
        ResonanceDispersion,
        CutoffDispersionAmount,
        ResonanceDispersionAmount,
    };

    enum Input : uint32_t
    {
        AudioC,
        AudioB,
        CutoffOffset,
        ResonanceOffset,
        CutoffEnvelope,
        AudioA,
    };

    static constexpr uint32_t kInputCount = 6;

    static constexpr uint32_t kParameterCount = 10;
    static constexpr uint32_t kOutputCount = 1;

    explicit Filter(std::string moduleName);

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread, like Process.
    bool PrepareProcess(const dsp::ProcessContext& context) override;
    bool Process(const dsp::ProcessContext& context) override;

    // While a batch is given, Process prepares the block and leaves its
    // sample loop to the batch, which runs it beside other filters' loops;
    // null renders at once. Audio thread.
    void DeferTo(FilterBatch* target) { batch = target; }

    // Takes the circuit's running state (smoothed cutoff and resonance, poles,
    // interpolation and decimation) of other, which runs at the same rate in
    // the same mode; parameters stay this filter's own. A mode change still
    // waiting here was already applied to other's state. Audio thread.
    void FollowState(const Filter& other);

    int32_t OversamplingFactor() const { return oversampling; }
    int64_t Accuracy() const { return accuracy; }

    // Sample-rate coefficients, readable for checks against the circuit values.
    struct Coefficients
    {
        float pc = 0, pr = 0, gin = 0, pdc = 0, e4 = 0, e2 = 0;
        float o1 = 0, o2 = 0, o3 = 0, o4 = 0;
        TwoPoleCoefficients twoPole;
    };
    const Coefficients& GetCoefficients() const { return k; }

private:
    friend class FilterBatch;
    template <typename Vec> friend struct FilterLanes;

    static constexpr float kStageOffsets[4] = {76.45f, 76.41717f, 76.45325f, 76.4136f};

    struct FourPoleControl
    {
        float alpha, beta, gamma, delta;
        float offsets[4];
        float rho;
        // The stages' saturator arguments, folded: stage 0 takes
        // (kin x + gamma6 b + sixths[0]) - kin fb, each later stage
        // (coupling + gamma6 b + sixths[i]) + bd s of the stage before.
        float kin, gamma6, bd, coupling;
        float sixths[4];
    };

    // What a block takes from the parameter records, copied when a write
    // made the copies stale.
    struct Controls
    {
        float cutoffDispersion = 0.0f;
        float resonanceDispersion = 0.0f;
        float freq = 0.0f;
        float res = 0.0f;
        float keyTerm = 0.0f;
        bool fourPole = false;
    };

    // Audio thread.
    const Controls& ReadControls();
    bool FourPoleSelected();
    FourPoleControl MakeFourPoleControl(float env, float keyTerm) const;
    TwoPoleControl MakeTwoPoleControl(float env, float keyTerm) const;
    // The two-pole circuit at its operating point: settled once per
    // resonance, accuracy and rate, since every note start comes back here.
    void RestTwoPole();
    template <int Level> float FourPoleStep(const FourPoleControl& control, float input);
    template <int Level, bool FourPole>
    void Render(const dsp::ProcessContext& context, float cutoffTarget, float resonanceTarget, float keyTerm);

    int32_t oversampling = 1;
    float oversamplingF = 1.0f;
    const DecimationRow* decimation = nullptr;
    Coefficients k;
    float cutoffSmoothed = 0.0f;
    float resonanceSmoothed = 0.0f;
    DcBlocker<float> dcTwoPole;
    DcBlocker<float> dcFourPole;
    float stageA[4] = {};
    float stageB[4] = {};
    float network1 = 0.0f;
    float network2 = 0.0f;
    float feedback = 0.0f;
    TwoPoleCore twoPole;
    struct SettledTwoPole
    {
        TwoPoleCore core;
        float rest = 0.0f;
        float resonance = 0.0f;
        int64_t level = 0;
        bool valid = false;
    } settledTwoPole;
    DecimatorChain interpolation;
    DecimatorChain decimationChain;
    int64_t accuracy = kFilterAccuracyFine;
    bool below144k = false;
    FilterBatch* batch = nullptr;
    Controls controls;
};

} // namespace Brenvik::Processor
