/*
 * Checks one preset against the guideline rules and sorts what it finds into errors and advice. It
 * first settles flags, type, names, characteristics and pack, then passes the preset on to the
 * checks of texts, macros, parts and hardware marks. All messages share one key, built once at the
 * start. Findings do not stop the run, so one preset can collect many, and each holds the preset
 * as it was at that point.
 */
#include "jucebrenviklib/src/model/PresetChecks/PresetMetadataCheck.h"

#include <algorithm>
#include <array>

#include "jucebrenviklib/src/model/PresetChecks/GuidelineInstruments.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetNameChecks.h"
#include "jucebrenviklib/src/model/PresetChecks/PresetPartChecks.h"
#include "jucebrenviklib/src/model/basics/InstrumentDisplayNames.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Compared with kEffectsCategory when a default preset is checked: the type Template is demanded
// only while the two differ.
constexpr int32_t kThisProductKind = 1;
constexpr const char* kReservedStateKey = "__STATE__RESERVED__";

bool ListHolds(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

void CheckTypeAndSubtype(PresetCheckResultContainer& error, const PresetData& preset,
                         const TaxonomyMap& types, const std::string& key)
{
    const PresetDataId& id = preset.id;
    const auto type = types.find(id.type);
    if (type == types.end())
    {
        // Ends the check here, because an unknown type has no list in which the subtype could be
        // looked up.
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kType,
                                     "Invalid Type " + id.type + " for file " + key, preset);
        return;
    }
    if (id.instrumentId == GuidelineIds::kOrmund && id.mode == 0)
        return;
    // An empty subtype is right only for the template type; any other has to be in the list of its
    // own type. "Bass Line" under "Pad" is therefore wrong even if another type lists it.
    const bool wrong =
        id.subtype.empty() ? id.type != GuidelineIds::kTemplateType : !ListHolds(type->second, id.subtype);
    if (wrong)
        FindOrInsertPresetCheckEntry(
            error, PresetCheckCode::kSubtype,
            "Invalid SubType " + id.subtype + " [Type:" + id.type + "] for file " + key, preset);
}

// Runs in addition to the general type check, so a template with an unlisted subtype gets two
// subtype entries, one from each.
void CheckDefaultPreset(PresetCheckResultContainer& error, const PresetData& preset, const std::string& key)
{
    const PresetDataId& id = preset.id;
    if (id.type != GuidelineIds::kTemplateType && kThisProductKind != kEffectsCategory)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kType, "Expected Type:Template for file " + key,
                                     preset);
    if (!id.subtype.empty())
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kSubtype,
                                     "Expected empty Subtype for file " + key, preset);
    for (const auto& [category, values] : id.characteristics)
    {
        // Adds one entry for each category that has values, with the same message every time.
        if (!values.empty())
            FindOrInsertPresetCheckEntry(error, PresetCheckCode::kCharacteristics,
                                         "Expected empty characs for file " + key, preset);
    }
}

void CheckCharacteristics(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                          const PresetData& preset, const TaxonomyMap& characteristics,
                          const std::string& key)
{
    bool any = false;
    for (const auto& [category, values] : preset.id.characteristics)
    {
        for (const std::string& value : values)
        {
            // Set for unknown words as well, so the advice below appears only when no category
            // holds any value, not when all values are wrong.
            any = true;
            if (!IsVocabularyWord(characteristics, category, value))
                FindOrInsertPresetCheckEntry(error, PresetCheckCode::kCharacteristics,
                                             category + "|" + value + " for file " + key, preset);
        }
    }
    if (!any)
        FindOrInsertPresetCheckEntry(advice, PresetCheckCode::kCharacteristics,
                                     "No characteristic on file " + key, preset);
}

} // namespace

void CheckPresetMetadata(PresetCheckResultContainer& error, PresetCheckResultContainer& advice,
                         PresetData& preset, const TaxonomyMap& types, const TaxonomyMap& characteristics,
                         const std::vector<std::string>& packNames, bool& presetModified, bool checkDesigner,
                         const PresetValidationNames& names)
{
    const PresetDataId& id = preset.id;
    // Leaves before the first report, so a superseded instrument gets no findings and
    // presetModified keeps the caller's value.
    if (IsSupersededInstrument(id.instrumentId))
        return;
    const std::string key = GetPresetCheckKey(preset);

    if (!id.isFactory)
    {
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kNotFactory, key, preset);
        // The flag is only ever set here and never cleared, so one variable can be passed along
        // over several presets. The preset's own isFactory and isFavorite stay as they are.
        presetModified = true;
    }
    if (id.isFavorite)
    {
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kFavorite, key, preset);
        presetModified = true;
    }
    if (id.instrumentId == GuidelineIds::kHalvec && id.mode == 0)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kPlayerMode, key, preset);
    // Stops at the first variation that fails, so the preset gets one entry however many of the
    // three are wrong.
    if (!CheckPresetVariation(preset, 0) || !CheckPresetVariation(preset, 1) ||
        !CheckPresetVariation(preset, 2))
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kInstrumentVariation, key, preset);
    if (!types.empty())
        CheckTypeAndSubtype(error, preset, types, key);
    if (checkDesigner && names.designers.count(id.soundDesigner) == 0)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kSoundDesigner,
                                     "Invalid Sound Designer " + id.soundDesigner + " for file " + key,
                                     preset);
    // A given artist has to be known, whatever the pack. An empty one is reported only when the
    // pack contains " Tribute" with its leading space, so "Jon Tribute" counts and a pack named
    // just "Tribute" does not.
    if (!id.artist.empty() && names.tributeArtists.count(id.artist) == 0)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kTributeArtist,
                                     "Invalid Tribute Artist " + id.artist + " for file " + key, preset);
    else if (id.artist.empty() && id.pack.find(" Tribute") != std::string::npos)
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kTributeArtist,
                                     "Tribute pack " + id.pack + " have empty Tribute Artist for file" + key,
                                     preset);

    if (IsDefaultPreset(preset))
        CheckDefaultPreset(error, preset, key);
    else
        CheckCharacteristics(error, advice, preset, characteristics, key);

    const bool singleLibraryPreset = id.instrumentId == GuidelineIds::kOrmund && id.mode == 0;
    if (!IsAcceptedPack(id.pack, packNames, id.instrumentId, singleLibraryPreset, names))
    {
        FindOrInsertPresetCheckEntry(error, PresetCheckCode::kPack, id.pack + " for file " + key, preset);
        // For these instruments the pack is still reported as an error, but it does not mark the
        // preset as modified.
        if (id.instrumentId != GuidelineIds::kOlvane && id.instrumentId != GuidelineIds::kWendrix &&
            !singleLibraryPreset)
            presetModified = true;
    }

    for (const auto& [text, value] : preset.paramTexts)
    {
        if (text.find(kReservedStateKey) != std::string::npos)
        {
            FindOrInsertPresetCheckEntry(
                advice, PresetCheckCode::kReservedStateParameter,
                std::string("Data param ") + kReservedStateKey + " found for file " + key, preset);
            // One entry is enough, however many keys contain the reserved text.
            break;
        }
    }

    // The entries above were copied before the text checks, so they still hold the comment
    // untrimmed; entries added later carry the trimmed one.
    CheckCommentForm(advice, preset, key);
    CheckPackWords(error, preset, key);
    CheckForbiddenWord(error, preset);
    CheckPackLength(error, preset);
    CheckNameForm(error, preset, key);

    // Macro range findings go to advice, while parts, main macro targets and hardware mappings are
    // reported as errors, hence the separate contexts.
    const PresetCheckContext rangeContext{preset, advice, key};
    CheckMacroRanges(rangeContext, 0);
    if (id.instrumentId == GuidelineIds::kHalvec)
    {
        CheckMacroRanges(rangeContext, 1);
        CheckMacroRanges(rangeContext, 2);
        const PresetCheckContext partContext{preset, error, key};
        CheckPartIsOn(partContext, 1);
        CheckPartIsOn(partContext, 2);
    }
    const PresetCheckContext errorContext{preset, error, key};
    CheckPlayerMainMacroTargets(errorContext);
    CheckHardwareMappings(errorContext);
}

} // namespace Brenvik::JuceBrenvikLib
