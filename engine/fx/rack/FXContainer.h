#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/framework/AlignedBuffer.h"
#include "engine/framework/ModuleContainer.h"

namespace Brenvik::Processor
{

// The effect rack, last module of the synth: the summed voices pass three
// effect slots "FX1", "FX2", "FX3", one after another or side by side
// (averaged), or go straight through while the rack is disabled. Disabling
// clears the effects' tails. Slot is the rack's slot type (FXContainer below
// uses the engine's effect slot).
//
// Inputs: 0 and 1 the stereo mix, 2 to 4 modulation signal A of each slot,
// 5 to 7 signal B of each slot. Outputs: the stereo result. Feedback streams
// 2s and 2s + 1 of the context are slot s's own (its first two).
template <typename Slot> class FXContainerOf : public dsp::ModuleContainer<Slot, Slot, Slot>
{
    using Base = dsp::ModuleContainer<Slot, Slot, Slot>;

public:
    static constexpr uint32_t kSlotCount = 3;
    static constexpr uint32_t kParameterCount = kSlotCount * Slot::kParameterCount + 2;
    static constexpr uint32_t kSlotInputCount = 42;
    // Where a slot's signal B reaches each effect type's own inputs.
    static constexpr std::array<uint32_t, 9> kSignalBEntries = {5, 11, 19, 20, 22, 25, 28, 33, 40};
    static constexpr uint32_t kSignalAEntry = 2;
    // Feedback streams of the context each slot is given.
    static constexpr uint32_t kStreamsPerSlot = 2;

    enum OwnParam : uint32_t
    {
        kRouting = 0,
        kEnable,
    };

    enum Routing : int32_t
    {
        Serial = 0,
        Parallel = 1,
    };

    FXContainerOf() : Base("", 8, 2, OwnParams(), "FX1", "FX2", "FX3") {}

    // The scratch pointers point into the rack's own storage.
    FXContainerOf(const FXContainerOf&) = delete;
    FXContainerOf& operator=(const FXContainerOf&) = delete;

    // The only place the rack allocates.
    void OnSampleRateChanged(float /*sampleRate*/, uint32_t blockSize) override
    {
        scratchLength = dsp::SizeBlockBuffers(scratch, blockSize, 6);
        for (uint32_t p = 0; p < 3; ++p)
        {
            pairs[p][0] = scratch.data() + static_cast<size_t>(2 * p) * scratchLength;
            pairs[p][1] = pairs[p][0] + scratchLength;
        }
    }

    void OnReset(bool /*hard*/) override {}

    // Audio thread.
    bool PrepareProcess(const dsp::ProcessContext& /*context*/) override
    {
        if (this->paramChanged[kRouting] != 0)
        {
            const float value = this->extraParams[kRouting].GetValue();
            routing = value >= 0.0f && value < 2.0f ? static_cast<int32_t>(value) : -1;
        }
        // Switching the rack off drops what the effects still hold.
        if (this->paramChanged[kEnable] != 0 && Disabled())
            this->Reset(false);
        return true;
    }

    // Audio thread.
    bool Process(const dsp::ProcessContext& context) override
    {
        if (context.inputs == nullptr || context.outputs == nullptr || context.inputCount < 2 ||
            context.outputCount < 2)
            return false;
        float* in[2] = {context.inputs[0], context.inputs[1]};
        float* out[2] = {context.outputs[0], context.outputs[1]};
        const uint32_t frames = context.frameCount;

        if (PassesDry(frames))
        {
            for (uint32_t c = 0; c < 2; ++c)
                CopyChannel(in[c], out[c], frames);
            return true;
        }
        if (routing != Serial && routing != Parallel)
            return true;

        std::array<std::array<float*, kSlotInputCount>, 3> slotInputs{};
        for (uint32_t s = 0; s < 3; ++s)
        {
            slotInputs[s][kSignalAEntry] = InputAt(context, 2 + s);
            float* signalB = InputAt(context, 5 + s);
            for (uint32_t entry : kSignalBEntries)
                slotInputs[s][entry] = signalB;
        }

        if (routing == Serial)
        {
            float** sources[3] = {in, pairs[0], pairs[1]};
            float** targets[3] = {pairs[0], pairs[1], out};
            for (uint32_t s = 0; s < 3; ++s)
                RunSlot(s, context, slotInputs[s], sources[s], targets[s], s == 2 ? context.outputCount : 2);
        }
        else
        {
            for (uint32_t s = 0; s < 3; ++s)
                RunSlot(s, context, slotInputs[s], in, pairs[s], 2);
            for (uint32_t c = 0; c < 2; ++c)
            {
                if (out[c] == nullptr)
                    continue;
                for (uint32_t i = 0; i < frames; ++i)
                    out[c][i] = (pairs[1][c][i] + pairs[0][c][i] + pairs[2][c][i]) * 0.33333334f;
            }
        }
        return true;
    }

    // Whether a block of that length goes through as it came. A block
    // beyond the prepared size cannot pass the slots' scratch buffers; it
    // stays dry rather than overrun them.
    bool PassesDry(uint32_t frames) { return Disabled() || frames > scratchLength; }

    // The routing in force: Serial, Parallel, or -1 for none.
    int32_t routing = Serial;
    dsp::AlignedFloats scratch;
    uint32_t scratchLength = 0;
    // Left and right of the three scratch pairs.
    float* pairs[3][2] = {};

private:
    static std::vector<dsp::ModuleParam> OwnParams()
    {
        std::vector<dsp::ModuleParam> params;
        params.emplace_back("FX_Routing", 2, 0.0f, 1.0f);
        params.emplace_back("FX_Enable", 2, 0.0f, 1.0f);
        return params;
    }

    bool Disabled() { return this->extraParams[kEnable].GetNormalizedValue() < 0.5f; }

    static float* InputAt(const dsp::ProcessContext& context, uint32_t index)
    {
        return index < context.inputCount ? context.inputs[index] : nullptr;
    }

    static void CopyChannel(const float* from, float* to, uint32_t frames)
    {
        if (to == nullptr || from == to)
            return;
        if (from == nullptr)
            std::fill(to, to + frames, 0.0f);
        else
            std::copy(from, from + frames, to);
    }

    Slot& SlotAt(uint32_t s)
    {
        if (s == 0)
            return this->template Child<0>();
        if (s == 1)
            return this->template Child<1>();
        return this->template Child<2>();
    }

    // One slot with the block protocol; a skipped slot keeps its flags for
    // the next block.
    void RunSlot(uint32_t s, const dsp::ProcessContext& context, std::array<float*, kSlotInputCount>& inputs,
                 float** source, float** target, uint32_t outputCount)
    {
        inputs[0] = source[0];
        inputs[1] = source[1];
        dsp::ProcessContext slotContext = context;
        slotContext.inputs = inputs.data();
        slotContext.inputCount = kSlotInputCount;
        slotContext.outputs = target;
        slotContext.outputCount = outputCount;
        const uint32_t first = kStreamsPerSlot * s;
        const bool streamed = context.auxOutputs != nullptr && first < context.auxOutputCount;
        slotContext.auxOutputs = streamed ? context.auxOutputs + first : nullptr;
        slotContext.auxOutputCount = streamed ? std::min(kStreamsPerSlot, context.auxOutputCount - first) : 0;
        dsp::ProcessSubModule(SlotAt(s), slotContext);
    }
};

} // namespace Brenvik::Processor
