/*
 * Turns audio into compressed audio in one pass per detector: the detected level goes to decibels,
 * through the static curve and the reduction follower, back to a linear gain, and on to the
 * samples. Parameter changes are cached first in ApplyDynamicsParameterChanges, which also steps
 * the input and output gains that ProcessDynamics then holds for the block. Threshold and ratio
 * step once per block too, while the wet amount moves per frame. With look-ahead on, audio and
 * gain run through delay lines of equal delay, so the two must be written and read together. The
 * sample rate sizes those lines and has to be known before the look-ahead time can become frames.
 */
#include "engine/fx/dynamics/Compressor.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/framework/DspConstants.h"
#include "engine/fx/common/SmootherSetup.h"

namespace Brenvik::dsp
{

namespace
{

constexpr float kGainSmoothingTime = 0.05f;
constexpr float kCompressorWetSmoothingTime = 0.01f;
// Just over 10 ms, so that truncating the product to whole frames does not lose the last one: at
// 48 kHz it gives 480.
constexpr float kMaxLookaheadSeconds = 0.010000001f;

// The static gain change in dB at a level in dB: none below the threshold,
// the ratio's slope above it, a quadratic bend across a soft knee.
float KneeGainDb(float lvl, float thr, float slope, float kneeWidth, bool hardKnee)
{
    // Slope is 1 / ratio - 1, so it is zero or negative. At ratio 4 and 20 dB over the threshold
    // the result is 20 * -0.75 = -15 dB.
    const float e = lvl - thr;
    // A knee width of zero has to leave here, because the quadratic below divides by it.
    if (hardKnee)
        return lvl > thr ? e * slope : 0.0f;
    if (std::abs(2.0f * e) > kneeWidth)
        return 2.0f * e > kneeWidth ? e * slope : 0.0f;
    // The bend meets both straight parts: it is 0 at e = -kneeWidth / 2 and e * slope at e =
    // +kneeWidth / 2. At the threshold itself, with a 10 dB knee and ratio 4, it gives 25 * -0.75
    // / 20 = -0.9375 dB.
    return (kneeWidth * 0.5f + e) * (kneeWidth * 0.5f + e) * slope / (2.0f * kneeWidth);
}

// 0.70711 of the static reduction at a 0 dBFS level.
float MakeupDb(float thr, float invRatio, float kneeWidth)
{
    // Here 0 dBFS lies outside the knee, so the straight slope applies: threshold -20 dB and ratio
    // 4 give about 10.6 dB. A zero threshold with a zero knee also lands here, which keeps the
    // division below away from 0 / 0.
    if (std::abs(thr) >= kneeWidth * 0.5f)
        return 0.70711f * (1.0f - invRatio) * -thr;
    return 0.70711f * (1.0f - invRatio) * (kneeWidth * 0.5f - thr) * (kneeWidth * 0.5f - thr) /
           (2.0f * kneeWidth);
}

// Delays the gain by the look-ahead and returns the gain that applies now; a
// falling gain is reached linearly over the frames before it applies.
float LookaheadGain(DelayLineBase<float>& gains, float gl, int32_t A)
{
    gains.Write(gl);
    // Read(1) is the value just written, so A + 1 reaches back exactly A frames. It is taken
    // before the ramp rewrites newer entries.
    const float old = gains.Read(A + 1);
    // Only a gain lower than the previous one needs a ramp; a rising gain simply comes out A
    // frames later. With A = 1 there is no entry between the old and the new gain.
    if (A >= 2 && gains.Read(2) > gl)
    {
        const float inverseA = 1.0f / static_cast<float>(A);
        for (int32_t k = 2; k <= A; ++k)
        {
            // Larger k is older and applies sooner, so the ramp climbs from gl back towards old.
            // With A = 4, old = 1 and gl = 0.2, entries 2, 3 and 4 become 0.4, 0.6 and 0.8, and
            // the next frame reads 0.8.
            const float ramp = old + (gl - old) * (1.0f - static_cast<float>(k - 1) * inverseA);
            // The stored gain is already as low here, from an earlier peak, and must not be
            // raised. Overwriting it would let that peak through with too little reduction.
            if (ramp >= gains.Read(k))
                break;
            gains.WriteAt(k, ramp);
        }
    }
    return old;
}

std::vector<ModuleParam> MakeCompressorParameters()
{
    // The order must follow the Param enum from kWet on, since values are looked up by index.
    // Index 0, kConfOnlyComputeGain, comes from the interface, so these 22 records make 23
    // parameters.
    std::vector<ModuleParam> records;
    records.emplace_back("Wet");
    records.emplace_back("InGainCompensated", 1, false, -36.0f, 36.0f, 1.0f, 0.5f);
    records.emplace_back("InputGain", 1, false, -18.0f, 18.0f, 1.0f, 0.5f);
    records.emplace_back("OutputGain", 1, false, -36.0f, 36.0f, 1.0f, 0.5f);
    records.emplace_back("Attack", 4, false, 0.01f, 1000.0f, 10.0f, 0.5f);
    records.emplace_back("Release", 4, false, 1.0f, 2000.0f, 3.0f, 0.5f);
    records.emplace_back("Threshold", 1, false, -80.0f, 0.0f, 1.0f, 0.5f);
    records.emplace_back("Ratio", 4, false, 1.0f, 100.0f, 9.0f, 0.5f);
    records.emplace_back("RatioInfinite", 2u, 0.0f, 1.0f);
    records.emplace_back("KneeWidth", 1, false, 0.0f, 20.0f, 1.0f, 0.5f);
    records.emplace_back("Makeup", 2u, 0.0f, 1.0f);
    records.emplace_back("StereoMode", 2u, 0.0f, 1.0f);
    records.emplace_back("OutGainReduction");
    records.emplace_back("LevelMeasureSmoothAR", 2u, 0.0f, 1.0f);
    records.emplace_back("LevelMeasureAtMs", 1, false, 0.01f, 1000.0f, 1.0f, 0.5f);
    records.emplace_back("LevelMeasureReMs", 1, false, 0.01f, 1000.0f, 1.0f, 0.5f);
    records.emplace_back("LookaheadEnable", 2u, 0.0f, 1.0f);
    records.emplace_back("LookaheadTimeMs", 4, false, 0.01f, 10.0f, 3.0f, 0.5f);
    records.emplace_back("ConfStereo", 2u, 0.0f, 1.0f);
    records.emplace_back("SideChain", 2u, 0.0f, 1.0f);
    records.emplace_back("GRLimitEnable", 2u, 0.0f, 1.0f);
    records.emplace_back("GRLimit", 1, false, -140.0f, 0.0f, 1.0f, 0.5f);
    return records;
}

} // namespace

Compressor::Compressor(std::string moduleName)
    : DynamicsModuleInterface(std::move(moduleName), 8, 2, MakeCompressorParameters())
{
    // The compressor writes finished audio, not a gain curve.
    PinOnlyComputeGain();
    // The rate is picked up when a connection fires, not now, when it is still 0. Release of the
    // gain smoother is not connected because ProcessDynamics sets it from its modulated value in
    // each block.
    ConnectParameter(kLevelMeasureAtMs, levelSmoother(), &DynamicsTools::SmootherAR::SetAttack, sampleRate);
    ConnectParameter(kLevelMeasureReMs, levelSmoother(), &DynamicsTools::SmootherAR::SetRelease, sampleRate);
    ConnectParameter(kAttack, gainSmoother(), &DynamicsTools::SmootherAR::SetAttack, sampleRate);

    // Parameters left out here, such as OutputGain and Attack, start at the low end of their
    // range, which for OutputGain is -36 dB.
    SetParameterValue(kInGainCompensated, 0.0f);
    SetParameterValue(kInputGain, 0.0f);
    SetParameterValue(kLevelMeasureAtMs, 0.1f);
    SetParameterValue(kLevelMeasureReMs, 1.0f);
    SetParameterValue(kGRLimit, -140.0f);
    SetParameter(kConfOnlyComputeGain, 1.0f);
    SetParameter(kRatioInfinite, 0.0f);
    SetParameter(kKneeWidth, 0.0f);
    SetParameter(kStereoMode, 0.0f);
    SetParameter(kLookaheadEnable, 0.0f);
    SetParameter(kConfStereo, 1.0f);
    SetParameter(kSideChain, 0.0f);
    SetParameter(kGRLimitEnable, 0.0f);

    wetSmoother.smoothingTime = kCompressorWetSmoothingTime;
}

float Compressor::gainReductionMeter(float reductionDb)
{
    const float gr = reductionDb;
    // A cubic in the reduction: 15 dB reads about 0.42 and 30 dB about 0.68. At 60 dB it comes to
    // 1.0004, which the clamp cuts to 1; a negative reduction reads 0.
    return std::clamp(((3.465e-6f * gr - 5.11e-4f) * gr + 0.03486f) * gr, 0.0f, 1.0f);
}

float Compressor::InputGainTarget()
{
    // InGainCompensated is added here and subtracted in OutputGainTarget, so it drives the
    // detector harder while the two gains cancel in the output.
    return std::exp2((Param(kInputGain) + Param(kInGainCompensated)) * kDbToLog2);
}

float Compressor::OutputGainTarget()
{
    return std::exp2((Param(kOutputGain) - Param(kInGainCompensated)) * kDbToLog2);
}

void Compressor::OnDynamicsSampleRateChanged(float newSampleRate, uint32_t blockSize)
{
    sampleRate = newSampleRate;
    SizeBlockBuffers(wetBuffer, blockSize, 1);
    ConfigureInterpolating(wetSmoother, kCompressorWetSmoothingTime, newSampleRate, blockSize);
    // The gain smoothers step once per block.
    for (SmootherLPF* smoother :
         {&inputGainSmoother, &outputGainSmoother, &ratioSmoother, &thresholdSmoother})
        ConfigureSmoother(*smoother, kGainSmoothingTime, newSampleRate, std::max(blockSize, 1u));

    // LookaheadGain and the audio lines read back A + 1 entries, so the length must exceed the
    // longest look-ahead. At 48 kHz it is 480 + 5 = 485.
    const int32_t length = static_cast<int32_t>(newSampleRate * kMaxLookaheadSeconds) + 5;
    for (DelayLineBase<float>& line : audioDelay)
        line.Resize(length);
    for (DelayLineBase<float>& line : gainDelay)
        line.Resize(length);
}

void Compressor::OnDynamicsReset(bool /*hard*/)
{
    // SetValue jumps to the present parameter values, so processing resumes without a glide from
    // older ones.
    inputGainSmoother.SetValue(InputGainTarget());
    outputGainSmoother.SetValue(OutputGainTarget());
    ratioSmoother.SetValue(Param(kRatio));
    thresholdSmoother.SetValue(Param(kThreshold));
    wetSmoother.SetValue(Param(kWet));
    SetParameter(kOutGainReduction, 0.0f);
    for (DelayLineBase<float>& line : audioDelay)
        line.Reset();
    for (DelayLineBase<float>& line : gainDelay)
        line.Reset();
}

bool Compressor::ApplyDynamicsParameterChanges(const ProcessContext& /*context*/)
{
    if (Changed(kConfStereo))
        confStereo = Param(kConfStereo) > 0.5f;
    if (Changed(kStereoMode))
    {
        stereoLinked = NormalizedParam(kStereoMode) >= 0.5f;
        detectorCount = stereoLinked ? 1 : 2;
    }
    if (Changed(kKneeWidth))
    {
        kneeWidth = Param(kKneeWidth);
        // The exact comparison is enough, since any other width is a valid divisor in the knee
        // formula.
        hardKnee = kneeWidth == 0.0f;
    }
    if (Changed(kRatioInfinite))
        ratioInfinite = NormalizedParam(kRatioInfinite) >= 0.5f;
    if (Changed(kMakeup))
        makeupOn = NormalizedParam(kMakeup) >= 0.5f;
    if (Changed(kLookaheadEnable) || Changed(kLookaheadTimeMs))
    {
        if (NormalizedParam(kLookaheadEnable) > 0.5f)
        {
            // The lines are not written while look-ahead is off, so without clearing them old
            // audio and gains would be played when it comes on again.
            if (!dirty && Changed(kLookaheadEnable))
            {
                for (DelayLineBase<float>& line : audioDelay)
                    line.Reset();
                for (DelayLineBase<float>& line : gainDelay)
                    line.Reset();
            }
            // A value stored past the range must still fit the lines.
            const float samples = Param(kLookaheadTimeMs) * 0.001f * sampleRate;
            // Leaves room for the read at A + 1.
            const int32_t longest = audioDelay[0].Size() - 2;
            // A time shorter than one frame truncates to 0 and acts as look-ahead off: 0.01 ms at
            // 48 kHz is 0.48 frames.
            lookaheadSamples = std::clamp(static_cast<int32_t>(samples), 0, std::max(longest, 0));
        }
        else
        {
            lookaheadSamples = 0;
        }
    }
    if (Changed(kInputGain) || Changed(kInGainCompensated))
        inputGainSmoother.SetTarget(InputGainTarget());
    if (Changed(kOutputGain) || Changed(kInGainCompensated))
        outputGainSmoother.SetTarget(OutputGainTarget());
    // Stepped even when nothing changed, so that a glide begun in an earlier block goes on.
    inputGainNow = inputGainSmoother.Next();
    outputGainNow = outputGainSmoother.Next();

    if (Changed(kLevelMeasureSmoothAR))
        levelSmoothingOn = NormalizedParam(kLevelMeasureSmoothAR) > 0.5f;
    if (Changed(kSideChain))
        sideChainOn = NormalizedParam(kSideChain) > 0.5f;
    if (Changed(kGRLimitEnable))
        grLimitOn = Param(kGRLimitEnable) > 0.5f;
    if (Changed(kGRLimit))
        grLimit = Param(kGRLimit);
    return true;
}

bool Compressor::ProcessDynamics(const ProcessContext& context)
{
    const float* in0 = context.inputs[0];
    const float* in1 = context.inputCount > 1 ? context.inputs[1] : nullptr;
    float* out0 = context.outputs[0];
    float* out1 = context.outputCount > 1 ? context.outputs[1] : nullptr;
    // A missing second input forces mono, which is what keeps in1 from being read below.
    const bool mono = !confStereo || in1 == nullptr;
    const float* side0 = sideChainOn && context.inputCount > 6 ? context.inputs[6] : nullptr;
    const float* side1 = sideChainOn && !mono && context.inputCount > 7 ? context.inputs[7] : nullptr;

    wetSmoother.SetTarget(ModulatedParam(context, kWet, 2));
    thresholdSmoother.SetTarget(ModulatedParam(context, kThreshold, 4));
    ratioSmoother.SetTarget(ModulatedParam(context, kRatio, 5));
    gainSmoother().SetRelease(ModulatedParam(context, kRelease, 3), sampleRate);

    // Limits the frames to what the wet buffer was sized for.
    const uint32_t n = std::min<uint32_t>(context.frameCount, static_cast<uint32_t>(wetBuffer.size()));
    if (n > 0)
        wetSmoother.ProcessBlock(wetBuffer.data(), n);

    const float ratio = ratioSmoother.Next();
    // An infinite ratio makes the slope -1, which holds the level at the threshold.
    const float invRatio = ratioInfinite ? 0.0f : 1.0f / ratio;
    const float thr = thresholdSmoother.Next();
    const float slope = invRatio - 1.0f;
    const float K = kneeWidth;
    if (makeupOn)
        makeupGain = std::exp2(MakeupDb(thr, invRatio, K) * kDbToLog2);
    // The input gain so far touches only the detector signal, so it is multiplied in here for the
    // audio as well.
    const float outputScale = inputGainNow * outputGainNow * (makeupOn ? makeupGain : 1.0f);
    const int32_t A = lookaheadSamples;
    const bool linkedOutputs = stereoLinked && !mono;
    // Linked stereo also needs just one pass, which then writes both outputs.
    const int32_t count = mono ? 1 : detectorCount;
    DynamicsTools::SmootherAR& levelFollower = levelSmoother();
    DynamicsTools::SmootherAR& reductionFollower = gainSmoother();

    for (int32_t d = 0; d < count; ++d)
    {
        const float* inD = d == 0 ? in0 : in1;
        float* outD = d == 0 ? out0 : out1;
        DelayLineBase<float>& gains = gainDelay[d];
        for (uint32_t j = 0; j < n; ++j)
        {
            const float L = in0[j] * inputGainNow;
            const float R = mono ? 0.0f : in1[j] * inputGainNow;
            float x = 0.0f;
            // The key signal does not depend on d, so in independent mode both detectors follow
            // the same level, each with its own follower state.
            if (sideChainOn)
            {
                const float s0 = side0 != nullptr ? side0[j] : 0.0f;
                if (side1 != nullptr)
                    x = std::max(std::abs(s0), std::abs(side1[j])) * inputGainNow;
                else
                    x = std::abs(s0 * inputGainNow);
            }
            else if (stereoLinked && !mono)
            {
                x = std::max(std::abs(L), std::abs(R));
            }
            else
            {
                x = d == 0 ? std::abs(L) : std::abs(R);
            }
            if (levelSmoothingOn)
                x = levelFollower.Step(x, d);

            // 8.685889 is 20 / ln(10), which turns a natural logarithm into decibels. The floor at
            // 1e-7 equals -140 dB, so the curve is continuous there and log(0) is avoided.
            const float lvl = x >= 1e-7f ? 8.685889f * std::log(x) : -140.0f;
            const float g = KneeGainDb(lvl, thr, slope, K, hardKnee);
            // The reduction goes in as a positive number, so more reduction is a rising input and
            // uses the attack time.
            const float r = reductionFollower.Step(-g, d);
            float gdb = -r;
            // The limit acts after the follower, so it bounds the gain but not the follower's
            // state.
            if (grLimitOn)
                gdb = std::max(gdb, grLimit);
            const float gl = std::exp2(gdb * kDbToLog2);

            const float applied = A > 0 ? LookaheadGain(gains, gl, A) : gl;

            const float wet = wetBuffer[j];
            // At wet 0 the factor is exactly 1, so input gain, output gain and makeup leave the
            // dry signal alone.
            const float m = 1.0f - wet + wet * applied * outputScale;
            if (linkedOutputs)
            {
                if (A > 0)
                {
                    // Both inputs are stored before either output is written, so outputs that
                    // share the input buffers do not spoil them.
                    audioDelay[0].Write(in0[j]);
                    audioDelay[1].Write(in1[j]);
                    out0[j] = audioDelay[0].Read(A + 1) * m;
                    if (out1 != nullptr)
                        out1[j] = audioDelay[1].Read(A + 1) * m;
                }
                else
                {
                    // Both samples are read first for the same reason: writing out0 could
                    // otherwise change in1.
                    const float left = in0[j];
                    const float right = in1[j];
                    out0[j] = left * m;
                    if (out1 != nullptr)
                        out1[j] = right * m;
                }
            }
            else if (outD != nullptr)
            {
                if (A > 0)
                {
                    audioDelay[d].Write(inD[j]);
                    outD[j] = audioDelay[d].Read(A + 1) * m;
                }
                else
                {
                    outD[j] = inD[j] * m;
                }
            }
        }
    }

    // In mono the right output would otherwise keep whatever the buffer held
    // before, which plays as stale audio.
    if (mono && out1 != nullptr && out1 != out0)
        std::copy(out0, out0 + n, out1);

    // The meter shows the larger detector's reduction at the end of the block, before the
    // reduction limit and without the look-ahead delay.
    float reduction = 0.0f;
    for (int32_t d = 0; d < count; ++d)
        reduction = std::max(reduction, reductionFollower.state[d]);
    SetParameterValue(kOutGainReduction, gainReductionMeter(reduction));
    return true;
}

} // namespace Brenvik::dsp
