#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/framework/SeedClock.h"
#include "engine/processor/MorvProcessor.h"
#include "engine/processor/MorvProcessorInputs.h"
#include "engine/testing/ParameterName.h"
#include "engine/testing/ProcessorBlock.h"
#include "engine/testing/ReferencePatch.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::Processor
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

uint32_t FixedSeedClock(dsp::SeedClock /*clock*/)
{
    return 0x2545F491u;
}

// A processor playing the reference patch with two notes held.
struct UnheardShapeRig
{
    explicit UnheardShapeRig(bool skipping)
    {
        processor->Modulations().skipUnheardShapes = skipping;
        processor->SetSampleRate(kRate, kBlock);
        processor->Reset(true);
        for (const auto& [id, value] : kReferencePatch)
            processor->SetParameter(id, value);
        for (const uint8_t note : {57, 64})
        {
            EventEntry& entry = events.entries[events.count++];
            entry = EventEntry{};
            entry.type = EventEntry::kMidiType;
            entry.message[0] = 0x90;
            entry.message[1] = note;
            entry.message[2] = 100;
        }
    }

    std::vector<ParamChange> Render(const BlockTransport& transport)
    {
        RenderProcessorBlock(*processor, events, left, right, kBlock, transport);
        uint64_t count = 0;
        const ParamChange* changes = processor->outputParams.Drain(count);
        return {changes, changes + count};
    }

    std::unique_ptr<MorvProcessor> processor = std::make_unique<MorvProcessor>();
    EventList events;
    std::vector<float> left;
    std::vector<float> right;
};

std::map<std::string, uint32_t> ParameterIds(MorvProcessor& processor)
{
    std::map<std::string, uint32_t> ids;
    for (uint32_t id = 0; id < MorvProcessor::kParameterCount; ++id)
        ids[dsp::testing::ParameterName(processor, id)] = id;
    return ids;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i]))
            return false;
    return true;
}

// A host write of a normalized value before a block.
struct Write
{
    uint32_t block;
    const char* name;
    float value;
};

// A processor that leaves the unheard vibrato and movement LFOs' shapes out
// plays beside one that renders them every block: every block's output, the
// values sent to the host and every value the editor can read stay the same
// bits, through each way an LFO becomes heard and unheard again.
TEST(MorvProcessorUnheardLFOTest, SkippingShapesSoundsAndReportsAsRenderingThem)
{
    dsp::SetSeedClockHook(FixedSeedClock);
    constexpr uint32_t kNever = 1000;
    struct Case
    {
        const char* name;
        std::vector<Write> writes;
        // The host's transport plays from block playFrom until stopAt; the
        // tempo changes at block tempoAt.
        uint32_t playFrom = kNever;
        uint32_t stopAt = kNever;
        uint32_t tempoAt = kNever;
    };
    // Writes land after a stretch of unheard blocks, so a route that opens
    // hears a value that was left out.
    const std::vector<Case> cases = {
        {"vibrato to oscillator 1",
         {{37, "Vibrato_Osc1", 1.0f}, {90, "Vibrato_Osc1", 0.0f}, {131, "Vibrato_Osc1", 1.0f}}},
        {"vibrato to oscillator 2 as a square", {{5, "Vibrato_Wave", 1.0f}, {41, "Vibrato_Osc2", 1.0f}}},
        {"vibrato through a matrix route",
         {{29, "Modulations_Dst9_Src9_Amount", 0.9f},
          {80, "Modulations_Dst9_Src9_Amount", 0.5f},
          {121, "Modulations_Dst9_Src9_Amount", 0.2f}}},
        {"vibrato in stereo, faded in",
         {{3, "Vibrato_Stereo", 1.0f},
          {3, "Vibrato_StereoSpread", 0.3f},
          {3, "Vibrato_Fade", 0.2f},
          {4, "Vibrato_Osc1", 0.0f},
          {60, "Vibrato_Osc1", 1.0f}}},
        {"movement to the left", {{33, "Movement_Amount_Left", 0.7f}, {95, "Movement_Amount_Left", 0.0f}}},
        {"movement to the right", {{47, "Movement_Amount_Right", 0.4f}}},
        {"movement to the filter",
         {{2, "Spread_Mode", 1.0f},
          {51, "Movement_Amount_Filter", 0.8f},
          {99, "Movement_Amount_Filter", 0.0f}}},
        {"a preset change",
         {{40, "Vibrato_Wave", 0.0f},
          {40, "Vibrato_Osc2", 1.0f},
          {40, "Movement_Amount_Left", 0.5f},
          {40, "LFOSpread_Waveform", 0.4f},
          {100, "Vibrato_Osc2", 0.0f},
          {100, "Movement_Amount_Left", 0.0f},
          {100, "Vibrato_Wave", 1.0f}}},
        {"host automation of a movement amount",
         {{20, "Movement_Amount_Right", 0.1f},
          {21, "Movement_Amount_Right", 0.2f},
          {22, "Movement_Amount_Right", 0.3f},
          {23, "Movement_Amount_Right", 0.0f},
          {70, "Vibrato_Osc1", 1.0f},
          {71, "Vibrato_Osc1", 0.0f}}},
        {"the transport and the tempo",
         {{5, "Vibrato_Fade", 0.3f},
          {5, "LFOSpread_Fade", 0.2f},
          {120, "Vibrato_Osc2", 1.0f},
          {130, "Movement_Amount_Left", 0.6f}},
         50,
         90,
         20},
    };
    constexpr uint32_t kBlocks = 160;
    for (const Case& c : cases)
    {
        UnheardShapeRig skipping(/*skipping=*/true);
        UnheardShapeRig full(/*skipping=*/false);
        const std::map<std::string, uint32_t> ids = ParameterIds(*full.processor);
        for (uint32_t block = 0; block < kBlocks; ++block)
        {
            for (const Write& write : c.writes)
            {
                if (write.block != block)
                    continue;
                ASSERT_EQ(ids.count(write.name), 1u) << write.name;
                skipping.processor->SetParameter(ids.at(write.name), write.value);
                full.processor->SetParameter(ids.at(write.name), write.value);
            }
            BlockTransport transport;
            transport.tempo = block >= c.tempoAt ? 97.0f : 120.0f;
            transport.playing = block >= c.playFrom && block < c.stopAt;
            transport.position = block >= c.playFrom
                                     ? static_cast<float>(std::min(block, c.stopAt) - c.playFrom) * 0.05f
                                     : 0.0f;
            const std::vector<ParamChange> sentSkipping = skipping.Render(transport);
            const std::vector<ParamChange> sentFull = full.Render(transport);
            ASSERT_TRUE(SameBits(skipping.left, full.left) && SameBits(skipping.right, full.right))
                << c.name << ", block " << block;
            ASSERT_EQ(sentSkipping.size(), sentFull.size()) << c.name << ", block " << block;
            for (size_t i = 0; i < sentFull.size(); ++i)
                ASSERT_TRUE(sentSkipping[i].id == sentFull[i].id &&
                            std::bit_cast<uint32_t>(sentSkipping[i].value) ==
                                std::bit_cast<uint32_t>(sentFull[i].value))
                    << c.name << ", block " << block << ", sent " << sentFull[i].id;
            // Read now and then, so values left pending for several blocks
            // are read too.
            if (block % 9 != 8)
                continue;
            for (uint32_t id = 0; id < MorvProcessor::kParameterCount; ++id)
                ASSERT_EQ(std::bit_cast<uint32_t>(skipping.processor->GetParameter(id)),
                          std::bit_cast<uint32_t>(full.processor->GetParameter(id)))
                    << c.name << ", block " << block << ", "
                    << dsp::testing::ParameterName(*full.processor, id);
        }
    }
    dsp::SetSeedClockHook(nullptr);
}

} // namespace
} // namespace Brenvik::Processor
