/*
 * Turns the bytes of a Standard MIDI File into channel messages stamped with seconds. ParseMidi
 * checks the header, then gives ReadTrack a ByteReader limited to one track chunk at a time;
 * ReadTrack appends messages and tempo changes to two lists shared by the tracks, with absolute
 * ticks and one running order number. Sorting and conversion to seconds wait until the tracks are
 * read, since a tempo change in one track governs the others. Errors travel as MidiError up to
 * ParseMidiFile, which adds the source name and throws CException instead.
 */
#include "tools/morv-render/MidiFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "basictools/CException.h"

namespace Brenvik::render
{
namespace
{

// The tempo in force until the first tempo event: half a second per quarter note, or 120 quarters
// per minute.
constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;

// Raised inside the reader and turned into one CException naming the file.
struct MidiError
{
    std::string message;
};

// Being noreturn, it lets Variable end in a call to it without returning a value.
[[noreturn]] void Fail(const std::string& message)
{
    throw MidiError{message};
}

// Reads within [position, end) only; every read past the end throws.
class ByteReader
{
public:
    ByteReader(const uint8_t* begin, const uint8_t* end) : position(begin), end(end) {}

    bool AtEnd() const { return position >= end; }
    size_t Remaining() const { return static_cast<size_t>(end - position); }

    uint8_t Byte(const char* what)
    {
        if (position >= end)
            Fail(std::string("MIDI file truncated in ") + what);
        return *position++;
    }
    // Looks without consuming, so that ReadTrack can leave a data byte in place under running
    // status.
    uint8_t Peek(const char* what)
    {
        if (position >= end)
            Fail(std::string("MIDI file truncated in ") + what);
        return *position;
    }
    // Most significant byte first: 0x01 0xE0 read as two bytes gives 480. The result has room for
    // four bytes.
    uint32_t Big(int bytes, const char* what)
    {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | Byte(what);
        return value;
    }
    // Variable-length quantity of at most four bytes.
    uint32_t Variable(const char* what)
    {
        uint32_t value = 0;
        // Each byte adds seven bits, and a clear top bit marks the last one: 0x81 0x40 gives 1 *
        // 128 + 64 = 192. If the fourth byte still has its top bit set, the loop runs out and the
        // quantity is refused.
        for (int i = 0; i < 4; ++i)
        {
            const uint8_t byte = Byte(what);
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        Fail(std::string("MIDI file has a malformed length or delta time in ") + what);
    }
    void Skip(uint32_t count, const char* what)
    {
        // Compared with the bytes left before the pointer moves, because count comes from the file
        // and may reach far past the buffer.
        if (count > Remaining())
            Fail(std::string("MIDI file truncated in ") + what);
        position += count;
    }
    const uint8_t* Position() const { return position; }

private:
    const uint8_t* position;
    const uint8_t* end;
};

// The order number is unique across the tracks and settles ties between events on the same tick.
struct TickEvent
{
    uint64_t tick;
    uint32_t order;
    TimedMidiEvent event;
};

struct TempoChange
{
    uint64_t tick;
    uint32_t order;
    uint32_t microsecondsPerQuarter;
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other channel
// messages two. Meant for status bytes below 0xF0.
int DataBytes(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Reads one chunk up to its end-of-track event; reaching the end of the chunk without one is an
// error. Tick and running status start afresh for each track, while order carries on from the
// track before.
void ReadTrack(ByteReader& reader, std::vector<TickEvent>& events, std::vector<TempoChange>& tempos,
               uint32_t& order)
{
    uint64_t tick = 0;
    uint8_t runningStatus = 0;
    while (!reader.AtEnd())
    {
        // Deltas add up whatever event follows, so skipped events still move the time on.
        tick += reader.Variable("a delta time");
        uint8_t status = reader.Peek("an event");
        // A set top bit marks a new status byte, which is consumed. Otherwise the byte belongs to
        // a message that repeats the last channel status, and it stays unread because it is that
        // message's first data byte.
        if (status & 0x80)
            reader.Byte("an event");
        else if (runningStatus != 0)
            status = runningStatus;
        else
            Fail("MIDI file has a data byte without a status byte");

        if (status == 0xFF)
        {
            const uint8_t type = reader.Byte("a meta event");
            const uint32_t length = reader.Variable("a meta event");
            // Bytes after this event are ignored; the caller's reader already stands behind the
            // chunk.
            if (type == 0x2F)
                return; // end of track
            if (type == 0x51 && length == 3)
            {
                const uint32_t tempo = reader.Big(3, "a tempo event");
                if (tempo == 0)
                    Fail("MIDI file has a tempo of zero microseconds per quarter note");
                tempos.push_back({tick, order++, tempo});
            }
            else
            {
                reader.Skip(length, "a meta event");
            }
        }
        else if (status == 0xF0 || status == 0xF7)
        {
            reader.Skip(reader.Variable("a system-exclusive event"), "a system-exclusive event");
            // After a system-exclusive event the next channel message needs its own status byte.
            runningStatus = 0;
        }
        else if (status >= 0xF0)
        {
            Fail("MIDI file has an unexpected system message in a track");
        }
        else
        {
            runningStatus = status;
            TimedMidiEvent event;
            event.status = status;
            // The mask keeps data in 0..127. A message with one data byte leaves data2 at 0.
            event.data1 = reader.Byte("a channel message") & 0x7F;
            if (DataBytes(status) == 2)
                event.data2 = reader.Byte("a channel message") & 0x7F;
            events.push_back({tick, order++, event});
        }
    }
    Fail("MIDI file track ends without an end-of-track event");
}

std::vector<TimedMidiEvent> ParseMidi(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > kMaxMidiFileBytes)
        Fail("MIDI file too large");
    ByteReader reader(bytes.data(), bytes.data() + bytes.size());
    if (bytes.size() < 4 || !std::equal(bytes.begin(), bytes.begin() + 4, "MThd"))
        Fail("not a Standard MIDI File: no MThd header");
    if (bytes.size() < 14)
        Fail("MIDI file truncated in the header");
    reader.Skip(4, "the header");
    const uint32_t headerLength = reader.Big(4, "the header");
    // Must come before the skip below, where headerLength - 6 would wrap around for a smaller
    // length. A longer header is accepted and its extra bytes are passed over.
    if (headerLength < 6)
        Fail("MIDI file header is too short");
    const uint32_t format = reader.Big(2, "the header");
    const uint32_t trackCount = reader.Big(2, "the header");
    const uint32_t division = reader.Big(2, "the header");
    reader.Skip(headerLength - 6, "the header");
    if (format > 1)
        Fail("MIDI file format " + std::to_string(format) + " is not supported (only 0 and 1)");
    if (format == 0 && trackCount != 1)
        Fail("MIDI file of format 0 must hold one track, not " + std::to_string(trackCount));
    if (division == 0)
        Fail("MIDI file has a time division of zero");

    std::vector<TickEvent> events;
    std::vector<TempoChange> tempos;
    uint32_t order = 0;
    uint32_t tracksRead = 0;
    while (tracksRead < trackCount)
    {
        if (reader.AtEnd())
            Fail("MIDI file truncated: " + std::to_string(trackCount) + " tracks announced, " +
                 std::to_string(tracksRead) + " found");
        const uint32_t id = reader.Big(4, "a chunk header");
        const uint32_t length = reader.Big(4, "a chunk header");
        if (length > reader.Remaining())
            Fail("MIDI file truncated in track " + std::to_string(tracksRead + 1));
        // The track gets a reader that ends with its chunk, so a bad length inside it cannot run
        // into the next chunk.
        ByteReader chunk(reader.Position(), reader.Position() + length);
        reader.Skip(length, "a chunk");
        if (id != 0x4D54726B) // other chunk types are skipped
            continue;
        ReadTrack(chunk, events, tempos, order);
        // Reached for track chunks only, so skipped chunks do not count towards trackCount.
        ++tracksRead;
    }

    // std::sort may reorder equal elements, so on equal ticks order decides: earlier tracks first,
    // then the position within the track.
    const auto byTick = [](const auto& a, const auto& b)
    { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; };
    std::sort(events.begin(), events.end(), byTick);
    std::sort(tempos.begin(), tempos.end(), byTick);

    // Ticks to seconds: SMPTE divisions tick at a fixed rate, metrical ones
    // through the tempo map.
    std::vector<TimedMidiEvent> result;
    result.reserve(events.size());
    if (division & 0x8000)
    {
        // The high byte is the frame rate as a negative number: in 0xE250 it is 0xE2, or -30, and
        // the low byte 0x50 is 80, giving 2400 ticks per second.
        const int framesPerSecond = -static_cast<int8_t>(division >> 8);
        const uint32_t ticksPerFrame = division & 0xFF;
        if (framesPerSecond <= 0 || ticksPerFrame == 0)
            Fail("MIDI file has an invalid SMPTE time division");
        const double secondsPerTick = 1.0 / (framesPerSecond * static_cast<double>(ticksPerFrame));
        for (TickEvent& entry : events)
        {
            entry.event.seconds = static_cast<double>(entry.tick) * secondsPerTick;
            result.push_back(entry.event);
        }
        return result;
    }
    const double ticksPerQuarter = division;
    size_t nextTempo = 0;
    uint64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    double secondsPerTick = kDefaultMicrosecondsPerQuarter * 1e-6 / ticksPerQuarter;
    for (TickEvent& entry : events)
    {
        // Each tempo change reached closes a segment, adding the time passed at the old tempo.
        // With 480 ticks per quarter, the default tempo and a change to 250000 at tick 960,
        // segmentSeconds becomes 1.0, and an event at tick 1440 falls at 1.0 + 480 * 0.25 / 480 =
        // 1.25 s. Both lists must be sorted, since nextTempo never goes back.
        while (nextTempo < tempos.size() && tempos[nextTempo].tick <= entry.tick)
        {
            segmentSeconds += static_cast<double>(tempos[nextTempo].tick - segmentTick) * secondsPerTick;
            segmentTick = tempos[nextTempo].tick;
            secondsPerTick = tempos[nextTempo].microsecondsPerQuarter * 1e-6 / ticksPerQuarter;
            ++nextTempo;
        }
        entry.event.seconds = segmentSeconds + static_cast<double>(entry.tick - segmentTick) * secondsPerTick;
        result.push_back(entry.event);
    }
    return result;
}

} // namespace

std::vector<TimedMidiEvent> ParseMidiFile(const std::vector<uint8_t>& bytes, const std::string& source)
{
    try
    {
        return ParseMidi(bytes);
    }
    catch (const MidiError& error)
    {
        BRENVIK_THROW(source + ": " + error.message);
    }
}

std::vector<TimedMidiEvent> ReadMidiFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        BRENVIK_THROW("cannot open the MIDI file " + path);
    std::vector<uint8_t> bytes;
    // One byte more than the limit, so that a file that is too long fails the size check in
    // ParseMidi without being loaded whole.
    bytes.resize(kMaxMidiFileBytes + 1);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end of a shorter file sets the end and fail flags but not the bad one, so this
    // catches real read errors only.
    if (file.bad())
        BRENVIK_THROW("cannot read the MIDI file " + path);
    bytes.resize(static_cast<size_t>(file.gcount()));
    return ParseMidiFile(bytes, path);
}

} // namespace Brenvik::render
