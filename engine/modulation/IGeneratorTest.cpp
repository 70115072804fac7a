/*
 * Runs generators block by block and checks cycle lengths, start phase, swing, gate restarts,
 * one-shot, song lock and parameter writes against the recorded steps. A recording subclass copies
 * the step buffers in Render, so one list entry stands for a sample, or for a whole block at
 * control rate. Host feeds consecutive blocks and carries the song position between runs, so a
 * test moves the transport by assigning its fields before the next Run. The expected counts rest
 * on 48000 samples per second: a 2 Hz cycle and a quarter note at 120 BPM both last 24000 steps.
 */
#include "engine/modulation/IGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/framework/Observable.h"
#include "engine/framework/SharedConstantTables.h"
#include "engine/testing/TestRates.h"

namespace Brenvik::dsp
{
namespace
{

using Brenvik::dsp::testing::kBlock;
using Brenvik::dsp::testing::kRate;

// Keeps the step buffers of every block: phases, triggers and cycles.
class RecordingGenerator : public IGenerator
{
public:
    // No parameters are appended beyond the generator's own, so the indexes used in these tests
    // are those of Param alone.
    RecordingGenerator() : IGenerator("Gen", 1, 0, kParameterCount) {}

    void Render(const ProcessContext& context) override
    {
        for (uint32_t i = 0; i < context.frameCount; ++i)
        {
            // The next block overwrites the step buffers, so the values have to be copied out
            // here. At control rate frameCount is 1 and a block adds a single entry.
            phases.push_back(phaseBuffer[i]);
            triggers.push_back(triggerBuffer[i]);
            cycles.push_back(cycleBuffer[i]);
        }
    }

    // Sample (or step) indexes of the triggers so far.
    std::vector<size_t> TriggerSteps() const
    {
        // Indexes count from the last time triggers was cleared. A test that clears just this list
        // gets positions relative to the next block, while phases keeps its own count.
        std::vector<size_t> at;
        for (size_t i = 0; i < triggers.size(); ++i)
            if (triggers[i] > 0.5f)
                at.push_back(i);
        return at;
    }

    std::vector<float> phases;
    std::vector<float> triggers;
    std::vector<float> cycles;
};

// Drives a generator block by block with a host transport.
struct Host
{
    explicit Host(IGenerator& g, uint32_t block = kBlock) : generator(g), blockSize(block)
    {
        // This sizes the step buffers, so it has to come before the first Run.
        generator.SetSampleRate(kRate, blockSize);
    }

    void Run(uint32_t blocks)
    {
        for (uint32_t b = 0; b < blocks; ++b)
        {
            ProcessContext context;
            context.frameCount = blockSize;
            context.tempo = tempo;
            context.position = position;
            context.playing = playing ? 1 : 0;
            // The block sees the song position of its first sample, and the position moves on
            // afterwards: with 48-sample blocks at 120 BPM by 48 * 120 / (60 * 48000) = 0.002
            // quarter notes. While stopped it stands still.
            ProcessSubModule(generator, context);
            if (playing)
                position += static_cast<float>(blockSize * tempo / (60.0 * kRate));
        }
    }

    // Held by reference, so the generator has to outlive the host.
    IGenerator& generator;
    uint32_t blockSize;
    float tempo = 120.0f;
    float position = 0.0f;
    bool playing = false;
};

// Triggers at 0, 24000 and 48000 give the gaps 24000 and 24000. None or one trigger gives an empty
// list.
std::vector<size_t> Intervals(const std::vector<size_t>& at)
{
    std::vector<size_t> gaps;
    for (size_t i = 1; i < at.size(); ++i)
        gaps.push_back(at[i] - at[i - 1]);
    return gaps;
}

void SetFree(IGenerator& g, float hertz)
{
    // Mode 1 is kLoop. MidiSync is left alone, so a test can use this setup and then switch sync
    // on.
    g.SetParameterValue(IGenerator::kMode, 1.0f);
    g.SetParameterValue(IGenerator::kRateUnSynced, hertz);
}

// Index of a cycle length in the default sync list.
float SyncIndex(float wholeNotes)
{
    // Exact comparison works because the lengths asked for, 0.25 and 1, have exact float values.
    // The triplet lengths are rounded and would be a poor key.
    for (size_t i = 0; i < GeneratorSyncRates.size(); ++i)
        if (GeneratorSyncRates[i] == wholeNotes)
            return static_cast<float>(i);
    return -1.0f;
}

TEST(IGeneratorTest, DeclaresFourteenParametersAndTheRateLists)
{
    RecordingGenerator g;
    // The order has to match Param, since the position in this array is used as the parameter
    // index below.
    const char* names[] = {"Mode",           "MidiSync",      "RateUnSynced",
                           "RateSynced",     "AllRateSynced", "RateSyncedType",
                           "PhaseInit",      "KbTracking",    "KbTrackingAmount",
                           "KbTrackingFreq", "GateIn",        "ControlRate",
                           "SppHardFollow",  "Swing"};
    ASSERT_EQ(g.params.size(), 14u);
    for (uint32_t i = 0; i < 14; ++i)
    {
        char text[64] = {};
        NameBuffer name{sizeof(text), text};
        g.GetParameterName(i, name);
        EXPECT_EQ(std::string(text), std::string("Gen_") + names[i]);
    }
    EXPECT_FLOAT_EQ(g.GetParameterValue(IGenerator::kSwing), 50.0f);
    EXPECT_FLOAT_EQ(g.GetParameterValue(IGenerator::kKbTrackingFreq), 1.0f);
    EXPECT_EQ(g.params[IGenerator::kRateSynced].stepCount, 9.0f);

    // Nine base lengths give three entries each, longest first over the whole list: 8 gives 12, 8
    // and 5.33, while 4 gives 6, 4 and 2.67, so the groups interleave.
    const std::vector<float> expected = {
        12,         8,      6,        5.3333335f, 4,       3,         2.6666667f, 2,        1.5f,
        1.3333334f, 1,      0.75f,    0.6666667f, 0.5f,    0.375f,    0.3333333f, 0.25f,    0.1875f,
        0.1666667f, 0.125f, 0.09375f, 0.0833333f, 0.0625f, 0.046875f, 0.0416667f, 0.03125f, 0.0208333f};
    ASSERT_EQ(g.allRates.size(), 27u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(g.allRates[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(g.params[IGenerator::kAllRateSynced].stepCount, 27.0f);
}

TEST(IGeneratorTest, SetSyncRatesRedeclaresBothSteppedLists)
{
    RecordingGenerator g;
    g.SetSyncRates({1.0f, 0.5f}, {});
    EXPECT_EQ(g.params[IGenerator::kRateSynced].stepCount, 2.0f);
    // With the second list empty the first is the base: 1 gives 1.5, 1 and 0.667, and 0.5 gives
    // 0.75, 0.5 and 0.333.
    EXPECT_EQ(g.allRates, (std::vector<float>{1.5f, 1.0f, 0.75f, 0.6666667f, 0.5f, 0.33333335f}));
    EXPECT_EQ(g.paramChanged[IGenerator::kRateSynced], 1);
    // A second list that is not empty replaces the first as the base, so the three entries come
    // from 4 and not from 1.
    g.SetSyncRates({1.0f}, {4.0f});
    EXPECT_EQ(g.allRates.size(), 3u);
    EXPECT_EQ(g.params[IGenerator::kAllRateSynced].stepCount, 3.0f);
}

TEST(IGeneratorTest, FreeRunningTwoHertzTriggersEvery24000Samples)
{
    RecordingGenerator g;
    SetFree(g, 2.0f);
    Host host(g);
    // Four cycles fill 2000 blocks. The one added block holds the trigger at sample 96000, which
    // makes the five triggers asked for below.
    host.Run(24000 * 4 / kBlock + 1);
    const auto at = g.TriggerSteps();
    ASSERT_GE(at.size(), 5u);
    EXPECT_EQ(at[0], 0u) << "a restart starts the first cycle on the first step";
    EXPECT_EQ(g.phases[0], 0.0f);
    for (size_t gap : Intervals(at))
        EXPECT_EQ(gap, 24000u);
}

TEST(IGeneratorTest, StartPhaseShiftsTheWaveAndTheFirstStepLandsOnIt)
{
    RecordingGenerator g;
    SetFree(g, 2.0f);
    // The parameter is in degrees: 90 / 360 is a start phase of 0.25 cycles.
    g.SetParameterValue(IGenerator::kPhaseInit, 90.0f);
    Host host(g);
    host.Run(24000 / kBlock + 1);
    EXPECT_NEAR(g.phases[0], 0.25f, 1e-6f);
    EXPECT_EQ(g.triggers[0], 1.0f);
    // The next cycle starts when the phase comes back to 0.25.
    EXPECT_EQ(g.TriggerSteps().at(1), 24000u);
}

TEST(IGeneratorTest, SwingStretchesEvenCyclesAndShortensOddOnes)
{
    struct Case
    {
        float swing;
        size_t even;
        size_t odd;
    };
    // Swing is the even cycle's percentage of a pair of cycles. A pair lasts 48000 samples here,
    // so 75 gives 36000 and 12000, 60 gives 28800 and 19200, and 50 leaves both equal.
    for (const Case c : {Case{50.0f, 24000, 24000}, Case{75.0f, 36000, 12000}, Case{60.0f, 28800, 19200}})
    {
        RecordingGenerator g;
        SetFree(g, 2.0f);
        g.SetParameterValue(IGenerator::kSwing, c.swing);
        Host host(g);
        // Five average cycles are 120000 samples. At swing 75 the triggers fall at 0, 36000,
        // 48000, 84000 and 96000, which is enough for four gaps.
        host.Run(24000 * 5 / kBlock);
        const auto gaps = Intervals(g.TriggerSteps());
        ASSERT_GE(gaps.size(), 4u) << c.swing;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(static_cast<double>(gaps[i]), static_cast<double>(i % 2 == 0 ? c.even : c.odd), 1.0)
                << "swing " << c.swing << " cycle " << i;
    }
}

TEST(IGeneratorTest, TempoSyncedQuarterNoteAt120BpmLasts24000Samples)
{
    // The synced cycle has to last equally long whether the song position moves or stands still.
    for (const bool playing : {false, true})
    {
        RecordingGenerator g;
        g.SetParameterValue(IGenerator::kMode, 1.0f);
        // SetParameter takes a normalized value, SetParameterValue one in the parameter's own
        // unit.
        g.SetParameter(IGenerator::kMidiSync, 1.0f);
        g.SetParameterValue(IGenerator::kRateSynced, SyncIndex(0.25f));
        Host host(g);
        host.playing = playing;
        host.Run(24000 * 4 / kBlock + 1);
        const auto at = g.TriggerSteps();
        ASSERT_GE(at.size(), 4u) << playing;
        EXPECT_EQ(at[0], 0u);
        for (size_t gap : Intervals(at))
            EXPECT_NEAR(static_cast<double>(gap), 24000.0, 1.0) << "playing " << playing;
    }
}

TEST(IGeneratorTest, SyncTypeScalesTheCycleOnlyWhileSynced)
{
    struct Case
    {
        float sync;
        float type;
        float rate;
    };
    // Type 1 multiplies the length by 2/3 and type 2 by 1.5, so a quarter note becomes 0.1667 or
    // 0.375 whole notes. With sync off the rate is in hertz, and type 1 leaves the 3 Hz as they
    // are.
    for (const Case c :
         {Case{1.0f, 1.0f, 0.25f * 0.6666667f}, Case{1.0f, 2.0f, 0.375f}, Case{0.0f, 1.0f, 3.0f}})
    {
        RecordingGenerator g;
        g.SetParameterValue(IGenerator::kRateUnSynced, 3.0f);
        g.SetParameterValue(IGenerator::kRateSynced, SyncIndex(0.25f));
        g.SetParameter(IGenerator::kMidiSync, c.sync);
        g.SetParameterValue(IGenerator::kRateSyncedType, c.type);
        Host host(g);
        host.Run(1);
        EXPECT_FLOAT_EQ(g.currentRate, c.rate) << c.sync << " " << c.type;
    }
}

TEST(IGeneratorTest, KeyTrackingRoundsToWholeOctavesWhenSynced)
{
    // 1.5 octaves above middle C.
    const float frequency = 261.6256f * std::exp2(1.5f);
    struct Case
    {
        bool synced;
        double ratio;
    };
    // Free running follows the key exactly, 2^1.5 = 2.83. Synced, the 1.5 octaves round up to 2,
    // which gives 4 and keeps the cycle a power of two away from the beat.
    for (const Case c : {Case{false, std::exp2(1.5)}, Case{true, 4.0}})
    {
        RecordingGenerator g;
        g.SetParameterValue(IGenerator::kMode, 1.0f);
        g.SetParameterValue(IGenerator::kRateUnSynced, 1.0f);
        g.SetParameter(IGenerator::kMidiSync, c.synced ? 1.0f : 0.0f);
        g.SetParameterValue(IGenerator::kRateSynced, SyncIndex(1.0f));
        g.SetParameter(IGenerator::kKbTracking, 1.0f);
        g.SetParameterValue(IGenerator::kKbTrackingAmount, 100.0f);
        g.SetParameterValue(IGenerator::kKbTrackingFreq, frequency);
        Host host(g);
        host.tempo = 60.0f; // a whole note lasts 4 s, like 0.25 Hz
        host.Run(10);
        const double base = c.synced ? 0.25 / kRate : 1.0 / kRate;
        // The slope is averaged over 100 steps to keep float rounding out of the result. Both
        // steps lie early in the first cycle, so no wrap comes between them.
        EXPECT_NEAR((g.phases[200] - g.phases[100]) / 100.0, base * c.ratio, base * c.ratio * 1e-3)
            << "synced " << c.synced;
        if (c.synced)
            continue;

        // Switching tracking off and on again, through either kind of write,
        // takes effect from the next block.
        const auto stepAfter = [&](uint32_t blocks)
        {
            // Clearing makes indexes 100 and 200 count from the first block after the write.
            g.phases.clear();
            host.Run(blocks);
            double step = g.phases[200] - g.phases[100];
            // The phase no longer starts near zero, so it may wrap between the two steps. 100
            // steps cover under 0.01 cycle, so adding one cycle is enough.
            if (step < 0.0)
                step += 1.0;
            return step / 100.0;
        };
        g.SetParameter(IGenerator::kKbTracking, 0.0f);
        EXPECT_NEAR(stepAfter(10), base, base * 1e-3);
        g.SetParameterValue(IGenerator::kKbTracking, 1.0f);
        EXPECT_NEAR(stepAfter(10), base * c.ratio, base * c.ratio * 1e-3);
    }
}

TEST(IGeneratorTest, GateRestartsUnlessSongLockedAndOnlyOnAChange)
{
    RecordingGenerator g;
    SetFree(g, 1.0f);
    Host host(g);
    host.Run(100);
    // Index 0 is now the first sample of the block that sees the gate.
    g.triggers.clear();
    g.SetParameter(IGenerator::kGateIn, 1.0f);
    host.Run(1);
    EXPECT_EQ(g.triggers[0], 1.0f) << "the gate restarts a looping generator";
    g.SetParameter(IGenerator::kGateIn, 1.0f);
    host.Run(1);
    EXPECT_EQ(g.TriggerSteps().size(), 1u) << "a gate that stays high does not restart again";

    // The gate goes down before the mode changes, so the write of 1 further on is a real change
    // and the missing trigger can be put down to the mode alone.
    g.SetParameter(IGenerator::kGateIn, 0.0f);
    g.SetParameterValue(IGenerator::kMode, 2.0f);
    host.Run(10);
    g.triggers.clear();
    g.SetParameter(IGenerator::kGateIn, 1.0f);
    host.Run(1);
    EXPECT_TRUE(g.TriggerSteps().empty()) << "song-locked mode ignores the gate";
}

TEST(IGeneratorTest, OneShotRunsOneCycleThenHoldsJustBelowTheStartPhase)
{
    for (const bool synced : {false, true})
    {
        RecordingGenerator g;
        g.SetParameterValue(IGenerator::kMode, 0.0f);
        g.SetParameterValue(IGenerator::kRateUnSynced, 2.0f);
        g.SetParameter(IGenerator::kMidiSync, synced ? 1.0f : 0.0f);
        g.SetParameterValue(IGenerator::kRateSynced, SyncIndex(0.25f));
        g.SetParameterValue(IGenerator::kPhaseInit, 180.0f);
        Host host(g);
        // Three cycle lengths pass, yet the trigger at step 0 has to stay the only one.
        host.Run(24000 * 3 / kBlock);
        EXPECT_EQ(g.TriggerSteps(), std::vector<size_t>{0}) << synced;
        EXPECT_NEAR(g.phases[0], 0.5f, 1e-6f);
        // The start phase is 180 / 360 = 0.5, and the finished cycle rests a millionth below it,
        // so it holds the end of the wave rather than its start.
        EXPECT_NEAR(g.phases.back(), 0.499999f, 1e-6f) << synced;
        EXPECT_TRUE(g.oneShotDone);

        // A new gate plays the cycle once more.
        g.triggers.clear();
        g.SetParameter(IGenerator::kGateIn, 1.0f);
        host.Run(24000 * 2 / kBlock);
        EXPECT_EQ(g.TriggerSteps(), std::vector<size_t>{0}) << synced;
    }
}

TEST(IGeneratorTest, ControlRateTakesOneStepPerBlock)
{
    RecordingGenerator g;
    SetFree(g, 2.0f);
    g.SetParameter(IGenerator::kControlRate, 1.0f);
    Host host(g);
    host.Run(2000);
    // A block gives one step, so 24000 samples per cycle become 24000 / 48 = 500 steps, and each
    // step moves the phase by 2 * 48 / 48000 = 0.002.
    ASSERT_EQ(g.phases.size(), 2000u);
    for (size_t gap : Intervals(g.TriggerSteps()))
        EXPECT_EQ(gap, 24000u / kBlock);
    EXPECT_NEAR(g.phases[1] - g.phases[0], 2.0f * kBlock / kRate, 1e-6f);
}

// Readers such as the arpeggiator take the whole block's trigger buffer
// whatever the step count: a control-rate block after per-sample ones, or
// after a shorter block, must leave no trigger of theirs behind.
TEST(IGeneratorTest, ControlRateBlockLeavesNoEarlierTriggersInTheBuffer)
{
    RecordingGenerator g;
    // Six cycles a block: triggers all over the buffer.
    SetFree(g, 6.0f * kRate / kBlock);
    g.SetSampleRate(kRate, kBlock);
    auto run = [&g](uint32_t frames)
    {
        ProcessContext context;
        context.frameCount = frames;
        context.tempo = 120.0f;
        ProcessSubModule(g, context);
    };
    run(kBlock);
    run(kBlock);
    // One block holds about six triggers, so more than six shows that the second block filled the
    // buffer too.
    ASSERT_GT(g.TriggerSteps().size(), 6u);
    // A short per-sample block clears only its own frames.
    run(kBlock / 2);
    // The back half of the buffer may still hold triggers of the last full block at this point,
    // beyond what the short block cleared.
    g.SetParameter(IGenerator::kControlRate, 1.0f);
    for (int block = 0; block < 3; ++block)
    {
        run(kBlock);
        // Entry 0 is the block's own step and may carry a trigger, so the check starts at 1.
        for (uint32_t i = 1; i < kBlock; ++i)
            ASSERT_EQ(g.triggerBuffer[i], 0.0f) << "block " << block << ", frame " << i;
    }
}

TEST(IGeneratorTest, SongLockedSyncedPhaseFollowsTheSongPosition)
{
    RecordingGenerator g;
    g.SetParameterValue(IGenerator::kMode, 2.0f);
    g.SetParameter(IGenerator::kMidiSync, 1.0f);
    g.SetParameterValue(IGenerator::kRateSynced, SyncIndex(0.25f)); // one quarter note per cycle
    g.SetParameter(IGenerator::kControlRate, 1.0f);
    Host host(g);
    host.playing = true;
    host.position = 10.25f;
    host.Run(1);
    // A cycle is one quarter note, so position 10.25 lies 0.25 into its cycle.
    EXPECT_NEAR(g.phases.back(), 0.25f, 1e-4f);
    host.Run(100);
    // The host moved on by 100 blocks of 1/500 quarter note.
    EXPECT_NEAR(g.phases.back(), std::fmod(10.25f + 100.0f * kBlock / 24000.0f, 1.0f), 1e-3f);

    // A loop back: the phase keeps running and meets the song position again
    // at the next cycle start.
    host.position = 8.5f;
    // The phase goes on to 0.452 here, although position 8.5 alone would give 0.5.
    host.Run(1);
    EXPECT_NEAR(g.phases.back(), std::fmod(10.25f + 101.0f * kBlock / 24000.0f, 1.0f), 1e-3f);
    host.Run(300);
    // Host has already moved to the next block, so one block is taken off: 8.5 + 300 * 0.002 = 9.1
    // gives 0.1. Had the phase just run on across the cycle start it would read 0.052.
    EXPECT_NEAR(g.phases.back(), std::fmod(host.position - kBlock / 24000.0f, 1.0f), 1e-3f);

    // Hard follow recomputes the phase from the song position at every step.
    g.SetParameter(IGenerator::kSppHardFollow, 1.0f);
    // One block takes in the parameter write before the position jumps.
    host.Run(1);
    host.position = 8.5f;
    host.Run(1);
    EXPECT_NEAR(g.phases.back(), 0.5f, 1e-3f);
}

TEST(IGeneratorTest, LoopJumpBackKeepsFreeAndLoopedSyncedPhasesContinuous)
{
    for (const bool synced : {false, true})
    {
        RecordingGenerator g;
        SetFree(g, 2.0f);
        g.SetParameter(IGenerator::kMidiSync, synced ? 1.0f : 0.0f);
        g.SetParameterValue(IGenerator::kRateSynced, SyncIndex(0.25f));
        Host host(g);
        host.playing = true;
        host.position = 16.0f;
        // 137 blocks are 6576 samples, which leaves the phase at about 0.274, well inside a cycle.
        // Position 4 would mean phase 0 when synced, so a phase recomputed at the jump would show.
        host.Run(137);
        const float step = g.phases.back() - g.phases[g.phases.size() - 2];
        const float before = g.phases.back();
        host.position = 4.0f;
        host.Run(1);
        // This is the first sample after the jump, to be compared with the last one before it plus
        // one ordinary step.
        const float after = g.phases[g.phases.size() - kBlock];
        EXPECT_NEAR(after, before + step, 1e-4f) << "synced " << synced;
        EXPECT_EQ(g.TriggerSteps().size(), 1u) << "the jump starts no cycle, synced " << synced;
    }
}

TEST(IGeneratorTest, ZeroBlockSizeAllocatesNothingAndRendersNothing)
{
    RecordingGenerator g;
    g.SetSampleRate(kRate, 0);
    EXPECT_EQ(g.rateBuffer, nullptr);
    EXPECT_TRUE(g.stepStorage.empty());
    ProcessContext context;
    EXPECT_TRUE(ProcessSubModule(g, context));
    context.frameCount = 4;
    // Process is called directly here, with four frames against buffers sized for none.
    EXPECT_FALSE(g.Process(context)) << "a block longer than the buffers is skipped";
    EXPECT_TRUE(g.phases.empty());

    // Four frames would fit now, so the zero sample rate alone causes the refusal.
    g.SetSampleRate(0.0f, 4);
    EXPECT_FALSE(ProcessSubModule(g, context)) << "no sample rate, no phases";
    EXPECT_TRUE(g.phases.empty());
}

TEST(IGeneratorTest, RateInputModulatesTheRatePerBlockWhenLive)
{
    RecordingGenerator g;
    g.rateInputMode = IGenerator::kRateInputPerBlock;
    g.rateInputIndex = 0;
    SetFree(g, 0.25f);
    g.SetSampleRate(kRate, kBlock);
    float input[kBlock + 1] = {};
    // The module gets the address of entry 1. Entry 0, just ahead of the samples, carries the mark
    // that makes the input count as live.
    float* inputs[1] = {input + 1};
    ProcessContext context;
    context.frameCount = kBlock;
    context.inputs = inputs;
    context.inputCount = 1;
    input[1] = 0.5f;
    ProcessSubModule(g, context);
    EXPECT_EQ(g.rateBuffer[0], 0.25f) << "an unmarked input is ignored";
    input[0] = 1.23456f;
    ProcessSubModule(g, context);
    EXPECT_EQ(g.rateBuffer[0], 0.75f);
    // Only the first input sample is 0.5 and the rest are 0. The last step still reads 0.25 + 0.5,
    // so the input is read once per block.
    EXPECT_EQ(g.rateBuffer[kBlock - 1], 0.75f);
}

TEST(IGeneratorTest, ObservableGeneratorReportsEveryParameterWrite)
{
    struct Observed : Observable<RecordingGenerator>
    {
    };
    struct Spy : ParameterObserver
    {
        void OnParameterChanged(uint32_t index, float normalizedValue) override
        {
            seen.emplace_back(index, normalizedValue);
        }
        std::vector<std::pair<uint32_t, float>> seen;
    };
    Observed g;
    Spy spy;
    g.AddObserver(spy);
    g.SetParameter(IGenerator::kGateIn, 1.0f);
    g.SetParameterValue(IGenerator::kPhaseInit, 180.0f);
    // Both kinds of write report once each, and the value reported is normalized: 180 of 360
    // degrees arrives as 0.5.
    ASSERT_EQ(spy.seen.size(), 2u);
    EXPECT_EQ(spy.seen[0], std::make_pair(uint32_t{IGenerator::kGateIn}, 1.0f));
    EXPECT_EQ(spy.seen[1], std::make_pair(uint32_t{IGenerator::kPhaseInit}, 0.5f));
}

} // namespace
} // namespace Brenvik::dsp
