// The Utilities page's batch tasks of the sound-design controller.
#include <juce_events/juce_events.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/SoundDesign/SoundDesignerModeController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/InstrumentVariations.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
{
namespace
{

namespace fs = std::filesystem;

// Bounds the zero-based macro index in RenameMacros, so the valid single indices are 0 to 3.
constexpr uint32_t kMacroCount = 4;

// Both parts of a player preset are filled.
bool IsTwoPartMulti(const PresetDataId& id)
{
    // A player preset with one part still at 0 is not two-part: mode 1 with instrumentPart1 = 51
    // and instrumentPart2 = 0 gives false, and ResetMacros then treats it like an ordinary preset.
    return (id.instrumentId == kPresetPlayerInstrument || id.instrumentId == 1) && id.mode == 1 &&
           id.instrumentPart1 != 0 && id.instrumentPart2 != 0;
}

// Asks for the controller after the hook has confirmed there is one, and throws otherwise. The
// tasks below do not catch this, so it ends the whole task. Most of them call it inside their
// preset loop, where an empty selection finishes without a browser being needed.
PresetBrowserController& BrowserOf(IPresetManager& manager)
{
    if (!manager.BrowserHooks().HasPresetBrowser())
        throw std::runtime_error(SoundDesignerModeController::kNoBrowserController);
    return manager.GetPresetBrowserController();
}

} // namespace

// Whether valueText goes into the numbers or the texts is decided by the value itself, not by what
// the preset holds: "0.5" looks in paramValues and "warm" in paramTexts. A preset that cannot take
// the value is skipped and the loop goes on. The closing message counts the presets gone through,
// skipped ones included.
void SoundDesignerModeController::SetParameterValue(const std::string& parameter,
                                                    const std::string& valueText, bool isNew)
{
    SetStatus("Setting all the presets for the parameter " + parameter, MessageKind::Info);
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    // An empty result means the text is not a number. The 0.0f fallback below is then not written
    // anywhere, because the text branch is tested first.
    const std::optional<float> read = ReadFloat(valueText);
    const bool number = read.has_value();
    const float value = read.value_or(0.0f);
    const std::string cannot = "Can't set the value : " + valueText + " to parameter: " + parameter;
    for (const PresetDataId& id : presets)
    {
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        PresetData record;
        if (path.empty() || !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
        {
            SetStatus("Error when loading preset", MessageKind::Error);
            continue;
        }
        if (!number)
        {
            // A word replaces an existing text and adds no entry; isNew has no say here.
            const auto text = record.paramTexts.find(parameter);
            if (text == record.paramTexts.end())
            {
                SetStatus(cannot, MessageKind::Error);
                continue;
            }
            text->second = valueText;
        }
        else if (!(value >= 0.0f && value <= 1.0f))
        {
            // The negated range test also sends NaN here, since comparisons with NaN are false.
            // The range is checked before isNew, so "-1" with isNew set creates nothing, while the
            // bounds 0 and 1 are accepted.
            SetStatus("The value must be between 0 and 1", MessageKind::Error);
            continue;
        }
        else
        {
            const auto stored = record.paramValues.find(parameter);
            if (stored != record.paramValues.end())
            {
                stored->second = value;
            }
            else if (isNew)
            {
                // Adding the entry has to be asked for through isNew. Without it, a mistyped
                // parameter name would leave a stray value in the selected presets.
                record.paramValues.emplace(parameter, value);
            }
            else
            {
                SetStatus(cannot, MessageKind::Error);
                continue;
            }
        }
        // A failed replacement is logged and the loop moves on, so one unwritable file does not
        // hold back the remaining presets.
        if (!ReplacePresetFile(path, record))
            BRENVIK_LOG("sounddesign", kLogError, "the preset stays as it was: ", path);
    }
    SetStatus(parameter + "  changed to " + valueText + " for " + std::to_string(presets.size()) + " presets",
              MessageKind::Success);
}

// Maps an operator to its position in the table, so "<=" gives 1 and "!=" gives 5. The whole
// string has to match: "=" gives -1, although three entries contain that character.
int32_t SoundDesignerModeController::ComparisonCode(const std::string& op)
{
    // The order is the result. Moving an entry changes the codes callers receive, and adding one
    // also needs the loop bound of 6 raised.
    static const char* const operators[] = {"==", "<=", ">=", "<", ">", "!="};
    for (int32_t code = 0; code < 6; ++code)
    {
        if (op == operators[code])
            return code;
    }
    return -1;
}

// Searches all presets rather than the selection the other tasks work on, and writes no file. The
// designer has to match exactly, case included, with "ALL" letting everything through. Rows are
// collected first and posted together once there is at least one.
void SoundDesignerModeController::FilterBySoundDesigner(const std::string& designer)
{
    SetStatus("Filtering all the presets with sound designer " + designer, MessageKind::Info);
    PresetBrowserController& browser = BrowserOf(presetManager);
    std::vector<PresetListEntry> rows;
    for (const PresetDataId& id : GetAllPresets())
    {
        if (designer != "ALL" && id.soundDesigner != designer)
            continue;
        PresetListEntry row;
        row.id = id;
        row.filePath = browser.FindPresetFilePath(id);
        PresetBrowserModel* model = browser.GetModel();
        // Key 0 stands for both a missing model and a preset without a file, so the one test below
        // covers these cases as well as a lookup that finds no row.
        row.key = model != nullptr && !row.filePath.empty() ? model->GetPresetKeyIdFromPath(row.filePath) : 0;
        // A preset without a database row cannot be shown in the list.
        if (row.key <= 0)
        {
            BRENVIK_LOG("sounddesign", kLogWarning, "no database row for preset ", id.name);
            continue;
        }
        row.featured = true;
        rows.push_back(std::move(row));
    }
    if (rows.empty())
    {
        // Returning before the post leaves the previous result list on show instead of clearing
        // it.
        SetStatus("No preset match", MessageKind::Info);
        return;
    }
    // The count is taken before the rows are moved into the post; after the move the vector's size
    // could no longer be relied on.
    SetStatus(std::to_string(rows.size()) + " presets match. See the result list", MessageKind::Success);
    PostResultList(std::move(rows));
}

// Strips the macro parameters from each selected preset and, where they have to be built again,
// runs the preset through the instrument and takes the result back. "All" on a preset without two
// parts needs no instrument: the stripped record is saved directly. With single set, index names
// the one macro concerned. An unreadable preset ends the task, and presets handled before it keep
// their new content.
void SoundDesignerModeController::ResetMacros(uint32_t index, bool single)
{
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    SetStatus("Reseting Macros", MessageKind::Info);
    // Each preset adds an equal share of the progress, 0.25 for four presets. The test for an
    // empty list avoids dividing by zero.
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const PresetDataId& id : presets)
    {
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        PresetData record;
        if (path.empty() || !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
        {
            SetStatus("Error when loading preset " + record.id.name, MessageKind::Error);
            return;
        }
        // A single preset runs as the player's first part only where the
        // player is the instrument; elsewhere it runs as it is, and as the
        // player's part its values would reach no slot of the instrument.
        const bool conv = single && record.id.instrumentId != kPresetPlayerInstrument &&
                          productId == kPresetPlayerInstrument;
        // Has to come before the two-part test and the parameter removal, so that both see the
        // record in the form in which it will be applied.
        if (conv)
            record.ConvertPresetToHalvecSlot(1, 0);
        const bool twoParts = IsTwoPartMulti(record.id);
        PresetData::RemoveMacrosParameters(record, 0, false, index, single);
        // For one macro of a two-part preset, parts 1 and 2 keep their entries at this point;
        // GenerateMacro is called for exactly those two parts further down. In the other three
        // combinations all parts are cleared here.
        if (!(twoParts && single))
        {
            PresetData::RemoveMacrosParameters(record, 1, false, index, single);
            PresetData::RemoveMacrosParameters(record, 2, false, index, single);
        }
        if (single || twoParts)
        {
            // A failed apply does not end the task. The record, with its macros already removed,
            // still goes to the save at the end of the loop body.
            if (!presetManager.ApplyPresetData(record))
            {
                SetStatus("Error when loading preset " + record.id.name, MessageKind::Error);
                // Saved as the player's slot, the single preset would
                // become a player preset elsewhere: it stays what it was.
                if (conv)
                    record.ConvertHalvecSlotToPluginSingle(1, true);
            }
            else
            {
                if (twoParts)
                {
                    // A two-part preset has its macros generated per part, while any other preset
                    // gets its slot mappings loaded for parts 0 to 2. Both act on the instrument,
                    // so the preset applied just before must be in place.
                    presetManager.GenerateMacro(1, index, single);
                    presetManager.GenerateMacro(2, index, single);
                }
                else
                {
                    for (uint32_t part = 0; part <= 2; ++part)
                        presetManager.LoadSlotMappings(part, index, single);
                }
                // Read back after the macros are generated, because the snapshot has to contain
                // their result.
                PresetData state = presetManager.GetInstrumentPresetData();
                if (twoParts && !single)
                {
                    // With "All", the parts' macro entries are taken out of the snapshot again, so
                    // the ones present after the run through the instrument are not saved with the
                    // two-part preset.
                    PresetData::RemoveMacrosParameters(state, 1, false, index, false);
                    PresetData::RemoveMacrosParameters(state, 2, false, index, false);
                }
                // Undoes the earlier slot conversion on the snapshot. Without it, a single preset
                // would be saved under the player's instrument.
                if (conv)
                    state.ConvertHalvecSlotToPluginSingle(1, false);
                // Five members are taken over and the rest of the record stays as it was read from
                // the file. Moving is fine because the snapshot is not used afterwards.
                record.paramValues = std::move(state.paramValues);
                record.paramTexts = std::move(state.paramTexts);
                record.id = std::move(state.id);
                record.children = std::move(state.children);
                record.childrenParts = std::move(state.childrenParts);
            }
        }
        if (!ReplacePresetFile(path, record))
            BRENVIK_LOG("sounddesign", kLogError, "the preset stays as it was: ", path);
        AddProgress(step);
    }
    SetStatus("Reset Macros Done", MessageKind::Success);
}

// The shared loop behind renaming and reformatting: read, let the callback edit the record, write
// it back, and advance the progress. The first failed read or write ends the task with its error,
// so finalText appears when all presets went through. Presets written before the failure stay
// changed.
void SoundDesignerModeController::RewriteEveryPreset(const std::string& startText,
                                                     const std::function<void(PresetData&)>& change,
                                                     const std::string& finalText)
{
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    SetStatus(startText, MessageKind::Info);
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const PresetDataId& id : presets)
    {
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        PresetData record;
        if (path.empty() || !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
        {
            SetStatus("Error when loading preset " + record.id.name, MessageKind::Error);
            return;
        }
        // The record returns to the path it was read from. A callback should therefore change
        // content and leave the id alone: a new name or pack here would not move the file.
        change(record);
        // In place: the file is replaced whole or left as it was.
        if (!PresetData::WritePresetFile(path, record))
        {
            SetStatus("Error when saving preset " + record.id.name, MessageKind::Error);
            return;
        }
        AddProgress(step);
    }
    SetStatus(finalText, MessageKind::Success);
}

// The index counts from 0 while the message counts from 1, so index 2 announces "Renaming Macros
// 3" and touches __Macro3_Name.
void SoundDesignerModeController::RenameMacros(uint32_t index, bool single)
{
    RewriteEveryPreset(
        "Renaming Macros " + (single ? std::to_string(index + 1) : std::string("All")),
        [index, single](PresetData& record)
        {
            // A single index of 4 or more changes nothing, though the preset is still written
            // back. Without single, the index is passed on unchecked.
            if (!single || index < kMacroCount)
                PresetData::ResetMacroNames(record, index, single);
        },
        "Rename Macros Done");
}

void SoundDesignerModeController::ReformatMacros()
{
    RewriteEveryPreset(
        "Reformat Macros Name", [](PresetData& record) { record.NormalizeMacroNames(); },
        "Reformat Macros Done");
}

// Turns single presets into player presets, one after the other. Those that already belong to the
// player are skipped before the progress is advanced, so a finished run can stay below 1: one
// single preset among three ends at 1/3.
void SoundDesignerModeController::ConvertPresetsToMulti()
{
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    SetStatus("Converting to Multi", MessageKind::Info);
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const PresetDataId& id : presets)
    {
        // Checked between presets, so a cancel lets the current file be completed and leaves the
        // presets done so far converted.
        if (IsCancelRequested())
            return;
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        PresetData record;
        if (path.empty() || !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
        {
            SetStatus("Error when loading preset " + record.id.name, MessageKind::Error);
            return;
        }
        if (record.id.instrumentId == kPresetPlayerInstrument)
            continue;
        record.ConvertPresetToHalvecSlot(1, 1);
        // The old path is handed over with the changed record because conversion gives the preset
        // another instrument, and with it another folder. The new file takes the old one's place.
        if (!ReplacePresetFile(path, record))
            BRENVIK_LOG("sounddesign", kLogError, "the preset stays as it was: ", path);
        AddProgress(step);
    }
    SetStatus("Conversion Done", MessageKind::Success);
}

// Makes two passes over the same list: the first loads the base, the second copies its FXBus
// values into the other player presets. The base must therefore be part of the selection.
void SoundDesignerModeController::DuplicateFxFromBase(const std::string& baseName)
{
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    PresetData base;
    for (const PresetDataId& id : presets)
    {
        // The loop does not stop at a match. If several packs hold a preset of this name, they are
        // read into the same base in list order.
        if (id.name != baseName)
            continue;
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        if (!path.empty())
            PresetData::ReadPresetFile(path, base, PresetData::kReadApplyCompatibility);
    }
    // An empty name or pack shows that no base was found or that it could not be read. Leaving
    // here keeps the targets from being rewritten with nothing to copy.
    if (base.id.name.empty() || base.id.pack.empty())
    {
        SetStatus("Base Preset " + baseName + " not initialized", MessageKind::Error);
        return;
    }
    SetStatus("Duplicate FX from " + baseName, MessageKind::Info);
    const double step = presets.empty() ? 0.0 : 1.0 / static_cast<double>(presets.size());
    for (const PresetDataId& id : presets)
    {
        if (IsCancelRequested())
            return;
        // Compares names alone, so presets called like the base are left out whatever their pack,
        // and they add no progress.
        if (id.name == baseName)
            continue;
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        PresetData record;
        if (path.empty() || !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
        {
            SetStatus("Error when loading preset " + id.name, MessageKind::Error);
            return;
        }
        // The instrument is checked on the record read from the file. A preset of another
        // instrument is reported and skipped, and the rest continue.
        if (record.id.instrumentId != kPresetPlayerInstrument)
        {
            SetStatus("Preset " + record.id.name + " must be an Halvec preset", MessageKind::Error);
            continue;
        }
        for (const auto& [name, value] : base.paramValues)
        {
            // The prefix is case-sensitive: "FXBus1_Type" and "FXBusReturn" are copied, "FXB" and
            // "fxBus2" are not. Assignment overwrites existing values and adds missing ones, while
            // FXBus values that the base lacks stay in the target.
            if (name.size() >= 5 && name.compare(0, 5, "FXBus") == 0)
                record.paramValues[name] = value;
        }
        if (!ReplacePresetFile(path, record))
            BRENVIK_LOG("sounddesign", kLogError, "the preset stays as it was: ", path);
        AddProgress(step);
    }
    SetStatus("Duplicate FX from " + baseName + ": OK", MessageKind::Success);
}

// Writes a copy of each selected preset into the bank named after the variation, with the
// variation parameter set to match. The checks run before the preset list is fetched, so a refused
// call touches no file. The presets read are kept.
void SoundDesignerModeController::ConvertToVariation(const std::string& variation)
{
    const VariationInfo* variations = FindInstrumentVariations(productId);
    if (variation.empty())
    {
        SetStatus("Variation is empty.", MessageKind::Error);
        return;
    }
    // The range test must stay in front, because the id is used as an index into the instrument
    // table.
    if (productId <= 0 || productId >= kInstrumentCount ||
        GetInstrumentTable()[static_cast<size_t>(productId)].category != kEffectsCategory)
    {
        SetStatus("This instrument is not an FX.", MessageKind::Error);
        return;
    }
    // The null test stands before the first use of the pointer; the lookup at the top is allowed
    // to find nothing.
    if (variations == nullptr || variations->listAsInstruments)
    {
        SetStatus("This instrument doesn't have variations or they are visible in the browser.",
                  MessageKind::Error);
        return;
    }
    const std::vector<std::string>& names = variations->variationNames;
    const auto found = std::find(names.begin(), names.end(), variation);
    if (found == names.end())
    {
        SetStatus("Variation " + variation + " is not a valid variation.", MessageKind::Error);
        return;
    }
    const auto index = static_cast<int32_t>(found - names.begin());
    // Spreads the variations evenly over 0 to 1: with two names the second gets 1/1 = 1, with
    // three the middle one gets 1/2 = 0.5. A single name gets 0, which avoids dividing zero by
    // zero.
    const float value =
        names.size() == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(names.size() - 1);
    int32_t created = 0;
    int32_t replaced = 0;
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    // Where the save puts the copies.
    const std::string folder =
        presetManager.GetUserPresetsFolder() + "/" + GetInstrumentName(productId, true);
    SetStatus("Converting to variation " + variation, MessageKind::Info);
    for (const PresetDataId& id : presets)
    {
        if (IsCancelRequested())
        {
            SetStatus("Convertion cancelled " + FormatConversionCounts(created, replaced, presets),
                      MessageKind::Info);
            return;
        }
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        PresetData record;
        if (path.empty() || !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
        {
            SetStatus("Error when loading preset " + path + ". " +
                          FormatConversionCounts(created, replaced, presets),
                      MessageKind::Error);
            return;
        }
        // The index, the bank and the parameter value have to describe the same variation. The id
        // must also be complete before the target path is derived from it, or the copy would be
        // looked up in the original bank.
        record.id.variationIndex = index;
        record.id.pack = variation;
        record.paramValues[variations->parameterName] = value;
        const std::string target = GetPresetFilePath(record.id, folder, presetManager.IsSoundDesignMode());
        std::error_code error;
        // The copy in the variation's bank is replaced whole: the save
        // writes over it, never after a delete; the preset read stays.
        const bool exists = fs::exists(target, error);
        // The conditional yields the counter itself, so the increment goes to one of the two
        // variables. The exists call with an error code does not throw; if it fails, the copy
        // counts as new.
        ++(exists ? replaced : created);
        // An existing copy is named as the file to replace, otherwise the path is empty. The
        // source path is not passed, which is what keeps the original from being moved.
        if (!ReplacePresetFile(exists ? target : std::string(), record))
            BRENVIK_LOG("sounddesign", kLogError, "the variation copy is not written: ", target);
        // No guard against zero is needed here, since the body runs with at least one preset in
        // the list.
        AddProgress(1.0 / static_cast<double>(presets.size()));
    }
    SetStatus("Convert to Variation" + variation + ": OK " +
                  FormatConversionCounts(created, replaced, presets),
              MessageKind::Success);
}

// Gives the selected presets another instrument. An unreadable preset is reported and skipped
// rather than ending the task, and the success message is set per preset, so an empty selection
// leaves the status as it was.
void SoundDesignerModeController::ChangeInstrumentId(const std::string& instrumentName)
{
    const int32_t instrument = GetInstrumentIdFromName(instrumentName);
    // Id 0 is no instrument: every preset would lose its own.
    if (instrument == 0)
    {
        SetStatus("Choose an instrument first", MessageKind::Error);
        return;
    }
    const std::vector<PresetDataId> presets = GetPresetsToProcess();
    for (const PresetDataId& id : presets)
    {
        const std::string path = BrowserOf(presetManager).FindPresetFilePath(id);
        PresetData record;
        if (path.empty() || !PresetData::ReadPresetFile(path, record, PresetData::kReadApplyCompatibility))
        {
            SetStatus("Error when loading preset", MessageKind::Error);
            continue;
        }
        record.id.instrumentId = instrument;
        // The path still points into the old instrument's folder while the record names the new
        // one, so a successful save also moves the preset.
        if (!ReplacePresetFile(path, record))
            BRENVIK_LOG("sounddesign", kLogError, "the preset stays as it was: ", path);
        SetStatus("Instrument ID changed to " + GetInstrumentName(instrument, true) +
                      " - Please reload the bank",
                  MessageKind::Success);
    }
}

} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu
