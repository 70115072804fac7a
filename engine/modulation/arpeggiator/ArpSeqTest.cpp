/*
 * Drives the arpeggiator one block at a time and checks what it sends and what it remembers. The
 * tests build their own ArpRig, so no state passes from one test to another. Notes queued with
 * NoteOn, NoteOff or Send sit in the rig's input until Block processes them, returns the events
 * sent and empties the input. A check after a block therefore looks at either those events or the
 * arpeggiator's own lists, such as heldNotes and keysDown. The parameter tests come first and
 * mostly need no block; the note tests depend on how presses, releases and mode changes are split
 * between blocks.
 */
#include "engine/modulation/arpeggiator/ArpSeq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/framework/SharedConstantTables.h"
#include "engine/modulation/arpeggiator/ArpSeqTestRig.h"

namespace Brenvik::engine::testing
{
namespace
{

using dsp::IGenerator;

// Flattens a list to its pitches in slot order. Comparisons made through it check the order as
// well as the content, but not velocity, channel or press order.
std::vector<int> Notes(const NoteList& list)
{
    std::vector<int> notes;
    for (uint32_t i = 0; i < list.Size(); ++i)
        notes.push_back(list[i].note);
    return notes;
}

// ---- Parameters ----

TEST(ArpSeqParameters, HundredParametersWithTheirReportedNames)
{
    // Passing false skips ApplyProductSettings, so the module keeps the values and ranges it was
    // constructed with.
    ArpRig rig(false);
    EXPECT_EQ(rig.arp.GetParameterCount(), 100u);
    const std::map<uint32_t, std::string> names = {
        {0, "ArpSeq_Mode"},
        {3, "ArpSeq_RateSynced"},
        {13, "ArpSeq_Swing"},
        {14, "ArpSeq_ArpSeqMode"},
        {18, "ArpSeq_AllowDuplicatedNotes"},
        {25, "ArpSeq_UserScaleWeight1"},
        {36, "ArpSeq_UserScaleWeight12"},
        {41, "ArpSeq_SeqLength1"},
        {46, "ArpSeq_SeqLength6"},
        {51, "ArpSeq_Random1_Amount"},
        {57, "ArpSeq_ClockDivider1"},
        {68, "ArpSeq_CurrentStep6"},
        {74, "ArpSeq_Generate6"},
        {83, "ArpSeq_GateLength1"},
        {87, "ArpSeq_OctaveRepeat"},
        {94, "ArpSeq_Spread"},
        {99, "ArpSeq_RepeatCycles"},
    };
    for (const auto& [index, name] : names)
        EXPECT_EQ(rig.Name(index), name) << index;
    // Index 100 is one past the last parameter. It has no name, and the write below must leave
    // nothing to read back.
    EXPECT_EQ(rig.Name(100), "");

    rig.Set(100, 0.7f);
    EXPECT_EQ(rig.arp.GetParameter(100), 0.0f);
}

TEST(ArpSeqParameters, StartingValuesAsBuilt)
{
    ArpRig rig(false);
    // The rig's constructor writes kMidiSync and kRateSynced even without the product settings, so
    // neither can be listed here as a starting value. Offsets reach later members of a numbered
    // group: kSeqLength1 + 5 is the sixth length, index 46.
    const std::map<uint32_t, float> values = {
        {IGenerator::kMode, 1.0f},
        {IGenerator::kSppHardFollow, 1.0f},
        {Arp::kArpSeqMode, 0.0f},
        {Arp::kAllowDuplicatedNotes, 1.0f},
        {Arp::kUserScaleWeight1 + 11, 1.0f},
        {Arp::kVelocityAmount, 1.0f},
        {Arp::kSeqLength1 + 5, 1.0f},
        {Arp::kClockDivider1, 1.0f},
        {Arp::kPitchDev1, -1.0f},
        {Arp::kOctave1, 0.0f},
        {Arp::kVelocity1, 1.0f},
        {Arp::kTrigProba1, 1.0f},
        {Arp::kGateLength1, 0.05f},
        {Arp::kOctaveRepeat, 1.0f},
        {Arp::kChord1, 0.0f},
        {Arp::kOnOff1, 1.0f},
        {Arp::kSpread, 0.0f},
    };
    for (const auto& [index, value] : values)
        EXPECT_FLOAT_EQ(rig.Value(index), value) << rig.Name(index);

    // Steps and mappings.
    rig.Set(Arp::kArpSeqMode, 1.0f);
    // Set takes a normalized value, so 1.0 lands on the top of the parameter's range. That is 2
    // here, but 1 once the product settings are applied.
    EXPECT_EQ(rig.Value(Arp::kArpSeqMode), 2.0f);
    rig.Set(Arp::kGateLength1, 1.0f);
    EXPECT_FLOAT_EQ(rig.Value(Arp::kGateLength1), 4.0f);
    rig.Set(Arp::kSpread, 1.0f);
    EXPECT_FLOAT_EQ(rig.Value(Arp::kSpread), 0.6f);
    rig.Set(Arp::kOctaveRepeat, 1.0f);
    EXPECT_EQ(rig.Value(Arp::kOctaveRepeat), 4.0f);
    rig.Set(Arp::kUserScale, 1.0f);
    EXPECT_EQ(rig.Value(Arp::kUserScale), 4095.0f);
    const std::vector<float> syncRates(dsp::ArpDefaultSyncRates.begin(), dsp::ArpDefaultSyncRates.end());
    EXPECT_EQ(rig.arp.Child<0>().syncRates, syncRates);
    EXPECT_EQ(rig.arp.Child<0>().rateInputMode, IGenerator::kRateInputPerBlock);
}

TEST(ArpSeqParameters, ProductSettings)
{
    ArpRig rig;
    EXPECT_NEAR(rig.Value(Arp::kGateLength1), 0.906f, 1e-6f);
    EXPECT_EQ(rig.Value(Arp::kVelocity1), 99.0f);
    EXPECT_EQ(rig.Value(Arp::kTrigProba1), 1.0f);
    EXPECT_EQ(rig.Value(Arp::kSeqLength1 + 3), 1.0f);
    EXPECT_EQ(rig.Value(Arp::kCurrentStep1 + 3), 0.0f);

    // On or off only: the sequencer is out of reach.
    rig.Set(Arp::kArpSeqMode, 1.0f);
    EXPECT_EQ(rig.Value(Arp::kArpSeqMode), 1.0f);
    rig.Set(Arp::kOctaveRepeat, 1.0f);
    EXPECT_EQ(rig.Value(Arp::kOctaveRepeat), 6.0f);
    rig.Set(Arp::kGateLength1, 0.0f);
    EXPECT_FLOAT_EQ(rig.Value(Arp::kGateLength1), 0.06f);

    // Free rate 0.1 to 50 Hz on a fifth-power curve.
    rig.Set(IGenerator::kRateUnSynced, 0.0f);
    EXPECT_FLOAT_EQ(rig.Value(IGenerator::kRateUnSynced), 0.1f);
    rig.Set(IGenerator::kRateUnSynced, 0.5f);
    // Halfway, the fifth power gives 0.5^5 = 1/32 of the 49.9 Hz span, so the rate is about 1.66
    // Hz rather than the 25 Hz of a linear control.
    EXPECT_NEAR(rig.Value(IGenerator::kRateUnSynced), 0.1f + 49.9f / 32.0f, 1e-4f);
    rig.Set(IGenerator::kRateUnSynced, 1.0f);
    EXPECT_FLOAT_EQ(rig.Value(IGenerator::kRateUnSynced), 50.0f);
    const std::vector<float> syncRates(dsp::ArpSyncRates.begin(), dsp::ArpSyncRates.end());
    EXPECT_EQ(rig.arp.Child<0>().syncRates, syncRates);
}

TEST(ArpSeqParameters, TableSteppedPeriodsTruncateToWholeTicks)
{
    // The step is a plain parameter value written through SetValue, not a normalized one. The
    // expected result is the whole number left after the fraction is dropped, so a period below
    // one tick becomes 0. Step 0 of kRepeatCycles is the exception to small numbers: it gives the
    // largest uint32_t.
    struct Case
    {
        uint32_t param;
        float step;
        uint32_t expected;
    };
    const Case cases[] = {
        {Arp::kRealign, 0, 0},       {Arp::kRealign, 1, 0},
        {Arp::kRealign, 2, 1},       {Arp::kRealign, 5, 8},
        {Arp::kRandomizeRate, 4, 0}, {Arp::kRandomizeRate, 5, 1},
        {Arp::kRandomizeRate, 8, 8}, {Arp::kRepeatCycles, 0, 4294967295u},
        {Arp::kRepeatCycles, 5, 6},
    };
    for (const Case& c : cases)
    {
        // A new rig for each case keeps a period set by the previous row from satisfying this one.
        ArpRig rig;
        rig.SetValue(c.param, c.step);
        rig.Block();
        // Any parameter other than the first two is read from cycleLimit, so a row for a further
        // parameter needs its own branch here.
        const uint32_t actual = c.param == Arp::kRealign         ? rig.arp.realignPeriod
                                : c.param == Arp::kRandomizeRate ? rig.arp.randomizePeriod
                                                                 : rig.arp.cycleLimit;
        EXPECT_EQ(actual, c.expected) << rig.Name(c.param) << " " << c.step;
    }
}

// ---- Note memory ----

TEST(ArpSeqNotes, OffPassesNotesThroughInTheSameBlock)
{
    ArpRig rig;
    rig.NoteOn(60, 90, 3);
    std::vector<Event> events = rig.Block();
    ASSERT_EQ(events.size(), 1u);
    // The status byte joins the message type and the channel: 0x90 | 3 = 0x93, which shows that
    // the channel passes through too.
    EXPECT_EQ(events[0].status, 0x93);
    EXPECT_EQ(events[0].note, 60);
    EXPECT_EQ(events[0].velocity, 90);
    EXPECT_EQ(Notes(rig.arp.heldNotes), std::vector<int>{60});

    rig.NoteOff(60, 3);
    events = rig.Block();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, 0x83);
    EXPECT_EQ(events[0].note, 60);
    EXPECT_TRUE(rig.arp.heldNotes.Empty());
    EXPECT_TRUE(rig.arp.keysDown.Empty());
    // Nothing else ever plays while off.
    EXPECT_TRUE(rig.Run(3 * kSixteenthBlocks).empty());
}

TEST(ArpSeqNotes, DataBytesAreSevenBit)
{
    // Reports one sounding voice whatever the note. It is declared before the rig, which gets a
    // pointer to it, and so outlives the rig.
    struct FixedVoices : Arp::INoteHelper
    {
        int32_t CountSoundingVoices(int32_t) override { return 1; }
    } voices;
    ArpRig rig(true, &voices);
    rig.SetValue(Arp::kHold, 1.0f);
    // Both data bytes have the top bit set. Keeping the low seven bits turns 0xBC (188) into 60
    // and 0xE4 (228) into 100.
    rig.Send(0x90, 0xBC, 0xE4);
    std::vector<Event> events = rig.Block();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].note, 60);
    EXPECT_EQ(events[0].velocity, 100);

    // A velocity byte of 0x80 is a velocity of 0: a note off.
    rig.Send(0x90, 0xBC, 0x80);
    rig.Block();
    EXPECT_EQ(Notes(rig.arp.heldNotes), std::vector<int>{60});

    // Hold off ends the latched note through the voice count.
    rig.SetValue(Arp::kHold, 0.0f);
    events = rig.Block();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].IsNoteOff());
    EXPECT_EQ(events[0].note, 60);
}

// Lets a test set the voice count of each note between blocks. A note that is not in the map reads
// as 0 voices.
struct CountingVoices : Arp::INoteHelper
{
    int32_t CountSoundingVoices(int32_t note) override { return counts[note]; }
    std::map<int32_t, int32_t> counts;
};

TEST(ArpSeqNotes, HoldOffWhileOffEndsReleasedVoicesAndKeepsOneForAKeyPressedAgain)
{
    CountingVoices voices;
    ArpRig rig(true, &voices);
    rig.SetValue(Arp::kHold, 1.0f);
    rig.NoteOn(60);
    rig.NoteOn(64);
    rig.Block();
    rig.NoteOff(60);
    rig.NoteOff(64);
    EXPECT_TRUE(rig.Block().empty()) << "latched: the note offs are swallowed";
    rig.NoteOn(60);
    EXPECT_EQ(CountOf(rig.Block(), true), 1);

    // Note 60 was pressed, released under hold and pressed again, so it has two voices but one key
    // down; 64 has one voice and no key. Ending the voices beyond the keys still down gives 2 - 1
    // = 1 note off for 60 and 1 - 0 = 1 for 64.
    voices.counts = {{60, 2}, {64, 1}};
    rig.SetValue(Arp::kHold, 0.0f);
    const std::vector<Event> events = rig.Block();
    std::map<int, int> offs;
    // An event for another note adds an entry even when it counts 0, so the map comparison also
    // fails on stray notes.
    for (const Event& event : events)
        offs[event.note] += event.IsNoteOff() ? 1 : 0;
    EXPECT_EQ(offs, (std::map<int, int>{{60, 1}, {64, 1}}));
    EXPECT_EQ(Notes(rig.arp.heldNotes), std::vector<int>{60});
}

TEST(ArpSeqNotes, WithoutDuplicatesARepeatedKeyRefreshesTheHeldNote)
{
    ArpRig rig;
    rig.SetValue(Arp::kAllowDuplicatedNotes, 0.0f);
    rig.NoteOn(60, 50);
    rig.NoteOn(60, 80);
    rig.Block();
    ASSERT_EQ(rig.arp.heldNotes.Size(), 1u);
    // The single entry takes the order and velocity of the second press. The release paired with
    // the first press then finds no entry, and only the second release empties the list.
    EXPECT_EQ(rig.arp.heldNotes[0].order, 2);
    EXPECT_EQ(rig.arp.heldNotes[0].velocity, 80);

    rig.NoteOff(60);
    rig.Block();
    EXPECT_EQ(rig.arp.heldNotes.Size(), 1u) << "the first release matches no held note";
    rig.NoteOff(60);
    rig.Block();
    EXPECT_TRUE(rig.arp.heldNotes.Empty());

    rig.SetValue(Arp::kAllowDuplicatedNotes, 1.0f);
    rig.NoteOn(60);
    rig.NoteOn(60);
    rig.Block();
    EXPECT_EQ(rig.arp.heldNotes.Size(), 2u);
}

TEST(ArpSeqNotes, OctaveRepeatExpandsOctaveByOctave)
{
    ArpRig rig;
    rig.SetValue(Arp::kOctaveRepeat, 3.0f);
    rig.NoteOn(60);
    rig.NoteOn(64);
    rig.Block();
    // The whole chord is repeated before the next octave starts: 60 and 64, then both plus 12,
    // then both plus 24.
    EXPECT_EQ(Notes(rig.arp.expandedNotes), (std::vector<int>{60, 64, 72, 76, 84, 88}));

    rig.SetValue(Arp::kOctaveRepeat, 1.0f);
    // The expanded list follows the parameter while the keys stay down; no new note is needed to
    // rebuild it.
    rig.Block();
    EXPECT_EQ(Notes(rig.arp.expandedNotes), (std::vector<int>{60, 64}));
}

TEST(ArpSeqNotes, FullListsOverwriteTheirEarliestSlots)
{
    ArpRig rig;
    // The first 128 presses fill the list with notes 0 to 127 on channel 0. The last two are notes
    // 0 and 1 on channel 1 and take slots 0 and 1, so slot 2 still holds its first note.
    for (int i = 0; i < 130; ++i)
        rig.NoteOn(static_cast<uint8_t>(i % 128), 100, static_cast<uint8_t>(i / 128));
    rig.Block();
    EXPECT_EQ(rig.arp.heldNotes.Size(), 128u);
    EXPECT_EQ(rig.arp.heldNotes[0].note, 0);
    EXPECT_EQ(rig.arp.heldNotes[0].channel, 1);
    EXPECT_EQ(rig.arp.heldNotes[2].note, 2);
    // A released key whose entry was overwritten still passes its note off.
    rig.NoteOff(0);
    const std::vector<Event> events = rig.Block();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].IsNoteOff());
}

TEST(ArpSeqNotes, SwitchingOffSendsTheHeldNotesAndOnEndsThePassedNotes)
{
    ArpRig rig;
    rig.NoteOn(60);
    rig.Block();
    // Off to on: the passed-through note stops.
    rig.Set(Arp::kArpSeqMode, 1.0f);
    std::vector<Event> events = rig.Block();
    // Only the first event is fixed: the passed note must end before anything the arpeggio may
    // start in the same block.
    ASSERT_GE(events.size(), 1u);
    EXPECT_TRUE(events[0].IsNoteOff());
    EXPECT_EQ(events[0].note, 60);

    rig.NoteOn(64);
    rig.Run(3 * kSixteenthBlocks);
    rig.Set(Arp::kArpSeqMode, 0.0f);
    events = rig.Block();
    std::vector<int> ons;
    for (const Event& event : events)
    {
        if (event.IsNoteOn())
            ons.push_back(event.note);
    }
    // The keys are still down when the arpeggiator goes off, so both are sent as note ons in the
    // order they were pressed.
    EXPECT_EQ(ons, (std::vector<int>{60, 64}));
    // The arpeggio's own note was ended with them.
    EXPECT_GE(CountOf(events, false), 1);
    EXPECT_TRUE(rig.arp.soundingNotes.Empty());
}

TEST(ArpSeqNotes, HoldLatchesUntilANewChordReplacesIt)
{
    ArpRig rig;
    rig.Set(Arp::kArpSeqMode, 1.0f);
    rig.SetValue(Arp::kHold, 1.0f);
    rig.NoteOn(60);
    rig.NoteOn(64);
    rig.Block();
    rig.NoteOff(60);
    rig.NoteOff(64);
    rig.Block();
    // The pattern's opening 60 falls in the blocks above, whose events are not collected, so the
    // collected notes continue at 64. That they continue at all shows the latch outlasting the
    // releases.
    EXPECT_EQ(rig.PlayedNotes(3), (std::vector<int>{64, 60, 64}));

    // No key is down any more, so this press starts a new chord and replaces the latched one
    // instead of joining it.
    rig.NoteOn(67);
    rig.Block();
    EXPECT_EQ(Notes(rig.arp.heldNotes), std::vector<int>{67});
    EXPECT_EQ(rig.PlayedNotes(2), (std::vector<int>{67, 67}));

    // Hold off drops the latched notes no key holds.
    rig.NoteOff(67);
    rig.SetValue(Arp::kHold, 0.0f);
    rig.Block();
    EXPECT_TRUE(rig.arp.heldNotes.Empty());
}

TEST(ArpSeqNotes, ResetEndsEverything)
{
    ArpRig rig;
    rig.Set(Arp::kArpSeqMode, 1.0f);
    rig.NoteOn(60);
    rig.NoteOn(64);
    rig.Block();
    // Reset itself returns no events; the note offs come out with the next block.
    rig.arp.Reset(true);
    const std::vector<Event> events = rig.Block();
    // Both held notes, and the arpeggio's sounding note.
    EXPECT_EQ(CountOf(events, false), 3);
    EXPECT_EQ(CountOf(events, true), 0);
    EXPECT_TRUE(rig.arp.heldNotes.Empty());
    EXPECT_TRUE(rig.arp.keysDown.Empty());
    EXPECT_TRUE(rig.arp.soundingNotes.Empty());
    EXPECT_TRUE(rig.Run(2 * kSixteenthBlocks).empty());
}

// An idle arpeggiator whose blocks would idle as before rests (RestBlock)
// without running; what it plays once notes come is what one that ran every
// block plays. Events in and written values end the rest.
TEST(ArpSeqNotes, RestedIdleBlocksPlayAsBlocksThatRan)
{
    ArpRig rested;
    ArpRig ran;
    for (ArpRig* rig : {&rested, &ran})
        rig->Set(Arp::kArpSeqMode, 1.0f);
    // Fills the same fields as ArpRig::Block, so RestBlock judges the block that would otherwise
    // run. Keep the two in step.
    auto context = [](ArpRig& rig)
    {
        dsp::ProcessContext c;
        c.midiInput = &rig.input;
        c.midiOutput = &rig.output;
        c.frameCount = kBlock;
        c.tempo = rig.tempo;
        c.playing = rig.playing ? 1 : 0;
        c.position = static_cast<float>(rig.position);
        return c;
    };
    // The mode write above would end a rest, so both rigs run a few blocks to take it in first.
    ran.Run(3);
    rested.Run(3);
    uint32_t restedBlocks = 0;
    for (int block = 0; block < 200; ++block)
    {
        ran.Block();
        // When a rest is refused the block must be run, so that both rigs cover the same 200
        // blocks of time. The rigs are not playing, so a rested block leaves no song position
        // behind.
        if (rested.arp.RestBlock(context(rested)))
            ++restedBlocks;
        else
            rested.Block();
    }
    EXPECT_GE(restedBlocks, 199u);
    rested.NoteOn(60);
    EXPECT_FALSE(rested.arp.RestBlock(context(rested))) << "a note in must run";
    // The queued note was never processed. Clearing it keeps it out of the comparison that
    // follows.
    rested.input.count = 0;
    rested.Set(Arp::kArpMode, 0.5f);
    ran.Set(Arp::kArpMode, 0.5f);
    EXPECT_FALSE(rested.arp.RestBlock(context(rested))) << "a write must run";
    for (ArpRig* rig : {&rested, &ran})
    {
        rig->NoteOn(60);
        rig->NoteOn(64);
        rig->NoteOn(67);
    }
    const std::vector<Event> expected = ran.Run(8 * kSixteenthBlocks);
    const std::vector<Event> played = rested.Run(8 * kSixteenthBlocks);
    ASSERT_EQ(played.size(), expected.size());
    // Without a minimum count, two silent rigs would also match.
    ASSERT_GE(played.size(), 8u);
    for (size_t i = 0; i < played.size(); ++i)
    {
        EXPECT_EQ(played[i].status, expected[i].status) << i;
        EXPECT_EQ(played[i].note, expected[i].note) << i;
        EXPECT_EQ(played[i].velocity, expected[i].velocity) << i;
        // RestBlock does not advance the rig's block counter, so the rested rig's numbers lag by
        // the blocks it rested. With all 200 rested, its block 3 is block 203 of the other rig.
        EXPECT_EQ(played[i].block + restedBlocks, expected[i].block) << i;
    }
}

} // namespace
} // namespace Brenvik::engine::testing
