#pragma once

#include <map>
#include <string>

// The tables that bring first-generation preset metadata into the current
// taxonomy. Built on first use, read-only afterwards, so any thread may read
// them.
namespace Brenvik::JuceBrenvikLib
{

using WordMap = std::map<std::string, std::string>;

// Legacy characteristic to subtype, one table per legacy type.
const WordMap& LegacyBassSubtypes();
const WordMap& LegacyLeadSubtypes();
const WordMap& LegacyPadSubtypes();
const WordMap& LegacySfxSubtypes();
const WordMap& LegacyStringsSubtypes();
// The table of the legacy types "Bass", "Lead", "Pad", "SFX" and "Strings";
// null for any other type.
const WordMap* LegacySubtypesForType(const std::string& legacyType);

// Retired type to current type.
const WordMap& LegacyTypeRenames();
// Type to (retired subtype to current subtype).
const std::map<std::string, WordMap>& LegacySubtypeRenames();
// Retired characteristic to its replacement; an empty one drops the word.
const WordMap& LegacyCharacteristicRenames();

} // namespace Brenvik::JuceBrenvikLib
