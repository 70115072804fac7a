#pragma once

#include <cstdint>

namespace Brenvik::Processor
{

// Implemented by the host of the engine; the engine calls it only to report
// a problem.
class IProcessorHandler
{
public:
    static constexpr int32_t kLogWarning = 1;
    static constexpr int32_t kLogError = 2;

    virtual void Log(const char* message, int32_t type) = 0;
    virtual void Dump(const void* data, uint64_t size) = 0;
    virtual ~IProcessorHandler() = default;
};

} // namespace Brenvik::Processor
