#pragma once

#include <cstdint>
#include <vector>

namespace Brenvik::dsp
{

// One small offset per voice that a voice cloner writes into a chosen
// parameter of each clone. The owner sizes the table (16 in the engine);
// this plain table keeps whatever was put in it and ignores seeds.
class TableDisperser
{
public:
    TableDisperser() = default;
    virtual ~TableDisperser() = default;

    // Refills the table for a seed; readers use the entries afterwards.
    virtual void SetSeed(int32_t /*seed*/) {}

    std::vector<float> values;
};

} // namespace Brenvik::dsp
