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

PresetPopulationFollower::PresetPopulationFollower(Links links) : mLinks(std::move(links))
{
}

PresetPopulationFollower::~PresetPopulationFollower()
{
    Stop();
}

void PresetPopulationFollower::Stop()
{
    // The population uses the model and tells the timer.
    mPopulation.reset();
    mTimer.reset();
}

void PresetPopulationFollower::FollowOthers(bool busy)
{
    if (mModel == nullptr)
        return;
    std::string value;
    uint64_t timestamp = 0;
    mModel->GetStatus(kUpdateCounterStatus, mLastUpdateCounter, timestamp);
    mModel->GetStatus(kDatabaseUpdateStatus, value, timestamp);
    // Another instance populating shows as "1" until it ends.
    mLastUpdateStatus = busy ? "1" : value;
    StartTimer(kSkippedPopulationPollMs);
}

void PresetPopulationFollower::Populate(PopulationSettings settings, bool asynchronous)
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
    if (!asynchronous)
    {
        mPopulation->Run();
        mPopulation->TakeChanged();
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
        return std::nullopt;
    return mPopulation->GetProgress();
}

void PresetPopulationFollower::CatchUp(bool readsRows)
{
    if (mPopulation != nullptr && !mPopulation->IsFactoryBankIn() &&
        !mPopulation->WaitForFactoryBank(kFactoryBankWait))
        BRENVIK_LOG("database", kLogWarning, "The factory bank is not in the database yet");
    if (!readsRows)
        return;
    if (mPopulation != nullptr)
    {
        // The caller steps through the rows now: only the timer's reads
        // wait their turn.
        mNextRefresh = {};
        Follow();
    }
    if (mLinks.runRequestedRefresh)
        mLinks.runRequestedRefresh();
}

void PresetPopulationFollower::Follow()
{
    // The message thread's timer calls this: nothing may escape into the
    // host's event loop, and the next tick tries again.
    try
    {
        FollowOnce();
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
    const auto changedUnderBrowser = [this]
    {
        if (mLinks.databaseChanged)
            mLinks.databaseChanged();
    };
    const auto showProgress = [this]
    {
        if (mLinks.showProgress)
            mLinks.showProgress(GetProgress());
    };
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
        mPopulation.reset();
        if (mLinks.populationEnded)
            mLinks.populationEnded();
        uint64_t timestamp = 0;
        mModel->GetStatus(kUpdateCounterStatus, mLastUpdateCounter, timestamp);
        mLastUpdateStatus = "0";
        if (mTimer != nullptr)
            mTimer->startTimer(kInstancesPollMs);
        if (changed)
            changedUnderBrowser();
        showProgress();
        return;
    }
    // Another instance's population shows in the status rows.
    std::string status;
    std::string counter;
    uint64_t timestamp = 0;
    if (mModel->GetStatus(kDatabaseUpdateStatus, status, timestamp) != 0 ||
        mModel->GetStatus(kUpdateCounterStatus, counter, timestamp) != 0)
        return;
    const bool changed = counter != mLastUpdateCounter || (mLastUpdateStatus == "1" && status == "0");
    mLastUpdateCounter = counter;
    mLastUpdateStatus = status;
    if (mTimer != nullptr && mTimer->getTimerInterval() != kInstancesPollMs)
        mTimer->startTimer(kInstancesPollMs);
    if (changed)
        changedUnderBrowser();
}

} // namespace Brenvik::JuceBrenvikLib
