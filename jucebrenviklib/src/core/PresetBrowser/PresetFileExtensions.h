#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The extensions a view gives preset and backup files (none by default: the
// preset files here have none), and the file dialogs' patterns they make
// ("*.preset;*.backup", one alone, or empty while neither is set).
class PresetFileExtensions
{
public:
    void SetPresetFileExtensions(const std::string& preset, const std::string& backup);
    const std::string& GetBackupExtension() const { return mBackupExtension; }
    const std::string& GetPresetFilePatterns() const { return mPresetFilePatterns; }

private:
    std::string mPresetExtension;
    std::string mBackupExtension;
    std::string mPresetFilePatterns;
};

} // namespace Brenvik::JuceBrenvikLib
