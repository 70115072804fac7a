#include "wrapperlib/src/core/Remote/SendInstallStatistics.h"

#include <filesystem>
#include <system_error>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

void SendInstallStatistics(PresetManager* presetManager)
{
    const std::string folder =
        GetParentFolder(CSingleton<Resources>::GetInstance()->GetResourcesFolder()) + "/" + "Install";
    for (const char* marker : {"predbc_ko.info", "postdbc_ko.info"})
    {
        const std::filesystem::path path = std::filesystem::path(folder) / marker;
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            continue;
        BRENVIK_LOG("internal", kLogInfo, "Sending statistic for ", marker);
        if (presetManager != nullptr)
            presetManager->GetStatistics().Record("Install", marker, 1);
        if (!std::filesystem::remove(path, error))
            BRENVIK_LOG("internal", kLogError, "Failed to remove install check file: ", path.string());
    }
}

} // namespace Brenvik::WrapperLib
