#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

// The banks a product ships with. Every other bank is the user's, who may
// delete, rename or export it; factory banks are never offered for that.
namespace Brenvik::JuceBrenvikLib
{

inline constexpr std::string_view FactoryBankName = "Factory";
inline constexpr std::string_view VintageFactoryBankName = "Vintage Factory";

inline constexpr std::array<std::string_view, 2> InstrumentFactoryBanks = {"Factory", "Vintage Factory"};
inline constexpr std::array<std::string_view, 4> EffectFactoryBanks = {"Factory", "Mono", "Stereo",
                                                                       "MonoToStereo"};
inline constexpr std::array<std::string_view, 8> OlvaneFactoryBanks = {
    "Factory",    "Vintage Factory", "Olvane 2.0", "Olvane 3.0",
    "Olvane 3.5", "Olvane 4.0",      "Olvane 5.0", "Olvane 6.0"};
inline constexpr std::array<std::string_view, 4> WendrixFactoryBanks = {"Factory", "Wendrix 2.0",
                                                                        "Wendrix 3.0", "Wendrix 4.0"};
inline constexpr std::array<std::string_view, 4> KestromFactoryBanks = {"Factory", "Factory 2.0",
                                                                        "Factory 3.0", "Kestrom 12 Factory"};
inline constexpr std::array<std::string_view, 2> VeltrisFactoryBanks = {"Factory", "Veltris 2.0"};
// The preset player also plays other products' factory banks.
inline constexpr std::array<std::string_view, 11> HalvecFactoryBanks = {
    "Factory",     "Vintage Factory", "Olvane 2.0", "Olvane 3.0", "Olvane 3.5", "Olvane 4.0",
    "Wendrix 2.0", "Wendrix 3.0",     "Olvane 5.0", "Olvane 6.0", "Veltris 2.0"};

// The factory banks of an instrument: its own list when it has one, else the
// effects' or the instruments' default (ids outside the table included).
std::span<const std::string_view> FactoryBanksForInstrument(int32_t instrumentId);

// Whether the bank tiles of a product treat bank as a factory bank: one of
// the product's default list (effects' or instruments'), or the preset
// player's name followed by " Factory". Exact comparison.
bool IsFactoryBankOfProduct(int32_t productId, std::string_view bank);

} // namespace Brenvik::JuceBrenvikLib
