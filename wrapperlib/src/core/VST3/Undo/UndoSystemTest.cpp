/*
 * These tests drive an UndoSystem by hand: the fixture supplies a clock that moves when a test
 * advances it and a queue that plays the message loop. Changes log their undo and redo calls in a
 * shared list, so a test can compare the order of the steps with the one it expects. A step that
 * answers false puts a retry in the queue, and running a turn of the queue continues the run. Time
 * matters throughout: a test that wants a separate transaction, or wants to record after an undo
 * or a clear, must first advance past the quiet intervals.
 */
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Steps = std::vector<std::string>;

// A parameter-like change of one id between two numbers; merges like a
// parameter change does.
class NumberChange : public UndoableChange
{
public:
    // The step list is kept as a pointer, so it must outlive the change and the history that owns
    // it.
    NumberChange(uint32_t id, int from, int to, Steps& steps) : mId(id), mFrom(from), mTo(to), mSteps(&steps)
    {
        Describe();
    }

    bool Redo() override
    {
        mSteps->push_back("redo " + std::to_string(mId));
        return true;
    }
    bool Undo() override
    {
        mSteps->push_back("undo " + std::to_string(mId));
        return true;
    }
    bool TryMerge(const UndoableChange& newer) override
    {
        // A change of another type gives a null pointer here and is refused, just like a change of
        // another id.
        const auto* change = dynamic_cast<const NumberChange*>(&newer);
        if (change == nullptr || change->mId != mId)
            return false;
        // The start value stays and the end value moves on: 0>1 followed by 1>2 becomes 0>2. The
        // description is rebuilt because transaction names are made from it.
        mTo = change->mTo;
        Describe();
        return true;
    }
    // True once merging has led back to the start: 0>1 merged with 1>0 is 0>0, which leaves
    // nothing to undo.
    bool IsNoOp() const override { return mFrom == mTo; }

private:
    void Describe()
    {
        mDescription = "p" + std::to_string(mId) + " " + std::to_string(mFrom) + ">" + std::to_string(mTo);
    }

    uint32_t mId;
    int mFrom;
    int mTo;
    Steps* mSteps;
};

class CountingUndoListener : public JuceBrenvikLib::IUndoSystem::Listener
{
public:
    void OnUndoSystemChanged() override { ++mCount; }
    int mCount = 0;
};

class UndoSystemTest : public ::testing::Test
{
protected:
    // Nanoseconds in a millisecond, since the clock given to the undo system counts in
    // nanoseconds.
    static constexpr int64_t kMs = 1000000;

    UndoSystemTest()
        : mUndo([this] { return mNow; },
                [this](std::function<void()> task)
                {
                    // A refused task is not kept, and the false answer tells the undo system that
                    // no retry will come.
                    if (!mAcceptPosts)
                        return false;
                    mTasks.push_back(std::move(task));
                    return true;
                })
    {
        mUndo.AddListener(&mListener);
    }

    void Advance(int64_t milliseconds) { mNow += milliseconds * kMs; }
    void Change(uint32_t id, int from, int to)
    {
        mUndo.AddChange(std::make_unique<NumberChange>(id, from, to, mSteps));
    }
    // One turn of the message loop: the tasks queued before it.
    void RunTurn()
    {
        std::deque<std::function<void()>> tasks;
        // The queue is emptied before the tasks run, so a retry posted by a task waits for the
        // next turn. Running mTasks directly would add to the deque during its own iteration, and
        // a step that keeps refusing would never let the turn end.
        tasks.swap(mTasks);
        for (auto& task : tasks)
            task();
    }

    // The times of the last clear and the last applied transaction start at 0, so the clock starts
    // 100 s later, outside both quiet intervals, and a test can record at once.
    int64_t mNow = 100000 * kMs;
    bool mAcceptPosts = true;
    std::deque<std::function<void()>> mTasks;
    Steps mSteps;
    CountingUndoListener mListener;
    // Declared last so that it is built after the clock value, queue and step list that its
    // callbacks and changes use, and destroyed before them.
    UndoSystem mUndo;
};

TEST_F(UndoSystemTest, EmptyHistoryHasOnlyTheInitialState)
{
    // Name index 0 is the state before the first transaction, so names count from 1, while
    // GetTransaction counts from 0.
    EXPECT_EQ(mUndo.GetTransactionName(0), "Initial State");
    EXPECT_EQ(mUndo.GetTransactionName(1), "");
    EXPECT_EQ(mUndo.GetTransactionName(-1), "");
    EXPECT_FALSE(mUndo.CanUndo());
    EXPECT_FALSE(mUndo.CanRedo());
    mUndo.Undo();
    mUndo.Redo();
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(mListener.mCount, 0);
    EXPECT_TRUE(mSteps.empty());
}

TEST_F(UndoSystemTest, ChangesCloseInTimeShareATransaction)
{
    struct Case
    {
        int64_t gapMs;
        int32_t transactions;
        std::string lastName;
    };
    // 119 and 120 ms bracket the merge interval. The comparison is strict: a gap of exactly 120 ms
    // is no longer below it and starts a second transaction.
    for (const Case& c : {Case{50, 1, "p1 0>1 | p2 0>1"}, Case{119, 1, "p1 0>1 | p2 0>1"},
                          Case{120, 2, "p2 0>1"}, Case{200, 2, "p2 0>1"}})
    {
        SCOPED_TRACE(c.gapMs);
        mUndo.Clear();
        // Clearing blocks recording for 3 s; without this wait the changes of the case would be
        // dropped.
        Advance(4000);
        Change(1, 0, 1);
        Advance(c.gapMs);
        Change(2, 0, 1);
        EXPECT_EQ(mUndo.GetNumberOfTransactions(), c.transactions);
        EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), c.transactions);
        EXPECT_EQ(mUndo.GetTransactionName(c.transactions), c.lastName);
    }
}

TEST_F(UndoSystemTest, UndoAndRedoRunTheStepsAndTellTheListeners)
{
    Change(1, 0, 1);
    Change(2, 0, 1);
    // Changes 1 and 2 share a moment and so a transaction; 500 ms later, change 3 gets its own.
    Advance(500);
    Change(3, 0, 1);
    const int notified = mListener.mCount;

    mUndo.Undo();
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1);
    // The quiet time after an applied transaction holds back recording, not further undo steps, so
    // no wait is needed here.
    mUndo.Undo();
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
    EXPECT_FALSE(mUndo.CanUndo());
    mUndo.Redo();
    mUndo.Redo();
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 2);
    EXPECT_FALSE(mUndo.CanRedo());
    EXPECT_FALSE(mUndo.IsBusy());
    // Undo goes from the last change of a transaction to the first, redo in
    // recorded order.
    EXPECT_EQ(mSteps, (Steps{"undo 3", "undo 2", "undo 1", "redo 1", "redo 2", "redo 3"}));
    // One notification for each of the four completed runs, not one for each of the six steps.
    EXPECT_EQ(mListener.mCount, notified + 4);

    mUndo.GoToTransaction(0);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
    mUndo.GoToTransaction(3); // above the history: ignored
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
}

TEST_F(UndoSystemTest, ChangesCausedByTheHistoryOrItsClearingAreNotRecorded)
{
    Change(1, 0, 1);
    Advance(500);
    mUndo.Undo();
    // One millisecond short of the 120 ms quiet time. Had the next change been recorded, it would
    // have replaced the undone transaction and redo would be lost.
    Advance(119);
    Change(2, 0, 1); // a parameter listener answering the undo
    EXPECT_TRUE(mUndo.CanRedo());
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 1);

    mUndo.Clear();
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 0);
    Advance(2999);
    Change(3, 0, 1);
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 0);
    // Completes exactly 3000 ms since the clear, where the strict comparison stops blocking. From
    // here on, disabling the system is what keeps change 4 out.
    Advance(1);
    mUndo.SetEnabled(false);
    Change(4, 0, 1);
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 0);
    EXPECT_FALSE(mUndo.WillStartNewTransaction());
    mUndo.SetEnabled(true);
    EXPECT_TRUE(mUndo.WillStartNewTransaction());
    Change(5, 0, 1);
    EXPECT_EQ(mUndo.GetTransactionName(1), "p5 0>1");
}

TEST_F(UndoSystemTest, RecordingAfterAnUndoDropsTheRedoTail)
{
    Change(1, 0, 1);
    Advance(500);
    Change(2, 0, 1);
    Advance(500);
    mUndo.Undo();
    EXPECT_TRUE(mUndo.CanRedo());
    // Passes the quiet time after the undo, so that change 3 is recorded.
    Advance(500);
    Change(3, 0, 1);
    EXPECT_FALSE(mUndo.CanRedo());
    // The undo left position 1 of 2. Change 3 removes the transaction above that position and
    // takes its place, so the count is 2 again.
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 2);
    EXPECT_EQ(mUndo.GetTransactionName(2), "p3 0>1");
}

TEST_F(UndoSystemTest, AGestureIsOneTransactionWhateverItsPauses)
{
    Change(9, 0, 1);
    mUndo.BeginParameterEdit(1);
    for (int value = 1; value <= 4; ++value)
    {
        // Far longer than the merge interval, so the open gesture is what holds these changes
        // together.
        Advance(1000);
        Change(1, value - 1, value);
    }
    ASSERT_EQ(mUndo.GetNumberOfTransactions(), 2);
    // 0>1, 1>2, 2>3 and 3>4 merge into the single change 0>4.
    ASSERT_EQ(mUndo.GetTransaction(1).mChanges.size(), 1u);
    EXPECT_EQ(mUndo.GetTransactionName(2), "p1 0>4");

    // The end of the gesture counts as its last change: a change right after
    // it belongs to the same action.
    Advance(1000);
    mUndo.EndParameterEdit(1);
    Advance(50);
    // This is 1050 ms after the last value change but 50 ms after the end of the gesture; measured
    // from the former it would start a third transaction.
    Change(2, 0, 1);
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 2);
    EXPECT_EQ(mUndo.GetTransactionName(2), "p1 0>4 | p2 0>1");
}

TEST_F(UndoSystemTest, AGestureBackToItsStartLeavesNothing)
{
    Change(9, 0, 1);
    Advance(500);
    mUndo.BeginParameterEdit(1);
    Change(1, 0, 1);
    Advance(300);
    Change(1, 1, 0);
    // Empty while the edit lasts...
    ASSERT_EQ(mUndo.GetNumberOfTransactions(), 2);
    // The two changes merged to 0>0 and were removed, but the transaction stays because the
    // parameter may still move before the gesture ends.
    EXPECT_EQ(mUndo.GetTransactionName(2), "<Empty Transaction>");
    const int notified = mListener.mCount;
    mUndo.EndParameterEdit(1);
    // ...and gone after it.
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 1);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1);
    EXPECT_EQ(mListener.mCount, notified + 1);
}

TEST_F(UndoSystemTest, AnExplicitTransactionIsNamedAndUndoesInTheOrderAsked)
{
    Change(9, 0, 1);
    Advance(500);
    mUndo.BeginTransaction("X", false);
    EXPECT_TRUE(mUndo.IsTransactionOpen());
    Change(1, 0, 1);
    // An open transaction is not split by time, so change 2 still joins it.
    Advance(1000);
    Change(2, 0, 1);
    // Merging with the next change is ruled out here, so change 3 starts its own transaction
    // although it comes only 50 ms later.
    mUndo.EndTransaction(false);
    Advance(50);
    Change(3, 0, 1);
    ASSERT_EQ(mUndo.GetNumberOfTransactions(), 3);
    EXPECT_EQ(mUndo.GetTransactionName(2), "X");
    EXPECT_EQ(mUndo.GetTransactionName(3), "p3 0>1");

    Advance(500);
    mUndo.Undo();
    mUndo.Undo();
    // The explicit transaction was begun with reverse order off, so 1 is undone before 2.
    EXPECT_EQ(mSteps, (Steps{"undo 3", "undo 1", "undo 2"}));
}

TEST_F(UndoSystemTest, APendingNameNamesTheNextTransactionWhenItFollowsSoon)
{
    Change(9, 0, 1);
    mUndo.SetPendingTransactionName("Regen");
    EXPECT_TRUE(mUndo.HasRecentPendingName());
    Advance(50);
    Change(1, 0, 1); // would merge by time, but the name starts a new transaction
    // The name was used up by the change before; this one joins the transaction it started.
    Change(2, 0, 1);
    ASSERT_EQ(mUndo.GetNumberOfTransactions(), 2);
    EXPECT_EQ(mUndo.GetTransactionName(2), "Regen");
    EXPECT_FALSE(mUndo.HasRecentPendingName());

    mUndo.SetPendingTransactionName("Late");
    // A name exactly 120 ms old has expired, so the next transaction is named after its change.
    Advance(120);
    EXPECT_FALSE(mUndo.HasRecentPendingName());
    Change(3, 0, 1);
    EXPECT_EQ(mUndo.GetTransactionName(3), "p3 0>1");

    // No name is taken while a transaction is open.
    mUndo.OpenTransaction();
    mUndo.SetPendingTransactionName("Ignored");
    EXPECT_FALSE(mUndo.HasRecentPendingName());
    EXPECT_FALSE(mUndo.WillStartNewTransaction());
}

TEST_F(UndoSystemTest, AStepThatCannotCompleteIsRetriedOnLaterTurns)
{
    // One refusal is used by the undo itself and one by the first turn; the second turn completes
    // the step.
    int refusals = 2;
    int undone = 0;
    mUndo.AddLambdaChange([] { return true; },
                          [&]
                          {
                              if (refusals > 0)
                              {
                                  --refusals;
                                  return false;
                              }
                              ++undone;
                              return true;
                          },
                          "waits");
    Advance(500);
    mUndo.Undo();
    EXPECT_TRUE(mUndo.IsBusy());
    mUndo.Undo(); // ignored while busy
    Advance(500);
    Change(1, 0, 1); // dropped while busy
    RunTurn();
    // Had the ignored undo run the step, it would have used the second refusal, and this turn
    // would already have ended the run.
    EXPECT_TRUE(mUndo.IsBusy());
    RunTurn();
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
    EXPECT_EQ(mUndo.GetNumberOfTransactions(), 1);
    EXPECT_TRUE(mTasks.empty());
}

TEST_F(UndoSystemTest, AStepThatNeverCompletesIsGivenUp)
{
    Brenvik::testing::LogCapture log({"internal"});
    bool refuse = true;
    mUndo.AddLambdaChange([] { return true; }, [&] { return !refuse; }, "stuck");
    Advance(500);
    mUndo.Undo();
    int turns = 0;
    // The cap of 1000 turns keeps the test from hanging if the step is not given up.
    while (mUndo.IsBusy() && turns < 1000)
    {
        Advance(100);
        RunTurn();
        ++turns;
    }
    EXPECT_FALSE(mUndo.IsBusy());
    // The first refusal comes with the undo, and each turn is 100 ms later. At turn 50 the step
    // has waited 5000 ms, which is no longer below the retry limit.
    EXPECT_EQ(turns, 50);
    EXPECT_TRUE(mTasks.empty());
    EXPECT_EQ(log.Matching("Undo step given up").size(), 1u);
    // The step stays in the history and is tried again by the next undo.
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1);
    refuse = false;
    mUndo.Undo();
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
}

TEST_F(UndoSystemTest, AMessageLoopThatRefusesTheRetryEndsTheRun)
{
    Brenvik::testing::LogCapture log({"internal"});
    mAcceptPosts = false;
    mUndo.AddLambdaChange([] { return true; }, [] { return false; }, "waits");
    Advance(500);
    mUndo.Undo();
    // A run left busy with no retry queued would block recording and further undo steps from then
    // on.
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(log.Matching("could not be retried").size(), 1u);
}

TEST(UndoSystemDefaultsTest, WithoutAMessageLoopAWaitingStepEndsTheRun)
{
    // Asks for the message manager without creating one, since creating it would remove the very
    // condition under test.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        GTEST_SKIP() << "a message loop exists in this process";
    Brenvik::testing::LogCapture log({"internal"});
    UndoSystem undo;
    undo.AddLambdaChange([] { return true; }, [] { return false; }, "waits");
    // Without a recorded change, undo would run no step and the checks below would say nothing
    // about retries.
    ASSERT_TRUE(undo.CanUndo());
    undo.Undo();
    EXPECT_FALSE(undo.IsBusy());
    EXPECT_EQ(log.Matching("could not be retried").size(), 1u);
}

TEST_F(UndoSystemTest, AThrowingStepEndsTheRunAndIsTriedAgainNextTime)
{
    int failures = 1;
    int undone = 0;
    mUndo.AddLambdaChange([] { return true; },
                          [&]
                          {
                              // The first call sees 1 and throws; the second sees 0 and goes
                              // through.
                              if (failures-- > 0)
                                  throw std::runtime_error("no browser");
                              ++undone;
                              return true;
                          },
                          "throws");
    Advance(500);
    EXPECT_THROW(mUndo.Undo(), std::runtime_error);
    EXPECT_FALSE(mUndo.IsBusy());
    // The position moves when a transaction is completed, so after the exception the same step is
    // still the next to undo.
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 1);
    mUndo.Undo();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(mUndo.GetCurrentTransactionNumber(), 0);
}

TEST_F(UndoSystemTest, AThrowingRetryIsLoggedAndEndsTheRun)
{
    Brenvik::testing::LogCapture log({"internal"});
    int calls = 0;
    mUndo.AddLambdaChange([] { return true; },
                          [&]() -> bool
                          {
                              // The first call asks for a retry, so the exception comes from the
                              // queued task, where no caller of Undo could catch it.
                              if (++calls == 1)
                                  return false;
                              throw std::runtime_error("gone");
                          },
                          "throws later");
    Advance(500);
    mUndo.Undo();
    EXPECT_TRUE(mUndo.IsBusy());
    RunTurn(); // the exception must not reach the message loop
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_EQ(log.Matching("Undo step failed: gone").size(), 1u);
}

TEST_F(UndoSystemTest, AWaitingRetryOutlivesNeitherAClearNorTheUndoSystem)
{
    mUndo.AddLambdaChange([] { return true; }, [] { return false; }, "waits");
    Advance(500);
    mUndo.Undo();
    // The retry is still queued at this point. Clearing voids it, so when it runs below it neither
    // continues the run nor queues another task.
    mUndo.Clear();
    EXPECT_FALSE(mUndo.IsBusy());
    RunTurn(); // nothing left to run
    EXPECT_FALSE(mUndo.IsBusy());
    EXPECT_TRUE(mTasks.empty());

    // Lives outside the block so that the queued retry outlasts the undo system and its clock,
    // both of which are gone when the task is called.
    std::deque<std::function<void()>> tasks;
    {
        int64_t now = 100000 * kMs;
        UndoSystem undo([&] { return now; },
                        [&](std::function<void()> task)
                        {
                            tasks.push_back(std::move(task));
                            return true;
                        });
        undo.AddLambdaChange([] { return true; }, [] { return false; }, "waits");
        now += 500 * kMs;
        undo.Undo();
    }
    ASSERT_EQ(tasks.size(), 1u);
    tasks.front()(); // after the undo system is gone: does nothing
}

TEST_F(UndoSystemTest, UndoOrderOfTheLastOrNextTransactionCanBeChanged)
{
    Change(1, 0, 1);
    Change(2, 0, 1);
    // With no new transaction announced, the order applies to the last recorded one.
    mUndo.SetUndoInReverseOrder(false);
    EXPECT_FALSE(mUndo.GetTransaction(0).mUndoInReverse);

    mUndo.BeginTransaction("Y", true);
    // Overrides the true given to BeginTransaction, and leaves the transaction already in the
    // history as it was.
    mUndo.SetUndoInReverseOrder(false); // for the transaction about to start
    Change(3, 0, 1);
    mUndo.EndTransaction(true);
    ASSERT_EQ(mUndo.GetNumberOfTransactions(), 2);
    EXPECT_FALSE(mUndo.GetTransaction(1).mUndoInReverse);
    EXPECT_FALSE(mUndo.GetTransaction(0).mUndoInReverse);
}

TEST_F(UndoSystemTest, ListenersCanLeaveWhileBeingTold)
{
    struct Leaving : JuceBrenvikLib::IUndoSystem::Listener
    {
        UndoSystem* undo = nullptr;
        int count = 0;
        void OnUndoSystemChanged() override
        {
            ++count;
            // Erasing from the set invalidates iterators to this entry, so the notification round
            // must cope with a listener that removes itself.
            undo->RemoveListener(this);
        }
    } leaving;
    leaving.undo = &mUndo;
    mUndo.AddListener(&leaving);
    // Listeners are kept in a set, so the second add has no effect and a single removal is enough.
    mUndo.AddListener(&leaving);
    Change(1, 0, 1);
    Advance(500);
    Change(2, 0, 1);
    EXPECT_EQ(leaving.count, 1);
    EXPECT_FALSE(mUndo.HasListener(&leaving));
    // The fixture's listener is told of both changes: the other one leaving in the first round
    // does not make it miss its turn.
    EXPECT_EQ(mListener.mCount, 2);
}

} // namespace
} // namespace Brenvik::WrapperLib
