#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "engine/fx/dynamics/SmootherAR.h"
#include "engine/fx/dynamics/stack_function.h"

namespace Brenvik::dsp
{

// Base of the dynamics effects: a container of two attack-release smoothers
// (the gain smoother first, then the level smoother) whose own parameters
// are "ConfOnlyComputeGain" followed by the subclass's. Changes of connected
// parameters are forwarded to smoother setters with the subclass's sample
// rate; a subclass that renders gain curves instead of audio can have each
// output multiplied by its input after rendering.
template <typename GainSmoother, typename LevelSmoother>
class DynamicsModuleInterface : public ModuleContainer<GainSmoother, LevelSmoother>
{
    using Container = ModuleContainer<GainSmoother, LevelSmoother>;

public:
    struct ParameterConnection
    {
        uint32_t index;
        stlutils::stack_function<void(float)> callback;
    };

    DynamicsModuleInterface(std::string moduleName, uint32_t inputs, uint32_t outputs,
                            std::vector<ModuleParam> subclassParams)
        : Container(std::move(moduleName), inputs, outputs, WithOwnParameter(std::move(subclassParams)), "",
                    "")
    {
    }

    DynamicsModuleInterface(const DynamicsModuleInterface&) = delete;
    DynamicsModuleInterface& operator=(const DynamicsModuleInterface&) = delete;

    GainSmoother& gainSmoother() { return this->template Child<0>(); }
    LevelSmoother& levelSmoother() { return this->template Child<1>(); }

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) final
    {
        OnDynamicsSampleRateChanged(sampleRate, blockSize);
    }

    void OnReset(bool hard) final { OnDynamicsReset(hard); }

    // Audio thread.
    bool PrepareProcess(const ProcessContext& context) final
    {
        const bool result = ApplyDynamicsParameterChanges(context);
        if (this->paramChanged[0] != 0 && !onlyComputeGainPinned)
            onlyComputeGain = !this->extraParams.empty() && this->extraParams[0].GetNormalizedValue() > 0.5f;
        for (ParameterConnection& connection : connections)
        {
            const uint32_t own = connection.index - Container::kChildParameterCount;
            if (own < this->extraParams.size() && this->paramChanged[own] != 0)
                connection.callback(this->extraParams[own].GetValue());
        }
        return result;
    }

    // Audio thread.
    bool Process(const ProcessContext& context) final
    {
        ProcessDynamics(context);
        if (!onlyComputeGain)
        {
            for (int32_t c = 0; c < dynamicsChannelCount; ++c)
            {
                if (static_cast<uint32_t>(c) >= context.outputCount ||
                    static_cast<uint32_t>(c) >= context.inputCount)
                    break;
                float* out = context.outputs[c];
                const float* in = context.inputs[c];
                if (out == nullptr || in == nullptr)
                    continue;
                for (uint32_t j = 0; j < context.frameCount; ++j)
                    out[j] *= in[j];
            }
        }
        OnDynamicsProcessed(context);
        return true;
    }

    virtual void OnDynamicsSampleRateChanged(float sampleRate, uint32_t blockSize) = 0;
    virtual void OnDynamicsReset(bool hard) = 0;
    virtual bool ApplyDynamicsParameterChanges(const ProcessContext& context) = 0;
    virtual bool ProcessDynamics(const ProcessContext& context) = 0;
    virtual void OnDynamicsProcessed(const ProcessContext& /*context*/) {}

    // Calls (smoother.*setter)(value, sampleRate) whenever parameter index
    // changes, with the sample rate read from the field at that moment.
    template <typename Smoother>
    void ConnectParameter(uint32_t index, Smoother& smoother, void (Smoother::*setter)(float, float),
                          const float& sampleRate)
    {
        connections.push_back(
            ParameterConnection{index, [target = &smoother, setter, rate = &sampleRate](float value)
                                { (target->*setter)(value, *rate); }});
    }

    int32_t dynamicsChannelCount = 2;
    std::vector<ParameterConnection> connections;
    bool onlyComputeGain = false;

protected:
    // For subclasses that write finished audio: multiplying it by the input
    // again would square the signal, whatever the parameter says.
    void PinOnlyComputeGain()
    {
        onlyComputeGainPinned = true;
        onlyComputeGain = true;
    }

private:
    static std::vector<ModuleParam> WithOwnParameter(std::vector<ModuleParam> subclassParams)
    {
        std::vector<ModuleParam> records;
        records.reserve(subclassParams.size() + 1);
        records.emplace_back("ConfOnlyComputeGain");
        for (ModuleParam& record : subclassParams)
            records.push_back(std::move(record));
        return records;
    }

    bool onlyComputeGainPinned = false;
};

} // namespace Brenvik::dsp
