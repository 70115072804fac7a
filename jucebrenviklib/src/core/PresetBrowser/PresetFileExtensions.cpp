/*
 * Stores both extensions and derives the dialog patterns in the same call, so the patterns always
 * match the extensions held.
 */
#include "jucebrenviklib/src/core/PresetBrowser/PresetFileExtensions.h"

#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

namespace Brenvik::JuceBrenvikLib
{

void PresetFileExtensions::SetPresetFileExtensions(const std::string& preset, const std::string& backup)
{
    mPresetExtension = preset;
    mBackupExtension = backup;
    mPresetFilePatterns = MakePresetFilePatterns(preset, backup);
}

} // namespace Brenvik::JuceBrenvikLib
