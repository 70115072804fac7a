/*
 * Chooses the factory bank list for an instrument id and tells whether a bank name counts as a
 * factory one. The returned spans view constant arrays, so callers may keep them.
 */
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"

#include <algorithm>
#include <string>

#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int32_t kOlvaneId = 22;
constexpr int32_t kKestromConnectId = 48;
constexpr int32_t kHalvecId = 60;
constexpr int32_t kWendrixId = 66;
constexpr int32_t kVeltrisFirstId = 77;
constexpr int32_t kVeltrisSecondId = 78;

std::span<const std::string_view> DefaultFactoryBanks(int32_t instrumentId)
{
    // Ids with no entry of their own, negative ones included, end up in one of these two lists.
    if (IsEffectInstrument(instrumentId))
        return EffectFactoryBanks;
    return InstrumentFactoryBanks;
}

} // namespace

std::span<const std::string_view> FactoryBanksForInstrument(int32_t instrumentId)
{
    switch (instrumentId)
    {
    case kOlvaneId:
        return OlvaneFactoryBanks;
    case kVeltrisFirstId:
    case kVeltrisSecondId:
        return VeltrisFactoryBanks;
    case kKestromConnectId:
        return KestromFactoryBanks;
    case kWendrixId:
        return WendrixFactoryBanks;
    case kHalvecId:
        return HalvecFactoryBanks;
    default:
        return DefaultFactoryBanks(instrumentId);
    }
}

bool IsFactoryBankOfProduct(int32_t productId, std::string_view bank)
{
    // Uses the default list even for a product with its own: "Olvane 2.0" is no match for id 22.
    const std::span<const std::string_view> banks = DefaultFactoryBanks(productId);
    if (std::find(banks.begin(), banks.end(), bank) != banks.end())
        return true;
    // Built from the instrument table, so the bank name follows the player's name there.
    const std::string playerBank = std::string(GetInstrumentTable()[kHalvecId].name) + " Factory";
    return bank == playerBank;
}

} // namespace Brenvik::JuceBrenvikLib
