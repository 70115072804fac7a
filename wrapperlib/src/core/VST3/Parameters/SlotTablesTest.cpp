#include "SlotTables.h"

#include <gtest/gtest.h>

namespace Brenvik::WrapperLib
{
namespace
{

bool SameSlot(const InternalParamIds::SlotTables& a, const InternalParamIds::SlotTables& b)
{
    return a.mInternal == b.mInternal && a.mReservedVst == b.mReservedVst &&
           a.mReservedInternal == b.mReservedInternal;
}

// Every row of every slot and every MIDI helper entry.
bool SameTables(const InternalParamIds& a, const InternalParamIds& b)
{
    for (uint32_t slot = 0; slot < InternalParamIds::kSlotCount; ++slot)
    {
        if (!SameSlot(a.GetSlotTables(slot), b.GetSlotTables(slot)))
            return false;
    }
    for (uint32_t slot = 0; slot < InternalParamIds::kSlotCount; ++slot)
    {
        for (size_t helper = 0; helper < a.GetMidiHelpers(slot).size(); ++helper)
        {
            for (size_t entry = 0; entry < a.GetMidiHelpers(slot)[helper].size(); ++entry)
            {
                const InternalParamIds::MidiHelperEntry& x = a.GetMidiHelpers(slot)[helper][entry];
                const InternalParamIds::MidiHelperEntry& y = b.GetMidiHelpers(slot)[helper][entry];
                if (x.mId != y.mId || x.mFound != y.mFound)
                    return false;
            }
        }
    }
    return true;
}

TEST(SlotTablesTest, SwapExchangesOnlyTheSlotsRows)
{
    InternalParamIds mainTables(InternalParamIds::kNormalMode);
    InternalParamIds previewTables(InternalParamIds::kLiveMode);
    mainTables.GetSlotTables(1).mInternal[4] = 1000004;
    previewTables.GetSlotTables(1).mReservedVst[2] = 1000300;
    mainTables.GetSlotTables(2).mInternal[4] = 2000004;
    mainTables.GetMidiHelpers()[0][1] = {1200, true};
    mainTables.GetMidiHelpers(1)[2][3] = {1000017, true};
    const InternalParamIds mainBefore = mainTables;
    const InternalParamIds previewBefore = previewTables;

    // Asked not to swap, or for a slot that does not exist: nothing moves.
    SwapSlotParamTables(mainTables, previewTables, 1, false);
    SwapSlotParamTables(mainTables, previewTables, InternalParamIds::kSlotCount, true);
    EXPECT_TRUE(SameTables(mainTables, mainBefore));
    EXPECT_TRUE(SameTables(previewTables, previewBefore));

    SwapSlotParamTables(mainTables, previewTables, 1, true);
    EXPECT_TRUE(SameSlot(previewTables.GetSlotTables(1), mainBefore.GetSlotTables(1)));
    EXPECT_TRUE(SameSlot(mainTables.GetSlotTables(1), previewBefore.GetSlotTables(1)));
    for (const uint32_t other : {0u, 2u})
    {
        EXPECT_TRUE(SameSlot(mainTables.GetSlotTables(other), mainBefore.GetSlotTables(other))) << other;
        EXPECT_TRUE(SameSlot(previewTables.GetSlotTables(other), previewBefore.GetSlotTables(other)))
            << other;
    }
    EXPECT_TRUE(mainTables.GetMidiHelpers()[0][1].mFound) << "slot 0's helpers stay";
    EXPECT_FALSE(mainTables.GetMidiHelpers(1)[2][3].mFound);
    EXPECT_EQ(previewTables.GetMidiHelpers(1)[2][3].mId, 1000017);

    // Slot 0 takes the helpers along; swapping back restores everything.
    SwapSlotParamTables(mainTables, previewTables, 0, true);
    EXPECT_FALSE(mainTables.GetMidiHelpers()[0][1].mFound);
    EXPECT_EQ(previewTables.GetMidiHelpers()[0][1].mId, 1200);
    SwapSlotParamTables(mainTables, previewTables, 0, true);
    SwapSlotParamTables(mainTables, previewTables, 1, true);
    EXPECT_TRUE(SameTables(mainTables, mainBefore));
    EXPECT_TRUE(SameTables(previewTables, previewBefore));
}

TEST(SlotTablesTest, MembershipNeedsAnInUseEntryOfTheSlot)
{
    InternalParamIds tables(InternalParamIds::kNormalMode);
    tables.GetMidiHelpers()[3][5] = {1200, true};
    tables.GetMidiHelpers()[4][0] = {1300, false};
    tables.GetMidiHelpers(2)[0][16] = {2000007, true};
    EXPECT_TRUE(IsParamInSlotParamLists(tables, 1200));
    EXPECT_TRUE(IsParamInSlotParamLists(tables, 2000007));
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 1000007)) << "another slot's entry";
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 1300));
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 1201));
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 3000000));
    EXPECT_FALSE(IsParamInSlotParamLists(tables, 0x80000000u | 3000000u));
}

} // namespace
} // namespace Brenvik::WrapperLib
