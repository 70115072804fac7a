#pragma once

#include <cstdint>

#include "processorsdk/IProcessor.h"

namespace Brenvik::Processor
{

// Handed from the engine library to the plug-in by pointer; the three texts
// follow the table pointer without gaps and are read up to their NUL.
class IProcessorFactory
{
public:
    static constexpr uint32_t kTextSize = 256;

    virtual int32_t GetProcessorVersion() = 0; // 0
    virtual IProcessor* CreateProcessor() = 0; // 1
    virtual ~IProcessorFactory() = default;    // 2, 3

    char version[kTextSize] = {};
    char vendor[kTextSize] = {};
    char name[kTextSize] = {};
};

static_assert(sizeof(IProcessorFactory) == 8 + 3 * 256);

// The one export of an engine library: a new factory, owned by the caller.
using GetProcessorFactoryFunction = IProcessorFactory* (*)();
inline constexpr const char* kGetProcessorFactoryName = "GetProcessorFactory";

} // namespace Brenvik::Processor
