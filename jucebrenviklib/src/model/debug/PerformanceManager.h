#pragma once

#include <pthread.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/circular_buffer.hpp>
#include <boost/lockfree/spsc_queue.hpp>

#include "jucebrenviklib/src/model/debug/IPerformanceManager.h"

namespace Brenvik::JuceBrenvikLib::Performance
{

inline constexpr const char* kLogCategoryPerformance = "performance";

// A recursive mutex with priority inheritance: the drain thread holds it
// briefly while threads of any priority wait.
class PriorityInheritanceMutex
{
public:
    PriorityInheritanceMutex();
    ~PriorityInheritanceMutex();
    PriorityInheritanceMutex(const PriorityInheritanceMutex&) = delete;
    PriorityInheritanceMutex& operator=(const PriorityInheritanceMutex&) = delete;
    void lock();
    void unlock();
    bool try_lock();

private:
    pthread_mutex_t mMutex;
};

struct NamedDataPoint
{
    std::string unit; // at most two characters
    uint16_t count = 0;
    float value = 0.0f;
};

class PerformanceManagersThread;

// Collects the block and frame statistics of one plug-in instance: the
// producers push into fixed lock-free inboxes, the process-wide
// "PerformanceManagers" thread, which runs while any manager lives, moves
// them into the histories and the running recording.
class PerformanceManagerImpl : public IPerformanceManager
{
public:
    static constexpr size_t kInboxCapacity = 4096;
    static constexpr size_t kRecordingReserve = 1048576;

    // suiteName names the report's test suite (the plug-in's shown name).
    // Tests that drain by hand pass drainedByThread false: such a manager
    // takes blocks and frames at any time and never starts the thread.
    explicit PerformanceManagerImpl(std::string suiteName, bool drainedByThread = true);
    ~PerformanceManagerImpl() override;
    PerformanceManagerImpl(const PerformanceManagerImpl&) = delete;
    PerformanceManagerImpl& operator=(const PerformanceManagerImpl&) = delete;

    void SetAggregatesEnabled(bool enabled) override;
    bool IsAudioCollectionActive() const override;
    bool PushAudioStatistics(const AudioStatistics& record) override;
    StatisticsAggregate GetAudioAggregate() const override;
    size_t GetAudioHistoryCapacity() const override;
    size_t CopyAudioHistory(AudioStatistics* destination, size_t maximum) const override;
    bool IsThreadRunning() const override;
    bool PushRenderStatistics(const FrameStatistics& record) override;
    StatisticsAggregate GetRenderAggregate() const override;
    size_t CopyRenderHistory(FrameStatistics* destination) const override;
    void SetNamedDataPoint(const std::string& name, const std::string& unit, float value) override;
    bool GetNamedDataPoint(const std::string& name, std::string& unit, float& value) const override;
    void ClearNamedDataPoints() override;
    void StartRecording(const std::string& name) override;
    void StopRecording() override;
    bool DumpStats(const std::optional<std::string>& path, const DumpOptions& options) override;

    // Called by the drain thread; tests call them to drain at a known point.
    virtual void DrainQueues();
    virtual void ComputeAggregates();
    // On the drain thread (the inboxes' consumer): a record waits to be drained.
    bool HasWaitingRecords() const;

    // Read by tests.
    size_t GetAudioRecordingSize() const;
    // Whether the drain thread sleeps until the next block or frame.
    bool IsThreadAsleep() const;
    std::string GetLastRecordingName() const;
    uint16_t GetNamedDataPointCount(const std::string& name) const;

    // The report's document; date is its "%Y%m%d-%H%M%S" stamp.
    std::string BuildReport(const DumpOptions& options, const std::string& date);

private:
    template <typename Record>
    void Drain(boost::lockfree::spsc_queue<Record, boost::lockfree::capacity<kInboxCapacity>>& inbox,
               boost::circular_buffer<Record>& history, std::vector<Record>& recording, bool& took);

    const std::string mSuiteName;
    const bool mDrainedByThread;
    const std::shared_ptr<PerformanceManagersThread> mThread;
    mutable PriorityInheritanceMutex mMutex;
    bool mAggregatesEnabled = false;
    std::string mRecordingName;
    std::string mLastRecordingName;
    boost::lockfree::spsc_queue<AudioStatistics, boost::lockfree::capacity<kInboxCapacity>> mAudioInbox;
    boost::circular_buffer<AudioStatistics> mAudioHistory{100};
    StatisticsAggregate mAudioAggregate;
    std::vector<AudioStatistics> mAudioRecording;
    boost::lockfree::spsc_queue<FrameStatistics, boost::lockfree::capacity<kInboxCapacity>> mRenderInbox;
    boost::circular_buffer<FrameStatistics> mRenderHistory{kRenderHistoryCapacity};
    StatisticsAggregate mRenderAggregate;
    std::vector<FrameStatistics> mRenderRecording;
    std::atomic<bool> mFirstPaintPending{true};
    std::unordered_map<std::string, NamedDataPoint> mNamedDataPoints;
};

} // namespace Brenvik::JuceBrenvikLib::Performance
