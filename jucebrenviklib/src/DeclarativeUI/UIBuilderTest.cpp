/*
 * Steps a builder through its size list in both directions and checks that it moves one entry at a
 * time, stops at either end, and treats a current name missing from the list differently forwards
 * and backwards.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/DeclarativeUI/UIBuilder.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

TEST(UIBuilderTest, NextAndPreviousSizeStopAtTheEnds)
{
    struct Case
    {
        const char* current;
        bool next;
        bool applied;
        const char* after;
    };
    // 150% matches no entry: going forward reports false and keeps 150%, while going back lands on
    // 100%, the last entry.
    const Case cases[] = {
        {"80%", true, true, "90%"},   {"100%", true, false, "100%"}, {"150%", true, false, "150%"},
        {"90%", false, true, "80%"},  {"80%", false, false, "80%"},  {"150%", false, true, "100%"},
    };
    for (const Case& c : cases)
    {
        UIBuilder builder(nullptr, nullptr, nullptr, 0);
        builder.SetResolutions({{"80%", "80/", 800, 480}, {"90%", "90/", 900, 540}, {"100%", "100/", 1000, 600}});
        builder.SetResolution(c.current);
        EXPECT_EQ(c.next ? builder.SelectNextResolution() : builder.SelectPreviousResolution(), c.applied)
            << c.current << (c.next ? " next" : " previous");
        EXPECT_EQ(builder.GetCurrentResolution(), c.after) << c.current << (c.next ? " next" : " previous");
    }

    // With no sizes set, both directions have to report false.
    UIBuilder empty(nullptr, nullptr, nullptr, 2);
    EXPECT_FALSE(empty.SelectNextResolution());
    EXPECT_FALSE(empty.SelectPreviousResolution());
    EXPECT_EQ(empty.GetLastError(), "");
    EXPECT_EQ(empty.GetSlotIndex(), 2);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
