#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The sound taxonomy and the tables that bring first-generation preset
// metadata into it. Built on first use, read-only afterwards, so any thread
// may read them. Effect instruments have a taxonomy and a vocabulary of their
// own; ids outside the instrument table count as instruments.
namespace Brenvik::JuceBrenvikLib
{

using TaxonomyMap = std::map<std::string, std::vector<std::string>>;
using WordMap = std::map<std::string, std::string>;

bool IsEffectInstrument(int32_t instrumentId);

// Type to its subtypes.
const TaxonomyMap& TaxonomyForInstrument(int32_t instrumentId);
// Characteristic group to its words.
const TaxonomyMap& CharacteristicsForInstrument(int32_t instrumentId);
// The names of the instrument's variations, or null when it has none.
const std::vector<std::string>* InstrumentVariationNames(int32_t instrumentId);

// Legacy characteristic word to subtype, for the legacy types "Bass", "Lead",
// "Pad", "SFX" and "Strings"; null for any other type.
const WordMap* LegacySubtypesForType(const std::string& legacyType);
// Retired type to current type.
const WordMap& LegacyTypeRenames();
// Type to (retired subtype to current subtype).
const std::map<std::string, WordMap>& LegacySubtypeRenames();
// Retired characteristic to its replacement; an empty one drops the word.
const WordMap& LegacyCharacteristicRenames();

} // namespace Brenvik::JuceBrenvikLib
