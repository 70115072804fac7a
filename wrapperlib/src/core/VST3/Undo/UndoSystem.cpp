/*
 * Keeps the undo history as a list of transactions and moves through it by running the changes of
 * each one. Recording decides by time, open transactions and parameter gestures whether a change
 * joins the newest transaction or starts a new one and discards what could be redone.
 * GoToTransaction starts a run, which first looks for a preset load that makes other steps
 * needless and then runs the rest one by one. A step that returns false is retried later through
 * the poster, and the history stays busy until then. The run token ties each retry to its run and
 * to the life of the system.
 */
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/VST3/Undo/PresetUndoableChange.h"

namespace Brenvik::WrapperLib
{

namespace
{

int64_t SteadyNow()
{
    // A steady clock never goes back, so the intervals are not upset when the system time is
    // changed.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool PostToMessageThread(std::function<void()> task)
{
    // Returns false when the message could not be posted, which Defer treats as the end of the
    // run.
    return juce::MessageManager::callAsync(std::move(task));
}

bool IsPresetChange(const UndoableChange& change)
{
    return dynamic_cast<const PresetUndoableChange*>(&change) != nullptr;
}

} // namespace

UndoTransaction::~UndoTransaction()
{
    // Destroys the newest change first, an order that the vector's own destructor does not
    // promise.
    while (!mChanges.empty())
        mChanges.pop_back();
}

UndoSystem::UndoSystem() : UndoSystem(SteadyNow, PostToMessageThread)
{
}

UndoSystem::UndoSystem(Clock clock, Poster post)
    : mClock(std::move(clock)), mPost(std::move(post)), mRunToken(std::make_shared<uint64_t>(0))
{
}

UndoSystem::~UndoSystem()
{
    DestroyTransactionsFrom(0);
}

void UndoSystem::AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo,
                                 const std::string& description)
{
    AddChange(std::make_unique<LambdaUndoableChange>(std::move(redo), std::move(undo), description));
}

std::string UndoSystem::GetTransactionName(int32_t index) const
{
    // Index 0 is the state before any change, so transaction n is stored at n - 1.
    if (index == 0)
        return "Initial State";
    if (index < 0 || index > GetNumberOfTransactions())
        return {};
    const UndoTransaction& transaction = *mTransactions[static_cast<size_t>(index - 1)];
    if (!transaction.mName.empty())
        return transaction.mName;
    if (transaction.mChanges.empty())
        return "<Empty Transaction>";
    // Unnamed transactions join the texts of their changes: "a" and "b" read "a | b".
    std::string name;
    for (const std::unique_ptr<UndoableChange>& change : transaction.mChanges)
    {
        if (!name.empty())
            name += " | ";
        name += change->GetDescription();
    }
    return name;
}

void UndoSystem::Undo()
{
    if (CanUndo())
        GoToTransaction(mCurrentTransaction - 1);
}

void UndoSystem::Redo()
{
    if (CanRedo())
        GoToTransaction(mCurrentTransaction + 1);
}

void UndoSystem::Clear()
{
    // Busy while the changes are destroyed, so anything their destructors set off is not recorded.
    mBusy = true;
    DestroyTransactionsFrom(0);
    mCurrentTransaction = 0;
    // Starts the quiet interval in which IsRecordingBlocked turns new changes away.
    mLastClearTime = mClock();
    // A run waiting for a retry has nothing left to run.
    ++*mRunToken;
    mShortcutPending = false;
    mDeferredSince = -1;
    mBusy = false;
    NotifyListeners();
}

void UndoSystem::GoToTransaction(int32_t index)
{
    // A request made while a run is active or waiting is dropped, not queued. This also covers a
    // step that itself asks for an undo.
    if (index < 0 || index > GetNumberOfTransactions() || mBusy)
        return;
    mTargetTransaction = index;
    mBusy = true;
    // A new number for each run makes retries that belong to an earlier one do nothing.
    ++*mRunToken;
    mShortcutPending = true;
    mDeferredSince = -1;
    // May return with the history still busy, when a step has to wait.
    UpdateCurrentTransactionNumber();
}

void UndoSystem::BeginTransaction(const std::string& name, bool undoInReverse)
{
    // Only flags are set here. The transaction is created by the first change that arrives, so a
    // pair of begin and end without changes leaves no entry.
    mTransactionOpen = true;
    mForceNewTransaction = true;
    mNextTransactionReverse = undoInReverse;
    mNextTransactionName = name;
    mHasPendingName = false;
}

void UndoSystem::EndTransaction(bool allowMergeWithNext)
{
    mTransactionOpen = false;
    // When merging is allowed, the next change can still join, but only under the usual time and
    // gesture rules.
    mForceNewTransaction = !allowMergeWithNext;
    mNextTransactionName.clear();
}

void UndoSystem::SetPendingTransactionName(const std::string& name)
{
    // The name of an open transaction takes precedence.
    if (mTransactionOpen)
        return;
    mPendingName = name;
    mPendingNameTime = mClock();
    mHasPendingName = true;
}

bool UndoSystem::HasRecentPendingName() const
{
    return mHasPendingName && IsBelow(mClock(), mPendingNameTime, kMergeInterval);
}

bool UndoSystem::IsRecordingBlocked(int64_t now) const
{
    // Undoing moves parameters, and those moves can come back as new changes. They are turned away
    // during the run and for the merge interval after the last applied step.
    return mBusy || IsBelow(now, mLastApplyTime, kMergeInterval) || !mEnabled ||
           IsBelow(now, mLastClearTime, kClearQuietInterval);
}

bool UndoSystem::WillStartNewTransaction() const
{
    const int64_t now = mClock();
    if (IsRecordingBlocked(now))
        return false;
    if (!CanUndo() || CanRedo() || mForceNewTransaction)
        return true;
    if (mTransactionOpen)
        return false;
    // After the interval, a change still joins a running gesture, provided the gesture has already
    // recorded its first change.
    return !IsBelow(now, mLastChangeTime, kMergeInterval) &&
           (mParametersUnderEdit.empty() || mGestureStarted);
}

void UndoSystem::SetUndoInReverseOrder(bool undoInReverse)
{
    if (IsRecordingBlocked(mClock()))
        return;
    // If the next change must open a transaction, the order is kept for that one; otherwise it
    // applies to the newest one at once.
    if (mForceNewTransaction)
        mNextTransactionReverse = undoInReverse;
    else if (!mTransactions.empty())
        mTransactions.back()->mUndoInReverse = undoInReverse;
}

void UndoSystem::AddChange(std::unique_ptr<UndoableChange> change)
{
    if (change == nullptr)
        return;
    const int64_t now = mClock();
    // The change is destroyed unrecorded, and the time of the last change stays as it was.
    if (IsRecordingBlocked(now))
        return;
    // Has to be computed before the time is overwritten, or the gap would be 0 and each change
    // would join.
    const int64_t sinceLast = now - mLastChangeTime;
    mLastChangeTime = now;

    // A recent name marks a new user action, so it forces a new transaction even in quick
    // succession.
    if (mHasPendingName && IsBelow(now, mPendingNameTime, kMergeInterval))
    {
        mForceNewTransaction = true;
        mNextTransactionName = mPendingName;
    }
    // Used for one change at most; a name that is too old is dropped here.
    mHasPendingName = false;

    // A gesture in progress (its first change already recorded), an open
    // transaction or a quick succession all belong to the same user action.
    const bool joins = CanUndo() && !CanRedo() && !mForceNewTransaction &&
                       (mTransactionOpen || static_cast<float>(sinceLast) < kMergeInterval ||
                        (!mParametersUnderEdit.empty() && !mGestureStarted));
    if (joins)
    {
        AddOrMergeChange(*mTransactions[static_cast<size_t>(mCurrentTransaction - 1)], change);
    }
    else
    {
        // Recording after an undo gives up the redo side: at transaction 2 of 4, numbers 3 and 4
        // are destroyed.
        DestroyTransactionsFrom(static_cast<size_t>(mCurrentTransaction));
        auto transaction = std::make_unique<UndoTransaction>();
        transaction->mName = mNextTransactionName;
        if (mTransactionOpen)
            transaction->mUndoInReverse = mNextTransactionReverse;
        AddOrMergeChange(*transaction, change);
        mTransactions.push_back(std::move(transaction));
        mCurrentTransaction = GetNumberOfTransactions();
        mForceNewTransaction = false;
        mNextTransactionName.clear();
    }

    // The gesture now has its first change, so the later ones join it however slowly they come.
    mGestureStarted = false;
    RemoveEmptyTransactions();
    NotifyListeners();
}

void UndoSystem::AddOrMergeChange(UndoTransaction& transaction, std::unique_ptr<UndoableChange>& change)
{
    std::vector<std::unique_ptr<UndoableChange>>& changes = transaction.mChanges;
    // Goes from the newest change to the oldest, and the first one that accepts the merge ends the
    // search.
    for (size_t k = changes.size(); k-- > 0;)
    {
        if (!changes[k]->TryMerge(*change))
            continue;
        // A value moved back to its start leaves nothing to undo. The transaction may end up
        // empty, which RemoveEmptyTransactions handles.
        if (changes[k]->IsNoOp())
            changes.erase(changes.begin() + static_cast<std::ptrdiff_t>(k));
        // The position counts the applied changes, and a transaction being recorded is fully
        // applied.
        transaction.mPosition = static_cast<int32_t>(changes.size());
        return;
    }
    changes.push_back(std::move(change));
    transaction.mPosition = static_cast<int32_t>(changes.size());
}

void UndoSystem::BeginParameterEdit(uint32_t id)
{
    // Only the first parameter starts a gesture. Others touched while it is held belong to it.
    if (mParametersUnderEdit.empty())
        mGestureStarted = true;
    mParametersUnderEdit.insert(id);
}

void UndoSystem::EndParameterEdit(uint32_t id)
{
    mParametersUnderEdit.erase(id);
    // If the gesture recorded something, the merge interval counts from the release and not from
    // the last move.
    if (!mGestureStarted)
        mLastChangeTime = mClock();
    RemoveEmptyTransactions();
}

void UndoSystem::RemoveEmptyTransactions()
{
    // During a gesture an emptied transaction is kept, so that a knob passing through its start
    // value goes on recording into the same one.
    if (!mParametersUnderEdit.empty())
        return;
    // Removing an entry below the current number shifts that number. With a, an empty one and b at
    // current 2, one entry goes and current becomes 1, still just after a.
    int32_t removedBelowCurrent = 0;
    size_t kept = 0;
    for (size_t k = 0; k < mTransactions.size(); ++k)
    {
        if (mTransactions[k]->mChanges.empty())
        {
            if (static_cast<int32_t>(k) < mCurrentTransaction)
                ++removedBelowCurrent;
            continue;
        }
        if (kept != k)
            mTransactions[kept] = std::move(mTransactions[k]);
        ++kept;
    }
    if (kept == mTransactions.size())
        return;
    // The kept entries were moved to the front in order, so only leftovers are cut off.
    DestroyTransactionsFrom(kept);
    mCurrentTransaction -= removedBelowCurrent;
    NotifyListeners();
}

void UndoSystem::DestroyTransactionsFrom(size_t first)
{
    while (mTransactions.size() > first)
        mTransactions.pop_back();
}

void UndoSystem::ForEachChange(const std::function<bool(UndoableChange&)>& visit)
{
    // The visitor is called before the flag is tested, so it reaches each change even after one
    // has reported true. It must not add or remove changes, since the lists are being walked.
    bool changed = false;
    for (const std::unique_ptr<UndoTransaction>& transaction : mTransactions)
        for (const std::unique_ptr<UndoableChange>& change : transaction->mChanges)
            changed = visit(*change) || changed;
    if (changed)
        NotifyListeners();
}

void UndoSystem::NotifyListeners()
{
    // A listener may remove itself or another one while being told.
    const std::vector<Listener*> listeners(mListeners.begin(), mListeners.end());
    // Walks a copy and checks the live set before each call, so a listener removed by an earlier
    // one is not called.
    for (Listener* listener : listeners)
    {
        if (mListeners.count(listener) != 0)
            listener->OnUndoSystemChanged();
    }
}

void UndoSystem::UpdateCurrentTransactionNumber()
{
    try
    {
        if (mShortcutPending)
        {
            // Reset before the search, so a retry does not apply the shortcut again and load the
            // preset a second time.
            mShortcutPending = false;
            ApplyPresetShortcut();
        }
        // On false the run is waiting, was given up or was cleared, and whoever ended it has
        // already settled the busy flag.
        if (RunSteps())
            FinishRun();
    }
    catch (...)
    {
        // A failed step ends the run where it stopped; the next undo or redo
        // tries that step again.
        ++*mRunToken;
        mTargetTransaction = mCurrentTransaction;
        // Busy is released before the exception goes on, or the history would refuse every later
        // request.
        FinishRun();
        throw;
    }
}

void UndoSystem::ApplyPresetShortcut()
{
    const int32_t current = std::clamp(mCurrentTransaction, 0, GetNumberOfTransactions());
    const int32_t target = std::clamp(mTargetTransaction, 0, GetNumberOfTransactions());
    if (target < current)
    {
        // Starts next to the target, so the first load found is the earliest one, the last that
        // undo would reach.
        for (int32_t n = target; n < current; ++n)
        {
            UndoTransaction& transaction = *mTransactions[static_cast<size_t>(n)];
            const auto& changes = transaction.mChanges;
            const auto size = static_cast<int32_t>(changes.size());
            int32_t position = -1;
            if (transaction.mUndoInReverse)
            {
                // In reverse order the lowest index is undone last, so the earliest load counts.
                // With a load at index 1 of 3, position 2 makes RunSteps start at 1 and go on to
                // 0.
                for (int32_t k = 0; k < size && position < 0; ++k)
                {
                    if (IsPresetChange(*changes[static_cast<size_t>(k)]))
                        position = k + 1;
                }
            }
            else
            {
                // In forward order the highest index is undone last. With a load at index 1 of 3,
                // position 3 - 1 = 2 makes RunSteps start at 1 and go on to 2.
                for (int32_t k = size; k-- > 0 && position < 0;)
                {
                    if (IsPresetChange(*changes[static_cast<size_t>(k)]))
                        position = size - k;
                }
            }
            if (position < 0)
                continue;
            // Loading the earlier preset restores the whole earlier state.
            transaction.mPosition = position;
            // The later transactions count as undone without running, so a redo will run them in
            // full.
            for (int32_t m = n + 1; m < current; ++m)
                mTransactions[static_cast<size_t>(m)]->mPosition = 0;
            mCurrentTransaction = n + 1;
            return;
        }
    }
    else if (target > current)
    {
        // Redo needs the load nearest the target, as it replaces all that came before it.
        for (int32_t n = target; n-- > current;)
        {
            UndoTransaction& transaction = *mTransactions[static_cast<size_t>(n)];
            const auto& changes = transaction.mChanges;
            int32_t position = -1;
            for (auto k = static_cast<int32_t>(changes.size()); k-- > 0 && position < 0;)
            {
                if (IsPresetChange(*changes[static_cast<size_t>(k)]))
                    position = k;
            }
            if (position < 0)
                continue;
            // The load itself is the next change to run, and the transactions before it are marked
            // as fully applied.
            transaction.mPosition = position;
            for (int32_t m = current; m < n; ++m)
                mTransactions[static_cast<size_t>(m)]->mPosition =
                    static_cast<int32_t>(mTransactions[static_cast<size_t>(m)]->mChanges.size());
            mCurrentTransaction = n;
            return;
        }
    }
}

bool UndoSystem::RunSteps()
{
    // Remembered so that a Clear made from inside a step can be noticed.
    const uint64_t run = *mRunToken;
    // The history may have shrunk under a waiting run.
    mTargetTransaction = std::clamp(mTargetTransaction, 0, GetNumberOfTransactions());
    mCurrentTransaction = std::clamp(mCurrentTransaction, 0, GetNumberOfTransactions());

    while (mCurrentTransaction > mTargetTransaction)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrentTransaction - 1)];
        const auto size = static_cast<int32_t>(transaction.mChanges.size());
        transaction.mPosition = std::min(transaction.mPosition, size);
        while (transaction.mPosition > 0)
        {
            // With three applied changes the position goes 3, 2, 1, which gives indices 2, 1, 0 in
            // reverse and 0, 1, 2 in forward order.
            const int32_t index =
                transaction.mUndoInReverse ? transaction.mPosition - 1 : size - transaction.mPosition;
            const bool done = transaction.mChanges[static_cast<size_t>(index)]->Undo();
            // Has to come before any further use of the transaction, because a Clear inside the
            // step has destroyed it.
            if (*mRunToken != run)
                return false; // cleared by the step itself: nothing left to run
            // The position is lowered only after success, so the retry calls this same change
            // again.
            if (!done)
            {
                Defer(mClock());
                return false;
            }
            // Progress ends the wait, and a later refusal gets the whole time limit anew.
            mDeferredSince = -1;
            --transaction.mPosition;
        }
        mLastApplyTime = mClock();
        --mCurrentTransaction;
    }

    while (mCurrentTransaction < mTargetTransaction)
    {
        UndoTransaction& transaction = *mTransactions[static_cast<size_t>(mCurrentTransaction)];
        const auto size = static_cast<int32_t>(transaction.mChanges.size());
        transaction.mPosition = std::max(transaction.mPosition, 0);
        while (transaction.mPosition < size)
        {
            // Redo runs the changes in recorded order, whatever order the transaction is undone
            // in.
            const bool done = transaction.mChanges[static_cast<size_t>(transaction.mPosition)]->Redo();
            if (*mRunToken != run)
                return false;
            if (!done)
            {
                Defer(mClock());
                return false;
            }
            mDeferredSince = -1;
            ++transaction.mPosition;
        }
        mLastApplyTime = mClock();
        ++mCurrentTransaction;
    }
    return true;
}

void UndoSystem::FinishRun()
{
    mBusy = false;
    mDeferredSince = -1;
    NotifyListeners();
}

void UndoSystem::Defer(int64_t now)
{
    mLastApplyTime = now;
    // Only the first refusal in a row sets the start, so repeated retries cannot extend the limit.
    if (mDeferredSince < 0)
        mDeferredSince = now;
    bool posted = false;
    if (IsBelow(now, mDeferredSince, kRetryLimit))
    {
        // The task may outlive the system. It holds the token weakly and touches this only after
        // the token proves to be alive and still at the same run number.
        std::weak_ptr<uint64_t> token = mRunToken;
        const uint64_t run = *mRunToken;
        posted = mPost(
            [this, token, run]
            {
                const std::shared_ptr<uint64_t> alive = token.lock();
                if (alive == nullptr || *alive != run)
                    return;
                // No caller of a posted task could handle an exception. The run has already been
                // ended when it arrives here, so logging is enough.
                try
                {
                    UpdateCurrentTransactionNumber();
                }
                catch (const std::exception& error)
                {
                    BRENVIK_LOG("internal", kLogError, "Undo step failed: ", error.what());
                }
                catch (...)
                {
                    BRENVIK_LOG("internal", kLogError, "Undo step failed with an unknown exception");
                }
            });
        if (posted)
            return;
        BRENVIK_LOG("internal", kLogError, "Undo step could not be retried: the message loop refused it");
    }
    else
    {
        BRENVIK_LOG("internal", kLogError, "Undo step given up after waiting 5 s");
    }
    // Giving up leaves the history where it stopped, with the finished steps still counted, so a
    // later undo or redo resumes at the refused step.
    ++*mRunToken;
    mTargetTransaction = mCurrentTransaction;
    FinishRun();
}

} // namespace Brenvik::WrapperLib
