// Cost of the oscillator batch at 48 kHz (oversampled twice): one to thirty-two
// free-running oscillator pairs, as sixteen spread voices run them, pitched
// over four octaves. "frame" is the time of one frame of one pair.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/testing/ScopedFlushDenormals.h"
#include "engine/testing/TestRates.h"
#include "engine/voice/LaneSet.h"
#include "engine/voice/MorvOsc.h"
#include "engine/voice/OscBatch.h"

namespace
{

using namespace Brenvik;

using dsp::testing::kBlock;
constexpr uint32_t kMaxPairs = 32;

// The context holds pointers into this object's own vectors, so a copy would still point at the
// original's buffers. The benchmark therefore keeps each one behind a unique_ptr.
struct PairBuffers
{
    // Each input has four zeros ahead of its frames: with 48 frames the vector holds 52 floats and
    // frame 0 is at index 4, so a read just before the block stays inside the vector.
    std::vector<std::vector<float>> inputs = std::vector<std::vector<float>>(
        Processor::MorvOsc::kInputCount, std::vector<float>(kBlock + 4, 0.0f));
    std::vector<std::vector<float>> outputs =
        std::vector<std::vector<float>>(Processor::MorvOsc::kOutputCount, std::vector<float>(kBlock, 0.0f));
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    dsp::ProcessContext context;

    PairBuffers()
    {
        // The pointers are taken once, when the vectors have their final size; resizing one later
        // would leave its pointer dangling.
        for (auto& input : inputs)
            inputPointers.push_back(input.data() + 4);
        for (auto& output : outputs)
            outputPointers.push_back(output.data());
        context.inputs = inputPointers.data();
        context.outputs = outputPointers.data();
        context.inputCount = Processor::MorvOsc::kInputCount;
        context.outputCount = Processor::MorvOsc::kOutputCount;
        context.frameCount = kBlock;
    }
};

// Arguments: shapes (0 two saws, 1 pulse and triangle), lane kernel (0 SSE2, 1 AVX2,
// 2 AVX-512), pairs.
void BM_OscBatch(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const auto set = static_cast<Processor::LaneSet>(state.range(1));
    if (!Processor::SelectLaneSet(set))
    {
        // SkipWithError only marks the run as skipped, so the return is needed to leave before the
        // oscillators are built.
        state.SkipWithError("the processor lacks this instruction set");
        return;
    }
    const bool saws = state.range(0) == 0;
    const auto pairs = static_cast<uint32_t>(state.range(2));
    std::vector<std::unique_ptr<Processor::MorvOsc>> oscs;
    std::vector<std::unique_ptr<PairBuffers>> buffers;
    for (uint32_t p = 0; p < pairs; ++p)
    {
        oscs.push_back(std::make_unique<Processor::MorvOsc>(""));
        Processor::MorvOsc& osc = *oscs.back();
        // Four octaves of a major seventh chord, each voice twice.
        const float intervals[4] = {0.0f, 4.0f, 7.0f, 11.0f};
        // Integer division gives neighbouring pairs the same note. Pair 13 has note 6, which is
        // octave 1 and interval 7, so its key is 1 + 7/12 = 1.583 octaves. Thirty-two pairs reach
        // note 15, in octave 3.
        const uint32_t note = p / 2;
        const float key = static_cast<float>(note / 4) + intervals[note % 4] / 12.0f;
        osc.SetParameterValue(Processor::MorvOsc::KeyCV1, key);
        osc.SetParameterValue(Processor::MorvOsc::KeyCV2, key);
        osc.SetParameter(Processor::MorvOsc::Freq1, 0.5f);
        osc.SetParameter(Processor::MorvOsc::MasterTune, 0.5f);
        osc.SetParameter(Processor::MorvOsc::Detune2, 0.52f);
        osc.SetParameter(Processor::MorvOsc::Fenv, 0.5f);
        osc.SetParameter(Processor::MorvOsc::Saw1, saws ? 1.0f : 0.0f);
        osc.SetParameter(Processor::MorvOsc::Saw2, saws ? 1.0f : 0.0f);
        osc.SetParameter(Processor::MorvOsc::Square1, saws ? 0.0f : 1.0f);
        osc.SetParameter(Processor::MorvOsc::Level1, 0.8f);
        osc.SetParameter(Processor::MorvOsc::Level2, 0.6f);
        osc.SetSampleRate(48000.0f, kBlock);
        buffers.push_back(std::make_unique<PairBuffers>());
    }
    Processor::OscBatch batch;
    for (auto _ : state)
    {
        // Each pair is pointed at the batch before its block is processed, and one Render then
        // serves all of them. Render has to come after the last pair and before the outputs are
        // used.
        for (uint32_t p = 0; p < pairs; ++p)
        {
            oscs[p]->DeferTo(&batch);
            dsp::ProcessSubModule(*oscs[p], buffers[p]->context);
        }
        batch.Render();
        // The smallest pair count is 1, so the first buffer exists in every run.
        benchmark::DoNotOptimize(buffers[0]->outputs[0].data());
    }
    // The inverted rate is seconds per frame of one pair. Eight pairs make 48 * 8 = 384 frames an
    // iteration, so 3.84 microseconds reads as 10 ns.
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(kBlock * pairs),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // The selection outlives this function, so the widest set is chosen again to keep a narrower
    // one from carrying over into whatever runs next.
    Processor::SelectLaneSet(Processor::WidestLaneSet());
}
// The order of the lists must match the range indices read above. Two shapes, three sets and seven
// counts make 42 runs; 9 shows the cost just past a power of two.
BENCHMARK(BM_OscBatch)
    ->ArgNames({"shapes", "set", "pairs"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {1, 2, 4, 8, 9, 16, kMaxPairs}});

} // namespace
