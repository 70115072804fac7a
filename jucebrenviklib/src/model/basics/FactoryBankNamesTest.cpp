/*
 * Checks the bank lists by instrument id and the separate rule for bank tiles. The two differ on
 * purpose: the first knows lists of single products, the second works from the default lists plus
 * the preset player's bank.
 */
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

bool BankListHolds(std::span<const std::string_view> banks, std::string_view bank)
{
    return std::find(banks.begin(), banks.end(), bank) != banks.end();
}

TEST(FactoryBankNames, ListOfEachInstrument)
{
    struct Case
    {
        int32_t id;
        size_t size;
        const char* holds;
        const char* lacks;
    };
    // For each id, the list size with one bank present and one absent tells the lists apart, even
    // where sizes agree, as with 48 and 66.
    const Case cases[] = {
        {60, 11, "Wendrix 3.0", "Wendrix 4.0"},
        {22, 8, "Olvane 6.0", "Wendrix 2.0"},
        {48, 4, "Kestrom 12 Factory", "Vintage Factory"},
        {66, 4, "Wendrix 4.0", "Vintage Factory"},
        {77, 2, "Veltris 2.0", "Vintage Factory"},
        {78, 2, "Veltris 2.0", "Vintage Factory"},
        // Effects share one list, instruments another, and so does any id
        // outside the table.
        {20, 4, "MonoToStereo", "Vintage Factory"},
        {104, 4, "Mono", "Vintage Factory"},
        {51, 2, "Vintage Factory", "MonoToStereo"},
        {0, 2, "Vintage Factory", "Mono"},
        {105, 2, "Vintage Factory", "Mono"},
        {-1, 2, "Vintage Factory", "Mono"},
    };
    for (const Case& c : cases)
    {
        const std::span<const std::string_view> banks = FactoryBanksForInstrument(c.id);
        EXPECT_EQ(banks.size(), c.size) << c.id;
        EXPECT_TRUE(BankListHolds(banks, c.holds)) << c.id;
        EXPECT_FALSE(BankListHolds(banks, c.lacks)) << c.id;
        // Every list leads with the plain factory bank and names a bank once.
        ASSERT_FALSE(banks.empty());
        EXPECT_EQ(banks.front(), FactoryBankName) << c.id;
        // A set drops repeats, so equal sizes mean that no bank is named twice.
        EXPECT_EQ(std::set<std::string_view>(banks.begin(), banks.end()).size(), banks.size()) << c.id;
    }
    for (int32_t id = 0; id < kInstrumentCount; ++id)
    {
        if (IsEffectInstrument(id))
        {
            // Comparing addresses shows that the effect gets the shared array itself. An effect
            // given a list of its own would fail here.
            EXPECT_EQ(FactoryBanksForInstrument(id).data(), EffectFactoryBanks.data()) << id;
        }
    }
    // The constant and the list spell the name separately, so this keeps them in step.
    EXPECT_EQ(VintageFactoryBankName, InstrumentFactoryBanks[1]);
}

TEST(FactoryBankNames, BankTilesOfAProduct)
{
    // Taken from the table as the code under test does, so a renamed player does not break the
    // cases.
    const std::string playerBank = std::string(GetInstrumentTable()[60].name) + " Factory";
    struct Case
    {
        int32_t productId;
        std::string bank;
        bool factory;
    };
    // A change of case, a trailing space, an added "s" and an empty name each fail, which pins the
    // exact comparison. The player's bank passes for an instrument (51) and an effect (20) alike.
    const Case cases[] = {
        {51, "Factory", true},
        {51, "Vintage Factory", true},
        {51, "factory", false},
        {51, "Factory ", false},
        {51, "MonoToStereo", false},
        {51, playerBank, true},
        {51, "Olvane 2.0", false},
        {20, "MonoToStereo", true},
        {20, "Vintage Factory", false},
        {20, playerBank, true},
        {51, "", false},
        {51, playerBank + "s", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsFactoryBankOfProduct(c.productId, c.bank), c.factory) << c.productId << " " << c.bank;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
