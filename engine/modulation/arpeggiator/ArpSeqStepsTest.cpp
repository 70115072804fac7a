/*
 * Checks the arpeggiator's timing, lane movement and note output from outside, with blocks of 48
 * samples and expected block numbers. Most tests set parameters on an ArpRig, press keys through
 * Play and compare the events or the step parameters that follow. A sixteenth at 120 bpm spans 125
 * blocks, so the tick at which a step falls can be read from an event's block. Parameters go in
 * before the keys, because the first step already sounds in the first block after them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "engine/modulation/arpeggiator/ArpSeq.h"
#include "engine/modulation/arpeggiator/ArpSeqTestRig.h"

namespace Brenvik::engine::testing
{
namespace
{

using dsp::IGenerator;

// An arpeggiator switched on, with these keys pressed in one block.
void Play(ArpRig& rig, const std::vector<uint8_t>& keys, uint8_t velocity = 100)
{
    rig.SetValue(Arp::kArpSeqMode, 1.0f);
    for (uint8_t key : keys)
        rig.NoteOn(key, velocity);
}

// The blocks in which the next count note ons are sent.
std::vector<uint32_t> NoteOnBlocks(ArpRig& rig, size_t count)
{
    std::vector<uint32_t> blocks;
    // The limit of 5000 blocks ends the search when too few notes come; the shorter list then
    // fails the comparison. A chord adds its block once per note.
    for (uint32_t i = 0; i < 5000 && blocks.size() < count; ++i)
    {
        for (const Event& event : rig.Block())
        {
            if (event.IsNoteOn())
                blocks.push_back(event.block);
        }
    }
    return blocks;
}

// "CurrentStep" of a lane (1 to 6) after each of the next count clock ticks.
std::vector<int> StepsAtTicks(ArpRig& rig, uint32_t lane, size_t count)
{
    std::vector<int> steps;
    // The pointer is fetched once and read after each block, so it relies on the clock keeping the
    // same buffer while it runs.
    const float* trigger = rig.arp.Child<0>().triggerBuffer;
    for (uint32_t i = 0; i < 5000 && steps.size() < count; ++i)
    {
        rig.Block();
        // One entry per block with a tick, however many triggers the block holds. The step is read
        // after the block, when the lanes have already moved.
        if (std::any_of(trigger, trigger + kBlock, [](float t) { return t > 0.0f; }))
            steps.push_back(static_cast<int>(rig.Value(Arp::kCurrentStep1 + lane - 1)));
    }
    return steps;
}

// ---- Clock ----

TEST(ArpSeqClock, TicksFollowTheHostTempo)
{
    // Half the tempo doubles the sixteenth to 12000 samples or 250 blocks. The last case's 500
    // blocks are 24000 samples, a quarter note at 120 bpm.
    struct Case
    {
        float tempo;
        float rate;
        uint32_t blocks;
    };
    // A sixteenth at 120 bpm is 6000 samples: 125 blocks of 48.
    const Case cases[] = {{120.0f, kSixteenth, 125}, {60.0f, kSixteenth, 250}, {120.0f, 3.0f, 500}};
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.tempo = c.tempo;
        rig.SetValue(IGenerator::kRateSynced, c.rate);
        Play(rig, {60});
        EXPECT_EQ(NoteOnBlocks(rig, 4), (std::vector<uint32_t>{0, c.blocks, 2 * c.blocks, 3 * c.blocks}))
            << c.tempo << " bpm, rate " << c.rate;
    }
}

TEST(ArpSeqClock, StepsFallOnTheSongGridWhileTheHostPlays)
{
    ArpRig rig;
    rig.playing = true;
    // 50 blocks are 2400 of the 24000 samples in a quarter note. The grid point at 0.25 lies at
    // sample 6000, which is block 125 counted from the start of the rig.
    rig.Run(50);
    Play(rig, {60});
    // Pressed at quarter note 0.1: the first step waits for 0.25.
    EXPECT_EQ(NoteOnBlocks(rig, 3), (std::vector<uint32_t>{125, 250, 375}));
}

TEST(ArpSeqClock, ClockGateIsHighInTheFirstHalfOfEachStep)
{
    ArpRig rig;
    Play(rig, {60});
    std::vector<float> gate;
    for (uint32_t i = 0; i < 2 * kSixteenthBlocks; ++i)
    {
        rig.Block();
        gate.push_back(rig.Value(Arp::kGateClockOut));
    }
    EXPECT_EQ(gate[0], 1.0f);
    // The gate follows the phase at the end of the block: block 60 ends at about 61 / 125 = 0.488,
    // still in the first half, and block 63 at 64 / 125 = 0.512.
    EXPECT_EQ(gate[60], 1.0f);
    EXPECT_EQ(gate[63], 0.0f);
    EXPECT_EQ(gate[124], 0.0f);
    EXPECT_EQ(gate[125], 1.0f);
    // The start gate marks the first step after the restart only.
    ArpRig start;
    Play(start, {60});
    start.Block();
    EXPECT_EQ(start.Value(Arp::kGateStartOut), 1.0f);
    // This run reaches the second step, whose tick must not raise the start gate again.
    start.Run(kSixteenthBlocks);
    EXPECT_EQ(start.Value(Arp::kGateStartOut), 0.0f);
}

TEST(ArpSeqClock, EmptyBlocksReadNothingAndKeepTheBeat)
{
    ArpRig rig;
    Play(rig, {60});
    std::vector<uint32_t> ons;
    for (uint32_t i = 0; i < 2 * kSixteenthBlocks + 10; ++i)
    {
        if (CountOf(rig.Block(), true) > 0)
            ons.push_back(i);
        // The index counts full blocks only, so the expected positions hold just when an empty
        // block neither sends an event nor moves the clock.
        EXPECT_TRUE(rig.Block(0).empty());
    }
    EXPECT_EQ(ons, (std::vector<uint32_t>{0, kSixteenthBlocks, 2 * kSixteenthBlocks}));

    // Idle too.
    ArpRig idle;
    // The transport starts in this empty block, which makes the idle path run its clock with no
    // samples.
    idle.playing = true;
    EXPECT_TRUE(idle.Block(0).empty());
}

// ---- Lanes ----

TEST(ArpSeqLanes, ArpeggioForwardAndBack)
{
    ArpRig rig;
    rig.SetValue(Arp::kArpMode, 2.0f);
    rig.SetValue(Arp::kPlaybackMode, 2.0f);
    Play(rig, {60, 62, 64, 65});
    // Four ascending notes played forward and back: the lane's own turn repeats 65 at the top and
    // 60 at the bottom.
    EXPECT_EQ(rig.PlayedNotes(10), (std::vector<int>{60, 62, 64, 65, 65, 64, 62, 60, 60, 62}));
}

TEST(ArpSeqLanes, DirectionsOfAFourStepLane)
{
    struct Case
    {
        float playback;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {0.0f, {0, 1, 2, 3, 0, 1}},
        {1.0f, {3, 2, 1, 0, 3, 2}},
        {2.0f, {0, 1, 2, 3, 3, 2, 1, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.SetValue(Arp::kSeqLength1, 4.0f);
        rig.SetValue(Arp::kPlaybackMode, c.playback);
        Play(rig, {60});
        // Lane 2 is read because in arpeggiator mode the first lane follows the notes and does not
        // show its step.
        EXPECT_EQ(StepsAtTicks(rig, 2, c.steps.size()), c.steps) << "playback " << c.playback;
    }

    // Random: without poly-rhythm every lane jumps to the same step.
    ArpRig rig;
    // Four steps match the four notes pressed below, so the shared draw fits every lane without
    // folding.
    rig.SetValue(Arp::kSeqLength1, 4.0f);
    rig.SetValue(Arp::kPlaybackMode, 3.0f);
    // The arpeggio lane steps first and draws over its own four notes.
    Play(rig, {60, 62, 64, 65});
    const std::vector<int> lane2 = StepsAtTicks(rig, 2, 12);
    for (int step : lane2)
        EXPECT_TRUE(step >= 0 && step < 4);
    // The second and the last lane stand for the rest: a draw of their own would soon set them
    // apart.
    EXPECT_EQ(rig.Value(Arp::kCurrentStep1 + 1), rig.Value(Arp::kCurrentStep1 + 5));
    // Twelve equal steps would mean that the lane never jumped.
    EXPECT_NE(std::count(lane2.begin(), lane2.end(), lane2[0]), 12);
}

TEST(ArpSeqLanes, DividerHoldsALaneForItsTicks)
{
    ArpRig rig;
    rig.SetValue(Arp::kSeqLength1, 4.0f);
    rig.SetValue(Arp::kClockDivider1 + 1, 3.0f);
    Play(rig, {60});
    // The first step too is held for its full three ticks, as the divider starts one short and
    // steps at the first tick.
    EXPECT_EQ(StepsAtTicks(rig, 2, 13), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}));
    // Lane 3 kept its divider of 1 and has made 13 steps, which leaves it at 12 % 4 = 0; the next
    // two ticks give 1 and 2.
    EXPECT_EQ(StepsAtTicks(rig, 3, 2), (std::vector<int>{1, 2}));

    // A new divider re-derives the lane from the ticks since the restart.
    rig.SetValue(Arp::kClockDivider1 + 1, 2.0f);
    rig.Block();
    const uint32_t ticks = static_cast<uint32_t>(rig.arp.lastCycle);
    // 15 ticks have been seen, and the clock's count must not be below 14. For 14, divider 2 gives
    // position 7 and counter 0, beyond the four steps until the next tick folds it.
    EXPECT_GE(ticks, 14u);
    EXPECT_EQ(rig.arp.lanes[1].position, ticks / 2);
    EXPECT_EQ(rig.arp.lanes[1].dividerCounter, ticks % 2);
}

TEST(ArpSeqLanes, RealignEveryTickReturnsTheLanesToTheirFirstStep)
{
    ArpRig rig;
    rig.SetValue(Arp::kSeqLength1, 4.0f);
    rig.SetValue(Arp::kRealign, 2.0f);
    Play(rig, {60});
    // This setting realigns at each tick: the lane never leaves step 0, and the start gate rises
    // every time, not just after the restart.
    for (int tick = 0; tick < 4; ++tick)
    {
        const std::vector<int> steps = StepsAtTicks(rig, 2, 1);
        EXPECT_EQ(steps, std::vector<int>{0});
        EXPECT_EQ(rig.Value(Arp::kGateStartOut), 1.0f) << tick;
    }
    // Ten blocks on, still within the same step, the pulse must be gone.
    rig.Run(10);
    EXPECT_EQ(rig.Value(Arp::kGateStartOut), 0.0f);
}

TEST(ArpSeqLanes, RepeatCyclesStopsUntilTheNextFirstKey)
{
    ArpRig rig;
    rig.SetValue(Arp::kRepeatCycles, 1.0f);
    Play(rig, {60});
    std::vector<Event> events = rig.Run(5 * kSixteenthBlocks);
    // The second tick completes the cycle and stops the module before it plays. The one note still
    // gets its note off, as gates run on while the module is stopped.
    EXPECT_EQ(CountOf(events, true), 1);
    EXPECT_EQ(CountOf(events, false), 1);
    EXPECT_TRUE(rig.arp.stopped);

    rig.NoteOff(60);
    // A block without keys has to pass between release and new key: the idle path clears the cycle
    // count there.
    rig.Block();
    rig.NoteOn(62);
    events = rig.Run(5 * kSixteenthBlocks);
    EXPECT_EQ(CountOf(events, true), 1);
    EXPECT_EQ(events[0].note, 62);
}

// ---- Note output ----

TEST(ArpSeqOutput, ArpeggioOrders)
{
    // Expected notes include the wrap into the next round. With two octaves the keys 60 and 64
    // expand to 60 64 72 76 before the order is applied, and two keys in mode 4 simply alternate.
    struct Case
    {
        float arpMode;
        float octaves;
        std::vector<uint8_t> keys;
        std::vector<int> notes;
    };
    const Case cases[] = {
        {0.0f, 1.0f, {64, 60, 67}, {64, 60, 67, 64}},
        {1.0f, 1.0f, {64, 60, 67}, {67, 60, 64, 67}},
        {2.0f, 1.0f, {64, 60, 67}, {60, 64, 67, 60}},
        {3.0f, 1.0f, {64, 60, 67}, {67, 64, 60, 67}},
        {4.0f, 1.0f, {64, 60, 67}, {60, 64, 67, 64, 60}},
        {5.0f, 1.0f, {64, 60, 67}, {60, 64, 67, 67, 64, 60, 60}},
        {4.0f, 1.0f, {64, 60}, {60, 64, 60, 64}},
        {2.0f, 2.0f, {64, 60}, {60, 64, 72, 76, 60}},
        {5.0f, 2.0f, {60}, {60, 72, 72, 60, 60}},
    };
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.SetValue(Arp::kArpMode, c.arpMode);
        rig.SetValue(Arp::kOctaveRepeat, c.octaves);
        Play(rig, c.keys);
        EXPECT_EQ(rig.PlayedNotes(c.notes.size()), c.notes)
            << "ArpMode " << c.arpMode << ", octaves " << c.octaves;
    }
}

TEST(ArpSeqOutput, RandomOrderFavoursTheInnerNotesAndRepeatsUnderASeed)
{
    std::vector<int> first;
    for (int run = 0; run < 2; ++run)
    {
        ArpRig rig;
        rig.arp.SetRandomSeed(2024);
        rig.SetValue(Arp::kArpMode, 6.0f);
        rig.SetValue(IGenerator::kRateSynced, 11.0f);
        Play(rig, {60, 64, 67});
        // The second argument bounds the search at 40 blocks per note, so a stalled clock fails
        // the count check and does not hang.
        const std::vector<int> notes = rig.PlayedNotes(400, 400 * 40);
        ASSERT_EQ(notes.size(), 400u);
        if (run == 0)
        {
            first = notes;
            std::map<int, int> counts;
            for (int note : notes)
                ++counts[note];
            EXPECT_EQ(counts.size(), 3u);
            // Rounding gives the middle note half the draws and the outer ones a quarter each:
            // 200, 100 and 100 of 400. The tolerances are about four standard deviations.
            EXPECT_NEAR(counts[64], 200, 40);
            EXPECT_NEAR(counts[60], 100, 35);
            EXPECT_NEAR(counts[67], 100, 35);
        }
        else
        {
            // With the same seed the whole series must repeat, the probability draw made before
            // each note included.
            EXPECT_EQ(notes, first);
        }
    }
}

TEST(ArpSeqOutput, OctaveLaneMovesByTruncatedDoubleOctaves)
{
    // The lane value is doubled and cut toward 0: 1.2 gives one octave up, -0.8 none, -1.2 one
    // down and 0.98 none.
    const std::pair<float, int> cases[] = {{0.6f, 72}, {-0.4f, 60}, {-0.6f, 48}, {1.0f, 84}, {0.49f, 60}};
    for (const auto& [octave, note] : cases)
    {
        ArpRig rig;
        rig.SetValue(Arp::kOctave1, octave);
        Play(rig, {60});
        EXPECT_EQ(rig.PlayedNotes(2), (std::vector<int>{note, note})) << octave;
    }
    // Beyond the note range the step plays nothing.
    ArpRig rig;
    rig.SetValue(Arp::kOctave1, 1.0f);
    // 110 + 24 = 134 lies above 127, so the step is dropped and not clamped.
    Play(rig, {110});
    EXPECT_TRUE(rig.PlayedNotes(1, 3 * kSixteenthBlocks).empty());
}

TEST(ArpSeqOutput, VelocityMixesKeyAndStepVelocity)
{
    // The key is pressed at 90 and the step stands at 99: amount 1 takes the key, 0 the step, and
    // halfway 94.5 is cut to 94.
    const std::pair<float, int> cases[] = {{1.0f, 90}, {0.0f, 99}, {0.5f, 94}};
    for (const auto& [amount, velocity] : cases)
    {
        ArpRig rig;
        rig.SetValue(Arp::kVelocityAmount, amount);
        Play(rig, {60}, 90);
        const std::vector<Event> events = rig.Block();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].velocity, velocity) << amount;
    }
}

TEST(ArpSeqOutput, TriggerProbabilityZeroNeverPlays)
{
    ArpRig rig;
    rig.Set(Arp::kTrigProba1, 0.0f);
    Play(rig, {60});
    for (uint32_t i = 0; i < 4 * kSixteenthBlocks; ++i)
    {
        EXPECT_TRUE(rig.Block().empty());
        // Silence alone is not enough: the step must not be reported as on either.
        EXPECT_EQ(rig.Value(Arp::kCurrentStepIsOn), 0.0f);
    }
    // A step switched off does not play either.
    ArpRig off;
    off.SetValue(Arp::kOnOff1, 0.0f);
    Play(off, {60});
    EXPECT_TRUE(off.Run(3 * kSixteenthBlocks).empty());
}

TEST(ArpSeqOutput, GateLengthEndsNotesWithinTheStep)
{
    struct Case
    {
        float normalized;
        uint32_t offBlock;
    };
    // The product's 0.906 steps end in the block whose end passes 0.906 of
    // the step; a full step ends at the next step, before its note starts.
    const Case cases[] = {{0.9f, 113}, {1.0f, 125}, {0.0f, 7}};
    // Block b ends at about (b + 1) / 125 of the step. Block 112 reaches 0.904, short of 0.906,
    // and block 113 reaches 0.912, so the note ends there. The shortest gate still lasts into
    // block 7.
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.Set(Arp::kGateLength1, c.normalized);
        Play(rig, {60});
        // One block more than a step, to take in the second note on.
        const std::vector<Event> events = rig.Run(kSixteenthBlocks + 1);
        ASSERT_GE(events.size(), 3u);
        EXPECT_TRUE(events[1].IsNoteOff());
        EXPECT_EQ(events[1].block, c.offBlock) << c.normalized;
        EXPECT_TRUE(events[2].IsNoteOn());
        // For the full gate both events fall in block 125, and their order in the list shows that
        // the old note ends first.
        EXPECT_EQ(events[2].block, kSixteenthBlocks);
    }
}

TEST(ArpSeqOutput, PlayModes)
{
    // Tie: one key starts once and is extended at every step.
    ArpRig tie;
    tie.SetValue(Arp::kPlayMode, 1.0f);
    // A full gate runs down to 0 exactly at the next tick, where the tie renews it before expired
    // notes are ended.
    tie.Set(Arp::kGateLength1, 1.0f);
    Play(tie, {60});
    std::vector<Event> events = tie.Run(5 * kSixteenthBlocks);
    EXPECT_EQ(CountOf(events, true), 1);
    EXPECT_EQ(CountOf(events, false), 0);

    // Overlap keeps other notes sounding; one note at a time ends them.
    for (float playMode : {0.0f, 2.0f})
    {
        ArpRig rig(false);
        rig.SetValue(Arp::kPlayMode, playMode);
        rig.Set(Arp::kGateLength1, 1.0f);
        rig.SetValue(Arp::kArpMode, 2.0f);
        Play(rig, {60, 64});
        // The extra block plays the second step. In mode 0 key 64 has ended 60 by then; in mode 2
        // the gate of 60 outlasts its step and both sound.
        rig.Run(kSixteenthBlocks + 1);
        EXPECT_EQ(rig.arp.soundingNotes.Size(), playMode == 0.0f ? 1u : 2u) << playMode;
    }
}

TEST(ArpSeqOutput, ChordStepsPlayEveryHeldNote)
{
    ArpRig rig;
    rig.SetValue(Arp::kChord1, 1.0f);
    rig.SetValue(Arp::kArpMode, 2.0f);
    Play(rig, {64, 60, 67}, 80);
    // The arpeggio goes up by pitch, so the chord stands for 60 at the first step and for 64 at
    // the second.
    for (int base : {60, 64})
    {
        std::vector<Event> events = rig.Block();
        std::vector<int> ons;
        for (const Event& event : events)
        {
            if (event.IsNoteOn())
                ons.push_back(event.note);
        }
        // The chord follows the order in which the keys were pressed, not the order of the
        // arpeggio.
        EXPECT_EQ(ons, (std::vector<int>{64, 60, 67}));
        ASSERT_EQ(rig.arp.soundingNotes.Size(), 3u);
        EXPECT_EQ(rig.arp.soundingNotes[0].order, base) << "the arpeggio note the chord stands for";
        // Together with the single block above this makes one whole step, so the next pass starts
        // on a tick.
        rig.Run(kSixteenthBlocks - 1);
    }
}

TEST(ArpSeqOutput, MoreThan128SoundingNotesLeaveNoneHanging)
{
    ArpRig rig(false);
    rig.SetValue(Arp::kChord1, 1.0f);
    rig.SetValue(Arp::kPlayMode, 2.0f);
    rig.Set(Arp::kGateLength1, 1.0f);
    std::vector<uint8_t> keys;
    // 100 keys per chord fill the 128 places during the second step, and from then on a new note
    // has to end an earlier one.
    for (uint8_t key = 0; key < 100; ++key)
        keys.push_back(key);
    Play(rig, keys);

    std::map<int, int> sounding;
    const auto track = [&sounding](const std::vector<Event>& events)
    {
        // Note ons minus note offs per pitch. The same pitch may start again while it still
        // sounds, so the balance is compared and not an on/off state.
        for (const Event& event : events)
            sounding[event.note] += event.IsNoteOn() ? 1 : -1;
    };
    track(rig.Run(4 * kSixteenthBlocks));
    EXPECT_EQ(rig.arp.soundingNotes.Size(), 128u);

    for (uint8_t key : keys)
        rig.NoteOff(key);
    // Six more steps give the last gates time to run out before the balance is checked.
    track(rig.Run(6 * kSixteenthBlocks));
    EXPECT_TRUE(rig.arp.soundingNotes.Empty());
    for (const auto& [note, count] : sounding)
        EXPECT_EQ(count, 0) << "note " << note;
}

// The order list is the one store that could grow while rendering: a full
// list played up and down again needs twice its length, reserved up front.
TEST(ArpSeqOutput, FullListsRenderInTheStorageReservedAtConstruction)
{
    for (float arpMode : {4.0f, 5.0f})
    {
        ArpRig rig;
        rig.SetValue(Arp::kArpMode, arpMode);
        rig.SetValue(Arp::kOctaveRepeat, 2.0f);
        rig.SetValue(IGenerator::kRateSynced, 11.0f);
        // Taken before any key is pressed. Equal address and capacity at the end show that the
        // list was never moved or enlarged.
        const uint32_t* storage = rig.arp.arpOrder.data();
        const size_t capacity = rig.arp.arpOrder.capacity();
        std::vector<uint8_t> keys;
        for (uint8_t key = 0; key < 64; ++key)
            keys.push_back(key);
        Play(rig, keys);
        // 300 notes are more than the longest order of 256, so the list is played through to its
        // end and wraps.
        EXPECT_EQ(rig.PlayedNotes(300, 300 * 40).size(), 300u);
        EXPECT_EQ(rig.arp.expandedNotes.Size(), 128u);
        // 64 keys over two octaves make 128 notes: 2 x 128 = 256 with both ends repeated, and 2 x
        // 128 - 2 = 254 without.
        EXPECT_EQ(rig.arp.arpOrder.size(), arpMode == 5.0f ? 256u : 254u);
        EXPECT_EQ(rig.arp.arpOrder.data(), storage);
        EXPECT_EQ(rig.arp.arpOrder.capacity(), capacity);
    }
}

} // namespace
} // namespace Brenvik::engine::testing
