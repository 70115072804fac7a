#pragma once

#include <cstdint>

#include "jucebrenviklib/src/model/Preset/PresetData.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// What a preset or the host's state takes of the controller's values: slot
// 0's parameters of the chosen categories, by name, over a copy of the
// current preset. Message thread.
class PresetCapture
{
public:
    // Bit 0: the parameters saved in the host's state.
    static constexpr int32_t kStateCategory = 1;
    // Bit 1: those saved in presets.
    static constexpr int32_t kPresetCategory = 2;

    // None without a controller: a capture then holds the preset's id and
    // texts only.
    explicit PresetCapture(BaseController* controller) : mController(controller) {}

    // The categories a capture of the selected ones takes, until chosen again.
    void SetCategorySelection(int32_t mask) { mCategorySelection = mask; }
    int32_t GetCategorySelection() const { return mCategorySelection; }

    // A copy of current holding the values of slot 0's parameters of the
    // categories in selection: floats, and the data values presets save.
    JuceBrenvikLib::PresetData Collect(const JuceBrenvikLib::PresetData& current, int32_t selection) const;

private:
    BaseController* mController;
    int32_t mCategorySelection = 0;
};

} // namespace Brenvik::WrapperLib
