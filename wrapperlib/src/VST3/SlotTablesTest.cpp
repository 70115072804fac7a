/*
 * Checks that swapping two table sets moves one slot's rows and nothing else, and that membership
 * counts only entries in use. The MIDI helpers go along with slot 0.
 */
#include "SlotTables.h"

#include <gtest/gtest.h>

namespace Brenvik::WrapperLib
{
namespace
{

TEST(SlotTablesTest, SwapExchangesOnlyTheSlotsRows)
{
    InternalParamIds mainTables(InternalParamIds::kNormalMode);
    InternalParamIds previewTables(InternalParamIds::kLiveMode);
    // Each side fills a different list of slot 1, so the swap shows in both directions.
    mainTables.GetSlotTables(1).mInternal[4] = 1000004;
    previewTables.GetSlotTables(1).mReservedVst[2] = 1000300;
    mainTables.GetSlotTables(2).mInternal[4] = 2000004;
    mainTables.GetMidiHelpers()[0][1] = {1200, true};

    // With the last argument false nothing moves.
    SwapSlotParamTables(mainTables, previewTables, 1, false);
    EXPECT_EQ(mainTables.GetSlotTables(1).mInternal[4], 1000004);

    SwapSlotParamTables(mainTables, previewTables, 1, true);
    EXPECT_EQ(previewTables.GetSlotTables(1).mInternal[4], 1000004);
    EXPECT_EQ(mainTables.GetSlotTables(1).mReservedVst[2], 1000300);
    EXPECT_EQ(mainTables.GetSlotTables(2).mInternal[4], 2000004);
    EXPECT_TRUE(mainTables.GetMidiHelpers()[0][1].mFound);

    // Slot 0 takes the helpers with it: 1200 leaves the main tables for the preview ones.
    SwapSlotParamTables(mainTables, previewTables, 0, true);
    EXPECT_FALSE(mainTables.GetMidiHelpers()[0][1].mFound);
    EXPECT_EQ(previewTables.GetMidiHelpers()[0][1].mId, 1200);
    SwapSlotParamTables(mainTables, previewTables, 3, true); // no such slot
}

TEST(SlotTablesTest, MembershipNeedsAnInUseEntryOfTheSlot)
{
    InternalParamIds tables(InternalParamIds::kNormalMode);
    tables.GetMidiHelpers()[3][5] = {1200, true};
    // The id is filled in but not marked found, so 1300 does not count.
    tables.GetMidiHelpers()[4][0] = {1300, false};
    EXPECT_TRUE(IsParamInSlotParamLists(tables, 1200));
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 1300));
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 1201));
    // Neither number has an entry, with or without the top bit, and both must simply answer false.
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 3000000));
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 0x80000000u | 3000000u));
}

} // namespace
} // namespace Brenvik::WrapperLib
