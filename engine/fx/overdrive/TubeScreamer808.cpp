/*
 * Computes an overdrive sample by sample, carrying six state values per channel from one block to
 * the next. The sample-rate terms must be set first, because ComputeClipping and ComputeTone both
 * build on them. Process smooths four controls once per block, redoes a coefficient set when its
 * control has moved, then runs high-pass, clipping, tone filter and dry mix on each sample.
 * PrepareProcess goes before it in a block, so that channel count and input gain match the
 * parameters.
 */
#include "engine/fx/overdrive/TubeScreamer808.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/fx/common/SmootherSetup.h"

namespace Brenvik::dsp
{

namespace
{

constexpr float kSmoothingTime = 0.25f;
// Diode pair: thermal-voltage and saturation-current terms of the closed form.
constexpr float kDiodeSlope = 22.071781f;
// Slope times scale is 2, so for a large wave a Diode tends to a - 2a = -a plus a slowly growing
// log term, which is what limits the signal.
constexpr float kDiodeScale = 0.09061344f;

std::vector<ModuleParam> MakeTubeScreamerParameters()
{
    std::vector<ModuleParam> records;
    records.emplace_back("DryWet");
    records.emplace_back("Drive");
    records.emplace_back("Tone");
    records.emplace_back("Level");
    records.emplace_back("Stereo");
    records.emplace_back("InGainCompensated", 1, false, -40.0f, 40.0f, 1.0f, 0.5f);
    records.emplace_back("ClippingLED");
    return records;
}

} // namespace

TubeScreamer808::TubeScreamer808(std::string moduleName)
    : UnitModule(std::move(moduleName), 6, 2, MakeTubeScreamerParameters())
{
    SetParameter(kStereo, 1.0f);
    SetParameterValue(kInGainCompensated, 0.0f);
    for (SmootherLPF& smoother : smoothers)
        smoother.smoothingTime = kSmoothingTime;
}

// Approximates the w that solves w + ln(w) = z. The polynomials share their last two coefficients,
// so value and slope agree where they meet at 0. The first falls to about 0 at -7, so the cut-off
// adds no visible jump, and at 20 the second gives about 17.004, the same as 20 - ln(20).
float TubeScreamer808::WrightOmega(float z)
{
    if (z < -7.0f)
        return 0.0f;
    if (z <= 0.0f)
        return ((((-1.7108663e-5f * z + 1.1650704e-4f) * z + 8.224752e-3f) * z + 8.612126e-2f) * z +
                0.36189625f) *
                   z +
               0.56714326f;
    if (z <= 20.0f)
        return ((((-1.6799623e-6f * z + 1.4539552e-4f) * z - 4.629406e-3f) * z + 7.086761e-2f) * z +
                0.36189625f) *
                   z +
               0.56714326f;
    return z - std::log(z);
}

void TubeScreamer808::OnSampleRateChanged(float sampleRate, uint32_t blockSize)
{
    const float fs = sampleRate;
    hpB = 0.02754f * fs / (1.0f + 0.027594f * fs);
    hpA = (1.0f - 0.027594f * fs) / (1.0f + 0.027594f * fs);

    // Port resistances of the capacitors under the trapezoidal rule (T / 2C).
    const float R1 = 500000.0f / fs;
    k1 = R1 / (10000.0f + R1);
    const float R2 = 10638298.0f / fs;
    k2 = 2.0f * R2 / (4700.0f + R2);
    k3 = 0.5f / R2;
    R3 = 9803921408.0f / fs;

    const float c = 2.0f * fs;
    Td4 = 11000.0f + c * (0.00021296f * fs + 4.9324f);
    Td8 = c * (0.0242f * fs + 58.3f);
    Tdc = (-60.5f - 0.0242f * fs) * c;
    Te0 = 0.968f * fs + 10000.0f;
    Te4 = 114.4f * fs;
    Te8 = -110.0f * fs;
    Tec = 10000.0f - 0.968f * fs;
    Tf0 = 22000.0f - 0.00021296f * c * c;
    Tf4 = 0.0242f * c * c;
    Tf8 = (0.00021296f * fs - 4.9324f) * c + 11000.0f;
    Tfc = (0.0242f * fs - 58.3f) * c;
    T100 = (60.5f - 0.0242f * fs) * c;
    // The terms above have changed while the tone may not have, and Process recomputes only when
    // the tone differs.
    ComputeTone(tone);

    ledCoefficient = 1.0f - std::exp(-5.0f / fs);

    // One step per block.
    for (SmootherLPF& smoother : smoothers)
        ConfigureSmoother(smoother, kSmoothingTime, fs, std::max(blockSize, 1u));
}

void TubeScreamer808::ComputeClipping(float driveValue)
{
    // Drive 0 to 1 sweeps Rd from 51000 to 551000. R3 must already be set for the sample rate; at
    // 48000 Hz and drive 0 the parallel resistance Rp is about 40810.
    Rd = 500000.0f * driveValue + 51000.0f;
    k4 = Rd / (R3 + Rd);
    const float Rp = k4 * R3;
    const float R = 0.568f + Rp;
    k5 = 0.5f * Rp / R;
    RIs = 5.04e-9f * R;
    // With c = 5.5620887e-8 * R, L = ln(c) + c makes c the solution of w + ln(w) = L, so in Diode
    // the omega term nearly cancels RIs at a = 0 and silence stays near zero.
    L = std::log(5.5620887e-8f * R) + 5.5620887e-8f * R;
}

void TubeScreamer808::ComputeTone(float t)
{
    // Before the division by a0, the numerator terms sum to 40000 and the denominator terms to
    // 44000 whatever t is, so the gain at DC stays near 0.909.
    const float a0 = (Tdc * t + Td8) * t + Td4;
    tb0 = (Te0 + (Te8 * t + Te4) * t) / a0;
    tb1 = 20000.0f / a0;
    tb2 = (Tec - (Te8 * t + Te4) * t) / a0;
    ta1 = (Tf0 + (Tf4 * t - Tf4) * t) / a0;
    ta2 = ((T100 * t + Tfc) * t + Tf8) / a0;
}

float TubeScreamer808::Diode(float a) const
{
    if (a >= 0.0f)
        return a + RIs - kDiodeScale * WrightOmega(L + kDiodeSlope * a);
    return a - RIs + kDiodeScale * WrightOmega(L - kDiodeSlope * a);
}

void TubeScreamer808::OnReset(bool /*hard*/)
{
    drive = 0.0f;
    ComputeClipping(0.0f);
    // Matches the coefficients just computed for drive 0, so a first block at drive 0 can skip the
    // work.
    lastDrive = 0.0f;
    // The tone coefficients may belong to a tone value from before the
    // reset, so the next block must recompute them whatever the tone is.
    lastTone = -1.0f;
    for (ChannelState& state : channels)
        state = ChannelState{};
    ledEnvelope = 0.0f;
    tone = 0.0f;
    level = 0.0f;
    for (uint32_t k = 0; k < 4; ++k)
        smoothers[k].SetValue(params[k].GetNormalizedValue());
    SetParameter(kClippingLED, 0.0f);
}

bool TubeScreamer808::PrepareProcess(const ProcessContext& /*context*/)
{
    if (paramChanged[kStereo] != 0)
        channelCount = params[kStereo].GetNormalizedValue() >= 0.5f ? 2 : 1;
    if (paramChanged[kInGainCompensated] != 0)
    {
        // Decibels to a factor: 0.1660964 is log2(10) / 20, so 16 dB gives 2^2.66, about 6.3.
        inputGain = std::exp2(params[kInGainCompensated].GetValue() * 0.1660964f);
        inputGainInverse = 1.0f / inputGain;
    }
    return true;
}

// Each call advances the glide by one step, so it belongs once per control in a block.
float TubeScreamer808::ReadControl(const ProcessContext& context, uint32_t index)
{
    SmootherLPF& smoother = smoothers[index];
    smoother.SetTarget(params[index].GetModulatedValue(context, index + 2));
    return smoother.Next();
}

bool TubeScreamer808::Process(const ProcessContext& context)
{
    const float wet = ReadControl(context, kDryWet);
    drive = ReadControl(context, kDrive);
    const float toneValue = ReadControl(context, kTone);
    level = ReadControl(context, kLevel);

    if (drive != lastDrive)
    {
        ComputeClipping(drive);
        lastDrive = drive;
    }
    tone = toneValue;
    if (tone != lastTone)
    {
        ComputeTone(tone);
        lastTone = tone;
    }
    levelFactor = level * 0.9783966f;

    const uint32_t n = context.frameCount;
    const float wetGain = wet * levelFactor * inputGainInverse;
    const float dry = 1.0f - wet;
    const int32_t count = std::min<int32_t>(channelCount, static_cast<int32_t>(context.outputCount));
    for (int32_t ch = 0; ch < count; ++ch)
    {
        const float* in = context.inputs[ch];
        float* out = context.outputs[ch];
        ChannelState s = channels[ch];
        for (uint32_t i = 0; i < n; ++i)
        {
            const float x = in[i];
            if (ch == 0)
                ledEnvelope += (std::abs(x) - ledEnvelope) * ledCoefficient;
            const float u = hpB * inputGain * x;
            const float y1 = s.hp + u;
            s.hp = -(hpA * y1 + u);

            const float v = y1 + s.c1;
            const float p = k1 * v;
            const float w1 = v - p;
            s.c1 -= 2.0f * p;

            const float q = (s.c2 + w1) * k2;
            s.c2 -= q;
            const float r = q * k3 * Rd;

            const float a = (r - s.c3) * k4 - r;
            const float b = Diode(a);
            const float m = (a - b) * k5 - a;
            s.c3 = 2.0f * m - s.c3;
            const float y = m + w1;

            const float o = tb0 * y + s.z1;
            // z1 takes in z2 from the previous sample, so it is updated before z2 is overwritten.
            s.z1 = tb1 * y + s.z2 - ta1 * o;
            s.z2 = tb2 * y - ta2 * o;

            out[i] = x * dry + o * wetGain;
        }
        channels[ch] = s;
    }
    // In mono the right output would otherwise keep whatever the buffer held
    // before, which plays as stale audio.
    if (count == 1 && context.outputCount > 1 && context.outputs[1] != nullptr &&
        context.outputs[1] != context.outputs[0])
        std::copy(context.outputs[0], context.outputs[0] + n, context.outputs[1]);

    // A sine of amplitude 0.5 settles near an envelope of 0.318, which gives about 0.49 at drive
    // 0.5 and 0.99 at drive 1. At drive 0 the offset makes it negative and the clamp returns 0.
    const float led = ledEnvelope * 3.1565657f * params[kDrive].GetNormalizedValue() - 0.010101011f;
    SetParameter(kClippingLED, std::clamp(led, 0.0f, 1.0f));
    return true;
}

} // namespace Brenvik::dsp
