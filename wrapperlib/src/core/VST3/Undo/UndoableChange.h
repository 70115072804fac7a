#pragma once

#include <functional>
#include <string>
#include <utility>

namespace Brenvik::WrapperLib
{

// One recorded change of the undo history. Redo and Undo answer true when
// the step is complete and false when it cannot complete now and must be
// tried again later.
class UndoableChange
{
public:
    UndoableChange() = default;
    explicit UndoableChange(std::string description) : mDescription(std::move(description)) {}
    virtual ~UndoableChange() = default;
    UndoableChange(const UndoableChange&) = delete;
    UndoableChange& operator=(const UndoableChange&) = delete;

    virtual bool Redo() = 0;
    virtual bool Undo() = 0;
    // Absorbs a newer change into this one; false leaves both as they are.
    virtual bool TryMerge(const UndoableChange& newer)
    {
        (void)newer;
        return false;
    }
    // True when the change no longer changes anything (merged back to where
    // it started).
    virtual bool IsNoOp() const { return false; }

    const std::string& GetDescription() const { return mDescription; }

protected:
    std::string mDescription;
};

// A change the editor records as a pair of functions. An empty function is
// the caller's error (std::bad_function_call when the step runs).
class LambdaUndoableChange : public UndoableChange
{
public:
    LambdaUndoableChange(std::function<bool()> redo, std::function<bool()> undo, std::string description)
        : UndoableChange(std::move(description)), mRedo(std::move(redo)), mUndo(std::move(undo))
    {
    }

    bool Redo() override { return mRedo(); }
    bool Undo() override { return mUndo(); }

private:
    std::function<bool()> mRedo;
    std::function<bool()> mUndo;
};

} // namespace Brenvik::WrapperLib
