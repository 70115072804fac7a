#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/ModuleContainer.h"
#include "engine/framework/SmootherLPF.h"
#include "engine/voice/LevelMeter.h"
#include "processorsdk/ProcessorRecords.h"
#include "processorsdk/tools/OutputPacketManager.h"

namespace Brenvik::Processor
{

// The top of the engine's module tree: a container over the synth's modules
// that owns the product processor's own parameters (from the first id after
// the modules), the queues of values reported back to the host, the master
// output gain and the output level meter. It fixes the shape of a block
// (prepare, render, master gain, meter) and leaves the product's work to
// the hooks below.
template <size_t OutputParamCapacity, size_t PacketCapacity, bool Flag, typename... Modules>
class SynthProcessor : public dsp::ModuleContainer<Modules...>
{
public:
    using Container = dsp::ModuleContainer<Modules...>;

    static constexpr uint32_t kFirstProcessorParamId = Container::kChildParameterCount;
    // Positions in the processor's own parameter list.
    static constexpr uint32_t kPanicParam = 5;
    static constexpr uint32_t kPresetLoadingParam = 6;
    static constexpr uint32_t kGuiVisibleParam = 7;
    static constexpr uint32_t kMasterVolumeParam = 8;
    static constexpr uint32_t kLevelLeftParam = 15;
    static constexpr uint32_t kLevelRightParam = 16;
    // The master gain's low-pass: a 1 ms time constant.
    static constexpr double kMasterGainTime = 0.005;
    // A panic fades the output out in this time before its hard reset, as the
    // voice killer fades a voice.
    static constexpr float kSilenceTime = 0.003f;
    // An output below this level ends at once: its step is inaudible.
    static constexpr float kQuietLevel = 1e-6f;

    template <typename... ChildArgs>
    SynthProcessor(std::vector<dsp::ModuleParam> ownParams, ChildArgs&&... childArgs)
        : Container("", 0, 2, std::move(ownParams), std::forward<ChildArgs>(childArgs)...),
          levelMeter("DigitalPPM")
    {
        masterGain.smoothingTime = kMasterGainTime;
        masterGain.samplesPerTick = 1;
    }

    // Decibels to gain: 2^(dB x log2(10) / 20).
    static float GainForDecibels(float decibels) { return std::exp2(decibels * 0.1660964f); }

    // Audio thread. Panic and PresetLoading act on every write, not only on
    // changes.
    bool SetParameter(uint32_t id, float normalizedValue) override
    {
        Container::SetParameter(id, normalizedValue);
        if (id == kFirstProcessorParamId + kPanicParam && normalizedValue >= 0.5f)
        {
            Silence();
        }
        else if (id == kFirstProcessorParamId + kPresetLoadingParam && HasOwn(kPresetLoadingParam))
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

    // Audio thread. A panic: every voice and every effect tail ends with a
    // hard reset. A sounding output first fades out in kSilenceTime, the
    // reset following at the start of the next block; a quiet one resets at
    // once. A panic while the fade runs changes nothing.
    void Silence()
    {
        if (silencing)
            return;
        if (!outputQuiet)
        {
            silencing = true;
            silenceLeft = silenceLength;
            return;
        }
        this->Reset(true);
        Panic();
    }
    bool IsSilencing() const { return silencing; }

    // Reached through SetSampleRate, after every module took the new rate.
    void OnSampleRateChanged(float sampleRate, uint32_t blockSize) override
    {
        silenceLength = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(kSilenceTime * sampleRate)));
        masterGain.sampleRate = sampleRate;
        masterGain.samplesPerTick = 1;
        masterGain.UpdateCoefficients();
        ResizeGainBuffer(blockSize);
        levelMeter.SetSampleRate(sampleRate, blockSize);
        PrepareBuffers(blockSize, sampleRate);
    }

    // The master gain jumps to the volume without a ramp; a reset ends a
    // panic's fade, as it ends what the fade was for.
    void OnReset(bool hard) override
    {
        silencing = false;
        outputQuiet = true;
        // A product without a master volume plays at unity gain.
        masterGain.SetValue(HasOwn(kMasterVolumeParam)
                                ? GainForDecibels(this->extraParams[kMasterVolumeParam].GetValue())
                                : 1.0f);
        levelMeter.Reset(hard);
        ResetVoices(hard);
    }

    // Audio thread. A panic whose fade ended in the last block resets first,
    // so that this block's values and notes play on the reset voices.
    bool PrepareProcess(const dsp::ProcessContext& context) override
    {
        if (silencing && silenceLeft == 0)
        {
            this->Reset(true);
            Panic();
        }
        if (HasOwn(kGuiVisibleParam) && this->paramChanged[kGuiVisibleParam] != 0)
            guiVisible = this->extraParams[kGuiVisibleParam].GetNormalizedValue() >= 0.5f;
        if (HasOwn(kMasterVolumeParam) && this->paramChanged[kMasterVolumeParam] != 0)
        {
            // The current gain moves towards the new target during Process.
            const float gain = GainForDecibels(this->extraParams[kMasterVolumeParam].GetValue());
            masterGain.SetTarget(gain);
        }
        return UpdateControls(context);
    }

    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override
    {
        const bool result = RenderBlock(context);
        ApplyMasterGain(context);
        if (silencing)
            FadeToSilence(context);
        outputQuiet = IsQuiet(context);
        if (context.stateIsOne == 0 && !presetLoading && loadedOnce && guiVisible)
            MeterOutput(context);
        return result;
    }

    virtual void PrepareBuffers(uint32_t blockSize, float sampleRate) = 0;
    virtual void ResetVoices(bool hard) = 0;
    virtual bool RenderBlock(const dsp::ProcessContext& context) = 0;
    virtual bool UpdateControls(const dsp::ProcessContext& context) = 0;
    virtual void Panic() {}
    virtual void PresetLoadingChanged(bool /*loading*/) {}
    // Audio thread. Polyphonic key pressure (0 to 127) as the host pushes
    // it, before the block renders; ignored unless the product plays voices.
    virtual void PolyPressure(uint8_t /*note*/, uint8_t /*pressure*/) {}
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

    // The gains of the master ramp for this block, as many as fit.
    const float* GainBuffer() const { return gainBuffer; }

    bool loadedOnce = false;
    bool presetLoading = false;
    bool guiVisible = false;
    OutputPacketManager<ParamChange, OutputParamCapacity> outputParams;
    OutputPacketManager<OutputPacket, PacketCapacity> outputPackets;
    dsp::SmootherLPF masterGain;
    dsp::DigitalPPMN<2> levelMeter;

private:
    static constexpr size_t kAlignmentFloats = 4;

    bool HasOwn(uint32_t position) const { return position < this->extraParams.size(); }

    // Zeros for one block rounded up to whole groups of four, 16-byte
    // aligned. Not for the audio thread.
    void ResizeGainBuffer(uint32_t blockSize)
    {
        gainCapacity = (blockSize + 3u) & ~3u;
        gainStorage.assign(gainCapacity + kAlignmentFloats - 1, 0.0f);
        gainStorage.shrink_to_fit();
        const uintptr_t address = reinterpret_cast<uintptr_t>(gainStorage.data());
        const size_t misalignment = (address / sizeof(float)) % kAlignmentFloats;
        gainBuffer = gainStorage.data() + (misalignment == 0 ? 0 : kAlignmentFloats - misalignment);
    }

    // Audio thread. A steady gain costs one multiplication per sample (none
    // at 1, a clear at 0); a moving one follows the low-pass in closed form,
    // four samples per step.
    void ApplyMasterGain(const dsp::ProcessContext& context)
    {
        if (context.outputs == nullptr || context.outputCount < 2)
            return;
        float* left = context.outputs[0];
        float* right = context.outputs[1];
        const uint32_t frames = context.frameCount;
        const uint32_t grouped = frames & ~3u;
        if (masterGain.current == masterGain.target || gainCapacity == 0)
        {
            masterGain.current = masterGain.target;
            const double gain = masterGain.current;
            if (gain == 1.0)
                return;
            if (gain == 0.0)
            {
                Clear(left, frames);
                Clear(right, frames);
                return;
            }
            Scale(left, grouped, static_cast<float>(gain));
            Scale(right, grouped, static_cast<float>(gain));
            return;
        }
        for (uint32_t done = 0; done < grouped; done += gainCapacity)
        {
            const uint32_t count = std::min(gainCapacity, grouped - done);
            FillRamp(count);
            Multiply(left != nullptr ? left + done : nullptr, count);
            Multiply(right != nullptr ? right + done : nullptr, count);
        }
    }

    // Gains t + d a^j (d = current - target), each deviation below the snap
    // distance replaced by 0 so that the ramp lands exactly on the target.
    void FillRamp(uint32_t count)
    {
        const double target = masterGain.target;
        const double a = masterGain.Pole();
        const double a2 = a * a;
        const double a3 = a2 * a;
        const double a4 = masterGain.pole4;
        const double snap = masterGain.snapThreshold * a / (1.0 - a);
        double deviation = masterGain.current - target;
        double last = masterGain.current;
        for (uint32_t i = 0; i < count; i += 4)
        {
            const double terms[4] = {deviation * a, deviation * a2, deviation * a3, deviation * a4};
            for (uint32_t j = 0; j < 4; ++j)
            {
                last = std::abs(terms[j]) < snap ? target : target + terms[j];
                gainBuffer[i + j] = static_cast<float>(last);
            }
            deviation *= a4;
        }
        masterGain.current = last;
    }

    void Multiply(float* samples, uint32_t count) const
    {
        if (samples == nullptr)
            return;
        for (uint32_t i = 0; i < count; i += 4)
            _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_loadu_ps(samples + i), _mm_load_ps(gainBuffer + i)));
    }

    static void Scale(float* samples, uint32_t count, float gain)
    {
        if (samples == nullptr)
            return;
        const __m128 factor = _mm_set1_ps(gain);
        for (uint32_t i = 0; i < count; i += 4)
            _mm_storeu_ps(samples + i, _mm_mul_ps(_mm_loadu_ps(samples + i), factor));
    }

    static void Clear(float* samples, uint32_t count)
    {
        if (samples != nullptr)
            std::memset(samples, 0, count * sizeof(float));
    }

    // Audio thread. The panic's linear fade over the block; silence once it
    // has reached 0.
    void FadeToSilence(const dsp::ProcessContext& context)
    {
        float* left = context.outputs != nullptr && context.outputCount >= 2 ? context.outputs[0] : nullptr;
        float* right = left != nullptr ? context.outputs[1] : nullptr;
        const float step = 1.0f / static_cast<float>(silenceLength);
        for (uint32_t i = 0; i < context.frameCount; ++i)
        {
            silenceLeft = silenceLeft > 0 ? silenceLeft - 1 : 0;
            const float gain = static_cast<float>(silenceLeft) * step;
            if (left != nullptr)
                left[i] *= gain;
            if (right != nullptr)
                right[i] *= gain;
        }
    }

    // Audio thread: both outputs below kQuietLevel throughout the block.
    static bool IsQuiet(const dsp::ProcessContext& context)
    {
        if (context.outputs == nullptr)
            return true;
        float peak = 0.0f;
        for (uint32_t channel = 0; channel < std::min<uint32_t>(context.outputCount, 2); ++channel)
        {
            const float* samples = context.outputs[channel];
            if (samples == nullptr)
                continue;
            for (uint32_t i = 0; i < context.frameCount; ++i)
                peak = std::max(peak, std::abs(samples[i]));
        }
        return peak < kQuietLevel;
    }

    // Audio thread. The meter reads the block's outputs as its inputs; the
    // two VU parameters take its levels whether or not it ran.
    void MeterOutput(const dsp::ProcessContext& context)
    {
        dsp::ProcessContext meterContext = context;
        meterContext.inputs = context.outputs;
        meterContext.inputCount = context.outputCount;
        meterContext.outputs = nullptr;
        meterContext.outputCount = 0;
        dsp::ProcessSubModule(levelMeter, meterContext);
        if (!HasOwn(kLevelRightParam))
            return;
        for (uint32_t channel = 0; channel < 2; ++channel)
        {
            dsp::ModuleParam& level = this->extraParams[kLevelLeftParam + channel];
            level.normalized = levelMeter.params[channel].GetNormalizedValue();
            level.valueState = dsp::NormalizedNewer;
        }
    }

    std::vector<float> gainStorage;
    float* gainBuffer = nullptr;
    uint32_t gainCapacity = 0;
    // The panic's fade: under way, its length and the samples left of it;
    // and whether the last block's output was quiet (nothing to fade).
    bool silencing = false;
    uint32_t silenceLength = 1;
    uint32_t silenceLeft = 0;
    bool outputQuiet = true;
};

} // namespace Brenvik::Processor
