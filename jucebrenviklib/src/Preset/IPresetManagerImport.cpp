/*
 * Imports presets as user presets in three steps: choose a bank name, save the presets under it,
 * refresh the browser lists once. AddPresetsToDataBase runs them in one go. A caller can also run
 * them itself and save in several ranges, as long as it passes on the bank name from the first
 * step.
 */
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/Preset/IPresetManager.h"
#include "jucebrenviklib/src/Preset/PresetDescription.h"
#include "jucebrenviklib/src/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/PresetDatabase/PresetNameLookups.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Shortens the base and not the number, so the names tried stay distinct at the length limit. With
// 10 bytes, "LongBankName" and 12 give "LongBan_12".
std::string NumberedName(const std::string& base, int32_t number, size_t maximumBytes)
{
    const std::string suffix = "_" + std::to_string(number);
    const size_t room = maximumBytes > suffix.size() ? maximumBytes - suffix.size() : 0;
    return CutAtCodePoint(base, room) + suffix;
}

} // namespace

std::string IPresetManager::GetImportImagesFolder() const
{
    return packImagesFolder.empty() ? GetPackImagesFolder() : packImagesFolder;
}

void IPresetManager::AddPresetsToDataBase(std::vector<PresetData>& presets, bool keepInstrumentVersion)
{
    if (presets.empty())
        return;
    const std::string bank = PrepareImportedBank(presets);
    SaveImportedPresets(presets, bank, 0, presets.size(), keepInstrumentVersion);
    FinishImportedPresets();
}

std::string IPresetManager::PrepareImportedBank(const std::vector<PresetData>& presets)
{
    if (presets.empty())
        return {};
    PresetBrowserModel* database = GetPresetDatabase();
    // The first preset's bank stands for the whole import. It is kept if none of the presets
    // exists yet, so new presets can join an existing bank.
    std::string bank = presets.front().id.pack;
    if (database != nullptr && std::any_of(presets.begin(), presets.end(),
                                           [database](const PresetData& preset)
                                           { return PresetExists(*database, preset.id, false); }))
    {
        const std::string base = StripNumberSuffix(bank);
        // The unchanged name is tested first. Numbering from the stripped base turns a taken
        // "Lead_1" into "Lead_2" and not "Lead_1_1".
        for (int32_t number = 1; BankExists(*database, bank); ++number)
            bank = NumberedName(base, number, PresetData::kMaxImportedBankNameBytes);
    }

    try
    {
        const std::string folder = GetImportImagesFolder();
        const std::filesystem::path waiting = std::filesystem::path(folder) / bankImageFileName;
        std::error_code missing;
        // No waiting image is the normal case and is passed over without an error. A failed rename
        // is caught below, so the import goes on without the picture.
        if (std::filesystem::exists(std::filesystem::symlink_status(waiting, missing)))
            std::filesystem::rename(waiting, std::filesystem::path(folder) / (bank + ".png"));
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "could not rename bank png file to ", bank, ".png ", error.what());
    }
    return bank;
}

// Saves the presets from begin up to but not including end, and an end beyond the list is cut off.
// Presets are changed in place, so the caller sees the final names.
void IPresetManager::SaveImportedPresets(std::vector<PresetData>& presets, const std::string& bank,
                                         size_t begin, size_t end, bool keepInstrumentVersion)
{
    PresetBrowserModel* database = GetPresetDatabase();
    // A user preset of that id already has a file: the database may not
    // know it yet (a scan still running, no browser), but it is kept all
    // the same.
    const auto fileTaken = [this](PresetDataId id)
    {
        id.isFactory = false;
        return PresetFileExists(*this, id);
    };
    for (size_t index = begin; index < end && index < presets.size(); ++index)
    {
        PresetData& preset = presets[index];
        preset.id.pack = bank;
        // Imports are user presets: the clash that matters is with the
        // user bank they are saved into.
        preset.id.isFactory = false;
        // Captures by reference, so each call tests the name just tried. It asks for the name
        // alone in the database, which is stricter than the full id test that starts the renaming.
        const auto taken = [&] {
            return (database != nullptr && PresetNameExists(*database, preset.id.name)) ||
                   fileTaken(preset.id);
        };
        if ((database != nullptr && PresetExists(*database, preset.id, true)) || fileTaken(preset.id))
        {
            const std::string base = StripNumberSuffix(preset.id.name);
            // Saving one by one matters here: a second "Lead" in the same import meets the file of
            // the first and becomes "Lead_1".
            for (int32_t number = 1; taken(); ++number)
                preset.id.name = base + "_" + std::to_string(number);
        }
        skipListRefreshOnSave = true;
        if (!SavePresetFileAndUpdatePresetList(preset, 0, keepInstrumentVersion, false))
            BRENVIK_LOG("preset", kLogError, "Import : could not save to file ",
                        PresetDataId::ToString(preset.id));
    }
    // Later saves outside an import refresh the lists again.
    skipListRefreshOnSave = false;
}

void IPresetManager::FinishImportedPresets()
{
    if (GetPresetDatabase() != nullptr)
        UpdatePresetBrowserLists();
}

} // namespace Brenvik::JuceBrenvikLib
