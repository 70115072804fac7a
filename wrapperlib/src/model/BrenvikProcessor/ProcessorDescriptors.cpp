#include "wrapperlib/src/model/BrenvikProcessor/ProcessorDescriptors.h"

#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

bool ProcessorDescriptors::AddDescriptor(const std::string& libraryPath, const std::string& instanceName,
                                         bool isMain)
{
    if (libraryPath.empty() || instanceName.empty())
    {
        BRENVIK_LOG("description", kLogError, "empty id or type of descriptor");
        return false;
    }
    ProcessorDescriptor descriptor;
    descriptor.libraryPath = libraryPath;
    descriptor.instanceName = instanceName;
    descriptor.processorId = static_cast<int32_t>(mDescriptors.size());
    descriptor.isMain = isMain;
    mDescriptors.push_back(std::move(descriptor));
    return true;
}

const ProcessorDescriptor& ProcessorDescriptors::FindLibPath(std::string_view fullname) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
    {
        if (descriptor.libraryPath.find(fullname) != std::string::npos)
            return descriptor;
    }
    BRENVIK_LOG("description", kLogError,
                "The processor fullname has not been found in any libpath xml tags for ", fullname);
    return mFallback;
}

const ProcessorDescriptor& ProcessorDescriptors::FindByInstanceName(std::string_view instanceName) const
{
    for (const ProcessorDescriptor& descriptor : mDescriptors)
    {
        if (descriptor.instanceName == instanceName)
            return descriptor;
    }
    return mFallback;
}

const ProcessorDescriptor& ProcessorDescriptors::GetDescriptor(int32_t processorId) const
{
    if (processorId >= 0 && static_cast<size_t>(processorId) < mDescriptors.size())
        return mDescriptors[static_cast<size_t>(processorId)];
    BRENVIK_LOG("description", kLogError, "parameter not found");
    return mFallback;
}

} // namespace Brenvik::WrapperLib
