/*
 * Filters a mono or stereo block through one of three structures selected by the mode: first-order
 * sections, up to three cascaded state-variable stages, or a comb built on a delay line.
 * OnSampleRateChanged must come first, as it sizes the block buffers and comb lines. For each
 * block, PrepareProcess then settles the mode, smooths the parameters and fills the per-sample
 * buffers that Process reads. Both share fadeState and fadeCounter: Process advances a fade, and
 * PrepareProcess watches for its silent midpoint to switch the mode there.
 */
#include "engine/fx/filter/MultiModeFilter.h"

#include <algorithm>
#include <cmath>

#include "basictools/math/mapping/PotardMappingUtils.h"
#include "engine/framework/DspConstants.h"
#include "engine/fx/common/ParamRedeclare.h"
#include "engine/fx/common/SmootherSetup.h"
#include "engine/fx/common/StereoBlock.h"

namespace Brenvik::dsp
{

namespace
{

using MappingTools::kMappingExponential;
using MappingTools::kMappingLinear;
// log2(10) / 20, so 20 dB gives 2^3.3219 = 10 and -6.02 dB gives about 0.5.
constexpr float kDecibelsToLog2 = 0.1660964f;

// Level compensation in decibels over the resonance breakpoints, per family
// and stage count.
constexpr float kCompensationQ[6] = {0.5f, 1.25f, 2.5f, 5.0f, 10.0f, 15.0f};
// Rows are one, two and three stages; columns follow kCompensationQ, so both tables must keep six
// entries per row.
constexpr float kPassCompensation[3][6] = {
    {0.0f, -1.0f, -2.0f, -3.0f, -5.0f, -6.0f},
    {0.0f, -1.5f, -3.0f, -11.0f, -22.0f, -28.0f},
    {0.0f, -3.0f, -10.0f, -22.0f, -36.0f, -48.0f},
};
constexpr float kBandCompensation[3][6] = {
    {6.0f, 4.0f, 2.0f, -2.0f, -6.0f, -8.0f},
    {12.0f, 6.0f, 0.0f, -12.0f, -22.0f, -24.0f},
    {20.0f, 10.0f, -3.0f, -18.0f, -36.0f, -48.0f},
};

// Input drive of the saturating filter in decibels over 2q - 1.
constexpr float kDrive[31] = {
    -31.0f,    -23.72727f, -16.45455f, -14.02865f, -12.81447f, -11.60029f, -10.38611f, -9.67724f,
    -9.20398f, -8.73071f,  -8.25745f,  -7.86912f,  -7.58209f,  -7.29506f,  -7.00804f,  -6.72101f,
    -6.43398f, -6.14696f,  -6.0f,      -6.0f,      -6.0f,      -6.0f,      -6.0f,      -6.0f,
    -6.0f,     -6.0f,      -6.0f,      -6.0f,      -6.0f,      -6.0f,      -6.0f};

// Cascaded sections of each state-variable mode.
constexpr int32_t kStages[MultiModeFilter::kModeCount] = {1, 1, 2, 3, 1, 1, 2, 3, 1, 1, 2,
                                                          3, 1, 2, 3, 1, 2, 3, 1, 1, 1};

float DecibelsToGain(float decibels)
{
    return std::exp2(decibels * kDecibelsToLog2);
}

// True for the state-variable low-, high- and band-pass modes. Modes 0, 4 and 8 are left out
// because they run as first-order sections.
bool IsPassOrBand(int32_t m)
{
    return (m >= 1 && m <= 3) || (m >= 5 && m <= 7) || (m >= 9 && m <= 11);
}

// Left goes to lane 0 and right to lane 1, so one pass filters both channels. The upper two lanes
// carry zeros and are not written to the output.
__m128 Lanes(float left, float right)
{
    return _mm_setr_ps(left, right, 0.0f, 0.0f);
}

// The order is the parameter index: kMode, kFreq and the others, as well as the initial values in
// the constructor, rely on it.
std::vector<ModuleParam> FilterParams()
{
    std::vector<ModuleParam> params;
    params.reserve(MultiModeFilter::kParameterCount);
    params.emplace_back("Stereo");
    params.emplace_back("Mode", MultiModeFilter::kModeCount, 0.0f, 1.0f);
    params.emplace_back("Freq", kMappingExponential, false, 20.0f, 20000.0f, 6.0f, 0.5f);
    params.emplace_back("CombFreq", kMappingExponential, false, 20.0f, 2000.0f, 6.0f, 0.5f);
    params.emplace_back("Q", kMappingExponential, false, 0.5f, 15.0f, 5.0f, 0.5f);
    params.emplace_back("Gain", kMappingLinear, false, -15.0f, 15.0f, 1.0f, 0.5f);
    params.emplace_back("FMAmount");
    params.emplace_back("ConfBypassOnOpen");
    params.emplace_back("ConfFadeOnModeChange");
    params.emplace_back("ConfGainCompensationOn");
    params.emplace_back("BassComp");
    params.emplace_back("ConfFMAudioRate", 2u, 0.0f, 1.0f);
    return params;
}

} // namespace

MultiModeFilter::MultiModeFilter() : UnitModule("MultiModeFilter", 7, 2, FilterParams())
{
    // Plain values in the order of FilterParams, not normalized ones. Both frequencies start at
    // the top of their ranges.
    const float initial[kParameterCount] = {0.0f, 1.0f, 20000.0f, 2000.0f, 0.70710677f, 0.0f,
                                            0.0f, 0.0f, 0.0f,     1.0f,    0.0f,        0.0f};
    for (uint32_t i = 0; i < kParameterCount; ++i)
        StoreInitialValue(params[i], initial[i]);
}

// Maps positions of the "Mode" parameter to mode numbers. With {1, 19, 5}, position 1 selects mode
// 19, modePosition[19] becomes 1 and unlisted modes keep -1. Numbers from kModeCount up are
// dropped, and for a duplicate the later position wins in modePosition.
void MultiModeFilter::SetAllowedModes(const std::vector<uint32_t>& modes)
{
    if (modesFrozen)
        return;
    allowedModes.clear();
    for (uint32_t m : modes)
        if (m < kModeCount)
            allowedModes.push_back(m);
    const auto count = static_cast<uint32_t>(allowedModes.size());
    params[kMode] = ModuleParam(params[kMode].name, std::max(count, 1u), 0.0f, 1.0f);
    modePosition.fill(-1.0f);
    for (uint32_t i = 0; i < count; ++i)
        modePosition[allowedModes[i]] = static_cast<float>(i);
}

void MultiModeFilter::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    sampleRate = rate;
    inverseSampleRate = rate > 0.0f ? 1.0f / rate : 0.0f;
    inverseBlockSize = blockSize > 0 ? 1.0f / static_cast<float>(blockSize) : 0.0f;

    // One allocation is cut into four consecutive runs of bufferLength floats, so the pointers
    // below must be set again whenever it is resized.
    bufferLength = SizeBlockBuffers(workBuffer, blockSize, 4);
    delayBuffer = workBuffer.data();
    outputGainBuffer = delayBuffer + bufferLength;
    driveBuffer = outputGainBuffer + bufferLength;
    cutoffBuffer = driveBuffer + bufferLength;

    // The comb lines are sized only if a comb mode (19 or 20) is allowed. The lowest comb
    // frequency needs the longest delay: 48000 / 20 + 5 = 2405 samples.
    const ModuleParam& comb = params[kCombFreq];
    if (std::find_if(allowedModes.begin(), allowedModes.end(), [](uint32_t m) { return m >= 19; }) !=
        allowedModes.end())
    {
        const auto length = static_cast<int32_t>(rate / comb.minValue) + 5;
        leftComb.Resize(length);
        rightComb.Resize(length);
    }
    cutoffMin = params[kFreq].minValue;
    cutoffMax = params[kFreq].maxValue;
    // The -1 makes the last sample of a fade reach exactly 1: 25 blocks of 64 samples are 1600
    // steps, numbered 0 to 1599, and the step is 1 / 1599.
    fadeStep = 1.0f / (static_cast<float>(kFadeBlocks) * static_cast<float>(blockSize) - 1.0f);

    // The first three smoothers advance once per block through Next; the other three write one
    // value per sample through ProcessBlock.
    ConfigureSmoother(cutoffSmoother, 0.004, rate, blockSize);
    ConfigureSmoother(peakGainSmoother, 0.004, rate, blockSize);
    ConfigureSmoother(resonanceSmoother, 0.1, rate, blockSize);
    ConfigureSlew(combDelaySmoother, 0.03f, rate, 1, rate / comb.minValue - rate / comb.maxValue);
    ConfigureInterpolating(outputGainSmoother, 0.01, rate, blockSize);
    ConfigureInterpolating(driveSmoother, 0.01, rate, blockSize);

    // From here on SetAllowedModes is ignored, because a comb mode added later would find its
    // delay lines unsized.
    modesFrozen = true;
    fmAudioRate = GetParameterValue(kConfFMAudioRate) > 0.5f;
}

void MultiModeFilter::OnReset(bool)
{
    gainCompensation = Normalized(kConfGainCompensationOn);
    // A counter of 0 in the idle state makes the next PrepareProcess compare the current mode and
    // "BassComp" with their parameters, even if no change is flagged.
    fadeState = 0;
    fadeCounter = 0;
}

// Truncates the parameter to a list position and clamps it to the list. An empty list keeps the
// current mode.
int32_t MultiModeFilter::ModeAtPosition()
{
    if (allowedModes.empty())
        return mode;
    const auto last = static_cast<int32_t>(allowedModes.size()) - 1;
    const auto position = std::clamp(static_cast<int32_t>(GetParameterValue(kMode)), 0, last);
    return static_cast<int32_t>(allowedModes[static_cast<size_t>(position)]);
}

// Clears only the memory of the current topology, so topology must already be set when this is
// called.
void MultiModeFilter::ClearTopologyState(const ProcessContext& context)
{
    switch (topology)
    {
    case kFirstOrder:
        state = stateSecond = _mm_setzero_ps();
        break;
    case kStateVariable:
        for (int l = 0; l < 3; ++l)
            s1[l] = s2[l] = _mm_setzero_ps();
        break;
    default:
        // The delay jumps to its target, 480 samples for 100 Hz at 48000, so the emptied lines do
        // not start with a glide from an old delay.
        combDelaySmoother.SetValue(sampleRate / params[kCombFreq].GetModulatedValue(context, 3));
        leftComb.Reset();
        rightComb.Reset();
        break;
    }
}

// Audio thread.
void MultiModeFilter::ApplyMode(const ProcessContext& context)
{
    mode = ModeAtPosition();
    bassComp = Normalized(kBassComp);
    // For the comb modes the flag only keeps the drive smoother running; the drive itself is
    // applied in RunStateVariable.
    saturate = bassComp && (mode > 18 || IsPassOrBand(mode));
    driveFactor = mode == 9 ? 2.0f : mode == 10 ? 4.0f : mode == 11 ? 10.0f : 1.0f;
    if (mode == 0 || mode == 4 || mode == 8)
        topology = kFirstOrder;
    else if (mode >= 19)
        topology = kComb;
    else
    {
        topology = kStateVariable;
        stageCount = kStages[mode];
    }

    q = params[kQ].GetModulatedValue(context, 4);
    damping = 1.0f / q;
    // The comb feedback uses the normalized resonance plus the first sample of input 4, kept
    // within 0 to 1.
    const float* qInput = context.ActiveInput(4);
    qNormalized =
        std::clamp(params[kQ].GetNormalizedValue() + (qInput != nullptr ? qInput[0] : 0.0f), 0.0f, 1.0f);
    cutoff = params[kFreq].GetModulatedValue(context, 3);
    peakGain = DecibelsToGain(params[kGain].GetModulatedValue(context, 5));

    // The order matters. Clearing and coefficients depend on the topology chosen above, and
    // SnapSmoothers needs the combFeedback that UpdateCoefficients sets. That call also moves the
    // state-variable targets to the new mode, so the next one glides from there and not from the
    // old mode's values.
    ClearTopologyState(context);
    UpdateCoefficients();
    SnapSmoothers(context);
}

// Audio thread.
void MultiModeFilter::UpdateCoefficients()
{
    const float w = kPi * cutoff;
    if (topology == kFirstOrder)
    {
        // Low-pass section, used by mode 0 and as the first half of mode 8. At DC its gain is 2 *
        // c0 / (1 + fa1) = 1.
        if (mode != 4)
        {
            const float g = std::tan(w * inverseSampleRate);
            const float c0 = 1.0f / (1.0f / g + 1.0f);
            b0 = b1 = _mm_set1_ps(c0);
            fa1 = _mm_set1_ps((1.0f - 1.0f / g) * c0);
        }
        // High-pass section: the opposite signs of hb0 and hb1 cancel DC. Mode 8 writes it to the
        // second set of coefficients, since the first holds its low-pass.
        if (mode == 4 || mode == 8)
        {
            const float k = sampleRate / w;
            const float c0 = k / (k + 1.0f);
            float c1 = 1.0f / (k + 1.0f) - c0;
            if (mode == 8)
                c1 *= 0.5f;
            __m128& hb0 = mode == 8 ? b0Second : b0;
            __m128& hb1 = mode == 8 ? b1Second : b1;
            __m128& ha1 = mode == 8 ? fa1Second : fa1;
            hb0 = _mm_set1_ps(c0);
            hb1 = _mm_set1_ps(-c0);
            ha1 = _mm_set1_ps(c1);
        }
        return;
    }
    if (topology == kComb)
    {
        // At most 0.99, so the recirculating signal of mode 19 decays even at full resonance.
        combFeedback = qNormalized * 0.99f;
        return;
    }

    // The coefficients glide from the last targets to the new ones over one
    // block, a step per sample.
    a1 = _mm_set1_ps(a1Target);
    a2 = _mm_set1_ps(a2Target);
    a3 = _mm_set1_ps(a3Target);
    m1 = _mm_set1_ps(m1Target);
    // For g = 0.1 and k = 1: a1 = 1 / 1.11 = 0.9009, a2 = 0.0901 and a3 = 0.0090.
    const float g = std::tan(w * inverseSampleRate);
    const float k = damping;
    a1Target = 1.0f / (1.0f + g * (g + k));
    a2Target = g * a1Target;
    a3Target = g * a2Target;
    // A stage outputs m0 * input + m1 * band + m2 * low. Modes 1-3 keep only the low-pass; 5-7
    // subtract band and low from the input, leaving the high-pass; 9-11 keep the band. Mode 18
    // adds (peakGain - 1) * k * band, and as the band output peaks at 1 / k, the gain at the
    // cutoff is peakGain.
    float mix0 = 1.0f;
    float mix2 = 0.0f;
    if (mode <= 3)
    {
        mix0 = 0.0f;
        m1Target = 0.0f;
        mix2 = 1.0f;
    }
    else if (mode <= 7)
    {
        m1Target = -k;
        mix2 = -1.0f;
    }
    else if (mode <= 11)
    {
        mix0 = 0.0f;
        m1Target = 1.0f;
    }
    else if (mode <= 14)
        m1Target = -2.0f * k;
    else if (mode <= 17)
        m1Target = -k;
    else
        m1Target = (peakGain - 1.0f) * k;
    m0 = _mm_set1_ps(mix0);
    m2 = _mm_set1_ps(mix2);
    const __m128 perSample = _mm_set1_ps(inverseBlockSize);
    a1Step = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(a1Target), a1), perSample);
    a2Step = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(a2Target), a2), perSample);
    a3Step = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(a3Target), a3), perSample);
    m1Step = _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(m1Target), m1), perSample);
}

// Returns a linear factor that offsets the level change caused by resonance, or 1 where none
// applies.
float MultiModeFilter::CompensationGain() const
{
    if (!gainCompensation || topology == kFirstOrder)
        return 1.0f;
    if ((mode >= 12 && mode <= 18) || mode == 20)
        return 1.0f;
    if (mode == 19)
    {
        // A cubic in the feedback: c = 0 gives about 1.001 and c = 0.5 about 0.858.
        const float c = combFeedback;
        return 1.00086f - 0.5438554f * c + 1.296221f * c * c - 1.560468f * c * c * c;
    }
    if (bassComp || !IsPassOrBand(mode))
        return 1.0f;
    // Linear interpolation between breakpoints. Mode 2 at q = 2 lies between -1.5 dB at 1.25 and
    // -3 dB at 2.5: -1.5 - 1.5 * 0.75 / 1.25 = -2.4 dB, a gain of about 0.76. A q beyond the table
    // is extrapolated from the outer segment.
    const int stages = std::clamp(stageCount, 1, 3) - 1;
    const float* row = mode >= 9 ? kBandCompensation[stages] : kPassCompensation[stages];
    const int segment = q <= 1.25f ? 0 : q <= 2.5f ? 1 : q <= 5.0f ? 2 : q <= 10.0f ? 3 : 4;
    const float span = kCompensationQ[segment + 1] - kCompensationQ[segment];
    const float level =
        row[segment] + (row[segment + 1] - row[segment]) * (q - kCompensationQ[segment]) / span;
    return DecibelsToGain(level);
}

float MultiModeFilter::DriveGain() const
{
    // For q = 1.75, x is 2.5, halfway between entries 2 and 3: about -15.24 dB, a gain of 0.173.
    // Limiting i to 29 keeps i + 1 inside the 31 entries.
    const float x = 2.0f * q - 1.0f;
    const auto i = std::clamp(static_cast<int32_t>(x), 0, 29);
    const float level = kDrive[i] + (kDrive[i + 1] - kDrive[i]) * (x - static_cast<float>(i));
    return DecibelsToGain(level);
}

// Audio thread.
void MultiModeFilter::SnapSmoothers(const ProcessContext& context)
{
    // Puts the smoothers at their present values, so a newly applied mode does not glide in from
    // the settings of the previous one.
    cutoffSmoother.SetValue(cutoff);
    resonanceSmoother.SetValue(q);
    peakGainSmoother.SetValue(params[kGain].GetModulatedValue(context, 5));
    combDelaySmoother.SetValue(sampleRate / params[kCombFreq].GetModulatedValue(context, 3));
    outputGainSmoother.SetValue(CompensationGain());
    if (saturate)
        driveSmoother.SetValue(DriveGain());
}

// The counter reads 1 while idle; a fade-out restarts it so that the ramp
// starts at unity gain and lasts its full 25 blocks.
void MultiModeFilter::StartFadeOut()
{
    fadeState = 1;
    fadeCounter = 0;
}

// Audio thread.
bool MultiModeFilter::PrepareProcess(const ProcessContext& context)
{
    if (paramChanged[kConfBypassOnOpen] != 0)
        bypassOnOpen = Normalized(kConfBypassOnOpen);
    if (paramChanged[kConfGainCompensationOn] != 0)
        gainCompensation = Normalized(kConfGainCompensationOn);
    if (paramChanged[kConfFadeOnModeChange] != 0)
        fadeOnModeChange = Normalized(kConfFadeOnModeChange);
    if (paramChanged[kStereo] != 0)
        stereo = Normalized(kStereo);

    // While dirty is set, the mode is applied at once, without a fade.
    bool apply = true;
    if (!dirty)
    {
        const bool modeChanged = paramChanged[kMode] != 0;
        apply = modeChanged;
        // A mode change first starts a fade-out (state 1), during which nothing is applied.
        // Process then sets state 2 with the counter at 0, and the new mode takes over in that
        // silent block. When the fade-in ends, the idle state begins with the counter at 0, so a
        // mode chosen during the fades is noticed and starts another one.
        if (fadeOnModeChange)
        {
            if (fadeState == 2)
                apply = fadeCounter == 0;
            else if (fadeState == 1)
                apply = false;
            else
            {
                apply = false;
                if (modeChanged || (fadeCounter == 0 && mode != ModeAtPosition()))
                    StartFadeOut();
            }
        }
        // A "BassComp" change always fades out and takes effect with the
        // fade-in.
        if (fadeState == 2)
            apply = apply || fadeCounter == 0;
        else if (fadeState == 0 && (paramChanged[kBassComp] != 0 ||
                                    (fadeCounter == 0 && bassComp != (GetParameterValue(kBassComp) > 0.5f))))
            StartFadeOut();
    }
    if (apply)
        ApplyMode(context);
    if (paramChanged[kConfFMAudioRate] != 0)
        fmAudioRate = GetParameterValue(kConfFMAudioRate) > 0.5f;

    // Keeps the writes below within the block buffers if a longer block arrives.
    const uint32_t n = std::min(context.frameCount, bufferLength);
    const float* fmInput = context.inputCount > 2 ? context.inputs[2] : nullptr;
    if (topology != kComb)
    {
        fmAmount = params[kFMAmount].GetModulatedValue(context, 6);
        float f = params[kFreq].GetModulatedValue(context, 3);
        // Block-rate modulation takes the first input sample over a range of ten octaves: amount
        // 0.1 and input 1 double the cutoff, 1000 to 2000 Hz.
        if (!fmAudioRate && fmAmount > 0.0f && fmInput != nullptr)
            f = std::clamp(f * std::exp2(10.0f * fmAmount * fmInput[0]), cutoffMin, cutoffMax);
        cutoffSmoother.SetTarget(f);
        cutoff = cutoffSmoother.Next();
        if (topology == kStateVariable)
        {
            resonanceSmoother.SetTarget(params[kQ].GetModulatedValue(context, 4));
            q = resonanceSmoother.Next();
            damping = 1.0f / q;
            if (mode == 18)
            {
                // Smoothed in decibels and converted afterwards.
                peakGainSmoother.SetTarget(params[kGain].GetModulatedValue(context, 5));
                peakGain = DecibelsToGain(peakGainSmoother.Next());
            }
        }
    }
    else
    {
        // The delay in samples is smoothed, not the frequency, because RunComb reads the delay
        // sample by sample.
        combDelaySmoother.SetTarget(sampleRate / params[kCombFreq].GetModulatedValue(context, 3));
        combDelaySmoother.ProcessBlock(delayBuffer, n);
        const float* qInput = context.ActiveInput(4);
        qNormalized =
            std::clamp(params[kQ].GetNormalizedValue() + (qInput != nullptr ? qInput[0] : 0.0f), 0.0f, 1.0f);
    }

    // With audio-rate modulation the Run methods call UpdateCoefficients for each sample, so the
    // call per block is skipped.
    fmActive = fmAmount > 0.0f && fmAudioRate && fmInput != nullptr;
    if (fmActive)
    {
        for (uint32_t i = 0; i < n; ++i)
            cutoffBuffer[i] =
                std::clamp(cutoff * std::exp2(10.0f * fmAmount * fmInput[i]), cutoffMin, cutoffMax);
    }
    else
        UpdateCoefficients();

    // Follows UpdateCoefficients because the gain of mode 19 depends on combFeedback.
    outputGainSmoother.SetTarget(CompensationGain());
    outputGainSmoother.ProcessBlock(outputGainBuffer, n);

    // A fully open low- or high-pass passes the signal untouched.
    if (bypassOnOpen)
    {
        // The exact comparisons hold only once the smoothed cutoff has landed on the limit: the
        // upper one for modes 0-3, the lower one for modes 4-7. An active input 3 rules out the
        // bypass.
        const bool open =
            context.ActiveInput(3) == nullptr &&
            ((cutoff == cutoffMax && mode <= 3) || (cutoff == cutoffMin && mode >= 4 && mode <= 7));
        // The filter memory dates from before the bypass, so it is cleared before filtering
        // resumes.
        if (bypassed && !open)
            ClearTopologyState(context);
        bypassed = open;
    }
    else if (bypassed)
    {
        // Switching the option off must not leave the filter bypassed.
        ClearTopologyState(context);
        bypassed = false;
    }

    if (saturate)
    {
        driveSmoother.SetTarget(DriveGain());
        driveSmoother.ProcessBlock(driveBuffer, n);
    }
    return true;
}

// Odd-symmetric curve close to tanh. The pieces meet at about 0.7616 for t = 1 and 0.9640 for t =
// 2, so there is no step, and the last one approaches 1 for large inputs.
float MultiModeFilter::SoftClip(float v)
{
    const float t = std::abs(v);
    float y;
    if (t <= 1.0f)
        y = t - 0.13519187f * t * t - 0.10321397f * t * t * t;
    else if (t <= 2.0f)
        y = 0.085758321f * t * t * t - 0.56057417f * t * t + 1.2838478f * t - 0.047437739f;
    else
        y = (t - 1.5091578f) / (t - 1.4908422f);
    return std::copysign(y, v);
}

// The same curve per lane: all three pieces are computed and masks pick one. A NaN lane matches no
// mask and comes out as zero, unlike in the scalar version.
__m128 MultiModeFilter::SoftClip(__m128 v)
{
    const __m128 signBit = _mm_set1_ps(-0.0f);
    const __m128 t = _mm_andnot_ps(signBit, v);
    const __m128 t2 = _mm_mul_ps(t, t);
    const __m128 t3 = _mm_mul_ps(t2, t);
    const __m128 low = _mm_sub_ps(_mm_sub_ps(t, _mm_mul_ps(_mm_set1_ps(0.13519187f), t2)),
                                  _mm_mul_ps(_mm_set1_ps(0.10321397f), t3));
    const __m128 mid = _mm_add_ps(
        _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(0.085758321f), t3), _mm_mul_ps(_mm_set1_ps(0.56057417f), t2)),
        _mm_sub_ps(_mm_mul_ps(_mm_set1_ps(1.2838478f), t), _mm_set1_ps(0.047437739f)));
    // The divisor vanishes near t = 1.4908, but such lanes take the middle piece and the mask
    // discards this quotient.
    const __m128 high =
        _mm_div_ps(_mm_sub_ps(t, _mm_set1_ps(1.5091578f)), _mm_sub_ps(t, _mm_set1_ps(1.4908422f)));
    const __m128 isLow = _mm_cmple_ps(t, _mm_set1_ps(1.0f));
    const __m128 isMid = _mm_andnot_ps(isLow, _mm_cmple_ps(t, _mm_set1_ps(2.0f)));
    const __m128 isHigh = _mm_cmpgt_ps(t, _mm_set1_ps(2.0f));
    const __m128 y =
        _mm_or_ps(_mm_or_ps(_mm_and_ps(isLow, low), _mm_and_ps(isMid, mid)), _mm_and_ps(isHigh, high));
    return _mm_or_ps(y, _mm_and_ps(signBit, v));
}

// Audio thread.
void MultiModeFilter::RunFirstOrder(const float* inL, const float* inR, float* outL, float* outR, uint32_t n)
{
    alignas(16) float lanes[4];
    const bool second = mode == 8;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (fmActive)
        {
            cutoff = cutoffBuffer[i];
            UpdateCoefficients();
        }
        // Both inputs are read before either output is written, so filtering in place works. A
        // missing right input is filtered as silence.
        const __m128 x = Lanes(inL[i], inR != nullptr ? inR[i] : 0.0f);
        __m128 y = _mm_add_ps(_mm_mul_ps(b0, x), state);
        state = _mm_sub_ps(_mm_mul_ps(b1, x), _mm_mul_ps(fa1, y));
        if (second)
        {
            const __m128 u = _mm_add_ps(y, y);
            y = _mm_add_ps(_mm_mul_ps(b0Second, u), stateSecond);
            stateSecond = _mm_sub_ps(_mm_mul_ps(b1Second, u), _mm_mul_ps(fa1Second, y));
        }
        _mm_store_ps(lanes, y);
        outL[i] = lanes[0];
        if (outR != nullptr)
            outR[i] = lanes[1];
    }
}

// Audio thread.
void MultiModeFilter::RunStateVariable(const float* inL, const float* inR, float* outL, float* outR,
                                       uint32_t n)
{
    alignas(16) float lanes[4];
    const __m128 two = _mm_set1_ps(2.0f);
    // s1 and s2 hold three stages, so the count must stay within 1 to 3.
    const auto stages = static_cast<size_t>(std::clamp(stageCount, 1, 3));
    for (uint32_t i = 0; i < n; ++i)
    {
        if (fmActive)
        {
            // Each call restarts the glide from the previous sample's targets, so under audio-rate
            // modulation the coefficients trail the cutoff by about one sample.
            cutoff = cutoffBuffer[i];
            UpdateCoefficients();
        }
        // Stepping before use lets the last sample of a full block reach the targets.
        a1 = _mm_add_ps(a1, a1Step);
        a2 = _mm_add_ps(a2, a2Step);
        a3 = _mm_add_ps(a3, a3Step);
        m1 = _mm_add_ps(m1, m1Step);
        __m128 x = Lanes(inL[i], inR != nullptr ? inR[i] : 0.0f);
        __m128 drive = _mm_set1_ps(1.0f);
        if (saturate)
        {
            drive = _mm_set1_ps(driveBuffer[i]);
            x = _mm_mul_ps(x, _mm_mul_ps(_mm_set1_ps(driveFactor), drive));
        }
        for (size_t l = 0; l < stages; ++l)
        {
            // Solves both integrators of the stage for this sample. With empty state, x = 1, g =
            // 0.1 and k = 1: bp = 0.0901, lp = 0.0090, and the states become 0.1802 and 0.0180.
            const __m128 d = _mm_sub_ps(x, s2[l]);
            const __m128 bp = _mm_add_ps(_mm_mul_ps(a1, s1[l]), _mm_mul_ps(a2, d));
            const __m128 lp = _mm_add_ps(_mm_add_ps(s2[l], _mm_mul_ps(a2, s1[l])), _mm_mul_ps(a3, d));
            s1[l] = _mm_sub_ps(_mm_mul_ps(two, bp), s1[l]);
            s2[l] = _mm_sub_ps(_mm_mul_ps(two, lp), s2[l]);
            // Clipping the stored states, not the output, limits how far the resonance can build
            // up.
            if (saturate)
            {
                s1[l] = SoftClip(s1[l]);
                s2[l] = SoftClip(s2[l]);
            }
            x = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m0, x), _mm_mul_ps(m1, bp)), _mm_mul_ps(m2, lp));
        }
        __m128 y = _mm_mul_ps(x, _mm_set1_ps(outputGainBuffer[i]));
        // Only drive is undone here; driveFactor stays in the level of the band modes.
        if (saturate)
            y = _mm_div_ps(y, drive);
        _mm_store_ps(lanes, y);
        outL[i] = lanes[0];
        if (outR != nullptr)
            outR[i] = lanes[1];
    }
}

// Audio thread.
void MultiModeFilter::RunComb(const float* in, float* out, DelayLineBase<float>& line, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        // Under audio-rate modulation PrepareProcess leaves combFeedback alone, so it is refreshed
        // here.
        if (fmActive)
            UpdateCoefficients();
        // Truncated to whole samples, so a gliding delay moves in steps of one sample.
        const auto distance = static_cast<int32_t>(delayBuffer[i]);
        const float x = in[i];
        // Mode 19 stores its own output, so with a feedback of 0.5 an impulse repeats as 0.5, 0.25
        // and so on. Mode 20 stores the dry input and yields a single echo.
        if (mode == 19)
        {
            const float y = x + combFeedback * line.Read(distance);
            line.Write(y);
            out[i] = y * outputGainBuffer[i];
        }
        else
        {
            const float d = line.Read(distance);
            line.Write(x);
            out[i] = x + combFeedback * d;
        }
    }
}

// Audio thread.
bool MultiModeFilter::Process(const ProcessContext& context)
{
    // Without a usable block the call succeeds only if there was nothing to render.
    const std::optional<StereoBlock> block = GetStereoBlock(context, bufferLength);
    if (!block)
        return context.frameCount == 0;
    const uint32_t n = block->frames;
    // In mono only channel 0 is filtered; output 1 gets a copy of it.
    const float* filterInR = stereo ? block->inR : nullptr;
    float* filterOutR = stereo ? block->outR : nullptr;
    // Does nothing in stereo, where filterOutR is set, or when both outputs share one buffer.
    const auto copyToRight = [&]
    {
        if (block->outR != nullptr && filterOutR == nullptr && block->outR != block->outL)
            std::copy_n(block->outL, n, block->outR);
    };

    if (bypassed)
    {
        if (block->outL != block->inL)
            std::copy_n(block->inL, n, block->outL);
        if (filterOutR != nullptr && block->inR != nullptr && block->outR != block->inR)
            std::copy_n(block->inR, n, block->outR);
        else if (filterOutR != nullptr && block->inR == nullptr)
            std::fill_n(block->outR, n, 0.0f);
        copyToRight();
        return true;
    }

    switch (topology)
    {
    case kFirstOrder:
        RunFirstOrder(block->inL, filterInR, block->outL, filterOutR, n);
        break;
    case kStateVariable:
        RunStateVariable(block->inL, filterInR, block->outL, filterOutR, n);
        break;
    default:
        RunComb(block->inL, block->outL, leftComb, n);
        if (filterOutR != nullptr)
        {
            if (filterInR != nullptr)
                RunComb(filterInR, filterOutR, rightComb, n);
            else
                std::fill_n(filterOutR, n, 0.0f);
        }
        break;
    }
    copyToRight();

    if (fadeState == 1 || fadeState == 2)
    {
        // The ramp continues from the blocks already faded; this offset assumes that they all had
        // n frames.
        const float start = static_cast<float>(fadeCounter) * static_cast<float>(n);
        // A shared output buffer is listed once, or the ramp would be applied to it twice.
        for (float* out : {block->outL, block->outR != block->outL ? block->outR : nullptr})
        {
            if (out == nullptr)
                continue;
            for (uint32_t i = 0; i < n; ++i)
            {
                const float ramp = (static_cast<float>(i) + start) * fadeStep;
                out[i] *= fadeState == 1 ? 1.0f - ramp : ramp;
            }
        }
        // After the fade-out the counter returns to 0 in state 2, which is the signal for
        // PrepareProcess to apply the mode. In the idle state it is held at 1, so the check for
        // missed changes runs only once after a fade.
        if (++fadeCounter == kFadeBlocks)
        {
            fadeCounter = 0;
            fadeState = fadeState == 1 ? 2 : 0;
        }
    }
    else
        fadeCounter = 1;
    return true;
}

} // namespace Brenvik::dsp
