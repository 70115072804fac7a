/*
 * Turns pointer positions into grid cells and edits a table of note lengths, in which a nonzero
 * cell starts a note that spans the cells to its right. Hovering picks a drag mode, a press
 * records the edited cell and its length, and a drag acts on that mode. Note moves and resizes
 * only change offsets and a current length while dragging; the release applies them to the tables.
 * Parameter drags, track-length drags and free drawing write to their tables as the pointer moves.
 * The handlers depend on running in the order hover, press, drag, release, since each reads
 * members the earlier ones set.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRoll.h"

// The pointer and keyboard editing of the piano roll and the note
// operations it uses.
namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Converting a floating-point value outside the range of int is undefined, so the value is limited
// before the cast. The fraction is dropped toward zero: 2.9 gives 2 and -0.5 gives 0.
int TruncEditing(double value)
{
    return static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// lo when the range is empty.
int ClampOrLow(int value, int lo, int hi)
{
    // std::clamp must not be given a low bound above the high one, and the drag limits below can
    // cross. With value 5, lo 2 and hi 1, the inner min gives 1 and the outer max gives 2.
    return std::max(lo, std::min(value, hi));
}

} // namespace

// The gate that table access relies on: it also fails while the length table is empty, so a true
// result means mNoteLengths.At may be called with this cell.
bool PianoRoll::CellInside(int row, int step) const
{
    return row >= 0 && step >= 0 && row < static_cast<int>(mRowCount) &&
           step < static_cast<int>(mStepCount) && !mNoteLengths.IsEmpty();
}

// The result can lie one past the grid. With 16 steps over 160 pixels, x = 159 gives step 15 but x
// = 160 gives step 16, so callers must test it with CellInside or limit it before indexing. A
// component without size yields a default Cell.
PianoRoll::Cell PianoRoll::CellAt(float x, float y) const
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return {};
    const float cx = std::clamp(x, 0.0f, static_cast<float>(getWidth()));
    const float cy = std::clamp(y, 0.0f, static_cast<float>(getHeight()));
    return {TruncEditing(cy * static_cast<float>(mRowCount) / static_cast<float>(getHeight())),
            TruncEditing(cx * static_cast<float>(mStepCount) / static_cast<float>(getWidth()))};
}

// Rounds down to a multiple of half a step. With 16 steps over 160 pixels, x = 37 gives 7.4 half
// steps, cut to 7, so 3.5. Unlike CellAt it does not limit x to the width.
float PianoRoll::HalfStepPosition(float x) const
{
    if (getWidth() <= 0)
        return 0.0f;
    return static_cast<float>(TruncEditing(2.0 * x * mStepCount / getWidth())) * 0.5f;
}

// Walks left from the step until a note is long enough to reach it. A note at 4 with length 3
// covers step 6, as 3 > 2, but not step 7, as 3 > 3 fails. Returns -1 when the cell is outside the
// grid or no note covers it, so a non-negative result is a valid column of that row.
int PianoRoll::FindNoteStart(int row, int step) const
{
    if (!CellInside(row, step))
        return -1;
    for (int s = step; s >= 0; --s)
    {
        const float length = mNoteLengths.At(row, s);
        if (length != 0.0f && length > static_cast<float>(step - s))
            return s;
    }
    return -1;
}

// The same search measured at a half-step position, so the free half of a step is not taken for
// the note. A note at 4 with length 1.5 covers 5.0, as 1.5 > 1.0, but not 5.5.
int PianoRoll::FindNoteStartInHalfSteps(int row, float position) const
{
    const int step = TruncEditing(std::floor(position));
    if (!CellInside(row, step))
        return -1;
    for (int s = step; s >= 0; --s)
    {
        const float length = mNoteLengths.At(row, s);
        if (length != 0.0f && length > position - static_cast<float>(s))
            return s;
    }
    return -1;
}

// Counts the notes that start in the column; one held over from an earlier step does not count.
// The row in exceptRow is skipped, and -1 skips none. The step is not checked here, so the caller
// must pass a valid one.
int PianoRoll::CountNotesInStep(int step, int exceptRow) const
{
    int count = 0;
    for (int r = 0; r < static_cast<int>(mRowCount); ++r)
        if (r != exceptRow && mNoteLengths.At(r, step) > 0.0f)
            ++count;
    return count;
}

bool PianoRoll::PolyphonyRefuses(int step, int exceptRow) const
{
    // A limit equal to or above the row count can never be exceeded, so the count is skipped then.
    return mNotesPerColumn < mRowCount &&
           CountNotesInStep(step, exceptRow) >= static_cast<int>(mNotesPerColumn);
}

// Besides the length, the values go back to their defaults where the parameter is bound and its
// table exists. AddNote may leave the second value as it finds it, so a cell cleared here starts
// from the default rather than from an old note's value.
void PianoRoll::ClearCell(int row, int step)
{
    mNoteLengths.At(row, step) = 0.0f;
    if (IsBound(kParam1State) && !mParam1Values.IsEmpty())
        mParam1Values.At(row, step) = mParam1DefaultValue;
    if (IsBound(kParam2State) && !mParam2Values.IsEmpty())
        mParam2Values.At(row, step) = mParam2DefaultValue;
}

// ---- Note operations ----

bool PianoRoll::AddNote(int row, int step)
{
    if (!CellInside(row, step))
        return false;
    // A cell already covered counts as success and nothing changes, so a free-draw drag that stays
    // within one note does not rewrite it.
    if (FindNoteStart(row, step) >= 0)
        return true;
    const bool param2Bound = IsBound(kParam2State) && !mParam2Values.IsEmpty();
    // Negative means no note was found in the column; parameter values lie between 0 and 1, so -1
    // cannot be mistaken for one.
    float remembered = -1.0f;
    if (mFreeDraw)
    {
        // Free drawing replaces whatever starts in the column, which is why the polyphony limit is
        // not asked in this mode. The second value of the replaced note is picked up before its
        // length is zeroed, since the length is what tells that a note was there.
        for (int r = 0; r < static_cast<int>(mRowCount); ++r)
        {
            if (mNoteLengths.At(r, step) > 0.0f && param2Bound)
                remembered = mParam2Values.At(r, step);
            mNoteLengths.At(r, step) = 0.0f;
        }
    }
    else if (PolyphonyRefuses(step))
    {
        return false;
    }
    mNoteLengths.At(row, step) = 1.0f;
    if (IsBound(kParam1State) && !mParam1Values.IsEmpty())
    {
        // In free drawing the row itself sets the value: with a range of 12, row 3 gets 0.25. A
        // range of zero gives 0 instead of a division by zero.
        const int range = GetParam1Range();
        mParam1Values.At(row, step) =
            mFreeDraw ? (range != 0 ? static_cast<float>(row) / static_cast<float>(range) : 0.0f)
                      : mParam1DefaultValue;
    }
    if (param2Bound && mResetParam2)
        mParam2Values.At(row, step) = mFreeDraw && remembered >= 0.0f ? remembered : mParam2DefaultValue;
    // The lengths recorded at the press described an empty cell, so they are brought in line with
    // the new one-step note.
    mStartLength = mCurrentLength = 1.0f;
    return true;
}

// The step may be anywhere within the note, since the start is looked up first. Returns false only
// if no note covers the cell. With step editing off the note stays in place and only its values
// are reset, yet the result is still true.
bool PianoRoll::DeleteNote(int row, int step, bool clearEditState)
{
    const int s = FindNoteStart(row, step);
    if (s < 0)
        return false;
    if (mStepEditEnabled)
        mNoteLengths.At(row, s) = 0.0f;
    if (IsBound(kParam1State) && !mParam1Values.IsEmpty())
        mParam1Values.At(row, s) = mParam1DefaultValue;
    if (IsBound(kParam2State) && !mParam2Values.IsEmpty() && mResetParam2)
    {
        // Free drawing keeps one note start per column, and AddNote reads the second value from
        // whichever row holds it, so the reset covers the whole column.
        if (mFreeDraw)
            for (int r = 0; r < static_cast<int>(mRowCount); ++r)
                mParam2Values.At(r, s) = mParam2DefaultValue;
        else
            mParam2Values.At(row, s) = mParam2DefaultValue;
    }
    // Removing the note from mSelection would upset a caller that is looping over that list, so
    // keyPressed passes false and clears the selection itself afterwards.
    if (clearEditState)
    {
        if (mMultiSelect && !mSelection.empty())
            mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), Cell{row, s}),
                             mSelection.end());
        else
            ClearEditState();
    }
    return true;
}

// Moves the left edge of a note while its right edge stays put. True means the request was
// handled, which includes a refusal by the polyphony limit and a new start at or past the note's
// end; in both cases the tables stay as they were.
bool PianoRoll::MoveNoteStart(int row, int oldStart, int newStart)
{
    if (!CellInside(row, newStart) || oldStart < 0 || oldStart == newStart ||
        FindNoteStart(row, oldStart) < 0)
        return false;
    // FindNoteStart also accepts a cell in the middle of a note, whose own length is zero. This
    // test makes sure oldStart is the real start.
    const float length = mNoteLengths.At(row, oldStart);
    if (!(length > 0.0f))
        return false;
    if (PolyphonyRefuses(newStart))
    {
        // Drops the pending drag. OnMouseUp reads mDragStepOffset again after the call, so zeroing
        // it keeps a refused note's entry in the selection at its old step.
        mCurrentLength = mStartLength;
        mDragStepOffset = 0;
        return true;
    }
    const bool p1 = IsBound(kParam1State) && !mParam1Values.IsEmpty();
    const bool p2 = IsBound(kParam2State) && !mParam2Values.IsEmpty();
    // The values must be read before the loops below, because ClearCell resets the cell at
    // oldStart.
    const float v1 = p1 ? mParam1Values.At(row, oldStart) : 0.0f;
    const float v2 = p2 ? mParam2Values.At(row, oldStart) : 0.0f;
    if (newStart > oldStart)
    {
        // Moving right shortens the note: start 2 with length 4 moved to 4 leaves length 2, and
        // the note still ends before step 6.
        const float newLength = length - static_cast<float>(newStart - oldStart);
        if (newLength <= 0.0f)
            return true;
        for (int s = oldStart; s < newStart; ++s)
            ClearCell(row, s);
        mNoteLengths.At(row, newStart) = newLength;
    }
    else
    {
        // Moving left lengthens the note. An earlier note reaching over the new start is cut to
        // end there: one at 1 with length 3 becomes length 1 when the new start is 2. The lookup
        // has to come before the new length is written, or it would find the moved note.
        const int before = FindNoteStart(row, newStart);
        if (before >= 0 && before < newStart)
            mNoteLengths.At(row, before) = static_cast<float>(newStart - before);
        // Notes that start between the new and the old position are swallowed, and the old start
        // is cleared with them.
        for (int s = newStart + 1; s <= oldStart; ++s)
            ClearCell(row, s);
        mNoteLengths.At(row, newStart) = static_cast<float>(oldStart - newStart) + length;
    }
    if (p1)
        mParam1Values.At(row, newStart) = v1;
    if (p2)
        mParam2Values.At(row, newStart) = v2;
    // If the selected note is the hovered one, the selection marker follows it. The comparison
    // needs the old hovered cell, so that is updated afterwards.
    if (mSelectedNoteRow == mHoveredRow && mSelectedNoteStep == mHoveredStep)
    {
        mSelectedNoteRow = row;
        mSelectedNoteStep = newStart;
    }
    mHoveredRow = row;
    mHoveredStep = newStart;
    return true;
}

// lastStep is inclusive: start 4 and lastStep 6 give length 3. Other notes that start inside the
// new span are erased, while shortening leaves the cells given up as they are.
bool PianoRoll::SetNoteEnd(int row, int start, int lastStep)
{
    if (!CellInside(row, start) || !CellInside(row, lastStep) || lastStep < start ||
        FindNoteStart(row, start) < 0)
        return false;
    for (int s = start + 1; s <= lastStep; ++s)
        ClearCell(row, s);
    mNoteLengths.At(row, start) = static_cast<float>(lastStep - start + 1);
    return true;
}

// endPosition is the start plus the length minus one, so 4.5 for a note at 4 means length 1.5. The
// lowest accepted value, half a step before the start, gives the shortest length of 0.5. Written
// as negated comparisons, the tests also reject NaN.
bool PianoRoll::SetNoteEndInHalfSteps(int row, int start, float endPosition)
{
    if (!CellInside(row, start) || !(endPosition < static_cast<float>(mStepCount)) ||
        !(endPosition >= static_cast<float>(start) - 0.5f) || FindNoteStart(row, start) < 0)
        return false;
    // A partly covered step counts as covered, hence the rounding up. Near the right edge that can
    // leave the grid: with 16 steps, 15.5 rounds to 16 and is brought back to 15.
    const int last = std::min(TruncEditing(std::ceil(endPosition)), static_cast<int>(mStepCount) - 1);
    for (int s = start + 1; s <= last; ++s)
        ClearCell(row, s);
    mNoteLengths.At(row, start) = endPosition - static_cast<float>(start) + 1.0f;
    return true;
}

// Moves or copies the note that covers the given cell. A positive length replaces the one in the
// table, which a group move needs because an earlier move may have changed it. False is returned
// only for a cell outside the grid or an unchanged position; a move that is refused returns true
// and leaves the notes alone.
bool PianoRoll::MoveNote(int row, int step, int newRow, int newStep, bool copy, float length)
{
    if (!CellInside(row, step) || !CellInside(newRow, newStep) || (row == newRow && step == newStep))
        return false;
    const int s = FindNoteStart(row, step);
    // A note that stays in its column must not count against itself, so its own row is left out
    // when it starts in the target column.
    if (PolyphonyRefuses(newStep, s == newStep ? row : -1))
    {
        mDragStepOffset = 0;
        return true;
    }
    if (s < 0)
        return true;
    const float noteLength = length > 0.0f ? length : mNoteLengths.At(row, s);
    // A length of 1.5 occupies two cells. With 16 steps and newStep 14, a note of three cells
    // would need step 16, beyond the last step 15, so it is not moved.
    const int m = TruncEditing(std::ceil(noteLength));
    if (newStep - 1 + m > static_cast<int>(mStepCount) - 1)
        return true;
    // A different note covering the target is cut off where the moved one begins; if it starts
    // exactly there, its length becomes zero. The moved note is exempt, as it may overlap its own
    // old place.
    const int other = FindNoteStart(newRow, newStep);
    if (other >= 0 && !(newRow == row && other == s))
        mNoteLengths.At(newRow, other) = static_cast<float>(newStep - other);
    const bool p1 = IsBound(kParam1State) && !mParam1Values.IsEmpty();
    const bool p2 = IsBound(kParam2State) && !mParam2Values.IsEmpty();
    const float v1 = p1 ? mParam1Values.At(row, s) : 0.0f;
    const float v2 = p2 ? mParam2Values.At(row, s) : 0.0f;
    // The source is zeroed before the target is written, since both can be the same cell when the
    // note was grabbed past its start.
    if (!copy)
        mNoteLengths.At(row, s) = 0.0f;
    mNoteLengths.At(newRow, newStep) = noteLength;
    // The values are repeated over every cell the note occupies, and notes that started under it
    // are erased.
    for (int i = 0; i < m; ++i)
    {
        if (p1)
            mParam1Values.At(newRow, newStep + i) = v1;
        if (p2)
            mParam2Values.At(newRow, newStep + i) = v2;
        if (i > 0)
            mNoteLengths.At(newRow, newStep + i) = 0.0f;
    }
    if (mSelectedNoteRow == mHoveredRow && mSelectedNoteStep == mHoveredStep)
    {
        mSelectedNoteRow = newRow;
        mSelectedNoteStep = newStep;
    }
    mHoveredRow = newRow;
    mHoveredStep = newStep;
    return true;
}

// Picks up a note if any cell it covers lies in the rectangle, even when it starts to the left.
// Long notes are therefore met several times, and the search in mSelection keeps each one single.
// Cells beyond the grid find nothing and are skipped.
void PianoRoll::SelectNotesInRect(int step, int row, int stepSpan, int rowSpan)
{
    mStartLength = mCurrentLength;
    mSelection.clear();
    for (int ds = 0; ds < stepSpan; ++ds)
        for (int dr = 0; dr < rowSpan; ++dr)
        {
            const int r = row + dr;
            const int start = FindNoteStart(r, step + ds);
            if (start < 0)
                continue;
            const Cell note{r, start};
            if (std::find(mSelection.begin(), mSelection.end(), note) == mSelection.end())
                mSelection.push_back(note);
        }
    repaint();
}

bool PianoRoll::ChangeNoteValue(int row, int step, float delta)
{
    if (!CellInside(row, step) || mParam1Values.IsEmpty())
        return false;
    // The delta counts from the value at the start of the drag, not from the last call. From 0.4,
    // a delta of 0.3 followed by one of 0.2 ends at 0.6, not 0.9. A negative mParam1AtDragStart
    // means not yet recorded, and OnMouseUp restores that.
    if (mParam1AtDragStart < 0.0f)
        mParam1AtDragStart = mParam1Values.At(row, step);
    const int n = TruncEditing(mNoteLengths.At(row, step));
    const float v = std::clamp(mParam1AtDragStart + delta, 0.0f, 1.0f);
    for (int i = 0; i < n && step + i < static_cast<int>(mStepCount); ++i)
        mParam1Values.At(row, step + i) = v;
    repaint();
    return true;
}

// ---- Hover ----

void PianoRoll::UpdateHoverState(float x, float y, bool shift)
{
    if (mRowCount == 0 || mStepCount == 0 || getWidth() <= 0 || getHeight() <= 0)
        return;
    const float cw = static_cast<float>(getWidth()) / static_cast<float>(mStepCount);
    const float ch = static_cast<float>(getHeight()) / static_cast<float>(mRowCount);
    // Grab zones at note edges and around the track-length marker are a third of a cell wide.
    const float h3 = cw / 3.0f;
    const Cell cell = CellAt(x, y);
    int start = -1;
    if (CellInside(cell.row, cell.step))
        start = mLengthInHalfSteps ? FindNoteStartInHalfSteps(cell.row, HalfStepPosition(x))
                                   : FindNoteStart(cell.row, cell.step);
    mHoveredRow = cell.row;
    // Over a note the hovered step is the note's start, so moving along one note does not count as
    // entering a new cell.
    mHoveredStep = start >= 0 ? start : cell.step;

    // The track-length marker is tested before the notes and wins where they overlap. The row is
    // checked because CellAt can return one past the last.
    if (IsBound(kTrackLength) && cell.row >= 0 && cell.row < static_cast<int>(mRowCount))
    {
        const float m = mTrackLengths[static_cast<size_t>(cell.row)] * cw;
        if (m - h3 < x && x < m + h3)
        {
            mDragMode = DragMode::DragTrackLength;
            return;
        }
    }
    const bool p1 = IsBound(kParam1State);
    const bool p2 = IsBound(kParam2State);
    if (start >= 0 && mStepEditEnabled)
    {
        const float length = mNoteLengths.At(cell.row, start);
        // Last covered position: a note at 4 with length 1.5 gives 4.5, so in half-step mode the
        // pointer may be in cell 4 or 5. With cells 30 pixels wide its right edge d is at 165, and
        // the end can be grabbed between 155 and 165.
        const float last = static_cast<float>(start) - 1.0f + length;
        const bool onLast = mLengthInHalfSteps ? std::abs(static_cast<float>(cell.step) - last) <= 0.5f
                                               : cell.step == TruncEditing(last);
        const float d =
            mLengthInHalfSteps ? last * cw + cw : static_cast<float>(TruncEditing(last)) * cw + cw;
        // A half-step note is only half a cell wide. At 30 pixels per cell it has 15 pixels, and
        // two zones of 10 would overlap; zones of 5 leave room between them for moving.
        const float h = mLengthInHalfSteps && length < 1.0f ? cw / 6.0f : h3;
        const float g = d - h;
        const float left = static_cast<float>(start) * cw;
        const float top = static_cast<float>(cell.row) * ch;
        // The edges come first, then the top quarter of the note for parameter drags, and what
        // remains moves the note. Shift chooses the second parameter when it is bound.
        if (cell.step == start && mNotesResizingEnabled && left < x && x < left + h)
            mDragMode = DragMode::ResizeStart;
        else if (onLast && mNotesResizingEnabled && g < x && x < d)
            mDragMode = DragMode::ResizeEnd;
        else if (mDragTopStepEnabled && top <= y && y < top + ch / 4.0f)
        {
            if (mParamIds.size() < 5)
                mDragMode = DragMode::DragNote;
            else if (!p1)
            {
                if (!p2)
                    mDragMode = DragMode::DragNote;
                else if (shift)
                    mDragMode = DragMode::DragParam2;
            }
            else
                mDragMode = p2 && shift ? DragMode::DragParam2 : DragMode::DragParam1;
        }
        else
            mDragMode = DragMode::DragNote;
        return;
    }
    // With step editing off a note can be neither moved nor resized, so only the parameter drags
    // remain.
    if (start >= 0)
    {
        if (!mDragTopStepEnabled)
            mDragMode = DragMode::None;
        else if (shift && p2)
            mDragMode = DragMode::DragParam2;
        else
            mDragMode = p1 ? DragMode::DragParam1 : DragMode::None;
        return;
    }
    // A lasso in progress survives a hover update over empty cells; OnMouseUp ends it.
    if (mDragMode != DragMode::Lasso)
        mDragMode = DragMode::None;
}

void PianoRoll::UpdateCursor()
{
    // Reads the mode UpdateHoverState has just set, so it has to be called after it.
    switch (mDragMode)
    {
    case DragMode::ResizeStart:
        setMouseCursor(mNotesResizingEnabled ? juce::MouseCursor::LeftEdgeResizeCursor
                                             : juce::MouseCursor::NormalCursor);
        break;
    case DragMode::ResizeEnd:
        setMouseCursor(mNotesResizingEnabled ? juce::MouseCursor::RightEdgeResizeCursor
                                             : juce::MouseCursor::NormalCursor);
        break;
    case DragMode::DragNote:
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
        break;
    case DragMode::DragTrackLength:
        setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
        break;
    case DragMode::DragParam1:
    case DragMode::DragParam2:
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        break;
    default:
        setMouseCursor(juce::MouseCursor::NormalCursor);
        break;
    }
}

void PianoRoll::mouseMove(const juce::MouseEvent& e)
{
    SmartComponent::mouseMove(e);
    DeclarativeUI::GuardCallback("PianoRoll::mouseMove",
                                 [&]
                                 {
                                     const Cell before{mHoveredRow, mHoveredStep};
                                     const bool shift =
                                         e.mods.isShiftDown() ||
                                         juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown();
                                     UpdateHoverState(e.position.x, e.position.y, shift);
                                     UpdateCursor();
                                     // Listeners hear about a hover only when the cell changed and
                                     // there is something to drag, not on each pixel of movement.
                                     if (mDragMode != DragMode::None && !(before == GetHoveredCell()))
                                         NotifyEditedNote();
                                 });
}

// ---- Press, drag, release ----

void PianoRoll::mouseDown(const juce::MouseEvent& e)
{
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback("PianoRoll::mouseDown", [&] { OnMouseDown(e); });
}

void PianoRoll::OnMouseDown(const juce::MouseEvent& e)
{
    ClearEditState();
    // Kept so that OnMouseDrag can tell how far the component itself has shifted on screen since
    // the press.
    mMouseDownScreenPosition = getScreenPosition();
    const Cell cell = CellAt(e.position.x, e.position.y);
    // Pressing a selected note anywhere along its length keeps the selection for a group drag. A
    // press elsewhere only drops the selection and returns before an edited cell is chosen.
    if (!mSelection.empty())
    {
        const bool onSelection =
            std::any_of(mSelection.begin(), mSelection.end(),
                        [&](const Cell& note)
                        {
                            return CellInside(note.row, note.step) && note.row == cell.row &&
                                   note.step <= cell.step &&
                                   static_cast<float>(cell.step) <
                                       static_cast<float>(note.step) + mNoteLengths.At(note.row, note.step);
                        });
        if (!onSelection)
        {
            mSelection.clear();
            repaint();
            return;
        }
    }
    mEditedRow = cell.row;
    mEditedStep = cell.step;
    if (CellInside(cell.row, cell.step))
    {
        const int start = mLengthInHalfSteps
                              ? FindNoteStartInHalfSteps(cell.row, HalfStepPosition(e.position.x))
                              : FindNoteStart(cell.row, cell.step);
        // The edited step is moved to the note's start because the length table is nonzero only
        // there; on an empty cell the recorded length is zero.
        if (start >= 0)
            mEditedStep = start;
        mStartLength = mCurrentLength = mNoteLengths.At(mEditedRow, mEditedStep);
    }
    repaint();
}

void PianoRoll::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback("PianoRoll::mouseDrag", [&] { OnMouseDrag(e); });
}

void PianoRoll::DragResizeStart(int step)
{
    if (!mNotesResizingEnabled)
        return;
    int delta = step - mEditedStep;
    if (!mSelection.empty())
    {
        // One shared offset has to suit the whole selection, so each note can only tighten it:
        // none may fall below one step or start before step 0. For a note of length 3, an offset
        // of 4 is reduced to 2.
        for (const Cell& note : mSelection)
        {
            if (!CellInside(note.row, note.step))
                continue;
            const float length = mNoteLengths.At(note.row, note.step);
            if (length - static_cast<float>(delta) < 1.0f)
                delta = TruncEditing(length - 1.0f);
            else if (note.step + delta < 0)
                delta = -note.step;
        }
        mDragStepOffset = delta;
        mCurrentLength = mStartLength - static_cast<float>(delta);
        return;
    }
    const float diff = mStartLength - static_cast<float>(delta);
    // The start moves by whole steps, so a whole length can shrink to 1 and a fractional one to
    // 0.5. From 2.5, an offset of 3 is held at 2 and leaves 0.5.
    if (mLengthInHalfSteps)
    {
        mDragStepOffset = diff >= 0.5f ? delta : TruncEditing(std::ceil(mStartLength)) - 1;
        mCurrentLength = std::max(diff, std::floor(mStartLength) == mStartLength ? 1.0f : 0.5f);
    }
    else
    {
        mDragStepOffset = diff >= 1.0f ? delta : TruncEditing(mStartLength) - 1;
        mCurrentLength = std::max(diff, 1.0f);
    }
}

void PianoRoll::DragResizeEnd(int step, float halfStep)
{
    if (!mNotesResizingEnabled)
        return;
    // Room is what lies between each note's end and the grid's: no note may
    // grow past the last step.
    float room = static_cast<float>(mStepCount) - static_cast<float>(mEditedStep) - mStartLength;
    // The strongest shrink that still leaves every selected note one step. Lengths 2 and 4 allow
    // -1 and -3, and the larger value, -1, wins.
    float least = 1.0f - mStartLength;
    for (const Cell& note : mSelection)
    {
        if (!CellInside(note.row, note.step))
            continue;
        const float length = mNoteLengths.At(note.row, note.step);
        room = std::min(room, static_cast<float>(mStepCount) - static_cast<float>(note.step) - length);
        least = std::max(least, 1.0f - length);
    }
    if (mLengthInHalfSteps)
    {
        // Change in length that puts the end half a step past the pointer's half-step position.
        // For a note at 4 with length 1 and the pointer at 5.5, it is 6 - 5 = 1, so the new length
        // is 2. The lower limit is relaxed by 0.5 to allow half-step notes.
        const float o = halfStep + 0.5f - (static_cast<float>(mEditedStep) + mStartLength);
        mCurrentLength = std::max(least - 0.5f, std::min(o, room)) + mStartLength;
    }
    else
    {
        // The step under the pointer becomes the last one covered: for a note at 4 with length 1
        // and the pointer on step 6, the change is 2 and the length 3.
        const int o = step - (mEditedStep + TruncEditing(mStartLength)) + 1;
        mCurrentLength =
            static_cast<float>(ClampOrLow(o, TruncEditing(least), TruncEditing(room))) + mStartLength;
    }
}

void PianoRoll::DragNoteTo(const juce::MouseEvent& e, Cell cell)
{
    const juce::Point<int> down = e.getMouseDownPosition();
    // Offsets are counted from the pressed cell, not from the note's start, so a note grabbed in
    // its middle does not jump to the pointer.
    const Cell press = CellAt(static_cast<float>(down.x), static_cast<float>(down.y));
    int rowOffset = cell.row - press.row;
    int stepOffset = cell.step - press.step;
    if (!mSelection.empty())
    {
        // Intersects the room each note has. In 16 steps, a note at 2 with length 1 allows -2 to
        // 13 and one at 12 with length 3 allows -12 to 1, so the group may move by -2 to 1. The
        // group keeps its shape because it shares the result.
        int stepLow = INT32_MIN;
        int stepHigh = INT32_MAX;
        int rowLow = INT32_MIN;
        int rowHigh = INT32_MAX;
        std::vector<Cell> notes = mSelection;
        notes.push_back({mEditedRow, mEditedStep});
        for (const Cell& note : notes)
        {
            if (!CellInside(note.row, note.step))
                continue;
            const float length = mNoteLengths.At(note.row, note.step);
            stepLow = std::max(stepLow, -note.step);
            stepHigh = std::min(stepHigh, TruncEditing(std::floor(static_cast<float>(mStepCount) -
                                                                  static_cast<float>(note.step) - length)));
            rowLow = std::max(rowLow, -note.row);
            rowHigh = std::min(rowHigh, static_cast<int>(mRowCount) - 1 - note.row);
        }
        mDragStepOffset = ClampOrLow(stepOffset, stepLow, stepHigh);
        mDragRowOffset = ClampOrLow(rowOffset, rowLow, rowHigh);
        return;
    }
    mDragStepOffset = ClampOrLow(
        stepOffset, -mEditedStep,
        TruncEditing(static_cast<float>(mStepCount) - (static_cast<float>(mEditedStep) + mStartLength)));
    // The row is left unlimited for a single note; OnMouseUp caps it at the last row, and MoveNote
    // rejects a negative one.
    mDragRowOffset = rowOffset;
}

void PianoRoll::DragTrackLengthTo(float x)
{
    if (mEditedRow < 0 || mEditedRow >= static_cast<int>(mRowCount) || getWidth() <= 0)
        return;
    const auto width = static_cast<float>(getWidth());
    // Half a cell is added so that truncation picks the nearest step boundary. With 16 steps over
    // 160 pixels, x = 37 becomes 42 and gives 4, while x = 34 becomes 39 and gives 3.
    const float half = static_cast<float>(getWidth() / static_cast<int>(mStepCount)) * 0.5f;
    const int n = TruncEditing(std::clamp(x + half, 0.0f, width) * static_cast<float>(mStepCount) / width);
    if (n > static_cast<int>(mStepCount))
        return;
    // With mPolyrhythm on each row has its own length; otherwise a drag on one row sets them all.
    if (mPolyrhythm)
        mTrackLengths[static_cast<size_t>(mEditedRow)] = static_cast<float>(n);
    else
        std::fill(mTrackLengths.begin(), mTrackLengths.end(), static_cast<float>(n));
    BRENVIK_LOG("gui", kLogDebug, "[PianoRoll Row ", mEditedRow, "]: Moving Track Length to ", n);
}

void PianoRoll::DragParam2To(const juce::MouseEvent& e)
{
    if (!CellInside(mEditedRow, mEditedStep) || mParam2Values.IsEmpty())
        return;
    // As in ChangeNoteValue, the value is worked out from the one at the start of the drag, so
    // repeated events do not add up. Screen y grows downwards, so the movement is subtracted and
    // dragging up raises the value.
    if (mParam2AtDragStart < 0.0f)
        mParam2AtDragStart = mParam2Values.At(mEditedRow, mEditedStep);
    const int n = TruncEditing(mNoteLengths.At(mEditedRow, mEditedStep));
    if (n == 0)
        return;
    const float moved = std::round(e.position.y - e.mouseDownPosition.y);
    const float v = std::clamp(mParam2AtDragStart - moved * mParam2Sensitivity, 0.0f, 1.0f);
    for (int i = 0; i < n && mEditedStep + i < static_cast<int>(mStepCount); ++i)
        mParam2Values.At(mEditedRow, mEditedStep + i) = v;
    repaint();
}

void PianoRoll::OnMouseDrag(const juce::MouseEvent& e)
{
    // If the component shifts during the drag, e.position changes even with a still pointer. Moved
    // 30 pixels left, it reads 30 more, and adding the shift of -30 cancels that.
    const juce::Point<int> moved = getScreenPosition() - mMouseDownScreenPosition;
    const juce::Point<float> position = e.position + moved.toFloat();
    const Cell cell = CellAt(position.x, position.y);
    // Parameter drags go on without a valid cell because they use only the vertical movement and
    // the cell recorded at the press.
    if (cell.row == -1 && cell.step == -1 && mDragMode != DragMode::DragParam1 &&
        mDragMode != DragMode::DragParam2)
        return;
    // Dragging with the popup-menu button erases the notes it passes over and takes no part in the
    // drag modes.
    if (e.mods.isPopupMenu())
    {
        if (DeleteNote(cell.row, cell.step, true))
            repaint();
        return;
    }
    if (!(Cell{mSelectedNoteRow, mSelectedNoteStep} == GetHoveredCell()))
        mSelectedNoteRow = mSelectedNoteStep = -1;

    switch (mDragMode)
    {
    case DragMode::ResizeStart:
        DragResizeStart(cell.step);
        break;
    case DragMode::ResizeEnd:
        DragResizeEnd(cell.step, HalfStepPosition(e.position.x));
        break;
    case DragMode::DragNote:
        DragNoteTo(e, cell);
        break;
    case DragMode::DragTrackLength:
        DragTrackLengthTo(position.x);
        break;
    case DragMode::DragParam1:
        ChangeNoteValue(mEditedRow, mEditedStep,
                        -std::round(e.position.y - e.mouseDownPosition.y) * mParam1Sensitivity);
        break;
    case DragMode::DragParam2:
        DragParam2To(e);
        break;
    default:
    {
        // CellAt can return one past the last row or step at the far edges.
        const Cell limited{std::min(cell.row, static_cast<int>(mRowCount) - 1),
                           std::min(cell.step, static_cast<int>(mStepCount) - 1)};
        if (mMultiSelect && !(cell == GetHoveredCell()))
        {
            mDragMode = DragMode::Lasso;
            // The lasso is anchored at the hovered cell, or at the press position when none is
            // hovered.
            Cell from = GetHoveredCell();
            if (from.row < 0 || from.step < 0)
            {
                const juce::Point<int> down = e.getMouseDownPosition();
                from = CellAt(static_cast<float>(down.x), static_cast<float>(down.y));
            }
            // Both corners are included: from step 5 back to step 2 gives a rectangle that starts
            // at 2 and spans 4.
            mLassoRect = {std::min(from.step, limited.step), std::min(from.row, limited.row),
                          std::abs(limited.step - from.step) + 1, std::abs(limited.row - from.row) + 1};
            SelectNotesInRect(mLassoRect.step, mLassoRect.row, mLassoRect.stepSpan, mLassoRect.rowSpan);
        }
        else if (mFreeDraw)
        {
            mDragMode = DragMode::FreeDraw;
            AddNote(limited.row, limited.step);
            mEditedRow = limited.row;
            mEditedStep = limited.step;
            // Free drawing has already changed the tables, so the parameters are written during
            // the drag rather than only on release.
            WriteStateToParameters();
        }
        else
        {
            mDragMode = DragMode::None;
        }
        break;
    }
    }
    NotifyEditedNote();
    repaint();
}

void PianoRoll::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback("PianoRoll::mouseUp", [&] { OnMouseUp(e); });
}

void PianoRoll::OnMouseUp(const juce::MouseEvent& e)
{
    // Lengths are copied before any edit, since changing one selected note can cut or erase
    // another that is handled later.
    std::vector<float> lengthsBefore;
    if (mMultiSelect)
        for (const Cell& note : mSelection)
            lengthsBefore.push_back(CellInside(note.row, note.step) ? mNoteLengths.At(note.row, note.step)
                                                                    : 0.0f);
    const int lastRow = static_cast<int>(mRowCount) - 1;
    switch (mDragMode)
    {
    case DragMode::ResizeStart:
        if (!mNotesResizingEnabled)
            break;
        if (!mSelection.empty())
            for (Cell& note : mSelection)
            {
                MoveNoteStart(note.row, note.step, note.step + mDragStepOffset);
                // The offset is read again after the call because MoveNoteStart sets it to zero
                // when the polyphony limit refuses the move.
                note.step += mDragStepOffset;
            }
        else
            MoveNoteStart(mEditedRow, mEditedStep, mEditedStep + mDragStepOffset);
        break;
    case DragMode::ResizeEnd:
    {
        if (!mNotesResizingEnabled)
            break;
        // The change found for the edited note is applied to each selected note's own earlier
        // length, so notes of different lengths keep their differences.
        const float delta = mCurrentLength - mStartLength;
        if (!mSelection.empty())
        {
            for (size_t i = 0; i < mSelection.size(); ++i)
            {
                // The end handed over is inclusive, hence the minus one: a note at 4 with length 1
                // and a change of 2 ends at step 6.
                const Cell note = mSelection[i];
                const float length = i < lengthsBefore.size() ? lengthsBefore[i] : 0.0f;
                if (mLengthInHalfSteps)
                    SetNoteEndInHalfSteps(note.row, note.step,
                                          static_cast<float>(note.step) + length + delta - 1.0f);
                else
                    SetNoteEnd(note.row, note.step, note.step + TruncEditing(length + delta) - 1);
            }
        }
        else if (mLengthInHalfSteps)
            SetNoteEndInHalfSteps(mEditedRow, mEditedStep,
                                  static_cast<float>(mEditedStep) - 1.0f + mCurrentLength);
        else
            SetNoteEnd(mEditedRow, mEditedStep, mEditedStep + TruncEditing(mCurrentLength) - 1);
        break;
    }
    case DragMode::DragNote:
    {
        const bool copy = e.mods.isAltDown();
        if (!mSelection.empty())
        {
            // The notes furthest along the move go first, so that none lands
            // on a selected note that has yet to leave.
            std::vector<size_t> order(mSelection.size());
            std::iota(order.begin(), order.end(), size_t{0});
            // With an offset of 2, notes at steps 3 and 5 get the keys 6 and 10, so the right one
            // goes first; with -2 the keys are -6 and -10, and the left one does. With no step
            // offset the first keys are equal and the rows decide.
            const auto along = [this](const Cell& note)
            { return std::make_pair(mDragStepOffset * note.step, mDragRowOffset * note.row); };
            std::stable_sort(order.begin(), order.end(),
                             [&](size_t a, size_t b) { return along(mSelection[a]) > along(mSelection[b]); });
            for (const size_t i : order)
            {
                Cell& note = mSelection[i];
                const Cell target{std::min(lastRow, note.row + mDragRowOffset), note.step + mDragStepOffset};
                MoveNote(note.row, note.step, target.row, target.step, copy,
                         i < lengthsBefore.size() ? lengthsBefore[i] : 0.0f);
                note = target;
            }
        }
        else
            MoveNote(mEditedRow, mEditedStep, std::min(lastRow, mEditedRow + mDragRowOffset),
                     mEditedStep + mDragStepOffset, copy, 0.0f);
        break;
    }
    case DragMode::Lasso:
        repaint();
        break;
    default:
        break;
    }

    if (e.mods.isPopupMenu())
    {
        if (mStepEditEnabled)
            DeleteNote(mEditedRow, mEditedStep, true);
    }
    else
    {
        // With no drag mode the pointer was over an empty cell and did not draw or lasso, so the
        // release counts as a click that adds a note.
        if (mStepEditEnabled && mDragMode == DragMode::None)
            AddNote(mEditedRow, mEditedStep);
        if (mOptions.edit)
        {
            const int start = FindNoteStart(mEditedRow, mEditedStep);
            mSelectedNoteRow = start >= 0 ? mEditedRow : -1;
            mSelectedNoteStep = start;
            repaint();
        }
    }
    if (!mShowSelectedStep)
        ClearEditState();
    // This has to follow ClearEditState: it makes the first selected note the edited one again,
    // with its present length and no pending offset.
    if (mMultiSelect && !mSelection.empty())
    {
        mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), Cell{}), mSelection.end());
        if (!mSelection.empty() && CellInside(mSelection[0].row, mSelection[0].step))
        {
            mDragStepOffset = mDragRowOffset = 0;
            mEditedRow = mSelection[0].row;
            mEditedStep = mSelection[0].step;
            mStartLength = mCurrentLength = mNoteLengths.At(mEditedRow, mEditedStep);
        }
    }
    // Marks the drag-start values as not recorded, so that the next parameter drag reads them
    // afresh from the tables.
    mParam1AtDragStart = mParam2AtDragStart = -1.0f;
    mHoveredRow = mHoveredStep = -1;
    if (mDragMode == DragMode::Lasso)
        mDragMode = DragMode::None;
    // The parameters are written once the edits above have settled, so they receive the final
    // tables.
    WriteStateToParameters();
    NotifyEditedNote();
    repaint();
}

bool PianoRoll::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    DeclarativeUI::GuardCallback("PianoRoll::keyPressed",
                                 [&]
                                 {
                                     if ((key.getKeyCode() == 'A' || key.getKeyCode() == 'a') &&
                                         key.getModifiers().isCtrlDown() && mSelectAllEnabled)
                                     {
                                         // Selecting everything changes no note, so nothing is
                                         // written, and keyPressed still returns false for this
                                         // key.
                                         SelectNotesInRect(0, 0, static_cast<int>(mStepCount),
                                                           static_cast<int>(mRowCount));
                                         return;
                                     }
                                     if (key.getKeyCode() != juce::KeyPress::deleteKey || !mDelKeyEnabled)
                                         return;
                                     if (!mSelection.empty())
                                     {
                                         for (const Cell& note : mSelection)
                                             DeleteNote(note.row, note.step, false);
                                         mSelection.clear();
                                         ClearEditState();
                                     }
                                     else if (mEditedRow == -1 && mEditedStep == -1)
                                         return;
                                     else
                                         DeleteNote(mEditedRow, mEditedStep, true);
                                     WriteStateToParameters();
                                     repaint();
                                     used = true;
                                 });
    return used;
}

} // namespace Brenvik::JuceBrenvikLib
