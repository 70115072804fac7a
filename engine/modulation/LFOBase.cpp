/*
 * Keeps the state an LFO carries from step to step around its shape: the held random values, the
 * output smoothers and the fade. Restart and OnReset set that state, and PrepareProcess takes in
 * changed parameters before a block. HoldLeft, HoldRight and Shaped then work on single steps.
 * AdvanceFade belongs after a block's last step, because Shaped counts its steps from the fade
 * level at the block's start.
 */
#include "engine/modulation/LFOBase.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Brenvik::dsp
{

LFOBase::LFOBase(std::string moduleName, uint32_t parameterCount, uint32_t seed, Declaration declaration)
    : IGenerator(std::move(moduleName), 3, 2, parameterCount), random(seed),
      stereoParam(declaration.stereoParam), fadeParam(declaration.fadeParam)
{
    for (ModuleParam& record : declaration.records)
        AddParameter(std::move(record));
    SetParameterValue(kMode, static_cast<float>(declaration.mode));
    rateInputMode = kRateInputPerBlock;
    rateInputIndex = 0;
    for (SmootherLPF& smoother : smoothers)
        InitialiseSmoother(smoother, declaration.smoothingTime);
}

void LFOBase::OnSampleRateChanged(float rate, uint32_t blockSize)
{
    IGenerator::OnSampleRateChanged(rate, blockSize);
    lfoSampleRate = rate;
    stepsPerBlock = params[kControlRate].GetNormalizedValue() >= 0.5f;
    samplesPerStep = stepsPerBlock ? static_cast<float>(blockSize) : 1.0f;
    for (SmootherLPF& smoother : smoothers)
        SetSmootherRate(smoother, rate, blockSize, stepsPerBlock);
}

bool LFOBase::PrepareProcess(const ProcessContext& context)
{
    IGenerator::PrepareProcess(context);
    if (!anyParamChanged)
        return true;
    // The channel count is settled first, so ApplyParameterChanges already sees the new one.
    if (paramChanged[stereoParam] != 0)
        channelCount = GetParameterValue(stereoParam) > 0.5f ? 2u : 1u;
    ApplyParameterChanges();
    return true;
}

void LFOBase::Restart()
{
    IGenerator::Restart();
    // Drawn whatever the shape, so a reset of an LFO takes two random numbers: this one, then the
    // one ResetHeldValues holds on to.
    const float value = NextRandom();
    fadeLevel = GetParameterValue(fadeParam) > 0.0f ? 0.0f : 1.0f;
    TakeRestartValue(value);
}

bool LFOBase::StepsPerBlock() const
{
    return stepsPerBlock;
}

void LFOBase::InitialiseSmoother(SmootherLPF& smoother, double smoothingTime)
{
    smoother.smoothingTime = smoothingTime;
    smoother.snapThreshold = 1e-12;
}

void LFOBase::SetSmootherRate(SmootherLPF& smoother, float rate, uint32_t blockSize, bool stepPerBlock)
{
    smoother.sampleRate = rate;
    smoother.samplesPerTick = stepPerBlock ? blockSize : 1u;
    smoother.UpdateCoefficients();
}

void LFOBase::SetSmoothingTime(double seconds)
{
    for (SmootherLPF& smoother : smoothers)
    {
        smoother.smoothingTime = LFOSmoothingTime(seconds);
        smoother.UpdateCoefficients();
    }
}

void LFOBase::OnReset(bool /*hard*/)
{
    lastPlaying = false;
    Restart();
    for (SmootherLPF& smoother : smoothers)
        smoother.SetValue(0.0f);
    ResetHeldValues();
    snhHeld = false;
}

void LFOBase::SetFadeTime(float seconds, float stepLength)
{
    if (seconds > 0.0f)
        fadeIncrement = stepLength / (seconds * lfoSampleRate);
    else
        fadeLevel = 1.0f;
}

bool LFOBase::HoldLeft(uint32_t j, float& held)
{
    // Copied on every step: on a trigger step this is the value before the draw, on later steps
    // the value now held. HoldRight relies on both, so HoldLeft has to run first at each step.
    snhPrevLeft = held;
    if (triggerBuffer[j] <= 0.5f)
        return false;
    held = NextRandom();
    snhHeld = false;
    return true;
}

bool LFOBase::HoldRight(uint32_t j, float spreadOffset, float current, float& value)
{
    bool set = false;
    // Phase travelled since the last step. The added 1 covers the wrap: from 0.998 to 0.002 gives
    // 1.004, so 0.004.
    const float d = std::fmod(phaseBuffer[j] + 1.0f - snhLastPhase, 1.0f);
    // A spread no longer than one step falls together with the left trigger, and a spread of a
    // whole cycle lags it by one draw; both wait for the trigger itself.
    if (spreadOffset <= d || spreadOffset >= 1.0f)
    {
        if (triggerBuffer[j] > 0.5f)
        {
            value = spreadOffset < 1.0f ? current : snhPrevLeft;
            snhHeld = false;
            set = true;
        }
    }
    else if (phaseBuffer[j] + std::min(std::max(1.0f - spreadOffset, 0.0f), 1.0f) >= 1.0f && !snhHeld)
    {
        // Reached once the phase has come up to the spread: with 0.5, phase 0.5 + 0.5 makes 1.
        // snhHeld keeps this to one take per left trigger.
        value = snhPrevLeft;
        snhHeld = true;
        set = true;
    }
    snhLastPhase = phaseBuffer[j];
    return set;
}

float LFOBase::Shaped(uint32_t k, uint32_t j, float v, bool smoothed)
{
    if (smoothed)
    {
        smoothers[k].SetTarget(v);
        v = smoothers[k].Next();
    }
    // The level stays put within a block and j supplies the position: level 0 and increment 1/48
    // put step 12 at 0.25.
    if (fadeLevel < 1.0f)
        v *= LFOFadeGain(fadeLevel + static_cast<float>(j) * fadeIncrement);
    return v;
}

void LFOBase::AdvanceFade(uint32_t steps)
{
    // May run past 1, which ends the fade: 44 steps of 1/48 give 0.92, the next block 1.83.
    if (fadeLevel < 1.0f)
        fadeLevel += static_cast<float>(steps) * fadeIncrement;
}

} // namespace Brenvik::dsp
