#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// The controller's statistics sink as the engine host reports to it.
class IStatisticsSink
{
public:
    virtual ~IStatisticsSink() = default;

    // A named duration, for example an engine's asynchronous load in "ms".
    virtual void RecordDuration(const std::string& name, const std::string& unit, int64_t value) = 0;
};

} // namespace Brenvik::WrapperLib
