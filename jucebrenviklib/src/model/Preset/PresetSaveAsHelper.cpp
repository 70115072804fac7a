/*
 * Turns the source preset's id into the id to save under and lets the pop-up's checks veto it.
 * BuildSaveId is virtual, so GetCheckedSaveId hands the checks the id with the pop-up's own
 * entries in it.
 */
#include "jucebrenviklib/src/model/Preset/PresetSaveAsHelper.h"

#include <chrono>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

PresetDataId PresetSaveAsHelper::BuildSaveId()
{
    PresetDataId id = sourceId;
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Whole seconds, rounded down: 1999999 microseconds give 1.
    id.timeLastSave = static_cast<uint64_t>(micros / 1000000);
    if (mPresetManager != nullptr && mPresetManager->SavesAsFactory())
    {
        BRENVIK_LOG("preset", kLogNotice, "Sound Design Mode : save into Factory");
        id.isFactory = true;
        // Returns before the origin fields are touched, so a factory save keeps those of the
        // source.
        return id;
    }
    id.isFactory = false;
    if (sourceId.isFactory)
    {
        id.originalFactory = true;
        id.originalPackName = sourceId.pack;
        id.originalPresetName = sourceId.name;
    }
    return id;
}

std::optional<PresetDataId> PresetSaveAsHelper::GetCheckedSaveId()
{
    PresetDataId id = BuildSaveId();
    // The || chain stops at the first true, which keeps later checks from prompting.
    if (CheckBankName(id) || CheckCaseOverwrite(id) || CheckFactoryOverwrite(id) || ConfirmOverwrite(id))
        return std::nullopt;
    return id;
}

} // namespace Brenvik::JuceBrenvikLib
