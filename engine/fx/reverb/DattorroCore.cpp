/*
 * Renders a plate reverb block by block: a mono input runs through a predelay and four all-passes
 * into two tank halves that feed each other, and fourteen taps of the tank form left and right.
 * OnSampleRateChanged sizes the lines, OnReset seeds smoothers and lengths, and PrepareProcess has
 * to take parameter changes before Process fills the control blocks and picks one of three tank
 * loops. These differ in how they read the lines and when they sum the taps. Zeros written to each
 * line are counted, so a silent tank can skip the work.
 */
#include "engine/fx/reverb/DattorroCore.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/framework/DspConstants.h"
#include "engine/fx/common/SmootherSetup.h"
#include "engine/fx/reverb/FastTrig.h"

namespace Brenvik::dsp
{

namespace
{

// 1 / 29761, the inverse of kDattorroReferenceRate, so the two have to change together. Multiplied
// by 48000 Hz it gives a length scale of 1.6128.
constexpr float kInverseReferenceRate = 3.360102e-5f;
constexpr float kMaxPredelaySeconds = 0.2f;
constexpr float kDecaySmoothingTime = 0.05f;
constexpr float kExcursionSmoothingTime = 0.05f;

// A record's position is its index in the Param enum, so both lists must keep the same order; a
// record inserted here alone would shift every later index into params and paramChanged.
std::vector<ModuleParam> MakeDattorroCoreParameters()
{
    std::vector<ModuleParam> records;
    records.emplace_back("Predelay", 4, false, 0.0f, kMaxPredelaySeconds, 3.0f, 0.5f);
    records.emplace_back("E_Id1");
    records.emplace_back("E_Id2");
    records.emplace_back("Decay", 1, false, 0.0f, 0.925f, 1.0f, 0.5f);
    records.emplace_back("E_Dd1");
    records.emplace_back("E_Dd2");
    records.emplace_back("Damping", 1, false, 0.0f, 1.0f, 1.0f, 0.5f);
    records.emplace_back("E_Excursion");
    records.emplace_back("E_MKFosc");
    records.emplace_back("E_MDFosc");
    records.emplace_back("E_Size", 1, false, 0.1f, 1.9f, 1.0f, 0.5f);
    records.emplace_back("SmoothTimeDelay");
    records.emplace_back("Freeze", 2u, 0.0f, 1.0f);
    records.emplace_back("InterpType", 5u, 0.0f, 1.0f);
    return records;
}

// n successive one-step values of a per-sample smoother.
void FillBlock(SmootherLPF& smoother, float* out, uint32_t count)
{
    // At rest the block is filled with one value, which lets RunPredelay recognise a constant
    // distance by comparing the first entry with the last.
    if (smoother.current == smoother.target)
    {
        std::fill(out, out + count, static_cast<float>(smoother.target));
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        out[i] = smoother.Next();
}

} // namespace

DattorroCore::DattorroCore(std::string moduleName)
    : UnitModule(std::move(moduleName), 6, 2, MakeDattorroCoreParameters())
{
    // SetParameterValue takes the plain value and SetParameter a normalized position, so the 0.5
    // given to kDecay below is a place in the range 0 to 0.925, not a gain of 0.5.
    SetParameterValue(kId1, 0.75f);
    SetParameterValue(kId2, 0.625f);
    SetParameterValue(kDd1, 0.7f);
    SetParameterValue(kDd2, 0.5f);
    SetParameterValue(kExcursion, 0.8f);
    SetParameterValue(kMKFosc, 1.0f);
    SetParameterValue(kMDFosc, 0.02f);
    SetParameterValue(kSmoothTimeDelay, 0.5f);
    SetParameter(kPredelay, 0.0001f);
    SetParameter(kDecay, 0.5f);
    SetParameter(kDamping, 0.0005f);
    SetParameterValue(kSize, 1.0f);

    const auto& tank = kDattorroTankLoopLengths;
    AM.reference = tank[0];
    A1.reference = tank[1];
    AP.reference = tank[2];
    A2.reference = tank[3];
    BM.reference = tank[4];
    B1.reference = tank[5];
    BP.reference = tank[6];
    B2.reference = tank[7];
    I1.reference = kDattorroDiffuserLengths[0];
    I2.reference = kDattorroDiffuserLengths[1];
    I3.reference = kDattorroDiffuserLengths[2];
    I4.reference = kDattorroDiffuserLengths[3];

    // The first seven entries feed the left output and the last seven the right; RunTank and
    // SumTapsAfterBlock rely on that split by index. Positions are at the reference rate, and
    // UpdateLengths fills the two zero fields from them.
    const Tap table[14] = {
        {266.0f, 1.0f, &A1.line, 0, 0.0f},   {2974.0f, 1.0f, &A1.line, 0, 0.0f},
        {1913.0f, -1.0f, &AP.line, 0, 0.0f}, {1996.0f, 1.0f, &A2.line, 0, 0.0f},
        {1990.0f, -1.0f, &B1.line, 0, 0.0f}, {187.0f, -1.0f, &BP.line, 0, 0.0f},
        {1066.0f, -1.0f, &B2.line, 0, 0.0f}, {353.0f, 1.0f, &B1.line, 0, 0.0f},
        {3627.0f, 1.0f, &B1.line, 0, 0.0f},  {1228.0f, -1.0f, &BP.line, 0, 0.0f},
        {2673.0f, 1.0f, &B2.line, 0, 0.0f},  {2111.0f, -1.0f, &A1.line, 0, 0.0f},
        {335.0f, -1.0f, &AP.line, 0, 0.0f},  {121.0f, -1.0f, &A2.line, 0, 0.0f},
    };
    std::copy(std::begin(table), std::end(table), taps);

    predelaySmoother.smoothingTime = 0.5f;
    decaySmoother.smoothingTime = kDecaySmoothingTime;
    sizeSmoother.smoothingTime = 0.5f;
    excursionSmoother.smoothingTime = kExcursionSmoothingTime;
}

// Makes room for the largest size at this rate, so a glide needs no new storage. Read lengths,
// smoother positions and zeroRuns are not updated here; OnReset does that and has to run before
// the next block.
void DattorroCore::OnSampleRateChanged(float sampleRate, uint32_t newBlockSize)
{
    silentFixedPoint = false;
    // Rates up to and including 10000 Hz are replaced by 29761 Hz, so all times and lengths below
    // must come from workingRate and not from sampleRate.
    workingRate = sampleRate <= 10000.0f ? kDattorroReferenceRate : sampleRate;
    rateRatio = workingRate * kInverseReferenceRate;
    blockSize = newBlockSize;
    sizeMin = params[kSize].minValue;
    sizeMax = params[kSize].maxValue;

    const float r = rateRatio;
    predelay.line.Resize(static_cast<int32_t>(kMaxPredelaySeconds * workingRate) + 5);
    // At 48000 Hz A1 gets trunc(4217 * 1.61285) = 6801, times 1.9 is 12921, plus 5 is 12926
    // samples. The largest size reads at 12922 and Lerp one further, so the spare samples cover
    // that neighbour and what truncation took off.
    for (TankDelay* delay : {&A1, &A2, &B1, &B2})
        delay->line.Resize(static_cast<int32_t>(std::trunc(delay->reference * r) * sizeMax) + 5);
    // Modulation pushes the reads of AM and BM beyond their plain length, so they need extra room:
    // at 48000 Hz a maximum of 1 gives 96 samples.
    const int32_t excursionRoom =
        2 * static_cast<int32_t>(0.001f * workingRate * params[kExcursion].maxValue);
    for (Allpass* ap : {&I1, &I2, &I3, &I4, &AM, &AP, &BM, &BP})
    {
        const bool modulated = ap == &AM || ap == &BM;
        ap->line.Resize(static_cast<int32_t>(ap->reference * r * sizeMax) + 5 +
                        (modulated ? excursionRoom : 0));
    }
    I1.g = I2.g = g1;
    I3.g = I4.g = g2;
    // AM and BM take d1 with its sign reversed, unlike the other all-passes. PrepareProcess
    // repeats the sign, and the two places must agree.
    AM.g = BM.g = -d1;
    AP.g = BP.g = d2;

    // The predelay and size times follow "SmoothTimeDelay"; they stay as set.
    ConfigureSmoother(predelaySmoother, predelaySmoother.smoothingTime, workingRate);
    ConfigureSmoother(decaySmoother, kDecaySmoothingTime, workingRate);
    ConfigureInterpolating(sizeSmoother, sizeSmoother.smoothingTime, workingRate, blockSize);
    ConfigureInterpolating(excursionSmoother, kExcursionSmoothingTime, workingRate, blockSize);

    // One allocation is cut into nine blocks that start length floats apart. FillOscillators uses
    // aligned SSE loads and stores on them, so the stride has to keep those blocks on 16-byte
    // boundaries.
    const uint32_t length = SizeBlockBuffers(work, blockSize, 9);
    float* base = work.data();
    float** blocks[9] = {&oscillatorA, &oscillatorB, &phaseBlockA,      &phaseBlockB,   &decayBlock,
                         &silentBlock, &predelayOut, &predelayDistance, &excursionBlock};
    for (uint32_t k = 0; k < 9; ++k)
        *blocks[k] = base == nullptr ? nullptr : base + static_cast<size_t>(k) * length;
}

// Splits each scaled length into whole samples and a fraction for the present size. At 48000 Hz
// and size 1, I1 gets 142 * 1.61285 = 229.02, so length 229 and fraction 0.02. Reads use the
// fraction only while the size glides.
void DattorroCore::UpdateLengths()
{
    const float g = rateRatio * size;
    for (Allpass* ap : {&I1, &I2, &I3, &I4, &AM, &AP, &BM, &BP})
    {
        // Never shorter than one sample, however small the size.
        const float v = std::max(ap->reference * g, 1.0f);
        ap->length = static_cast<int32_t>(v);
        ap->lengthF = static_cast<float>(ap->length);
        ap->fraction = v - ap->lengthF;
    }
    for (TankDelay* delay : {&A1, &A2, &B1, &B2})
    {
        // TankHalf reads at length - 1, which stays positive without a floor: A2, the shortest of
        // the four, still has 106 samples just above 10000 Hz at size 0.1.
        const float v = delay->reference * g;
        delay->length = static_cast<int32_t>(v);
        delay->fraction = v - static_cast<float>(delay->length);
    }
    for (Tap& tap : taps)
    {
        const float v = tap.reference * g;
        tap.position = static_cast<int32_t>(v);
        tap.fraction = v - static_cast<float>(tap.position);
    }
}

std::array<DelayLineBase<float>*, DattorroCore::kLineCount> DattorroCore::Lines()
{
    return {&predelay.line, &A1.line, &A2.line, &B1.line, &B2.line, &I1.line, &I2.line,
            &I3.line,       &I4.line, &AM.line, &AP.line, &BM.line, &BP.line};
}

bool DattorroCore::Silent() const
{
    const std::array<const DelayLineBase<float>*, kLineCount> lines = {
        &predelay.line, &A1.line, &A2.line, &B1.line, &B2.line, &I1.line, &I2.line,
        &I3.line,       &I4.line, &AM.line, &AP.line, &BM.line, &BP.line};
    for (uint32_t k = 0; k < kLineCount; ++k)
    {
        // A run at least as long as the line has overwritten every slot with +0; a shorter one may
        // leave older sound behind it.
        if (zeroRuns[k] < lines[k]->Size())
            return false;
    }
    // The bits are compared because -0.0f == 0.0f holds, while -0 does not count as silence here.
    return std::bit_cast<uint32_t>(dampingA) == 0u && std::bit_cast<uint32_t>(dampingB) == 0u;
}

bool DattorroCore::Settled() const
{
    return decaySmoother.current == decaySmoother.target &&
           predelaySmoother.current == predelaySmoother.target &&
           sizeSmoother.current == sizeSmoother.target && sizeSmoother.rampValue == sizeSmoother.target;
}

void DattorroCore::OnReset(bool /*hard*/)
{
    predelay.line.Reset();
    for (TankDelay* delay : {&A1, &A2, &B1, &B2})
        delay->line.Reset();
    for (Allpass* ap : {&I1, &I2, &I3, &I4, &AM, &AP, &BM, &BP})
        ap->line.Reset();
    dampingA = dampingB = 0.0f;
    const auto lines = Lines();
    // A cleared line counts as full of zeros at once, so Silent holds right after a reset and the
    // first silent block can already set silentFixedPoint.
    for (uint32_t k = 0; k < kLineCount; ++k)
        zeroRuns[k] = lines[k]->Size();
    silentFixedPoint = false;

    predelaySmoother.SetValue(params[kPredelay].GetValue() * workingRate);
    decaySmoother.SetValue(params[kDecay].GetValue());
    sizeSmoother.SetValue(std::clamp(params[kSize].GetValue(), sizeMin, sizeMax));
    excursionSmoother.SetValue(std::clamp(params[kExcursion].GetValue(), 0.0f, 1.0f) * 0.001f * workingRate);
    excursionSettled = false;
    phaseA = 0.0f;
    // Half B starts one radian ahead, so the two halves are not modulated in step.
    phaseB = 1.0f;

    sizeSmoother.Next();
    size = static_cast<float>(sizeSmoother.current);
    UpdateLengths();
    if (oscillatorA != nullptr)
    {
        // A freeze in the very first block takes its fixed offsets from these blocks; zero leaves
        // the modulated all-passes at their plain length.
        std::fill(oscillatorA, oscillatorA + blockSize, 0.0f);
        std::fill(oscillatorB, oscillatorB + blockSize, 0.0f);
    }
}

bool DattorroCore::PrepareProcess(const ProcessContext& /*context*/)
{
    // A change may alter the next block, so the silent shortcut is given up until Process has
    // proved it again.
    if (anyParamChanged)
        silentFixedPoint = false;
    if (paramChanged[kFreeze] != 0)
        frozen = params[kFreeze].GetNormalizedValue() > 0.5f;

    const bool excursionChanged = paramChanged[kExcursion] != 0;
    if (excursionChanged)
    {
        // Past 1 ms the modulated all-passes would read beyond their room.
        const float e = std::clamp(params[kExcursion].GetValue(), 0.0f, 1.0f) * 0.001f * workingRate;
        excursionSmoother.SetTarget(e);
        constantExcursion = e;
        excursionSettled = false;
    }
    // While the excursion moves, a block of values is made for FillOscillators. The first block
    // that finds the smoother on its target switches to the constant, and this branch then rests
    // until the parameter changes or a reset.
    if (excursionChanged || !excursionSettled)
    {
        if (excursionSmoother.target != excursionSmoother.current)
        {
            if (blockSize > 0)
                excursionSmoother.ProcessBlock(excursionBlock, blockSize);
        }
        else
        {
            excursionSettled = true;
            excursionSmoother.Next();
            constantExcursion = static_cast<float>(excursionSmoother.current);
        }
    }

    if (paramChanged[kMKFosc] != 0 || paramChanged[kMDFosc] != 0)
    {
        // Radians per sample: 1 Hz at 48000 Hz gives 0.000131. With kMDFosc at 0.02 half B runs at
        // 0.98 of that, so A makes 50 turns while B makes 49 and their distance keeps drifting.
        incrementA = params[kMKFosc].GetValue() * kTwoPi / workingRate;
        incrementB = (1.0f - params[kMDFosc].GetValue()) * incrementA;
    }
    // The value is kept in g1 as well as in the filters, because OnSampleRateChanged sets the
    // filters from it again. The same holds for g2, d1 and d2 below.
    if (paramChanged[kId1] != 0)
        g1 = I1.g = I2.g = params[kId1].GetValue();
    if (paramChanged[kId2] != 0)
        g2 = I3.g = I4.g = params[kId2].GetValue();
    if (paramChanged[kDd1] != 0)
    {
        d1 = params[kDd1].GetValue();
        AM.g = BM.g = -d1;
    }
    if (paramChanged[kDd2] != 0)
        d2 = AP.g = BP.g = params[kDd2].GetValue();
    if (paramChanged[kSmoothTimeDelay] != 0)
    {
        const float t = std::max(params[kSmoothTimeDelay].GetValue(), 1e-12f);
        predelaySmoother.smoothingTime = t;
        predelaySmoother.UpdateCoefficients();
        sizeSmoother.smoothingTime = t;
        sizeSmoother.UpdateCoefficients();
    }
    return true;
}

void DattorroCore::FillOscillators(uint32_t n)
{
    // An interpolated read averages two samples and loses treble on each pass; a whole offset
    // makes the fraction in Lerp zero. The phases are left alone, so the sines go on from there
    // when the freeze ends.
    if (frozen)
    {
        // Modulation stands still at whole-sample offsets, so the tank stays lossless.
        const float a = std::round(oscillatorA[n - 1]);
        const float b = std::round(oscillatorB[n - 1]);
        std::fill(oscillatorA, oscillatorA + n, a);
        std::fill(oscillatorB, oscillatorB + n, b);
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        phaseA += incrementA;
        phaseBlockA[i] = phaseA;
        phaseB += incrementB;
        phaseBlockB[i] = phaseB;
    }
    const __m128 constantDepth = _mm_set1_ps(constantExcursion);
    for (uint32_t i = 0; i + 4 <= n; i += 4)
    {
        const __m128 depth = excursionSettled ? constantDepth : _mm_load_ps(excursionBlock + i);
        _mm_store_ps(oscillatorA + i, _mm_mul_ps(FastTrig::Sin(_mm_load_ps(phaseBlockA + i)), depth));
        _mm_store_ps(oscillatorB + i, _mm_mul_ps(FastTrig::Sin(_mm_load_ps(phaseBlockB + i)), depth));
    }
    // Wrapping once a block keeps the phases small enough for float to resolve the tiny
    // increments. Within a block they may run past a full turn.
    phaseA = std::fmod(phaseA, kTwoPi);
    phaseB = std::fmod(phaseB, kTwoPi);
}

void DattorroCore::RunPredelay(const float* input, uint32_t n)
{
    DelayLineBase<float>& line = predelay.line;
    const float last = predelayDistance[blockSize - 1];
    if (predelaySmoother.current == predelaySmoother.target && predelayDistance[0] == last)
    {
        const int32_t D = static_cast<int32_t>(last);
        for (uint32_t i = 0; i < n; ++i)
        {
            // The read comes before the write, so Read(1) is the previous frame and a distance
            // below one has to take the input itself. A predelay of 0.1 s at 48000 Hz gives D =
            // 4800.
            predelayOut[i] = D < 1 ? input[i] : line.Read(D);
            line.Write(input[i]);
        }
        return;
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        const float d = predelayDistance[i];
        const int32_t D = static_cast<int32_t>(d);
        predelayOut[i] = D < 1 ? input[i] : Lerp<false>(line, D, d - static_cast<float>(D));
        line.Write(input[i]);
    }
}

// With g = 0.75 and an empty line, an input of 1 stores 1 and returns 0.75. After length samples
// the read gives 1, so -0.75 is stored and 1 - 0.5625 = 0.4375 returned. Reading after the write
// would shorten the delay by one sample.
template <bool kWritten> inline float DattorroCore::AllpassStep(Allpass& ap, float x, bool gliding)
{
    const float g = ap.g;
    const float v =
        gliding ? Lerp<kWritten>(ap.line, ap.length, ap.fraction) : ap.line.ReadAs<kWritten>(ap.length);
    const float w = x - g * v;
    ap.line.WriteAs<kWritten>(w);
    return g * w + v;
}

template <bool kWritten>
inline float DattorroCore::ModulatedAllpassStep(Allpass& ap, float x, float offset, bool gliding)
{
    const float g = ap.g;
    // The offset is usually fractional, so this read interpolates even when the size rests. Length
    // 108 with offset -47.25 gives d = 60.75: D is 60, blended 0.75 of the way to 61.
    const float d = ap.lengthF + (gliding ? ap.fraction : 0.0f) + offset;
    const int32_t D = static_cast<int32_t>(d);
    const float v =
        D < 1 ? ap.line.ReadAs<kWritten>(1) : Lerp<kWritten>(ap.line, D, d - static_cast<float>(D));
    const float w = x - g * v;
    ap.line.WriteAs<kWritten>(w);
    return g * w + v;
}

// The predelay is left out because RunPredelay does its reads without the kWritten shortcut.
bool DattorroCore::TankWrittenThrough() const
{
    for (const TankDelay* delay : {&A1, &A2, &B1, &B2})
        if (!delay->line.WrittenThrough())
            return false;
    for (const Allpass* ap : {&I1, &I2, &I3, &I4, &AM, &AP, &BM, &BP})
        if (!ap->line.WrittenThrough())
            return false;
    return true;
}

// One half of the figure eight, fed by the other half's last delay.
template <bool kWritten>
inline void DattorroCore::TankHalf(const TankDelay& feed, Allpass& modulated, float offset, TankDelay& first,
                                   float& damping, Allpass& diffuser, TankDelay& second, float in, float u,
                                   float a, bool gliding)
{
    // RunTank runs half A before half B, so B reads A2 after this sample's write while A reads B2
    // before its own. Swapping the two calls would change the delays in the loop.
    const float from = gliding ? Lerp<kWritten>(feed.line, feed.length - 1, feed.fraction)
                               : feed.line.ReadAs<kWritten>(feed.length - 1);
    const float m = ModulatedAllpassStep<kWritten>(modulated, u * from + in, offset, gliding);
    const float z = gliding ? Lerp<kWritten>(first.line, first.length, first.fraction)
                            : first.line.ReadAs<kWritten>(first.length);
    first.line.WriteAs<kWritten>(m);
    // One-pole low-pass: a = 0 passes z unchanged, and a larger a keeps more of the old state.
    // With a = 0.6, a state of 1 falls to 0.6 on a zero input.
    damping = a * damping + (1.0f - a) * z;
    second.line.WriteAs<kWritten>(AllpassStep<kWritten>(diffuser, damping, gliding));
}

// True when no write of the block reaches a sample any output tap reads in
// it, so the taps can be read after the block.
bool DattorroCore::TapsOutlastBlock(uint32_t n) const
{
    // At 48000 Hz and size 1 the furthest tap, 3627, lies at 5849 in a line of about 13650
    // samples, so a block of 64 passes and one of 16384 does not. The 64-bit sum avoids mixing
    // signed and unsigned 32-bit values.
    for (const Tap& tap : taps)
        if (tap.position < 1 || static_cast<int64_t>(tap.position) + n > tap.line->Size())
            return false;
    return true;
}

// Sample i of a block of n read a tap at distance p from the line as it was
// then; after the block the same sample lies n - 1 - i further back. The taps
// are added in the order the tank loop adds them.
void DattorroCore::SumTapsAfterBlock(uint32_t n, float* outLeft, float* outRight) const
{
    std::fill(outLeft, outLeft + n, 0.0f);
    std::fill(outRight, outRight + n, 0.0f);
    for (uint32_t t = 0; t < 14; ++t)
    {
        const Tap& tap = taps[t];
        float* out = t < 7 ? outLeft : outRight;
        const float sign = tap.sign;
        const float* data = tap.line->storage.data();
        const int32_t length = tap.line->Size();
        // With writeIndex 100, position 354 and n 64 this is 100 - 354 - 64 + 1 = -317, brought
        // back by one line length. One addition is enough, since TapsOutlastBlock has checked that
        // position + n fits in the line.
        int32_t start = tap.line->writeIndex - tap.position - static_cast<int32_t>(n) + 1;
        if (start < 0)
            start += length;
        const uint32_t first = std::min(n, static_cast<uint32_t>(length - start));
        const float* segment = data + start;
        for (uint32_t i = 0; i < first; ++i)
            out[i] += sign * segment[i];
        for (uint32_t i = first; i < n; ++i)
            out[i] += sign * data[i - first];
    }
}

// kWritten runs only on blocks that start settled in size, which then stays
// for the block, with every line written through; kTapsAfter leaves the
// output taps to SumTapsAfterBlock.
template <bool kWritten, bool kTapsAfter>
void DattorroCore::RunTank(uint32_t n, float a, float* outLeft, float* outRight)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        // Tested for every sample, because the glide can reach its target inside a block; from
        // then on the reads fall on whole samples.
        const bool gliding = !kWritten && sizeSmoother.target != sizeSmoother.current;
        if (gliding)
        {
            const float next = sizeSmoother.Next();
            if (next != size)
            {
                size = next;
                UpdateLengths();
            }
        }

        float x = predelayOut[i];
        x = AllpassStep<kWritten>(I1, x, gliding);
        x = AllpassStep<kWritten>(I2, x, gliding);
        x = AllpassStep<kWritten>(I3, x, gliding);
        const float J = AllpassStep<kWritten>(I4, x, gliding);
        const float u = decayBlock[i];

        // Both halves take the same J, and each applies u to what the other sends, so a trip round
        // the whole loop is scaled by u twice: 0.5 leaves a quarter.
        TankHalf<kWritten>(B2, AM, oscillatorA[i], A1, dampingA, AP, A2, J, u, a, gliding);
        TankHalf<kWritten>(A2, BM, oscillatorB[i], B1, dampingB, BP, B2, J, u, a, gliding);

        if constexpr (kTapsAfter)
            continue;
        float sums[2] = {0.0f, 0.0f};
        for (uint32_t t = 0; t < 14; ++t)
        {
            const Tap& tap = taps[t];
            const float value = gliding ? Lerp<kWritten>(*tap.line, tap.position, tap.fraction)
                                        : tap.line->ReadAs<kWritten>(tap.position);
            sums[t / 7] += tap.sign * value;
        }
        outLeft[i] = sums[0];
        outRight[i] = sums[1];
    }
}

bool DattorroCore::Process(const ProcessContext& context)
{
    // Work blocks hold one block; a longer context is not rendered past it.
    const uint32_t n = std::min(context.frameCount, blockSize);
    // The frozen branch of FillOscillators reads entry n - 1, so it must not be called for an
    // empty block.
    if (n > 0)
        FillOscillators(n);

    const float* tankInput = silentBlock;
    float decayTarget = 1.0f;
    float a = 0.0f;
    if (!frozen)
    {
        if (context.inputCount > 0 && context.inputs[0] != nullptr)
            tankInput = context.inputs[0];
        decayTarget = params[kDecay].GetModulatedValue(context, 1);
        const float delta = params[kDamping].GetModulatedValue(context, 4);
        // Fits the damping to the rate. At rateRatio 1 a equals delta; at 48000 Hz a delta of 0.5
        // becomes 1 - 0.5 / (0.5 + 0.8064) = 0.617, which keeps more state per sample because the
        // samples lie closer together.
        a = 1.0f - (1.0f - delta) / ((1.0f - delta) + delta * rateRatio);
    }
    decaySmoother.SetTarget(decayTarget);
    predelaySmoother.SetTarget(params[kPredelay].GetModulatedValue(context, 3) * workingRate);
    if (blockSize > 0)
    {
        // The smoothers advance by a whole block even when n is smaller, and RunPredelay looks at
        // the last entry of the full block.
        FillBlock(decaySmoother, decayBlock, blockSize);
        FillBlock(predelaySmoother, predelayDistance, blockSize);
    }

    float z = params[kSize].GetModulatedValue(context, 2);
    if (context.inputCount >= 6)
    {
        // The offset is taken once a block, from its first sample: a value of 5 adds 0.5 to the
        // size.
        if (const float* offset = context.ActiveInput(5))
            z += 0.1f * offset[0];
    }
    // Sizes past the range would read beyond the lines' room.
    sizeSmoother.SetTarget(std::clamp(z, sizeMin, sizeMax));
    if (n == 0)
        return true;

    float* outLeft = context.outputs[0];
    float* outRight = context.outputs[1];
    // Silence into a silent tank, nothing moving: the block is the last one
    // again. Every line takes its +0 samples; the oscillators moved on above.
    const bool silentInput =
        std::all_of(tankInput, tankInput + n, [](float x) { return std::bit_cast<uint32_t>(x) == 0u; });
    const auto lines = Lines();
    // Modulation can move the damping without a parameter change, so a is compared too; Settled
    // covers decay, predelay and size.
    if (silentInput && silentFixedPoint && a == silentDamping && Settled())
    {
        for (uint32_t k = 0; k < kLineCount; ++k)
        {
            lines[k]->PassSilence(n);
            zeroRuns[k] += n;
        }
        std::fill(outLeft, outLeft + n, 0.0f);
        std::fill(outRight, outRight + n, 0.0f);
        return true;
    }
    // Has to be taken before RunPredelay and RunTank write into the lines.
    const bool startedSilent = silentInput && Silent();

    RunPredelay(tankInput, n);

    // Summing the taps afterwards needs two separate outputs: SumTapsAfterBlock adds into both, so
    // a shared buffer would hold left plus right, while the per-sample loop leaves the right
    // output in it.
    if (sizeSmoother.target != sizeSmoother.current || !TankWrittenThrough())
        RunTank<false, false>(n, a, outLeft, outRight);
    else if (outLeft == outRight || !TapsOutlastBlock(n))
        RunTank<true, false>(n, a, outLeft, outRight);
    else
    {
        RunTank<true, true>(n, a, outLeft, outRight);
        SumTapsAfterBlock(n, outLeft, outRight);
    }

    // Each line takes one sample a frame: after silence in, its newest n
    // tell whether it holds nothing else.
    for (uint32_t k = 0; k < kLineCount; ++k)
        zeroRuns[k] = silentInput ? lines[k]->ZeroRun(zeroRuns[k], n) : 0;
    const auto silence = [n](const float* out)
    { return std::all_of(out, out + n, [](float x) { return std::bit_cast<uint32_t>(x) == 0u; }); };
    silentFixedPoint = startedSilent && Silent() && silence(outLeft) && silence(outRight) && Settled();
    silentDamping = a;
    return true;
}

} // namespace Brenvik::dsp
