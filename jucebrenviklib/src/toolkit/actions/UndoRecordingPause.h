#pragma once

#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{

// Keeps the changes made while it lives out of the undo history and then
// puts recording back as it was, also when an exception passes. Nothing
// without an undo system.
class UndoRecordingPause
{
public:
    explicit UndoRecordingPause(IUndoSystem* undo)
        : mUndo(undo), mWasEnabled(undo != nullptr && undo->IsEnabled())
    {
        if (mUndo != nullptr)
            mUndo->SetEnabled(false);
    }
    ~UndoRecordingPause()
    {
        if (mUndo != nullptr)
            mUndo->SetEnabled(mWasEnabled);
    }
    UndoRecordingPause(const UndoRecordingPause&) = delete;
    UndoRecordingPause& operator=(const UndoRecordingPause&) = delete;

private:
    IUndoSystem* mUndo = nullptr;
    bool mWasEnabled = false;
};

} // namespace Brenvik::JuceBrenvikLib
