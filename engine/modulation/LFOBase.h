#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/framework/ModuleParam.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/modulation/IGenerator.h"
#include "engine/modulation/LFOShapes.h"

namespace Brenvik::dsp
{

// What both LFOs do alike around their shapes: one or two output channels,
// an output smoother per channel, sample and hold whose right channel
// follows the left one by the stereo spread, the random source, and the
// fade-in after each restart. Each LFO keeps its own shapes and parameters.
class LFOBase : public IGenerator
{
public:
    // The generator's, then the steps' length and the output smoothers'
    // sample rate.
    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override;
    // Restarts with the transport memory cleared, the output smoothers at 0
    // and new held values.
    void OnReset(bool hard) final;
    // The generator's, then the channel count and the LFO's own changes.
    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) final;
    // The generator's restart, the fade's start and a new random value for
    // the held shapes. Audio thread.
    void Restart() final;

    // Audio thread.
    float NextRandom() { return random.Next(); }

    uint32_t channelCount = 1;
    bool smoothOn = false;
    std::array<SmootherLPF, 2> smoothers;

    std::array<float, 2> snhValue = {0.0f, 0.0f};
    float snhPrevLeft = 0.0f;
    float snhLastPhase = 0.0f;
    bool snhHeld = false;
    LFORandom random;

    float fadeLevel = 1.0f;
    float fadeIncrement = 0.0f;
    float lfoSampleRate = 0.0f;
    // The block size with "ControlRate" on at the last sample rate change,
    // else 1.
    float samplesPerStep = 44.0f;

protected:
    // The records and indexes of the LFO's own parameters.
    struct Declaration
    {
        std::vector<ModuleParam> records;
        Mode mode = kLoop;
        // Turns the second channel on.
        uint32_t stereoParam = 0;
        // The fade time in seconds.
        uint32_t fadeParam = 0;
        double smoothingTime = 0.0;
    };

    // Three inputs (rate per block on input 0, then two of the LFO's own)
    // and two outputs.
    LFOBase(std::string moduleName, uint32_t parameterCount, uint32_t seed, Declaration declaration);

    // The LFO's own parameter changes, when any parameter changed. Audio
    // thread.
    virtual void ApplyParameterChanges() = 0;
    // The random value a restart draws. Audio thread.
    virtual void TakeRestartValue(float value) = 0;
    // The held shapes' values at a reset, after its restart.
    virtual void ResetHeldValues() = 0;
    // "ControlRate" on, as the last sample rate change found it.
    bool StepsPerBlock() const;

    // A smoother's first time and snap threshold.
    static void InitialiseSmoother(SmootherLPF& smoother, double smoothingTime);
    // Steps once a block with "ControlRate" on, else once a sample.
    static void SetSmootherRate(SmootherLPF& smoother, float rate, uint32_t blockSize, bool stepPerBlock);
    // The output smoothers' time (floored, see LFOSmoothingTime).
    void SetSmoothingTime(double seconds);

    // A new fade time: steps of stepLength samples each. Audio thread.
    void SetFadeTime(float seconds, float stepLength);

    // The left channel's sample and hold at step j: held keeps its value
    // until a trigger draws a new one (true then). Audio thread.
    bool HoldLeft(uint32_t j, float& held);
    // The right channel's sample and hold at step j, spreadOffset cycles
    // behind the left one: true when it takes a new value at step j; value
    // is the one it takes (current, the left channel's value, or the one
    // before it). Audio thread.
    bool HoldRight(uint32_t j, float spreadOffset, float current, float& value);
    // Smoothing (where asked) and the fade-in of output value v of channel
    // k at step j. Audio thread.
    float Shaped(uint32_t k, uint32_t j, float v, bool smoothed);
    // Moves the fade on by a block of steps. Audio thread.
    void AdvanceFade(uint32_t steps);

private:
    uint32_t stereoParam;
    uint32_t fadeParam;
    bool stepsPerBlock = false;
};

} // namespace Brenvik::dsp
