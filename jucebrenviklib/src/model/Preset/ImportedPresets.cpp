/*
 * Saves presets brought by an archive as user presets without overwriting what is there. The bank
 * is chosen once for the whole import and the waiting image renamed after it; then the presets are
 * saved into that bank in one or more slices; at the end the browser's lists are refreshed. The
 * order matters: a bank chosen again after a slice could find that slice's own presets and get
 * another number. Names are settled in the presets themselves, so the caller reads there what they
 * were saved as.
 */
#include <algorithm>
#include <exception>
#include <filesystem>
#include <string>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/ImportedPresets.h"
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetNameLookups.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The base is cut, not the number, so that a long bank name stays within the limit and still
// differs from the last one tried: with 10 bytes, Orchestral and 12 give Orchest_12.
std::string NumberedName(const std::string& base, int32_t number, size_t maximumBytes)
{
    const std::string suffix = "_" + std::to_string(number);
    const size_t room = maximumBytes > suffix.size() ? maximumBytes - suffix.size() : 0;
    return CutAtCodePoint(base, room) + suffix;
}

} // namespace

std::string ImportedPresets::GetImagesFolder() const
{
    return mPackImagesFolder.empty() ? GetPackImagesFolder() : mPackImagesFolder;
}

void ImportedPresets::AddToDataBase(std::vector<PresetData>& presets, bool keepInstrumentVersion)
{
    if (presets.empty())
        return;
    const std::string bank = PrepareBank(presets);
    Save(presets, bank, 0, presets.size(), keepInstrumentVersion);
    Finish();
}

std::string ImportedPresets::PrepareBank(const std::vector<PresetData>& presets)
{
    if (presets.empty())
        return {};
    std::vector<PresetDataId> ids;
    ids.reserve(presets.size());
    for (const PresetData& preset : presets)
        ids.push_back(preset.id);
    const std::string bank = ChooseBank(ids, mTargets.GetPresetDatabase());
    NameBankImage(bank);
    return bank;
}

std::string ImportedPresets::ChooseBank(const std::vector<PresetDataId>& ids, PresetBrowserModel* database)
{
    if (ids.empty())
        return {};
    std::string bank = ids.front().pack;
    // A bank of the same name is no clash by itself: only when one of the presets is already known
    // does the import get a bank of its own.
    if (database != nullptr && std::any_of(ids.begin(), ids.end(),
                                           [database](const PresetDataId& id)
                                           { return PresetExists(*database, id, /*checkFactory=*/false); }))
    {
        const std::string base = StripNumberSuffix(bank);
        // The name as it came is tried first, then the numbers from 1: with Pads and Pads_1 taken
        // the bank becomes Pads_2.
        for (int32_t number = 1; BankExists(*database, bank); ++number)
            bank = NumberedName(base, number, PresetData::kMaxImportedBankNameBytes);
    }
    return bank;
}

void ImportedPresets::NameBankImage(const std::string& bank) const
{
    try
    {
        const std::string folder = GetImagesFolder();
        const std::filesystem::path waiting = std::filesystem::path(folder) / mTargets.GetBankImageFileName();
        std::error_code missing;
        // symlink_status does not follow a link, so a waiting link counts as there even when its
        // target is gone. rename replaces an image that already has the bank's name.
        if (std::filesystem::exists(std::filesystem::symlink_status(waiting, missing)))
            std::filesystem::rename(waiting, std::filesystem::path(folder) / (bank + ".png"));
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "could not rename bank png file to ", bank, ".png ", error.what());
    }
}

bool ImportedPresets::SaveInto(PresetData& preset, const std::string& bank, PresetBrowserModel* database,
                               const FileExists& fileExists, const SaveOne& save)
{
    preset.id.pack = bank;
    // Imports are user presets: the clash that matters is with the user bank
    // they are saved into. A user preset of that id already has a file: the
    // database may not know it yet (a scan still running, no browser), but
    // it is kept all the same.
    preset.id.isFactory = false;
    const auto fileTaken = [&fileExists](PresetDataId id)
    {
        id.isFactory = false;
        return fileExists(id);
    };
    // Reads the name through the reference, so the loop below tests the numbered name it has just
    // set.
    const auto taken = [&]
    { return (database != nullptr && PresetNameExists(*database, preset.id.name)) || fileTaken(preset.id); };
    if ((database != nullptr && PresetExists(*database, preset.id, /*checkFactory=*/true)) ||
        fileTaken(preset.id))
    {
        const std::string base = StripNumberSuffix(preset.id.name);
        for (int32_t number = 1; taken(); ++number)
            preset.id.name = base + "_" + std::to_string(number);
    }
    if (save(preset))
        return true;
    BRENVIK_LOG("preset", kLogError, "Import : could not save to file ", PresetDataId::ToString(preset.id));
    return false;
}

void ImportedPresets::Save(std::vector<PresetData>& presets, const std::string& bank, size_t begin,
                           size_t end, bool keepInstrumentVersion)
{
    PresetBrowserModel* database = mTargets.GetPresetDatabase();
    const FileExists fileExists = [this](const PresetDataId& id) { return mTargets.PresetFileExists(id); };
    // end may lie past the list, so a caller can step in fixed slices. A preset that could not be
    // saved is logged by SaveInto and the next one follows.
    for (size_t index = begin; index < end && index < presets.size(); ++index)
    {
        mTargets.HoldListRefresh(true);
        SaveInto(presets[index], bank, database, fileExists,
                 [this, keepInstrumentVersion](const PresetData& preset)
                 { return mTargets.SavePreset(preset, keepInstrumentVersion); });
    }
    mTargets.HoldListRefresh(false);
}

void ImportedPresets::Finish()
{
    if (mTargets.GetPresetDatabase() != nullptr)
        mTargets.UpdateBrowserLists();
}

} // namespace Brenvik::JuceBrenvikLib
