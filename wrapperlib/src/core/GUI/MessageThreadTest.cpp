#include "MessageThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <pthread.h>
#include <sched.h>

#include "X11Threading.h"
#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace Brenvik::WrapperLib
{
namespace
{

using namespace std::chrono_literals;

// Waits (bounded) for a flag set on another thread.
class Signal
{
public:
    void Set()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSet = true;
        mCondition.notify_all();
    }
    bool WaitFor(std::chrono::milliseconds limit)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mCondition.wait_for(lock, limit, [this] { return mSet; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mSet = false;
};

TEST(MessageThreadTest, FirstUserStartsLastUserStopsAndItRestarts)
{
    EXPECT_FALSE(MessageThread::IsRunning());
    for (int round = 0; round < 2; ++round)
    {
        MessageThread::Acquire();
        MessageThread::Acquire();
        EXPECT_EQ(MessageThread::UserCount(), 2);
        EXPECT_TRUE(MessageThread::IsRunning());
        EXPECT_TRUE(IsX11ErrorHandlerInstalled());

        MessageThread::Release();
        EXPECT_TRUE(MessageThread::IsRunning());
        std::thread::id ranOn;
        MessageThread::CallSync([&] { ranOn = std::this_thread::get_id(); });
        EXPECT_NE(ranOn, std::this_thread::get_id());

        MessageThread::Release();
        EXPECT_EQ(MessageThread::UserCount(), 0);
        EXPECT_FALSE(MessageThread::IsRunning());
        EXPECT_FALSE(IsX11ErrorHandlerInstalled());
    }
}

TEST(MessageThreadTest, UnbalancedReleaseIsHarmless)
{
    MessageThread::Release();
    EXPECT_EQ(MessageThread::UserCount(), 0);
    MessageThread::ScopedUser user;
    EXPECT_TRUE(MessageThread::IsRunning());
}

TEST(MessageThreadTest, CallSyncRunsOnTheMessageThreadAndPassesErrorsOn)
{
    MessageThread::ScopedUser user;
    EXPECT_FALSE(MessageThread::IsMessageThread());

    bool onMessageThread = false;
    bool jucesMessageThread = false;
    MessageThread::CallSync(
        [&]
        {
            onMessageThread = MessageThread::IsMessageThread();
            jucesMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
    EXPECT_TRUE(onMessageThread);
    EXPECT_TRUE(jucesMessageThread);

    EXPECT_THROW(MessageThread::CallSync([] { throw std::runtime_error("refused"); }), std::runtime_error);
    // The thread survives a failing call.
    int value = 0;
    MessageThread::CallSync([&] { value = 7; });
    EXPECT_EQ(value, 7);
}

TEST(MessageThreadTest, CallSyncFromTheMessageThreadRunsAtOnce)
{
    MessageThread::ScopedUser user;
    std::vector<int> order;
    MessageThread::CallSync(
        [&]
        {
            order.push_back(1);
            MessageThread::CallSync([&] { order.push_back(2); });
            order.push_back(3);
        });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // The same from a posted task.
    Signal done;
    std::atomic<bool> nestedRan{false};
    ASSERT_TRUE(MessageThread::Post(
        [&]
        {
            MessageThread::CallSync([&] { nestedRan = true; });
            done.Set();
        }));
    ASSERT_TRUE(done.WaitFor(5s));
    EXPECT_TRUE(nestedRan);
}

TEST(MessageThreadTest, CallsFromManyThreadsAllComplete)
{
    MessageThread::ScopedUser user;
    std::atomic<int> count{0};
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 8; ++caller)
    {
        callers.emplace_back(
            [&count]
            {
                for (int call = 0; call < 50; ++call)
                {
                    MessageThread::CallSync([&count] { ++count; });
                    MessageThread::Post([&count] { ++count; });
                }
            });
    }
    for (std::thread& caller : callers)
        caller.join();
    // Posts are served in order, so one last call sees every earlier one.
    MessageThread::CallSync([] {});
    EXPECT_EQ(count.load(), 8 * 50 * 2);
}

TEST(MessageThreadTest, JuceTimersFireOnTheMessageThread)
{
    MessageThread::ScopedUser user;

    struct CountingTimer : juce::Timer
    {
        std::atomic<int> fired{0};
        std::atomic<bool> allOnMessageThread{true};
        Signal thrice;
        void timerCallback() override
        {
            if (!MessageThread::IsMessageThread())
                allOnMessageThread = false;
            if (++fired == 3)
                thrice.Set();
        }
    };
    CountingTimer timer;
    MessageThread::CallSync([&] { timer.startTimer(5); });
    ASSERT_TRUE(timer.thrice.WaitFor(5s));
    MessageThread::CallSync([&] { timer.stopTimer(); });
    EXPECT_TRUE(timer.allOnMessageThread);

    Signal delayed;
    MessageThread::CallSync([&] { juce::Timer::callAfterDelay(5, [&] { delayed.Set(); }); });
    EXPECT_TRUE(delayed.WaitFor(5s));
}

TEST(MessageThreadTest, QueuedPostsRunBeforeStopAndLaterPostsAreRefused)
{
    std::atomic<int> ran{0};
    MessageThread::Acquire();
    MessageThread::CallSync([&] { MessageThread::Post([&] { ++ran; }); });
    MessageThread::Post([&] { ++ran; });
    MessageThread::Release();
    EXPECT_EQ(ran.load(), 2);

    auto held = std::make_shared<int>(0);
    EXPECT_FALSE(MessageThread::Post([held, &ran] { ++ran; }));
    EXPECT_EQ(held.use_count(), 1); // the refused work is not kept
    EXPECT_THROW(MessageThread::CallSync([&] { ++ran; }), CException);
    EXPECT_EQ(ran.load(), 2);
}

TEST(MessageThreadTest, LastReleaseOnTheMessageThreadStopsAndRestartsCleanly)
{
    MessageThread::Acquire();
    Signal released;
    ASSERT_TRUE(MessageThread::Post(
        [&]
        {
            MessageThread::Release();
            released.Set();
        }));
    ASSERT_TRUE(released.WaitFor(5s));
    EXPECT_FALSE(MessageThread::IsRunning());
    EXPECT_FALSE(MessageThread::Post([] {}));

    MessageThread::ScopedUser user;
    int value = 0;
    MessageThread::CallSync([&] { value = 3; });
    EXPECT_EQ(value, 3);
}

// Runs what the message thread's queue holds now, from inside work on it, as
// work that waits for its own posts does.
void PumpTheQueue()
{
    for (int turn = 0; turn < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++turn)
    {
    }
}

// The last user's stop, run by such a pump inside other work, still ends
// the loop, whether the work released that user itself or another thread
// did while the work ran: the next user finds the thread running at once.
TEST(MessageThreadTest, AStopRunInsideWorkThatPumpsTheQueueStillEndsTheLoop)
{
    const std::function<void()> lastReleases[] = {
        []
        {
            MessageThread::Acquire();
            Signal pumped;
            ASSERT_TRUE(MessageThread::Post(
                [&]
                {
                    MessageThread::Release();
                    PumpTheQueue();
                    pumped.Set();
                }));
            ASSERT_TRUE(pumped.WaitFor(5s));
        },
        []
        {
            MessageThread::Acquire();
            ASSERT_TRUE(MessageThread::Post(
                []
                {
                    // Posts are refused from the moment the stop is queued.
                    while (MessageThread::IsRunning())
                        std::this_thread::yield();
                    PumpTheQueue();
                }));
            MessageThread::Release();
        },
    };
    for (size_t round = 0; round < std::size(lastReleases); ++round)
    {
        SCOPED_TRACE(round == 0 ? "released by the work" : "released by another thread");
        Brenvik::testing::LogCapture log{{"gui"}, kLogInfo};
        lastReleases[round]();
        MessageThread::ScopedUser next;
        bool ranOnJucesMessageThread = false;
        EXPECT_NO_THROW(MessageThread::CallSync(
            [&]
            { ranOnJucesMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); }));
        EXPECT_TRUE(ranOnJucesMessageThread);
        EXPECT_TRUE(log.Matching("did not end").empty());
    }
}

// The last user's stop, posted from another thread, wakes the loop before the
// post has returned. The stopping thread runs here at the lowest priority on
// the loop's core, so the woken loop runs its whole end at once: it must not
// delete JUCE's queue under the post still locking it.
TEST(MessageThreadTest, StopFromAnotherThreadOutlivesNoneOfJucesQueue)
{
    std::packaged_task<void()> cycles(
        []
        {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(sched_getcpu(), &one);
            pthread_setaffinity_np(pthread_self(), sizeof(one), &one);
            for (int cycle = 0; cycle < 200; ++cycle)
            {
                sched_param normal{};
                pthread_setschedparam(pthread_self(), SCHED_OTHER, &normal);
                MessageThread::Acquire(); // the loop's thread shares this core
                sched_param idle{};
                pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
                MessageThread::Release();
            }
        });
    std::future<void> done = cycles.get_future();
    std::thread stopper(std::move(cycles));
    if (done.wait_for(60s) != std::future_status::ready)
    {
        stopper.detach();
        FAIL() << "a stop from another thread never returned";
    }
    stopper.join();
    EXPECT_EQ(MessageThread::UserCount(), 0);
}

// What the child process below shares with its exit handler: kept for the
// process's whole end (the message thread still waits on the lock).
struct ExitScene
{
    Brenvik::testing::LogCapture log{{"gui"}, kLogInfo};
    std::mutex hostLock;
    Signal waiting;
};
ExitScene* gExitScene = nullptr;

// Runs after the plug-in's own exit handler: says whether the exit waited
// for the message thread (it gives up after a while and says so).
void TellWhetherTheExitWaited()
{
    const bool waited = !gExitScene->log.Matching("did not end").empty();
    std::fprintf(stderr, "%s\n",
                 waited ? "the exit waited for the message thread" : "the exit waited for nothing");
}

// The host's thread exits the process while the message thread is busy with
// work that needs that thread (a lock it holds as it exits, as a toolkit's
// handler of a broken display does): the exit goes through without waiting,
// since a second host thread may call exit meanwhile, and two exits at once
// crash the process.
[[noreturn]] void ExitWhileTheMessageThreadWaitsForTheExitingThread()
{
    gExitScene = new ExitScene;
    std::atexit(&TellWhetherTheExitWaited);
    gExitScene->hostLock.lock();
    MessageThread::Acquire();
    MessageThread::Post(
        []
        {
            gExitScene->waiting.Set();
            const std::lock_guard<std::mutex> lock(gExitScene->hostLock);
        });
    if (!gExitScene->waiting.WaitFor(60s))
        std::_Exit(2);
    std::exit(0);
}

TEST(MessageThreadTest, AProcessExitingUnderLiveUsersWaitsForNothingOfTheMessageThread)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitWhileTheMessageThreadWaitsForTheExitingThread(), ::testing::ExitedWithCode(0),
                "the exit waited for nothing");
}

} // namespace
} // namespace Brenvik::WrapperLib
