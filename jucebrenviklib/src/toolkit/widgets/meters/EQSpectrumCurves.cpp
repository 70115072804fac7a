/*
 * Evaluates the response, in dB for each component column, of the equaliser bands or of the
 * low-pass and high-pass pair. Both compute methods read the current parameter values through the
 * lookup helpers, turn them into coefficients once, then loop over the columns and overwrite curve
 * 0 in place. Frequencies come from the analysis table, so that table must be filled and the curve
 * sized before a call. A column past the end of the table is evaluated at 0 Hz.
 */
#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/EQSpectrum.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// 10^(dB / 40) and 10^(-0.0225 x curve x dB) through powers of two.
float Amplitude(float dB)
{
    // The sections reach their full gain through the fourth power: 12 dB gives about 1.995 here,
    // and 10 log10(1.995^4) is 12 dB again.
    return std::exp2(0.0830482f * dB);
}

float BellQ(float normalised)
{
    // The factor is 1 / (e^5 - 1), so shaped runs from 0 to 1 and the Q from 0.1 to 12. A setting
    // of 0.5 gives about 0.076 and a Q near 1.0.
    const float shaped = (std::exp(5.0f * std::clamp(normalised, 0.0f, 1.0f)) - 1.0f) * 0.0067836549f;
    return 0.1f + 11.9f * shaped;
}

float Resonance(float normalised)
{
    // Rises from 0 to 1, steeply at first: a setting of 0.5 already gives about 0.756.
    return (std::exp(-2.26f * std::clamp(normalised, 0.0f, 1.0f)) - 1.0f) * -1.1165082f;
}

// The shelves' corner terms use this single-precision stand-in for 2.
constexpr float kCornerTwo = 1.9999999f;

} // namespace

float EQSpectrum::DisplayValue(uint32_t paramId) const
{
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    return controller == nullptr ? 0.0f : controller->GetMapping().ToPlain(controller->GetValue());
}

float EQSpectrum::Normalised(uint32_t paramId) const
{
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    return controller == nullptr ? 0.0f : controller->GetValue();
}

float EQSpectrum::NormalisedOf(uint32_t paramId, float v) const
{
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    if (controller == nullptr)
        return 0.0f;
    const float n = controller->GetMapping().ToNormalized(v);
    // The finite test is needed because std::clamp lets NaN through.
    return std::isfinite(n) ? std::clamp(n, 0.0f, 1.0f) : 0.0f;
}

void EQSpectrum::ComputeForceEqCurve()
{
    std::vector<float>& out = mFilterCurves[0];
    const std::vector<float>& frequencies = mAnalysis.pointFrequencies;
    const auto& ids = mForceEqParamIds;
    const float fL = DisplayValue(ids[kLowShelfFrequency]);
    const float gL = DisplayValue(ids[kLowShelfGain]);
    const float cL = Normalised(ids[kLowShelfCurve]);
    const float fB = DisplayValue(ids[kBellFrequency]);
    const float gB = DisplayValue(ids[kBellGain]);
    const float q = BellQ(Normalised(ids[kBellQ]));
    const float fH = DisplayValue(ids[kHighShelfFrequency]);
    const float gH = DisplayValue(ids[kHighShelfGain]);
    const float cH = Normalised(ids[kHighShelfCurve]);

    const float aL = Amplitude(gL);
    const float aB = Amplitude(gB);
    const float aH = Amplitude(gH);
    // The curve setting moves this from 0.4 to 0.707, so 1 / (s * s) falls from 6.25 to 2.
    const float sL = 0.307f * cL + 0.4f;
    const float sH = 0.307f * cH + 0.4f;
    const float kL = std::exp2(-0.07474338f * cL * gL);
    const float kH = std::exp2(-0.07474338f * cH * gH);
    const float q2 = q * q;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float f = i < frequencies.size() ? frequencies[i] : 0.0f;
        const float xL = (f / fL) * (f / fL);
        const float xB = (f / fB) * (f / fB);
        const float xH = (f / fH) * (f / fH);
        // Low shelf: the ratio is aL^4 at 0 Hz, the full gain, aL^2 at fL, half the gain in dB,
        // and tends to 1 far above.
        const float r1 = aL * aL * ((aL - xL) * (aL - xL) + aL * xL / (sL * sL)) /
                         ((1.0f - aL * xL) * (1.0f - aL * xL) + aL * xL / (sL * sL));
        // Corner of the shelf: kL^4 at fL, which is -0.9 x curve x gain dB, so -10.8 dB for +12 dB
        // at full curve. It fades to 0 dB on both sides.
        const float r2 = ((1.0f - xL) * (1.0f - xL) + kCornerTwo * kL * kL * xL) /
                         ((1.0f - xL) * (1.0f - xL) + kCornerTwo * xL / (kL * kL));
        // At fB the Q cancels and aB^4 remains, so the peak equals the gain; the Q sets only the
        // width.
        const float r3 = ((1.0f - xB) * (1.0f - xB) + aB * aB * xB / q2) /
                         ((1.0f - xB) * (1.0f - xB) + xB / (q2 * aB * aB));
        const float r4 = ((1.0f - xH) * (1.0f - xH) + kCornerTwo * kH * kH * xH) /
                         ((1.0f - xH) * (1.0f - xH) + kCornerTwo * xH / (kH * kH));
        // Mirror of r1: 0 dB at 0 Hz and the full gain far above fH.
        const float r5 = aH * aH * ((1.0f - aH * xH) * (1.0f - aH * xH) + aH * xH / (sH * sH)) /
                         ((aH - xH) * (aH - xH) + aH * xH / (sH * sH));
        out[i] = 10.0f * (std::log10(r1) + std::log10(r2) + std::log10(r3) + std::log10(r4) + std::log10(r5));
    }
}

void EQSpectrum::ComputeForceFilterCurve()
{
    std::vector<float>& out = mFilterCurves[0];
    const std::vector<float>& frequencies = mAnalysis.pointFrequencies;
    const auto& ids = mFilterParamIds;
    const float fLP = DisplayValue(ids[kLowPassFrequency]);
    const float fHP = DisplayValue(ids[kHighPassFrequency]);
    // Damping falls from 2 to about 0.036 as resonance rises, which moves the level at the cutoff
    // from -6.02 dB to about +28.8 dB.
    const float dLP = 2.0f - 1.9636412f * Resonance(Normalised(ids[kLowPassResonance]));
    const float dHP = 2.0f - 1.9636412f * Resonance(Normalised(ids[kHighPassResonance]));
    const IParameterController* lp = FindBoundController(static_cast<int32_t>(ids[kLowPassFrequency]));
    const IParameterController* hp = FindBoundController(static_cast<int32_t>(ids[kHighPassFrequency]));
    // A filter resting at the open end of its range counts as off and adds exactly 0 dB; so does
    // one without a controller.
    const bool lowPass = lp != nullptr && fLP < lp->GetMapping().max;
    const bool highPass = hp != nullptr && fHP > hp->GetMapping().min;
    for (size_t i = 0; i < out.size(); ++i)
    {
        const float f = i < frequencies.size() ? frequencies[i] : 0.0f;
        float sum = 0.0f;
        if (lowPass)
        {
            const float h = (f / fLP) * (f / fLP);
            sum += std::log10(1.0f / ((1.0f - h) * (1.0f - h) + h * dLP * dLP));
        }
        if (highPass)
        {
            const float h = (f / fHP) * (f / fHP);
            // At 0 Hz this is log10(0), minus infinity, which FilterPoints passes on as a gap.
            sum += std::log10(h * h / ((1.0f - h) * (1.0f - h) + h * dHP * dHP));
        }
        out[i] = 10.0f * sum;
    }
}

} // namespace Brenvik::JuceBrenvikLib
