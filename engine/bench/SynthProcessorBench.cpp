// Cost of the synth container's own block work (master gain and output
// meter) on top of the render, at 48 kHz in blocks of 48 samples.

#include <benchmark/benchmark.h>

#include <pmmintrin.h>
#include <xmmintrin.h>

#include <vector>

#include "engine/framework/ModuleCloner.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/testing/TestRates.h"

namespace
{

using namespace Brenvik;

using dsp::testing::kBlock;
using dsp::testing::kRate;

// range(0): 0 steady unity gain, 1 steady gain, 2 a new volume every block.
void BM_SynthContainerBlock(benchmark::State& state)
{
    _mm_setcsr(_mm_getcsr() | 0x8040u);
    const int mode = static_cast<int>(state.range(0));
    Processor::MorvProcessor processor;
    processor.SetSampleRate(kRate, kBlock);
    processor.SetParameter(2348, 1.0f); // editor visible: the meter runs
    processor.SetParameter(2347, 1.0f);
    processor.SetParameter(2347, 0.0f);
    if (mode == 1)
    {
        processor.SetParameterValue(2349, -6.0f);
        processor.Reset(false);
    }
    alignas(16) float left[kBlock];
    alignas(16) float right[kBlock];
    float* outputs[2] = {left, right};
    dsp::ProcessContext context;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = kBlock;
    bool quiet = false;
    for (auto _ : state)
    {
        if (mode == 2)
        {
            quiet = !quiet;
            processor.SetParameterValue(2349, quiet ? -12.0f : 0.0f);
        }
        for (uint32_t i = 0; i < kBlock; ++i)
            left[i] = right[i] = 0.25f;
        dsp::ProcessSubModule(processor, context);
        benchmark::DoNotOptimize(left);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_SynthContainerBlock)->Arg(0)->Arg(1)->Arg(2);

// A parameter write fanned out to sixteen voice clones.
class Voice : public dsp::UnitModule
{
public:
    static constexpr uint32_t kParameterCount = 32;
    Voice() : UnitModule("", 21, 5, std::vector<std::string>(kParameterCount, "P")) {}
    void OnSampleRateChanged(float, uint32_t) override {}
    void OnReset(bool) override {}
    bool PrepareProcess(const dsp::ProcessContext&) override { return true; }
    bool Process(const dsp::ProcessContext&) override { return true; }
};

void BM_ClonerParameterWrite(benchmark::State& state)
{
    dsp::ModuleCloner<Voice, 16, 0, 1> cloner("Osc", {dsp::MakeGaussianDispersion(22, 0.005f)});
    float value = 0.0f;
    const uint32_t index = static_cast<uint32_t>(state.range(0));
    for (auto _ : state)
    {
        value = value > 0.5f ? 0.0f : value + 0.01f;
        cloner.SetParameter(index, value);
        cloner.MarkParametersChanged(false);
    }
}
// A voice parameter, then a dispersion seed (reseeds and writes 16 offsets).
BENCHMARK(BM_ClonerParameterWrite)->Arg(3)->Arg(32);

} // namespace
