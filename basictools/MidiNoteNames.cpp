/*
 * Builds all 128 names during static initialisation and then hands out references to them, so a
 * lookup neither allocates nor locks.
 */
#include "basictools/MidiNoteNames.h"

namespace Brenvik
{

namespace
{

std::array<std::string, 128> BuildNames()
{
    static const char* const kPitches[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::array<std::string, 128> names;
    // For 61: 61 % 12 = 1 gives "C#", 61 / 12 - 2 = 3 gives "C#3".
    for (int n = 0; n < 128; ++n)
        names[n] = std::string(kPitches[n % 12]) + std::to_string(n / 12 - 2);
    return names;
}

const std::array<std::string, 128> gNames = BuildNames();
const std::string gNoName;

} // namespace

const std::array<std::string, 128>& MidiNoteNames()
{
    return gNames;
}

const std::string& MidiNoteName(int note)
{
    if (note < 0 || note >= 128)
        return gNoName;
    return gNames[note];
}

} // namespace Brenvik
