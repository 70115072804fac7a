#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// The undo and redo histories of a curve editor: each snapshot is a copy of
// the whole curve, one float per point. The oldest snapshot stays as the base
// that undo returns to. Message thread only.
class CurveEditHistory
{
public:
    // Both histories keep every snapshot for the editor's life: undo reaches
    // back to the curve as first seen however many edits came since.
    using Snapshot = std::vector<float>;

    // Puts curve on top of the undo history and empties the redo history;
    // false, with nothing changed, when curve equals the top.
    bool Record(const Snapshot& curve);
    // Moves the top snapshot to the redo history and gives the one now on
    // top; null, with nothing changed, when there is no older snapshot or
    // the one to restore has not pointCount points.
    const Snapshot* Undo(size_t pointCount);
    // Moves the last undone snapshot back and gives it; null, with nothing
    // changed, when nothing was undone or it has not pointCount points.
    const Snapshot* Redo(size_t pointCount);

    size_t GetUndoCount() const { return mUndo.size(); }
    size_t GetRedoCount() const { return mRedo.size(); }
    const std::deque<Snapshot>& GetUndoHistory() const { return mUndo; }
    const std::vector<Snapshot>& GetRedoHistory() const { return mRedo; }

private:
    std::deque<Snapshot> mUndo;
    std::vector<Snapshot> mRedo;
};

} // namespace Brenvik::JuceBrenvikLib
