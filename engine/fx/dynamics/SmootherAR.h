#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "engine/framework/Module.h"

namespace Brenvik::dsp::DynamicsTools
{

// Attack-release follower of a dynamics effect, one state per channel: it
// rises with the attack coefficient and falls with the release coefficient.
// It sits in its owner's module tree only so that the owner's rate changes
// and resets clear it; it has no parameters and renders nothing.
class SmootherAR : public Module
{
public:
    static constexpr uint32_t kParameterCount = 0;

    explicit SmootherAR(std::string moduleName = "") : Module(std::move(moduleName), 0, 0) {}

    // Zero or negative times follow the input at once.
    static float Coefficient(float ms, float sampleRate)
    {
        return ms > 0.0f ? 1.0f - std::exp(-1.0f / (ms * 0.001f * sampleRate)) : 1.0f;
    }
    void SetAttack(float ms, float sampleRate) { attackCoefficient = Coefficient(ms, sampleRate); }
    void SetRelease(float ms, float sampleRate) { releaseCoefficient = Coefficient(ms, sampleRate); }

    // Audio thread. A NaN input leaves the state as it is.
    float Step(float x, uint32_t channel)
    {
        float s = state[channel];
        if (x > s)
            s += (x - s) * attackCoefficient;
        else if (s > x)
            s += (x - s) * releaseCoefficient;
        state[channel] = s;
        return s;
    }

    void Clear() { state[0] = state[1] = 0.0f; }

    bool SetParameter(uint32_t, float) override { return true; }
    float GetParameter(uint32_t) override { return 0.0f; }
    void GetParameterName(uint32_t, NameBuffer&) override {}
    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override { Clear(); }
    bool PrepareProcess(const ProcessContext&) override { return true; }
    bool Process(const ProcessContext&) override { return true; }
    bool SetParameterValue(uint32_t, float) override { return true; }

    float attackCoefficient = 0.0f;
    float releaseCoefficient = 0.0f;
    float state[2] = {};
};

} // namespace Brenvik::dsp::DynamicsTools
