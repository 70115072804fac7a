#include "jucebrenviklib/src/core/PresetBrowser/PresetPopulationFollower.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetBrowserModel.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// While the own population runs (the list grows as it goes), and
// afterwards for other instances.
constexpr int32_t kPopulationPollMs = 250;
constexpr int32_t kSkippedPopulationPollMs = 500;
constexpr int32_t kInstancesPollMs = 5000;
// A write of the file is looked at this long after it was told: the
// commit it belongs to is whole by then.
constexpr int32_t kWrittenSettleMs = 100;
// The installed presets are a few dozen files: a road that lists presets
// right at a start waits this long at most for them.
constexpr std::chrono::milliseconds kFactoryBankWait{2000};

} // namespace

// Its ticks, and at once when the population tells that the factory bank
// is in.
class PresetPopulationFollower::Timer : public juce::Timer, public juce::AsyncUpdater
{
public:
    explicit Timer(PresetPopulationFollower& owner) : mOwner(owner) {}
    void timerCallback() override { mOwner.Follow(); }
    void handleAsyncUpdate() override { mOwner.Follow(); }

private:
    PresetPopulationFollower& mOwner;
};

// Looks at what was written once the write's commit is whole, and again
// when a paced refresh is due.
class PresetPopulationFollower::SettleTimer : public juce::Timer
{
public:
    explicit SettleTimer(PresetPopulationFollower& owner) : mOwner(owner) {}
    void timerCallback() override
    {
        stopTimer();
        mOwner.Guarded(&PresetPopulationFollower::FollowWrites);
    }

private:
    PresetPopulationFollower& mOwner;
};

PresetPopulationFollower::PresetPopulationFollower(IPopulationTargets& targets) : mTargets(targets)
{
}

PresetPopulationFollower::~PresetPopulationFollower()
{
    Stop();
}

void PresetPopulationFollower::Stop()
{
    // The population uses the model and tells the timer, and so does the
    // watch.
    mPopulation.reset();
    mWatch.reset();
    mSettleTimer.reset();
    if (mModel != nullptr && mModel->GetDatabase() != nullptr)
        mModel->GetDatabase()->SetBusyMissListener({});
    // The model may go now: nothing follows it any more.
    mModel = nullptr;
    mTimer.reset();
}

void PresetPopulationFollower::Watch(PresetBrowserModel* model)
{
    mModel = model;
    Database* database = model != nullptr ? model->GetDatabase() : nullptr;
    if (database == nullptr)
        return;
    if (mTimer == nullptr)
        mTimer = std::make_unique<Timer>(*this);
    // Told on the thread of the statement: the timer's update follows on
    // the message thread.
    Timer* timer = mTimer.get();
    database->SetBusyMissListener([timer] { timer->triggerAsyncUpdate(); });
    if (mSettleTimer == nullptr)
        mSettleTimer = std::make_unique<SettleTimer>(*this);
    mWatch = std::make_unique<DatabaseFileWatch>(database->GetPath(), [this] { OnDatabaseWritten(); });
    mSeenStamp = database->GetChangeStamp();
}

void PresetPopulationFollower::OnDatabaseWritten()
{
    // The own population's writes are followed by its own ticks; the watch
    // is set again once it ended.
    if (mPopulation == nullptr && mSettleTimer != nullptr && !mSettleTimer->isTimerRunning())
        mSettleTimer->startTimer(kWrittenSettleMs);
}

bool PresetPopulationFollower::TakeOthersCommits()
{
    Database* database = mModel != nullptr ? mModel->GetDatabase() : nullptr;
    const std::optional<Database::ChangeStamp> stamp =
        database != nullptr ? database->GetChangeStamp() : std::nullopt;
    if (!stamp)
        return false;
    const bool committed = mSeenStamp && (stamp->dataVersion != mSeenStamp->dataVersion ||
                                          stamp->connection != mSeenStamp->connection);
    mSeenStamp = stamp;
    return committed;
}

bool PresetPopulationFollower::IsWaitingForDatabase() const
{
    return mCatchUpWanted || (mPopulation != nullptr && mPopulation->GetProgress().waiting);
}

void PresetPopulationFollower::FollowOthers(bool busy)
{
    if (mModel == nullptr)
        return;
    std::string value;
    uint64_t timestamp = 0;
    mModel->GetStatus(kUpdateCounterStatus, mLastUpdateCounter, timestamp);
    mModel->GetStatus(kDatabaseUpdateStatus, value, timestamp);
    TakeOthersCommits();
    // Another instance populating shows as "1" until it ends.
    mLastUpdateStatus = busy ? "1" : value;
    StartTimer(kSkippedPopulationPollMs);
}

void PresetPopulationFollower::Populate(PopulationSettings settings, bool asynchronous, RunningMark mark)
{
    if (mModel == nullptr)
        return;
    settings.factoryBankIn = [this]
    {
        if (mTimer != nullptr)
            mTimer->triggerAsyncUpdate();
    };
    // Made before the population can tell it anything.
    if (mTimer == nullptr)
        mTimer = std::make_unique<Timer>(*this);
    mPopulation = std::make_unique<DatabasePopulation>(*mModel, std::move(settings));
    mPopulation->SetDatabaseExisted(mDatabaseExisted);
    mPopulation->KeepRunningMark(std::move(mark));
    if (!asynchronous)
    {
        mPopulation->Run();
        mPopulation->TakeChanged();
        mWriteFailure = mPopulation->GetWriteFailure();
        mPopulation.reset();
        return;
    }
    mPopulation->Start();
    StartTimer(kPopulationPollMs);
}

void PresetPopulationFollower::StartTimer(int32_t intervalMs)
{
    if (mTimer == nullptr)
        mTimer = std::make_unique<Timer>(*this);
    mTimer->startTimer(intervalMs);
}

void PresetPopulationFollower::SetDatabaseExisted(bool existed)
{
    mDatabaseExisted = existed;
    if (mPopulation != nullptr)
        mPopulation->SetDatabaseExisted(existed);
}

void PresetPopulationFollower::Wait()
{
    if (mPopulation != nullptr)
        mPopulation->Wait();
    Follow();
}

std::optional<DatabasePopulation::Progress> PresetPopulationFollower::GetProgress() const
{
    if (!IsRunning())
    {
        if (mCatchUpWanted)
            return DatabasePopulation::Progress{0, 0, true};
        return std::nullopt;
    }
    return mPopulation->GetProgress();
}

void PresetPopulationFollower::CatchUpIfWanted()
{
    if (!mCatchUpWanted || mPopulation != nullptr)
        return;
    // Another instance's population brings the same files in; this one
    // follows it first.
    if (mLastUpdateStatus == "1")
        return;
    mCatchUpWanted = false;
    Populate(mTargets.MakePopulationSettings(), /*asynchronous=*/true);
}

void PresetPopulationFollower::CatchUp(bool readsRows)
{
    // A population waiting for a database another program holds has no
    // factory bank to wait for: the caller reads what is there.
    if (mPopulation != nullptr && !mPopulation->IsFactoryBankIn() &&
        !mPopulation->WaitForFactoryBank(kFactoryBankWait) && !mPopulation->GetProgress().waiting)
        BRENVIK_LOG("database", kLogWarning, "The factory bank is not in the database yet");
    if (!readsRows)
        return;
    if (mPopulation == nullptr && TakeOthersCommits())
        mRefreshPending = true;
    // The caller steps through the rows now: only the timer's reads wait
    // their turn.
    if (mPopulation != nullptr || mRefreshPending)
    {
        mNextRefresh = {};
        Follow();
    }
    mTargets.RunRequestedRefresh();
}

void PresetPopulationFollower::Follow()
{
    Guarded(&PresetPopulationFollower::FollowOnce);
}

void PresetPopulationFollower::Guarded(void (PresetPopulationFollower::*step)())
{
    // The message thread's timers call this: nothing may escape into the
    // host's event loop, and the next tick tries again.
    try
    {
        (this->*step)();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("database", kLogError,
                    "Exception caught in PresetBrowserController::timerCallback: ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("database", kLogError,
                    "Unknown Exception caught in PresetBrowserController::timerCallback");
    }
}

void PresetPopulationFollower::FollowOnce()
{
    if (mModel == nullptr)
        return;
    // A population still waiting for the file reads what was missed once
    // it is free; one already scanning may have passed it.
    if (Database* database = mModel->GetDatabase();
        database != nullptr && database->TakeBusyMiss() &&
        !(mPopulation != nullptr && mPopulation->GetProgress().waiting))
        mCatchUpWanted = true;
    const auto changedUnderBrowser = [this] { mTargets.OnDatabaseChanged(); };
    const auto showProgress = [this] { mTargets.ShowPopulationProgress(GetProgress()); };
    if (mPopulation != nullptr)
    {
        std::string error;
        if (!mPopulation->HasEnded(&error))
        {
            // What is already in shows while the rest comes, read again at
            // most a fifth of the time: a large library's refresh must hold
            // neither the message thread nor, with its reads, the scan's
            // writes.
            mRefreshPending = mPopulation->TakeChanged() || mRefreshPending;
            const auto begin = std::chrono::steady_clock::now();
            if (mRefreshPending && begin >= mNextRefresh)
            {
                mRefreshPending = false;
                changedUnderBrowser();
                const auto took = std::chrono::steady_clock::now() - begin;
                mNextRefresh = begin + std::max<std::chrono::steady_clock::duration>(
                                           std::chrono::milliseconds(kPopulationPollMs), 5 * took);
            }
            showProgress();
            return;
        }
        if (!error.empty())
            BRENVIK_LOG("database", kLogError,
                        "Exception caught in PresetBrowserController::timerCallback: ", error);
        const bool changed = mPopulation->TakeChanged() || std::exchange(mRefreshPending, false);
        mWriteFailure = mPopulation->GetWriteFailure();
        mPopulation.reset();
        mTargets.OnPopulationEnded();
        uint64_t timestamp = 0;
        mModel->GetStatus(kUpdateCounterStatus, mLastUpdateCounter, timestamp);
        mLastUpdateStatus = "0";
        // What the population committed is read below; others' commits
        // from now on are told by the watch.
        TakeOthersCommits();
        if (mWatch != nullptr)
            mWatch->Rearm();
        if (mTimer != nullptr)
            mTimer->startTimer(mCatchUpWanted ? kSkippedPopulationPollMs : kInstancesPollMs);
        if (changed)
            changedUnderBrowser();
        CatchUpIfWanted();
        showProgress();
        return;
    }
    // The store's download ends in rows of its own: the look waits for
    // it, the commits meanwhile are told then.
    if (mTargets.IsStoreOperationRunning())
        return;
    // Set again before the look, so that a commit after it is told.
    if (mWatch != nullptr)
        mWatch->Rearm();
    // Another connection's commit (another instance's save, deletion or
    // rename, this one's tasks'), and another instance's population, which
    // shows in the status rows.
    const bool pending = std::exchange(mRefreshPending, false);
    bool changed = TakeOthersCommits() || pending;
    std::string status;
    std::string counter;
    uint64_t statusTime = 0;
    uint64_t timestamp = 0;
    const bool read = mModel->GetStatus(kDatabaseUpdateStatus, status, statusTime) == 0 &&
                      mModel->GetStatus(kUpdateCounterStatus, counter, timestamp) == 0;
    const int32_t interval = mCatchUpWanted ? kSkippedPopulationPollMs : kInstancesPollMs;
    if (mTimer != nullptr && mTimer->getTimerInterval() != interval)
        mTimer->startTimer(interval);
    bool unfinished = false;
    if (read)
    {
        changed = changed || counter != mLastUpdateCounter || (mLastUpdateStatus == "1" && status == "0");
        // Another instance's population that was stopped ("0" of time 0)
        // left part of the library unread: this one reads it.
        unfinished = mLastUpdateStatus == "1" && status == "0" && statusTime == 0;
        mLastUpdateCounter = counter;
        // A "1" left by an instance that stopped while populating is no
        // population.
        const uint64_t now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                                       std::chrono::system_clock::now().time_since_epoch())
                                                       .count());
        const uint64_t age = now > statusTime ? now - statusTime : statusTime - now;
        mLastUpdateStatus = status == "1" && age > kStalePopulationSeconds ? "0" : status;
    }
    if (changed)
        changedUnderBrowser();
    if (unfinished)
    {
        // Through the status rows, so that of the instances that followed
        // it one populates.
        RunningMark mark;
        const PopulationStart start = DecidePopulation(*mModel, &mark);
        if (start == PopulationStart::kPopulate)
        {
            Populate(mTargets.MakePopulationSettings(), /*asynchronous=*/true, std::move(mark));
            return;
        }
        // Another took it, or the file records none: asked once.
        mLastUpdateStatus = start == PopulationStart::kSkipBusy ? "1" : "0";
    }
    const bool waited = mShowingWait;
    CatchUpIfWanted();
    mShowingWait = IsWaitingForDatabase();
    if (waited || mShowingWait)
        showProgress();
}

void PresetPopulationFollower::FollowWrites()
{
    if (mModel == nullptr || mPopulation != nullptr || mTargets.IsStoreOperationRunning())
        return;
    if (mWatch != nullptr)
        mWatch->Rearm();
    mRefreshPending = TakeOthersCommits() || mRefreshPending;
    if (!mRefreshPending)
        return;
    // Others' commits show at once, then at most a fifth of the time while
    // they go on: another instance's scan of a large library holds neither
    // this message thread nor, with the reads, its own writes.
    const auto begin = std::chrono::steady_clock::now();
    if (begin < mNextRefresh)
    {
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(mNextRefresh - begin);
        mSettleTimer->startTimer(static_cast<int32_t>(wait.count()));
        return;
    }
    mRefreshPending = false;
    mTargets.OnDatabaseChanged();
    mNextRefresh = begin + 5 * (std::chrono::steady_clock::now() - begin);
}

} // namespace Brenvik::JuceBrenvikLib
