#include "engine/modulation/UnitClampBlock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace Brenvik::dsp
{
namespace
{

// The lane form answers to the bit what the envelopes' scalar clamp answers,
// NaN and -0 included, in the vector body and in the tail.
TEST(UnitClampBlockTest, MatchesTheScalarClampToTheBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> in = {nan, -0.0f, 0.0f,   -1.0f,     0.25f, 1.0f, 1.5f,
                                   inf, -inf,  1e-40f, 0.999999f, -nan,  0.7f};
    for (const float scale : {1.0f, 0.5f, 0.0f})
    {
        std::vector<float> out(in.size(), 99.0f);
        ScaleUnitClampedBlock(in.data(), out.data(), static_cast<uint32_t>(in.size()), scale);
        for (size_t i = 0; i < in.size(); ++i)
        {
            const float x = in[i];
            const float expected = scale * (x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f);
            EXPECT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected))
                << "input " << i << " scale " << scale;
        }
        // In place gives the same.
        std::vector<float> inPlace = in;
        ScaleUnitClampedBlock(inPlace.data(), inPlace.data(), static_cast<uint32_t>(in.size()), scale);
        for (size_t i = 0; i < in.size(); ++i)
            EXPECT_EQ(std::bit_cast<uint32_t>(inPlace[i]), std::bit_cast<uint32_t>(out[i])) << i;
    }
}

} // namespace
} // namespace Brenvik::dsp
