/*
 * Builds small MIDI files in memory and checks what ParseMidiFile makes of them. Header and
 * AddTrack assemble the bytes, and TwoTrackSong supplies a good file that the error tests cut or
 * alter by byte offset, so a change to its layout must be carried over to those offsets. The tests
 * cover timing by tempo map and at a fixed rate, the message for each listed fault, and the
 * behaviour on cut and damaged copies.
 */
#include "tools/morv-render/MidiFile.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "basictools/CException.h"

namespace Brenvik::render
{
namespace
{

using Bytes = std::vector<uint8_t>;

// The fixed 14 bytes: signature, length 6, then three big-endian 16-bit fields. Format and track
// count write only their low byte, so both must stay below 256. The format lands at offset 9 and
// the division at 12 and 13.
Bytes Header(uint16_t format, uint16_t tracks, uint16_t division)
{
    return {'M',
            'T',
            'h',
            'd',
            0,
            0,
            0,
            6,
            0,
            static_cast<uint8_t>(format),
            0,
            static_cast<uint8_t>(tracks),
            static_cast<uint8_t>(division >> 8),
            static_cast<uint8_t>(division & 0xFF)};
}

// Writes the actual length of events, big-endian, ahead of them. The end-of-track event is not
// added, so a test can leave it out.
void AddTrack(Bytes& file, std::initializer_list<uint8_t> events)
{
    const uint32_t size = static_cast<uint32_t>(events.size());
    file.insert(file.end(),
                {'M', 'T', 'r', 'k', static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
                 static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
    file.insert(file.end(), events);
}

// Format 1 at 96 ticks per quarter: a tempo track that halves the tempo after
// one quarter, and a note track using running status and a long delta time.
Bytes TwoTrackSong()
{
    Bytes file = Header(1, 2, 96);
    AddTrack(file, {0x00, 0xFF, 0x03, 0x01, 'T',              // track name
                    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // 500000 us per quarter
                    0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // at tick 96: 1000000 us
                    0x00, 0xFF, 0x2F, 0x00});
    AddTrack(file, {0x00, 0x91, 60,   100,        // tick 0
                    0x60, 64,   90,               // tick 96, running status
                    0x00, 0xF0, 0x02, 0x01, 0xF7, // system exclusive, skipped
                    0x81, 0x40, 0x81, 60,   0,    // tick 288
                    0x00, 0xFF, 0x2F, 0x00});
    return file;
}

TEST(MidiFileTest, MergesTracksThroughTheTempoMap)
{
    const auto events = ParseMidiFile(TwoTrackSong(), "song.mid");
    // Two note-ons and one note-off come out; the track name, tempo and system-exclusive events
    // leave no entry.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_DOUBLE_EQ(events[0].seconds, 0.0);
    EXPECT_EQ(events[0].status, 0x91);
    EXPECT_EQ(events[0].data1, 60);
    // The tempo change at tick 96 counts only from there on, so the quarter before it still lasts
    // 0.5 s.
    EXPECT_DOUBLE_EQ(events[1].seconds, 0.5);
    // The file does not repeat this status; it is carried over from the note before.
    EXPECT_EQ(events[1].status, 0x91);
    EXPECT_EQ(events[1].data1, 64);
    EXPECT_EQ(events[1].data2, 90);
    // Tick 288: one quarter at 0.5 s, two at 1 s.
    EXPECT_DOUBLE_EQ(events[2].seconds, 2.5);
    EXPECT_EQ(events[2].status, 0x81);
}

TEST(MidiFileTest, SmpteDivisionTicksAtAFixedRate)
{
    // The high byte 0xE7 stands for -25 and the low byte 0x28 for 40, so 1000 ticks make a second.
    Bytes file = Header(0, 1, 0xE728); // 25 frames per second, 40 ticks per frame
    // The delta 0x83 0x74 is 3 * 128 + 116 = 500.
    AddTrack(file, {0x83, 0x74, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}); // tick 500
    const auto events = ParseMidiFile(file, "song.mid");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_DOUBLE_EQ(events[0].seconds, 0.5);
}

TEST(MidiFileTest, BadFilesGiveClearErrors)
{
    const Bytes song = TwoTrackSong();
    Bytes missingEnd = Header(0, 1, 96);
    AddTrack(missingEnd, {0x00, 0x90, 60, 100});
    Bytes orphanData = Header(0, 1, 96);
    AddTrack(orphanData, {0x00, 60, 100, 0x00, 0xFF, 0x2F, 0x00});
    // Four bytes in a row have the top bit set, so the delta is refused at the fourth, whatever
    // follows.
    Bytes longDelta = Header(0, 1, 96);
    AddTrack(longDelta, {0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00});
    // The text event claims 127 bytes where five are left in the track.
    Bytes longMeta = Header(0, 1, 96);
    AddTrack(longMeta, {0x00, 0xFF, 0x01, 0x7F, 'x', 0x00, 0xFF, 0x2F, 0x00});
    Bytes format2 = song;
    format2[9] = 2;
    Bytes format0TwoTracks = song;
    format0TwoTracks[9] = 0;
    Bytes noDivision = song;
    noDivision[12] = noDivision[13] = 0;
    Bytes badHeader = song;
    badHeader[0] = 'X';
    Bytes oneTrackMissing = song;
    // Header, chunk header and the 23 event bytes of the first track: the file ends exactly
    // between two chunks, so the loss shows in the track count and not as a cut read.
    oneTrackMissing.resize(14 + 8 + 23);

    const struct
    {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "not a Standard MIDI File"},
        {"bad header", badHeader, "not a Standard MIDI File"},
        {"header only", Bytes(song.begin(), song.begin() + 14), "truncated"},
        {"cut in a chunk header", Bytes(song.begin(), song.begin() + 18), "truncated"},
        {"cut in a track", Bytes(song.begin(), song.end() - 3), "truncated"},
        {"track missing", oneTrackMissing, "2 tracks announced, 1 found"},
        {"no end of track", missingEnd, "without an end-of-track"},
        {"data without status", orphanData, "without a status byte"},
        {"delta over four bytes", longDelta, "malformed"},
        {"meta past the track", longMeta, "truncated"},
        {"format 2", format2, "format 2 is not supported"},
        {"format 0 with two tracks", format0TwoTracks, "must hold one track"},
        {"division zero", noDivision, "time division of zero"},
    };
    for (const auto& entry : cases)
    {
        try
        {
            ParseMidiFile(entry.bytes, "song.mid");
            ADD_FAILURE() << "accepted: " << entry.name;
        }
        catch (const CException& error)
        {
            // With a start position of 0, rfind can match only at the very beginning, so the
            // source must be a prefix.
            EXPECT_EQ(std::string(error.what()).rfind("song.mid: ", 0), 0u) << error.what();
            EXPECT_NE(std::string(error.what()).find(entry.message), std::string::npos)
                << entry.name << ": " << error.what();
        }
    }
    EXPECT_THROW(ReadMidiFile("/nonexistent/song.mid"), CException);
}

TEST(MidiFileTest, EveryCutOfAFileIsRefusedAndEveryFlippedByteIsSafe)
{
    const Bytes song = TwoTrackSong();
    // Even the longest cut, one byte short, is refused, because the second track then announces
    // more bytes than are left.
    for (size_t length = 0; length < song.size(); ++length)
        EXPECT_THROW(ParseMidiFile(Bytes(song.begin(), song.begin() + length), "song.mid"), CException)
            << length;
    for (size_t position = 0; position < song.size(); ++position)
    {
        // 0x01 changes a value slightly, 0x80 switches the bit that marks status bytes and
        // continued lengths, and 0xFF inverts the whole byte.
        for (uint8_t flip : {0x01, 0x80, 0xFF})
        {
            Bytes damaged = song;
            damaged[position] ^= flip;
            // A damaged file may parse or raise CException, and both pass. Another type of
            // exception would escape the catch and fail the test.
            try
            {
                ParseMidiFile(damaged, "song.mid");
            }
            catch (const CException&)
            {
            }
        }
    }
}

} // namespace
} // namespace Brenvik::render
