/*
 * Crushes up to two channels by lowering their sample rate and bit depth, then mixes the result
 * with the dry input. OnSampleRateChanged has to run first, because it sets the rate, sizes the
 * wet ramp and builds the DC blocker. For each block PrepareProcess turns parameters and
 * modulation into cached members, and Process reads them: it picks the hold periods once, then
 * sends the samples one by one through CrushSample. Filter, hold and phase states live per channel
 * and carry over from block to block, while the random source is shared by both channels.
 */
#include "engine/fx/bitcrusher/BitCrusher.h"

#include "engine/framework/SeedClock.h"
#include "engine/fx/common/SmootherSetup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>
#include <vector>

namespace Brenvik::dsp
{

namespace
{

// The "Downsample" divisor and the anti-alias span refer to this rate,
// whatever the engine runs at.
constexpr float kCrusherReferenceRate = 44100.0f;
constexpr float kCrusherWetSmoothingTime = 0.005f;
constexpr float kSvfDamping = 1.4142071f;

// The order has to follow the Param enum, since params is indexed with those constants. Inserting
// a record here without the matching enumerator shifts the ones after it.
std::vector<ModuleParam> MakeBitCrusherParameters()
{
    std::vector<ModuleParam> records;
    records.emplace_back("Wet");
    // Knob up means fewer bits.
    records.emplace_back("Bitdepth", 13, false, 1.5f, 16.0f, 1.0f, 0.5f);
    records.emplace_back("Downsample", 4, false, 1.0f, 80.0f, 3.0f, 0.5f);
    records.emplace_back("Frequency", 4, false, 200.0f, 44100.0f, 5.4f, 0.5f);
    records.emplace_back("StereoBC");
    records.emplace_back("Aliasing", 4, false, 0.0f, 1.0f, 3.0f, 0.5f);
    records.emplace_back("Jitter", 1, false, 0.0f, 100.0f, 1.0f, 0.5f);
    records.emplace_back("JitterRate", 1, false, 20.0f, 3000.0f, 1.0f, 0.5f);
    records.emplace_back("JitterMode", 2u, 0.0f, 1.0f);
    records.emplace_back("Mode", 2u, 0.0f, 1.0f);
    records.emplace_back("Scale", 1, false, 0.1f, 255.0f, 1.0f, 0.5f);
    records.emplace_back("ConfDownSample", 2u, 0.0f, 1.0f);
    records.emplace_back("ConfAliasing");
    records.emplace_back("ConfScale");
    records.emplace_back("ConfFeedbackOn");
    records.emplace_back("InGainCompensated", 1, false, -40.0f, 40.0f, 1.0f, 0.5f);
    return records;
}

float Sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}

} // namespace

// Ten inputs and four outputs: CrushSample's feedback return arrives on inputs 8 and 9 and its
// send leaves on outputs 2 and 3.
BitCrusher::BitCrusher(std::string moduleName)
    : UnitModule(std::move(moduleName), 10, 4, MakeBitCrusherParameters())
{
    SetParameter(kStereoBC, 1.0f);
    SetParameterValue(kJitterRate, 100.0f);
    SetParameterValue(kInGainCompensated, 0.0f);
    wetSmoother.smoothingTime = kCrusherWetSmoothingTime;
    // The jitter's random source starts from the clock (tests replace the
    // clock through its hook); xorshift never leaves a zero state.
    const uint32_t seed = ReadSeedClock(SeedClock::Count);
    jitterSeed = seed != 0 ? seed : 0x9E3779B9u;
}

// Advances a 32-bit xorshift state and returns it. Both channels draw from the same state, so the
// number and order of calls decide the jitter that a given seed produces.
uint32_t BitCrusher::NextRandom()
{
    uint32_t x = jitterSeed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    jitterSeed = x;
    return x;
}

// Read as an integer and scaled by 2^-23, a float's bits give its biased exponent plus a linear
// mantissa part; the terms in m, the mantissa moved into 0.5 to 1, bend that line into a
// logarithm. For v = 1 the scaled bits are 127 and m is 0.5, and the sum comes to about 0. Expects
// a positive, normal v.
float BitCrusher::FastLog2(float v)
{
    const uint32_t n = std::bit_cast<uint32_t>(v);
    const float m = std::bit_cast<float>((n & 0x007FFFFFu) | 0x3F000000u);
    return static_cast<float>(n) * 1.1920929e-7f - 124.22552f - 1.4980303f * m - 1.72588f / (0.35208872f + m);
}

// Adds a cubic in the mantissa, m from 1 to 2, to the unbiased exponent. The cubic runs from about
// 0 to about 1, so the curve joins up where the exponent steps.
float BitCrusher::CompanderLog2(float v)
{
    const uint32_t n = std::bit_cast<uint32_t>(v);
    const float e = static_cast<float>(static_cast<int32_t>((n >> 23) & 0xFFu) - 127);
    const float m = std::bit_cast<float>((n & 0x807FFFFFu) | 0x3F800000u);
    return e - 2.2134752f + ((0.16404256f * m - 1.0988653f) * m + 3.148298f) * m;
}

float BitCrusher::CompanderPow2(float t)
{
    // Below this the exponent field would drop under 1 and the bit arithmetic further down would
    // no longer form a normal float.
    if (t < -126.0f)
        return 0.0f;
    // floor, not truncation, keeps f in 0 to 1 for negative t: -1.5 splits into -2 and 0.5. The
    // cubic gives about 1.4134 for 0.5, and lowering the exponent by 2 yields about 0.3533.
    const float i = std::floor(t);
    const float f = t - i;
    const float p = ((0.07944154f * f + 0.22741129f) * f + 0.6931472f) * f + 1.0f;
    const int32_t exponentShift = static_cast<int32_t>(i) * (1 << 23);
    return std::bit_cast<float>(
        static_cast<uint32_t>(static_cast<int32_t>(std::bit_cast<uint32_t>(p)) + exponentShift));
}

void BitCrusher::OnSampleRateChanged(float sampleRate, uint32_t newBlockSize)
{
    fs = sampleRate;
    blockSize = newBlockSize;
    SizeBlockBuffers(wetBuffer, newBlockSize, 1);
    ConfigureInterpolating(wetSmoother, kCrusherWetSmoothingTime, fs, newBlockSize);

    // First-order high-pass at 10 Hz keeps the held values centred.
    dcB = fs / (fs + 31.415928f);
    dcA = (31.415928f - fs) / (fs + 31.415928f);

    ComputeAntiAlias();
    for (AntiAliasSection& section : sections)
    {
        // These weights select the low-pass output in CrushSample's mix of input, band-pass and
        // low-pass.
        section.m0 = 0.0f;
        section.m1 = 0.0f;
        section.m2 = 1.0f;
        std::fill(std::begin(section.ic1), std::end(section.ic1), 0.0f);
        std::fill(std::begin(section.ic2), std::end(section.ic2), 0.0f);
    }
    scaleMinimum = params[kScale].minValue;
}

void BitCrusher::ComputeAntiAlias()
{
    // Two trapezoidal state-variable low-passes; the states are kept, so a
    // cutoff that moves every block does not restart the filter. Below
    // 44.1 kHz the cutoff is held at the rate: past it the tangent turns
    // negative and the filter unstable.
    const float fa = std::min(targetRate + (kCrusherReferenceRate - targetRate) * aliasing, fs);
    // The factor is just under pi / 2, which puts the cutoff just below half of fa. With aliasing
    // at 0 and a target of 1102.5 Hz that is about 550 Hz; with aliasing at 1 the cutoff no longer
    // follows the target.
    const float g = std::tan(1.5671835f * fa / fs);
    const float a1 = 1.0f / ((kSvfDamping + g) * g + 1.0f);
    const float a2 = a1 * g;
    const float a3 = g * a2;
    for (AntiAliasSection& section : sections)
    {
        section.a1 = a1;
        section.a2 = a2;
        section.a3 = a3;
    }
}

void BitCrusher::OnReset(bool /*hard*/)
{
    // The random state and rateOffset are left alone, so a reset does not replay the same jitter.
    jitterCounter = 0;
    for (int ch = 0; ch < 2; ++ch)
    {
        dcState[ch] = 0.0f;
        holdPhase[ch] = 0.0f;
        heldValue[ch] = 0.0f;
        holdSlope[ch] = 0.0f;
        for (AntiAliasSection& section : sections)
        {
            section.ic1[ch] = 0.0f;
            section.ic2[ch] = 0.0f;
        }
    }
}

bool BitCrusher::PrepareProcess(const ProcessContext& context)
{
    if (dirty)
        wetSmoother.SetValue(params[kWet].GetModulatedValue(context, 2));
    if (paramChanged[kConfDownSample] != 0)
        useFrequency = static_cast<int32_t>(params[kConfDownSample].GetValue());
    if (paramChanged[kConfAliasing] != 0)
        aliasingOn = params[kConfAliasing].GetValue() > 0.5f;
    if (paramChanged[kConfScale] != 0)
        scaleOn = params[kConfScale].GetValue() > 0.5f;
    if (paramChanged[kStereoBC] != 0)
    {
        // Only two channels exist, whatever value the host stores.
        const float stereo = std::clamp(params[kStereoBC].GetValue(), 0.0f, 1.0f);
        // The cast truncates, so 0.4 gives one channel and only a full 1.0 gives two.
        channelCount = 1 + static_cast<int32_t>(stereo);
    }
    if (paramChanged[kMode] != 0)
        mode = static_cast<int32_t>(params[kMode].GetValue());
    if (paramChanged[kJitterRate] != 0)
        jitterInterval = fs / params[kJitterRate].GetValue();
    if (paramChanged[kJitterMode] != 0)
        jitterMode = static_cast<int32_t>(params[kJitterMode].GetValue());

    wetSmoother.SetTarget(params[kWet].GetModulatedValue(context, 2));
    if (blockSize > 0)
        wetSmoother.ProcessBlock(wetBuffer.data(), blockSize);

    const float bits = params[kBitdepth].GetModulatedValue(context, 3);
    // The quantizer constants are rebuilt only when the depth moves. At 4 bits there are 16
    // levels: quantHalf is 8, quantStep 1/16 and quantStep2 1/8. The initial lastBits of -1 forces
    // the first computation.
    if (bits != lastBits)
    {
        const float levels = std::exp2(bits);
        quantLow = bits <= 8.0f ? 1.0f / 256.0f : 1.0f / levels;
        quantHalf = 0.5f * levels;
        quantStep = 1.0f / levels;
        quantStep2 = 2.0f / levels;
        lastBits = bits;
    }

    // Both modes share modulation input 4. A divisor of 4 means 11025 Hz at any engine rate, so at
    // 48 kHz the hold period is about 4.35 frames.
    if (useFrequency == 1)
        targetRate = params[kFrequency].GetModulatedValue(context, 4);
    else
        targetRate = kCrusherReferenceRate / params[kDownsample].GetModulatedValue(context, 4);

    aliasing = params[kAliasing].GetModulatedValue(context, 6);
    jitter = params[kJitter].GetModulatedValue(context, 5);
    scale = params[kScale].GetModulatedValue(context, 7);
    // Has to follow the updates of targetRate and aliasing, which set the cutoff.
    if (aliasingOn)
        ComputeAntiAlias();
    if (paramChanged[kConfFeedbackOn] != 0)
        feedbackOn = params[kConfFeedbackOn].GetNormalizedValue() > 0.5f;
    if (paramChanged[kInGainCompensated] != 0)
    {
        // 0.1660964 is log2(10) / 20, so exp2 turns decibels into a factor: 36 dB gives about 63
        // on the way in and 1/63 on the way out. The two cancel except where the crusher clamps or
        // quantizes.
        const float dB = params[kInGainCompensated].GetValue();
        inputGain = std::exp2(dB * 0.1660964f);
        outputGain = std::exp2(dB * -0.1660964f);
    }
    return true;
}

void BitCrusher::ComputeHoldPeriods()
{
    const float basePeriod = fs / targetRate;
    if (jitter <= 0.0f)
    {
        // A period below one frame cannot be rendered, hence the floor of 1. Random stretching may
        // have moved the channels apart, so the right phase is set to the left one to make them
        // step together again.
        holdPeriod[0] = holdPeriod[1] = std::max(basePeriod, 1.0f);
        holdPhase[1] = holdPhase[0];
    }
    else if (jitterMode == 0)
    {
        // Rate wander: a triangular offset of up to jitter x 0.5 % of the rate.
        if (static_cast<float>(jitterCounter) > jitterInterval)
        {
            // The factor is 0.005 / 2^32, so a jitter of 80 moves the rate by at most 40 %. The
            // offset stays in use until the counter passes the interval again, and that is tested
            // once per block.
            const float r1 = static_cast<float>(NextRandom());
            const float r2 = static_cast<float>(NextRandom());
            rateOffset = jitter * 1.164153e-12f * targetRate * (r1 - r2);
            jitterCounter = 0;
        }
        holdPeriod[0] = holdPeriod[1] = std::max(fs / (targetRate + rateOffset), 1.0f);
    }
    else
    {
        // Random stretch: with a chance of jitter x 0.9 %, a period 1.1 to 2.3 times longer.
        rateOffset = 0.0f;
        for (float& period : holdPeriod)
        {
            // Scaled to 0 to 100 and compared with the chance in percent: a jitter of 100
            // stretches the period in about 90 % of the draws. Drawing per channel lets left and
            // right differ.
            const float r = static_cast<float>(NextRandom());
            if (r * 2.3283064e-8f >= jitter * 0.9f)
            {
                period = basePeriod;
            }
            else
            {
                const float r2 = static_cast<float>(NextRandom());
                const float r3 = static_cast<float>(NextRandom());
                period = basePeriod * ((r2 - r3) * 1.396984e-10f + 1.7f);
            }
            period = std::max(period, 1.0f);
        }
    }
    holdPeriodInverse[0] = 1.0f / holdPeriod[0];
    holdPeriodInverse[1] = 1.0f / holdPeriod[1];
}

// Runs one sample through DC blocker, optional low-pass, hold stage, optional compressor,
// quantizer and expander. It has to be called once per frame and in order for a channel, as it
// advances that channel's states.
float BitCrusher::CrushSample(int32_t ch, float s)
{
    float y = dcB * s + dcState[ch];
    dcState[ch] = -(dcA * y + dcB * s);

    if (aliasingOn)
    {
        for (AntiAliasSection& section : sections)
        {
            // Solves the two integrators for this sample without iterating; ic1 and ic2 hold their
            // trapezoidal states. The second section filters the first one's output.
            const float d = y - section.ic2[ch];
            const float bp = section.a1 * section.ic1[ch] + section.a2 * d;
            const float lp = section.ic2[ch] + section.a2 * section.ic1[ch] + section.a3 * d;
            section.ic1[ch] = 2.0f * bp - section.ic1[ch];
            section.ic2[ch] = 2.0f * lp - section.ic2[ch];
            y = section.m0 * y + section.m1 * bp + section.m2 * lp;
        }
    }

    const float period = holdPeriod[ch];
    holdPhase[ch] += 1.0f;
    if (holdPhase[ch] > period)
    {
        // A loop, because the period can shrink between blocks and leave a phase several periods
        // long. Subtracting keeps the fraction, so fractional periods average out correctly.
        while (holdPhase[ch] > period)
            holdPhase[ch] -= period;
        if (mode == 1)
        {
            heldValue[ch] = y;
        }
        else
        {
            // The ramp heads for the sample just taken and so arrives about one period late. With
            // a period of 4, a held value of 0 and y at 0.8, the output goes 0.2, 0.4, 0.6, 0.8.
            holdSlope[ch] = (y - heldValue[ch]) * holdPeriodInverse[ch];
            heldValue[ch] += holdSlope[ch];
        }
    }
    else if (mode == 0)
    {
        heldValue[ch] += holdSlope[ch];
    }
    heldValue[ch] = std::clamp(heldValue[ch], -1.0f, 1.0f);
    float h = heldValue[ch];

    // The knob's lowest position switches the compander off, even with scaleOn set.
    const bool compand = scaleOn && scale > scaleMinimum;
    if (compand)
        h = Sign(h) * (FastLog2(1.0f + scale * std::abs(h)) * 0.30103f) / (FastLog2(1.0f + scale) * 0.30103f);

    // Mid-rise: odd multiples of 2^-bits, with a dead zone around zero.
    float q = 0.0f;
    // At 4 bits, 0.3 gives trunc(2.4) = 2, then 2/8 + 1/16 = 0.3125.
    if (h <= -quantLow || h >= quantLow)
        q = Sign(h) * (quantStep2 * std::trunc(quantHalf * std::abs(h)) + quantStep);

    // Undoes the logarithmic curve on the quantized value. At scale 255 and 4 bits, 0.02 is
    // compressed to about 0.326, quantized to 0.3125 and expanded to about 0.018; without the
    // compander it would become 0.0625.
    if (compand)
        q = Sign(q) * (CompanderPow2(std::abs(q) * CompanderLog2(1.0f + scale)) - 1.0f) / scale;
    // Full scale lands one half step too high, 1.0625 at 4 bits, and is cut back here.
    return std::clamp(q, -1.0f, 1.0f);
}

bool BitCrusher::Process(const ProcessContext& context)
{
    ComputeHoldPeriods();
    // The wet ramp covers one block; longer contexts are not rendered past it.
    const uint32_t n = std::min(context.frameCount, blockSize);
    const int32_t count =
        std::min<int32_t>(channelCount, static_cast<int32_t>(std::min(context.outputCount, 2u)));
    for (int32_t ch = 0; ch < count; ++ch)
    {
        const float* in = context.inputs[ch];
        float* out = context.outputs[ch];
        const float* feedback = nullptr;
        float* send = nullptr;
        if (feedbackOn)
        {
            if (context.inputCount > 8u + ch)
                feedback = context.inputs[8 + ch];
            if (context.outputCount > 2u + ch)
                send = context.outputs[2 + ch];
        }
        for (uint32_t i = 0; i < n; ++i)
        {
            const float x = in[i];
            float s = x * inputGain;
            // The return joins after the input gain, so it is not boosted by it.
            if (feedback != nullptr)
                s += feedback[i];
            const float crushed = CrushSample(ch, s);
            if (send != nullptr)
                send[i] = crushed;
            const float wet = wetBuffer[i];
            // The dry part uses x without either gain, so a wet of 0 gives back the input exactly.
            out[i] = crushed * wet * outputGain + (1.0f - wet) * x;
        }
    }
    // In mono the right output would otherwise keep whatever the buffer held
    // before, which plays as stale audio.
    if (count == 1 && context.outputCount > 1 && context.outputs[1] != nullptr &&
        context.outputs[1] != context.outputs[0])
        std::copy(context.outputs[0], context.outputs[0] + n, context.outputs[1]);
    // What the editor's screen shows of the effect, at the level the
    // quantizer works at: the input, then the output, each the mean of the
    // channels, on the first two feedback streams of the context.
    const auto send = [&](uint32_t stream, float* const* from)
    {
        if (context.auxOutputs == nullptr || stream >= context.auxOutputCount ||
            context.auxOutputs[stream] == nullptr || count == 0)
            return;
        float* tap = context.auxOutputs[stream];
        const float* left = from[0];
        const float* right = count > 1 ? from[1] : left;
        for (uint32_t i = 0; i < n; ++i)
            tap[i] = 0.5f * (left[i] + right[i]);
    };
    send(0, context.inputs);
    send(1, context.outputs);
    // Counted after the render, so a draw that falls due takes effect at the next block.
    jitterCounter += context.frameCount;
    return true;
}

} // namespace Brenvik::dsp
