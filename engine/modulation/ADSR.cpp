#include "engine/modulation/ADSR.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <utility>

#include "engine/framework/AlignedBuffer.h"
#include "engine/modulation/FastApprox.h"
#include "engine/modulation/UnitClampBlock.h"

namespace Brenvik::dsp
{

namespace
{

constexpr float kLog2E = 1.442695f;
constexpr float kLn2 = 0.6931472f;
// Curvatures this close to 0 give an exactly straight segment.
constexpr float kStraightCurve = 0.01f;
constexpr float kSustainSmoothingTime = 0.01f;

// NaN reads as 0, so a broken value can never leave the envelope's range.
float Clamp01(float x)
{
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}

void SetCurvature(float k, float& curve, float& norm)
{
    if (std::abs(k) < kStraightCurve)
        k = 0.0f;
    curve = k;
    norm = k == 0.0f ? 0.0f : FastPow2(k * kLog2E) - 1.0f;
}

// 0 to 1 over a segment's progress p, bent by curvature k.
float Shape(float curve, float norm, float p)
{
    if (norm == 0.0f)
        return p;
    return (FastPow2(curve * kLog2E * p) - 1.0f) / norm;
}

// Shape for four progress values at once, bit for bit as the scalar form
// gives each, or false when FastPow2's lane form leaves its range.
// curveLog2E is curve * kLog2E, as the scalar form multiplies first.
bool ShapeLanes(float curveLog2E, float norm, __m128 p, __m128& shape)
{
    if (norm == 0.0f)
    {
        shape = p;
        return true;
    }
    __m128 power;
    if (!FastPow2Lanes(_mm_mul_ps(_mm_set1_ps(curveLog2E), p), power))
        return false;
    shape = _mm_div_ps(_mm_sub_ps(power, _mm_set1_ps(1.0f)), _mm_set1_ps(norm));
    return true;
}

// Clamp01 of four lanes: maxps answers its second operand for NaN and -0.
__m128 Clamp01Lanes(__m128 x)
{
    return _mm_min_ps(_mm_max_ps(x, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

// Runs a moving segment four steps at a time from step first while none of
// the four ends it: each step's progress is the sum the scalar loop forms,
// and levelOf(progress, i, value, clamped) computes the four steps' levels
// from it as the scalar loop does, or returns false to leave them to it.
// Returns the first step left to the scalar loop, which takes over the
// progress and levels where the groups left them.
template <typename LevelOf>
uint32_t RunSegmentLanes(float* out, uint32_t first, uint32_t count, float& progress, float increment,
                         float& segmentLevel, float& level, LevelOf levelOf)
{
    uint32_t i = first;
    for (; i + 4 <= count; i += 4)
    {
        alignas(16) float steps[5];
        steps[0] = progress;
        for (int j = 0; j < 4; ++j)
            steps[j + 1] = steps[j] + increment;
        if (steps[1] >= 1.0f || steps[2] >= 1.0f || steps[3] >= 1.0f || steps[4] >= 1.0f)
            break;
        __m128 value;
        __m128 clamped;
        if (!levelOf(_mm_load_ps(steps), i, value, clamped))
            break;
        _mm_storeu_ps(out + i, clamped);
        alignas(16) float values[4];
        _mm_store_ps(values, value);
        segmentLevel = values[3];
        level = out[i + 3];
        progress = steps[4];
    }
    return i;
}

std::vector<ModuleParam> ADSRParams()
{
    std::vector<ModuleParam> params;
    params.reserve(ADSR::kParameterCount);
    params.emplace_back("Attack");
    params.emplace_back("AttackCurve", 1, false, -20.0f, 20.0f, 0.0f, 0.0f);
    params.emplace_back("Decay");
    params.emplace_back("DecayCurve", 1, false, -20.0f, 20.0f, 0.0f, 0.0f);
    params.emplace_back("Sustain");
    params.emplace_back("Release");
    params.emplace_back("ReleaseCurve", 1, false, -20.0f, 20.0f, 0.0f, 0.0f);
    params.emplace_back("ReleaseLink", 2, 0.0f, 1.0f);
    params.emplace_back("ADRMode");
    params.emplace_back("HardRetrig");
    params.emplace_back("GateIn");
    params.emplace_back("ControlRate");
    params.emplace_back("OutState", 5, 0.0f, 1.0f);
    params.emplace_back("OutStatePhase");
    return params;
}

} // namespace

ADSR::ADSR(std::string moduleName) : UnitModule(std::move(moduleName), 7, 1, ADSRParams())
{
    SetParameterValue(kReleaseCurve, -5.0f);
    SetParameter(kControlRate, 0.0f);
    SetParameter(kHardRetrig, 1.0f);
}

void ADSR::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    sampleRate = rate;
    timesKnown = false;
    sustainSmoother.sampleRate = rate;
    sustainSmoother.smoothingTime = kSustainSmoothingTime;
    sustainSmoother.samplesPerTick = 1;
    // A new sustain level is reached linearly within one block.
    sustainSmoother.interpSteps = std::max(blockSize, 1u);
    sustainSmoother.inverseInterpSteps = 1.0 / sustainSmoother.interpSteps;
    sustainSmoother.UpdateCoefficients();
    sustainBuffer.assign(RoundUpToFour(blockSize), 0.0f);
}

void ADSR::OnReset(bool /*hard*/)
{
    // At rest the gate is closed too: a key's gate after the reset opens the
    // envelope again, even when the key was down before it.
    SetParameterValue(kGateIn, 0.0f);
    timesKnown = false;
    stage = Idle;
    progress = 0.0f;
    level = 0.0f;
    segmentLevel = 0.0f;
    WriteStateOutputs();
    sustainSmoother.SetValue(GetParameterValue(kSustain));
}

float ADSR::AttackIncrement(float seconds)
{
    const float samples = seconds * sampleRate;
    return samples == 0.0f ? 1.0f : 1.0f / samples;
}

float ADSR::DecayIncrement(float seconds)
{
    return 1.0f / (seconds * sampleRate);
}

void ADSR::UpdateSustain(uint32_t frameCount, float sustain)
{
    sustainSmoother.SetTarget(sustain);
    sustainSmoother.ProcessBlock(sustainBuffer.data(), frameCount);
}

float ADSR::ReleaseIncrement(float seconds)
{
    return 1.0f / (seconds * sampleRate);
}

float ADSR::AttackLevel()
{
    return Shape(attackCurve, attackNorm, progress);
}

float ADSR::AttackProgressFromLevel()
{
    if (attackNorm == 0.0f)
        return level;
    return FastLog2(level * attackNorm + 1.0f) * kLn2 / attackCurve;
}

float ADSR::DecayLevel(float sustain)
{
    return (sustain - 1.0f) * Shape(decayCurve, decayNorm, progress) + 1.0f;
}

float ADSR::ReleaseLevel(float startLevel)
{
    return startLevel - Shape(releaseCurve, releaseNorm, progress) * startLevel;
}

void ADSR::UpdateTimeIncrements()
{
    attackIncrement = AttackIncrement(GetParameterValue(kAttack));
    decayIncrement = DecayIncrement(GetParameterValue(kDecay));
    releaseIncrement = ReleaseIncrement(GetParameterValue(kRelease));
}

bool ADSR::SetParameter(uint32_t index, float normalizedValue)
{
    timesKnown = false;
    return UnitModule::SetParameter(index, normalizedValue);
}

bool ADSR::SetParameterValue(uint32_t index, float realValue)
{
    timesKnown = false;
    return UnitModule::SetParameterValue(index, realValue);
}

void ADSR::ChangeParameterMapping(uint32_t index, const MappingChange& change)
{
    timesKnown = false;
    UnitModule::ChangeParameterMapping(index, change);
}

bool ADSR::TimesModulated(const ProcessContext& context) const
{
    for (uint32_t input = kAttack; input <= kReleaseCurve; ++input)
    {
        if (input != kSustain && context.ActiveInput(input) != nullptr)
            return true;
    }
    return false;
}

void ADSR::ComputeTimes(const ProcessContext& context)
{
    attackIncrement = AttackIncrement(params[kAttack].GetModulatedValue(context, kAttack));
    SetCurvature(params[kAttackCurve].GetModulatedValue(context, kAttackCurve), attackCurve, attackNorm);
    decayIncrement = DecayIncrement(params[kDecay].GetModulatedValue(context, kDecay));
    SetCurvature(params[kDecayCurve].GetModulatedValue(context, kDecayCurve), decayCurve, decayNorm);

    releaseIncrement = decayIncrement;
    releaseCurve = decayCurve;
    releaseNorm = decayNorm;
    if (!(GetParameterValue(kReleaseLink) > 0.5f))
    {
        releaseIncrement = ReleaseIncrement(params[kRelease].GetModulatedValue(context, kRelease));
        SetCurvature(params[kReleaseCurve].GetModulatedValue(context, kReleaseCurve), releaseCurve,
                     releaseNorm);
    }
}

bool ADSR::PrepareProcess(const ProcessContext& context)
{
    constantOutput = false;
    // Times and curves are pure functions of the records, the sample rate
    // and the block's modulation: while none of them moves, last block's hold.
    if (timesKnown && timesSampleRate == sampleRate && !TimesModulated(context))
    {
        attackIncrement = times.attackIncrement;
        attackCurve = times.attackCurve;
        attackNorm = times.attackNorm;
        decayIncrement = times.decayIncrement;
        decayCurve = times.decayCurve;
        decayNorm = times.decayNorm;
        releaseIncrement = times.releaseIncrement;
        releaseCurve = times.releaseCurve;
        releaseNorm = times.releaseNorm;
    }
    else
    {
        ComputeTimes(context);
        times = {attackIncrement, attackCurve,      attackNorm,   decayIncrement, decayCurve,
                 decayNorm,       releaseIncrement, releaseCurve, releaseNorm};
        timesSampleRate = sampleRate;
        // Modulated times are taken anew every block.
        timesKnown = !TimesModulated(context);
    }

    // A release entered from another stage starts at its beginning, from the
    // level reached, so the output does not jump.
    const auto enterRelease = [this]
    {
        if (stage != Release)
            progress = 0.0f;
        stage = Release;
    };

    // No flag is set without anyParamChanged: most blocks need not read the flags.
    if (anyParamChanged)
    {
        if (paramChanged[kADRMode] != 0)
        {
            adrMode = params[kADRMode].GetNormalizedValue() > 0.5f;
            if (adrMode && stage == Sustain)
                enterRelease();
            if (!(GetParameterValue(kGateIn) > 0.5f) && stage != Idle)
                enterRelease();
        }
        if (paramChanged[kHardRetrig] != 0)
            hardRetrig = params[kHardRetrig].GetNormalizedValue() > 0.5f;
        if (paramChanged[kGateIn] != 0)
        {
            if (GetParameterValue(kGateIn) > 0.5f)
            {
                stage = Attack;
                progress = hardRetrig ? 0.0f : AttackProgressFromLevel();
            }
            else if (!adrMode)
            {
                if (stage != Idle)
                    stage = Release;
                progress = 0.0f;
            }
        }

        if (paramChanged[kControlRate] != 0)
            controlRate = params[kControlRate].GetNormalizedValue() > 0.5f;
    }
    // The increments are recomputed every block, so the per-block scaling of
    // control-rate mode is applied every block too.
    if (controlRate)
    {
        if (context.frameCount > 0)
        {
            const float frames = static_cast<float>(context.frameCount);
            attackIncrement *= frames;
            decayIncrement *= frames;
            releaseIncrement *= frames;
        }
        stepCount = 1;
    }
    else
    {
        stepCount = context.frameCount;
    }
    return true;
}

uint32_t ADSR::RunStage(float* out, uint32_t first, uint32_t count)
{
    switch (stage)
    {
    case Attack:
        if (attackIncrement >= 1.0f)
        {
            out[first] = level = segmentLevel = 1.0f;
            stage = Decay;
            progress = 0.0f;
            return first + 1;
        }
        first = RunSegmentLanes(out, first, count, progress, attackIncrement, segmentLevel, level,
                                [this](__m128 p, uint32_t, __m128& value, __m128& clamped)
                                {
                                    if (!ShapeLanes(attackCurve * kLog2E, attackNorm, p, value))
                                        return false;
                                    clamped = Clamp01Lanes(value);
                                    return true;
                                });
        for (uint32_t i = first; i < count; ++i)
        {
            const float value = AttackLevel();
            segmentLevel = value;
            out[i] = level = Clamp01(value);
            progress += attackIncrement;
            if (progress >= 1.0f)
            {
                stage = Decay;
                progress = 0.0f;
                return i + 1;
            }
        }
        return count;
    case Decay:
        first = RunSegmentLanes(out, first, count, progress, decayIncrement, segmentLevel, level,
                                [this](__m128 p, uint32_t i, __m128& value, __m128& clamped)
                                {
                                    __m128 shape;
                                    if (!ShapeLanes(decayCurve * kLog2E, decayNorm, p, shape))
                                        return false;
                                    const __m128 one = _mm_set1_ps(1.0f);
                                    const __m128 sustain = _mm_loadu_ps(sustainBuffer.data() + i);
                                    value = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(sustain, one), shape), one);
                                    clamped = Clamp01Lanes(value);
                                    return true;
                                });
        for (uint32_t i = first; i < count; ++i)
        {
            const float value = DecayLevel(sustainBuffer[i]);
            segmentLevel = value;
            out[i] = level = Clamp01(value);
            progress += decayIncrement;
            if (progress >= 1.0f)
            {
                progress = 0.0f;
                stage = adrMode ? Release : Sustain;
                return i + 1;
            }
        }
        return count;
    case Sustain:
        ScaleUnitClampedBlock(sustainBuffer.data() + first, out + first, count - first, 1.0f);
        segmentLevel = sustainBuffer[count - 1];
        level = out[count - 1];
        return count;
    case Release:
    {
        // A release keeps its start level; the groups' values are not kept.
        float startLevel = segmentLevel;
        first = RunSegmentLanes(out, first, count, progress, releaseIncrement, startLevel, level,
                                [this](__m128 p, uint32_t, __m128& value, __m128& clamped)
                                {
                                    __m128 shape;
                                    if (!ShapeLanes(releaseCurve * kLog2E, releaseNorm, p, shape))
                                        return false;
                                    const __m128 start = _mm_set1_ps(segmentLevel);
                                    value = _mm_sub_ps(start, _mm_mul_ps(shape, start));
                                    clamped = Clamp01Lanes(value);
                                    return true;
                                });
        for (uint32_t i = first; i < count; ++i)
        {
            out[i] = level = Clamp01(ReleaseLevel(segmentLevel));
            progress += releaseIncrement;
            if (progress >= 1.0f)
            {
                stage = Idle;
                progress = 0.0f;
                return i + 1;
            }
        }
        return count;
    }
    default:
        std::fill(out + first, out + count, 0.0f);
        level = 0.0f;
        return count;
    }
}

bool ADSR::Process(const ProcessContext& context)
{
    const uint32_t frames = context.frameCount;
    if (context.outputCount < 1 || context.outputs == nullptr || context.outputs[0] == nullptr ||
        frames > sustainBuffer.size())
        return false;
    if (frames == 0)
        return true;
    const float sustain = params[kSustain].GetModulatedValue(context, kSustain);
    float* out = context.outputs[0];
    const uint32_t steps = std::min(stepCount, frames);
    if (stage == Sustain && steps == frames)
    {
        // A settled sustain holds its level through the block: the values
        // the sustain step would take from the smoother's block, unwritten.
        sustainSmoother.SetTarget(sustain);
        if (sustainSmoother.SkipSettledBlock(frames))
        {
            segmentLevel = static_cast<float>(sustainSmoother.target);
            level = Clamp01(segmentLevel);
            std::fill(out, out + frames, level);
            constantOutput = true;
            WriteStateOutputs();
            return true;
        }
    }
    UpdateSustain(frames, sustain);
    for (uint32_t i = 0; i < steps;)
        i = RunStage(out, i, steps);
    WriteStateOutputs();
    return true;
}

bool ADSR::Holding(const ProcessContext& context)
{
    if (anyParamChanged || controlRate || (stage != Idle && stage != Sustain) ||
        !sustainSmoother.SettledOn(params[kSustain].GetModulatedValue(context, kSustain)))
        return false;
    if (stage == Idle)
        return level == 0.0f && progress == 0.0f;
    // What the settled sustain's block writes (Process).
    const float held = static_cast<float>(sustainSmoother.target);
    return segmentLevel == held && level == Clamp01(held);
}

void ADSR::SkipHeldBlock(uint32_t frames)
{
    constantOutput = stage == Sustain;
    // The ramp's tick count moves on as the smoother's block would move it.
    sustainSmoother.SkipSettledBlock(frames);
}

void ADSR::WriteStateOutputs()
{
    // Display values: written as real values, without raising changed flags.
    ModuleParam& state = params[kOutState];
    state.value = static_cast<float>(stage);
    state.valueState = ValueNewer;
    ModuleParam& phase = params[kOutStatePhase];
    phase.value = progress;
    phase.valueState = ValueNewer;
}

} // namespace Brenvik::dsp
