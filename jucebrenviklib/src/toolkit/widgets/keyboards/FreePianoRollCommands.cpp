#include <algorithm>
#include <cctype>
#include <cmath>

#include <juce_audio_basics/juce_audio_basics.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/MessagePopup.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Standard MIDI files of real songs stay far below this; a larger file is
// not read into memory on the message thread.
constexpr juce::int64 kMaxMidiFileBytes = 16 * 1024 * 1024;

bool SameNotes(const FreePianoRoll::NoteList& a, const FreePianoRoll::NoteList& b)
{
    if (a.count != b.count)
        return false;
    for (uint32_t i = 0; i < a.count; ++i)
    {
        const FreePianoRoll::Note& x = a[i];
        const FreePianoRoll::Note& y = b[i];
        if (x.start != y.start || x.length != y.length || x.pitch != y.pitch || x.velocity != y.velocity ||
            x.channel != y.channel || x.flags != y.flags || x.unsnappedPitch != y.unsnappedPitch)
            return false;
    }
    return true;
}

} // namespace

void FreePianoRoll::RegisterCommandSlots()
{
    // What a slot throws is logged, never passed to the signal's sender.
    const auto guarded = [](const char* where, auto body)
    { return [where, body](auto... args) { DeclarativeUI::GuardCallback(where, [&] { body(args...); }); }; };
    RegisterSlot<void()>("clear", e_void_void, guarded("FreePianoRoll clear", [this] { Clear(); }));
    RegisterSlot<void()>("legato", e_void_void, guarded("FreePianoRoll legato", [this] { Legato(); }));
    RegisterSlot<void()>("duplicate", e_void_void,
                         guarded("FreePianoRoll duplicate",
                                 [this]
                                 {
                                     CommitPendingEdit();
                                     Duplicate();
                                     ResetNudge();
                                 }));
    RegisterSlot<void()>("applyscale", e_void_void,
                         guarded("FreePianoRoll applyscale", [this] { KeepScaledPitches(); }));
    RegisterSlot<void(int)>("transpose", e_void_int,
                            guarded("FreePianoRoll transpose", [this](int k) { Transpose(k); }));
    RegisterSlot<void(const std::string&)>(
        "loadfile", e_void_string,
        guarded("FreePianoRoll loadfile", [this](const std::string& path) { LoadFile(path); }));
}

void FreePianoRoll::InitAfterAllGUILoaded(DeclarativeUI::SShared& shared)
{
    mRootComponent = shared.mRootComponent;
}

// ---- Keys ----

bool FreePianoRoll::keyPressed(const juce::KeyPress& key)
{
    bool used = false;
    DeclarativeUI::GuardCallback("FreePianoRoll::keyPressed",
                                 [&]
                                 {
                                     const juce::ModifierKeys mods = key.getModifiers();
                                     const int code = key.getKeyCode();
                                     if (code == juce::KeyPress::deleteKey ||
                                         code == juce::KeyPress::backspaceKey)
                                     {
                                         DeleteSelected();
                                         ResetNudge();
                                         used = true;
                                         return;
                                     }
                                     if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
                                         code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
                                     {
                                         used = mNudge.referenceIndex != -1 && Nudge(key);
                                         return;
                                     }
                                     if (!mods.isCommandDown() && !mods.isCtrlDown())
                                         return;
                                     switch (code >= 0 && code < 256 ? std::toupper(code) : 0)
                                     {
                                     case 'A':
                                         SelectAll();
                                         break;
                                     case 'C':
                                         Copy();
                                         break;
                                     case 'X':
                                         Copy();
                                         DeleteSelected();
                                         ResetNudge();
                                         break;
                                     case 'V':
                                         Paste(false);
                                         ResetNudge();
                                         break;
                                     case 'D':
                                         CommitPendingEdit();
                                         Duplicate();
                                         ResetNudge();
                                         break;
                                     default:
                                         return;
                                     }
                                     used = true;
                                 });
    repaint();
    return used;
}

bool FreePianoRoll::Nudge(const juce::KeyPress& key)
{
    if (mNudge.referenceIndex < 0 || static_cast<uint32_t>(mNudge.referenceIndex) >= mNotes.count)
        return false;
    const juce::ModifierKeys mods = key.getModifiers();
    const int code = key.getKeyCode();
    const bool shift = mods.isShiftDown();
    const bool command = mods.isCommandDown();
    float f = mNudge.referenceFraction;
    float g = mNudge.timeOffset;
    int h = mNudge.semitoneOffset;
    float l = mNudge.lengthOffset;
    bool m = mNudge.onGrid;
    const auto fractionAt = [&](float offset)
    {
        const float x = mNotes[static_cast<size_t>(mNudge.referenceIndex)].start + offset;
        f = x - std::floor(x);
        m = f == 0.0f;
    };
    if (code == juce::KeyPress::upKey)
        h += shift ? 12 : 1;
    else if (code == juce::KeyPress::downKey)
        h -= shift ? 12 : 1;
    else
    {
        const float sign = code == juce::KeyPress::rightKey ? 1.0f : -1.0f;
        if (shift)
            l += sign * (command ? 0.025f : 1.0f);
        else if (command)
        {
            g += sign * 0.025f;
            fractionAt(g);
        }
        else if (f == 0.0f)
        {
            g += sign;
            m = true;
        }
        else
        {
            // Alternately onto the whole unit next to the note and onto the
            // next position with its own fraction.
            if (sign > 0.0f)
                g += m ? f : 1.0f - f;
            else
                g -= m ? 1.0f - f : f;
            m = !m;
        }
    }
    mBeforeNudge = mWorkingNotes;
    mWorkingNotes = mNotes;
    mUsingWorkingNotes = true;
    mSnapDisabled = true;
    mHoveredNote = -1;
    ResizeSelectedEnds(l, false);
    MoveSelected(h, g);
    Commit();
    if (!SameNotes(mWorkingNotes, mBeforeNudge))
    {
        mNudge.referenceFraction = f;
        mNudge.timeOffset = g;
        mNudge.semitoneOffset = h;
        mNudge.lengthOffset = l;
        mNudge.onGrid = m;
    }
    mSnapDisabled = false;
    return true;
}

// ---- Selection, clipboard ----

void FreePianoRoll::SelectAll()
{
    CommitPendingEdit();
    StepRange range;
    for (uint32_t i = 0; i < mNotes.count; ++i)
    {
        Note& note = mNotes[i];
        note.flags |= kSelected;
        range.start = i == 0 ? note.start : std::min(range.start, note.start);
        range.end = i == 0 ? note.End() : std::max(range.end, note.End());
    }
    mSelectedRange = range;
    NotifySelectedRangeChanged(mSelectedRange);
    ResetNudge();
    NotifyNotesChanged(mNotes);
}

void FreePianoRoll::Copy()
{
    mClipboard.count = 0;
    const StepRange range = mUsingWorkingNotes ? mPendingRange : mSelectedRange;
    const NoteList& list = GetCurrentNotes();
    for (uint32_t i = 0; i < list.count; ++i)
        if (list[i].IsSelected())
        {
            Note copy = list[i];
            copy.start -= range.start;
            mClipboard[mClipboard.count++] = copy;
        }
    mClipboardLength = range.end - range.start;
}

void FreePianoRoll::DeleteSelected()
{
    // A pending nudge is dropped: what it trimmed comes back.
    mUsingWorkingNotes = false;
    ClearNudgeOffsets();
    const float removed = static_cast<float>(mTrackMaxLength) + 1.0f;
    for (uint32_t i = 0; i < mNotes.count; ++i)
        if (mNotes[i].IsSelected())
            mNotes[i].start = removed;
    const float s = mSelectedRange.start;
    mSelectedRange = mPendingRange = {s, s};
    NotifySelectedRangeChanged(mSelectedRange);
    Commit();
}

void FreePianoRoll::Paste(bool wholeTrack)
{
    if (mUsingWorkingNotes)
    {
        mNotes = mWorkingNotes;
        mSelectedRange.start = mPendingRange.start;
        mUsingWorkingNotes = false;
        ClearNudgeOffsets();
    }
    const float pos = mSelectedRange.start;
    for (uint32_t i = 0; i < mNotes.count; ++i)
        mNotes[i].flags &= static_cast<uint8_t>(~kSelected);
    mSelectedRange = mPendingRange = {pos, pos};
    NotifySelectedRangeChanged(mSelectedRange);
    const uint16_t mask = ScaleMask();
    const auto end = static_cast<float>(mTrackMaxLength);
    for (uint32_t i = 0; i < mClipboard.count; ++i)
    {
        const Note& source = mClipboard[i];
        if (!source.IsSelected() || mNotes.Full())
            continue;
        Note note = source;
        note.start += pos;
        if (note.start >= end)
            break;
        note.pitch = SnapPitch(note.unsnappedPitch, mask, mScaleMode);
        mNotes[mNotes.count++] = note;
        ResolveOverlaps(mNotes.count - 1);
    }
    if (wholeTrack)
    {
        for (uint32_t i = 0; i < mNotes.count; ++i)
            mNotes[i].flags &= static_cast<uint8_t>(~kSelected);
        NotifySelectedRangeChanged(mSelectedRange);
    }
    Commit();
    mSelectedRange.end = pos + mClipboardLength;
}

void FreePianoRoll::WidenSelectedRange()
{
    StepRange range{std::max(mSelectedRange.start, 0.0f), mSelectedRange.end};
    const NoteList& list = GetCurrentNotes();
    for (uint32_t i = 0; i < list.count; ++i)
        if (list[i].IsSelected())
        {
            range.start = std::min(range.start, list[i].start);
            range.end = std::max(range.end, list[i].End());
        }
    mSelectedRange = range.start > range.end ? StepRange{} : range;
}

void FreePianoRoll::WriteTrackLength(uint32_t length)
{
    IParameterController* controller = FindControllerAt(kTrackLength);
    if (controller == nullptr)
        return;
    const float value =
        mTrackMaxLength > 1 ? static_cast<float>(length - 1) / static_cast<float>(mTrackMaxLength - 1) : 0.0f;
    controller->SetValue(false, value);
}

void FreePianoRoll::Duplicate()
{
    const uint32_t len = mTransport.trackLength;
    bool anySelected = false;
    for (uint32_t i = 0; i < mNotes.count && !anySelected; ++i)
        anySelected = mNotes[i].IsSelected();
    uint32_t newLength = len;
    bool whole = false;
    if (anySelected)
    {
        WidenSelectedRange();
        NotifySelectedRangeChanged(mSelectedRange);
    }
    else
    {
        for (uint32_t i = 0; i < mNotes.count; ++i)
            mNotes[i].flags |= kSelected;
        mSelectedRange = {0.0f, static_cast<float>(len)};
        newLength = std::min(2 * len, mTrackMaxLength);
        whole = true;
    }
    Copy();
    mSelectedRange.start = mSelectedRange.end;
    Paste(whole);
    if (newLength >= 1 && newLength <= mTrackMaxLength)
    {
        mTransport.trackLength = newLength;
        WriteTrackLength(newLength);
    }
    repaint();
}

// ---- Slots ----

void FreePianoRoll::Clear()
{
    CommitPendingEdit();
    mNotes.count = 0;
    ResetNudge();
    WriteData();
    NotifyNotesChanged(mNotes);
    repaint();
}

void FreePianoRoll::Legato()
{
    CommitPendingEdit();
    bool anySelected = false;
    for (uint32_t i = 0; i < mNotes.count && !anySelected; ++i)
        anySelected = mNotes[i].IsSelected();
    if (!anySelected)
    {
        for (uint32_t i = 0; i < mNotes.count; ++i)
            mNotes[i].flags |= kSelected;
        if (mTransport.trackLength >= 1)
            WriteTrackLength(mTransport.trackLength);
    }
    const auto trackLength = static_cast<float>(mTransport.trackLength);
    for (uint32_t i = 0; i < mNotes.count; ++i)
    {
        if (!mNotes[i].IsSelected())
            continue;
        const float s = mNotes[i].start;
        int next = -1;
        for (uint32_t j = i + 1; j < mNotes.count && next < 0; ++j)
            if (mNotes[j].start > s && mNotes[j].IsSelected())
                next = static_cast<int>(j);
        for (uint32_t j = i + 1; j < mNotes.count && next < 0; ++j)
            if (mNotes[j].start > s)
                next = static_cast<int>(j);
        if (next >= 0)
            mNotes[i].length = mNotes[static_cast<size_t>(next)].start - s;
        else if (s < trackLength)
            mNotes[i].length = trackLength - s;
        ResolveOverlaps(i);
        // Sorted again at each step, so that a removed note moves the later ones down.
        SortAndDrop();
    }
    Commit();
    WidenSelectedRange();
    NotifySelectedRangeChanged(mSelectedRange);
    ResetNudge();
}

void FreePianoRoll::KeepScaledPitches()
{
    CommitPendingEdit();
    for (uint32_t i = 0; i < mNotes.count; ++i)
        mNotes[i].unsnappedPitch = mNotes[i].pitch;
    WriteData();
    NotifyNotesChanged(mNotes);
    repaint();
    ResetNudge();
}

void FreePianoRoll::ShiftPitches(int k)
{
    for (uint32_t i = 0; i < mNotes.count; ++i)
    {
        mNotes[i].unsnappedPitch = static_cast<uint8_t>(std::clamp(mNotes[i].unsnappedPitch + k, 0, 127));
        mNotes[i].pitch = static_cast<uint8_t>(std::clamp(mNotes[i].pitch + k, 0, 127));
    }
    ApplyScale();
}

void FreePianoRoll::Transpose(int k)
{
    CommitPendingEdit();
    const auto lowest = static_cast<int64_t>(mMinMidiNote);
    const int64_t highest = lowest + static_cast<int64_t>(mRowCount) - 1;
    bool fits = true;
    for (uint32_t i = 0; i < mNotes.count && fits; ++i)
    {
        const int64_t moved = static_cast<int64_t>(mNotes[i].unsnappedPitch) + k;
        fits = moved >= lowest && moved <= highest;
    }
    if (fits)
        ShiftPitches(k);
    else
    {
        WriteData();
        NotifyNotesChanged(mNotes);
    }
    repaint();
}

// ---- MIDI files ----

void FreePianoRoll::ShowMessage(const std::string& message)
{
    mLastMessage = message;
    BRENVIK_LOG("gui", kLogWarning, getName().toStdString(), ": ", message);
    if (mMessagePopup == nullptr)
        if (auto* root = dynamic_cast<DeclarativeUI::SmartComponent*>(mRootComponent.getComponent()))
            if (auto* popup = dynamic_cast<MessagePopup*>(root->GetChild("MessagePopup", true)))
                mMessagePopup = popup;
    auto* popup = dynamic_cast<MessagePopup*>(mMessagePopup.getComponent());
    if (popup == nullptr)
        return;
    popup->Reset(IMessagePopup::kTypeError);
    popup->SetMessage(message);
    popup->OpenComponent();
}

void FreePianoRoll::FitOctaves()
{
    int lo = 128;
    int hi = 0;
    for (uint32_t i = 0; i < mNotes.count; ++i)
    {
        lo = std::min<int>(lo, mNotes[i].unsnappedPitch);
        hi = std::max<int>(hi, mNotes[i].unsnappedPitch);
    }
    const auto bottom = static_cast<int>(mMinMidiNote);
    const auto top = static_cast<int>(mMinMidiNote + mRowCount);
    int shift = 0;
    if (lo < bottom)
    {
        shift = 12 * ((bottom - lo + 11) / 12);
        if (hi + shift >= top)
            shift = 0;
    }
    else if (hi >= top)
    {
        shift = -12 * ((hi - top) / 12 + 1);
        if (lo + shift < bottom)
            shift = 0;
    }
    if (shift != 0)
    {
        ShiftPitches(shift);
        repaint();
    }
}

void FreePianoRoll::LoadFile(const std::string& path)
{
    const std::string opening = "An error occured when trying to open the file " + path + ".";
    const juce::String text = juce::String::fromUTF8(path.data(), static_cast<int>(path.size()));
    if (text.isEmpty() || !juce::File::isAbsolutePath(text))
    {
        ShowMessage(opening + " The file may be missing.");
        return;
    }
    const juce::File file(text);
    if (!file.existsAsFile())
    {
        ShowMessage(opening + " The file may be missing.");
        return;
    }
    if (file.getSize() > kMaxMidiFileBytes)
    {
        ShowMessage(opening + " The file is too large to be a MIDI file.");
        return;
    }
    juce::FileInputStream stream(file);
    if (!stream.openedOk())
    {
        ShowMessage(opening + " The file may be corrupted.");
        return;
    }
    juce::MidiFile midi;
    // Frame-based time (a negative format) has no quarter notes to count in.
    if (!midi.readFrom(stream, true) || midi.getTimeFormat() <= 0)
    {
        ShowMessage(opening + " The file is not a valid MIDI file.");
        return;
    }

    mNotes.count = 0;
    mShowPendingRange = false;
    mUsingWorkingNotes = false;
    const double scale = 1.0 / static_cast<double>(midi.getTimeFormat());
    const auto trackEnd = static_cast<double>(mTrackMaxLength);
    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const juce::MidiMessageSequence* track = midi.getTrack(t);
        for (int e = 0; track != nullptr && e < track->getNumEvents() && !mNotes.Full(); ++e)
        {
            const juce::MidiMessageSequence::MidiEventHolder* holder = track->getEventPointer(e);
            const juce::MidiMessage& on = holder->message;
            if (!on.isNoteOn() || holder->noteOffObject == nullptr)
                continue;
            const double end = holder->noteOffObject->message.getTimeStamp() * scale;
            if (!(end < trackEnd))
                continue;
            Note note;
            note.start = static_cast<float>(on.getTimeStamp() * scale);
            note.length = static_cast<float>(end - on.getTimeStamp() * scale);
            note.pitch = note.unsnappedPitch = static_cast<uint8_t>(on.getNoteNumber());
            note.velocity = on.getVelocity();
            note.channel = static_cast<uint8_t>(on.getChannel());
            mNotes[mNotes.count++] = note;
        }
    }
    SortAndDrop();
    mMouseDownPosition = {};
    mHoveredNote = -1;
    FitOctaves();
    const float removed = static_cast<float>(mTrackMaxLength) + 1.0f;
    for (uint32_t i = 0; i < mNotes.count; ++i)
        if (mNotes[i].unsnappedPitch < mMinMidiNote || mNotes[i].unsnappedPitch >= mMinMidiNote + mRowCount)
            mNotes[i].start = removed;
    Commit();
}

} // namespace Brenvik::JuceBrenvikLib
