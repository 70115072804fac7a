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
    PresetBrowserModel* database = mLinks.mDatabase();
    std::string bank = presets.front().id.pack;
    if (database != nullptr &&
        std::any_of(presets.begin(), presets.end(),
                    [database](const PresetData& preset)
                    { return PresetExists(*database, preset.id, /*checkFactory=*/false); }))
    {
        const std::string base = StripNumberSuffix(bank);
        for (int32_t number = 1; BankExists(*database, bank); ++number)
            bank = NumberedName(base, number, PresetData::kMaxImportedBankNameBytes);
    }

    try
    {
        const std::string folder = GetImagesFolder();
        const std::filesystem::path waiting = std::filesystem::path(folder) / mLinks.mBankImageFileName;
        std::error_code missing;
        if (std::filesystem::exists(std::filesystem::symlink_status(waiting, missing)))
            std::filesystem::rename(waiting, std::filesystem::path(folder) / (bank + ".png"));
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("preset", kLogError, "could not rename bank png file to ", bank, ".png ", error.what());
    }
    return bank;
}

void ImportedPresets::Save(std::vector<PresetData>& presets, const std::string& bank, size_t begin,
                           size_t end, bool keepInstrumentVersion)
{
    PresetBrowserModel* database = mLinks.mDatabase();
    // A user preset of that id already has a file: the database may not
    // know it yet (a scan still running, no browser), but it is kept all
    // the same.
    const auto fileTaken = [this](PresetDataId id)
    {
        id.isFactory = false;
        return mLinks.mFileExists(id);
    };
    for (size_t index = begin; index < end && index < presets.size(); ++index)
    {
        PresetData& preset = presets[index];
        preset.id.pack = bank;
        // Imports are user presets: the clash that matters is with the
        // user bank they are saved into.
        preset.id.isFactory = false;
        const auto taken = [&] {
            return (database != nullptr && PresetNameExists(*database, preset.id.name)) ||
                   fileTaken(preset.id);
        };
        if ((database != nullptr && PresetExists(*database, preset.id, /*checkFactory=*/true)) ||
            fileTaken(preset.id))
        {
            const std::string base = StripNumberSuffix(preset.id.name);
            for (int32_t number = 1; taken(); ++number)
                preset.id.name = base + "_" + std::to_string(number);
        }
        mLinks.mSkipListRefreshOnSave = true;
        if (!mLinks.mSave(preset, keepInstrumentVersion))
            BRENVIK_LOG("preset", kLogError, "Import : could not save to file ",
                        PresetDataId::ToString(preset.id));
    }
    mLinks.mSkipListRefreshOnSave = false;
}

void ImportedPresets::Finish()
{
    if (mLinks.mDatabase() != nullptr)
        mLinks.mUpdateBrowserLists();
}

} // namespace Brenvik::JuceBrenvikLib
