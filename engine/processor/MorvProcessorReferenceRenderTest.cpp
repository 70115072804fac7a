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
    {"Osc_Saw1", 1.0f},     {"Osc_Saw2", 1.0f},      {"Osc_Level1", 0.8f},   {"Osc_Level2", 0.6f},
    {"Osc2_Detune", 0.52f}, {"Filter_Freq", 0.6f},   {"Filter_Res", 0.2f},   {"Env2_Attack", 0.1f},
    {"Env2_Decay", 0.4f},   {"Env2_Sustain", 0.7f},  {"Env2_Release", 0.45f}, {"Master_Volume", 0.9f},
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

// Plays the renderer's chord16 (four octaves of a major seventh chord from
// C2) for a quarter second and a tenth of its release, and hashes the output.
uint64_t RenderReferenceChord(const ReferenceSettings& extra, float& peak)
{
    auto processor = std::make_unique<MorvProcessor>();
    processor->SetSampleRate(kRate, kBlock);
    processor->Reset(true);
    std::map<std::string, uint32_t> ids;
    for (uint32_t id = 0; id < MorvProcessor::kParameterCount; ++id)
        ids[dsp::testing::ParameterName(*processor, id)] = id;
    for (const ReferenceSettings* settings : {&kReferenceVoice, &extra})
        for (const auto& [name, value] : *settings)
        {
            const auto found = ids.find(name);
            EXPECT_NE(found, ids.end()) << name;
            if (found != ids.end())
                processor->SetParameter(found->second, value);
        }

    EventList events;
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    uint64_t hash = 0xCBF29CE484222325ull;
    auto render = [&](uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            RenderProcessorBlock(*processor, events, left, right, kBlock);
            for (uint32_t i = 0; i < kBlock; ++i)
                peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
            hash = ReferenceChecksum(hash, left);
            hash = ReferenceChecksum(hash, right);
        }
    };
    auto chord = [&](bool on)
    {
        const uint8_t intervals[4] = {0, 4, 7, 11};
        for (uint8_t octave = 0; octave < 4; ++octave)
            for (const uint8_t interval : intervals)
            {
                EventEntry& entry = events.entries[events.count++];
                entry = EventEntry{};
                entry.type = EventEntry::kMidiType;
                entry.message[0] = on ? 0x90 : 0x80;
                entry.message[1] = static_cast<uint8_t>(36 + 12 * octave + interval);
                entry.message[2] = on ? 100 : 0;
            }
    };
    render(5);
    chord(true);
    render(250);
    chord(false);
    render(100);
    return hash;
}

// The voice loops are reworked for speed only: every lane set renders the
// benchmark patches to the bit as the engine did before.
TEST(MorvProcessorReferenceRenderTest, BenchmarkChordsRenderAsTheReferenceToTheBit)
{
    const ReferenceCase cases[] = {
        {"EffectsOff", {{"FX_Enable", 0.0f}}, 0x3e7123cd6195daddull},
        {"RackOn",
         {{"FX_Enable", 1.0f},
          {"FX1_ModuleType", 0.333333f},
          {"FX1_Chorus_DryWet", 0.5f},
          {"FX2_ModuleType", 0.222222f},
          {"FX2_Delay_Wet", 0.3f},
          {"FX3_ModuleType", 0.111111f},
          {"FX3_Dattorro_Wet", 0.3f}},
         0xa87e779edc66afbbull},
        {"Unison", {{"FX_Enable", 0.0f}, {"UnisonOn", 1.0f}, {"UnisonNb", 0.142857f}}, 0x21eff2955d0dc4e5ull},
    };
    const LaneSet widest = ActiveLaneSet();
    dsp::SetSeedClockHook(&ReferenceRenderSeed);
    for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2})
    {
        if (!SelectLaneSet(set))
            continue;
        for (const ReferenceCase& c : cases)
        {
            float peak = 0.0f;
            const uint64_t checksum = RenderReferenceChord(c.extra, peak);
            EXPECT_GT(peak, 0.01f) << c.name;
            EXPECT_EQ(checksum, c.checksum)
                << c.name << (set == LaneSet::Avx2 ? " (AVX2)" : " (SSE2)") << std::hex << " 0x" << checksum;
        }
    }
    dsp::SetSeedClockHook(nullptr);
    SelectLaneSet(widest);
}

} // namespace
} // namespace Brenvik::Processor
