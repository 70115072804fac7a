#pragma once

#include "wrapperlib/src/core/BrenvikProcessor/IStatisticsSink.h"

namespace Brenvik::JuceBrenvikLib::Performance
{
class IPerformanceManager;
}

namespace Brenvik::WrapperLib
{

// Hands the engine host's block figures and load durations to the
// controller's performance manager.
class PerformanceStatisticsSink : public IStatisticsSink
{
public:
    // manager is borrowed and may be null.
    explicit PerformanceStatisticsSink(JuceBrenvikLib::Performance::IPerformanceManager* manager)
        : mManager(manager)
    {
    }

    void RecordDuration(const std::string& name, const std::string& unit, int64_t value) override;
    bool IsEnabled() override;
    bool PushProcessStatistics(const ProcessStatisticsRecord& record) override;

private:
    JuceBrenvikLib::Performance::IPerformanceManager* mManager;
};

} // namespace Brenvik::WrapperLib
