#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

// The named musical scales the scale selector offers, and the names of the
// twelve notes of an octave. Built on first use, read-only afterwards, so
// any thread may read them.
namespace Brenvik::JuceBrenvikLib
{

struct ScaleData
{
    // Bit i set: the semitone i above the root belongs to the scale.
    uint32_t mask = 0;
    // Weight 1 to 6 of each semitone above the root.
    std::array<uint8_t, 12> weights{};
};

// Scale name (exact, case-sensitive) to its mask and weights.
const std::unordered_map<std::string, ScaleData>& ScaleTable();

// "C", "C#", ... "B": the notes 0 to 11 semitones above C.
const std::array<std::string, 12>& NoteNames();

} // namespace Brenvik::JuceBrenvikLib
