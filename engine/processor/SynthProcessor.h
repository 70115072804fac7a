#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "processorsdk/ProcessorRecords.h"
#include "processorsdk/tools/OutputPacketManager.h"

namespace Brenvik::Processor {

// The top of the engine's module tree: a container over the synth's modules
// that owns the product processor's own parameters (from the first id after
// the modules) and the queues of values reported back to the host. It fixes
// the shape of a block and leaves the product's work to the hooks below.
template <size_t OutputParamCapacity, size_t PacketCapacity, bool Flag, typename... Modules>
class SynthProcessor : public dsp::ModuleContainer<Modules...>
{
public:
    using Container = dsp::ModuleContainer<Modules...>;

    static constexpr uint32_t kFirstProcessorParamId = Container::kChildParameterCount;
    // Positions in the processor's own parameter list.
    static constexpr uint32_t kPanicParam = 5;
    static constexpr uint32_t kPresetLoadingParam = 6;

    template <typename... ChildArgs>
    SynthProcessor(std::vector<dsp::ModuleParam> ownParams, ChildArgs&&... childArgs)
        : Container("", 0, 2, std::move(ownParams), std::forward<ChildArgs>(childArgs)...)
    {
    }

    // Audio thread. Panic and PresetLoading act on every write, not only on
    // changes.
    bool SetParameter(uint32_t id, float normalizedValue) override
    {
        Container::SetParameter(id, normalizedValue);
        if (id == kFirstProcessorParamId + kPanicParam && normalizedValue >= 0.5f)
        {
            this->Reset(true);
            Panic();
        }
        else if (id == kFirstProcessorParamId + kPresetLoadingParam &&
                 kPresetLoadingParam < this->extraParams.size())
        {
            presetLoading = this->extraParams[kPresetLoadingParam].GetNormalizedValue() >= 0.5f;
            if (!presetLoading)
            {
                this->Reset(false);
                loadedOnce = true;
            }
            PresetLoadingChanged(presetLoading);
        }
        return true;
    }

    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override { PrepareBuffers(blockSize, sampleRate); }
    void OnReset(bool hard) override { ResetVoices(hard); }
    bool PrepareProcess(const dsp::ProcessContext& context) override { return UpdateControls(context); }
    bool Process(const dsp::ProcessContext& context) override { return RenderBlock(context); }

    virtual void PrepareBuffers(uint32_t blockSize, float sampleRate) = 0;
    virtual void ResetVoices(bool hard) = 0;
    virtual bool RenderBlock(const dsp::ProcessContext& context) = 0;
    virtual bool UpdateControls(const dsp::ProcessContext& context) = 0;
    virtual void Panic() {}
    virtual void PresetLoadingChanged(bool /*loading*/) {}
    // The host text of a parameter, written into text (capacity bytes,
    // terminated); empty unless the product says otherwise.
    virtual void ParameterText(uint32_t /*id*/, char* text, size_t capacity)
    {
        if (capacity > 0)
            text[0] = '\0';
    }
    // Length and data of a text parameter: no parameter of this engine has one.
    virtual std::pair<uint32_t, const char*> ParameterStringData(uint32_t /*id*/) { return {0, nullptr}; }

    // Audio thread. Reports a value to the host, except while a preset loads.
    void AddParameterChange(int32_t id, float value)
    {
        if (!presetLoading)
            outputParams.AddPacket({id, 0, value});
    }

    bool loadedOnce = false;
    bool presetLoading = false;
    OutputPacketManager<ParamChange, OutputParamCapacity> outputParams;
    OutputPacketManager<OutputPacket, PacketCapacity> outputPackets;
};

} // namespace Brenvik::Processor
