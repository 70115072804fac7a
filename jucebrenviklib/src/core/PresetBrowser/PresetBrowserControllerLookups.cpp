/*
 * Answers questions about single presets, banks and variations by querying the model's database
 * with bound values, and works out where preset files belong on disk. The existence checks read
 * one text value and judge by whether it is empty, while the counts start at zero and are filled
 * in by a row callback. The path methods join folder, instrument, kind, bank and name. Only
 * SelectVariation changes the controller: it stores the chosen variation in the list state, then
 * has the lists and result rows rebuilt from it.
 */
#include <filesystem>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

bool PresetBrowserController::PresetExists(const PresetDataId& id, bool compareBankKind)
{
    // The inner join drops a preset whose pack has no row in Packs, and hidden presets don't count
    // as existing.
    std::string sql = "SELECT count(*) FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE "
                      "pi.name = ? AND pi.instrument_key = ? AND pi.hide_in_browser = 0 AND p.name = ?";
    SqlValues values{id.name, int64_t{id.instrumentId}, id.pack};
    if (compareBankKind)
    {
        // Placeholders are filled by position, so this condition and its value must both be added
        // last.
        sql += " AND p.factory = ?";
        values.emplace_back(int64_t{id.isFactory ? 1 : 0});
    }
    const std::string count = QueryFirstText(mModel.get(), sql, values);
    // A count yields a row even when nothing matches, so "0" has to be told apart from a found
    // preset; empty text means no count was read.
    return !count.empty() && count != "0";
}

// Unlike PresetExists, this looks across all instruments and banks and finds hidden presets too.
bool PresetBrowserController::HasPresetNamed(const std::string& name)
{
    return !QueryFirstText(mModel.get(), "SELECT file_path FROM Preset_Id WHERE name = ?", {name}).empty();
}

bool PresetBrowserController::HasPackNamed(const std::string& bankName)
{
    return !QueryFirstText(mModel.get(), "SELECT name FROM Packs WHERE name = ?", {bankName}).empty();
}

uint64_t PresetBrowserController::GetPresetCount()
{
    uint64_t count = 0;
    if (mModel != nullptr && mModel->GetDatabase() != nullptr)
        mModel->GetDatabase()->execute("SELECT COUNT(key_id) FROM Preset_Id", SingleUnsignedRowCallback,
                                       &count);
    return count;
}

uint64_t PresetBrowserController::GetInstrumentPresetCount()
{
    uint64_t count = 0;
    if (mModel == nullptr || mModel->GetDatabase() == nullptr || mInstrumentKeys.empty())
        return count;
    const InstrumentCondition instruments = BuildInstrumentCondition(mInstrumentKeys, /*honourPairing=*/true);
    // The prefix comes first in the statement, so its values must come before those of the
    // condition.
    SqlValues values = instruments.prefix.values;
    values.insert(values.end(), instruments.condition.values.begin(), instruments.condition.values.end());
    mModel->GetDatabase()->execute(instruments.prefix.text +
                                       "SELECT COUNT(pi.key_id) FROM Preset_Id pi INNER JOIN Packs p ON "
                                       "p.key_id = pi.pack WHERE " +
                                       instruments.condition.text,
                                   values, SingleUnsignedRowCallback, &count);
    return count;
}

std::string PresetBrowserController::GetPresetFilePathByKey(int64_t key)
{
    return QueryFirstText(mModel.get(), "SELECT file_path FROM Preset_Id WHERE key_id = ?", {key});
}

std::string PresetBrowserController::GetPresetDestinationPath(const PresetDataId& id) const
{
    // Only builds the path and creates nothing: user preset "Lead" in pack "Other" gives
    // root/instrument/User/Other/Lead.
    return (std::filesystem::path(mFolders.GetPresetsRoot()) /
            GetInstrumentName(id.instrumentId, /*withVersion=*/true) /
            std::string(id.isFactory ? FactoryFolderName : UserFolderName) / id.pack / id.name)
        .string();
}

std::string PresetBrowserController::GetDefaultPresetPath()
{
    std::string root = mFolders.GetPresetsRoot();
    if (mPresetManager != nullptr && !mPresetManager->GetUserPresetsFolder().empty())
        root = mPresetManager->GetUserPresetsFolder();
    // This product has no instrument variations: the default lives in the
    // factory bank named like its folder, the one that ships with the
    // plug-in when the user's folders hold none.
    const auto inside = [this](const std::string& folder)
    {
        // The factory folder name appears twice, first as the kind of bank and then as the bank
        // itself.
        return (std::filesystem::path(folder) / GetInstrumentName(kProductInstrumentKey, true) /
                std::string(FactoryFolderName) / std::string(FactoryFolderName) / GetDefaultPresetName())
            .string();
    };
    // With an error code the checks don't throw; a folder that can't be read counts as lacking the
    // file.
    std::error_code error;
    // The factory root wins only if the first root lacks the file and the factory root has it.
    // When neither has it, the path under the first root is returned, so callers can't take the
    // file's existence for granted.
    if (!mFolders.GetFactoryPresetsRoot().empty() && !std::filesystem::exists(inside(root), error) &&
        std::filesystem::exists(inside(mFolders.GetFactoryPresetsRoot()), error))
        return inside(mFolders.GetFactoryPresetsRoot());
    return inside(root);
}

void PresetBrowserController::SelectVariation(const std::string& name)
{
    // Must be compared before the name is overwritten. Selecting the same name again repeats the
    // lookup but leaves the lists alone.
    const bool changed = name != mVariationName;
    mVariationName = name;
    // Cleared first, so an empty or unknown name ends with no variation selected.
    mListState.SetVariation(/*selected=*/false, 0);
    if (!name.empty())
    {
        const int64_t instrument = mInstrumentKeys.empty() ? kProductInstrumentKey : mInstrumentKeys.front();
        const std::string key =
            QueryFirstText(mModel.get(), "SELECT key_id FROM Variations WHERE name = ? AND instrument_id = ?",
                           {name, instrument});
        if (!key.empty())
        {
            mListState.SetVariation(/*selected=*/true,
                                    static_cast<int32_t>(std::strtol(key.c_str(), nullptr, 10)));
        }
        else
            BRENVIK_LOG_AT("preset", kLogError, "Could not find variation ", name, " in database !");
    }
    if (changed)
    {
        UpdateSmartFilledControllers(true);
        // UpdateSmartFilledControllers returns early until initialisation is done; this call
        // filters the rows in that case too.
        FilterPresetList({.refilter = true, .revealCurrent = true});
    }
}

} // namespace Brenvik::JuceBrenvikLib
