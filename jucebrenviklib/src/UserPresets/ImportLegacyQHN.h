#pragma once

#include <string>

namespace Brenvik::JuceBrenvikLib
{

// What the browser uses of the importer of the preset player's legacy
// playlists and projects: folders under the presets root, and the line that
// tells an archive could not be unpacked.
class ImportLegacyQHN
{
public:
    explicit ImportLegacyQHN(std::string presetsRoot) : mPresetsRoot(std::move(presetsRoot)) {}

    // Whether root + "/" + name exists, whatever it is; false when missing
    // or when its status cannot be read.
    bool PresetFolderExists(const std::string& name) const;
    // Logs (category "init", error) that archive could not be unzipped, with
    // the caller's source position; formats nothing when the level is off.
    static void LogUnzipFailure(const char* file, int line, const char* function, const std::string& archive,
                                const std::string& error);

private:
    std::string mPresetsRoot;
};

} // namespace Brenvik::JuceBrenvikLib
