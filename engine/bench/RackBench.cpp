// Cost of the effect rack's types and of the whole rack, as a share of real
// time, with the settings that make each type work hardest.

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/bench/BenchCounters.h"
#include "engine/fx/FXVariant.h"
#include "engine/fx/reverb/Reverb.h"
#include "engine/testing/ScopedFlushDenormals.h"

namespace Brenvik
{
namespace
{

using Processor::FXContainer;
using Processor::FXVariant;

constexpr uint32_t kRackBlock = 64;
constexpr float kRates[] = {44100.0f, 48000.0f, 96000.0f, 192000.0f};
constexpr uint32_t kSlotSize = FXVariant::kParameterCount;

// Noise whose level keeps rising over 100 ms ramps, so a look-ahead
// compressor walks its gain ramp back on every sample.
std::vector<float> RisingNoise(float rate, uint32_t seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    const size_t length = static_cast<size_t>(rate) / kRackBlock * kRackBlock;
    const size_t ramp = static_cast<size_t>(0.1f * rate);
    std::vector<float> signal(length);
    for (size_t i = 0; i < length; ++i)
        signal[i] = uniform(generator) * 0.9f * static_cast<float>(i % ramp) / static_cast<float>(ramp);
    return signal;
}

// Stereo source and a 42-entry slot input table with live modulation.
struct SlotSignals
{
    explicit SlotSignals(float rate)
        : left(RisingNoise(rate, 1)), right(RisingNoise(rate, 2)), modulation(kRackBlock + 1, 0.0f),
          outLeft(kRackBlock), outRight(kRackBlock)
    {
        // A slowly moving signal on the shared and per-type inputs.
        modulation[0] = 1.23456f;
        for (uint32_t i = 0; i < kRackBlock; ++i)
            modulation[1 + i] = 0.05f;
        outputs[0] = outLeft.data();
        outputs[1] = outRight.data();
    }

    // Points the audio entries at block b of the source.
    void Feed(std::array<float*, 42>& inputs, size_t block)
    {
        const size_t offset = (block * kRackBlock) % left.size();
        inputs[0] = left.data() + offset;
        inputs[1] = right.data() + offset;
    }

    // A block context over an input table whose entries from 2 on carry the
    // modulation signal, writing into the outputs here.
    template <size_t N> dsp::ProcessContext Context(std::array<float*, N>& inputs)
    {
        for (size_t entry = 2; entry < N; ++entry)
            inputs[entry] = modulation.data() + 1;
        dsp::ProcessContext context;
        context.inputs = inputs.data();
        context.inputCount = static_cast<uint32_t>(N);
        context.outputs = outputs;
        context.outputCount = 2;
        context.frameCount = kRackBlock;
        context.tempo = 120.0f;
        return context;
    }

    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> modulation;
    std::vector<float> outLeft;
    std::vector<float> outRight;
    float* outputs[2] = {};
};

// Settings under which each type does the most work; base is the slot's
// first index inside the module the parameters are written to.
void SetWorstCase(dsp::Module& module, uint32_t base, uint32_t type)
{
    auto at = [&](uint32_t local) { return base + FXVariant::FirstIndex(type) + local; };
    module.SetParameterValue(base + FXVariant::kModuleTypeIndex, static_cast<float>(type));
    module.SetParameter(base + FXVariant::kDryWetIndex, 0.5f);
    switch (type)
    {
    case FXVariant::kReverb:
        module.SetParameterValue(at(dsp::DattorroCore::kSmoothTimeDelay), 1.0f);
        module.SetParameterValue(at(dsp::DattorroCore::kExcursion), 1.0f);
        module.SetParameter(at(dsp::DattorroCore::kDecay), 0.9f);
        break;
    case FXVariant::kDelay:
        module.SetParameter(at(dsp::Delay::kDelayTimeMs), 1.0f);
        module.SetParameterValue(at(dsp::Delay::kFeedback), 0.9f);
        module.SetParameter(at(dsp::Delay::kStereoMode), 1.0f);
        module.SetParameter(at(dsp::Delay::kVibratoMaxAmount), 1.0f);
        break;
    case FXVariant::kChorus:
    case FXVariant::kFlanger:
        module.SetParameter(at(dsp::Chorus::kVoices), 1.0f);
        module.SetParameter(at(dsp::Chorus::kStereoMode), 1.0f);
        module.SetParameter(at(dsp::Chorus::kFeedback), 0.9f);
        module.SetParameter(at(dsp::Chorus::kLPFOn), 1.0f);
        module.SetParameter(at(dsp::Chorus::kHPFOn), 1.0f);
        break;
    case FXVariant::kPhaser:
        module.SetParameter(at(dsp::Phaser::kNPoles), 1.0f);
        module.SetParameter(at(dsp::Phaser::kLFOAmount), 1.0f);
        module.SetParameter(at(dsp::Phaser::kFeedback), 0.9f);
        module.SetParameter(at(dsp::Phaser::kStereo), 0.5f);
        break;
    case FXVariant::kOverdrive:
        module.SetParameter(at(dsp::TubeScreamer808::kDrive), 1.0f);
        module.SetParameter(at(dsp::TubeScreamer808::kLevel), 1.0f);
        break;
    case FXVariant::kCompressor:
        module.SetParameterValue(at(dsp::Compressor::kThreshold), -40.0f);
        module.SetParameterValue(at(dsp::Compressor::kRatio), 8.0f);
        module.SetParameterValue(at(dsp::Compressor::kKneeWidth), 10.0f);
        module.SetParameter(at(dsp::Compressor::kMakeup), 1.0f);
        module.SetParameter(at(dsp::Compressor::kLevelMeasureSmoothAR), 1.0f);
        module.SetParameter(at(dsp::Compressor::kLookaheadEnable), 1.0f);
        module.SetParameter(at(dsp::Compressor::kLookaheadTimeMs), 1.0f);
        break;
    case FXVariant::kBitCrusher:
        module.SetParameterValue(at(dsp::BitCrusher::kBitdepth), 4.0f);
        module.SetParameter(at(dsp::BitCrusher::kConfAliasing), 1.0f);
        module.SetParameter(at(dsp::BitCrusher::kConfScale), 1.0f);
        module.SetParameterValue(at(dsp::BitCrusher::kScale), 255.0f);
        module.SetParameterValue(at(dsp::BitCrusher::kJitter), 50.0f);
        module.SetParameter(at(dsp::BitCrusher::kJitterMode), 1.0f);
        break;
    case FXVariant::kFilter:
        module.SetParameter(at(dsp::MultiModeFilterPresetOlvaneFX::kSlope), 1.0f);
        module.SetParameter(at(dsp::MultiModeFilterPresetOlvaneFX::kQ), 0.8f);
        break;
    default:
        break;
    }
}

// Settings that keep moving from block to block: the reverb's size glides
// back and forth and the overdrive's tone recomputes its filter.
void Animate(dsp::Module& module, uint32_t base, uint32_t type, size_t block)
{
    const uint32_t first = base + FXVariant::FirstIndex(type);
    if (type == FXVariant::kReverb && block % 256 == 0)
        module.SetParameterValue(first + dsp::DattorroCore::kSize, (block / 256) % 2 == 0 ? 1.8f : 0.3f);
    if (type == FXVariant::kOverdrive)
        module.SetParameter(first + dsp::TubeScreamer808::kTone, (block % 2 == 0) ? 0.3f : 0.7f);
}

// One slot alone, holding the given type at the given rate.
void BM_EffectType(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const uint32_t type = static_cast<uint32_t>(state.range(0));
    const float rate = kRates[state.range(1)];
    auto slot = std::make_unique<FXVariant>("FX1");
    SetWorstCase(*slot, 0, type);
    slot->SetSampleRate(rate, kRackBlock);
    SlotSignals signals(rate);
    std::array<float*, 42> inputs{};
    const dsp::ProcessContext context = signals.Context(inputs);
    size_t block = 0;
    for (auto _ : state)
    {
        Animate(*slot, 0, type, block);
        signals.Feed(inputs, block++);
        dsp::ProcessSubModule(*slot, context);
        benchmark::DoNotOptimize(signals.outLeft.data());
    }
    bench::ReportShareOfRealTime(state, kRackBlock / static_cast<double>(rate));
}
BENCHMARK(BM_EffectType)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 9, 1), {1}})
    ->Args({FXVariant::kReverb, 3})
    ->Args({FXVariant::kCompressor, 3})
    ->Args({FXVariant::kPhaser, 3})
    ->ArgNames({"type", "rate"});

// The whole rack, serial or parallel, each slot with one of the heaviest
// types under its worst settings.
void BM_FullRack(benchmark::State& state)
{
    dsp::testing::ScopedFlushDenormals flush;
    const float routing = static_cast<float>(state.range(0));
    const float rate = kRates[state.range(1)];
    const uint32_t types[3] = {FXVariant::kReverb, FXVariant::kChorus, FXVariant::kCompressor};
    auto rack = std::make_unique<FXContainer>();
    rack->SetParameter(3 * kSlotSize + 1, 1.0f);
    rack->SetParameterValue(3 * kSlotSize, routing);
    for (uint32_t s = 0; s < 3; ++s)
        SetWorstCase(*rack, s * kSlotSize, types[s]);
    rack->SetSampleRate(rate, kRackBlock);

    SlotSignals signals(rate);
    std::array<float*, 42> audio{};
    std::array<float*, 8> inputs{};
    const dsp::ProcessContext context = signals.Context(inputs);
    size_t block = 0;
    for (auto _ : state)
    {
        for (uint32_t s = 0; s < 3; ++s)
            Animate(*rack, s * kSlotSize, types[s], block);
        signals.Feed(audio, block++);
        inputs[0] = audio[0];
        inputs[1] = audio[1];
        dsp::ProcessSubModule(*rack, context);
        benchmark::DoNotOptimize(signals.outLeft.data());
    }
    bench::ReportShareOfRealTime(state, kRackBlock / static_cast<double>(rate));
}
BENCHMARK(BM_FullRack)->ArgsProduct({{0, 1}, {0, 1, 2, 3}})->ArgNames({"parallel", "rate"});

// 60 s of reverb tail with the denormal flags off: frozen (the tail holds)
// or decaying from a loud burst. The cost per second of audio should not
// grow over that of the reverb at work.
void BM_ReverbTail60s(benchmark::State& state)
{
    const bool frozen = state.range(0) != 0;
    const float rate = 48000.0f;
    auto reverb = std::make_unique<dsp::Reverb>();
    reverb->SetParameterValue(dsp::DattorroCore::kDecay, 0.9f);
    reverb->SetSampleRate(rate, kRackBlock);
    std::vector<float> noise = RisingNoise(rate, 3);
    std::vector<float> silence(kRackBlock, 0.0f);
    std::vector<float> outLeft(kRackBlock);
    std::vector<float> outRight(kRackBlock);
    std::array<float*, 11> inputs{};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    dsp::ProcessContext context;
    context.inputs = inputs.data();
    context.inputCount = 11;
    context.outputs = outputs;
    context.outputCount = 2;
    context.frameCount = kRackBlock;
    const size_t tailBlocks = static_cast<size_t>(60.0f * rate) / kRackBlock;

    // Without flushing, to show that the tail itself produces no denormals.
    dsp::testing::ScopedFlushDenormals noFlush(false);
    for (auto _ : state)
    {
        state.PauseTiming();
        reverb->Reset(true);
        reverb->SetParameter(dsp::DattorroCore::kFreeze, 0.0f);
        for (size_t b = 0; b < noise.size() / kRackBlock; ++b)
        {
            inputs[0] = inputs[1] = noise.data() + b * kRackBlock;
            dsp::ProcessSubModule(*reverb, context);
        }
        reverb->SetParameter(dsp::DattorroCore::kFreeze, frozen ? 1.0f : 0.0f);
        state.ResumeTiming();

        inputs[0] = inputs[1] = silence.data();
        for (size_t b = 0; b < tailBlocks; ++b)
            dsp::ProcessSubModule(*reverb, context);
        benchmark::DoNotOptimize(outLeft.data());
    }
    state.counters["last_level"] = std::abs(outLeft[kRackBlock - 1]);
    bench::ReportShareOfRealTime(state, 60.0);
}
BENCHMARK(BM_ReverbTail60s)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"frozen"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
} // namespace Brenvik
