/*
 * Turns mouse events on the roll into note edits, with mNotes as the committed list and
 * mWorkingNotes as the copy a drag edits. UpdateHover finds the note under the pointer and picks
 * the drag mode. mouseDown fixes the selection and copies mNotes into mWorkingNotes. Each
 * mouseDrag copies mNotes again and applies the whole offset since the press, so edits never pile
 * up between events. mouseUp copies the result back and stores it. Deleted notes are first parked
 * beyond the track end, which leaves the indices of the others unchanged.
 */
#include <algorithm>
#include <cmath>

#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Halves move away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
float RoundHalfAway(float t)
{
    return std::round(t);
}

bool VetoesEdit(const juce::ModifierKeys& mods)
{
    // Where Command is its own key, Ctrl vetoes the edit; where Command is
    // Ctrl only the right button does, so that Command edits stay possible.
    return mods.isRightButtonDown() || (mods.isCtrlDown() && !mods.isCommandDown());
}

} // namespace

// Sets mHoveredNote and mDragMode together, and the other handlers rely on that pair. Callers must
// first rule out a zero mTrackMaxLength, since it is a divisor here. When notes overlap, the one
// with the lowest index wins.
void FreePianoRoll::UpdateHover(const juce::MouseEvent& e)
{
    const juce::Point<int> position = e.getPosition();
    const float rowPosition = RowPositionAt(static_cast<float>(position.y));
    EmitHoveredNote(static_cast<int>(mMinMidiNote) + static_cast<int>(rowPosition));
    const float time = TimeAt(static_cast<float>(position.x));
    const int row = static_cast<int>(std::floor(rowPosition));
    mHoveredNote = -1;
    for (uint32_t i = 0; i < mNotes.count; ++i)
    {
        const Note& note = mNotes[i];
        // The end is exclusive, so where two notes touch, the shared instant belongs to the later
        // one.
        if (static_cast<int>(note.pitch) - static_cast<int>(mMinMidiNote) == row && note.start <= time &&
            time < note.End())
        {
            mHoveredNote = static_cast<int32_t>(i);
            break;
        }
    }
    if (mHoveredNote < 0)
    {
        // A running lasso keeps its mode even when nothing is under the pointer; mouseUp is what
        // ends it.
        if (mDragMode != DragMode::Lasso)
            mDragMode = DragMode::None;
        return;
    }
    const Note& note = mNotes[static_cast<size_t>(mHoveredNote)];
    if (note.length == 0.0f)
        return;
    if (e.mods.isCommandDown())
        mDragMode = DragMode::VelocityDrag;
    else if (e.mods.isShiftDown())
        mDragMode = DragMode::ShiftOverNote;
    else
    {
        const float unit = static_cast<float>(getWidth()) / static_cast<float>(mTrackMaxLength);
        const float noteWidth = note.length * unit;
        const float offset = static_cast<float>(position.x) - note.start * unit;
        // The grab zone at each end is 30% of the note's width, capped at 15 scaled pixels, so a
        // short note still keeps a middle part for moving. At scale 1, a 100 pixel note resizes
        // within its first and last 15 pixels; a 20 pixel note has zones of 6 and leaves 8 for the
        // move.
        const float zone = std::min(0.3f * noteWidth, 15.0f * GetScale());
        if (offset < zone)
            mDragMode = DragMode::ResizeStart;
        else if (offset >= noteWidth - zone)
            mDragMode = DragMode::ResizeEnd;
        else
            mDragMode = DragMode::Move;
    }
}

void FreePianoRoll::mouseMove(const juce::MouseEvent& e)
{
    SmartComponent::mouseMove(e);
    DeclarativeUI::GuardCallback(
        "FreePianoRoll::mouseMove",
        [&]
        {
            // A component without size or a track without length has no valid mapping from pixels
            // to time, and UpdateHover would divide by zero.
            if (getWidth() <= 0 || getHeight() <= 0 || mTrackMaxLength == 0)
                return;
            const int32_t previous = mHoveredNote;
            UpdateHover(e);
            switch (mDragMode)
            {
            case DragMode::ResizeStart:
                setMouseCursor(juce::MouseCursor::LeftEdgeResizeCursor);
                break;
            case DragMode::ResizeEnd:
                setMouseCursor(juce::MouseCursor::RightEdgeResizeCursor);
                break;
            case DragMode::Move:
                setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
                break;
            case DragMode::VelocityDrag:
                setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
                break;
            default:
                setMouseCursor(juce::MouseCursor::NormalCursor);
                break;
            }
            // Moving within the same note ends here, so listeners are told about the notes only
            // when the hovered index changes.
            if (previous == mHoveredNote)
                return;
            NoteList& list = CurrentNotes();
            // The old index was taken on an earlier event and the list may have become shorter
            // since, hence the bounds test before the flag is cleared.
            if (previous >= 0 && static_cast<uint32_t>(previous) < list.count)
                list[static_cast<size_t>(previous)].flags &= static_cast<uint8_t>(~kHovered);
            if (mHoveredNote >= 0 && static_cast<uint32_t>(mHoveredNote) < list.count)
                list[static_cast<size_t>(mHoveredNote)].flags |= kHovered;
            NotifyNotesChanged(list);
        });
}

void FreePianoRoll::mouseExit(const juce::MouseEvent& e)
{
    SmartComponent::mouseExit(e);
    EmitHoveredNote(-1);
}

// Widens a range until it covers the selected notes, so a range edge can never cut through a
// selected note. With a range of 4 to 6 and a selected note from 5 to 7, the result is 4 to 7. The
// start is first raised to 0, and a range that is still inverted after widening comes back as a
// default StepRange.
FreePianoRoll::StepRange FreePianoRoll::HoldSelection(StepRange range) const
{
    range.start = std::max(range.start, 0.0f);
    const NoteList& list = GetCurrentNotes();
    for (uint32_t i = 0; i < list.count; ++i)
        if (list[i].IsSelected())
        {
            range.start = std::min(range.start, list[i].start);
            range.end = std::max(range.end, list[i].End());
        }
    if (range.start > range.end)
        return {};
    return range;
}

// Rebuilds mSelectedRange purely from the selected notes in mNotes, dropping whatever range was
// there before. Without a selected note it becomes a default StepRange.
void FreePianoRoll::SelectionSpanOrEmpty()
{
    bool any = false;
    StepRange span;
    for (uint32_t i = 0; i < mNotes.count; ++i)
        if (mNotes[i].IsSelected())
        {
            // The first selected note sets both edges outright; a min against the default values
            // of span could otherwise pull in a position that no note has.
            span.start = any ? std::min(span.start, mNotes[i].start) : mNotes[i].start;
            span.end = any ? std::max(span.end, mNotes[i].End()) : mNotes[i].End();
            any = true;
        }
    mSelectedRange = span;
}

void FreePianoRoll::mouseDown(const juce::MouseEvent& e)
{
    // Runs before anything else, so an edit still pending is settled before the hit test and the
    // snapshot below read mNotes.
    DeclarativeUI::GuardCallback("FreePianoRoll::mouseDown", [&] { CommitPendingEdit(); });
    SmartComponent::mouseDown(e);
    DeclarativeUI::GuardCallback(
        "FreePianoRoll::mouseDown",
        [&]
        {
            if (getWidth() <= 0 || getHeight() <= 0 || mTrackMaxLength == 0)
                return;
            UpdateHover(e);
            const float time = TimeAt(e.position.x);
            // Kept in time and row units, not pixels, since mouseDrag and mouseUp subtract it from
            // converted positions.
            mMouseDownPosition = {time, RowPositionAt(e.position.y)};
            for (uint32_t i = 0; i < mNotes.count; ++i)
                mNotes[i].flags &= static_cast<uint8_t>(~(kVelocityHovered | kHovered));
            const bool shift = e.mods.isShiftDown();
            if (mHoveredNote < 0)
            {
                // After a press on empty space the mode is normally None, which mouseDrag's
                // default case turns into a lasso.
                if (mDragMode != DragMode::Lasso)
                {
                    const float t0 = RoundHalfAway(time);
                    if (shift)
                    {
                        StepRange range = mSelectedRange;
                        if (!range.IsEmpty())
                        {
                            // Shift moves the nearer edge to the click, and a tie goes to the end.
                            // For a range of 4 to 8, a click at 5 gives 5 to 8 and a click at 6
                            // gives 4 to 6. HoldSelection may then widen the result again to cover
                            // selected notes.
                            if (std::abs(range.start - t0) < std::abs(range.end - t0))
                                range.start = t0;
                            else
                                range.end = t0;
                        }
                        else
                            range =
                                t0 < range.start ? StepRange{t0, range.start} : StepRange{range.start, t0};
                        mSelectedRange = HoldSelection(range);
                    }
                    else
                    {
                        for (uint32_t i = 0; i < mNotes.count; ++i)
                            mNotes[i].flags &= static_cast<uint8_t>(~kSelected);
                        // Both ranges collapse to the clicked position, leaving a zero-length
                        // range that a later Shift click can extend from.
                        mSelectedRange = mPendingRange = {t0, t0};
                    }
                    NotifySelectedRangeChanged(mSelectedRange);
                }
            }
            else
            {
                Note& note = mNotes[static_cast<size_t>(mHoveredNote)];
                // A plain press on a selected note leaves the selection alone, so that a group can
                // be dragged by any of its notes.
                if (note.IsSelected())
                {
                    if (mDragMode == DragMode::ShiftOverNote && shift)
                    {
                        note.flags &= static_cast<uint8_t>(~kSelected);
                        SelectionSpanOrEmpty();
                        NotifySelectedRangeChanged(mSelectedRange);
                        // The note has just left the selection, so it must not serve as the
                        // reference of a drag that follows.
                        mHoveredNote = -1;
                    }
                }
                else if (shift)
                {
                    note.flags |= kSelected;
                    if (mSelectedRange.IsEmpty())
                        mSelectedRange = {note.start, note.End()};
                    NotifySelectedRangeChanged(mSelectedRange);
                }
                else
                {
                    // Pressing an unselected note without Shift makes it the sole selection.
                    // Listeners first get the cleared range and then the span of the note.
                    for (uint32_t i = 0; i < mNotes.count; ++i)
                        mNotes[i].flags &= static_cast<uint8_t>(~kSelected);
                    mSelectedRange = mPendingRange = {};
                    NotifySelectedRangeChanged(mSelectedRange);
                    note.flags |= kSelected;
                    mSelectedRange = {note.start, note.End()};
                    NotifySelectedRangeChanged(mSelectedRange);
                }
            }
            // From here on a drag is active. mouseDrag ignores events while this is false, and
            // mNotes stays untouched as the baseline until mouseUp.
            mUsingWorkingNotes = true;
            mShowPendingRange = mDragMode == DragMode::Move;
            mWorkingNotes = mNotes;
            NotifyNotesChanged(mNotes);
            repaint();
        });
}

// Snaps a drag offset so that the dragged edge either keeps its distance from the grid or lands on
// a grid line, whichever is nearer. With reference 2.25, an offset of 1.2 becomes 1 (edge at
// 3.25), 1.5 becomes 1.75 (edge at 4) and 1.9 becomes 2 (edge at 4.25).
float FreePianoRoll::SnapDelta(float d, float reference)
{
    if (!mDragStarted)
    {
        // Small offsets pass through unsnapped until the drag has once exceeded one time unit;
        // after that, snapping stays on until mouseUp, even if the pointer returns. A move already
        // snaps from 0.2, but without setting the flag, so it goes free again below that.
        if (std::abs(d) > 1.0f)
            mDragStarted = true;
        else if (mDragMode != DragMode::Move || std::abs(d) >= 0.2f)
            return d;
    }
    if (mSnapDisabled)
        return d;
    const float f = std::fmod(reference, 1.0f);
    float fd = std::fmod(d, 1.0f);
    // fmod keeps the sign of d, so a negative remainder is shifted up to measure the distance
    // above floor(d). For -0.3 this gives 0.7, counted from -1.
    if (d < 0.0f)
        fd += 1.0f;
    // The candidates above floor(d) lie at 0, 1 - f and 1, and the two thresholds are the
    // midpoints between them.
    if (fd < (1.0f - f) / 2.0f)
        return std::floor(d);
    if (fd >= 1.0f - f / 2.0f)
        return std::ceil(d);
    return std::floor(d) + 1.0f - f;
}

// Lengthens or shortens the selected notes by one common offset, snapped by the hovered note's
// end. That end is read from mNotes, so during a drag the reference does not shift with the edit.
void FreePianoRoll::ResizeSelectedEnds(float delta, bool resolve)
{
    const bool hovered = mHoveredNote >= 0 && static_cast<uint32_t>(mHoveredNote) < mNotes.count;
    const float d = SnapDelta(delta, hovered ? mNotes[static_cast<size_t>(mHoveredNote)].End() : 0.0f);
    NoteList& list = CurrentNotes();
    const auto end = static_cast<float>(mTrackMaxLength);
    for (uint32_t i = list.count; i-- > 0;)
    {
        Note& note = list[i];
        if (!note.IsSelected())
            continue;
        // The track end caps the length first, then 0.1 is the floor. On a track of 16, a note at
        // 14 with length 1 grows to at most 2; an offset of -2 leaves it at 0.1.
        note.length = std::max(std::min(end - note.start, note.length + d), 0.1f);
        if (resolve)
            ResolveOverlaps(i);
    }
}

// Moves the selection as one block, then settles overlaps and updates the pending range. Returns
// false, with no note moved, if there is neither a valid hovered note nor a selected one.
// mouseDrag then skips its repaint.
bool FreePianoRoll::MoveSelected(int semitones, float delta)
{
    NoteList& list = CurrentNotes();
    if (mHoveredNote < 0 || static_cast<uint32_t>(mHoveredNote) >= list.count)
    {
        mHoveredNote = -1;
        for (uint32_t i = 0; i < list.count; ++i)
            if (list[i].IsSelected())
            {
                mHoveredNote = static_cast<int32_t>(i);
                break;
            }
        if (mHoveredNote < 0)
            return false;
    }
    const auto ref = static_cast<size_t>(mHoveredNote);
    // A duplicate made by this gesture is not in the snapshot yet.
    const float referenceStart = ref < mNotes.count ? mNotes[ref].start : list[ref].start;
    float d = SnapDelta(delta, referenceStart);

    const auto end = static_cast<float>(mTrackMaxLength);
    const int lowestRow = static_cast<int>(mMinMidiNote);
    const int highestRow = static_cast<int>(mMinMidiNote + mRowCount) - 1;
    // The limits start from the reference note and tighten with each selected note, so the one
    // closest to an edge stops the whole group and the spacing survives. With notes at 1 and 5, an
    // offset of -3 is cut to -1. Since this follows the snap, an edge can override the snapped
    // value.
    float minD = -list[ref].start;
    float maxD = end - list[ref].End();
    int minS = lowestRow - list[ref].pitch;
    int maxS = highestRow - list[ref].pitch;
    for (uint32_t i = 0; i < list.count; ++i)
        if (list[i].IsSelected())
        {
            minD = std::max(minD, -list[i].start);
            maxD = std::min(maxD, end - list[i].End());
            minS = std::max(minS, lowestRow - list[i].pitch);
            maxS = std::min(maxS, highestRow - list[i].pitch);
        }
    d = d < minD ? minD : std::min(d, maxD);
    semitones = semitones < minS ? minS : std::min(semitones, maxS);

    const uint16_t mask = ScaleMask();
    for (uint32_t i = 0; i < list.count; ++i)
    {
        Note& note = list[i];
        if (!note.IsSelected())
            continue;
        note.start += d;
        // The move is added to unsnappedPitch and pitch is derived from it anew, so scale snapping
        // does not feed back into later moves.
        note.unsnappedPitch = static_cast<uint8_t>(std::clamp(note.unsnappedPitch + semitones, 0, 127));
        note.pitch = SnapPitch(note.unsnappedPitch, mask, mScaleMode);
    }
    // A separate pass, since the notes must have reached their final positions before they are
    // compared; otherwise a moved note could trim one that is about to move away.
    for (uint32_t i = 0; i < list.count; ++i)
        if (list[i].IsSelected())
            ResolveOverlaps(i);
    mPendingRange = {mSelectedRange.start + d, mSelectedRange.end + d};
    NotifySelectedRangeChanged(mPendingRange);
    return true;
}

// Settles note k against others of the same pitch. Selected notes trim k, while unselected ones
// give way to it. No entry is erased, so the indices in the callers' loops stay valid.
void FreePianoRoll::ResolveOverlaps(size_t k)
{
    NoteList& list = CurrentNotes();
    if (k >= list.count)
        return;
    const float removed = static_cast<float>(mTrackMaxLength) + 1.0f;
    for (uint32_t j = 0; j < list.count; ++j)
    {
        Note& K = list[k];
        Note& J = list[j];
        // A trim below can use up the whole length of K, and this test then keeps K from affecting
        // further notes.
        if (j == k || J.pitch != K.pitch || J.length <= 0.0f || K.length <= 0.0f)
            continue;
        if (!(J.End() > K.start && J.start < K.End()))
            continue;
        if (J.IsSelected())
        {
            // If J starts later, K is cut off at that point. Otherwise K starts where J ends and
            // keeps its own end: J from 4 to 5 and K from 4.5 to 6 leave K from 5 to 6.
            if (J.start > K.start)
                K.length = J.start - K.start;
            else
            {
                const float kEnd = K.End();
                K.start = J.End();
                K.length = kEnd - K.start;
            }
        }
        else if (J.start + 0.1f > K.start)
            J.start = removed;
        else
            J.length = K.start - J.start;
    }
}

// Toggles the selection of the notes that the rectangle touches. mouseDrag has just refreshed
// mWorkingNotes, so the toggle applies to the state at the press and a note regains it once the
// rectangle leaves.
void FreePianoRoll::DragLasso(float time, float row, float dt, float drow)
{
    mDragMode = DragMode::Lasso;
    mShowPendingRange = true;
    // Taking minimum and absolute size makes the rectangle valid for a drag in any direction.
    mLassoRect = {std::min(time, mMouseDownPosition.x), std::min(row, mMouseDownPosition.y), std::abs(dt),
                  std::abs(drow)};
    const Lasso& r = mLassoRect;
    for (uint32_t i = 0; i < mWorkingNotes.count; ++i)
    {
        Note& note = mWorkingNotes[i];
        const auto p = static_cast<float>(static_cast<int>(note.pitch) - static_cast<int>(mMinMidiNote));
        // The overlap must be greater than zero on both axes, so touching an edge does not count.
        // A pitch fills one full row: a lasso from row 3.2 to 4.5 reaches rows 3 and 4, but not 5.
        if (std::min(note.End(), r.start + r.width) - std::max(r.start, note.start) > 0.0f &&
            std::min(p + 1.0f, r.row + r.height) - std::max(r.row, p) > 0.0f)
            note.flags ^= kSelected;
    }
    const float r0 = RoundHalfAway(r.start);
    const float r1 = RoundHalfAway(r.start + r.width);
    // Combines with mSelectedRange, which stays unchanged until mouseUp, so the pending range can
    // shrink again as the lasso does.
    StepRange range = mSelectedRange.IsEmpty()
                          ? StepRange{r0, r1}
                          : StepRange{std::min(r0, mSelectedRange.start), std::max(r1, mSelectedRange.end)};
    mPendingRange = HoldSelection(range);
    NotifySelectedRangeChanged(mPendingRange);
}

void FreePianoRoll::mouseDrag(const juce::MouseEvent& e)
{
    SmartComponent::mouseDrag(e);
    DeclarativeUI::GuardCallback(
        "FreePianoRoll::mouseDrag",
        [&]
        {
            if (!mUsingWorkingNotes || getWidth() <= 0 || getHeight() <= 0 || mTrackMaxLength == 0)
                return;
            const float time = TimeAt(e.position.x);
            const float row = RowPositionAt(e.position.y);
            const float dt = time - mMouseDownPosition.x;
            const float drow = row - mMouseDownPosition.y;
            mSnapDisabled = e.mods.isCommandDown();
            // Starting over from mNotes is what makes dt and drow total offsets. It comes before
            // the veto, so a vetoed event shows the notes unedited.
            mWorkingNotes = mNotes;
            bool edited = false;
            const bool hovered = mHoveredNote >= 0 && static_cast<uint32_t>(mHoveredNote) < mNotes.count;
            if (!VetoesEdit(e.mods))
            {
                edited = true;
                switch (mDragMode)
                {
                case DragMode::ResizeStart:
                {
                    if (!hovered)
                        break;
                    const float d = SnapDelta(dt, mNotes[static_cast<size_t>(mHoveredNote)].start);
                    for (uint32_t i = 0; i < mWorkingNotes.count; ++i)
                    {
                        Note& note = mWorkingNotes[i];
                        if (!note.IsSelected())
                            continue;
                        // The end of the note stays put because start and length change by
                        // opposite amounts. A note at 2 with length 1 and d = 0.95 would keep
                        // 0.05, so it moves by 0.9 to 2.9 with length 0.1; with d = -3 it stops at
                        // 0 with length 3.
                        float applied = note.start + d < 0.0f ? -note.start : d;
                        if (note.length - d < 0.1f)
                            applied = note.length - 0.1f;
                        note.start += applied;
                        note.length -= applied;
                        ResolveOverlaps(i);
                    }
                    break;
                }
                case DragMode::ResizeEnd:
                    ResizeSelectedEnds(dt, true);
                    break;
                case DragMode::Move:
                {
                    if (e.mods.isAltDown())
                    {
                        // The count is fixed before copying, as the appended copies are selected
                        // too and would be copied again. The copies move and the originals stay.
                        // Once the list is full, the remaining selected notes are moved without a
                        // copy.
                        const uint32_t before = mWorkingNotes.count;
                        for (uint32_t i = 0; i < before && !mWorkingNotes.Full(); ++i)
                            if (mWorkingNotes[i].IsSelected())
                            {
                                mWorkingNotes[mWorkingNotes.count++] = mWorkingNotes[i];
                                mWorkingNotes[i].flags &= static_cast<uint8_t>(~kSelected);
                            }
                    }
                    // The cast cuts toward zero, so the pitch changes only after a full row in
                    // either direction.
                    edited = MoveSelected(static_cast<int>(drow), dt);
                    break;
                }
                case DragMode::VelocityDrag:
                {
                    const float dy = std::nearbyint(e.position.y - e.mouseDownPosition.y);
                    // A drag over 5% of the height covers 127 velocity steps, and upward is
                    // positive. At a height of 400 that is 20 pixels, so 5 pixels up adds 31. The
                    // clamp keeps velocity at 1 or above, since MIDI treats a note-on with
                    // velocity 0 as note-off.
                    const auto k = static_cast<int>(-dy * 127.0f / (0.05f * static_cast<float>(getHeight())));
                    for (uint32_t i = 0; i < mWorkingNotes.count; ++i)
                        if (mWorkingNotes[i].IsSelected())
                            mWorkingNotes[i].velocity =
                                static_cast<uint8_t>(std::clamp(mWorkingNotes[i].velocity + k, 1, 127));
                    break;
                }
                default:
                    DragLasso(time, row, dt, drow);
                    break;
                }
            }
            NotifyNotesChanged(mWorkingNotes);
            const bool workingHovered =
                mHoveredNote >= 0 && static_cast<uint32_t>(mHoveredNote) < mWorkingNotes.count;
            EmitHoveredNote(workingHovered ? mWorkingNotes[static_cast<size_t>(mHoveredNote)].pitch
                                           : static_cast<int>(mMinMidiNote) + static_cast<int>(row));
            if (edited)
                repaint();
        });
}

void FreePianoRoll::mouseUp(const juce::MouseEvent& e)
{
    SmartComponent::mouseUp(e);
    DeclarativeUI::GuardCallback(
        "FreePianoRoll::mouseUp",
        [&]
        {
            // The flag is saved and the gesture state cleared before the early return, so a
            // component that has lost its size cannot stay stuck in a drag.
            const bool pending = mUsingWorkingNotes;
            mDragStarted = false;
            mUsingWorkingNotes = false;
            mShowPendingRange = false;
            if (!pending || getWidth() <= 0 || getHeight() <= 0)
                return;
            const float dt = TimeAt(e.position.x) - mMouseDownPosition.x;
            const float drow = RowPositionAt(e.position.y) - mMouseDownPosition.y;
            switch (mDragMode)
            {
            case DragMode::ResizeStart:
            case DragMode::ResizeEnd:
                // A press released without horizontal movement stores nothing.
                if (dt != 0.0f)
                {
                    mNotes = mWorkingNotes;
                    Commit();
                }
                break;
            case DragMode::Move:
                if (dt != 0.0f || static_cast<int>(drow) != 0)
                {
                    mNotes = mWorkingNotes;
                    Commit();
                    // The pending range is the old range plus the offset and may reach past the
                    // track, as only the notes limited that offset; it is cut to the track here.
                    mSelectedRange = {std::max(0.0f, mPendingRange.start),
                                      std::min(static_cast<float>(mTrackMaxLength), mPendingRange.end)};
                    NotifySelectedRangeChanged(mSelectedRange);
                }
                break;
            case DragMode::Lasso:
                mSelectedRange = mPendingRange;
                // Lasso and velocity edits change neither position nor pitch, so they go through
                // WriteData instead of Commit.
                mNotes = mWorkingNotes;
                WriteData();
                NotifyNotesChanged(mNotes);
                break;
            case DragMode::VelocityDrag:
                if (drow != 0.0f)
                {
                    mNotes = mWorkingNotes;
                    WriteData();
                    NotifyNotesChanged(mNotes);
                }
                break;
            default:
                ResetNudge();
                return;
            }
            repaint();
            // UpdateHover preserves Lasso over empty space, so without this reset the next press
            // there would skip the range handling in mouseDown.
            if (mDragMode == DragMode::Lasso)
                mDragMode = DragMode::None;
            ResetNudge();
        });
}

// Adds a selected note of length 1 in the clicked grid cell, unless the pitch is outside 0 to 127
// or not in the scale. The caller commits.
void FreePianoRoll::DoubleClickEmpty(float x, float y)
{
    const int e = static_cast<int>(mMinMidiNote) + static_cast<int>(RowPositionAt(y));
    if (e < 0 || e > 127 || !InScale(e))
        return;
    const float g = std::floor(TimeAt(x));
    const float removed = static_cast<float>(mTrackMaxLength) + 1.0f;
    bool replaced = false;
    // The hit test can miss a short note in the same cell: with one from 4 to 4.25, a click at 4.6
    // still means cell 4. Such a note is replaced, not doubled.
    for (uint32_t i = 0; i < mNotes.count; ++i)
        if (std::floor(mNotes[i].start) == g && mNotes[i].pitch == e)
        {
            mNotes[i].start = removed;
            replaced = true;
        }
    if (replaced)
        SortAndDrop();
    // Guards the append below, which writes to the slot at count.
    if (mNotes.Full())
        return;
    Note note;
    note.start = g;
    note.length = 1.0f;
    note.pitch = note.unsnappedPitch = static_cast<uint8_t>(e);
    note.velocity = 100;
    note.flags = kSelected;
    mNotes[mNotes.count++] = note;
    mSelectedRange = mPendingRange = {g, g + 1.0f};
    NotifySelectedRangeChanged(mSelectedRange);
}

void FreePianoRoll::mouseDoubleClick(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("FreePianoRoll::mouseDoubleClick",
                                 [&]
                                 {
                                     if (getWidth() <= 0 || getHeight() <= 0 || mTrackMaxLength == 0)
                                         return;
                                     CommitPendingEdit();
                                     UpdateHover(e);
                                     // A double click on a note deletes it by parking it past the
                                     // track end ahead of Commit; on empty space it adds one.
                                     if (mHoveredNote >= 0)
                                         mNotes[static_cast<size_t>(mHoveredNote)].start =
                                             static_cast<float>(mTrackMaxLength) + 1.0f;
                                     else
                                         DoubleClickEmpty(e.position.x, e.position.y);
                                     Commit();
                                     ResetNudge();
                                 });
}

} // namespace Brenvik::JuceBrenvikLib
