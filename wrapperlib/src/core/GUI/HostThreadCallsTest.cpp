#include "wrapperlib/src/core/GUI/HostThreadCalls.h"

#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/FakeRunLoop.h"

namespace Brenvik::WrapperLib
{
namespace
{

using fixture::FakeRunLoop;

// The test's thread is the host's UI thread; the plug-in's message thread
// (or another) asks for the calls.
class HostThreadCallsTest : public ::testing::Test
{
protected:
    HostThreadCallsTest() { calls->TakeCallingThreadAsHostThread(); }

    // Asks for a call from another thread; done when it was asked.
    void CallFromElsewhere(int32_t key, char mark)
    {
        std::thread([&] { calls->Call(key, Record(mark)); }).join();
    }
    std::function<void()> Record(char mark)
    {
        return [this, mark]
        {
            made += mark;
            onHostThread = onHostThread && calls->IsHostThread();
        };
    }

    std::shared_ptr<HostThreadCalls> calls = HostThreadCalls::Create();
    std::string made;
    bool onHostThread = true;
};

TEST_F(HostThreadCallsTest, CallsFromOtherThreadsWaitForTheHostsLoopAndRunThereInOrder)
{
    FakeRunLoop loop;
    loop.watchesDescriptors = true;
    calls->SetContextRunLoop(&loop);
    ASSERT_TRUE(calls->IsWokenByDescriptor());
    EXPECT_FALSE(loop.IsWatchedReadable()) << "a resting plug-in wakes nobody";
    CallFromElsewhere(HostThreadCalls::kInOrder, 'b');
    CallFromElsewhere(7, 's');
    CallFromElsewhere(HostThreadCalls::kInOrder, 'p');
    // The same key replaces what waits, in its place.
    CallFromElsewhere(7, 'S');
    CallFromElsewhere(HostThreadCalls::kInOrder, 'e');
    EXPECT_EQ(made, "");
    ASSERT_TRUE(loop.IsWatchedReadable());
    loop.Turn();
    EXPECT_EQ(made, "bSpe");
    EXPECT_TRUE(onHostThread);
    EXPECT_FALSE(loop.IsWatchedReadable());

    calls->SetContextRunLoop(nullptr);
    EXPECT_EQ(loop.events, nullptr) << "the loop still calls into the plug-in";
}

// On the host's thread too the call waits for the loop: the host's thread
// runs plug-in code only inside its own calls into it, where the host may
// hold a lock its handler waits for.
TEST_F(HostThreadCallsTest, OnTheHostsThreadACallWaitsForTheLoopAndWorkItAsksForRunsInItsTurn)
{
    FakeRunLoop loop(true);
    calls->SetContextRunLoop(&loop);
    CallFromElsewhere(HostThreadCalls::kInOrder, 'a');
    // Work that asks for more runs it after itself, in the same turn.
    calls->Call(HostThreadCalls::kInOrder,
                [&]
                {
                    made += 'b';
                    calls->Call(HostThreadCalls::kInOrder, Record('c'));
                    made += 'B';
                });
    EXPECT_EQ(made, "");
    loop.Turn();
    EXPECT_EQ(made, "abBc");
    EXPECT_FALSE(calls->HasPending());
    calls->SetContextRunLoop(nullptr);

    // Without a known host thread nothing waits: the caller makes the call.
    const std::shared_ptr<HostThreadCalls> unbound = HostThreadCalls::Create();
    std::string direct;
    std::thread([&] { unbound->Call(HostThreadCalls::kInOrder, [&] { direct = "now"; }); }).join();
    EXPECT_EQ(direct, "now");
    EXPECT_TRUE(unbound->CanReachHost());
}

// A host without a run loop is never called from inside its own calls into
// the plug-in, which wait for the message thread: what waits stays there
// (and the plug-in knows it cannot reach the host) until a loop serves.
TEST_F(HostThreadCallsTest, WithoutALoopNothingRunsInsideTheHostsCallsUntilALoopServes)
{
    const MessageThread::ScopedUser user;
    EXPECT_FALSE(calls->CanReachHost());
    CallFromElsewhere(HostThreadCalls::kInOrder, 'a');
    MessageThread::CallSync([&] { calls->Call(HostThreadCalls::kInOrder, Record('b')); });
    EXPECT_EQ(MessageThread::RunForHostCall([] { return 1; }), 1);
    EXPECT_EQ(made, "");
    EXPECT_TRUE(calls->HasPending());

    FakeRunLoop handler(true);
    calls->SetHandlerRunLoop(&handler);
    EXPECT_TRUE(calls->CanReachHost());
    ASSERT_TRUE(handler.IsWatchedReadable()) << "work that waited wakes the new loop";
    handler.Turn();
    EXPECT_EQ(made, "ab");
    EXPECT_TRUE(onHostThread);
    calls->SetHandlerRunLoop(nullptr);

    // A host that makes idle calls reaches every instance through them.
    HostThreadCalls::SetServedByHostIdle(true);
    EXPECT_TRUE(calls->CanReachHost());
    CallFromElsewhere(HostThreadCalls::kInOrder, 'c');
    HostThreadCalls::RunPendingOfThisThread();
    HostThreadCalls::SetServedByHostIdle(false);
    EXPECT_EQ(made, "abc");
}

// The editor's frame offers a loop while it is open; the host's context's
// loop, where there is one, serves for the instance's life, and the
// handler's when neither does.
TEST_F(HostThreadCallsTest, TheContextsLoopServesBeforeTheFramesAndAFrameLoopOnlyWhileItLasts)
{
    struct Frame : Steinberg::IPlugFrame
    {
        Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView*, Steinberg::ViewRect*) override
        {
            return Steinberg::kResultOk;
        }
        Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** object) override
        {
            return loop.queryInterface(iid, object);
        }
        Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
        Steinberg::uint32 PLUGIN_API release() override { return 1; }
        FakeRunLoop loop;
    } frame;
    FakeRunLoop context;
    context.watchesDescriptors = true;

    calls->SetFrameRunLoop(&frame);
    ASSERT_TRUE(calls->HasRunLoop());
    EXPECT_FALSE(calls->IsWokenByDescriptor()) << "a loop that takes no descriptor gives a timer";
    EXPECT_NE(frame.loop.timer, nullptr);
    calls->SetContextRunLoop(&context);
    EXPECT_EQ(frame.loop.timer, nullptr);
    EXPECT_NE(context.events, nullptr);
    calls->SetFrameRunLoop(nullptr);
    EXPECT_NE(context.events, nullptr);
    calls->SetFrameRunLoop(&frame);
    calls->SetContextRunLoop(nullptr);
    EXPECT_EQ(context.events, nullptr);
    ASSERT_NE(frame.loop.timer, nullptr);
    CallFromElsewhere(HostThreadCalls::kInOrder, 'x');
    frame.loop.Turn();
    EXPECT_EQ(made, "x");
    FakeRunLoop handler(true);
    calls->SetHandlerRunLoop(&handler);
    EXPECT_EQ(handler.events, nullptr) << "the frame's loop serves first";
    calls->SetFrameRunLoop(nullptr);
    EXPECT_EQ(frame.loop.timer, nullptr);
    EXPECT_NE(handler.events, nullptr);
    calls->SetHandlerRunLoop(nullptr);
    EXPECT_FALSE(calls->HasRunLoop());
    EXPECT_EQ(handler.events, nullptr);
}

TEST_F(HostThreadCallsTest, CancelledAndClearedCallsAreNeverMade)
{
    CallFromElsewhere(3, 'r');
    CallFromElsewhere(HostThreadCalls::kInOrder, 'p');
    calls->Cancel(3);
    calls->RunPending();
    EXPECT_EQ(made, "p");
    CallFromElsewhere(HostThreadCalls::kInOrder, 'q');
    calls->Clear();
    calls->RunPending();
    EXPECT_EQ(made, "p");
}

} // namespace
} // namespace Brenvik::WrapperLib
