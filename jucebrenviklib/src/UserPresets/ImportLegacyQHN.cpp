#include "jucebrenviklib/src/UserPresets/ImportLegacyQHN.h"

#include <filesystem>
#include <system_error>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

bool ImportLegacyQHN::PresetFolderExists(const std::string& name) const
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(mPresetsRoot + "/" + name, error);
    return !error && std::filesystem::exists(status);
}

void ImportLegacyQHN::LogUnzipFailure(const char* file, int line, const char* function,
                                      const std::string& archive, const std::string& error)
{
    BRENVIK_LOG("init", kLogError, GetFileNameFromPath(file, "/", 1), ':', line, " [",
                GetFileNameFromPath(function, ":", 1), "] ",
                " [ImportLegacyQHN::UnzipAndRenameProject] Failed to unzip ", archive,
                " ERROR CODE : ", error);
}

} // namespace Brenvik::JuceBrenvikLib
