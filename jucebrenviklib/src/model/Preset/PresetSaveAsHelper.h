#pragma once

#include <optional>
#include <utility>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::JuceBrenvikLib
{

class IPresetManager;

// The base of the save-as pop-up: builds the id a preset is saved under and
// runs the pop-up's refusals in order. Each check returns true when the save
// must not go on, having told the user why.
class PresetSaveAsHelper
{
public:
    // Without a preset manager nothing is saved as factory.
    explicit PresetSaveAsHelper(IPresetManager* presetManager, PresetDataId source = {})
        : mPresetManager(presetManager), sourceId(std::move(source))
    {
    }

    // The source id, saved now: a factory preset saved outside sound-design
    // mode becomes a user preset that remembers where it came from. The
    // pop-up overrides it, calls it first and adds what the user entered.
    virtual PresetDataId BuildSaveId();
    virtual bool CheckBankName(const PresetDataId& id) = 0;
    virtual bool CheckCaseOverwrite(const PresetDataId& id) = 0;
    virtual bool CheckFactoryOverwrite(const PresetDataId& id) = 0;
    virtual bool ConfirmOverwrite(const PresetDataId& id) = 0;

    // The id to save, or nothing when a check refused; the checks after a
    // refusal are not asked.
    std::optional<PresetDataId> GetCheckedSaveId();

protected:
    // Destroyed through the pop-up's own type.
    ~PresetSaveAsHelper() = default;

    IPresetManager* mPresetManager;
    PresetDataId sourceId;
};

} // namespace Brenvik::JuceBrenvikLib
