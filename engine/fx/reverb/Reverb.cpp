/*
 * Runs the plate core inside a band-limiting and mixing stage. For each block, PrepareProcess
 * brings the gain and filter coefficients up to date, then Process filters the input, runs the
 * core on the mono sum and writes the mix. Process relies on what earlier calls leave behind:
 * scratch blocks and smoother setup from OnSampleRateChanged, coefficients and gain from
 * PrepareProcess. Gain and coefficients are fixed within a block, while mix and width can move
 * from sample to sample.
 */
#include "engine/fx/reverb/Reverb.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/framework/DspConstants.h"
#include "engine/fx/common/SmootherSetup.h"
#include "engine/fx/reverb/FastTrig.h"

namespace Brenvik::dsp
{

namespace
{

constexpr float kHalfPi = 1.5707964f;
// The core's tail is about 11 dB hotter than the dry input.
constexpr float kWetLevel = 0.26801017f;
constexpr float kMixSmoothingTime = 0.002f;
// The low-pass tangent must stay below pi/2, or the filter turns unstable
// at rates where the top band edge lies past the Nyquist frequency.
constexpr float kHighestEdgeRatio = 0.49f;

// The order must follow Reverb::Param, because Own turns an index into a position in this list:
// kWet is the third entry, extraParams[2]. The filter edges are clamped to the limits given here.
std::vector<ModuleParam> MakeReverbParameters()
{
    std::vector<ModuleParam> records;
    records.emplace_back("LPBandWith", 4, false, 100.0f, 20000.0f, 6.0f, 0.5f);
    records.emplace_back("HPBandWith", 4, false, 30.0f, 10000.0f, 6.0f, 0.5f);
    records.emplace_back("Wet", 1, false, 0.0f, 1.0f, 1.0f, 0.5f);
    records.emplace_back("OutputGain", 1, false, -20.0f, 20.0f, 1.0f, 0.5f);
    records.emplace_back("MSMix", 1, false, 0.0f, 0.5f, 1.0f, 0.5f);
    return records;
}

} // namespace

Reverb::Reverb(std::string moduleName)
    : ModuleContainer(std::move(moduleName), 11, 2, MakeReverbParameters(), "")
{
    wetSmoother.smoothingTime = kMixSmoothingTime;
    widthSmoother.smoothingTime = kMixSmoothingTime;
    gainSmoother.smoothingTime = kMixSmoothingTime;

    // SetParameterValue takes real units, here 0 dB, while SetParameter takes a normalized
    // position: 0.9995 and 0.0005 put the band edges close to 20 kHz and 30 Hz.
    SetParameterValue(kOutputGain, 0.0f);
    SetParameter(kLPBandWith, 0.9995f);
    SetParameter(kHPBandWith, 0.0005f);
    SetParameter(kWet, 0.5f);
    SetParameterValue(kMSMix, 0.5f);
}

// Bilinear one-pole low-pass, prewarped through the tangent. An edge at a quarter of the rate
// gives k = 1, hence lpB0 = lpB1 = 0.5 and lpA1 = 0. The gain at DC is 1 for any edge.
void Reverb::ComputeLowPass()
{
    const ModuleParam& record = Own(kLPBandWith);
    // At 32 kHz the cap is 0.49 * 32000 = 15680 Hz, so it overrides the default edge near 20 kHz.
    const float edge =
        std::min(std::clamp(lpFrequency, record.minValue, record.maxValue), kHighestEdgeRatio * workingRate);
    const float k = std::tan(edge * kPi / workingRate);
    lpB0 = lpB1 = 1.0f / (1.0f + 1.0f / k);
    lpA1 = lpB0 * (1.0f - 1.0f / k);
}

void Reverb::ComputeHighPass()
{
    // The edge goes in without prewarping, so it lies somewhat below the
    // nominal frequency at the top of the range.
    const ModuleParam& record = Own(kHPBandWith);
    const float edge = std::clamp(hpFrequency, record.minValue, record.maxValue);
    // hpB1 = -hpB0 removes DC completely. For every positive q, hpA1 lies between -1 and 1, so
    // this edge needs no cap tied to the rate.
    const float q = workingRate / (kPi * edge);
    const float c = 1.0f / (q + 1.0f);
    hpB0 = c * q;
    hpB1 = -(c * q);
    hpA1 = (1.0f - q) * c;
}

void Reverb::OnSampleRateChanged(float sampleRate, uint32_t newBlockSize)
{
    workingRate = sampleRate <= 0.0f ? kDattorroReferenceRate : sampleRate;
    blockSize = newBlockSize;
    ConfigureInterpolating(wetSmoother, kMixSmoothingTime, workingRate, blockSize);
    ConfigureInterpolating(widthSmoother, kMixSmoothingTime, workingRate, blockSize);
    // PrepareProcess advances this smoother once per block, not per sample, hence the block length
    // here, kept at 1 or more.
    ConfigureSmoother(gainSmoother, kMixSmoothingTime, workingRate, std::max(blockSize, 1u));

    // One allocation is cut into five parts of length floats. Process uses aligned loads on four
    // of them, so each of those must start on a 16-byte boundary. Without storage the pointers
    // become null.
    const uint32_t length = SizeBlockBuffers(work, blockSize, 5);
    float* base = work.data();
    float** blocks[5] = {&wetAngle, &coreLeft, &coreRight, &width, &monoInput};
    for (uint32_t k = 0; k < 5; ++k)
        *blocks[k] = base == nullptr ? nullptr : base + static_cast<size_t>(k) * length;

    // A frequency of 0 means no block has been prepared yet. The first PrepareProcess computes the
    // coefficients then, since both last-block flags start out true.
    if (lpFrequency != 0.0f)
        ComputeLowPass();
    if (hpFrequency != 0.0f)
        ComputeHighPass();
}

void Reverb::OnReset(bool /*hard*/)
{
    lpStateL = lpStateR = hpStateL = hpStateR = 0.0f;
    const float dB = Own(kOutputGain).GetValue();
    gainSmoother.SetValue(dB);
    gain = std::exp2(dB * kDbToLog2);
    // Forces both filters to be recomputed in the next block, even if no parameter has changed.
    lpModulatedLastBlock = hpModulatedLastBlock = true;
}

bool Reverb::PrepareProcess(const ProcessContext& context)
{
    // The mix and width smoothers are snapped here and not in OnReset, because their start values
    // include the block's modulation.
    if (dirty)
    {
        wetSmoother.SetValue(Own(kWet).GetModulatedValue(context, 2) * kHalfPi);
        widthSmoother.SetValue(1.0f - 2.0f * Own(kMSMix).GetModulatedValue(context, 10));
    }

    if (OwnChanged(kOutputGain))
        gainSmoother.SetTarget(Own(kOutputGain).GetValue());
    // The gain takes one step per block until it arrives, so exp2 is skipped once it has settled.
    if (gainSmoother.target != gainSmoother.current)
        gain = std::exp2(gainSmoother.Next() * kDbToLog2);

    const bool lpLive = context.ActiveInput(3) != nullptr;
    const bool hpLive = context.ActiveInput(4) != nullptr;
    const bool lpNeeded = lpLive || lpModulatedLastBlock || OwnChanged(kLPBandWith);
    const bool hpNeeded = hpLive || hpModulatedLastBlock || OwnChanged(kHPBandWith);
    if (lpNeeded || hpNeeded)
    {
        lpFrequency = Own(kLPBandWith).GetModulatedValue(context, 3);
        hpFrequency = Own(kHPBandWith).GetModulatedValue(context, 4);
        if (lpNeeded)
            ComputeLowPass();
        if (hpNeeded)
            ComputeHighPass();
    }
    // A filter whose modulation just stopped is computed once more.
    lpModulatedLastBlock = lpLive;
    hpModulatedLastBlock = hpLive;
    return true;
}

bool Reverb::Process(const ProcessContext& context)
{
    // The scratch blocks hold blockSize frames, so a longer request is cut to that.
    const uint32_t n = std::min(context.frameCount, blockSize);
    const float* inLeft = context.inputs[0];
    const float* inRight = context.inputs[1];
    for (uint32_t i = 0; i < n; ++i)
    {
        float x = inLeft[i];
        // Each filter keeps a single state value per channel (transposed direct form II): the
        // state must be updated from this sample's input and output before the next sample is
        // read.
        float y = lpB0 * x + lpStateL;
        lpStateL = lpB1 * x - lpA1 * y;
        const float left = hpB0 * y + hpStateL;
        hpStateL = hpB1 * y - hpA1 * left;

        x = inRight[i];
        y = lpB0 * x + lpStateR;
        lpStateR = lpB1 * x - lpA1 * y;
        const float right = hpB0 * y + hpStateR;
        hpStateR = hpB1 * y - hpA1 * right;

        monoInput[i] = (left + right) * 0.5f;
    }

    float* coreInputs[6] = {monoInput, nullptr, nullptr, nullptr, nullptr, nullptr};
    // Core inputs 1 to 5 come from container inputs 5 to 9, so k = 1 reads input 5. Inputs the
    // caller did not supply are passed as null.
    for (uint32_t k = 1; k < 6; ++k)
        coreInputs[k] = 4 + k < context.inputCount ? context.inputs[4 + k] : nullptr;
    float* coreOutputs[2] = {coreLeft, coreRight};
    ProcessContext coreContext = context;
    coreContext.inputs = coreInputs;
    coreContext.inputCount = 6;
    coreContext.outputs = coreOutputs;
    coreContext.outputCount = 2;
    coreContext.frameCount = n;
    ProcessSubModule(Core(), coreContext);

    // The mix becomes an angle from 0 to pi/2, with cosine for dry and sine for wet. At 0.5 the
    // angle is pi/4 and both are about 0.707, so their squares still add up to 1.
    const float wetTarget = Own(kWet).GetModulatedValue(context, 2) * kHalfPi;
    // A settled mix holds one angle through the block.
    const bool steadyMix = wetSmoother.SettledOn(wetTarget);
    wetSmoother.SetTarget(wetTarget);
    // MSMix 0.5 gives a cross-feed of 0 and keeps the core's sides apart; 0 gives 1, which puts
    // their sum on both sides.
    widthSmoother.SetTarget(1.0f - 2.0f * Own(kMSMix).GetModulatedValue(context, 10));
    if (n > 0)
    {
        wetSmoother.ProcessBlock(wetAngle, n);
        widthSmoother.ProcessBlock(width, n);
    }

    float* outLeft = context.outputs[0];
    float* outRight = context.outputs[1];
    const __m128 gains = _mm_set1_ps(gain);
    const __m128 wetLevel = _mm_set1_ps(kWetLevel);
    // With no frames wetAngle may be null, so it must not be read.
    const __m128 steadyAngle = _mm_set1_ps(n > 0 ? wetAngle[0] : 0.0f);
    const __m128 steadyDry = FastTrig::Cos(steadyAngle);
    const __m128 steadyWet = _mm_mul_ps(wetLevel, FastTrig::Sin(steadyAngle));
    // Only whole groups of four are written: with n = 2 the outputs keep their contents, although
    // the filters and the core have already run.
    for (uint32_t i = 0; i + 4 <= n; i += 4)
    {
        const __m128 theta = _mm_load_ps(wetAngle + i);
        const __m128 dry = steadyMix ? steadyDry : FastTrig::Cos(theta);
        const __m128 wet = steadyMix ? steadyWet : _mm_mul_ps(wetLevel, FastTrig::Sin(theta));
        const __m128 w = _mm_load_ps(width + i);
        const __m128 cl = _mm_load_ps(coreLeft + i);
        const __m128 cr = _mm_load_ps(coreRight + i);
        // The caller's buffers are read with unaligned loads. Both sides are computed before
        // either is stored, so an output may share its buffer with an input.
        const __m128 left = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(inLeft + i), dry),
                                       _mm_mul_ps(wet, _mm_add_ps(cl, _mm_mul_ps(w, cr))));
        const __m128 right = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(inRight + i), dry),
                                        _mm_mul_ps(wet, _mm_add_ps(cr, _mm_mul_ps(w, cl))));
        _mm_storeu_ps(outLeft + i, _mm_mul_ps(gains, left));
        _mm_storeu_ps(outRight + i, _mm_mul_ps(gains, right));
    }
    return true;
}

} // namespace Brenvik::dsp
