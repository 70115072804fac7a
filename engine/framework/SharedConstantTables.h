#pragma once

#include <array>
#include <bit>
#include <cstdint>

namespace Brenvik::dsp
{

// Process-wide constant tables that several modules read. They are constant
// initialized, so they are complete as soon as the engine library is mapped
// (before GetProcessorFactory can run), never change, and any thread reads
// them without locking.
//
// Tempo-sync lists: each entry is one cycle in whole notes (1 = four beats).
// A stepped parameter built from a list has one step per entry.

// Default sync list of every generator, 8 whole notes down to a 32nd.
inline constexpr std::array<float, 9> GeneratorSyncRates = {
    8.0f, 4.0f, 2.0f, 1.0f, 1.0f / 2, 1.0f / 4, 1.0f / 8, 1.0f / 16, 1.0f / 32,
};

// Function generators and LFO: straight values from four whole notes to a
// 32nd with the half-, quarter-, eighth- and sixteenth-note triplets between.
inline constexpr std::array<float, 12> ModulationSyncRates = {
    4.0f,     2.0f,     1.0f,      1.0f / 2,  1.0f / 3,  1.0f / 4,
    1.0f / 6, 1.0f / 8, 1.0f / 12, 1.0f / 16, 1.0f / 24, 1.0f / 32,
};

// The arpeggiator's phase generator as built.
inline constexpr std::array<float, 6> ArpDefaultSyncRates = {
    1.0f / 2, 1.0f / 4, 1.0f / 8, 1.0f / 16, 1.0f / 32, 1.0f / 64,
};

// The product's arpeggiator: a whole note to a 64th with triplets between.
inline constexpr std::array<float, 12> ArpSyncRates = {
    1.0f,      1.0f / 2,  1.0f / 3,  1.0f / 4,  1.0f / 6,  1.0f / 8,
    1.0f / 12, 1.0f / 16, 1.0f / 24, 1.0f / 32, 1.0f / 48, 1.0f / 64,
};

// Values behind the arpeggiator's "Realign" steps.
inline constexpr std::array<float, 6> ArpRealignValues = {0.0f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};

// Values behind the arpeggiator's "RandomizeRate" steps.
inline constexpr std::array<float, 9> ArpRandomizeRateValues = {
    0.0f, 1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2, 1.0f, 2.0f, 4.0f, 8.0f,
};

// The largest float below 1.0 (the next float after 1.0 towards 0): a
// generator's phase output never reaches 1.0.
inline constexpr float PhaseCeiling = std::bit_cast<float>(std::bit_cast<uint32_t>(1.0f) - 1u);

// Scale of the tension-dependent term of a function segment's curve exponent.
inline constexpr float CurveExponentScale = 0.287216932f;

} // namespace Brenvik::dsp
