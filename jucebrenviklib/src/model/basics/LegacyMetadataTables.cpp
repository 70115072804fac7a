/*
 * Holds constant word tables that translate old preset types, subtypes and characteristics into
 * newer words. Each table is a function-local static, filled on the first call of its function and
 * returned by reference afterwards. The subtype tables are keyed by old characteristic and chosen
 * by old type, while the subtype renames are keyed by the new type name. The order in which a
 * caller applies the tables therefore matters.
 */
#include "jucebrenviklib/src/model/basics/LegacyMetadataTables.h"

#include "basictools/KeptStatic.h"

namespace Brenvik::JuceBrenvikLib
{

// Several words may lead to one subtype: "Aggressive" and "Hard" both give "Hard Bass". The
// mapping cannot be reversed.
const WordMap& LegacyBassSubtypes()
{
    // The language runs this initialisation once even when several threads make the first call
    // together, so the table is complete before any of them gets the reference.
    static const KeptStatic<WordMap> table(
        []
        {
            return WordMap{
                {"Aggressive", "Hard Bass"}, {"Dark", "Sub Bass"},  {"Digital", "Digital Bass"},
                {"Hard", "Hard Bass"},       {"Quiet", "Sub Bass"}, {"Short", "Plucked Bass"},
            };
        });
    return table.Get();
}

const WordMap& LegacyLeadSubtypes()
{
    static const KeptStatic<WordMap> table(
        []
        {
            // A map holds one row per key, so a word entered twice would vanish without an error.
            // The row counts in the test reveal such a slip.
            return WordMap{
                {"Aggressive", "Hard Lead"}, {"Ambient", "Soft Lead"},  {"Dark", "Soft Lead"},
                {"Ensemble", "Poly Lead"},   {"Funky", "Solo Lead"},    {"Hard", "Hard Lead"},
                {"Quiet", "Soft Lead"},      {"Short", "Plucked Lead"}, {"Simple", "Solo Lead"},
                {"Soft", "Soft Lead"},
            };
        });
    return table.Get();
}

const WordMap& LegacyPadSubtypes()
{
    static const KeptStatic<WordMap> table(
        []
        {
            return WordMap{
                {"Acid", "Bright Pad"},      {"Aggressive", "Bright Pad"},   {"Ambient", "Ambient Pad"},
                {"Bizarre", "Evolving Pad"}, {"Bright", "Bright Pad"},       {"Complex", "Evolving Pad"},
                {"Dark", "Ambient Pad"},     {"Digital", "Bright Pad"},      {"Hard", "Bright Pad"},
                {"Long", "Ambient Pad"},     {"Quiet", "Ambient Pad"},       {"Simple", "Ambient Pad"},
                {"Soft", "Ambient Pad"},     {"Soundtrack", "Evolving Pad"},
            };
        });
    return table.Get();
}

// "Noise" and "Soundtrack" map to themselves. Their rows are still needed, because a lookup that
// finds nothing yields no subtype.
const WordMap& LegacySfxSubtypes()
{
    static const KeptStatic<WordMap> table(
        []
        {
            return WordMap{
                {"Ambient", "Ambient SFX"},
                {"Noise", "Noise"},
                {"Soundtrack", "Soundtrack"},
            };
        });
    return table.Get();
}

const WordMap& LegacyStringsSubtypes()
{
    static const KeptStatic<WordMap> table(
        []
        {
            return WordMap{
                {"Ensemble", "String Ensemble"},
                {"Long", "Bowed Strings"},
                {"Short", "Plucked Strings"},
            };
        });
    return table.Get();
}

// Compares the old type name exactly, including case. Look up the subtype table before applying
// LegacyTypeRenames: "SFX" finds its table, but the renamed "Sound Effects" gives null. The
// pointer refers to a shared static table, so the caller must not delete it.
const WordMap* LegacySubtypesForType(const std::string& legacyType)
{
    if (legacyType == "Bass")
        return &LegacyBassSubtypes();
    if (legacyType == "Lead")
        return &LegacyLeadSubtypes();
    if (legacyType == "Pad")
        return &LegacyPadSubtypes();
    if (legacyType == "SFX")
        return &LegacySfxSubtypes();
    if (legacyType == "Strings")
        return &LegacyStringsSubtypes();
    return nullptr;
}

// Old names can merge: "Percussion" and "Percussive" both become "Drums". A type that is absent
// here has no new name, so a failed lookup means the type stays as it is.
const WordMap& LegacyTypeRenames()
{
    static const KeptStatic<WordMap> renames(
        []
        {
            return WordMap{
                {"Brass", "Brass & Winds"}, {"Guitar", "Keys"},       {"Percussion", "Drums"},
                {"Percussive", "Drums"},    {"SFX", "Sound Effects"}, {"Synth Lead", "Lead"},
            };
        });
    return renames.Get();
}

// The outer key is the type name after LegacyTypeRenames. "Synth Brass" is found under "Brass &
// Winds", not under "Brass", so the type has to be renamed first.
const std::map<std::string, WordMap>& LegacySubtypeRenames()
{
    static const KeptStatic<std::map<std::string, WordMap>> renames(
        []
        {
            return std::map<std::string, WordMap>{
                {"Brass & Winds",
                 {
                     {"Creative Brass", "Brass Hybrid"},
                     {"Orchestral Brass", "Brass Acoustic"},
                     {"Synth Brass", "Brass Synth"},
                     {"Wind Ensemble", "Winds Hybrid"},
                     {"Woodwind", "Winds Acoustic"},
                 }},
                {"Piano",
                 {
                     {"Cinematic Piano", "Hybrid"},
                     {"Creative Piano", "Hybrid"},
                     {"Grand Piano", "Acoustic Grand"},
                     {"Upright Piano", "Acoustic Upright"},
                 }},
            };
        });
    return renames.Get();
}

// A caller must tell a missing key from an empty replacement: the first leaves the word alone, the
// second removes it. "Aggressive", "Long" and "Quiet" are removed here but are also keys of
// subtype tables, so a subtype has to be derived from the characteristics before they are renamed.
const WordMap& LegacyCharacteristicRenames()
{
    static const KeptStatic<WordMap> renames(
        []
        {
            return WordMap{
                {"Aggressive", ""},
                {"Arpeggio", ""},
                {"Hip Hop / Trap", "Hip Hop/Trap"},
                {"Initial", ""},
                {"Kick", ""},
                {"Long", ""},
                {"Overdrive", "Distorted"},
                {"Phase", ""},
                {"Pop/Rock", "Pop"},
                {"Quiet", ""},
                {"Sequence", "Sequence/Loop"},
                {"Soundscapes", "Soundscape"},
                {"Synth Choir", ""},
                {"Woodwind", ""},
            };
        });
    return renames.Get();
}

} // namespace Brenvik::JuceBrenvikLib
