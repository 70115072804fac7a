#include "jucebrenviklib/src/model/basics/ScaleTable.h"

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(ScaleTableTest, EveryScaleHasItsRootAndWeightsThatFollowItsMask)
{
    const auto& table = ScaleTable();
    EXPECT_EQ(table.size(), 29u);
    for (const auto& [name, scale] : table)
    {
        EXPECT_EQ(scale.mask & 1u, 1u) << name;
        EXPECT_EQ(scale.mask >> 12, 0u) << name;
        EXPECT_EQ(scale.weights[0], 6) << name;
        for (size_t note = 1; note < 12; ++note)
        {
            const bool inside = ((scale.mask >> note) & 1u) != 0;
            const bool bluesSeventh = name == "Blues" && note == 11;
            if (inside)
            {
                EXPECT_GE(scale.weights[note], 2) << name << " " << note;
            }
            else if (!bluesSeventh)
            {
                EXPECT_EQ(scale.weights[note], 1) << name << " " << note;
            }
            EXPECT_LE(scale.weights[note], 6) << name << " " << note;
        }
    }
    EXPECT_EQ(table.at("Major").mask, 0xAB5u);
    EXPECT_EQ(table.at("Blues").weights[11], 3);
    EXPECT_EQ(table.at("Fifth").mask, 0x081u);
    EXPECT_EQ(table.count("major"), 0u);
    EXPECT_EQ(NoteNames()[8], "G#");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
