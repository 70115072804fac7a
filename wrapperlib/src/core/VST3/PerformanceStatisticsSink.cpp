/*
 * Passes load durations and per-block processing figures on to a borrowed performance manager, and
 * does nothing but answer false or return when that pointer is null.
 */
#include "wrapperlib/src/core/VST3/PerformanceStatisticsSink.h"

#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"

namespace Brenvik::WrapperLib
{

void PerformanceStatisticsSink::RecordDuration(const std::string& name, const std::string& unit,
                                               int64_t value)
{
    // The integer becomes a float, so a whole number above 16777216 may arrive rounded.
    if (mManager != nullptr)
        mManager->SetNamedDataPoint(name, unit, static_cast<float>(value));
}

bool PerformanceStatisticsSink::IsEnabled()
{
    return mManager != nullptr && mManager->IsAudioCollectionActive();
}

bool PerformanceStatisticsSink::PushProcessStatistics(const ProcessStatisticsRecord& record)
{
    if (mManager == nullptr)
        return false;
    JuceBrenvikLib::Performance::AudioStatistics block;
    block.totalMs = record.processMilliseconds;
    // Lanes map by position: 0 is the main slot, 1 and 2 are slots A and B, 3 is the fourth.
    block.mainSlotUsPerSample = record.laneMicrosPerSample[0];
    block.slotAUsPerSample = record.laneMicrosPerSample[1];
    block.slotBUsPerSample = record.laneMicrosPerSample[2];
    block.fourthSlotUsPerSample = record.laneMicrosPerSample[3];
    block.numSamples = record.sampleCount;
    block.processCount = record.inputBusCount;
    block.sampleRate = record.sampleRate;
    return mManager->PushAudioStatistics(block);
}

} // namespace Brenvik::WrapperLib
