#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/PresetDescription.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The instrument whose presets hold parts that save one by one.
constexpr int32_t kPartsInstrument = 60;

struct InfoRows
{
    PresetDataId id;
    std::string key;
};

int ReadInfoRow(void* context, int columnCount, char** values, char**)
{
    auto& rows = *static_cast<InfoRows*>(context);
    if (columnCount < 18 || values[0] == nullptr)
        return 0;
    rows.id = PresetDataId();
    FillPresetDataIdFromRow(rows.id, columnCount, values);
    rows.key = values[0];
    return 0;
}

int ReadNamedPair(void* context, int columnCount, char** values, char**)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        static_cast<std::vector<std::pair<std::string, std::string>>*>(context)->emplace_back(values[0],
                                                                                              values[1]);
    return 0;
}

} // namespace

PresetBrowserController::PresetInfo PresetBrowserController::GetPresetInfo(const SqlFragment& condition)
{
    PresetInfo info;
    Database* database = mModel != nullptr ? mModel->GetDatabase() : nullptr;
    if (database == nullptr)
        return info;
    InfoRows rows;
    database->execute(PresetIdentityQuery() + (condition.text.empty() ? "" : " WHERE " + condition.text),
                      condition.values, ReadInfoRow, &rows);
    info.id = std::move(rows.id);
    info.key = std::move(rows.key);
    // The row gave the variation's key; the identity keeps its index.
    const std::string index =
        QueryFirstText(mModel.get(), "SELECT variation_idx FROM Variations WHERE key_id = ?",
                       {int64_t{info.id.variationIndex}});
    info.id.variationIndex = static_cast<int32_t>(LeadingNumber(index.c_str()));
    if (info.key.empty())
        return info;
    const int64_t key = LeadingNumber(info.key.c_str());

    std::vector<std::pair<std::string, std::string>> pairs;
    database->execute("SELECT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
                      "ct.key_id = c.type_key  WHERE c.key_id IN (SELECT Characteristic_key FROM "
                      "Preset_Characteristics WHERE preset_key = ?)",
                      {key}, ReadNamedPair, &pairs);
    for (auto& [name, category] : pairs)
        info.id.characteristics[category].push_back(std::move(name));

    pairs.clear();
    database->execute("SELECT name, value FROM Preset_Metadata WHERE preset_key = ?", {key}, ReadNamedPair,
                      &pairs);
    info.id.metadata.clear();
    for (auto& [name, value] : pairs)
        info.id.metadata.emplace(name, std::move(value));
    return info;
}

PresetBrowserController::PresetInfo PresetBrowserController::GetPresetInfoByKey(int64_t key)
{
    return GetPresetInfo({"pi.key_id = ?", {key}});
}

PresetBrowserController::PresetInfo PresetBrowserController::GetPresetInfoByPath(const std::string& path)
{
    return GetPresetInfo({"pi.file_path = ?", {GetCanonicalPath(path, true)}});
}

PresetData PresetBrowserController::PrepareSave(SaveRequest& request)
{
    if (mPresetManager == nullptr)
        return {};
    const PresetData& current = mPresetManager->GetCurrentPreset();
    mPresetManager->AddUsageEvent(
        "Preset", request.kind == 0 ? "Save As" : "Save As Part",
        GetPresetDescriptionJson(current.id, mPresetManager->IsCurrentPresetModified()).dump(), 1);
    int32_t part = 0;
    if (current.id.instrumentId == kPartsInstrument)
        part = current.id.mode == 0 ? 1 : request.kind;
    PresetData result = current;
    if (part > 0 && static_cast<size_t>(part) <= current.children.size())
        result.id = current.children[static_cast<size_t>(part) - 1];
    request.kind = part;

    if (result.id.isFactory && !mPresetManager->IsSoundDesignMode() && result.id.playlistPreset == 0)
    {
        BRENVIK_LOG("preset", kLogNotice, "can t save factory preset, use save as instead");
        request.saveAs = true;
        // The user's copy is the user's, under the author every user copy
        // gets: an empty one would make the save dialog refuse it as offered.
        result.id.soundDesigner = "User";
    }
    if (result.id.name.empty() || result.id.pack.empty())
    {
        BRENVIK_LOG("preset", kLogNotice,
                    "can t save preset with no name or bank or type, use save as instead p b t ",
                    PresetDataId::ToString(result.id));
        request.saveAs = true;
    }
    return result;
}

bool PresetBrowserController::SavePreset(const PresetDataId& preset, uint32_t kind)
{
    if (mPresetManager == nullptr || preset.name.empty() || preset.pack.empty())
        return false;
    PresetData content = mPresetManager->GetCurrentPreset();
    if (kind == 0)
        content.id = preset;
    else if (kind <= content.children.size())
        content.children[kind - 1] = preset;
    else
        return false;
    return mPresetManager->SavePreset(content, kind, true);
}

void PresetBrowserController::RequestToolbarSave(bool saveAs)
{
    // A preset that failed its signature check is never saved over.
    if (mPresetManager != nullptr && mPresetManager->IsCurrentPresetLocked())
        return;
    mToolbar.RequestSave(SaveRequest{saveAs, 0});
}

void PresetBrowserController::SelectResultIfValid(int32_t row)
{
    RequestToolbarSave(row != 0);
}

} // namespace Brenvik::JuceBrenvikLib
