#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Brenvik::WrapperLib
{

// One host block's processing figures, as the slot mixer reports them.
struct ProcessStatisticsRecord
{
    float processMilliseconds = 0.0f;
    // Microseconds per rendered engine sample of lanes 0 to 3 (0 inactive).
    std::array<float, 4> laneMicrosPerSample{};
    uint16_t sampleCount = 0;
    uint16_t inputBusCount = 0;
    float sampleRate = 0.0f;
};

// The controller's statistics sink as the engine host reports to it.
class IStatisticsSink
{
public:
    virtual ~IStatisticsSink() = default;

    // A named duration, for example an engine's asynchronous load in "ms".
    virtual void RecordDuration(const std::string& name, const std::string& unit, int64_t value) = 0;

    // Audio thread, once per block: whether block figures are wanted, and
    // the figures themselves (false when the sink's queue is full). Neither
    // may block or allocate.
    virtual bool IsEnabled() { return false; }
    virtual bool PushProcessStatistics(const ProcessStatisticsRecord& /*record*/) { return false; }
};

} // namespace Brenvik::WrapperLib
