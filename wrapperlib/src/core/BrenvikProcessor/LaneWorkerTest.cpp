#include "wrapperlib/src/core/BrenvikProcessor/LaneWorker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>

#include "basictools/testing/WaitFor.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsMixerTestRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::HostBlock;
using testing::MixerRig;

// Hands the lane to the worker and waits until it is done, as the audio
// thread does, but with a bound: false when the worker never answered.
[[nodiscard]] bool HandOver(MixerLane& lane)
{
    lane.done.store(0, std::memory_order_release);
    WakeLaneWorker(lane);
    return ::Brenvik::testing::WaitFor([&lane] { return lane.done.load(std::memory_order_acquire) == 1; });
}

bool ThreadNamed(const std::string& name)
{
    DIR* tasks = opendir("/proc/self/task");
    bool found = false;
    while (dirent* entry = tasks != nullptr ? readdir(tasks) : nullptr)
    {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string text;
        if (std::getline(comm, text) && text == name)
            found = true;
    }
    if (tasks != nullptr)
        closedir(tasks);
    return found;
}

TEST(LaneWorkerTest, AStopRequestedBeforeTheStartEndsTheWorkerAtOnce)
{
    // One slot: the worker is never started, but stopping still raises the
    // stop request.
    MixerRig rig(0, false, 1);
    rig.mixer->SetThreadCount(true);
    EXPECT_FALSE(rig.mixer->IsWorkerRunning());
    rig.mixer->SetThreadCount(false);
    ASSERT_TRUE(rig.mixer->IsWorkerStopRequested());
    MixerLane& lane = rig.mixer->GetLane(PlugInsMixer::kWorkerLane);
    lane.done = 0;
    std::thread worker(RunLaneWorker, rig.mixer.get(), PlugInsMixer::kWorkerLane);
    worker.join();
    EXPECT_EQ(lane.done.load(), 1);
}

TEST(LaneWorkerTest, RunsAsSlotBOnlyWhileProcessingIsActive)
{
    MixerRig rig;
    rig.mixer->SetThreadCount(true);
    EXPECT_TRUE(rig.mixer->IsWorkerRunning());
    EXPECT_TRUE(ThreadNamed("Slot B"));
    rig.mixer->SetThreadCount(false);
    EXPECT_FALSE(rig.mixer->IsWorkerRunning());
    EXPECT_FALSE(ThreadNamed("Slot B"));
}

TEST(LaneWorkerTest, AnInactiveLaneOrASpuriousWakeUpRendersNothing)
{
    MixerRig rig;
    rig.mixer->SetThreadCount(true);
    MixerLane& lane = rig.mixer->GetLane(PlugInsMixer::kWorkerLane);
    lane.active = 0;
    lane.nsPerSample = 77;
    lane.load = 0.25f;
    ASSERT_TRUE(HandOver(lane)) << "the worker never answered";
    EXPECT_EQ(lane.nsPerSample, 77);
    EXPECT_EQ(lane.load, 0.25f);

    // Notifications while done is 1 send the worker back to sleep: the next
    // hand-over still finds it waiting and is answered once.
    for (int i = 0; i < 10; ++i)
    {
        {
            std::lock_guard<std::mutex> lock(*lane.mutex);
        }
        lane.wake.notify_all();
    }
    ASSERT_TRUE(HandOver(lane)) << "a spurious wake-up lost the next hand-over";
    EXPECT_EQ(lane.nsPerSample, 77);
    rig.mixer->SetThreadCount(false);
}

// The worker renders lane 2 exactly as the audio thread does; its load of a
// 4096-sample block is a small finite fraction.
TEST(LaneWorkerTest, WorkerRenderingMatchesAudioThreadRendering)
{
    std::vector<float> withWorker;
    std::vector<float> alone;
    float load = -1.0f;
    for (const bool worker : {true, false})
    {
        MixerRig rig;
        rig.mixer->SetSampleRate(std::nullopt, 48000.0f);
        rig.mixer->SetThreadCount(true);
        HostBlock host;
        EngineTransitionState ts;
        ts.workerEnabled = worker ? 1 : 0;
        for (int32_t samples : {4096, 16, 300})
            ASSERT_TRUE(rig.mixer->Process(host.Block(samples), ts));
        const float* slot2 = rig.mixer->GetSlotBuffer(1, 0);
        (worker ? withWorker : alone).assign(slot2, slot2 + 300);
        // The last block was rendered; before that a 16-sample block rendered
        // no engine block at all.
        EXPECT_GT(rig.mixer->GetLane(2).nsPerSample, 0);
        if (worker)
        {
            ASSERT_TRUE(rig.mixer->Process(host.Block(4096), ts));
            load = rig.mixer->GetLane(2).load;
            ASSERT_TRUE(rig.mixer->Process(host.Block(16), ts));
            EXPECT_EQ(rig.mixer->GetLane(2).nsPerSample, 0);
        }
        rig.mixer->SetThreadCount(false);
    }
    EXPECT_EQ(withWorker, alone);
    EXPECT_TRUE(std::isfinite(load));
    EXPECT_GE(load, 0.0f);
}

} // namespace
} // namespace Brenvik::WrapperLib
