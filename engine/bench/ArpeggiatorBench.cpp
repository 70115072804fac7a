// Cost of the arpeggiator per 48-sample block at 48 kHz, reported as
// "xRealTime": how many times faster than real time one core runs it.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/bench/BenchCounters.h"
#include "engine/modulation/arpeggiator/ArpSeq.h"
#include "engine/testing/TestRates.h"

namespace
{

using namespace Brenvik;
using Arp = engine::ArpSeq<1u>;

using dsp::testing::kBlock;
using dsp::testing::kRate;
// "RateSynced" of a 64th note in the product's list: a step every 1500 samples.
constexpr float kSixtyFourth = 11.0f;

struct Bench
{
    explicit Bench(float mode)
    {
        arp.ApplyProductSettings();
        arp.SetSampleRate(kRate, kBlock);
        arp.SetParameter(dsp::IGenerator::kMidiSync, 1.0f);
        arp.SetParameterValue(dsp::IGenerator::kRateSynced, kSixtyFourth);
        arp.SetParameterValue(Arp::kArpSeqMode, mode);
        context.midiInput = &input;
        context.midiOutput = &output;
        context.frameCount = kBlock;
        context.tempo = 120.0f;
    }

    void Press(uint8_t note)
    {
        Processor::EventEntry& entry = input.entries[input.count++];
        entry.type = Processor::EventEntry::kMidiType;
        entry.message[0] = 0x90;
        entry.message[1] = note;
        entry.message[2] = 100;
    }

    void Block()
    {
        output.count = 0;
        dsp::ProcessSubModule(arp, context);
        input.count = 0;
    }

    Arp arp;
    Processor::EventList input;
    Processor::EventList output;
    dsp::ProcessContext context;
};

// No notes: the idle branch only.
void BM_ArpIdle(benchmark::State& state)
{
    Bench bench(1.0f);
    for (auto _ : state)
    {
        bench.Block();
        benchmark::DoNotOptimize(bench.output.count);
    }
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_ArpIdle);

// Three keys arpeggiated up and down over six octaves in 64ths.
void BM_ArpUpDownSixOctaves(benchmark::State& state)
{
    Bench bench(1.0f);
    bench.arp.SetParameterValue(Arp::kArpMode, 5.0f);
    bench.arp.SetParameterValue(Arp::kOctaveRepeat, 6.0f);
    for (uint8_t note : {48, 52, 55})
        bench.Press(note);
    for (auto _ : state)
    {
        bench.Block();
        benchmark::DoNotOptimize(bench.output.count);
    }
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_ArpUpDownSixOctaves);

// The worst case: 128 keys played as a chord on every 64th, overlapping, so
// the full sounding list turns over at every step.
void BM_ArpFullChord(benchmark::State& state)
{
    Bench bench(1.0f);
    bench.arp.SetParameterValue(Arp::kChord1, 1.0f);
    bench.arp.SetParameterValue(Arp::kPlayMode, 2.0f);
    bench.arp.SetParameter(Arp::kGateLength1, 1.0f);
    for (uint32_t note = 0; note < 128; ++note)
        bench.Press(static_cast<uint8_t>(note));
    for (auto _ : state)
    {
        bench.Block();
        benchmark::DoNotOptimize(bench.output.count);
    }
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_ArpFullChord);

// Off: sixteen keys pressed and released in every block pass straight through.
void BM_ArpPassThrough(benchmark::State& state)
{
    Bench bench(0.0f);
    for (auto _ : state)
    {
        for (uint8_t note = 60; note < 76; ++note)
            bench.Press(note);
        for (uint8_t note = 60; note < 76; ++note)
        {
            Processor::EventEntry& entry = bench.input.entries[bench.input.count++];
            entry.type = Processor::EventEntry::kMidiType;
            entry.message[0] = 0x80;
            entry.message[1] = note;
            entry.message[2] = 0;
        }
        bench.Block();
        benchmark::DoNotOptimize(bench.output.count);
    }
    bench::ReportRealTime(state, kBlock / static_cast<double>(kRate));
}
BENCHMARK(BM_ArpPassThrough);

} // namespace
