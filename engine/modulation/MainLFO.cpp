/*
 * Turns the phase of each step into one of seven waveforms and writes it, scaled by amplitude and
 * passed through Shaped, to one or two channels. Parameter changes are first copied into plain
 * members, which Render then reads along with the rate and phase buffers. The left channel is
 * rendered before the right, because the right one derives its held values from what the left has
 * drawn. The glide smoothers keep their state from block to block and are retuned only when the
 * rate or the glide ratio changes.
 */
#include "engine/modulation/MainLFO.h"
#include "engine/framework/DspConstants.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace Brenvik::Processor
{

namespace
{

constexpr double kInitialSmoothingTime = 0.0002;
// The logarithmic ramp's bend.
constexpr float kRampShape = 0.14698306f;

std::vector<dsp::ModuleParam> MainLFORecords()
{
    std::vector<dsp::ModuleParam> records;
    records.emplace_back("Waveform", 7, 0.0f, 1.0f);
    records.emplace_back("Amp");
    records.emplace_back("Smooth");
    records.emplace_back("Fade");
    records.emplace_back("Stereo");
    records.emplace_back("StereoSpread", 1, false, 180.0f, 540.0f, 0.0f, 0.0f);
    records.emplace_back("SnHRatio", 1, false, 0.0f, 100.0f, 0.0f, 0.0f);
    return records;
}

// The droop of the square: each half cycle falls from above 1 towards 1
// with a 0.03 s time constant and reaches exactly 1 at its end.
struct DroopSquare
{
    DroopSquare() = default;
    // The position y runs in cycles, so k * y is the elapsed time divided by 0.03 s. The norm is
    // the inverse of the level at y = 0.5, where 0.001 * y has added 0.0005. At 1 Hz the level
    // falls from 1.0 to 0.8915, so norm is 1.1217 and the output falls from 1.1217 to 1.
    explicit DroopSquare(float cyclesPerSecond)
        : k(33.333336f / cyclesPerSecond), a(0.009f * cyclesPerSecond),
          norm(1.0f / ((0.9005f - a) + (a + 0.100000024f) * std::exp(-0.5f * k)))
    {
    }

    float operator()(float x) const
    {
        const float y = x < 0.5f ? x : x - 0.5f;
        const float level = 0.001f * y + (0.9f - a) + (a + 0.100000024f) * std::exp(-k * y);
        return level * (x < 0.5f ? norm : -norm);
    }

    float k = 0.0f;
    float a = 0.0f;
    float norm = 0.0f;
};

} // namespace

LFO::LFO(std::string moduleName, uint32_t seed)
    : LFOBase(std::move(moduleName), kParameterCount, seed,
              {MainLFORecords(), kLoop, kStereo, kFade, kInitialSmoothingTime})
{
    smoothOn = true;
    SetParameter(kSmooth, 0.0002f);
    SetParameter(kFade, 0.0f);
    SetParameter(kAmp, 1.0f);
    // Set by value, since this range reaches 100: here 1.0 means a glide of one whole cycle.
    SetParameterValue(kSnHRatio, 1.0f);
    for (dsp::SmootherLPF& smoother : glideSmoothers)
        InitialiseSmoother(smoother, kInitialSmoothingTime);
}

void LFO::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    LFOBase::OnSampleRateChanged(rate, blockSize);
    snhRatio = GetParameterValue(kSnHRatio);
    for (dsp::SmootherLPF& smoother : glideSmoothers)
        SetSmootherRate(smoother, rate, blockSize, StepsPerBlock());
}

void LFO::ResetHeldValues()
{
    for (dsp::SmootherLPF& smoother : glideSmoothers)
        smoother.SetValue(snhPrevLeft);
    snhRatio = GetParameterValue(kSnHRatio);
    Restart();
}

void LFO::TakeRestartValue(float value)
{
    for (dsp::SmootherLPF& smoother : glideSmoothers)
        smoother.SetValue(value);
}

void LFO::UpdateSmoothing()
{
    // A time of zero turns smoothing off through smoothOn, which Render reads.
    const double seconds = GetParameterValue(kSmooth);
    smoothOn = seconds > 0.0;
    SetSmoothingTime(seconds);
}

void LFO::ApplyParameterChanges()
{
    if (paramChanged[kWaveform] != 0)
    {
        waveform = static_cast<int32_t>(GetParameterValue(kWaveform));
        // The square is never smoothed; its setting stays for the others.
        if (waveform != kDroopSquare)
            UpdateSmoothing();
        if (waveform == kSampleAndHold)
            Restart();
    }
    if (paramChanged[kSmooth] != 0)
        UpdateSmoothing();
    if (paramChanged[kFade] != 0)
    {
        // With one step per block, a fade step has to cover a whole block of samples; otherwise it
        // covers one.
        const bool stepPerBlock = params[kControlRate].GetNormalizedValue() > 0.5f;
        SetFadeTime(GetParameterValue(kFade), stepPerBlock ? static_cast<float>(maxBlockSize) : 1.0f);
    }
    if (paramChanged[kSnHRatio] != 0)
        snhRatio = GetParameterValue(kSnHRatio);
}

void LFO::Render(const dsp::ProcessContext& context)
{
    const uint32_t steps = context.frameCount;
    // Both modulation inputs are read once, at their first value, and hold for the block. The sum
    // is clamped in the normalized range, so 0.9 + 0.25 gives 1.
    float amp = params[kAmp].GetNormalizedValue();
    if (const float* input = context.ActiveInput(1))
        amp = std::clamp(amp + input[0], 0.0f, 1.0f);
    const float* spreadInput = context.ActiveInput(2);
    const float m = spreadInput != nullptr ? spreadInput[0] : 0.0f;
    const float spreadPosition = std::clamp(params[kStereoSpread].GetNormalizedValue() + m, 0.0f, 1.0f);

    // When synced, the rate is a length and not a frequency: at tempo 120 a rate of 0.25 gives 120
    // / 60 = 2 cycles per second.
    const float cyclesPerSecond = synced ? tempo / (rateBuffer[0] * 240.0f) : rateBuffer[0];
    if (cyclesPerSecond != glideRate || snhRatio != glideRatio)
    {
        for (dsp::SmootherLPF& smoother : glideSmoothers)
        {
            // The glide lasts the ratio times the cycle: ratio 1 at 4 Hz gives 0.25 s.
            smoother.smoothingTime = dsp::LFOSmoothingTime(snhRatio / cyclesPerSecond);
            smoother.UpdateCoefficients();
        }
        glideRate = cyclesPerSecond;
        glideRatio = snhRatio;
    }
    // Its constants take an exp: only the square's blocks pay for it.
    const DroopSquare square = waveform == kDroopSquare ? DroopSquare(cyclesPerSecond) : DroopSquare();
    const bool sampleAndHold = waveform == kSampleAndHold || waveform == kGlide;
    // Covers the first three shapes and the glide; the ramp, the square and the plain sample and
    // hold keep their jumps.
    const bool smoothed = smoothOn && (waveform <= kRoundedSaw || waveform == kGlide);

    for (uint32_t k = 0; k < channelCount; ++k)
    {
        float* out = dsp::LFOOutput(context, k);
        if (out == nullptr)
            continue;
        float offset = 0.0f;
        if (k == 1)
        {
            // 0.5 to 1.5 cycles; the sample-and-hold shapes take the distance
            // to the nearest whole cycle.
            const float spread = params[kStereoSpread].ToValue(spreadPosition) * dsp::kDegreesToCycles;
            // Both 270 and 450 degrees (0.75 and 1.25 cycles) give 0.25 here. Which side of 360
            // the spread was on is lost, and only the swap after the loop still tells them apart.
            offset = !sampleAndHold ? spread : (spread < 1.0f ? 1.0f - spread : spread - 1.0f);
        }
        for (uint32_t j = 0; j < steps; ++j)
        {
            const float x = dsp::LFOFrac(phaseBuffer[j] + offset);
            const float angle = dsp::kTwoPi * x;
            float v = 0.0f;
            switch (waveform)
            {
            case kSkewedSine:
                // The arctangent peaks at asin(0.15) = 0.1506, so the factor 1 / 0.15 brings the
                // peak to about 1.004.
                v = std::atan(0.15f * std::sin(angle) / (1.0f - 0.15f * std::cos(angle))) * 6.6666665f;
                break;
            case kSineTriangle:
                v = 0.61f * dsp::LFOTriangle(x) + 0.39f * std::sin(angle);
                break;
            case kRoundedSaw:
                v = (0.85f - 1.7f * x + 0.15f * std::sin(angle)) * 1.1764705f;
                break;
            case kLogRamp:
                // At x = 1 the logarithm adds 0.0735 * ln(901) = 0.5, so the ramp ends at 1.5 *
                // 4/3 - 1 = 1.
                v = 1.3333334f * (x + 0.5f * kRampShape * std::log(900.0f * x + 1.0f)) - 1.0f;
                break;
            case kDroopSquare:
                v = square(x);
                break;
            case kSampleAndHold:
            {
                float value = 0.0f;
                if (k == 0)
                    HoldLeft(j, snhValue[0]);
                else if (HoldRight(j, offset, snhValue[0], value))
                    snhValue[1] = value;
                v = snhValue[k];
                break;
            }
            default:
            {
                // A new draw only moves the target. Next must still run once for each step, or the
                // glide would stall between draws.
                float value = 0.0f;
                if (k == 0 && HoldLeft(j, glideTarget))
                    glideSmoothers[0].SetTarget(glideTarget);
                else if (k == 1 && HoldRight(j, offset, glideTarget, value))
                    glideSmoothers[1].SetTarget(value);
                v = glideSmoothers[k].Next();
                break;
            }
            }
            out[j] = Shaped(k, j, v * amp, smoothed);
        }
    }

    // Low spreads put the right channel ahead: the first values trade places.
    float* left = dsp::LFOOutput(context, 0);
    float* right = dsp::LFOOutput(context, 1);
    // Position 0.5 is 360 degrees. Only the first value of the block is swapped, which is the
    // whole block when there is one step per block.
    if (params[kStereo].GetNormalizedValue() > 0.5f && sampleAndHold && spreadPosition < 0.5f &&
        left != nullptr && right != nullptr && steps > 0)
        std::swap(left[0], right[0]);

    // Runs once, after both channels, so that stereo does not advance the fade twice.
    AdvanceFade(steps);
}

} // namespace Brenvik::Processor
