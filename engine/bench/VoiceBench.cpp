// Cost of the voice oscillators and filter per rendered frame, at 48 kHz
// (oversampled twice) and 96 kHz (no oversampling), reported as "frame": the
// time of one frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/testing/ScopedFlushDenormals.h"
#include "engine/voice/Filter.h"
#include "engine/voice/FilterBatch.h"
#include "engine/voice/LaneSet.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/MorvOscSpreaded.h"

namespace
{

using namespace Brenvik;

// SetUp and render share this length: it is passed to SetSampleRate as the block size and used as
// the frame count, so each benchmark iteration renders exactly 64 frames.
constexpr uint32_t kVoiceBlock = 64;

// Buffers of one module with an activity marker in front of every input.
struct Buffers
{
    // The context holds raw pointers into this object's own vectors, so a copy would still refer
    // to the original's buffers. The stores get their final size in the initializer list, before
    // any address is taken, and must not be resized afterwards.
    Buffers(uint32_t inputs, uint32_t outputs)
        : inputStore(inputs, std::vector<float>(kVoiceBlock + 4, 0.0f)),
          outputStore(outputs, std::vector<float>(kVoiceBlock, 0.0f))
    {
        // Each input store has 68 floats: samples start at index 4, and index 3 is the marker
        // directly in front of them. Skipping four floats (16 bytes) rather than one leaves the
        // samples with the same 16-byte alignment as the allocation. Everything starts at zero,
        // markers included.
        for (auto& input : inputStore)
            inputPointers.push_back(input.data() + 4);
        for (auto& output : outputStore)
            outputPointers.push_back(output.data());
        context.inputs = inputPointers.data();
        context.outputs = outputPointers.data();
        context.inputCount = inputs;
        context.outputCount = outputs;
        context.frameCount = kVoiceBlock;
    }

    std::vector<std::vector<float>> inputStore;
    std::vector<std::vector<float>> outputStore;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    dsp::ProcessContext context;
};

void ReportPerFrame(benchmark::State& state)
{
    // The library multiplies the value by the iteration count, divides by the elapsed time and
    // then inverts the result, which leaves time / (64 * iterations). An iteration of 640 ns is
    // therefore reported as 10 ns per frame.
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(kVoiceBlock),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arguments: sample rate; 0 plain (saw + pulse), 1 sync and cross-modulation.
void SetUpOscillator(Processor::MorvOsc& osc, bool syncAndXmod)
{
    osc.SetParameter(Processor::MorvOsc::KeyCV1, 3.75f);
    osc.SetParameter(Processor::MorvOsc::KeyCV2, 4.1f);
    osc.SetParameter(Processor::MorvOsc::Freq1, 0.5f);
    osc.SetParameter(Processor::MorvOsc::MasterTune, 0.5f);
    osc.SetParameter(Processor::MorvOsc::Detune2, 0.5f);
    osc.SetParameter(Processor::MorvOsc::Fenv, 0.5f);
    osc.SetParameter(Processor::MorvOsc::Saw1, 1.0f);
    osc.SetParameter(Processor::MorvOsc::Square2, 1.0f);
    osc.SetParameter(Processor::MorvOsc::Level1, 1.0f);
    osc.SetParameter(Processor::MorvOsc::Level2, 1.0f);
    osc.SetParameter(Processor::MorvOsc::NoiseLevel, 0.2f);
    // Both features switch together, so the difference between the two variants is their joint
    // cost and cannot be split between them.
    osc.SetParameter(Processor::MorvOsc::Sync, syncAndXmod ? 1.0f : 0.0f);
    osc.SetParameter(Processor::MorvOsc::Xmod, syncAndXmod ? 0.3f : 0.0f);
}

// One oscillator pair (the two oscillators and the noise of one MorvOsc).
void BM_OscillatorPair(benchmark::State& state)
{
    // Declared first so that it covers the set-up and the whole timed loop and ends with the
    // function.
    dsp::testing::ScopedFlushDenormals flush;
    const float rate = static_cast<float>(state.range(0));
    Processor::MorvOsc osc("");
    SetUpOscillator(osc, state.range(1) != 0);
    osc.SetSampleRate(rate, kVoiceBlock);
    Buffers buffers(Processor::MorvOsc::kInputCount, Processor::MorvOsc::kOutputCount);
    for (auto _ : state)
    {
        // The same module is rendered on and on without a reset, so each iteration continues from
        // the state the last one left. The inputs stay at zero throughout.
        dsp::ProcessSubModule(osc, buffers.context);
        // Handing the output address to the library keeps the compiler from treating the rendered
        // samples as unused.
        benchmark::DoNotOptimize(buffers.outputStore[0].data());
    }
    ReportPerFrame(state);
}
BENCHMARK(BM_OscillatorPair)
    ->ArgNames({"rate", "syncXmod"})
    ->Args({48000, 0})
    ->Args({48000, 1})
    ->Args({96000, 0})
    ->Args({96000, 1});

// One voice's oscillator with unison spreading on: two oscillator pairs.
void BM_SpreadOscillator(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const float rate = static_cast<float>(state.range(0));
    Processor::MorvOscSpreaded voice;
    // Both copies get the same plain settings, so this benchmark has no sync or cross-modulation
    // variant to compare with the second argument of BM_OscillatorPair.
    SetUpOscillator(voice.copyA, false);
    SetUpOscillator(voice.copyB, false);
    voice.SetSampleRate(rate, kVoiceBlock);
    Buffers buffers(Processor::MorvOscSpreaded::kInputCount, Processor::MorvOscSpreaded::kOutputCount);
    for (auto _ : state)
    {
        dsp::ProcessSubModule(voice, buffers.context);
        benchmark::DoNotOptimize(buffers.outputStore[0].data());
    }
    // The count is still 64 frames per iteration, so the figure is for one frame of the whole
    // voice, both copies together, not for one pair.
    ReportPerFrame(state);
}
BENCHMARK(BM_SpreadOscillator)->ArgNames({"rate"})->Arg(48000)->Arg(96000);

// One filter on a loud noise input. Arguments: sample rate, four-pole mode,
// accuracy level (0 finest, 2 cheapest).
void BM_Filter(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const float rate = static_cast<float>(state.range(0));
    Processor::Filter filter("");
    filter.SetParameter(Processor::Filter::Freq, 0.7f);
    filter.SetParameter(Processor::Filter::Res, 0.6f);
    filter.SetParameter(Processor::Filter::FourPoleMode, state.range(1) != 0 ? 1.0f : 0.0f);
    // Levels 0, 1 and 2 become the parameter values 0, 0.5 and 1.
    filter.SetParameter(Processor::Filter::OptimLevel, static_cast<float>(state.range(2)) / 2.0f);
    filter.SetSampleRate(rate, kVoiceBlock);
    Buffers buffers(Processor::Filter::kInputCount, Processor::Filter::kOutputCount);
    // The fixed seed gives every variant the same noise, so their times differ by settings and not
    // by input. The block is filled once, outside the timed loop, and replayed in each iteration.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-5.0f, 5.0f);
    for (float& sample : buffers.inputStore[0])
        sample = noise(random);
    // The loop above fills the whole store, including the four floats in front of the samples, so
    // the marker at index 3 has to be written after it.
    buffers.inputStore[0][3] = 1.0f;
    for (auto _ : state)
    {
        dsp::ProcessSubModule(filter, buffers.context);
        benchmark::DoNotOptimize(buffers.outputStore[0].data());
    }
    ReportPerFrame(state);
}
BENCHMARK(BM_Filter)
    ->ArgNames({"rate", "fourPole", "level"})
    ->ArgsProduct({{48000, 96000}, {1, 0}, {0, 1, 2}});

// Filters run together through a batch, as the voices' filters run. Arguments:
// filter count, four-pole mode, lane kernel (0 SSE2, 1 AVX2, 2 AVX-512);
// "frame" is the time of one frame of one filter.
void BM_FilterBatch(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const auto set = static_cast<Processor::LaneSet>(state.range(2));
    // The kernel is chosen before any filter is built. SkipWithError only marks the run as failed
    // and does not leave the function, hence the explicit return.
    if (!Processor::SelectLaneSet(set))
    {
        state.SkipWithError("the processor lacks this instruction set");
        return;
    }
    const auto count = static_cast<uint32_t>(state.range(0));
    std::vector<std::unique_ptr<Processor::Filter>> filters;
    std::vector<std::unique_ptr<Buffers>> buffers;
    // One generator serves all filters, so each gets a different stretch of noise, yet the whole
    // set repeats from run to run.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> noise(-5.0f, 5.0f);
    for (uint32_t f = 0; f < count; ++f)
    {
        filters.push_back(std::make_unique<Processor::Filter>(""));
        Processor::Filter& filter = *filters.back();
        // Each filter gets its own setting, from 0.5 for the first up to 0.81 for the last of 32.
        filter.SetParameter(Processor::Filter::Freq, 0.5f + 0.01f * static_cast<float>(f));
        filter.SetParameter(Processor::Filter::Res, 0.6f);
        filter.SetParameter(Processor::Filter::FourPoleMode, state.range(1) != 0 ? 1.0f : 0.0f);
        filter.SetSampleRate(static_cast<float>(state.range(3)), kVoiceBlock);
        buffers.push_back(
            std::make_unique<Buffers>(Processor::Filter::kInputCount, Processor::Filter::kOutputCount));
        for (float& sample : buffers.back()->inputStore[0])
            sample = noise(random);
    }
    Processor::FilterBatch batch;
    for (auto _ : state)
    {
        // Each filter is pointed at the batch again before its process call in every iteration,
        // and Render runs once after the last of them. The timing thus includes handing the
        // filters over as well as rendering them.
        for (uint32_t f = 0; f < count; ++f)
        {
            filters[f]->DeferTo(&batch);
            dsp::ProcessSubModule(*filters[f], buffers[f]->context);
        }
        batch.Render();
        benchmark::DoNotOptimize(buffers[0]->outputStore[0].data());
    }
    // ReportPerFrame would divide by 64 only; here the filter count is included. Eight filters
    // taking 5120 ns per iteration give 5120 / 512 = 10 ns, so figures for different counts
    // compare directly.
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(kVoiceBlock * count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The selection is not tied to any object here and outlasts this function, so the widest set
    // is chosen again for whatever runs next.
    Processor::SelectLaneSet(Processor::WidestLaneSet());
}
// The counts include 9, one more than the eight floats of an AVX2 register, and 1 and 2, which do
// not fill the four of SSE2. The product makes 84 runs.
BENCHMARK(BM_FilterBatch)
    ->ArgNames({"filters", "fourPole", "set", "rate"})
    ->ArgsProduct({{1, 2, 4, 8, 9, 16, 32}, {0, 1}, {0, 1, 2}, {48000, 96000}});

} // namespace
