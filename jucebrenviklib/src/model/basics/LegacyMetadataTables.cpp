#include "jucebrenviklib/src/model/basics/LegacyMetadataTables.h"

namespace Brenvik::JuceBrenvikLib
{

const WordMap& LegacyBassSubtypes()
{
    static const WordMap table = {
        {"Aggressive", "Hard Bass"}, {"Dark", "Sub Bass"},  {"Digital", "Digital Bass"},
        {"Hard", "Hard Bass"},       {"Quiet", "Sub Bass"}, {"Short", "Plucked Bass"},
    };
    return table;
}

const WordMap& LegacyLeadSubtypes()
{
    static const WordMap table = {
        {"Aggressive", "Hard Lead"}, {"Ambient", "Soft Lead"},  {"Dark", "Soft Lead"},
        {"Ensemble", "Poly Lead"},   {"Funky", "Solo Lead"},    {"Hard", "Hard Lead"},
        {"Quiet", "Soft Lead"},      {"Short", "Plucked Lead"}, {"Simple", "Solo Lead"},
        {"Soft", "Soft Lead"},
    };
    return table;
}

const WordMap& LegacyPadSubtypes()
{
    static const WordMap table = {
        {"Acid", "Bright Pad"},      {"Aggressive", "Bright Pad"},   {"Ambient", "Ambient Pad"},
        {"Bizarre", "Evolving Pad"}, {"Bright", "Bright Pad"},       {"Complex", "Evolving Pad"},
        {"Dark", "Ambient Pad"},     {"Digital", "Bright Pad"},      {"Hard", "Bright Pad"},
        {"Long", "Ambient Pad"},     {"Quiet", "Ambient Pad"},       {"Simple", "Ambient Pad"},
        {"Soft", "Ambient Pad"},     {"Soundtrack", "Evolving Pad"},
    };
    return table;
}

const WordMap& LegacySfxSubtypes()
{
    static const WordMap table = {
        {"Ambient", "Ambient SFX"},
        {"Noise", "Noise"},
        {"Soundtrack", "Soundtrack"},
    };
    return table;
}

const WordMap& LegacyStringsSubtypes()
{
    static const WordMap table = {
        {"Ensemble", "String Ensemble"},
        {"Long", "Bowed Strings"},
        {"Short", "Plucked Strings"},
    };
    return table;
}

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

const WordMap& LegacyTypeRenames()
{
    static const WordMap renames = {
        {"Brass", "Brass & Winds"}, {"Guitar", "Keys"},       {"Percussion", "Drums"},
        {"Percussive", "Drums"},    {"SFX", "Sound Effects"}, {"Synth Lead", "Lead"},
    };
    return renames;
}

const std::map<std::string, WordMap>& LegacySubtypeRenames()
{
    static const std::map<std::string, WordMap> renames = {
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
    return renames;
}

const WordMap& LegacyCharacteristicRenames()
{
    static const WordMap renames = {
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
    return renames;
}

} // namespace Brenvik::JuceBrenvikLib
