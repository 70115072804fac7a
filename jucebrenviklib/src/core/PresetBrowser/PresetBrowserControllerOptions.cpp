#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetQueries.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "jucebrenviklib/src/model/basics/PresetTaxonomies.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

// Bank lists, characteristics by type, and the previous and next steps.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr const char* kVintageFactory = "Vintage Factory";

int NameByTypeRowCallback(void* context, int columnCount, char** values, char** /*names*/)
{
    if (columnCount >= 2 && values[0] != nullptr && values[1] != nullptr)
        (*static_cast<std::map<std::string, std::vector<std::string>>*>(context))[values[1]].emplace_back(
            values[0]);
    return 0;
}

// The effect products' ids, "1,2,3".
std::string EffectIds()
{
    std::string ids;
    for (const std::string& id : GetInstrumentIndexesOfKind())
        ids += (ids.empty() ? "" : ",") + id;
    return ids;
}

} // namespace

std::vector<std::string> PresetBrowserController::GetBankNames(int32_t kind)
{
    if (mModel == nullptr)
        return {};
    PresetQueryState state;
    state.instrumentKeys = mInstrumentKeys;
    return PresetQueries(*mModel, state).GetBankNames(kind, IsEffectInstrument(kProductInstrumentKey));
}

bool PresetBrowserController::HasBank(const std::string& name)
{
    const std::vector<std::string> banks = GetBankNames(1);
    return std::find(banks.begin(), banks.end(), name) != banks.end();
}

void PresetBrowserController::GetCharacteristicNamesByType(
    std::map<std::string, std::vector<std::string>>& names)
{
    const bool effect = IsEffectInstrument(kProductInstrumentKey);
    const TaxonomyMap& builtIn = effect ? EffectCharacteristics() : InstrumentCharacteristics();
    if (mPresetManager != nullptr && mPresetManager->IsSoundDesignMode())
    {
        names = builtIn;
        return;
    }
    if (Database* database = mModel != nullptr ? mModel->GetDatabase() : nullptr)
        database->execute(
            "SELECT DISTINCT c.name, ct.name FROM Characteristics c INNER JOIN Characteristics_Types ct ON "
            "ct.key_id = c.type_key INNER JOIN Preset_Characteristics pc ON pc.characteristic_key = c.key_id "
            "INNER JOIN Preset_Id pi ON pi.key_id = pc.preset_key INNER JOIN Instruments i ON i.key_id = "
            "pi.instrument_key  WHERE i.key_id " +
                std::string(effect ? "" : " NOT") + " IN (" + EffectIds() +
                ") ORDER BY c.name == ? DESC, LOWER(c.name) ASC",
            {SqlValue(std::string(kVintageFactory))}, NameByTypeRowCallback, &names);
    for (const auto& [type, words] : builtIn)
    {
        std::vector<std::string>& list = names[type];
        for (const std::string& word : words)
            if (std::find(list.begin(), list.end(), word) == list.end())
                list.push_back(word);
    }
}

void PresetBrowserController::GetCharacteristicNames(std::vector<std::string>& names)
{
    std::map<std::string, std::vector<std::string>> byType;
    GetCharacteristicNamesByType(byType);
    names.clear();
    for (const auto& [type, words] : byType)
        names.insert(names.end(), words.begin(), words.end());
}

void PresetBrowserController::SelectPrevious(bool stepPresets)
{
    mHardware.StepPreset(-1, stepPresets);
}

void PresetBrowserController::SelectNext(bool stepPresets)
{
    mHardware.StepPreset(1, stepPresets);
}

} // namespace Brenvik::JuceBrenvikLib
