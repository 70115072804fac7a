#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "jucebrenviklib/src/core/PresetBrowser/DatabaseFileWatch.h"
#include "jucebrenviklib/src/core/PresetBrowser/IPopulationTargets.h"
#include "jucebrenviklib/src/model/PresetDatabase/Database.h"
#include "jucebrenviklib/src/model/PresetDatabase/PresetDatabasePopulation.h"

namespace Brenvik::JuceBrenvikLib
{

class PresetBrowserModel;

// The population that brings the database in step with the preset folders,
// followed on the message thread: how far it is, its end, and afterwards
// what other instances (and this one's tasks) commit, as the database file
// tells it when written and the status rows show it.
class PresetPopulationFollower
{
public:
    // targets is told what the population does; it outlives the follower.
    explicit PresetPopulationFollower(IPopulationTargets& targets);
    // Stops.
    ~PresetPopulationFollower();
    PresetPopulationFollower(const PresetPopulationFollower&) = delete;
    PresetPopulationFollower& operator=(const PresetPopulationFollower&) = delete;

    // The browser's model once its database is open; null before. What its
    // database could not write because another program held the file is
    // written by a population once the file is free.
    void Watch(PresetBrowserModel* model);
    // Another instance populates, or none needs to: its changes are
    // followed in the watched model's status rows (busy: it is populating
    // now).
    void FollowOthers(bool busy);
    // Populates the watched model: on a thread of its own when
    // asynchronous, else before the call returns (the caller then reads
    // what changed).
    void Populate(PopulationSettings settings, bool asynchronous, RunningMark mark = nullptr);
    // Stops the population and waits for it, then the timer; the model may
    // go afterwards.
    void Stop();

    // A population was started and has not been followed to its end.
    bool HasPopulation() const { return mPopulation != nullptr; }
    bool IsRunning() const { return mPopulation != nullptr && mPopulation->IsRunning(); }
    // Blocks until a started population has ended, and follows it.
    void Wait();
    // How far this instance's population is; nothing while none runs and
    // none waits to.
    std::optional<DatabasePopulation::Progress> GetProgress() const;
    // A statement found the database held by another program: a population
    // is waiting for it, or will as soon as no other instance populates.
    bool IsWaitingForDatabase() const;
    // Another instance is populating the database: what is on disk is
    // listed as it reads it.
    bool IsOtherInstancePopulating() const { return mPopulation == nullptr && mLastUpdateStatus == "1"; }
    // Roads that list or step through presets call it first: in a start's
    // first moments it waits (briefly) for the factory bank to be in; with
    // readsRows the rows also take what the population or another instance
    // committed and what a requested refresh waits for.
    void CatchUp(bool readsRows);
    // Follows the population and other instances' changes; the timer calls
    // it. Nothing escapes it.
    void Follow();

    bool DatabaseExisted() const { return mDatabaseExisted; }
    // SQLite's code of the first write this instance's running or last
    // population could not commit (its disk full, say): what it found is
    // then not all listed. 0 when none failed.
    int32_t GetWriteFailure() const
    {
        return mPopulation != nullptr && mPopulation->GetWriteFailure() != 0 ? mPopulation->GetWriteFailure()
                                                                             : mWriteFailure;
    }
    // Also told to a population already running: the plug-in knows it only
    // once the browser exists.
    void SetDatabaseExisted(bool existed);

private:
    class Timer;
    class SettleTimer;
    void StartTimer(int32_t intervalMs);
    void Guarded(void (PresetPopulationFollower::*step)());
    void FollowOnce();
    void CatchUpIfWanted();
    // Whether another connection committed since the last look.
    bool TakeOthersCommits();
    // The watch told a write of the file: it is looked at once whole.
    void OnDatabaseWritten();
    void FollowWrites();

    IPopulationTargets& mTargets;
    PresetBrowserModel* mModel = nullptr;
    std::unique_ptr<DatabasePopulation> mPopulation;
    std::unique_ptr<Timer> mTimer;
    std::unique_ptr<SettleTimer> mSettleTimer;
    std::unique_ptr<DatabaseFileWatch> mWatch;
    bool mDatabaseExisted = false;
    int32_t mWriteFailure = 0;
    // A write found the file held: a population brings the rows in step
    // once the file is free.
    bool mCatchUpWanted = false;
    bool mShowingWait = false;
    // Committed rows the lists have not read yet (this instance's
    // population's, or others'), and when they may next be read.
    bool mRefreshPending = false;
    std::chrono::steady_clock::time_point mNextRefresh;
    // The file's change stamp last seen on this connection.
    std::optional<Database::ChangeStamp> mSeenStamp;
    // The status rows last seen, to notice another instance's changes.
    std::string mLastUpdateStatus = "0";
    std::string mLastUpdateCounter = "0";
};

} // namespace Brenvik::JuceBrenvikLib
