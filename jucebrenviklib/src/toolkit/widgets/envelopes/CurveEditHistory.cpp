#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveEditHistory.h"

#include <utility>

namespace Brenvik::JuceBrenvikLib
{

bool CurveEditHistory::Record(const Snapshot& curve)
{
    if (!mUndo.empty() && mUndo.back() == curve)
        return false;
    // Only the redo history is emptied: a copy of the new curve there would
    // make the next redo rewrite the current curve.
    mRedo.clear();
    mUndo.push_back(curve);
    return true;
}

const CurveEditHistory::Snapshot* CurveEditHistory::Undo(size_t pointCount)
{
    if (mUndo.size() < 2 || mUndo[mUndo.size() - 2].size() != pointCount)
        return nullptr;
    mRedo.push_back(std::move(mUndo.back()));
    mUndo.pop_back();
    return &mUndo.back();
}

const CurveEditHistory::Snapshot* CurveEditHistory::Redo(size_t pointCount)
{
    if (mRedo.empty() || mRedo.back().size() != pointCount)
        return nullptr;
    mUndo.push_back(std::move(mRedo.back()));
    mRedo.pop_back();
    return &mUndo.back();
}

} // namespace Brenvik::JuceBrenvikLib
