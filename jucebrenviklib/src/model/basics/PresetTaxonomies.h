#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The preset classification vocabulary: types with their subtypes, and the
// characteristics grouped by kind. Built on first use, read-only afterwards,
// so any thread may read them. Effects have a taxonomy and a vocabulary of
// their own (IsEffectInstrument).
namespace Brenvik::JuceBrenvikLib
{

// Type to its subtypes, or characteristic kind to its words.
using TaxonomyMap = std::map<std::string, std::vector<std::string>>;

const TaxonomyMap& SoundTypeSubtypes();
const TaxonomyMap& EffectTypeSubtypes();
const TaxonomyMap& TaxonomyForInstrument(int32_t instrumentId);

const TaxonomyMap& InstrumentCharacteristics();
const TaxonomyMap& EffectCharacteristics();
const TaxonomyMap& CharacteristicsForInstrument(int32_t instrumentId);

// The list stored under key (a type's subtypes, a kind's words); empty when
// key is none of the map's.
const std::vector<std::string>& TaxonomyEntries(const TaxonomyMap& taxonomy, const std::string& key);

// The first type, in key order, whose subtypes hold subtype; null when none
// does. A subtype may sit under several effect types ("Doubler").
const std::string* TypeOfSubtype(const TaxonomyMap& taxonomy, const std::string& subtype);

// Sound types in the order the type filter shows them.
inline constexpr std::array<std::string_view, 15> TypeDisplayOrder = {
    "Bass",          "Keys",  "Lead",     "Pad",   "Piano",         "Electric Piano", "Organ",    "Strings",
    "Brass & Winds", "Drums", "Sequence", "Vocal", "Sound Effects", "Custom",         "Template",
};

// The display-order names that types holds, in display order; the others
// are dropped.
std::vector<std::string> OrderTypesForDisplay(const std::vector<std::string>& types);

// Whether word is in the vocabulary's list of kind.
bool IsVocabularyWord(const TaxonomyMap& vocabulary, const std::string& kind, const std::string& word);

// Drops from characteristics every word its kind's vocabulary list lacks;
// kinds the vocabulary does not know keep all their words. True when a word
// went.
bool RemoveUnknownCharacteristics(std::map<std::string, std::vector<std::string>>& characteristics,
                                  const TaxonomyMap& vocabulary);

} // namespace Brenvik::JuceBrenvikLib
