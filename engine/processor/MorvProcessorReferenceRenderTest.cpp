#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/framework/SeedClock.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/ProcessorBlock.h"
#include "engine/testing/TestRates.h"
#include "engine/voice/LaneSet.h"

namespace Brenvik::Processor
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

uint32_t ReferenceRenderSeed(dsp::SeedClock clock)
{
    return 0x51C0FFEu + 7919u * static_cast<uint32_t>(clock);
}

// The benchmark patches of the renderer: sixteen voices of two detuned saws
// through the filter, effects off, through the rack, and in unison pairs.
using ReferenceSettings = std::vector<std::pair<std::string, float>>;

const ReferenceSettings kReferenceVoice = {
    {"Osc_Saw1", 1.0f},     {"Osc_Saw2", 1.0f},     {"Osc_Level1", 0.8f},    {"Osc_Level2", 0.6f},
    {"Osc2_Detune", 0.52f}, {"Filter_Freq", 0.6f},  {"Filter_Res", 0.2f},    {"Env2_Attack", 0.1f},
    {"Env2_Decay", 0.4f},   {"Env2_Sustain", 0.7f}, {"Env2_Release", 0.45f}, {"Master_Volume", 0.9f},
    {"Polyphony", 1.0f},
};

struct ReferenceCase
{
    const char* name;
    ReferenceSettings extra;
    // FNV-1a of the left and right samples' bits, taken from the engine
    // before its sample loops were reworked for speed.
    uint64_t checksum;
};

uint64_t ReferenceChecksum(uint64_t hash, const std::vector<float>& samples)
{
    for (const float sample : samples)
    {
        uint32_t bits;
        std::memcpy(&bits, &sample, sizeof bits);
        for (int byte = 0; byte < 4; ++byte)
        {
            hash ^= (bits >> (8 * byte)) & 0xFFu;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

// A fresh engine at the test rate whose parameters are set by name.
class NamedProcessor
{
public:
    NamedProcessor() : processor(std::make_unique<MorvProcessor>())
    {
        processor->SetSampleRate(kRate, kBlock);
        processor->Reset(true);
        for (uint32_t id = 0; id < MorvProcessor::kParameterCount; ++id)
            ids[dsp::testing::ParameterName(*processor, id)] = id;
    }

    void Set(const std::string& name, float value)
    {
        const auto found = ids.find(name);
        EXPECT_NE(found, ids.end()) << name;
        if (found != ids.end())
            processor->SetParameter(found->second, value);
    }

    void Set(const ReferenceSettings& settings)
    {
        for (const auto& [name, value] : settings)
            Set(name, value);
    }

    std::unique_ptr<MorvProcessor> processor;
    std::map<std::string, uint32_t> ids;
};

// Adds both channels of a block to the checksum and the peak.
void HashBlock(uint64_t& hash, float& peak, const std::vector<float>& left, const std::vector<float>& right)
{
    for (size_t i = 0; i < left.size(); ++i)
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    hash = ReferenceChecksum(hash, left);
    hash = ReferenceChecksum(hash, right);
}

void QueueNote(EventList& events, uint8_t key, bool on)
{
    EventEntry& entry = events.entries[events.count++];
    entry = EventEntry{};
    entry.type = EventEntry::kMidiType;
    entry.message[0] = on ? 0x90 : 0x80;
    entry.message[1] = key;
    entry.message[2] = on ? 100 : 0;
}

// Plays the renderer's chord16 (four octaves of a major seventh chord from
// C2) for a quarter second and a tenth of its release, and hashes the output.
uint64_t RenderReferenceChord(const ReferenceSettings& extra, float& peak)
{
    NamedProcessor named;
    named.Set(kReferenceVoice);
    named.Set(extra);
    MorvProcessor& processor = *named.processor;

    EventList events;
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    uint64_t hash = 0xCBF29CE484222325ull;
    auto render = [&](uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            RenderProcessorBlock(processor, events, left, right, kBlock);
            HashBlock(hash, peak, left, right);
        }
    };
    auto chord = [&](bool on)
    {
        const uint8_t intervals[4] = {0, 4, 7, 11};
        for (uint8_t octave = 0; octave < 4; ++octave)
            for (const uint8_t interval : intervals)
                QueueNote(events, static_cast<uint8_t>(36 + 12 * octave + interval), on);
    };
    render(5);
    chord(true);
    render(250);
    chord(false);
    render(100);
    return hash;
}

// Speed work on the voice loops keeps the sound: every lane set renders the
// benchmark patches to these bits. A change that moves them on purpose
// (rounding of reworked arithmetic) shows by numbers that the renders stay
// within the voices' own run-to-run variation before it moves them here.
TEST(MorvProcessorReferenceRenderTest, BenchmarkChordsRenderAsTheReferenceToTheBit)
{
    const ReferenceCase cases[] = {
        {"EffectsOff", {{"FX_Enable", 0.0f}}, 0xca600cb17a85f60dull},
        {"RackOn",
         {{"FX_Enable", 1.0f},
          {"FX1_ModuleType", 0.333333f},
          {"FX1_Chorus_DryWet", 0.5f},
          {"FX2_ModuleType", 0.222222f},
          {"FX2_Delay_Wet", 0.3f},
          {"FX3_ModuleType", 0.111111f},
          {"FX3_Dattorro_Wet", 0.3f}},
         0xb58ad1740d41d823ull},
        {"Unison", {{"FX_Enable", 0.0f}, {"UnisonOn", 1.0f}, {"UnisonNb", 0.142857f}}, 0xdb35a158ee4b9e8dull},
    };
    const LaneSet widest = ActiveLaneSet();
    dsp::SetSeedClockHook(&ReferenceRenderSeed);
    for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512})
    {
        if (!SelectLaneSet(set))
            continue;
        for (const ReferenceCase& c : cases)
        {
            float peak = 0.0f;
            const uint64_t checksum = RenderReferenceChord(c.extra, peak);
            EXPECT_GT(peak, 0.01f) << c.name;
            EXPECT_EQ(checksum, c.checksum) << c.name
                                            << (set == LaneSet::Sse2   ? " (SSE2)"
                                                : set == LaneSet::Avx2 ? " (AVX2)"
                                                                       : " (AVX-512)")
                                            << std::hex << " 0x" << checksum;
        }
    }
    dsp::SetSeedClockHook(nullptr);
    SelectLaneSet(widest);
}

// A note's voice that ends, waits and plays again, functions switched off and on while
// they run (one free-running through a route to the cutoff, one restarted by
// each note to the pitch), edits and modulation (the mod wheel on the
// envelopes) while nothing sounds, and a host transport
// that starts, moves on, jumps back and changes tempo: the renders of the
// engine before voices rested and unheard functions waited.
uint64_t RenderRestsAndReturns(float& peak)
{
    NamedProcessor named;
    named.Set(kReferenceVoice);
    const auto set = [&](const std::string& name, float value) { named.Set(name, value); };
    const ReferenceSettings functions = {
        {"FX_Enable", 0.0f},
        // Two voices: the first note's voice, the last started, is taken
        // again by the third note.
        {"Polyphony", 0.1f},
        {"Func1_Loop", 1.0f},
        {"Func1_RateUnSynced", 0.02f},
        {"Func1_LastActivePointIndex", 0.0625f},
        {"Func1_PointY1", 1.0f},
        {"Func1_Tension0", 0.5f},
        {"Modulations_Dst9_Src1_Amount", 0.8f},
        {"Func2_KeyTrig", 1.0f},
        {"Func2_RateUnSynced", 0.1f},
        {"Func2_PointY0", 1.0f},
        {"Func2_Tension0", 0.6f},
        {"Func2_Enable", 1.0f},
        {"Modulations_Dst4_Src2_Amount", 0.6f},
        // A short attack: the decay starts while a new sustain still glides.
        {"Env2_Attack", 0.0f},
    };
    named.Set(functions);

    EventList events;
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    uint64_t hash = 0xCBF29CE484222325ull;
    BlockTransport transport;
    auto render = [&](uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            RenderProcessorBlock(*named.processor, events, left, right, kBlock, transport);
            if (transport.playing)
                transport.position += static_cast<float>(kBlock * transport.tempo / (60.0 * kRate));
            HashBlock(hash, peak, left, right);
        }
    };
    auto note = [&](uint8_t key, bool on) { QueueNote(events, key, on); };

    render(5);
    note(48, true);
    render(120);
    note(48, false);
    // Long enough for the voice to end and rest.
    render(400);
    set("Env2_Sustain", 0.4f);
    set("Env2_Volume", 0.7f);
    render(60);
    // The mod wheel, then routes from it to the amplitude sustain and
    // envelope 1's volume, reach the waiting voice.
    set("VST3_CtrlModWheel", 0.5f);
    render(10);
    set("Modulations_Dst18_Src8_Amount", 0.7f);
    set("Modulations_Dst11_Src8_Amount", 0.3f);
    render(10);
    set("Func1_RateUnSynced", 0.03f);
    render(10);
    set("Func1_Enable", 1.0f);
    render(40);
    note(55, true);
    note(60, true);
    render(150);
    set("Func1_Enable", 0.0f);
    render(90);
    set("Func1_Enable", 1.0f);
    render(90);
    note(55, false);
    note(60, false);
    render(300);
    set("VST3_CtrlModWheel", 0.0f);
    render(20);
    set("Func1_Enable", 0.0f);
    transport.playing = true;
    render(80);
    note(64, true);
    render(70);
    transport.position = 1.0f;
    render(40);
    transport.tempo = 97.0f;
    set("Func1_Enable", 1.0f);
    render(60);
    note(64, false);
    transport.playing = false;
    render(300);
    return hash;
}

TEST(MorvProcessorReferenceRenderTest, RestingVoicesAndSwitchedOffFunctionsRenderAsTheReferenceToTheBit)
{
    const uint64_t expected = 0x5ab499cf3be40ca9ull;
    const LaneSet widest = ActiveLaneSet();
    dsp::SetSeedClockHook(&ReferenceRenderSeed);
    for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2})
    {
        if (!SelectLaneSet(set))
            continue;
        float peak = 0.0f;
        const uint64_t checksum = RenderRestsAndReturns(peak);
        EXPECT_GT(peak, 0.01f);
        EXPECT_EQ(checksum, expected)
            << (set == LaneSet::Avx2 ? " (AVX2)" : " (SSE2)") << std::hex << " 0x" << checksum;
    }
    dsp::SetSeedClockHook(nullptr);
    SelectLaneSet(widest);
}

} // namespace
} // namespace Brenvik::Processor
