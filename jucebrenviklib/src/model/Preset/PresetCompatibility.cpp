/*
 * Brings presets saved by earlier versions up to the current types, words and parameters.
 * ApplyCompatibilityUpdates drives the work: it updates the preset's own metadata, runs a
 * parameter pass for the preset itself, updates its children's metadata, and then runs one pass
 * per child. The passes share the preset's value and text maps, so their order matters and a
 * change without a slot prefix must not be applied twice. Separate methods tidy types,
 * characteristics, macro names and version stamps, and a constructor places one preset into
 * another.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/Version.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/model/Preset/PresetData.h"
#include "jucebrenviklib/src/model/Preset/PresetMigrations.h"
#include "jucebrenviklib/src/model/basics/FactoryBankNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"
#include "jucebrenviklib/src/model/basics/LegacyMetadataTables.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Treated like kPresetPlayerInstrument when macro names are normalized and when the old macro keys
// are renamed.
constexpr int32_t kHalvecPreviousId = 1;
// Presets of this instrument lose their children and child parts in ApplyCompatibilityUpdates, and
// a player slot holding it loses its parts.
constexpr int32_t kPartsDroppedInstrumentId = 58;

bool Holds(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Points at string literals, so nothing is owned or freed. Both pointers are null until a lookup
// returns true, and must not be read before that.
struct Derivation
{
    const char* type;
    const char* subtype;
};

// Instruments whose presets all share one type and subtype.
bool InstrumentDerivation(int32_t id, Derivation& derivation)
{
    switch (id)
    {
    case 9:
    case 17:
        derivation = {"Electric Piano", "Classic EP"};
        return true;
    case 11:
    case 14:
        derivation = {"Organ", "Combo Organ"};
        return true;
    case 18:
    case 38:
        derivation = {"Organ", "Tonewheel Organ"};
        return true;
    case 23:
        derivation = {"Electric Piano", "Clavinet"};
        return true;
    default:
        return false;
    }
}

// Leaves derivation untouched when it returns false. ApplyTypeUpdates calls it only for effect
// instruments.
bool EffectDerivation(int32_t id, Derivation& derivation)
{
    switch (id)
    {
    case 24:
    case 31:
    case 32:
        derivation = {"Filter", "Sequenced Filter"};
        return true;
    case 29:
    case 30:
    case 33:
        derivation = {"EQ", "Classic EQ"};
        return true;
    case 40:
    case 41:
    case 42:
        derivation = {"Dynamics", "Compressor"};
        return true;
    case 43:
        derivation = {"Reverb", "Room"};
        return true;
    case 44:
        derivation = {"Delay", "Tape Delay"};
        return true;
    case 45:
        derivation = {"Delay", "Digital Delay"};
        return true;
    case 46:
        derivation = {"Delay", "Analog Delay"};
        return true;
    case 47:
        derivation = {"Reverb", "Spring"};
        return true;
    case 49:
        derivation = {"Reverb", "Plate"};
        return true;
    case 54:
    case 61:
        derivation = {"Modulation", "Chorus"};
        return true;
    case 55:
        derivation = {"Modulation", "Flanger"};
        return true;
    case 56:
        derivation = {"Modulation", "Phaser"};
        return true;
    default:
        return false;
    }
}

// Brass & Winds presets of these instruments keep the renamed subtype itself.
bool KeepsBrassSubtype(int32_t id)
{
    // Ids above 85 keep the subtype without being listed: 86 does, while 85 falls back to the two
    // collapsed names in ApplyTypeUpdates.
    constexpr std::array<int32_t, 10> kKeeping = {22, 26, 35, 53, 69, 71, 77, 78, 82, 84};
    return id > 85 || std::find(kKeeping.begin(), kKeeping.end(), id) != kKeeping.end();
}

// A number as atoi reads it at the start of text; out-of-range values are
// clamped rather than left undefined.
int32_t LeadingNumber(std::string_view text)
{
    size_t i = 0;
    // The range from '\t' to '\r' covers tab, newline, vertical tab, form feed and carriage
    // return, independent of the locale.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    // The cap is one above INT32_MAX so that a negative number can still reach INT32_MIN, and it
    // keeps value * 10 well inside 64 bits. "99999999999" stops at 2147483648 and is clamped to
    // 2147483647; with a minus sign it gives -2147483648.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t(INT32_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Reads at most three dot-separated numbers and leaves the absent ones at zero: "4.90" gives 4,
// 90, 0, "5.4.3.B" gives 5, 4, 3, and an empty text gives 0, 0, 0.
std::array<int32_t, 3> AtoiVersion(std::string_view text)
{
    std::array<int32_t, 3> numbers{0, 0, 0};
    size_t start = 0;
    for (size_t part = 0; part < 3; ++part)
    {
        numbers[part] = LeadingNumber(text.substr(start));
        const size_t dot = text.find('.', start);
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return numbers;
}

std::string MacroName(int n)
{
    return "Macro" + std::to_string(n);
}

} // namespace

// Arrays compare number by number, so 4.100.0 is not lower than 4.90.0 although it sorts first as
// text. An empty saved version counts as 0.0.0. Only the first eight characters of the reference
// are read, while the saved text is read whole.
bool IsVersionLower(const std::string& saved, const std::string& reference)
{
    return AtoiVersion(saved) < AtoiVersion(std::string_view(reference).substr(0, 8));
}

// Anything after the third number is ignored, so "5.4.3.B" counts as equal to "5.4.3".
bool IsVersionLowerOrEqual(const std::string& saved, const std::string& reference)
{
    return AtoiVersion(saved) <= AtoiVersion(std::string_view(reference).substr(0, 8));
}

// The steps build on each other: the type is filled in, a missing subtype is derived, old type
// names are replaced, factory words are renamed, and only then are the words sorted into groups.
// Moving a step changes what the later ones look up.
void PresetDataId::ApplyTypeUpdates()
{
    const bool effect = IsEffectInstrument(instrumentId);
    if (type.empty())
        type = legacyType;

    // A subtype that is already set is kept, and presets named "Default" are never given a derived
    // one.
    if (subtype.empty() && name != "Default")
    {
        Derivation derivation{};
        if (InstrumentDerivation(instrumentId, derivation))
        {
            type = derivation.type;
            subtype = derivation.subtype;
        }
        else if (instrumentId == 16 || instrumentId == 28)
        {
            type = "Piano";
            const VariationInfo* variations = FindInstrumentVariations(instrumentId);
            if (variationIndex != -1 && variations != nullptr)
            {
                // An index of -1 means no variation. Any other index must lie within the list,
                // because at() throws otherwise. A variation matching neither name leaves the
                // subtype empty, but the type is "Piano" either way.
                const std::string& variation =
                    variations->variationNames.at(static_cast<size_t>(variationIndex));
                if (variation == "Piano Upright")
                    subtype = "Acoustic Upright";
                else if (variation == "Piano Grand")
                    subtype = "Acoustic Grand";
            }
        }
        else if (effect || legacyCharacteristics.empty())
        {
            // Effects are derived from their id alone. Other instruments without legacy words also
            // end up in this branch and get no subtype, even if their legacy type is handled
            // further down.
            if (effect && EffectDerivation(instrumentId, derivation))
            {
                type = derivation.type;
                subtype = derivation.subtype;
            }
        }
        else if (const WordMap* subtypes = LegacySubtypesForType(legacyType))
        {
            // The saved order of the words decides: the first one with an entry in the table gives
            // the subtype.
            for (const std::string& word : legacyCharacteristics)
            {
                const auto it = subtypes->find(word);
                if (it != subtypes->end())
                {
                    subtype = it->second;
                    break;
                }
            }
            // Runs whether or not a word matched, so such a preset changes type even when its
            // subtype stays empty.
            if (legacyType == "SFX")
                type = "Sound Effects";
        }
        else if (legacyType == "Brass")
        {
            type = "Brass & Winds";
            subtype = "Synth Brass";
        }
        else if (legacyType == "Keys")
        {
            subtype = Holds(legacyCharacteristics, "Funky") ? "Plucked Keys" : "Classic Synth Keys";
        }
        else if (legacyType == "Organ")
        {
            subtype = "Synth Organ";
        }
        else if (legacyType == "Sequence")
        {
            // The name takes precedence over the words: "ARP 1" becomes "Arpeggio" even when
            // "Noise" is among its characteristics.
            if (ToLowerAscii(name).find("arp") != std::string::npos)
                subtype = "Arpeggio";
            else if (Holds(legacyCharacteristics, "Noise"))
                subtype = "Noise Sequence";
        }

        // A type outside the taxonomy was really a subtype.
        if (type != legacyType && TaxonomyForInstrument(instrumentId).count(type) == 0 &&
            LegacyTypeRenames().count(type) == 0)
        {
            // Must come before the next line, which overwrites the type. Old names still listed in
            // LegacyTypeRenames are excluded by the condition, since the rename below handles
            // them.
            subtype = type;
            type = defaultType;
        }
    }

    // Applies to saved and derived types alike, and has to precede the factory block, whose
    // subtype table is looked up by the new type name.
    const auto renamedType = LegacyTypeRenames().find(type);
    if (renamedType != LegacyTypeRenames().end())
        type = renamedType->second;

    if (isFactory)
    {
        const auto subtypeRenames = LegacySubtypeRenames().find(type);
        if (subtypeRenames != LegacySubtypeRenames().end())
        {
            const auto renamed = subtypeRenames->second.find(subtype);
            if (renamed != subtypeRenames->second.end())
            {
                const std::string& newSubtype = renamed->second;
                // For an instrument that doesn't keep the exact subtype, such as id 50, a new name
                // containing "Brass" becomes "Brass Synth" and any other becomes "Winds Synth".
                if (type == "Brass & Winds" && !KeepsBrassSubtype(instrumentId))
                    subtype = newSubtype.find("Brass") != std::string::npos ? "Brass Synth" : "Winds Synth";
                else
                    subtype = newSubtype;
            }
        }

        // The set sorts the words and merges duplicates, including two old words renamed to the
        // same new one. A word whose new name is empty is dropped.
        std::set<std::string> words;
        for (const std::string& word : legacyCharacteristics)
        {
            const auto renamed = LegacyCharacteristicRenames().find(word);
            if (renamed == LegacyCharacteristicRenames().end())
                words.insert(word);
            else if (!renamed->second.empty())
                words.insert(renamed->second);
        }
        legacyCharacteristics.assign(words.begin(), words.end());

        // Looks at the renamed words, so it has to follow the assignment above.
        if (subtype == "Ambient Pad")
            subtype = Holds(legacyCharacteristics, "Soundtrack") ? "Atmosphere" : "Classic Synth Pad";
    }

    // Groups that already exist are left alone; only a preset without any has its legacy words
    // distributed.
    if (characteristics.empty())
    {
        const TaxonomyMap& vocabulary = CharacteristicsForInstrument(instrumentId);
        for (const std::string& word : legacyCharacteristics)
        {
            // The fallback for a word that no vocabulary group lists. If several groups list it,
            // the first in iteration order gets it.
            std::string group = "Characteristics";
            for (const auto& entry : vocabulary)
            {
                if (IsVocabularyWord(vocabulary, entry.first, word))
                {
                    group = entry.first;
                    break;
                }
            }
            characteristics[group].push_back(word);
        }
    }

    if (!effect && isFactory)
    {
        const auto group = characteristics.find("Characteristics");
        if (group != characteristics.end())
        {
            std::vector<std::string>& words = group->second;
            const auto vintage = std::find(words.begin(), words.end(), VintageFactoryBankName);
            if (vintage != words.end())
                words.erase(vintage);
            // Searched only after the erase, because erasing from a vector invalidates iterators
            // at and behind the removed element.
            const auto longRelease = std::find(words.begin(), words.end(), "Long Release");
            if (longRelease != words.end())
                *longRelease = "Long";
        }
    }
}

// Returns true only when the type changed; an unknown subtype or an already matching type gives
// false.
bool PresetDataId::FixTypeFromSubtype()
{
    const std::string* owner = TypeOfSubtype(TaxonomyForInstrument(instrumentId), subtype);
    // Only the first type listing the subtype counts, as the browser files it.
    if (owner == nullptr || *owner == type)
        return false;
    type = *owner;
    return true;
}

// Returns true even when nothing was removed, so the result doesn't tell whether the preset
// changed.
bool PresetDataId::FilterCharacteristics()
{
    RemoveUnknownCharacteristics(characteristics, CharacteristicsForInstrument(instrumentId));
    return true;
}

// The instrumentId argument decides whether to stamp, not the one stored in id. The first version
// is written once and only for factory presets, while the last version is overwritten on each call
// with last set.
void PresetDataId::StampQuenzVersions(int32_t instrumentId, PresetDataId& id, bool last)
{
    if (instrumentId != kPresetPlayerInstrument)
        return;
    if (id.isFactory && id.quenzVersionFirst.empty())
        id.quenzVersionFirst = kProgramVersionText;
    if (last)
        id.quenzVersionLast = kProgramVersionText;
}

bool PresetData::RemoveReservedStateParameters()
{
    // Names are collected first because erasing from the map inside the loop would invalidate the
    // iterator in use.
    std::vector<std::string> reserved;
    for (const auto& entry : paramTexts)
    {
        if (entry.first.find("__STATE__RESERVED__") != std::string::npos)
            reserved.push_back(entry.first);
    }
    return RemoveParameters(*this, {}, reserved);
}

// Finds the slot whose macros are in use, then rewrites up to four names: "FILTER CUTOFF" becomes
// "Filter cutoff" and "fx" becomes "FX". Missing and empty names are left as they are. Returns
// true in every case.
bool PresetData::NormalizeMacroNames()
{
    uint32_t slot = 0;
    if (IsMultiSlotInstrument(id.instrumentId))
    {
        // With both parts filled the macros belong to the whole preset, slot 0. Otherwise the
        // first filled part decides, and if neither part is recorded, the first two children are
        // consulted instead.
        const bool bothParts =
            id.mode == 1 &&
            (id.instrumentId == kPresetPlayerInstrument || id.instrumentId == kHalvecPreviousId) &&
            id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
        if (bothParts)
            slot = 0;
        else if (id.instrumentPart1 != 0)
            slot = 1;
        else if (id.instrumentPart2 != 0)
            slot = 2;
        else if (children.size() >= 2)
            slot = children[0].instrumentId != 0 ? 1 : (children[1].instrumentId != 0 ? 2 : 0);
    }
    const std::string prefix = GetPresetChildKeyAndName(slot, id.instrumentId).first;
    for (int n = 1; n <= 4; ++n)
    {
        const auto entry = paramTexts.find(prefix + "__" + MacroName(n) + "_Name");
        if (entry == paramTexts.end() || entry->second.empty())
            continue;
        // The empty check above guarantees that name[0] exists. The later cast to unsigned char is
        // needed because std::toupper is undefined for negative values, which non-ASCII bytes can
        // have.
        std::string name = ToLowerAscii(entry->second);
        if (name == "fx")
            name = "FX";
        else
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        entry->second = std::move(name);
    }
    return true;
}

bool PresetData::RemoveParameters(PresetData& preset, const std::vector<std::string>& valueNames,
                                  const std::vector<std::string>& textNames)
{
    bool removed = false;
    // The erase stands left of the || on purpose of evaluation order: with removed first,
    // short-circuiting would skip every erase after the first success. Names that aren't present
    // are ignored.
    for (const std::string& name : valueNames)
        removed = preset.paramValues.erase(name) > 0 || removed;
    for (const std::string& name : textNames)
        removed = preset.paramTexts.erase(name) > 0 || removed;
    return removed;
}

// Takes the id, children and child parts from source, but no parameter values or texts. A child of
// 1 or more puts placed into that slot, and 0 makes placed the whole preset with the given
// instrument.
PresetData::PresetData(const PresetDataId& placed, const PresetData& source, uint32_t child,
                       int32_t instrumentId)
    : id(source.id), children(source.children), childrenParts(source.childrenParts)
{
    if (child >= 1)
    {
        if (source.id.mode == 0)
        {
            // A single preset becomes a player preset holding the placed one.
            id = placed;
            id.instrumentPart1 = placed.instrumentId;
            id.instrumentVersionPart1 = placed.instrumentVersion;
            id.instrumentId = kPresetPlayerInstrument;
            // The outer preset now belongs to the player, so its version comes from
            // placed.quenzVersionLast, while the placed instrument's own version moves to part 1.
            id.instrumentVersion = placed.quenzVersionLast;
            id.mode = 0;
        }
        // Slots count from 1 and the vector from 0. The source must already have this child, since
        // at() throws for a slot beyond its size.
        children.at(child - 1) = placed;
    }
    else
    {
        id = placed;
        id.instrumentId = instrumentId;
        size_t count = 0;
        switch (instrumentId)
        {
        case 1:
        case 7:
        case 50:
        case kPresetPlayerInstrument:
            count = 2;
            break;
        case 13:
            count = 12;
            break;
        case 26:
            count = 10;
            id.mode = 1;
            break;
        default:
            break;
        }
        // Outside mode 1 the children copied from source stay as they are. Instrument 26 always
        // gets here, because its case sets the mode itself.
        if (count != 0 && id.mode == 1)
        {
            // Resizing keeps the source's children up to count and fills the rest with defaults.
            // For instruments other than the player, each one is then reset to mode 0 and the
            // given instrument.
            children.resize(count);
            if (instrumentId != kPresetPlayerInstrument)
            {
                for (PresetDataId& part : children)
                {
                    part.mode = 0;
                    part.instrumentId = instrumentId;
                }
            }
        }
    }
    // Assigning placed also copies its flags, so they are cleared last, for both branches.
    id.transientFlags = {0, 0};
}

bool PresetData::ApplyCompatibilityUpdates()
{
    id.ApplyTypeUpdates();
    ApplyParameterUpdates(0);
    for (PresetDataId& child : children)
        child.ApplyTypeUpdates();

    // Happens before the slot passes: with the children gone, the loop below has nothing to run
    // for this preset. In the player case only the parts are cleared, so the child still gets its
    // pass.
    if (id.instrumentId == kPartsDroppedInstrumentId && id.mode == 0)
    {
        childrenParts.clear();
        children.clear();
    }
    else if (id.instrumentId == kPresetPlayerInstrument && id.mode == 1 && children.size() >= 2 &&
             childrenParts.size() >= 2)
    {
        if (children[0].instrumentId == kPartsDroppedInstrumentId)
            childrenParts[0].clear();
        if (children[1].instrumentId == kPartsDroppedInstrumentId)
            childrenParts[1].clear();
    }

    // Starts at 1 because index 0 stands for the preset itself, which has already had its pass.
    for (uint32_t i = 1; i <= children.size(); ++i)
        ApplyParameterUpdates(i);
    return true;
}

// One pass over the shared maps, for the preset at index 0 or for children[childIndex - 1]. The
// index must not exceed the number of children.
void PresetData::ApplyParameterUpdates(uint32_t childIndex)
{
    const PresetDataId& pass = childIndex == 0 ? id : children.at(childIndex - 1);
    if (pass.instrumentId == 0)
        return; // an empty slot
    // The preset's own pass has an empty prefix; a slot pass carries the key prefix of its slot,
    // looked up with the player's instrument id whatever the preset's own is.
    const UpdatePass update{childIndex, pass.instrumentId, pass.instrumentVersion,
                            childIndex == 0
                                ? std::string()
                                : GetPresetChildKeyAndName(childIndex, kPresetPlayerInstrument).first};

    // Runs before the macro keys are renamed, so the first pass sees the macro values of an old
    // preset under their saved names.
    ApplyValueRescales(*this, update);

    // Presets of the preset player saved before 4.90.0 named their macros
    // without the leading underscores.
    if ((id.instrumentId == kPresetPlayerInstrument || id.instrumentId == kHalvecPreviousId) &&
        IsVersionLower(id.instrumentVersion, "4.90.0"))
    {
        // Turns "Macro1" into "__Macro1" and "Macro1_Name" into "__Macro1_Name", replacing an
        // entry already stored there. The check uses the preset's version rather than the slot's.
        for (int n = 1; n <= 4; ++n)
        {
            const auto value = paramValues.find(MacroName(n));
            if (value != paramValues.end())
            {
                // The value must be taken out before the erase, which invalidates the iterator.
                const float moved = value->second;
                paramValues.erase(value);
                paramValues["__" + MacroName(n)] = moved;
            }
            const auto text = paramTexts.find(MacroName(n) + "_Name");
            if (text != paramTexts.end())
            {
                std::string moved = std::move(text->second);
                paramTexts.erase(text);
                paramTexts["__" + MacroName(n) + "_Name"] = std::move(moved);
            }
        }
    }

    if (childIndex == 0 && id.instrumentId == kPresetPlayerInstrument && id.mode == 1 &&
        (id.instrumentPart1 == 0 || id.instrumentPart2 == 0))
    {
        BRENVIK_LOG("common", kLogNotice, "Remove macros on slot 0 on halvec single preset");
        // Lists 4 * 36 = 144 names, "Macro1_Mapped1" to "Macro4_Mapped36", all without a slot
        // prefix. Only texts are removed; the macro values stay.
        std::vector<std::string> targets;
        for (int n = 1; n <= 4; ++n)
        {
            for (int i = 1; i <= 36; ++i)
                targets.push_back(MacroName(n) + "_Mapped" + std::to_string(i));
        }
        RemoveParameters(*this, {}, targets);
    }

    // All three work on the same preset, so each sees what the previous one left: the target
    // migrations run on mapping entries that have already been re-encoded.
    ApplyFactoryRepairs(*this, update);
    ReencodeMappingEntries(*this);
    ApplyMacroTargetMigrations(*this, update);

    // The dry/wet correction names its parameters without a slot prefix, so
    // it runs in the preset's own pass only: slot passes would apply it to
    // the same values again and double them once per slot.
    if (childIndex == 0 && id.instrumentId == kPresetPlayerInstrument && id.mode == 1)
    {
        // Both ends of the range are included. IsVersionLowerOrEqual would not do here, as it
        // can't tell 5.4.3 from 5.4.3.B.
        const Version version = ParseVersion(pass.instrumentVersion);
        if (ParseVersion("5.4.1") <= version && version <= ParseVersion("5.4.3.B"))
        {
            for (const char* effect : {"FX1", "FX2"})
            {
                const auto selector = paramValues.find(std::string(effect) + "_SELECTOR");
                const auto dryWet = paramValues.find(std::string(effect) + "_Dry_Wet");
                if (selector == paramValues.end() || dryWet == paramValues.end())
                    continue;
                // Splits the range 0 to 1 into 13 steps: 0.7 gives 9.1 and so step 9, while 1.0
                // gives 13 and is clamped to 12.
                const float scaled = selector->second * 13.0f;
                // Converting NaN or an out-of-range float to int is undefined, so non-finite
                // values become step 0 and the clamp comes before the cast.
                const int step =
                    std::isfinite(scaled) ? static_cast<int>(std::clamp(std::trunc(scaled), 0.0f, 12.0f)) : 0;
                // Doubles the value up to a limit of 1: 0.3 becomes 0.6, and 0.7 becomes 1.0
                // instead of 1.4.
                if (step == 9)
                    dryWet->second = std::min(2.0f * dryWet->second, 1.0f);
            }
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
