#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "wrapperlib/src/core/VST3/Undo/UndoableChange.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::WrapperLib
{

// One entry of the history: the changes of one user action.
struct UndoTransaction
{
    UndoTransaction() = default;
    UndoTransaction(const UndoTransaction&) = delete;
    UndoTransaction& operator=(const UndoTransaction&) = delete;
    // Changes go from the last recorded to the first.
    ~UndoTransaction();

    std::vector<std::unique_ptr<UndoableChange>> mChanges;
    // Changes counted as applied: the size after recording, 0 when undone.
    int32_t mPosition = 0;
    std::string mName;
    // True: undo runs from the last change to the first; false: in recorded
    // order. Redo always runs in recorded order.
    bool mUndoInReverse = true;
};

// The controller's history of user changes, grouped into transactions. It
// keeps out of the history the changes that its own undo and redo steps
// cause: nothing is recorded while a run is busy, for 120 ms after each
// transaction it applies and for 3 s after a clear. Message thread only; a
// step that cannot complete yet is retried on a later turn of the message
// loop.
class UndoSystem : public JuceBrenvikLib::IUndoSystem
{
public:
    // Monotonic time in nanoseconds.
    using Clock = std::function<int64_t()>;
    // Runs a task on a later turn of the message loop; false when it cannot
    // be queued.
    using Poster = std::function<bool(std::function<void()>)>;

    static constexpr float kMergeInterval = 120000000.0f;
    static constexpr float kClearQuietInterval = 3000000000.0f;
    // A step that keeps asking to be retried for this long is given up.
    static constexpr float kRetryLimit = 5000000000.0f;

    // The steady clock and the JUCE message loop.
    UndoSystem();
    UndoSystem(Clock clock, Poster post);
    ~UndoSystem() override;
    UndoSystem(const UndoSystem&) = delete;
    UndoSystem& operator=(const UndoSystem&) = delete;

    // IUndoSystem.
    void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo,
                         const std::string& description) override;
    bool IsEnabled() const override { return mEnabled; }
    void SetEnabled(bool enabled) override { mEnabled = enabled; }
    int32_t GetCurrentTransactionNumber() const override { return mCurrentTransaction; }
    int32_t GetNumberOfTransactions() const override { return static_cast<int32_t>(mTransactions.size()); }
    std::string GetTransactionName(int32_t index) const override;
    void Undo() override;
    bool CanUndo() const override { return mCurrentTransaction > 0; }
    void Redo() override;
    bool CanRedo() const override { return mCurrentTransaction < GetNumberOfTransactions(); }
    bool IsBusy() const override { return mBusy; }
    void Clear() override;
    void GoToTransaction(int32_t index) override;
    void BeginTransaction(const std::string& name, bool undoInReverse) override;
    void EndTransaction(bool allowMergeWithNext) override;
    void SetPendingTransactionName(const std::string& name) override;
    void OpenTransaction() override { mTransactionOpen = true; }
    void TouchLastChange() override { mLastChangeTime = mClock(); }
    bool IsTransactionOpen() const override { return mTransactionOpen; }
    bool HasRecentPendingName() const override;
    bool WillStartNewTransaction() const override;
    void SetUndoInReverseOrder(bool undoInReverse) override;

    // Records a change that has already been made. A change that is merged
    // into an earlier one or dropped (recording blocked) is destroyed here.
    void AddChange(std::unique_ptr<UndoableChange> change);
    // An edit gesture of a parameter: changes between the first begin and the
    // last end join one transaction, however long the pauses.
    void BeginParameterEdit(uint32_t id);
    void EndParameterEdit(uint32_t id);
    // Runs or continues the move to the target transaction. An exception from
    // a step ends the run (the system is no longer busy) and is passed on.
    void UpdateCurrentTransactionNumber();
    // Drops the transactions whose changes all merged back to nothing, once
    // no parameter is under edit.
    void RemoveEmptyTransactions();
    // Every recorded change, oldest first. When visit answers true for one
    // (it changed what the history shows), the listeners are told once.
    void ForEachChange(const std::function<bool(UndoableChange&)>& visit);

    // Listeners are not owned; adding one twice or removing an absent one has
    // no effect.
    void AddListener(Listener* listener) { mListeners.insert(listener); }
    void RemoveListener(Listener* listener) { mListeners.erase(listener); }
    bool HasListener(Listener* listener) const { return mListeners.count(listener) != 0; }

    // For the history view and tests: the transaction at index (0-based).
    const UndoTransaction& GetTransaction(int32_t index) const
    {
        return *mTransactions.at(static_cast<size_t>(index));
    }

private:
    bool IsBelow(int64_t now, int64_t then, float interval) const
    {
        return static_cast<float>(now - then) < interval;
    }
    // The four conditions under which an offered change is dropped.
    bool IsRecordingBlocked(int64_t now) const;
    void AddOrMergeChange(UndoTransaction& transaction, std::unique_ptr<UndoableChange>& change);
    void DestroyTransactionsFrom(size_t first);
    void NotifyListeners();
    // Positions the transactions a preset change makes needless to run.
    void ApplyPresetShortcut();
    // Returns false when the run had to be deferred.
    bool RunSteps();
    // Ends the run: not busy any more, listeners told.
    void FinishRun();
    // Retries the run on a later turn, or gives up a step that has failed for
    // too long.
    void Defer(int64_t now);

    Clock mClock;
    Poster mPost;
    // Voids the continuations of a run that was abandoned or cleared, and of
    // an undo system that is gone.
    std::shared_ptr<uint64_t> mRunToken;

    std::set<Listener*> mListeners;
    int32_t mCurrentTransaction = 0;
    int32_t mTargetTransaction = 0;
    std::vector<std::unique_ptr<UndoTransaction>> mTransactions;
    bool mBusy = false;
    bool mTransactionOpen = false;
    bool mNextTransactionReverse = true;
    bool mForceNewTransaction = false;
    bool mEnabled = true;
    std::string mNextTransactionName;
    std::set<uint32_t> mParametersUnderEdit;
    bool mGestureStarted = false;
    int64_t mLastChangeTime = 0;
    int64_t mLastApplyTime = 0;
    std::string mPendingName;
    bool mHasPendingName = false;
    int64_t mPendingNameTime = 0;
    int64_t mLastClearTime = 0;

    // The preset shortcut applies once, when a run starts; a continuation
    // must not run an already applied preset load again.
    bool mShortcutPending = false;
    // When the step now being retried first asked to wait; -1 when none.
    int64_t mDeferredSince = -1;
};

} // namespace Brenvik::WrapperLib
