#pragma once

#include <cstdint>

namespace Brenvik::JuceBrenvikLib
{
struct PresetData;
struct PresetToLoad;
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::WrapperLib
{

// The steps of one preset load, as the preset loader's worker runs them (or
// the caller's thread, for a synchronous request). An exception a step
// throws is logged and counts as an unreadable preset.
class IPresetLoadSteps
{
public:
    virtual ~IPresetLoadSteps() = default;

    // Reads the request's preset: the loader's kLoaded, kNotFound or
    // kUnreadable.
    virtual int32_t ReadPreset(const JuceBrenvikLib::PresetToLoad& request,
                               JuceBrenvikLib::PresetData& preset) = 0;
    // Applies a read preset; true when it was.
    virtual bool ApplyPreset(const JuceBrenvikLib::PresetToLoad& request,
                             JuceBrenvikLib::PresetData& preset) = 0;
    // The request's result code.
    virtual void TellResult(const JuceBrenvikLib::PresetToLoad& request, int32_t code) = 0;
};

} // namespace Brenvik::WrapperLib
