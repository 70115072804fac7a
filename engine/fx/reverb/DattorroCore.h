#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/SmootherInterpLPF.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/framework/UnitModule.h"
#include "engine/fx/delay/DelayLineBase.h"

namespace Brenvik::dsp
{

// Lengths of the published network are stated at this rate.
inline constexpr float kDattorroReferenceRate = 29761.0f;
// Those lengths: the four input diffusers, then one loop of the tank (each
// half's modulated all-pass, delay, all-pass and delay), which passes the
// decay gain twice.
inline constexpr std::array<float, 4> kDattorroDiffuserLengths = {142.0f, 407.0f, 379.0f, 277.0f};
inline constexpr std::array<float, 8> kDattorroTankLoopLengths = {908.0f, 4217.0f, 2656.0f, 3163.0f,
                                                                  672.0f, 4453.0f, 1800.0f, 3720.0f};

// Plate reverb tank in the figure-eight topology of Dattorro (1997): a mono
// input through a predelay and four diffusing all-passes into two
// cross-coupled halves (modulated all-pass, delay, damping low-pass, all-pass,
// delay); each output sums seven taps of the tank. Lengths are given at
// 29761 Hz and scaled by the rate and by a size that glides with
// interpolated reads and settles on whole-sample reads. Freeze holds the
// tail without loss. Input 0 is audio; inputs 1 to 5 modulate "Decay",
// "E_Size", "Predelay", "Damping" and add to the size. Outputs are the wet
// left and right signals only.
class DattorroCore : public UnitModule
{
public:
    // The parent addresses the first 13 records; "InterpType" is reachable
    // only on the core itself and changes nothing.
    static constexpr uint32_t kParameterCount = 13;
    static constexpr uint32_t kRecordCount = 14;

    enum Param : uint32_t
    {
        kPredelay = 0,
        kId1,
        kId2,
        kDecay,
        kDd1,
        kDd2,
        kDamping,
        kExcursion,
        kMKFosc,
        kMDFosc,
        kSize,
        kSmoothTimeDelay,
        kFreeze,
        kInterpType,
    };

    explicit DattorroCore(std::string moduleName = "");
    // The output taps point into the core's own lines.
    DattorroCore(const DattorroCore&) = delete;
    DattorroCore& operator=(const DattorroCore&) = delete;

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    void OnReset(bool hard) override;
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) override;
    // Audio thread.
    bool Process(const ProcessContext& context) override;

    float WorkingRate() const { return workingRate; }
    float Size() const { return size; }
    bool Frozen() const { return frozen; }
    // The tank holds only silence, and silent input leaves it so: such blocks
    // take no work.
    bool HoldsSilence() const { return silentFixedPoint; }

private:
    struct Allpass
    {
        DelayLineBase<float> line;
        float reference = 0.0f;
        float g = 0.0f;
        int32_t length = 1;
        float lengthF = 1.0f;
        float fraction = 0.0f;
    };

    struct TankDelay
    {
        DelayLineBase<float> line;
        float reference = 0.0f;
        int32_t length = 0;
        float fraction = 0.0f;
    };

    struct Tap
    {
        float reference;
        float sign;
        const DelayLineBase<float>* line;
        int32_t position;
        float fraction;
    };

    void UpdateLengths();
    // The core's lines, in one order for the silence bookkeeping.
    static constexpr uint32_t kLineCount = 13;
    std::array<DelayLineBase<float>*, kLineCount> Lines();
    // Every line holds only +0 and so do both damping states.
    bool Silent() const;
    // The smoothers stand on the targets this block gave them.
    bool Settled() const;
    void FillOscillators(uint32_t n);
    void RunPredelay(const float* input, uint32_t n);
    // Per-sample steps of the tank, inlined into its loop. Written: every
    // line of the tank is written through, so reads skip the silence test.
    template <bool kWritten>
    [[gnu::always_inline]] static float Lerp(const DelayLineBase<float>& line, int32_t k, float f)
    {
        const float a = line.ReadAs<kWritten>(k);
        return a + f * (line.ReadAs<kWritten>(k + 1) - a);
    }

    template <bool kWritten> [[gnu::always_inline]] float AllpassStep(Allpass& ap, float x, bool gliding);
    template <bool kWritten>
    [[gnu::always_inline]] float ModulatedAllpassStep(Allpass& ap, float x, float offset, bool gliding);
    template <bool kWritten>
    [[gnu::always_inline]] void TankHalf(const TankDelay& feed, Allpass& modulated, float offset,
                                         TankDelay& first, float& damping, Allpass& diffuser,
                                         TankDelay& second, float in, float u, float a, bool gliding);
    bool TankWrittenThrough() const;
    bool TapsOutlastBlock(uint32_t n) const;
    void SumTapsAfterBlock(uint32_t n, float* outLeft, float* outRight) const;
    template <bool kWritten, bool kTapsAfter>
    void RunTank(uint32_t n, float a, float* outLeft, float* outRight);

    TankDelay predelay;
    TankDelay A1, A2, B1, B2;
    Allpass I1, I2, I3, I4, AM, AP, BM, BP;
    Tap taps[14];
    float dampingA = 0.0f;
    float dampingB = 0.0f;
    float workingRate = 29761.0f;
    float rateRatio = 1.0f;
    float g1 = 0.75f, g2 = 0.625f, d1 = 0.7f, d2 = 0.5f;
    float constantExcursion = 16.0f;
    bool frozen = false;
    float size = 1.0f;
    float incrementA = 0.0f;
    float incrementB = 0.0f;
    float phaseA = 0.0f;
    float phaseB = 1.0f;
    SmootherLPF predelaySmoother;
    SmootherLPF decaySmoother;
    SmootherInterpLPF sizeSmoother;
    SmootherInterpLPF excursionSmoother;
    AlignedFloats work;
    float* oscillatorA = nullptr;
    float* oscillatorB = nullptr;
    float* phaseBlockA = nullptr;
    float* phaseBlockB = nullptr;
    float* decayBlock = nullptr;
    float* silentBlock = nullptr;
    float* predelayOut = nullptr;
    float* predelayDistance = nullptr;
    float* excursionBlock = nullptr;
    uint32_t blockSize = 0;
    float sizeMin = 0.1f;
    float sizeMax = 1.9f;
    bool excursionSettled = false;
    // Consecutive writes of +0 into each line (Lines) since its last other
    // write; its length after a reset.
    std::array<int64_t, kLineCount> zeroRuns{};
    // The last block started and ended silent (Silent) on silent input with
    // its smoothers settled and wrote silence, with this damping: the next
    // block is the same while its input is silent and nothing moves.
    bool silentFixedPoint = false;
    float silentDamping = 0.0f;
};

} // namespace Brenvik::dsp
