#pragma once

#include <array>
#include <cstdint>

namespace Brenvik::engine
{

// A musical scale over one octave for the arpeggiator's pitch lane: where each
// pitch class goes when it is held to the scale, the scale's degrees, and how
// likely each degree is when a pitch is drawn.
struct ScaleMap
{
    static constexpr uint32_t kAllClasses = 4095;
    // Marks an unused degree slot (and, while building, a class off the scale).
    static constexpr uint32_t kNoDegree = 13;

    ScaleMap();

    // Nearest-degree map of a 12-bit mask (bit k = pitch class k); a tie goes
    // down, and classes nearest the next octave's root map to 12. Mask 0 or
    // above 4095 is read as the root alone.
    void Build(uint32_t scaleMask);
    // Degree probabilities by the number of degrees alone.
    void SetDegreeProbabilities();
    // Degree probabilities in proportion to the weights of the degrees.
    void SetWeightedProbabilities();

    // The scale degree of a semitone value, octaves kept (values below 0 are
    // reflected into the octave below).
    int32_t QuantizeUnclamped(float semitones) const;
    // The same, limited to [lowest, highest].
    int32_t Quantize(float semitones) const;

    std::array<uint32_t, 12> map{};
    uint32_t degreeCount = 0;
    std::array<uint32_t, 12> degrees{};
    std::array<float, 12> cumulative{};
    float lowest = 0.0f;
    float highest = 0.0f;
    uint32_t mask = kAllClasses;
    std::array<int32_t, 12> weight{};
};

// One of the 25 fixed scales: its mask, the default weight of each pitch
// class, and whether the weights also shape the degree probabilities.
struct FixedScale
{
    uint32_t mask;
    std::array<int32_t, 12> weights;
    bool weighted;
};

// Scales 1 to 25 of "PitchScale" (entry 0 is scale 1).
extern const std::array<FixedScale, 25> FixedScales;

} // namespace Brenvik::engine
