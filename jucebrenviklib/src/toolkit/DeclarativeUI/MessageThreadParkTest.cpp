#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/MessageThreadPark.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using WrapperLib::MessageThread;
using namespace std::chrono_literals;

class MessageThreadParkTest : public ::testing::Test
{
protected:
    MessageThread::ScopedUser mUser;
};

TEST_F(MessageThreadParkTest, AParkedMessageThreadRunsNothingUntilLeave)
{
    MessageThreadPark park;
    ASSERT_TRUE(park.Enter(10s));
    std::atomic<bool> ran{false};
    ASSERT_TRUE(MessageThread::Post([&ran] { ran = true; }));
    // The message thread stays in the stop while the posted work waits
    // behind it; a round trip after Leave shows it was delivered.
    EXPECT_FALSE(ran.load());
    park.Leave();
    MessageThread::CallSync([] {});
    EXPECT_TRUE(ran.load());
    // The message thread itself passes through.
    MessageThread::CallSync([&park] { EXPECT_TRUE(park.Enter(0ms)); });
}

// A message thread that waits on the parking thread must not hang either.
TEST_F(MessageThreadParkTest, AMessageThreadThatWaitsOnTheParkerCostsTheWaitOrTheAbort)
{
    MessageThreadPark park;
    for (const bool abort : {false, true})
    {
        SCOPED_TRACE(abort ? "aborted" : "bounded");
        std::promise<void> parkerDone;
        std::future<void> done = parkerDone.get_future();
        std::promise<void> blocked;
        ASSERT_TRUE(MessageThread::Post(
            [&]
            {
                blocked.set_value();
                done.wait();
            }));
        blocked.get_future().wait();
        std::atomic<bool> parked{true};
        std::thread parker(
            [&]
            {
                parked = park.Enter(abort ? 60s : 50ms);
                parkerDone.set_value();
            });
        if (abort)
        {
            // Called off from another thread while the wait is on.
            while (done.wait_for(1ms) != std::future_status::ready)
                park.Abort();
        }
        parker.join();
        EXPECT_FALSE(parked.load());
        // The late stop passes straight through.
        MessageThread::CallSync([] {});
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
