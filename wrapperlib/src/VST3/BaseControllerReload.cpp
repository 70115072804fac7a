#include <filesystem>
#include <mutex>

#include "basictools/files/Resources.h"
#include "basictools/loader/MultiThreadLoader.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/basics/InstrumentTable.h"
#include "wrapperlib/src/Params/ContentLoader.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{
namespace
{

// The resources folder is process-wide: one parameter file at a time moves
// it, from the host's thread or the preset loader's.
std::mutex& ParamFileResourcesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Searches folder first while it lives, then puts the resources folder back,
// also when the load throws or fails.
class ScopedParamFileFolder
{
public:
    explicit ScopedParamFileFolder(const std::string& folder)
        : mLock(ParamFileResourcesMutex()), mSaved(CSingleton<Resources>::GetInstance()->GetResourcesFolder())
    {
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(folder);
    }
    ~ScopedParamFileFolder()
    {
        if (!mSaved.empty())
            CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mSaved);
    }
    ScopedParamFileFolder(const ScopedParamFileFolder&) = delete;
    ScopedParamFileFolder& operator=(const ScopedParamFileFolder&) = delete;

private:
    std::lock_guard<std::mutex> mLock;
    std::string mSaved;
};

} // namespace

std::unique_ptr<ContentLoader> BaseController::CreateContentLoader(int32_t instrumentId,
                                                                   std::vector<std::string> controllerNames)
{
    return std::make_unique<ContentLoader>(static_cast<uint32_t>(instrumentId), false, std::move(controllerNames));
}

BaseController::ParamFileResult BaseController::LoadParamFile(int32_t instrumentId)
{
    ParamFileResult result;
    const std::string name = JuceBrenvikLib::GetInstrumentName(instrumentId, true);
    if (name.empty() || !CSingleton<Resources>::GetInstance()->FindFile(name + ".xml", result.mPath))
    {
        result.mPath.clear();
        return result;
    }
    // Parsed by another instance of the process already.
    if (MultiThreadLoader::GetLoadStatus(result.mPath) == MultiThreadLoader::kLoaded)
    {
        result.mOk = true;
        return result;
    }
    const ScopedParamFileFolder folder(std::filesystem::path(result.mPath).parent_path().string());
    const std::unique_ptr<ContentLoader> loader = CreateContentLoader(instrumentId, {});
    if (loader->Load(result.mPath, mHostName) == MultiThreadLoader::kFailed)
    {
        BRENVIK_LOG("param", kLogError, "The parameter file '", result.mPath, "' has not been parsed correctly");
        return result;
    }
    result.mOk = true;
    return result;
}

} // namespace Brenvik::WrapperLib
