#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brenvik::render
{

// A channel message at a time in seconds from the start of the song.
struct TimedMidiEvent
{
    double seconds = 0.0;
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// Largest Standard MIDI File read.
constexpr std::size_t kMaxMidiFileBytes = 16u << 20;

// The channel messages of every track of a format 0 or 1 Standard MIDI File,
// merged in time order with the tempo map applied; meta and system-exclusive
// events are skipped. Throws CException with a clear message on a file it
// cannot read (truncated, bad header, format 2), prefixed by source.
std::vector<TimedMidiEvent> ParseMidiFile(const std::vector<uint8_t>& bytes, const std::string& source);
std::vector<TimedMidiEvent> ReadMidiFile(const std::string& path);

} // namespace Brenvik::render
