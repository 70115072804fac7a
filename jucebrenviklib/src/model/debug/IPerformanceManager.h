#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Brenvik::JuceBrenvikLib::Performance
{

// Taken when the plug-in's static data is initialised; start-up measures
// ("Boot first message", "First onscreen paint") count the seconds since.
inline const std::chrono::steady_clock::time_point kPerformanceStartTime = std::chrono::steady_clock::now();

// One audio block, filled by the slot mixer.
struct AudioStatistics
{
    float totalMs = 0.0f;
    float mainSlotUsPerSample = 0.0f;
    float slotAUsPerSample = 0.0f;
    float slotBUsPerSample = 0.0f;
    float fourthSlotUsPerSample = 0.0f;
    uint16_t numSamples = 0;
    uint16_t processCount = 0;
    float sampleRate = 0.0f;
};

// One rendered editor frame, all in milliseconds.
struct FrameStatistics
{
    float sincePreviousFrame = 0.0f;
    float renderFrame = 0.0f;
    float messageManagerLock = 0.0f;
    float repaint = 0.0f;
    float renderOpenGL = 0.0f;
    float swapBuffers = 0.0f;
    float gpu = 0.0f;
};

// Minimum, maximum and mean per time field of the history.
struct StatisticsAggregate
{
    std::array<float, 7> minimum{};
    std::array<float, 7> maximum{};
    std::array<float, 7> mean{};
};

struct DumpOptions
{
    bool includeAudio = true;
    bool includeRender = true;
    bool includeNamedDataPoints = true;
    bool historyOnly = false;
    bool clearAfterDump = false;
};

struct ExtraData
{
    uint64_t first = 0;
    uint64_t second = 0;
};

// What the plug-in sees of the performance manager. The bodies do nothing so
// that a fake overrides only what it needs; the one implementation is
// PerformanceManagerImpl. The audio and render pushes never block.
class IPerformanceManager
{
public:
    virtual void SetAggregatesEnabled(bool) {}
    virtual bool IsAudioCollectionActive() const { return false; }
    virtual bool PushAudioStatistics(const AudioStatistics&) { return false; }
    virtual StatisticsAggregate GetAudioAggregate() const { return {}; }
    virtual size_t GetAudioHistoryCapacity() const { return 0; }
    // Copies the newest records, oldest first; returns the history's size.
    virtual size_t CopyAudioHistory(AudioStatistics*, size_t) const { return 0; }
    virtual bool IsThreadRunning() const { return false; }
    virtual bool PushRenderStatistics(const FrameStatistics&) { return false; }
    virtual StatisticsAggregate GetRenderAggregate() const { return {}; }
    // The destination holds kRenderHistoryCapacity records.
    virtual size_t CopyRenderHistory(FrameStatistics*) const { return 0; }
    // Any thread may set a value: callers are serialised under the manager's
    // lock.
    virtual void SetNamedDataPoint(const std::string&, const std::string&, float) {}
    virtual bool GetNamedDataPoint(const std::string&, std::string&, float&) const { return false; }
    virtual void ClearNamedDataPoints() {}
    virtual bool GetExtraData(ExtraData& out) const
    {
        out = {};
        return false;
    }
    virtual void StartRecording(const std::string&) {}
    virtual void StopRecording() {}
    // Writes the report to the file at path (atomically), or to the log in
    // category "performance" when there is none; false when the file could
    // not be written.
    virtual bool DumpStats(const std::optional<std::string>&, const DumpOptions&) { return false; }
    virtual ~IPerformanceManager() = default;

    static constexpr size_t kRenderHistoryCapacity = 100;
};

} // namespace Brenvik::JuceBrenvikLib::Performance
