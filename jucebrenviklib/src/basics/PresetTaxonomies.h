#pragma once

#include <cstdint>
#include <map>
#include <string>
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

} // namespace Brenvik::JuceBrenvikLib
