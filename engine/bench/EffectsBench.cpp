// Cost of the delay, chorus, flanger, phaser and filter effects on their own
// at 48 kHz in blocks of 48, each with the settings that make it work
// hardest, reported as "rt_pct": processing time as a percentage of the audio
// time rendered.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/bench/BenchCounters.h"
#include "engine/fx/chorus/Chorus.h"
#include "engine/fx/chorus/Flanger.h"
#include "engine/fx/delay/Delay.h"
#include "engine/fx/filter/MultiModeFilterPresetOlvaneFX.h"
#include "engine/fx/phaser/Phaser.h"
#include "engine/testing/ScopedFlushDenormals.h"

namespace Brenvik::dsp
{
namespace
{

constexpr float kRate = 48000.0f;
constexpr uint32_t kBlock = 48;
constexpr uint32_t kBlocks = 1000; // one second of audio per iteration

// One second of stereo noise and an input table whose modulation channels
// carry a slowly moving live signal.
struct Signals
{
    explicit Signals(uint32_t inputs)
        : storage(inputs, std::vector<float>(kBlock + 4, 0.0f)), pointers(inputs),
          outputs(2, std::vector<float>(kBlock))
    {
        std::mt19937 generator(7);
        std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
        for (auto& channel : audio)
        {
            channel.resize(kBlock * kBlocks);
            for (float& v : channel)
                v = uniform(generator);
        }
        for (uint32_t i = 0; i < inputs; ++i)
        {
            pointers[i] = storage[i].data() + 4;
            pointers[i][-1] = 1.23456f;
        }
        outputPointers[0] = outputs[0].data();
        outputPointers[1] = outputs[1].data();
        context.inputs = pointers.data();
        context.inputCount = inputs;
        context.outputs = outputPointers;
        context.outputCount = 2;
        context.frameCount = kBlock;
        context.tempo = 120.0f;
    }

    void Render(Module& module)
    {
        for (uint32_t b = 0; b < kBlocks; ++b)
        {
            pointers[0] = audio[0].data() + b * kBlock;
            pointers[1] = audio[1].data() + b * kBlock;
            const float modulation = 0.05f * static_cast<float>(b % 100) / 100.0f;
            for (size_t i = 2; i < pointers.size(); ++i)
                std::fill_n(pointers[i], kBlock, modulation);
            ProcessSubModule(module, context);
            benchmark::DoNotOptimize(outputs[0].data());
        }
    }

    std::vector<float> audio[2];
    std::vector<std::vector<float>> storage;
    std::vector<float*> pointers;
    std::vector<std::vector<float>> outputs;
    float* outputPointers[2] = {};
    ProcessContext context;
};

void Run(benchmark::State& state, Module& module, uint32_t inputs)
{
    testing::ScopedFlushDenormals flush;
    Signals signals(inputs);
    module.SetSampleRate(kRate, kBlock);
    for (auto _ : state)
        signals.Render(module);
    bench::ReportShareOfRealTime(state, static_cast<double>(kBlock * kBlocks) / kRate);
}

// Stereo echoes with every read interpolated (the vibrato input is live),
// high feedback and both filters.
void BM_DelayEffect(benchmark::State& state)
{
    Delay delay("Delay");
    delay.SetParameterValue(Delay::kDelayTimeMs, 400.0f);
    delay.SetParameterValue(Delay::kFeedback, 0.8f);
    delay.SetParameterValue(Delay::kWet, 0.5f);
    delay.SetParameterValue(Delay::kStereoWidth, 0.2f);
    delay.SetParameterValue(Delay::kHPFreq, 200.0f);
    delay.SetParameterValue(Delay::kLPFreq, 5000.0f);
    Run(state, delay, 10);
}
BENCHMARK(BM_DelayEffect)->Unit(benchmark::kMillisecond);

// Three voices in stereo with feedback through both filters and a moving mix.
void BM_ChorusEffect(benchmark::State& state)
{
    Chorus chorus("Chorus");
    chorus.SetParameterValue(Chorus::kVoices, 3.0f);
    chorus.SetParameter(Chorus::kStereoMode, 1.0f);
    chorus.SetParameterValue(Chorus::kFeedback, 0.5f);
    chorus.SetParameter(Chorus::kLPFOn, 1.0f);
    chorus.SetParameter(Chorus::kHPFOn, 1.0f);
    chorus.SetParameterValue(Chorus::kLPFfc, 8000.0f);
    chorus.SetParameterValue(Chorus::kHPFfc, 100.0f);
    Run(state, chorus, 5);
}
BENCHMARK(BM_ChorusEffect)->Unit(benchmark::kMillisecond);

// The flanger's chorus driven with its three voices in stereo.
void BM_FlangerEffect(benchmark::State& state)
{
    Flanger flanger;
    flanger.SetParameterValue(Flanger::kMinDelay, 1.0f);
    flanger.SetParameterValue(Flanger::kDepthFlanger, 3.0f);
    flanger.SetParameterValue(Chorus::kVoices, 3.0f);
    flanger.SetParameter(Chorus::kStereoMode, 1.0f);
    flanger.SetParameterValue(Chorus::kFeedback, 0.7f);
    Run(state, flanger, 5);
}
BENCHMARK(BM_FlangerEffect)->Unit(benchmark::kMillisecond);

// Twelve poles per channel with feedback, swept by the LFO in stereo.
void BM_PhaserEffect(benchmark::State& state)
{
    Phaser phaser;
    phaser.SetParameterValue(Phaser::kGain, 1.0f);
    phaser.SetParameterValue(Phaser::kNPoles, 12.0f);
    phaser.SetParameterValue(Phaser::kFeedback, 0.9f);
    phaser.SetParameterValue(Phaser::kLFOAmount, 0.8f);
    phaser.SetParameterValue(Phaser::kStereo, 90.0f);
    phaser.SetParameter(Phaser::kFreq, 0.5f);
    Run(state, phaser, 6);
}
BENCHMARK(BM_PhaserEffect)->Unit(benchmark::kMillisecond);

// A soft-clipping 36 dB low-pass whose cutoff the modulation input moves
// every block.
void BM_FilterEffect(benchmark::State& state)
{
    MultiModeFilterPresetOlvaneFX filter;
    filter.SetParameterValue(MultiModeFilterPresetOlvaneFX::kWet, 0.8f);
    filter.SetParameterValue(MultiModeFilterPresetOlvaneFX::kSlope, 36.0f);
    filter.SetParameter(MultiModeFilterPresetOlvaneFX::kFreq, 0.6f);
    filter.SetParameter(MultiModeFilterPresetOlvaneFX::kQ, 0.7f);
    filter.SetParameter(MultiModeFilter::kBassComp, 1.0f);
    Run(state, filter, 5);
}
BENCHMARK(BM_FilterEffect)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Brenvik::dsp
