/*
 * Turns two kinds of input, a typed note list and a Standard MIDI File, into one JUCE event
 * sequence with times in seconds. Both ways check their input before they use it and throw with a
 * message that names the item or the path. The list parser gathers its events first and orders
 * them itself; the file reader leaves the order to JUCE, whose addEvent inserts by time stamp.
 * Nothing is kept between calls.
 */
#include "MidiSource.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"

namespace Brenvik::vst3host
{
namespace
{

constexpr std::string_view kBlanks = " \t\r\n";

// Takes the text only when the number fills it after trimming: "60.5" read as an int stops at the
// point and fails, and so does an empty field. For a double, from_chars also accepts "inf" and
// "nan", so callers must test for finite values.
template <typename Number> bool ParseNumber(std::string_view text, Number& value)
{
    const std::string trimmed = TrimCharacters(text, kBlanks);
    const char* end = trimmed.data() + trimmed.size();
    const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
    return error == std::errc() && stop == end;
}

// Keeps the kind of event beside the message for the sort, which needs it when two times are
// equal.
struct TimedMessage
{
    juce::MidiMessage message;
    bool isNoteOn;
};

} // namespace

juce::MidiMessageSequence ParseNoteList(const std::string& text)
{
    std::vector<TimedMessage> messages;
    std::string_view rest = text;
    int itemNumber = 0;
    while (!rest.empty())
    {
        const auto end = rest.find(';');
        const std::string item = TrimCharacters(rest.substr(0, end), kBlanks);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Counted before empty items are skipped, so the number in an error is the item's place
        // between the semicolons: in "0:60:64:1;;x" the faulty item is note 3.
        ++itemNumber;
        if (item.empty())
            continue;

        std::string_view fields[4];
        std::string_view remaining = item;
        int count = 0;
        for (; count < 4 && !remaining.empty(); ++count)
        {
            const auto colon = remaining.find(':');
            fields[count] = remaining.substr(0, colon);
            remaining = colon == std::string_view::npos ? std::string_view() : remaining.substr(colon + 1);
        }
        double time = 0.0;
        int note = 0;
        int velocity = 0;
        double duration = 0.0;
        // A fifth field leaves something in remaining. A colon at the very end leaves nothing
        // there, as "0:60:100:1:" shows, so the last character is tested too.
        const bool valid = count == 4 && remaining.empty() && item.back() != ':' &&
                           ParseNumber(fields[0], time) && ParseNumber(fields[1], note) &&
                           ParseNumber(fields[2], velocity) && ParseNumber(fields[3], duration) &&
                           std::isfinite(time) && time >= 0.0 && note >= 0 && note <= 127 && velocity >= 1 &&
                           velocity <= 127 && std::isfinite(duration) && duration > 0.0;
        if (!valid)
            BRENVIK_THROW("note " + std::to_string(itemNumber) + " \"" + std::string(item) +
                          "\" is not time:note:velocity:duration (seconds, 0-127, 1-127, seconds > 0)");
        messages.push_back(
            {juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity)).withTimeStamp(time),
             true});
        messages.push_back({juce::MidiMessage::noteOff(1, note).withTimeStamp(time + duration), false});
    }
    // A note ending where the next one on the same key starts must end
    // first, or it would cut the new one off.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const TimedMessage& a, const TimedMessage& b)
                     {
                         if (a.message.getTimeStamp() != b.message.getTimeStamp())
                             return a.message.getTimeStamp() < b.message.getTimeStamp();
                         return !a.isNoteOn && b.isNoteOn;
                     });
    juce::MidiMessageSequence sequence;
    for (const TimedMessage& timed : messages)
        sequence.addEvent(timed.message);
    return sequence;
}

juce::MidiMessageSequence ReadMidiFile(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error)
        BRENVIK_THROW("cannot read the MIDI file " + path + ": " + error.message());
    // Checked before JUCE reads the file, so that an oversized one is never taken into memory.
    if (size > kMaxMidiFileBytes)
        BRENVIK_THROW("MIDI file too large: " + path);
    juce::FileInputStream stream{juce::File(juce::File::getCurrentWorkingDirectory().getChildFile(path))};
    juce::MidiFile file;
    if (!stream.openedOk() || !file.readFrom(stream, true))
        BRENVIK_THROW("not a readable Standard MIDI File: " + path);
    // Must come before the merge: the tempo events it needs are meta events, which the loop below
    // leaves out.
    file.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int track = 0; track < file.getNumTracks(); ++track)
    {
        const juce::MidiMessageSequence& events = *file.getTrack(track);
        for (int index = 0; index < events.getNumEvents(); ++index)
        {
            const juce::MidiMessage& message = events.getEventPointer(index)->message;
            if (!message.isMetaEvent())
                merged.addEvent(message);
        }
    }
    // Links note-ons to their note-offs, which needs all tracks in place.
    merged.updateMatchedPairs();
    return merged;
}

} // namespace Brenvik::vst3host
