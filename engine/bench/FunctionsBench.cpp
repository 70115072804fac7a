// Cost of the voices' function generators: sixteen voices of four looping
// sixteen-point functions each, one value per function and block, reported
// as "xRealTime" (how many times faster than real time one core runs them).

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "engine/bench/BenchCounters.h"
#include "engine/framework/ModuleCloner.h"
#include "engine/modulation/function/Functions.h"
#include "engine/testing/ScopedFlushDenormals.h"

namespace
{

using namespace Brenvik;

using FunctionCloner = dsp::ModuleCloner<Processor::Functions, 16, 0, 0>;
using Generator = Processor::MorvFunction::Generator;

constexpr float kLive = 1.23456f;

uint32_t Index(uint32_t function, uint32_t local)
{
    return function * Processor::MorvFunction::kParameterCount + local;
}

// Every function plays a zigzag through all sixteen points with curved
// segments, at a rate that keeps every segment in use.
void SetUpShapes(FunctionCloner& cloner, float tensionMode)
{
    for (uint32_t k = 0; k < Processor::Functions::kFunctionCount; ++k)
    {
        cloner.SetParameterValue(Index(k, Generator::kLastActivePointIndex), 15.0f);
        cloner.SetParameterValue(Index(k, Generator::kTensionMode), tensionMode);
        for (uint32_t p = 0; p < 16; ++p)
        {
            cloner.SetParameterValue(Index(k, Generator::kPointX + p), static_cast<float>(p) / 15.0f);
            cloner.SetParameterValue(Index(k, Generator::kPointY + p), p % 2 == 0 ? 0.1f : 0.9f);
        }
        for (uint32_t s = 0; s < 15; ++s)
            cloner.SetParameterValue(Index(k, Generator::kTension + s), s % 2 == 0 ? -20.0f : 35.0f);
        cloner.SetParameterValue(Index(k, Generator::kRateUnSynced), 3.0f + static_cast<float>(k));
        cloner.SetParameterValue(Index(k, Generator::kSmooth), 0.01f);
        cloner.SetParameter(Index(k, Processor::MorvFunction::kEnable), 1.0f);
        cloner.SetParameter(Index(k, Processor::MorvFunction::kLoop), 1.0f);
        cloner.SetParameter(Index(k, Processor::MorvFunction::kKeyTrig), 1.0f);
    }
}

// Arguments: tension mode (0 exponential, 1 S-curve) and sample rate; the
// block is one millisecond long.
void BM_SixteenVoicesOfFourFunctions(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const float rate = static_cast<float>(state.range(1));
    const uint32_t block = static_cast<uint32_t>(state.range(1) / 1000) & ~3u;
    auto cloner = std::make_unique<FunctionCloner>("", FunctionCloner::Dispersions{});
    SetUpShapes(*cloner, static_cast<float>(state.range(0)));
    cloner->SetSampleRate(rate, block);
    for (uint32_t v = 0; v < 16; ++v)
        cloner->Clone(v).Retrigger(Processor::Functions::kAllFunctions);

    // Every amount input is live, as with a matrix route on each.
    std::array<std::array<float, 2>, 128> inputValues{};
    std::array<float*, 128> inputs{};
    for (uint32_t j = 0; j < inputs.size(); ++j)
    {
        inputValues[j] = {kLive, 0.1f};
        inputs[j] = (j % 8) >= 4 ? &inputValues[j][1] : nullptr;
    }
    std::array<float, 64> sources{};
    std::array<float*, 64> outputs{};
    for (uint32_t j = 0; j < outputs.size(); ++j)
        outputs[j] = &sources[j];

    dsp::ProcessContext context;
    context.inputs = inputs.data();
    context.inputCount = 128;
    context.outputs = outputs.data();
    context.outputCount = 64;
    context.frameCount = block;
    context.tempo = 120.0f;
    for (auto _ : state)
    {
        dsp::ProcessSubModule(*cloner, context);
        benchmark::DoNotOptimize(sources.data());
    }
    bench::ReportRealTime(state, static_cast<double>(block) / rate);
}
BENCHMARK(BM_SixteenVoicesOfFourFunctions)
    ->ArgsProduct({{0, 1}, {44100, 48000, 96000, 192000}})
    ->ArgNames({"sCurve", "rate"});

} // namespace
