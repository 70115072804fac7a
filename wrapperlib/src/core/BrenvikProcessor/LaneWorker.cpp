#include "wrapperlib/src/core/BrenvikProcessor/LaneWorker.h"

#include <pthread.h>
#include <sched.h>
#include <xmmintrin.h>

#include <atomic>
#include <cstring>

#include "basictools/log/CLog.h"
#include "basictools/perf/ThreadName.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInHandler.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixer.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr char kWorkerName[] = "Slot B";

void TakeSpin(MixerLane& lane)
{
    while (lane.spin.exchange(1, std::memory_order_acquire) == 1)
        _mm_pause();
}

void ReleaseSpin(MixerLane& lane)
{
    lane.spin.store(0, std::memory_order_release);
}

// Round-robin real-time priority nine tenths of the way up the policy's
// range, so that the audio thread spinning on the lane does not wait on a
// thread the system deschedules. Unprivileged processes are refused: the
// worker then keeps the priority it inherited, which is said once per process
// (the worker is restarted with every activation).
void TryRealTimePriority()
{
    int policy = 0;
    sched_param param{};
    if (pthread_getschedparam(pthread_self(), &policy, &param) != 0)
        return;
    const int lowest = sched_get_priority_min(SCHED_RR);
    const int highest = sched_get_priority_max(SCHED_RR);
    param.sched_priority = lowest + (highest - lowest) * 9 / 10;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) != 0)
    {
        static std::atomic<bool> told{false};
        if (!told.exchange(true))
            BRENVIK_LOG("process", kLogWarning,
                        "Slot B: real-time priority refused, running at normal priority");
    }
}

// Sleeps until the audio thread hands the lane a block (done = 0). The spin
// flag is held while done is tested and the mutex is locked, so a wake-up
// can never fall between the test and the wait.
void WaitForBlock(MixerLane& lane)
{
    TakeSpin(lane);
    while (lane.done.load(std::memory_order_acquire) != 0)
    {
        const std::shared_ptr<std::mutex> mutex = lane.mutex;
        std::unique_lock<std::mutex> lock(*mutex);
        ReleaseSpin(lane);
        lane.wake.wait(lock);
        lock.unlock();
        TakeSpin(lane);
    }
    ReleaseSpin(lane);
}

} // namespace

void WakeLaneWorker(MixerLane& lane)
{
    TakeSpin(lane);
    {
        std::lock_guard<std::mutex> lock(*lane.mutex);
    }
    lane.wake.notify_one();
    ReleaseSpin(lane);
}

void RunLaneWorker(PlugInsMixer* mixer, uint32_t laneNumber)
{
    TryRealTimePriority();
    SetCurrentThreadName(kWorkerName, std::strlen(kWorkerName));
    MixerLane& lane = mixer->GetLane(laneNumber);
    lane.done.store(1, std::memory_order_release);
    while (!mixer->IsWorkerStopRequested())
    {
        WaitForBlock(lane);
        if (mixer->IsWorkerStopRequested())
            break;
        if (lane.active != 0)
        {
            const int64_t nanoseconds = mixer->RenderLane(laneNumber);
            const uint32_t samples = lane.record->frameCount;
            const float rate = PlugInsMixer::GetRecordSampleRate(lane);
            // 4096 x 1000000 still fits 32 bits.
            const uint32_t blockMicros = samples * 1000000u;
            lane.load = blockMicros == 0
                            ? 0.0f
                            : static_cast<float>(nanoseconds / 1000) * rate / static_cast<float>(blockMicros);
        }
        lane.done.store(1, std::memory_order_release);
    }
    lane.done.store(1, std::memory_order_release);
}

} // namespace Brenvik::WrapperLib
