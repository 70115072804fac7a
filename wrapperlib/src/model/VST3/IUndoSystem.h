#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Brenvik::JuceBrenvikLib
{

// The controller's undo history as the editor, its history list and the
// hardware controllers see it. Message thread only.
class IUndoSystem
{
public:
    // Told after every change of the history. Listeners are owned elsewhere
    // and never deleted through this interface.
    class Listener
    {
    public:
        virtual void OnUndoSystemChanged() = 0;

    protected:
        ~Listener() = default;
    };

    virtual ~IUndoSystem() = default;

    // Records a change that has already happened as a pair of steps; neither
    // function is called now.
    virtual void AddLambdaChange(std::function<bool()> redo, std::function<bool()> undo,
                                 const std::string& description) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    // 0 is the initial state; n means the first n transactions are applied.
    virtual int32_t GetCurrentTransactionNumber() const = 0;
    virtual int32_t GetNumberOfTransactions() const = 0;
    // The history list's text of an entry: 0 is "Initial State", n the
    // transaction that brings the history to n.
    virtual std::string GetTransactionName(int32_t index) const = 0;
    virtual void Undo() = 0;
    virtual bool CanUndo() const = 0;
    virtual void Redo() = 0;
    virtual bool CanRedo() const = 0;
    // An undo or redo run is in progress (also while a step waits to be
    // retried), or the history is being cleared.
    virtual bool IsBusy() const = 0;
    virtual void Clear() = 0;
    // Undoes or redoes until index transactions are applied; ignored while
    // busy or for an index outside the history.
    virtual void GoToTransaction(int32_t index) = 0;
    // Every change until EndTransaction joins one new transaction named name.
    virtual void BeginTransaction(const std::string& name, bool undoInReverse) = 0;
    virtual void EndTransaction(bool allowMergeWithNext) = 0;
    // Names the next transaction when a change follows within 120 ms.
    virtual void SetPendingTransactionName(const std::string& name) = 0;
    // Every change joins the last transaction until EndTransaction.
    virtual void OpenTransaction() = 0;
    virtual void TouchLastChange() = 0;
    virtual bool IsTransactionOpen() const = 0;
    virtual bool HasRecentPendingName() const = 0;
    // Whether a change offered now would open a new transaction.
    virtual bool WillStartNewTransaction() const = 0;
    virtual void SetUndoInReverseOrder(bool undoInReverse) = 0;
};

} // namespace Brenvik::JuceBrenvikLib
