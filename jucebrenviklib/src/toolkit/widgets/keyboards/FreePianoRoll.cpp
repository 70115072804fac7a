/*
 * Shows and edits a list of notes on a time and pitch grid whose content lives in one binary
 * parameter. Parameter changes arrive in ParamChanged: data is unpacked into mNotes, while
 * transport, scale and track length update their own state and repaint what they touch. Edits are
 * previewed in mWorkingNotes while mUsingWorkingNotes is set, then either become mNotes or are
 * dropped. Pitches are snapped to the scale from an unsnapped pitch kept beside each note.
 * Listeners such as companion views hear of new notes and ranges and can push their own edits back
 * through the roll.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/FreePianoRoll.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Bit 0 of the mask stands for C and bit 11 for B. With 0xab5, pitch 62 tests bit 2, which is set,
// and pitch 61 tests bit 1, which is not. The pitch must not be negative, as the remainder is used
// as a shift.
bool InMask(uint16_t mask, int pitch)
{
    return ((mask >> (pitch % 12)) & 1u) != 0;
}

bool IsBlackKey(int pitch)
{
    switch (pitch % 12)
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

} // namespace

// One mask per scale, in the order of the scale parameter's items, so reordering them changes what
// saved indices mean. Entry 0 has all twelve bits and leaves every pitch alone; 0xab5 has bits 0,
// 2, 4, 5, 7, 9 and 11, the major scale on C.
const std::array<uint16_t, FreePianoRoll::kScaleCount>& FreePianoRoll::ScaleMasks()
{
    static const std::array<uint16_t, kScaleCount> masks{0xfff, 0xab5, 0x5ad, 0x9ad, 0xaad, 0xad5,
                                                         0x6b5, 0x6ad, 0x5ab, 0x56b, 0x295, 0x4a9,
                                                         0x4e9, 0x081, 0x18d, 0x9cd, 0x9b3, 0x5b3};
    return masks;
}

// Finds the nearest scale pitch on each side, then chooses by mode: 0 goes down, 3 goes up, 1 and
// 2 take the nearer one and differ only on a tie. With 0xab5, pitch 61 lies between 60 and 62:
// mode 1 gives 60, mode 2 gives 62. With 0x081, pitch 64 lies between 60 and 67, so both give 67.
// A pitch already in the scale comes back unchanged.
uint8_t FreePianoRoll::SnapPitch(uint8_t unsnapped, uint16_t mask, int mode)
{
    const int p = unsnapped;
    int down = p;
    if (p != 0 && !InMask(mask, p))
    {
        // When nothing below fits, the answer is 0 even if the scale lacks it, so the result stays
        // a MIDI note.
        down = 0;
        for (int q = p - 1; q >= 1; --q)
            if (InMask(mask, q))
            {
                down = q;
                break;
            }
    }
    int up = p;
    if (p <= 126 && !InMask(mask, p))
    {
        // The same at the top: 127 is the fallback whether or not it belongs to the scale.
        up = 127;
        for (int q = p + 1; q <= 126; ++q)
            if (InMask(mask, q))
            {
                up = q;
                break;
            }
    }
    if (mode == 0)
        return static_cast<uint8_t>(down);
    if (mode == 3)
        return static_cast<uint8_t>(up);
    // For a pitch in the scale both distances are 0, and either branch of the tie returns the
    // pitch itself.
    const int below = p - down;
    const int above = up - p;
    if (below != above)
        return static_cast<uint8_t>(below < above ? down : up);
    return static_cast<uint8_t>(mode == 2 ? up : down);
}

// Parameter ids are put in role order here, which is what lets ParamChanged turn an index straight
// into a Role.
FreePianoRoll::FreePianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                             uint32_t rowCount, uint32_t trackMaxLength, uint32_t minMidiNote)
    : SmartComponent(name),
      IViewControlledWithParamList(
          generator,
          GetParamIdsFromNames(this, kRoleCount, WidgetRoleLists::FreePianoRollRoles(), ids, names), this),
      mRowCount(rowCount), mTrackMaxLength(trackMaxLength), mMinMidiNote(minMidiNote)
{
    CheckRequiredParam(name, kData);
    // WriteData sends a block of exactly kDataSize bytes, so a parameter of another size is
    // refused at once.
    if (GetParameterControllerAt(kData).GetDataSize() != kDataSize)
        BRENVIK_THROW("data param must be size of " + std::to_string(kDataSize) +
                      " because you have specified " + std::to_string(kMaxNotes) +
                      " notes, you can change it with the attribute 'nb-notes'.");
    RegisterSignal<void(int)>("HoveredNote", e_void_int, &mHoveredNoteSignal);
    RegisterCommandSlots();
}

FreePianoRoll::~FreePianoRoll()
{
    stopTimer();
    // Listeners keep a plain pointer back to the roll; clearing it stops them from using a roll
    // that is gone. They must still be alive here, so a listener that dies earlier has to remove
    // itself first.
    for (FreePianoRollListener* listener : mListeners)
        listener->roll = nullptr;
}

// Reads the element, with the predefined style as a second source for its attributes, and throws
// on values the roll cannot work with. The caller owns the result.
FreePianoRoll* FreePianoRoll::Create(const XmlNode* node, const std::string& name,
                                     DeclarativeUI::SShared& shared)
{
    if (node == nullptr)
        BRENVIK_THROW("freepianoroll " + name + ": no element");
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const auto& constants = shared.mNumericConstants;
    // Held in 64 bits, so that adding the minimum note below cannot overflow, even for an
    // attribute near INT_MAX.
    const int64_t rows =
        XMLUtils::GetOptionalAttributeWithMax<int>("rows-count", node, style, 128, constants, INT_MAX);
    if (rows < 1 || rows > 128)
        BRENVIK_THROW("Number of rows should be between 1 and 128 to be a valid piano roll");
    const int64_t minNote =
        XMLUtils::GetOptionalAttributeWithMax<int>("min-midi-note", node, style, 0, constants, INT_MAX);
    // The top row is minNote + rows - 1 and must not pass 127: 24 rows from 104 just fit, from 105
    // they do not.
    if (rows + minNote > 128)
        BRENVIK_THROW("Minimum midi note should be smaller than 128 - " + std::to_string(rows));
    if (minNote < 0)
        BRENVIK_THROW("Minimum midi note should positive or null");
    const int length =
        XMLUtils::GetOptionalAttributeWithMax<int>("track-max-length", node, style, 32, constants, INT_MAX);
    // A length of 0 is accepted; the conversions and the drawing each handle it without dividing
    // by it.
    if (length < 0)
        BRENVIK_THROW("Track length note should positive or null");

    // Held by a unique_ptr until the end, so the roll is freed if reading a colour throws.
    auto roll = std::make_unique<FreePianoRoll>(name, shared.mGenerator, parameters.ids, parameters.names,
                                                static_cast<uint32_t>(rows), static_cast<uint32_t>(length),
                                                static_cast<uint32_t>(minNote));
    Colours colours;
    const std::pair<const char*, juce::Colour*> colourAttributes[] = {
        {"bg-dark", &colours.bgDark},
        {"bg-light", &colours.bgLight},
        {"col-inactive-color", &colours.inactive},
        {"lines-color", &colours.lines},
        {"notes-color", &colours.notes},
        {"edited-note-color", &colours.editedNote},
        {"track-length-color", &colours.trackLength},
        {"playback-line-color", &colours.playback},
        {"cursor-color", &colours.cursor},
    };
    // A colour that is not given keeps the default already in the struct.
    for (const auto& [attribute, colour] : colourAttributes)
        *colour = AColour::GetOptionalColourAttribute(attribute, node, style, shared).value_or(*colour);
    roll->SetColours(colours);
    roll->setWantsKeyboardFocus(true);
    return roll.release();
}

// Listeners are not owned. Null is ignored, and one added twice is called twice.
void FreePianoRoll::AddListener(FreePianoRollListener* listener)
{
    if (listener == nullptr)
        return;
    mListeners.push_back(listener);
    listener->roll = this;
}

// Takes out every entry of this listener; its roll pointer is left as it was.
void FreePianoRoll::RemoveListener(FreePianoRollListener* listener)
{
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

void FreePianoRoll::NotifyNotesChanged(const NoteList& notes)
{
    // A listener may write into the roll: iterate over a copy of the list.
    const std::vector<FreePianoRollListener*> listeners = mListeners;
    for (FreePianoRollListener* listener : listeners)
        listener->OnNotesChanged(notes);
}

void FreePianoRoll::NotifySelectedRangeChanged(const StepRange& range)
{
    // The reference may be to mSelectedRange itself, which a listener could change; the copy gives
    // all of them the same range.
    const StepRange copy = range;
    const std::vector<FreePianoRollListener*> listeners = mListeners;
    for (FreePianoRollListener* listener : listeners)
        listener->OnSelectedRangeChanged(copy);
}

namespace
{

// Calls every listener but the sender, so that a companion does not get its own edit back. With a
// null sender all are told. The list is copied because a callback may add or remove listeners.
template <typename F>
void TellOthers(const std::vector<FreePianoRollListener*>& listeners, const FreePianoRollListener* from,
                F&& tell)
{
    const std::vector<FreePianoRollListener*> copy = listeners;
    for (FreePianoRollListener* listener : copy)
        if (listener != from)
            tell(*listener);
}

} // namespace

// Previews a companion's edit: the notes are shown and passed on, but mNotes and the parameter
// stay untouched until TakeCompanionNotes or DropCompanionNotes ends the preview.
void FreePianoRoll::ShowCompanionNotes(const NoteList& list, const FreePianoRollListener* from)
{
    mWorkingNotes = list;
    mUsingWorkingNotes = true;
    mMouseDownPosition = {};
    // The hovered note is an index into the list just replaced, so it no longer means anything.
    mHoveredNote = -1;
    TellOthers(mListeners, from, [this](FreePianoRollListener& l) { l.OnNotesChanged(mWorkingNotes); });
    repaint();
}

void FreePianoRoll::ShareSelectedRange(const StepRange& range, const FreePianoRollListener* from)
{
    mSelectedRange = range;
    TellOthers(mListeners, from,
               [this](FreePianoRollListener& l) { l.OnSelectedRangeChanged(mSelectedRange); });
    repaint();
}

// Makes a companion's notes the real ones and writes them to the parameter, ending any preview.
void FreePianoRoll::TakeCompanionNotes(const NoteList& list, const FreePianoRollListener* from)
{
    mNotes = list;
    // Cleared before WriteData, which takes its notes from GetCurrentNotes and must now find the
    // committed list.
    mUsingWorkingNotes = false;
    WriteData();
    NotifyNotesChanged(mNotes);
    // Comes after mNotes is replaced, because the nudge reference is looked up in that list.
    ResetNudge();
    mMouseDownPosition = {};
    mHoveredNote = -1;
    TellOthers(mListeners, from, [this](FreePianoRollListener& l) { l.OnNotesChanged(mNotes); });
    repaint();
}

// mNotes was never changed by the preview, so telling the others about it again is enough to undo
// what they show.
void FreePianoRoll::DropCompanionNotes(const FreePianoRollListener* from)
{
    if (!mUsingWorkingNotes)
        return;
    mUsingWorkingNotes = false;
    TellOthers(mListeners, from, [this](FreePianoRollListener& l) { l.OnNotesChanged(mNotes); });
    repaint();
}

uint16_t FreePianoRoll::ScaleMask() const
{
    return ScaleMasks()[static_cast<size_t>(std::clamp(mScaleIndex, 0, kScaleCount - 1))];
}

// Width of one time unit: 640 px over a length of 32 gives 20 px. A length of 0 gives 0, which
// puts every time at the left edge.
float FreePianoRoll::PixelsPerUnit() const
{
    return mTrackMaxLength > 0 ? static_cast<float>(getWidth()) / static_cast<float>(mTrackMaxLength) : 0.0f;
}

// The inverse of PixelsPerUnit: with those numbers x 50 is time 2.5. A view without width gives 0.
float FreePianoRoll::TimeAt(float x) const
{
    return getWidth() > 0 ? x * static_cast<float>(mTrackMaxLength) / static_cast<float>(getWidth()) : 0.0f;
}

// Counts rows from the bottom, where the lowest pitch is: with 24 rows in 240 px, y 235 gives 0.5,
// inside row 0, and y 0 gives 24, one past the top row.
float FreePianoRoll::RowPositionAt(float y) const
{
    const auto height = static_cast<float>(getHeight());
    return height > 0.0f ? static_cast<float>(mRowCount) * (height - y) / height : 0.0f;
}

void FreePianoRoll::RepaintStrip(float x)
{
    Transport::RepaintStrip(*this, GetScale(), x);
}

void FreePianoRoll::Transport::RepaintStrip(juce::Component& view, float scale, float x)
{
    // At scale 1 a line at x 100 repaints 98 to 108, enough for the 3 px cursor centred on x and
    // for the 1 px playback line.
    const juce::Rectangle<float> strip(x - 2.0f * scale, 0.0f, 10.0f * scale,
                                       static_cast<float>(view.getHeight()));
    const juce::Rectangle<int> area =
        strip.getSmallestIntegerContainer().getIntersection(view.getLocalBounds());
    if (!area.isEmpty())
        view.repaint(area);
}

// Values of 0.5 and above mean running. Only a change repaints, and only the strip where the line
// appears or vanishes.
void FreePianoRoll::Transport::FollowRunning(float value, juce::Component& view, float unit, float scale)
{
    const bool running = value >= 0.5f;
    if (running == isRunning)
        return;
    isRunning = running;
    RepaintStrip(view, scale, playPosition * unit);
}

void FreePianoRoll::Transport::FollowPosition(float fraction, uint32_t trackMaxLength, juce::Component& view,
                                              float unit, float scale)
{
    // The host gives a fraction of the whole track: 0.25 of a length of 32 is unit 8.
    const float p = static_cast<float>(trackMaxLength) * fraction;
    // NaN is never equal to the old position, so it needs the separate test; stored, it would make
    // the strip and the line impossible to place.
    if (p == playPosition || !std::isfinite(p))
        return;
    // The old place is repainted before the position changes and the new one after; without the
    // first call the old line would stay on screen.
    RepaintStrip(view, scale, playPosition * unit);
    playPosition = p;
    RepaintStrip(view, scale, playPosition * unit);
}

void FreePianoRoll::Transport::FollowTrackLength(int itemIndex, juce::Component& view, float unit,
                                                 float scale)
{
    // Item 0 is a length of 1, and a negative index counts as item 0, so the length is never 0.
    const auto v = static_cast<uint32_t>(std::max(itemIndex, 0) + 1);
    if (v == trackLength)
        return;
    // Only the zone between the two ends changes its shading. From 8 to 12 at 20 px per unit and
    // scale 1 it runs from 158 to 248, which takes in both end lines at 160 and 240.
    const float from = static_cast<float>(std::min(v, trackLength)) * unit - 2.0f * scale;
    const float span =
        static_cast<float>(std::max(v, trackLength) - std::min(v, trackLength)) * unit + 10.0f * scale;
    view.repaint(juce::Rectangle<float>(from, 0.0f, span, static_cast<float>(view.getHeight()))
                     .getSmallestIntegerContainer()
                     .getIntersection(view.getLocalBounds()));
    trackLength = v;
}

// Draws the end line, the shading after it and, while running, the playback line on top of both.
void FreePianoRoll::Transport::Draw(juce::Graphics& g, const juce::Component& view, float unit, float scale,
                                    juce::Colour trackLengthColour, juce::Colour inactiveColour,
                                    juce::Colour playbackColour) const
{
    const auto width = static_cast<float>(view.getWidth());
    const auto height = static_cast<float>(view.getHeight());
    if (height <= 0.0f)
        return;
    float x = static_cast<float>(trackLength) * unit;
    // At full length the line would start just outside the right edge, so it is moved in to stay
    // visible.
    if (x == width)
        x -= 2.0f * scale;
    g.setColour(trackLengthColour);
    // The position is cut to a whole pixel so that a 1 px line is not blurred over two.
    g.fillRect(juce::Rectangle<float>(std::trunc(x), 0.0f, 1.0f, height));
    g.setColour(inactiveColour);
    g.fillRect(juce::Rectangle<float>(x + 1.0f, 0.0f, width - 1.0f - x, height));
    if (isRunning)
    {
        g.setColour(playbackColour);
        g.fillRect(juce::Rectangle<float>(std::trunc(playPosition * unit), 0.0f, 1.0f, height));
    }
}

void FreePianoRoll::EmitHoveredNote(int note)
{
    mHoveredNoteSignal(note);
}

// ---- Parameters ----

void FreePianoRoll::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "FreePianoRoll::ParamChanged",
        [&]
        {
            const int32_t index = GetParamIdxFromId(static_cast<int32_t>(paramId));
            if (index < 0 || index >= static_cast<int32_t>(kRoleCount))
                return;
            // A role may have no parameter; a change for it is then ignored.
            IParameterController* controller = FindControllerAt(static_cast<size_t>(index));
            if (controller == nullptr)
                return;
            const float pxU = PixelsPerUnit();
            switch (static_cast<Role>(index))
            {
            case kIsRunning:
                mTransport.FollowRunning(controller->GetValue(), *this, pxU, GetScale());
                break;
            case kPosition:
                mTransport.FollowPosition(controller->GetValue(), mTrackMaxLength, *this, pxU, GetScale());
                break;
            case kData:
                ReadData();
                break;
            case kTrackLength:
                mTransport.FollowTrackLength(controller->GetDiscreteIndex(), *this, pxU, GetScale());
                break;
            case kScale:
                // Clamped because the index picks an entry of ScaleMasks; ApplyScale then snaps
                // the notes again and writes them back to the data parameter.
                mScaleIndex = std::clamp(controller->GetDiscreteIndex(), 0, kScaleCount - 1);
                ApplyScale();
                break;
            case kScaleMode:
                // The range is that of the four modes SnapPitch distinguishes.
                mScaleMode = std::clamp(controller->GetDiscreteIndex(), 0, 3);
                ApplyScale();
                break;
            default:
                break;
            }
        });
}

// Unpacks the data block: a 4-byte note count, then records with start and length as floats at
// bytes 0 and 4, and pitch, velocity, channel and flags at bytes 8 to 11. Incoming data replaces
// the notes, clears both ranges and discards any preview.
void FreePianoRoll::ReadData()
{
    const auto [bytes, size] = GetParameterControllerAt(kData).GetData();
    // A null pointer counts as an empty block, which leaves the count at 0 and so empties the
    // roll.
    const uint64_t available = bytes != nullptr ? size : 0;
    if (available > 0)
        std::memcpy(mDataBlock.data(), bytes, static_cast<size_t>(std::min<uint64_t>(available, kDataSize)));
    uint32_t count = 0;
    if (available >= 4)
        std::memcpy(&count, bytes, 4);
    // A block from a preset or the host may claim more notes than it holds.
    const uint64_t held = available >= 4 ? (available - 4) / kRecordSize : 0;
    // The smallest of the three wins: a block that claims 10 notes but has room for 3 records
    // yields 3.
    count = static_cast<uint32_t>(std::min<uint64_t>({count, kMaxNotes, held}));
    mNotes.count = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* record = bytes + 4 + kRecordSize * i;
        Note note;
        // memcpy is used because a record need not be aligned for a float.
        std::memcpy(&note.start, record, 4);
        std::memcpy(&note.length, record + 4, 4);
        // Not a time: such a note cannot be placed, sorted or drawn.
        if (!std::isfinite(note.start) || !std::isfinite(note.length))
            continue;
        note.pitch = record[8];
        note.velocity = record[9];
        note.channel = record[10];
        // Selection belongs to the view, so a selected flag saved with the data is not taken over.
        note.flags = static_cast<uint8_t>(record[11] & ~kSelected);
        // Only the snapped pitch is stored, so it becomes the starting point for later scale
        // changes.
        note.unsnappedPitch = note.pitch;
        // The count grows only for notes that are kept, so a skipped record leaves no gap in the
        // list.
        mNotes[mNotes.count++] = note;
    }
    mSelectedRange = mPendingRange = {};
    NotifySelectedRangeChanged(mSelectedRange);
    mUsingWorkingNotes = false;
    mMouseDownPosition = {};
    mHoveredNote = -1;
    NotifyNotesChanged(mNotes);
    NotifySelectedRangeChanged(mSelectedRange);
    repaint();
}

// ---- Edits ----

void FreePianoRoll::WriteData()
{
    const NoteList& list = GetCurrentNotes();
    std::memcpy(mDataBlock.data(), &list.count, 4);
    for (uint32_t i = 0; i < list.count; ++i)
    {
        uint8_t* record = mDataBlock.data() + 4 + kRecordSize * i;
        const Note& note = list[i];
        std::memcpy(record, &note.start, 4);
        std::memcpy(record + 4, &note.length, 4);
        record[8] = note.pitch;
        record[9] = note.velocity;
        record[10] = note.channel;
        record[11] = note.flags;
    }
    SetParamData(GetParamIdFromIdx(kData), mDataBlock.data(), kDataSize, false);
}

// Snapping starts from unsnappedPitch, not from the pitch last shown, so trying several scales
// does not make notes drift. A note at 61 goes to 60 in scale 1 with mode 0 and returns to 61 when
// scale 0 is chosen.
void FreePianoRoll::ApplyScale()
{
    NoteList& list = CurrentNotes();
    const uint16_t mask = ScaleMask();
    for (uint32_t i = 0; i < list.count; ++i)
        list[i].pitch = SnapPitch(list[i].unsnappedPitch, mask, mScaleMode);
    WriteData();
    NotifyNotesChanged(GetCurrentNotes());
    repaint();
}

void FreePianoRoll::SortAndDrop()
{
    NoteList& list = CurrentNotes();
    // Ordering by start puts the notes that begin too late at the end, where the loop below can
    // cut them off. The comparison needs real numbers, which is one reason ReadData refuses NaN.
    // Notes with equal starts may change places.
    std::sort(list.notes.begin(), list.notes.begin() + list.count,
              [](const Note& a, const Note& b) { return a.start < b.start; });
    const auto end = static_cast<float>(mTrackMaxLength);
    // With a length of 32, a note starting at 32 goes, while one at 31.9 stays even if it rings
    // past the end.
    while (list.count > 0 && list[list.count - 1].start >= end)
        --list.count;
}

// Finishes an edit: sorts, then snaps, writes and notifies through ApplyScale. Sorting can
// renumber the notes, so the hovered index is cleared.
void FreePianoRoll::Commit()
{
    SortAndDrop();
    mMouseDownPosition = {};
    mHoveredNote = -1;
    ApplyScale();
}

// Turns the preview into the real notes and range, without writing the parameter; that is left to
// a later step such as Commit. Does nothing when no preview is open.
void FreePianoRoll::CommitPendingEdit()
{
    if (!mUsingWorkingNotes)
        return;
    mNotes = mWorkingNotes;
    mSelectedRange = mPendingRange;
    mUsingWorkingNotes = false;
    ClearNudgeOffsets();
}

// Sets the running offsets to zero but keeps the reference note and its fraction, unlike
// ResetNudge.
void FreePianoRoll::ClearNudgeOffsets()
{
    mNudge.timeOffset = 0.0f;
    mNudge.semitoneOffset = 0;
    mNudge.lengthOffset = 0.0f;
    mNudge.onGrid = false;
}

// Takes the first selected note of mNotes as the reference for nudging. A start of 5.25 gives the
// fraction 0.25 and is off the grid; 5.0 gives 0 and is on it. With nothing selected the state
// stays at its defaults.
void FreePianoRoll::ResetNudge()
{
    mNudge = NudgeState{};
    for (uint32_t i = 0; i < mNotes.count; ++i)
        if (mNotes[i].IsSelected())
        {
            mNudge.referenceIndex = static_cast<int32_t>(i);
            mNudge.referenceFraction = mNotes[i].start - std::floor(mNotes[i].start);
            mNudge.onGrid = mNudge.referenceFraction == 0.0f;
            break;
        }
}

// ---- Drawing ----

juce::Colour FreePianoRoll::GetNoteColour(float f) const
{
    const juce::Colour c = mColours.notes;
    const juce::Colour c1 =
        juce::Colour::fromHSV(c.getHue(), std::min(c.getSaturation() * (0.2f + 0.8f * f), 1.0f),
                              c.getBrightness(), c.getFloatAlpha());
    return juce::Colour::fromHSV(c1.getHue(), c1.getSaturation(),
                                 std::min(c1.getBrightness() * (0.6f + 0.4f * f), 1.0f), c.getFloatAlpha());
}

// Paints back to front: bars, grid lines, cursor, edit marker, notes, transport and lasso. The
// order matters, as each layer covers the ones before it.
void FreePianoRoll::DrawBackground(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float pxU = PixelsPerUnit();
    const float rowH = mRowCount > 0 ? height / static_cast<float>(mRowCount) : 0.0f;
    const float s = GetScale();
    const uint16_t mask = ScaleMask();
    // Row 0 is at the top and shows the highest pitch: from 36 with 24 rows that is 59.
    const auto topPitch = static_cast<int>(mMinMidiNote + mRowCount) - 1;

    if (mTrackMaxLength >= 4)
    {
        const uint32_t bars = mTrackMaxLength / 4;
        const float barW = width / static_cast<float>(bars);
        for (uint32_t b = 0; b < bars; ++b)
        {
            const juce::Colour bar = (b % 2 == 0) ? mColours.bgDark : mColours.bgLight;
            for (uint32_t r = 0; r < mRowCount; ++r)
            {
                const int pitch = topPitch - static_cast<int>(r);
                juce::Colour c = bar;
                // Scale 0 contains every pitch, so tinting its rows would only recolour the whole
                // grid.
                if (mScaleIndex != 0 && InMask(mask, pitch))
                    c = c.interpolatedWith(mColours.notes, 0.25f);
                if (IsBlackKey(pitch))
                    c = juce::Colour(static_cast<uint8_t>(c.getRed() * 0.8333333f),
                                     static_cast<uint8_t>(c.getGreen() * 0.8333333f),
                                     static_cast<uint8_t>(c.getBlue() * 0.8333333f), c.getAlpha());
                g.setColour(c);
                g.fillRect(juce::Rectangle<float>(static_cast<float>(b) * barW, static_cast<float>(r) * rowH,
                                                  barW, rowH));
            }
        }
    }

    if (height > 0.0f)
    {
        g.setColour(mColours.lines);
        for (uint32_t i = 0; i < mTrackMaxLength; ++i)
            g.fillRect(
                juce::Rectangle<float>(std::trunc(static_cast<float>(i) * pxU + 0.5f), 0.0f, 1.0f, height));
        if (width > 0.0f)
            for (uint32_t r = 0; r < mRowCount; ++r)
                g.fillRect(juce::Rectangle<float>(0.0f, std::trunc(static_cast<float>(r) * rowH + 0.5f),
                                                  width, 1.0f));
    }
    // Without a length there is no time axis to place notes on, so the view is shaded and the rest
    // is left out.
    if (mTrackMaxLength == 0)
    {
        g.setColour(mColours.inactive);
        g.fillRect(getLocalBounds().toFloat().withTrimmedLeft(1.0f));
        return;
    }

    const StepRange& range = mShowPendingRange ? mPendingRange : mSelectedRange;
    // Only an empty range is a cursor; it is drawn 3 px wide and centred on its time.
    if (range.IsEmpty())
    {
        g.setColour(mColours.cursor);
        g.fillRect(juce::Rectangle<float>(range.start * pxU - 1.5f * s, 0.0f, 3.0f * s, height));
    }

    const NoteList& list = GetCurrentNotes();
    // The index is checked against the current list before it is used, since the list may have
    // become shorter.
    if (mUsingWorkingNotes && mHoveredNote >= 0 && static_cast<uint32_t>(mHoveredNote) < list.count)
    {
        const Note& edited = list[static_cast<size_t>(mHoveredNote)];
        // The marker follows the edge being moved: the end when resizing from the right, otherwise
        // the start.
        const float e = mDragMode == DragMode::ResizeEnd ? edited.End() : edited.start;
        // The marker is twice as wide while a drag is snapping, which shows that snapping is on.
        const float w = (mDragStarted && !mSnapDisabled) ? 4.0f * s : 2.0f * s;
        g.setColour(juce::Colour(0xff000000u));
        g.fillRect(juce::Rectangle<float>(e * pxU, 0.0f, w, height));
    }

    for (uint32_t i = 0; i < list.count; ++i)
    {
        const Note& note = list[i];
        // Rows are flipped because y grows downwards: pitch 60 with a minimum of 48 and 24 rows
        // lies 11 rows from the top. Very short notes are drawn 0.1 units long so that they can
        // still be seen.
        const juce::Rectangle<float> box(
            note.start * pxU,
            (static_cast<float>(mRowCount) -
             (static_cast<float>(note.pitch) - static_cast<float>(mMinMidiNote)) - 1.0f) *
                rowH,
            std::max(note.length, 0.1f) * pxU, rowH);
        juce::Colour fill = GetNoteColour(static_cast<float>(note.velocity) / 127.0f);
        // Half a turn of the hue gives the opposite colour, which stands out at any velocity.
        if ((note.flags & kVelocityHovered) != 0)
            fill = fill.withRotatedHue(0.5f);
        g.setColour(fill);
        g.fillRect(box);
        g.setColour(note.IsSelected() ? mColours.editedNote : juce::Colour(0xff000000u));
        g.drawRect(box, 1.0f);
    }

    // Drawn after the notes so that its shading also covers those past the track length.
    mTransport.Draw(g, *this, pxU, s, mColours.trackLength, mColours.inactive, mColours.playback);

    if (mDragMode == DragMode::Lasso)
    {
        g.setColour(juce::Colour(0xffffffffu));
        g.drawRect(juce::Rectangle<float>(
                       mLassoRect.start * pxU,
                       (static_cast<float>(mRowCount) - mLassoRect.row - mLassoRect.height) * rowH,
                       mLassoRect.width * pxU, mLassoRect.height * rowH),
                   2.0f);
    }
}

void FreePianoRoll::UpdateAfterChildrenLoading()
{
    // Every 40 ms, about 25 times a second, the timer refreshes the cursor.
    startTimer(40);
}

void FreePianoRoll::timerCallback()
{
    // Only the strip around the range's start is repainted, and only while the view is showing,
    // which keeps the steady refresh cheap.
    if (isShowing())
        RepaintStrip(PixelsPerUnit() * (mShowPendingRange ? mPendingRange.start : mSelectedRange.start));
}

} // namespace Brenvik::JuceBrenvikLib
