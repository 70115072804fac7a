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
            Send(0x90, note, 100);
    }

    void Send(uint8_t status, uint8_t data1, uint8_t data2)
    {
        EventEntry& entry = events.entries[events.count++];
        entry = EventEntry{};
        entry.type = EventEntry::kMidiType;
        entry.message[0] = status;
        entry.message[1] = data1;
        entry.message[2] = data2;
    }

    std::vector<ParamChange> Render(const BlockTransport& transport, uint32_t frames = kBlock)
    {
        RenderProcessorBlock(*processor, events, left, right, frames, transport);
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

constexpr uint32_t kNever = 1000;

// A message sent to the processor before a block.
struct Message
{
    uint32_t block;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// What the host does over a case's blocks.
struct HostCase
{
    const char* name;
    std::vector<Write> writes;
    // The host's transport plays from block playFrom until stopAt; the
    // tempo changes at block tempoAt.
    uint32_t playFrom = kNever;
    uint32_t stopAt = kNever;
    uint32_t tempoAt = kNever;
    std::vector<Message> messages = {};
    // Blocks the host renders at a third of the usual length.
    std::vector<uint32_t> shortBlocks = {};
};

// Plays c on both rigs: every block's output, the values sent to the host
// and, now and then, every value the editor can read are the same bits.
void ExpectSameBlocks(UnheardShapeRig& skipping, UnheardShapeRig& full, const HostCase& c)
{
    constexpr uint32_t kBlocks = 160;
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
        for (const Message& message : c.messages)
        {
            if (message.block != block)
                continue;
            skipping.Send(message.status, message.data1, message.data2);
            full.Send(message.status, message.data1, message.data2);
        }
        BlockTransport transport;
        transport.tempo = block >= c.tempoAt ? 97.0f : 120.0f;
        transport.playing = block >= c.playFrom && block < c.stopAt;
        transport.position =
            block >= c.playFrom ? static_cast<float>(std::min(block, c.stopAt) - c.playFrom) * 0.05f : 0.0f;
        const bool isShort =
            std::find(c.shortBlocks.begin(), c.shortBlocks.end(), block) != c.shortBlocks.end();
        const uint32_t frames = isShort ? kBlock / 3 : kBlock;
        const std::vector<ParamChange> sentSkipping = skipping.Render(transport, frames);
        const std::vector<ParamChange> sentFull = full.Render(transport, frames);
        ASSERT_TRUE(SameBits(skipping.left, full.left) && SameBits(skipping.right, full.right))
            << c.name << ", block " << block;
        ASSERT_EQ(sentSkipping.size(), sentFull.size()) << c.name << ", block " << block;
        for (size_t i = 0; i < sentFull.size(); ++i)
            ASSERT_TRUE(sentSkipping[i].id == sentFull[i].id &&
                        std::bit_cast<uint32_t>(sentSkipping[i].value) ==
                            std::bit_cast<uint32_t>(sentFull[i].value))
                << c.name << ", block " << block << ", sent " << sentFull[i].id;
        // Read now and then, so values left pending for several blocks are
        // read too.
        if (block % 9 != 8)
            continue;
        for (uint32_t id = 0; id < MorvProcessor::kParameterCount; ++id)
            ASSERT_EQ(std::bit_cast<uint32_t>(skipping.processor->GetParameter(id)),
                      std::bit_cast<uint32_t>(full.processor->GetParameter(id)))
                << c.name << ", block " << block << ", " << dsp::testing::ParameterName(*full.processor, id);
    }
}

// A processor that leaves the unheard vibrato and movement LFOs' shapes out
// plays beside one that renders them every block: every block's output, the
// values sent to the host and every value the editor can read stay the same
// bits, through each way an LFO becomes heard and unheard again.
TEST(MorvProcessorUnheardLFOTest, SkippingShapesSoundsAndReportsAsRenderingThem)
{
    dsp::SetSeedClockHook(FixedSeedClock);
    // Writes land after a stretch of unheard blocks, so a route that opens
    // hears a value that was left out.
    const std::vector<HostCase> cases = {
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
    for (const HostCase& c : cases)
    {
        UnheardShapeRig skipping(/*skipping=*/true);
        UnheardShapeRig full(/*skipping=*/false);
        ExpectSameBlocks(skipping, full, c);
    }
    dsp::SetSeedClockHook(nullptr);
}

// A processor that counts the blocks every voice's resting functions share
// once plays beside one that asks each voice every block, through each way
// a function wakes.
TEST(MorvProcessorUnheardLFOTest, FunctionsRestingTogetherSoundAndReportAsAskedEachBlock)
{
    dsp::SetSeedClockHook(FixedSeedClock);
    // Function 1 reaches the oscillators' pitch once it is switched on.
    const Write routed = {0, "Modulations_Dst9_Src1_Amount", 0.9f};
    const std::vector<HostCase> cases = {
        {"a function switched on and off",
         {routed, {30, "Func1_Enable", 1.0f}, {70, "Func1_Enable", 0.0f}, {120, "Func1_Enable", 1.0f}}},
        {"note off, note on and a retrigger",
         {routed, {2, "Func1_KeyTrig", 1.0f}, {90, "Func1_Enable", 1.0f}},
         kNever,
         kNever,
         kNever,
         {{40, 0x80, 57, 0},
          {41, 0x80, 64, 0},
          {60, 0x90, 60, 100},
          {100, 0x90, 67, 90},
          {130, 0x80, 60, 0}}},
        {"a loop", {routed, {20, "Func2_Loop", 1.0f}, {50, "Func2_Enable", 1.0f}, {110, "Func2_Loop", 0.0f}}},
        {"sync with the transport and the tempo",
         {routed, {5, "Func1_MidiSync", 1.0f}, {70, "Func1_Enable", 1.0f}},
         40,
         110,
         25},
        {"a control change and the wheel",
         {routed},
         kNever,
         kNever,
         kNever,
         {{30, 0xB0, 1, 90}, {31, 0xB0, 1, 20}, {80, 0xE0, 0, 90}, {81, 0xB0, 64, 127}, {120, 0xB0, 64, 0}}},
        {"host automation",
         {routed,
          {20, "Func3_RealAmount", 0.1f},
          {21, "Func3_RealAmount", 0.4f},
          {22, "Func3_RealAmount", 0.7f},
          {60, "Func3_Enable", 1.0f},
          {61, "Func3_RealAmount", 0.2f},
          {90, "Func3_Enable", 0.0f}}},
        {"a preset change",
         {routed,
          {50, "Func1_Enable", 1.0f},
          {50, "Func1_Loop", 1.0f},
          {50, "Func4_Enable", 1.0f},
          {50, "Func4_KeyTrig", 1.0f},
          {100, "Func1_Enable", 0.0f},
          {100, "Func4_Enable", 0.0f},
          {100, "Func2_RateUnSynced", 0.3f}}},
        // Voices let in rest from their first block; their own function 1
        // is heard from the notes they then play.
        {"voices count changes",
         {routed,
          {0, "Func1_KeyTrig", 0.0f},
          {20, "Polyphony", 0.0f},
          {60, "Polyphony", 1.0f},
          {100, "Func1_Poly", 1.0f},
          {100, "Func1_Loop", 1.0f},
          {101, "Func1_Enable", 1.0f},
          {140, "Polyphony", 0.3f}},
         kNever,
         kNever,
         kNever,
         {{102, 0x90, 48, 100}, {103, 0x90, 50, 100}, {104, 0x90, 52, 100}, {105, 0x90, 53, 100}}},
    };
    for (const HostCase& c : cases)
    {
        UnheardShapeRig skipping(/*skipping=*/true);
        UnheardShapeRig full(/*skipping=*/true);
        full.processor->restFunctionsTogether = false;
        ExpectSameBlocks(skipping, full, c);
    }
    dsp::SetSeedClockHook(nullptr);
}

// A processor that counts the blocks every silent voice's resting envelopes
// share once plays beside one that asks each voice every block, through
// each way an envelope wakes.
TEST(MorvProcessorUnheardLFOTest, EnvelopesRestingTogetherSoundAndReportAsAskedEachBlock)
{
    dsp::SetSeedClockHook(FixedSeedClock);
    {
        // Once the notes hold, every voice's envelopes rest together.
        UnheardShapeRig rig(/*skipping=*/true);
        rig.processor->SetParameter(ParameterIds(*rig.processor).at("Polyphony"), 1.0f);
        for (uint32_t block = 0; block < 12; ++block)
            rig.Render(BlockTransport{});
        EXPECT_EQ(rig.processor->soundingVoices.size(), 2u);
        EXPECT_GT(rig.processor->enabledVoices.size(), 2u);
        EXPECT_TRUE(rig.processor->envelopesRest.resting);
        EXPECT_EQ(rig.processor->envelopesRestAwakeCount, 0u);
    }
    // Envelope 1 reaches the oscillators' pitch: a held value left standing
    // by a rest is heard.
    const Write routed = {0, "Modulations_Dst9_Src10_Amount", 0.9f};
    // Every voice plays, so that notes sound side by side and silent voices
    // rest beside them.
    const Write polyphonic = {0, "Polyphony", 1.0f};
    const std::vector<HostCase> cases = {
        {"notes end and start again",
         {routed, polyphonic},
         kNever,
         kNever,
         kNever,
         {{10, 0x80, 57, 0}, {11, 0x80, 64, 0}, {70, 0x90, 60, 100}, {71, 0x90, 62, 90}, {120, 0x80, 60, 0}}},
        {"envelope controls move while voices rest",
         {routed,
          polyphonic,
          {40, "Env2_Sustain", 0.3f},
          {41, "Env2_Release", 0.8f},
          {80, "Env1_Attack", 0.4f},
          {100, "Env2_Volume", 0.3f},
          {101, "Env1_Volume", 0.6f},
          {110, "Env1_Sustain", 0.5f},
          {130, "Env2_Sustain", 0.9f}}},
        // Envelope 2's sustain is modulated by the vibrato, then not.
        {"an envelope input modulated and let go",
         {polyphonic,
          {40, "Modulations_Dst18_Src9_Amount", 0.1f},
          {90, "Modulations_Dst18_Src9_Amount", 0.5f}},
         kNever,
         kNever,
         kNever,
         {{100, 0x90, 60, 100}}},
        {"voices count changes",
         {{20, "Polyphony", 0.0f}, {60, "Polyphony", 1.0f}, {140, "Polyphony", 0.3f}},
         kNever,
         kNever,
         kNever,
         {{102, 0x90, 48, 100}, {103, 0x90, 50, 100}, {104, 0x90, 52, 100}, {105, 0x90, 53, 100}}},
        {"dispersion reseeded",
         {polyphonic,
          {30, "Envelope1_Dispersion_Seed", 0.3f},
          {31, "Envelope2_Dispersion_Seed", 0.6f},
          {50, "Env_DispersionAmount", 0.5f}},
         kNever,
         kNever,
         kNever,
         {{60, 0x90, 60, 100}}},
        {"the sustain pedal and a retrigger",
         {polyphonic, {5, "EnvRetrigMode", 1.0f}},
         kNever,
         kNever,
         kNever,
         {{20, 0xB0, 64, 127}, {30, 0x80, 57, 0}, {60, 0x90, 57, 80}, {80, 0xB0, 64, 0}, {110, 0x80, 64, 0}}},
        // A note that holds through short blocks: the values its envelopes
        // hold were written at the short length.
        {"host blocks of another length",
         {routed, polyphonic},
         kNever,
         kNever,
         kNever,
         {{60, 0x90, 60, 100}, {120, 0x80, 57, 0}},
         {30, 31, 32, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 130}},
    };
    for (const HostCase& c : cases)
    {
        UnheardShapeRig skipping(/*skipping=*/true);
        UnheardShapeRig full(/*skipping=*/true);
        full.processor->restEnvelopesTogether = false;
        ExpectSameBlocks(skipping, full, c);
    }
    dsp::SetSeedClockHook(nullptr);
}

// A processor that writes the mix in place, from its first voice and
// through a dry rack, plays beside one that clears the mix and copies it
// through the rack, through each change that reaches the mix or the rack.
TEST(MorvProcessorMixInPlaceTest, MixWrittenInPlaceSoundsAsClearedAndCopied)
{
    dsp::SetSeedClockHook(FixedSeedClock);
    const Write rackOff = {0, "FX_Enable", 0.0f};
    const std::vector<HostCase> cases = {
        {"a delay's rack turned on and off again, in short blocks too",
         {rackOff,
          {0, "FX2_ModuleType", 0.222222f},
          {0, "FX2_Delay_Wet", 0.3f},
          {20, "FX_Enable", 1.0f},
          {70, "FX_Enable", 0.0f},
          {110, "FX_Enable", 1.0f}},
         kNever,
         kNever,
         kNever,
         {},
         {19, 20, 21, 69, 70, 71}},
        {"pans and the spread amount",
         {rackOff,
          {10, "Pan_Voice1", 0.1f},
          {10, "Pan_Voice2", 0.9f},
          {30, "Spread_Global_Amount", 1.0f},
          {80, "Spread_Global_Amount", 0.3f}}},
        {"the stereo spread and back",
         {rackOff, {20, "Spread_Mode", 1.0f}, {40, "Spread_Global_Amount", 0.8f}, {90, "Spread_Mode", 0.0f}}},
        {"the master volume moving",
         {rackOff, {15, "Master_Volume", 0.3f}, {16, "Master_Volume", 0.6f}, {60, "Master_Volume", 0.0f}}},
        {"every note ended, then a new one",
         {rackOff, {0, "Env2_Release", 0.0f}},
         kNever,
         kNever,
         kNever,
         {{10, 0x80, 57, 0}, {10, 0x80, 64, 0}, {120, 0x90, 60, 90}}},
    };
    for (const HostCase& c : cases)
    {
        UnheardShapeRig inPlace(/*skipping=*/true);
        UnheardShapeRig full(/*skipping=*/true);
        full.processor->mixInPlace = false;
        ExpectSameBlocks(inPlace, full, c);
    }
    dsp::SetSeedClockHook(nullptr);
}

} // namespace
} // namespace Brenvik::Processor
