#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/CSingleton.h"

namespace Brenvik::WrapperLib
{

// One engine processor named by the processor contents file.
struct ProcessorDescriptor
{
    std::string libraryPath;
    std::string instanceName;
    int32_t processorId = -1; // position in the list; also the processor kind of its engines
    bool isMain = false;
};

// The engine processors of the plug-in, for the whole process. Filled by the
// contents loader of the main instance; only read afterwards, without a lock.
class ProcessorDescriptors : public CSingleton<ProcessorDescriptors>
{
public:
    // False, with a log line, when either text is empty. Instance names are
    // not checked for duplicates here.
    bool AddDescriptor(const std::string& libraryPath, const std::string& instanceName, bool isMain);
    // The first entry whose library path contains fullname (the first entry
    // for an empty text); the fallback entry, with a log line, when none does.
    const ProcessorDescriptor& FindLibPath(std::string_view fullname) const;
    // The entry of an instance name (exact bytes), or the fallback entry.
    const ProcessorDescriptor& FindByInstanceName(std::string_view instanceName) const;
    // The entry of a processor identifier; the fallback entry, with a log
    // line, when out of range.
    const ProcessorDescriptor& GetDescriptor(int32_t processorId) const;

    const std::vector<ProcessorDescriptor>& GetDescriptors() const { return mDescriptors; }
    const ProcessorDescriptor& GetFallback() const { return mFallback; }

private:
    std::vector<ProcessorDescriptor> mDescriptors;
    ProcessorDescriptor mFallback;
};

} // namespace Brenvik::WrapperLib
