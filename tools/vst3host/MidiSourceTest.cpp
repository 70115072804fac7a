/*
 * Tests both sources of MIDI events: the note list's order, channel and numbers, its refusal of
 * bad items, and the reading of files built with JUCE or broken on purpose. The file tests work in
 * a temporary folder and need no stored sample.
 */
#include "MidiSource.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/files/fixtures/TempFolder.h"

namespace Brenvik::vst3host
{
namespace
{

// Three notes with blanks around them, an empty item and times out of order must give six events.
// At 0.5 s key 60 is both released and struck again, and the note-off has to come first, as the
// expected table has it.
TEST(MidiSourceTest, NoteListBecomesTimedNoteOnsAndOffs)
{
    // The second note starts where the first on the same key ends.
    const juce::MidiMessageSequence sequence = ParseNoteList(" 0.5:60:100:0.25 ; 0:60:64:0.5;;1:127:1:2 ");
    ASSERT_EQ(sequence.getNumEvents(), 6);
    const struct
    {
        double time;
        bool on;
        int note;
        int velocity;
    } expected[] = {
        {0.0, true, 60, 64},  {0.5, false, 60, 0}, {0.5, true, 60, 100},
        {0.75, false, 60, 0}, {1.0, true, 127, 1}, {3.0, false, 127, 0},
    };
    for (int index = 0; index < 6; ++index)
    {
        const juce::MidiMessage& message = sequence.getEventPointer(index)->message;
        EXPECT_DOUBLE_EQ(message.getTimeStamp(), expected[index].time) << index;
        EXPECT_EQ(message.isNoteOn(), expected[index].on) << index;
        EXPECT_EQ(message.getNoteNumber(), expected[index].note) << index;
        EXPECT_EQ(message.getChannel(), 1) << index;
        if (expected[index].on)
        {
            EXPECT_EQ(message.getVelocity(), expected[index].velocity) << index;
        }
    }
    EXPECT_EQ(ParseNoteList("").getNumEvents(), 0);
}

// Each case breaks one rule: too few or too many fields, a trailing colon, a key, velocity, time
// or duration out of range, a fraction where a whole number belongs, or a value that is not
// finite. The second case has a good first item, to show that the count moves on.
TEST(MidiSourceTest, MalformedNotesNameTheItem)
{
    const struct
    {
        const char* text;
        const char* item;
    } cases[] = {
        {"0:60:100", "note 1"},     {"0:60:100:0.5;x:60:100:1", "note 2"},
        {"0:128:100:1", "note 1"},  {"0:60:0:1", "note 1"},
        {"0:60:128:1", "note 1"},   {"-1:60:100:1", "note 1"},
        {"0:60:100:0", "note 1"},   {"0:60:100:1:", "note 1"},
        {"0:60:100:1:2", "note 1"}, {"0:60.5:100:1", "note 1"},
        {"inf:60:100:1", "note 1"}, {"0:60:100:nan", "note 1"},
    };
    for (const auto& test : cases)
    {
        try
        {
            ParseNoteList(test.text);
            ADD_FAILURE() << test.text << " parsed";
        }
        catch (const CException& error)
        {
            // rfind with position 0 can match at the start only, so the message must begin with
            // the item's number.
            EXPECT_EQ(std::string(error.what()).rfind(test.item, 0), 0u) << test.text << ": " << error.what();
        }
    }
}

// The tempo stands in a track of its own and must still set the times of the other one. At 480
// ticks and 0.25 s a quarter, ticks 240, 480 and 960 become 0.125, 0.25 and 0.5 s.
TEST(MidiSourceTest, MidiFileTracksMergeWithTimesInSeconds)
{
    Brenvik::testing::TempFolder folder;
    juce::MidiFile file;
    file.setTicksPerQuarterNote(480);
    juce::MidiMessageSequence tempo;
    tempo.addEvent(juce::MidiMessage::tempoMetaEvent(250000)); // 240 bpm: a quarter lasts 0.25 s
    file.addTrack(tempo);
    juce::MidiMessageSequence notes;
    notes.addEvent(juce::MidiMessage::noteOn(2, 64, static_cast<juce::uint8>(90)).withTimeStamp(480));
    notes.addEvent(juce::MidiMessage::noteOff(2, 64).withTimeStamp(960));
    notes.addEvent(juce::MidiMessage::controllerEvent(2, 1, 20).withTimeStamp(240));
    notes.sort();
    file.addTrack(notes);
    {
        // The stream lives in this inner block so that it is flushed and closed before the file is
        // read back.
        juce::FileOutputStream stream{juce::File(folder / "phrase.mid")};
        ASSERT_TRUE(file.writeTo(stream));
    }

    const juce::MidiMessageSequence sequence = ReadMidiFile(folder / "phrase.mid");
    ASSERT_EQ(sequence.getNumEvents(), 3); // the tempo and end-of-track events are dropped
    EXPECT_TRUE(sequence.getEventPointer(0)->message.isController());
    EXPECT_DOUBLE_EQ(sequence.getEventPointer(0)->message.getTimeStamp(), 0.125);
    EXPECT_TRUE(sequence.getEventPointer(1)->message.isNoteOn());
    EXPECT_DOUBLE_EQ(sequence.getEventPointer(1)->message.getTimeStamp(), 0.25);
    EXPECT_TRUE(sequence.getEventPointer(2)->message.isNoteOff());
    EXPECT_DOUBLE_EQ(sequence.getEventPointer(2)->message.getTimeStamp(), 0.5);
}

// Covers three ways to fail: no file at all, a file with the right first four bytes but no valid
// header after them, and a folder in place of a file.
TEST(MidiSourceTest, UnreadableMidiFilesAreErrors)
{
    Brenvik::testing::TempFolder folder;
    EXPECT_THROW(ReadMidiFile(folder / "missing.mid"), CException);
    EXPECT_THROW(ReadMidiFile(folder.Write("bad.mid", "MThd garbage")), CException);
    EXPECT_THROW(ReadMidiFile(folder.Path()), CException);
}

} // namespace
} // namespace Brenvik::vst3host
