#pragma once

// Stand-ins for the effect types, shaped like the rack's ten (parameter and
// input counts), for the rack's and the slot's tests only.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/framework/ModuleVariant.h"
#include "engine/framework/UnitModule.h"
#include "engine/fx/rack/BypassedModule.h"

namespace Brenvik::Processor::testing
{

// Writes Scale x input plus, with Tail, the last input sample of the
// previous block (a tail that a reset clears). Remembers its input entries.
template <uint32_t Params, uint32_t Inputs, int Scale, bool Tail = false>
class StubEffect : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = Params;

    explicit StubEffect(std::string moduleName) : UnitModule(std::move(moduleName), Inputs, 2, Names()) {}

    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override { held[0] = held[1] = 0.0f; }
    bool PrepareProcess(const dsp::ProcessContext&) override { return true; }
    bool Process(const dsp::ProcessContext& context) override
    {
        ++blocks;
        seenInputs.assign(context.inputs, context.inputs + context.inputCount);
        const uint32_t n = context.frameCount;
        for (uint32_t c = 0; c < 2; ++c)
        {
            const float* in = context.inputs[c];
            float* out = context.outputs[c];
            const float tail = Tail ? held[c] : 0.0f;
            const float last = in[n - 1];
            for (uint32_t i = 0; i < n; ++i)
                out[i] = in[i] * Scale + tail;
            held[c] = last;
        }
        return true;
    }

    int blocks = 0;
    float held[2] = {};
    std::vector<float*> seenInputs;

private:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (uint32_t i = 0; i < Params; ++i)
        {
            // Appended: GCC 12 misreports "literal + string" in Release builds.
            std::string name("P");
            name += std::to_string(i);
            names.push_back(name);
        }
        return names;
    }
};

using StubSlotBase = engine::ModuleVariant<3, 2, BypassedModule, StubEffect<18, 11, 1, true>,
                                           StubEffect<13, 10, 3>, StubEffect<16, 5, 4>, StubEffect<18, 5, 5>,
                                           StubEffect<32, 6, 6>, StubEffect<7, 6, 7>, StubEffect<23, 8, 8>,
                                           StubEffect<16, 10, 9>, StubEffect<18, 5, 10>>;

// A slot with the rack slot's layout: 168 parameters, 42 inputs.
class StubSlot : public StubSlotBase
{
public:
    static constexpr uint32_t kParameterCount = kChildParameterCount + kOwnParameterCount + 1;

    explicit StubSlot(std::string moduleName)
        : StubSlotBase(std::move(moduleName), {dsp::ModuleParam("Dry_Wet")}, std::tuple<>(), "Dattorro",
                       "Delay", "Chorus", "Flanger", "Phaser", "TS808", "Compressor", "BitCrusher",
                       "MultiModeFilter")
    {
    }
};

} // namespace Brenvik::Processor::testing
