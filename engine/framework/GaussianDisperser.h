#pragma once

#include <cstdint>

#include "engine/framework/TableDisperser.h"

namespace Brenvik::dsp
{

// Fills its table with normally distributed offsets (Box-Muller over two
// xorshift generators). A seed from 1 to 99 always gives the same table for
// the same mean, deviation and size; seed 0 seeds from the calendar time, so
// it gives a new table in another second.
class GaussianDisperser : public TableDisperser
{
public:
    GaussianDisperser(float centre, float standardDeviation);

    // Audio thread when a seed parameter moves: no allocation.
    void SetSeed(int32_t seed) override;

    float mean = 0.0f;
    float deviation = 0.0f;
    int32_t lastSeed = 0;
    // Bound of the truncated distribution, in deviations.
    float limit = 0.0f;
    // Values farther than limit deviations from the mean are drawn again.
    bool truncated = false;
};

} // namespace Brenvik::dsp
