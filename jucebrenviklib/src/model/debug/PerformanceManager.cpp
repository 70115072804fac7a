#include "PerformanceManager.h"

#include <algorithm>
#include <limits>
#include <thread>

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib::Performance
{
// The one process-wide thread that drains every live manager about every
// millisecond while blocks or frames come: it starts with the first manager
// of the process and stops with the last, so a history is there without a
// recording. When every inbox has stayed empty for a while (the host does
// not process, no editor paints) it sleeps until a push wakes it, so that an
// idle instance costs the machine nothing.
class PerformanceManagersThread
{
public:
    PerformanceManagersThread() : mWakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    ~PerformanceManagersThread()
    {
        {
            const std::lock_guard<std::mutex> lock(mListMutex);
            Stop();
        }
        if (mWakeFd >= 0)
            ::close(mWakeFd);
    }

    PerformanceManagersThread(const PerformanceManagersThread&) = delete;
    PerformanceManagersThread& operator=(const PerformanceManagersThread&) = delete;

    void AddManager(PerformanceManagerImpl* manager)
    {
        const std::lock_guard<std::mutex> lock(mListMutex);
        mManagers.push_back(manager);
        if (mManagers.size() == 1)
        {
            Stop();
            mStopRequested = false;
            // Set before the thread runs, so that a new manager collects its
            // first blocks at once.
            mRunning = true;
            mThread = std::thread([this] { Run(); });
        }
    }

    void RemoveManager(PerformanceManagerImpl* manager)
    {
        // The thread only ever tries this mutex, so stopping it while held
        // cannot deadlock.
        const std::lock_guard<std::mutex> lock(mListMutex);
        mManagers.erase(std::remove(mManagers.begin(), mManagers.end(), manager), mManagers.end());
        if (mManagers.empty())
            Stop();
    }

    bool IsRunning() const { return mRunning.load(std::memory_order_acquire); }
    bool IsAsleep() const { return mAsleep.load(std::memory_order_acquire); }

    // After a push, on the audio or the render thread: no lock, and a system
    // call only to wake the sleeping thread, never while it polls.
    void RecordPushed()
    {
        // Pairs with the fence in Run: either the thread, going to sleep,
        // sees this record in its inbox, or this sees it asleep.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (mAsleep.load(std::memory_order_relaxed) && mAsleep.exchange(false))
            Signal();
    }

private:
    // Inboxes empty this long put the thread to sleep: longer than the
    // longest host block, so that a playing host's pushes never wake it.
    static constexpr std::chrono::milliseconds kIdleBeforeSleep{250};
    static constexpr int kPassPauseMs = 1;

    void Signal()
    {
        if (mWakeFd >= 0)
            (void)::eventfd_write(mWakeFd, 1);
    }

    // Under mListMutex. The stop wakes the thread from its pause or its
    // sleep, so the join waits at most for one pass over the managers,
    // which never waits for this list.
    void Stop()
    {
        mStopRequested = true;
        Signal();
        if (mThread.joinable())
            mThread.join();
    }

    // Waits for a wake or a stop, at most timeoutMs (-1: without end). Without
    // an event descriptor the pause still passes and nothing sleeps longer.
    void Pause(int timeoutMs)
    {
        pollfd wake{mWakeFd, POLLIN, 0};
        if (::poll(&wake, 1, timeoutMs) > 0)
        {
            eventfd_t count = 0;
            (void)::eventfd_read(mWakeFd, &count);
        }
    }

    // Under mListMutex: whether any manager's inbox holds a record.
    bool AnyWaiting() const
    {
        return std::any_of(mManagers.begin(), mManagers.end(),
                           [](const PerformanceManagerImpl* manager)
                           { return manager->HasWaitingRecords(); });
    }

    void Run()
    {
        pthread_setname_np(pthread_self(), "PerformanceMana");
        auto lastRecord = std::chrono::steady_clock::now();
        while (!mStopRequested)
        {
            bool idle = false;
            {
                std::unique_lock<std::mutex> lock(mListMutex, std::try_to_lock);
                if (lock.owns_lock())
                {
                    if (AnyWaiting())
                        lastRecord = std::chrono::steady_clock::now();
                    for (PerformanceManagerImpl* manager : mManagers)
                    {
                        try
                        {
                            manager->DrainQueues();
                            manager->ComputeAggregates();
                        }
                        catch (...)
                        {
                            // An allocation failure loses one pass, never the thread.
                        }
                    }
                    if (mWakeFd >= 0 && std::chrono::steady_clock::now() - lastRecord >= kIdleBeforeSleep)
                    {
                        mAsleep = true;
                        std::atomic_thread_fence(std::memory_order_seq_cst);
                        // A record pushed before the flag was seen is taken
                        // now; one pushed after it wakes the thread.
                        idle = !AnyWaiting();
                        if (!idle)
                            mAsleep = false;
                    }
                }
            }
            if (idle && !mStopRequested)
            {
                Pause(-1);
                mAsleep = false;
                lastRecord = std::chrono::steady_clock::now();
            }
            else
            {
                Pause(kPassPauseMs);
            }
        }
        mAsleep = false;
        mRunning = false;
    }

    const int mWakeFd;
    std::mutex mListMutex;
    std::vector<PerformanceManagerImpl*> mManagers;
    std::atomic<bool> mRunning{false};
    std::atomic<bool> mStopRequested{false};
    std::atomic<bool> mAsleep{false};
    std::thread mThread;
};

namespace
{

// Shared by the live managers rather than a static of its own: a host that
// keeps the module in a static releases the last manager after the function
// statics are gone, and an unloaded module leaves nothing behind.
std::shared_ptr<PerformanceManagersThread> ManagersThread()
{
    static std::mutex mutex;
    static std::weak_ptr<PerformanceManagersThread> shared;
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<PerformanceManagersThread> thread = shared.lock();
    if (thread == nullptr)
    {
        thread = std::make_shared<PerformanceManagersThread>();
        shared = thread;
    }
    return thread;
}

template <typename Record, size_t N>
void Aggregate(const boost::circular_buffer<Record>& history, const std::array<float Record::*, N>& fields,
               StatisticsAggregate& out)
{
    if (history.empty())
        return;
    for (size_t i = 0; i < N; ++i)
    {
        float minimum = std::numeric_limits<float>::max();
        float maximum = -std::numeric_limits<float>::max();
        float mean = 0.0f;
        size_t k = 0;
        for (const Record& record : history)
        {
            const float value = record.*fields[i];
            minimum = std::min(minimum, value);
            maximum = std::max(maximum, value);
            ++k;
            mean = (mean * static_cast<float>(k - 1) + value) / static_cast<float>(k);
        }
        out.minimum[i] = minimum;
        out.maximum[i] = maximum;
        out.mean[i] = mean;
    }
}

constexpr std::array<float AudioStatistics::*, 5> kAudioTimeFields = {
    &AudioStatistics::totalMs, &AudioStatistics::mainSlotUsPerSample, &AudioStatistics::slotAUsPerSample,
    &AudioStatistics::slotBUsPerSample, &AudioStatistics::fourthSlotUsPerSample};

constexpr std::array<float FrameStatistics::*, 7> kFrameFields = {&FrameStatistics::sincePreviousFrame,
                                                                  &FrameStatistics::renderFrame,
                                                                  &FrameStatistics::messageManagerLock,
                                                                  &FrameStatistics::repaint,
                                                                  &FrameStatistics::renderOpenGL,
                                                                  &FrameStatistics::swapBuffers,
                                                                  &FrameStatistics::gpu};

// At most two characters, cut on a UTF-8 character boundary.
std::string CutUnit(const std::string& unit)
{
    size_t end = std::min<size_t>(unit.size(), 2);
    while (end > 0 && end < unit.size() && (static_cast<unsigned char>(unit[end]) & 0xC0) == 0x80)
        --end;
    return unit.substr(0, end);
}

} // namespace

PriorityInheritanceMutex::PriorityInheritanceMutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    // Where the system refuses inheritance the mutex still works, plainly.
    pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT);
    if (pthread_mutex_init(&mMutex, &attributes) != 0)
    {
        pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_NONE);
        pthread_mutex_init(&mMutex, &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
}

PriorityInheritanceMutex::~PriorityInheritanceMutex()
{
    pthread_mutex_destroy(&mMutex);
}

void PriorityInheritanceMutex::lock()
{
    pthread_mutex_lock(&mMutex);
}

void PriorityInheritanceMutex::unlock()
{
    pthread_mutex_unlock(&mMutex);
}

bool PriorityInheritanceMutex::try_lock()
{
    return pthread_mutex_trylock(&mMutex) == 0;
}

PerformanceManagerImpl::PerformanceManagerImpl(std::string suiteName, bool drainedByThread)
    : mSuiteName(std::move(suiteName)), mDrainedByThread(drainedByThread), mThread(ManagersThread())
{
    if (mDrainedByThread)
        mThread->AddManager(this);
}

PerformanceManagerImpl::~PerformanceManagerImpl()
{
    // Off the thread's list before any member goes.
    if (mDrainedByThread)
        mThread->RemoveManager(this);
}

void PerformanceManagerImpl::SetAggregatesEnabled(bool enabled)
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    mAggregatesEnabled = enabled;
}

bool PerformanceManagerImpl::IsAudioCollectionActive() const
{
    // A manager drained by hand takes blocks at any time.
    return !mDrainedByThread || mThread->IsRunning();
}

bool PerformanceManagerImpl::PushAudioStatistics(const AudioStatistics& record)
{
    const bool taken = mAudioInbox.push(record);
    if (mDrainedByThread)
        mThread->RecordPushed();
    return taken;
}

StatisticsAggregate PerformanceManagerImpl::GetAudioAggregate() const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    return mAudioAggregate;
}

size_t PerformanceManagerImpl::GetAudioHistoryCapacity() const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    return mAudioHistory.capacity();
}

size_t PerformanceManagerImpl::CopyAudioHistory(AudioStatistics* destination, size_t maximum) const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    const size_t count = std::min(mAudioHistory.size(), maximum);
    if (destination != nullptr)
        std::copy(mAudioHistory.end() - static_cast<std::ptrdiff_t>(count), mAudioHistory.end(), destination);
    return mAudioHistory.size();
}

bool PerformanceManagerImpl::IsThreadRunning() const
{
    return mThread->IsRunning();
}

bool PerformanceManagerImpl::PushRenderStatistics(const FrameStatistics& record)
{
    // A NaN time is no paint.
    if ((record.gpu > 0.0f || record.gpu < 0.0f) && mFirstPaintPending.exchange(false))
    {
        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - kPerformanceStartTime;
        SetNamedDataPoint("First onscreen paint", "s", static_cast<float>(since.count()));
    }
    const bool taken = mRenderInbox.push(record);
    if (mDrainedByThread)
        mThread->RecordPushed();
    return taken;
}

StatisticsAggregate PerformanceManagerImpl::GetRenderAggregate() const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    return mRenderAggregate;
}

size_t PerformanceManagerImpl::CopyRenderHistory(FrameStatistics* destination) const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    if (destination != nullptr)
        std::copy(mRenderHistory.begin(), mRenderHistory.end(), destination);
    return mRenderHistory.size();
}

void PerformanceManagerImpl::SetNamedDataPoint(const std::string& name, const std::string& unit, float value)
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    NamedDataPoint& point = mNamedDataPoints[name];
    point.unit = CutUnit(unit);
    point.value = value;
    if (point.count != std::numeric_limits<uint16_t>::max())
        ++point.count;
}

bool PerformanceManagerImpl::GetNamedDataPoint(const std::string& name, std::string& unit, float& value) const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    const auto found = mNamedDataPoints.find(name);
    if (found == mNamedDataPoints.end())
        return false;
    unit = found->second.unit;
    value = found->second.value;
    return true;
}

void PerformanceManagerImpl::ClearNamedDataPoints()
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    mNamedDataPoints.clear();
}

void PerformanceManagerImpl::StartRecording(const std::string& name)
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    if (!mRecordingName.empty())
        BRENVIK_LOG(kLogCategoryPerformance, kLogWarning,
                    "Starting a new recording while another was active. Discarding previous with name:",
                    mRecordingName);
    mAudioRecording.clear();
    mRenderRecording.clear();
    mLastRecordingName.clear();
    mRecordingName = name;
}

void PerformanceManagerImpl::StopRecording()
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    if (mRecordingName.empty())
        BRENVIK_LOG(kLogCategoryPerformance, kLogWarning, "Stopped recording, but no recording was started.");
    // What came before the stop still belongs to the recording, though the
    // thread has not drained it yet.
    if (mDrainedByThread)
        DrainQueues();
    mLastRecordingName = mRecordingName;
    mRecordingName.clear();
}

template <typename Record>
void PerformanceManagerImpl::Drain(
    boost::lockfree::spsc_queue<Record, boost::lockfree::capacity<kInboxCapacity>>& inbox,
    boost::circular_buffer<Record>& history, std::vector<Record>& recording, bool& took)
{
    const bool recordingOn = !mRecordingName.empty();
    if (recordingOn && recording.capacity() == 0)
        recording.reserve(kRecordingReserve);
    took = false;
    inbox.consume_all(
        [&](const Record& record)
        {
            took = true;
            if (recordingOn)
                recording.push_back(record);
            history.push_back(record);
        });
    if (recordingOn && took && recording.size() > kRecordingReserve - 1)
        BRENVIK_LOG(
            kLogCategoryPerformance, kLogWarning,
            "Reserve size was reached for recording. Recording is too long and will cause a reallocation.");
}

void PerformanceManagerImpl::DrainQueues()
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    bool tookAudio = false;
    Drain(mAudioInbox, mAudioHistory, mAudioRecording, tookAudio);
    // About one second of blocks. A block of no samples leaves the size
    // alone (it would divide by zero), and the history keeps at least one.
    if (tookAudio && !mAudioHistory.empty() && mAudioHistory.back().numSamples > 0 &&
        mAudioHistory.back().sampleRate >= 0.0f && mAudioHistory.back().sampleRate < 4.0e9f)
    {
        const size_t wanted = std::max<size_t>(1, static_cast<uint32_t>(mAudioHistory.back().sampleRate) /
                                                      mAudioHistory.back().numSamples);
        if (wanted != mAudioHistory.capacity())
        {
            // set_capacity alone would keep the oldest records.
            if (mAudioHistory.size() > wanted)
                mAudioHistory.erase_begin(mAudioHistory.size() - wanted);
            mAudioHistory.set_capacity(wanted);
        }
    }
    bool tookRender = false;
    Drain(mRenderInbox, mRenderHistory, mRenderRecording, tookRender);
}

void PerformanceManagerImpl::ComputeAggregates()
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    if (!mAggregatesEnabled)
        return;
    Aggregate(mAudioHistory, kAudioTimeFields, mAudioAggregate);
    Aggregate(mRenderHistory, kFrameFields, mRenderAggregate);
}

size_t PerformanceManagerImpl::GetAudioRecordingSize() const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    return mAudioRecording.size();
}

std::string PerformanceManagerImpl::GetLastRecordingName() const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    return mLastRecordingName;
}

bool PerformanceManagerImpl::HasWaitingRecords() const
{
    return mAudioInbox.read_available() > 0 || mRenderInbox.read_available() > 0;
}

bool PerformanceManagerImpl::IsThreadAsleep() const
{
    return mThread->IsAsleep();
}

uint16_t PerformanceManagerImpl::GetNamedDataPointCount(const std::string& name) const
{
    const std::lock_guard<PriorityInheritanceMutex> lock(mMutex);
    const auto found = mNamedDataPoints.find(name);
    return found != mNamedDataPoints.end() ? found->second.count : 0;
}

} // namespace Brenvik::JuceBrenvikLib::Performance
