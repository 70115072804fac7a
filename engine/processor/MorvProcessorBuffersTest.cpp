/*
 * Checks that preparing the processor lays out and wires its buffers as the voice graph needs, and
 * that rendering and panic keep the smoothers and voices in step with the parameters. The layout
 * and wiring tests compare addresses, not samples, and one test then pushes a real voice through
 * the wired modules to show that sound comes out at the end. The remaining tests set parameters,
 * render or panic, and read the processor's public state directly. Preparation through
 * SetSampleRate comes first in each test, since the tables are filled there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/processor/MorvProcessor.h"

namespace Brenvik::Processor
{
namespace
{

class MorvProcessorBuffersTest : public ::testing::Test
{
protected:
    std::unique_ptr<MorvProcessor> processor = std::make_unique<MorvProcessor>();

    ModulationMatrix& Matrix() { return processor->Modulations().Matrix(); }
    // These helpers ask the matrix for addresses the same way the wiring does, so a test can
    // compare pointers without knowing where the matrix keeps its buffers.
    float* VoiceDestination(uint32_t v, uint32_t d)
    {
        return Matrix().GetVoiceDestinationBuffer(v, d).second;
    }
    float* VoiceSource(uint32_t v, uint32_t s) { return Matrix().GetVoiceSourceBuffer(v, s).second; }
    float* GlobalDestination(uint32_t d) { return Matrix().GetDestinationBuffer(d).second; }
    float* Cell(uint32_t row, uint32_t v) { return &processor->Modulations().voiceModulation[row][v]; }
    // A block of 48 frames at 120 BPM into blockLeft and blockRight.
    dsp::ProcessContext Block48()
    {
        dsp::ProcessContext block;
        block.frameCount = 48;
        // The context is returned by value but points at the fixture's own vectors, so it stays
        // usable as long as the fixture lives.
        block.outputs = blockOutputs;
        block.outputCount = 2;
        block.tempo = 120.0f;
        return block;
    }

    std::vector<float> blockLeft = std::vector<float>(48);
    std::vector<float> blockRight = std::vector<float>(48);
    // Members are initialised in the order they are declared, so this must stay below the two
    // vectors whose data it takes.
    float* blockOutputs[2] = {blockLeft.data(), blockRight.data()};
};

TEST_F(MorvProcessorBuffersTest, WorkAreaHoldsOneAlignedBufferOfWholeGroupsEach)
{
    // Block size 5 gives buffers of 8 floats.
    processor->SetSampleRate(48000.0f, 5);
    MorvProcessor& p = *processor;
    EXPECT_EQ(p.bufferLength, 8u);
    ASSERT_EQ(p.workArea.size(), 154u * 8u);
    // Sixteen bytes are four floats. As each buffer is a whole number of such groups, an aligned
    // start aligns all the buffers after it too.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p.workArea.data()) % 16, 0u);
    EXPECT_FLOAT_EQ(p.sampleRate, 48000.0f);
    EXPECT_EQ(p.blockCounter, 0u);

    float* base = p.workArea.data();
    // The order here is the expected order in memory and has to match the list in PrepareBuffers.
    // The amplitude envelope is set 4, so its voice 3 starts at (16 * 4 + 3) * 8 = 536.
    const MorvProcessor::VoiceBuffers* sets[] = {&p.oscOut0,    &p.oscOut1,    &p.oscOut2,
                                                 &p.filterOut0, &p.ampEnv,     &p.oscOut3,
                                                 &p.oscOut4,    &p.filterOut1, &p.env1Out};
    for (uint32_t s = 0; s < 9; ++s)
    {
        for (uint32_t v = 0; v < 16; ++v)
            EXPECT_EQ((*sets[s])[v], base + (16 * s + v) * 8) << s << " " << v;
    }
    // The single buffers follow the 9 * 16 = 144 voice buffers; mixL, fourth in the list, starts
    // at 147 * 8 = 1176.
    float* singles[] = {p.outL,      p.outR,          p.masterGainRamp, p.mixL,          p.mixR,
                        p.widthRamp, p.crossfadeRamp, p.spreadWork[0],  p.spreadWork[1], p.spreadWork[2]};
    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_EQ(singles[k], base + (144 + k) * 8) << k;

    // A larger block moves everything; a smaller one gives storage back.
    processor->SetSampleRate(48000.0f, 64);
    // The pointers saved in base and singles belong to the old layout from here on; only members
    // read afresh may be compared.
    EXPECT_EQ(p.workArea.size(), 154u * 64u);
    EXPECT_EQ(p.outL, p.workArea.data() + 144 * 64);
    processor->SetSampleRate(48000.0f, 4);
    // Capacity is checked instead of size because a plain vector resize would shrink the size and
    // keep the storage.
    EXPECT_EQ(p.workArea.capacity(), 154u * 4u);
}

TEST_F(MorvProcessorBuffersTest, VoiceModulesAreWiredAsTheVoiceGraph)
{
    processor->SetSampleRate(44100.0f, 44);
    MorvProcessor& p = *processor;
    ModulationManager& m = p.Modulations();
    // First, middle and last voice: a wrong row stride would still look right for voice 0 but not
    // for the others.
    for (uint32_t v : {0u, 7u, 15u})
    {
        // The position in this list is the input number. The two nulls at the end are inputs 19
        // and 20, which the wiring leaves unconnected.
        const std::vector<float*> osc = {
            Cell(0, v),
            Cell(2, v),
            Cell(4, v),
            Cell(6, v),
            p.env1Out[v],
            GlobalDestination(1),
            VoiceDestination(v, 2),
            VoiceDestination(v, 5),
            VoiceDestination(v, 11),
            VoiceDestination(v, 12),
            VoiceDestination(v, 13),
            GlobalDestination(30),
            Cell(1, v),
            Cell(3, v),
            Cell(5, v),
            Cell(7, v),
            VoiceDestination(v, 32),
            &m.spreadLeft,
            &m.spreadRight,
            nullptr,
            nullptr,
        };
        float** row = p.oscWiring.InputRow(v);
        // Copying the row into a vector compares all 21 pointers at once and prints the whole row
        // on failure.
        EXPECT_EQ(std::vector<float*>(row, row + 21), osc) << v;
        row = p.oscWiring.OutputRow(v);
        EXPECT_EQ(
            std::vector<float*>(row, row + 5),
            (std::vector<float*>{p.oscOut0[v], p.oscOut1[v], p.oscOut2[v], p.oscOut3[v], p.oscOut4[v]}));

        // Inputs 10 to 12 stay null. The five oscillator outputs are not adjacent here: the first
        // two are inputs 0 and 1, the other three inputs 5 to 7.
        const std::vector<float*> filter = {
            p.oscOut0[v], p.oscOut1[v], Cell(8, v), VoiceDestination(v, 9),  p.env1Out[v], p.oscOut2[v],
            p.oscOut3[v], p.oscOut4[v], Cell(9, v), VoiceDestination(v, 33), nullptr,      nullptr,
            nullptr,
        };
        row = p.filterWiring.InputRow(v);
        EXPECT_EQ(std::vector<float*>(row, row + 13), filter) << v;
        row = p.filterWiring.OutputRow(v);
        EXPECT_EQ(std::vector<float*>(row, row + 2), (std::vector<float*>{p.filterOut0[v], p.filterOut1[v]}));

        std::vector<float*> envelope;
        for (uint32_t d : {14, 10, 19, 20, 21, 22, 15, 16, 17, 18})
            envelope.push_back(VoiceDestination(v, d));
        row = p.envelopeWiring.InputRow(v);
        EXPECT_EQ(std::vector<float*>(row, row + 10), envelope) << v;
        row = p.envelopeWiring.OutputRow(v);
        EXPECT_EQ(std::vector<float*>(row, row + 3),
                  (std::vector<float*>{p.env1Out[v], p.ampEnv[v], VoiceSource(v, 9)}));

        std::vector<float*> function;
        // The wiring takes these numbers from a table defined elsewhere; writing them out again
        // makes a change to that table show up here.
        for (uint32_t d : {39, 40, 41, 42, 35, 36, 37, 38})
            function.push_back(VoiceDestination(v, d));
        row = p.functionWiring.InputRow(v);
        EXPECT_EQ(std::vector<float*>(row, row + 8), function) << v;
        row = p.functionWiring.OutputRow(v);
        EXPECT_EQ(std::vector<float*>(row, row + 4),
                  (std::vector<float*>{VoiceSource(v, 0), VoiceSource(v, 1), VoiceSource(v, 2),
                                       VoiceSource(v, 3)}));

        // One list serves both directions because the killer works in place: its inputs and
        // outputs must be the same two filter buffers.
        const std::vector<float*> killer = {p.filterOut0[v], p.filterOut1[v]};
        EXPECT_EQ(std::vector<float*>(p.killerWiring.InputRow(v), p.killerWiring.InputRow(v) + 2), killer);
        EXPECT_EQ(std::vector<float*>(p.killerWiring.OutputRow(v), p.killerWiring.OutputRow(v) + 2), killer);
    }
    EXPECT_EQ(p.arpInputs[0], GlobalDestination(24));
    EXPECT_EQ(p.arpInputs[1], nullptr);
    EXPECT_EQ(p.vcaLeftInputs[0], p.mixL);
    EXPECT_EQ(p.vcaLeftInputs[1], &m.volumeModulation[0]);
    EXPECT_EQ(p.vcaLeftOutputs[0], p.outL);
    EXPECT_EQ(p.vcaRightInputs[0], p.mixR);
    EXPECT_EQ(p.vcaRightInputs[1], &m.volumeModulation[1]);
    EXPECT_EQ(p.vcaRightOutputs[0], p.outR);
    EXPECT_EQ(std::vector<float*>(p.fxInputs.begin(), p.fxInputs.end()),
              (std::vector<float*>{p.outL, p.outR, GlobalDestination(43), GlobalDestination(44),
                                   GlobalDestination(45), GlobalDestination(46), GlobalDestination(47),
                                   GlobalDestination(48)}));

    // The tables fit the cloners: the whole table is one cloner context.
    EXPECT_EQ(p.OscModule().inputCount, p.oscWiring.inputs.size());
    // For sixteen voices that is 16 * 21 = 336 oscillator inputs and 16 * 5 = 80 outputs. If the
    // counts differed, a clone's row would begin at the wrong place for voices after the first.
    EXPECT_EQ(p.OscModule().outputCount, p.oscWiring.outputs.size());
    EXPECT_EQ(p.FilterModule().inputCount, p.filterWiring.inputs.size());
    EXPECT_EQ(p.FilterModule().outputCount, p.filterWiring.outputs.size());
    // The envelope, function and killer tables have their widths written as plain numbers in the
    // processor, so a module that gains an input or output is noticed here.
    EXPECT_EQ(p.EnvelopesModule().inputCount, p.envelopeWiring.inputs.size());
    EXPECT_EQ(p.EnvelopesModule().outputCount, p.envelopeWiring.outputs.size());
    EXPECT_EQ(p.FunctionsModule().inputCount, p.functionWiring.inputs.size());
    EXPECT_EQ(p.FunctionsModule().outputCount, p.functionWiring.outputs.size());
    EXPECT_EQ(p.VoiceKillerModule().inputCount, p.killerWiring.inputs.size());
    EXPECT_EQ(p.VoiceKillerModule().outputCount, p.killerWiring.outputs.size());
}

// One voice through its modules on its rows, then the VCAs and the rack:
// every buffer a module touches is one the wiring handed out.
TEST_F(MorvProcessorBuffersTest, OneVoiceRunsThroughTheWiredGraph)
{
    processor->SetSampleRate(48000.0f, 48);
    MorvProcessor& p = *processor;
    p.SetParameter(5, 1.0f);  // "Saw1"
    p.SetParameter(9, 1.0f);  // "Level1"
    p.SetParameter(2, 0.5f);  // "Freq1"
    p.SetParameter(15, 0.5f); // "MasterTune"
    p.SetParameter(36, 1.0f); // filter open
    p.SetParameter(73, 1.0f); // amplitude envelope sustain
    p.SetParameter(55, 1.0f);
    p.SetParameter(2340, 1.0f); // rack on, every slot passing through
    // The gates are opened directly, without a note-on, and on all sixteen clones although only
    // one is run. A silent neighbour at the end therefore means it was not processed, not that its
    // gate was closed.
    for (uint32_t k = 0; k < 16; ++k)
    {
        p.EnvelopesModule().Clone(k).Child<0>().SetParameter(LoudnessEnvelope::kGateIn, 1.0f);
        p.EnvelopesModule().Clone(k).Child<1>().SetParameter(LoudnessEnvelope::kGateIn, 1.0f);
    }

    dsp::ProcessContext block;
    block.frameCount = 48;
    // The context spans the whole table, not one row; the cloner finds the row from the voice
    // number. The parameter is generic because each module's wiring is a type of its own.
    auto voiceContext = [&block](auto& wiring)
    {
        dsp::ProcessContext context = block;
        context.inputs = wiring.inputs.data();
        context.outputs = wiring.outputs.data();
        context.inputCount = static_cast<uint32_t>(wiring.inputs.size());
        context.outputCount = static_cast<uint32_t>(wiring.outputs.size());
        return context;
    };
    const uint32_t voice = 3;
    float peak = 0.0f;
    // Twenty blocks of 48 samples are 960 samples, 20 ms at 48 kHz, which gives the envelopes time
    // to rise.
    for (int b = 0; b < 20; ++b)
    {
        // The order follows the data: functions and envelopes write matrix sources, the
        // modulations turn them into destinations and cells, the oscillators read those, the
        // filter reads the oscillators, and the killer fades the filter's output.
        EXPECT_TRUE(p.FunctionsModule().ProcessClone(voice, voiceContext(p.functionWiring)));
        EXPECT_TRUE(p.EnvelopesModule().ProcessClone(voice, voiceContext(p.envelopeWiring)));
        dsp::ProcessSubModule(p.Modulations(), block);
        EXPECT_TRUE(p.OscModule().ProcessClone(voice, voiceContext(p.oscWiring)));
        EXPECT_TRUE(p.FilterModule().ProcessClone(voice, voiceContext(p.filterWiring)));
        EXPECT_TRUE(p.VoiceKillerModule().ProcessClone(voice, voiceContext(p.killerWiring)));
        for (uint32_t i = 0; i < 48; ++i)
        {
            // With a single voice the mix is an assignment; several voices would have to be added
            // up. The amplitude envelope is applied here, after the killer.
            p.mixL[i] = p.ampEnv[voice][i] * p.filterOut0[voice][i];
            p.mixR[i] = p.ampEnv[voice][i] * p.filterOut1[voice][i];
        }
        dsp::ProcessContext vca = block;
        vca.inputs = p.vcaLeftInputs.data();
        vca.outputs = p.vcaLeftOutputs.data();
        vca.inputCount = 2;
        vca.outputCount = 1;
        dsp::ProcessSubModule(p.VCALeft(), vca);
        // Only the pointers change for the right side; the counts of two inputs and one output
        // carry over.
        vca.inputs = p.vcaRightInputs.data();
        vca.outputs = p.vcaRightOutputs.data();
        dsp::ProcessSubModule(p.VCARight(), vca);

        // Fresh zeroed vectors for each block, separate from outL and outR, so a non-zero sample
        // in them can only have been written by the rack.
        std::vector<float> left(48), right(48);
        float* outputs[2] = {left.data(), right.data()};
        dsp::ProcessContext rack = block;
        rack.inputs = p.fxInputs.data();
        rack.inputCount = 8;
        rack.outputs = outputs;
        rack.outputCount = 2;
        EXPECT_TRUE(dsp::ProcessSubModule(p.FX(), rack));
        for (uint32_t i = 0; i < 48; ++i)
        {
            // This must come before the peak is updated: std::max(peak, NaN) returns peak, so a
            // NaN would otherwise go unnoticed.
            ASSERT_TRUE(std::isfinite(left[i]));
            peak = std::max(peak, std::abs(left[i]));
        }
    }
    EXPECT_GT(peak, 0.0f) << "the saw reached the rack's output";
    // The voice stayed on its own rows.
    for (uint32_t other : {2u, 4u})
    {
        // Voices 2 and 4 have the rows on either side of voice 3, where a row index off by one
        // would leave its traces.
        for (const MorvProcessor::VoiceBuffers* set : {&p.oscOut0, &p.filterOut0, &p.ampEnv, &p.env1Out})
            EXPECT_TRUE(std::all_of((*set)[other], (*set)[other] + 48, [](float x) { return x == 0.0f; }))
                << other;
    }
}

// Every block's glides take the time the portamento control maps to, also
// when the control returns to a value it had before, and only as long as
// it stays.
TEST_F(MorvProcessorBuffersTest, GlidesFollowThePortamentoTimeBlockByBlock)
{
    processor->SetSampleRate(48000.0f, 48);
    MorvProcessor& p = *processor;
    for (uint32_t k = 0; k < 8; ++k)
        p.SetParameter(2469 + k, 1.0f); // every voice enabled
    const dsp::ProcessContext block = Block48();
    // The sequence holds 0.4 for two blocks, leaves it and comes back. A glide time remembered
    // from the last control must survive the repeat, be replaced at 0.9 and be worked out again on
    // the return.
    const float controls[] = {0.0f, 0.4f, 0.4f, 0.9f, 0.4f, 1.0f, 0.0f};
    for (const float control : controls)
    {
        p.SetParameter(MorvProcessor::kPortamentoId, control);
        ASSERT_TRUE(p.RenderBlock(block));
        // The lower bound keeps the ramp time above zero even when the control maps to zero.
        const float expected =
            std::max(p.ProcessorParam(MorvProcessor::kPortamentoId).ToValue(control), 1e-12f);
        // Only enabled voices are compared, which is why the test switches voices on first.
        for (uint32_t v : p.enabledVoices)
            EXPECT_EQ(p.glideSmoothers[v].rampTime, expected) << control << " voice " << v;
    }
}

// Every block's volume target follows the master volume, also when it
// returns to a value it had before.
TEST_F(MorvProcessorBuffersTest, TheVolumeFollowsTheMasterVolumeBlockByBlock)
{
    processor->SetSampleRate(48000.0f, 48);
    MorvProcessor& p = *processor;
    const dsp::ProcessContext block = Block48();
    // As with the glides, one value is held, left and returned to, so that a gain kept for the
    // wrong decibels would show up.
    const float decibels[] = {-12.0f, -12.0f, 0.0f, -12.0f, -60.0f, 0.0f};
    for (const float db : decibels)
    {
        p.SetParameterValue(2406, db); // "Master_Volume"
        ASSERT_TRUE(p.RenderBlock(block));
        // The target is compared because the current value may still be on its way. The gain is a
        // float and the target a double, hence the cast; the match has to be exact.
        EXPECT_EQ(p.volumeSmoother.target, static_cast<double>(MorvProcessor::GainForDecibels(db))) << db;
    }
}

TEST_F(MorvProcessorBuffersTest, PanicReturnsTheVoicesToRest)
{
    processor->SetSampleRate(48000.0f, 48);
    MorvProcessor& p = *processor;
    p.SetParameter(2422, 0.6f);  // "Spread_Global_Amount"
    p.SetParameter(2463, 0.75f); // "Pan_Voice3"
    p.SetParameterValue(2406, -12.0f);
    // Set to one beforehand, so the zeros expected after the panic cannot be mere defaults.
    for (uint32_t k = 0; k < 8; ++k)
        p.SetParameter(2469 + k, 1.0f);
    p.voices[4] = {60, 100, 1, 62, 90, 1, Playing, 77};
    p.soundingVoices = {4};
    p.heldNotes.entries[0] = {60, 100, 1};
    p.heldNotes.count = 1;
    p.rotationStart = 5;
    p.lastPitch = 60.0f;
    // Leaves this pan heading for 0 while its parameter says otherwise, so the reset has to
    // correct both its current value and its target.
    p.panSmoothers[2].SetTarget(0.0f);

    // This parameter sets off the panic from within SetParameter: no block is rendered before the
    // checks below.
    p.SetParameter(2346, 1.0f);

    for (uint32_t k = 0; k < 8; ++k)
    {
        EXPECT_EQ(p.GetParameter(2469 + k), 0.0f) << k;
        EXPECT_EQ(p.ProcessorParam(2469 + k).valueState, dsp::NormalizedNewer);
    }
    for (const VoiceSlot& slot : p.voices)
    {
        EXPECT_EQ(slot.state, Free);
        EXPECT_EQ(slot.note, 0);
        EXPECT_EQ(slot.pendingNote, 0);
        // A freshly constructed slot starts at block 1, so this shows that the whole slot was
        // replaced and the 77 is gone.
        EXPECT_EQ(slot.startBlock, 1u);
    }
    EXPECT_TRUE(p.soundingVoices.empty());
    EXPECT_EQ(p.heldNotes.count, 0u);
    EXPECT_EQ(p.rotationStart, 0);
    EXPECT_EQ(p.lastPitch, -1.0f);

    // No glide from the old values.
    EXPECT_FLOAT_EQ(p.panSmoothers[2].current, 0.5f);
    // The normalized 0.75 set above is 2 * 0.75 - 1 = 0.5 on a pan range of -1 to 1.
    EXPECT_FLOAT_EQ(p.panSmoothers[2].target, 0.5f);
    EXPECT_FLOAT_EQ(p.panSmoothers[0].current, -1.0f);
    // Half of the spread amount 0.6; the pan spread below takes the full 0.6.
    EXPECT_FLOAT_EQ(p.spreadWidthSmoother.current, 0.3f);
    EXPECT_FLOAT_EQ(p.spreadWidthSmoother.target, 0.3f);
    EXPECT_FLOAT_EQ(p.panSpreadSmoother.current, 0.6f);
    // For -12 dB the gain is about 0.251.
    EXPECT_NEAR(p.volumeSmoother.current, std::pow(10.0, -12.0 / 20.0), 1e-6);
    EXPECT_EQ(p.volumeSmoother.current, p.volumeSmoother.target);

    // Rates: glides and pans tick once per block, the rest once per sample.
    EXPECT_EQ(p.glideSmoothers[9].samplesPerTick, 48u);
    EXPECT_EQ(p.panSmoothers[7].samplesPerTick, 48u);
    EXPECT_EQ(p.panSpreadSmoother.samplesPerTick, 48u);
    EXPECT_EQ(p.spreadWidthSmoother.samplesPerTick, 1u);
    EXPECT_EQ(p.stereoCrossfade.samplesPerTick, 1u);
    // 48 / 4800 = 0.01 per block, so a change of 1 takes 100 blocks, or 0.1 s.
    EXPECT_FLOAT_EQ(p.panSmoothers[0].maxStep, 48.0f / (48000.0f * 0.1f));
    // 1 / 480 per sample: a change of 1 takes 10 ms.
    EXPECT_FLOAT_EQ(p.spreadWidthSmoother.maxStep, 1.0f / (48000.0f * 0.01f));
    // 48000 * 0.008 is 384 samples, so the pole is exp(-5 / 384), about 0.987. After those 8 ms
    // the remaining distance is exp(-5), under one percent.
    EXPECT_NEAR(p.volumeSmoother.Pole(), std::exp(-5.0 / (48000.0 * 0.008)), 1e-6);
}

} // namespace
} // namespace Brenvik::Processor
