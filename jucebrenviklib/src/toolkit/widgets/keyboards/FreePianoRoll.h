#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

class FreePianoRollListener;

// A pitch-by-time note editor whose notes have any start and length (element
// "freepianoroll"). Up to kMaxNotes notes live in the data parameter "Data";
// the roll also follows the transport ("IsRunning", "CurentPosition"), the
// track length and a scale with a snapping mode, to which every note's pitch
// is snapped while its unsnapped pitch keeps what the user placed. Time runs
// in track units (grid steps) over the width, rows are MIDI notes from the
// bottom. A gesture edits a working copy of the notes that its release
// commits (sorted, notes past the end dropped, scale applied, "Data"
// written). Companions follow it as FreePianoRollListeners. Message thread
// only.
class FreePianoRoll : public DeclarativeUI::SmartComponent,
                      public IViewControlledWithParamList,
                      private juce::Timer
{
public:
    static constexpr uint32_t kMaxNotes = 1024;
    static constexpr uint32_t kRecordSize = 12;
    static constexpr uint32_t kDataSize = 4 + kRecordSize * kMaxNotes;
    static constexpr int kScaleCount = 18;

    enum Role : size_t
    {
        kIsRunning = 0,
        kPosition,
        kData,
        kTrackLength,
        kScale,
        kScaleMode,
        kRoleCount,
    };

    enum Flags : uint8_t
    {
        kSelected = 1,
        kVelocityHovered = 2,
        kHovered = 4,
    };

    enum class DragMode : int32_t
    {
        None = 0,
        ResizeStart,
        ResizeEnd,
        Move,
        Lasso,
        ShiftOverNote,
        VelocityDrag,
    };

    struct Note
    {
        float start = 0.0f;
        float length = 0.0f;
        uint8_t pitch = 0;
        uint8_t velocity = 0;
        uint8_t channel = 0;
        uint8_t flags = 0;
        uint8_t unsnappedPitch = 0;

        bool IsSelected() const { return (flags & kSelected) != 0; }
        float End() const { return start + length; }
    };

    struct NoteList
    {
        uint32_t count = 0;
        std::array<Note, kMaxNotes> notes{};

        Note& operator[](size_t i) { return notes[i]; }
        const Note& operator[](size_t i) const { return notes[i]; }
        bool Full() const { return count >= kMaxNotes; }
    };

    struct StepRange
    {
        float start = 0.0f;
        float end = 0.0f;
        bool IsEmpty() const { return start == end; }
        bool operator==(const StepRange& other) const { return start == other.start && end == other.end; }
    };

    struct Colours
    {
        juce::Colour bgDark{0xff4c4c4cu};
        juce::Colour bgLight{0xff545454u};
        juce::Colour inactive{0xff404040u};
        juce::Colour lines{0xff404040u};
        juce::Colour notes{0xff202020u};
        juce::Colour editedNote{0xffffffffu};
        juce::Colour trackLength{0xffffffffu};
        juce::Colour playback{0xffff4040u};
        juce::Colour cursor{0xffffffffu};
    };

    // The transport that the roll and its velocity lane both follow and draw:
    // the play line and the track-length line with the inactive area after
    // it. Moves repaint only the strips around the lines.
    struct Transport
    {
        bool isRunning = false;
        float playPosition = 0.0f;
        uint32_t trackLength = 0;

        static void RepaintStrip(juce::Component& view, float scale, float x);
        void FollowRunning(float value, juce::Component& view, float unit, float scale);
        void FollowPosition(float fraction, uint32_t trackMaxLength, juce::Component& view, float unit,
                            float scale);
        void FollowTrackLength(int itemIndex, juce::Component& view, float unit, float scale);
        void Draw(juce::Graphics& g, const juce::Component& view, float unit, float scale,
                  juce::Colour trackLengthColour, juce::Colour inactiveColour,
                  juce::Colour playbackColour) const;
    };

    // The 12-bit pitch-class sets of the scales, rooted on C.
    static const std::array<uint16_t, kScaleCount>& ScaleMasks();
    // unsnapped snapped into mask: mode 0 down, 1 nearest (ties down),
    // 2 nearest (ties up), 3 up.
    static uint8_t SnapPitch(uint8_t unsnapped, uint16_t mask, int mode);

    // Throws CException when "Data" is missing or not kDataSize bytes, or a
    // bound name is no role.
    FreePianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<uint32_t>& ids, const std::vector<std::string>& names, uint32_t rowCount,
                  uint32_t trackMaxLength, uint32_t minMidiNote);
    ~FreePianoRoll() override;

    // Throws CException on a bad attribute or parameter.
    static FreePianoRoll* Create(const XmlNode* node, const std::string& name,
                                 DeclarativeUI::SShared& shared);

    // The roll does not own its listeners; one that dies first removes itself.
    void AddListener(FreePianoRollListener* listener);
    void RemoveListener(FreePianoRollListener* listener);

    uint32_t GetRowCount() const { return mRowCount; }
    uint32_t GetTrackMaxLength() const { return mTrackMaxLength; }
    uint32_t GetMinMidiNote() const { return mMinMidiNote; }
    uint32_t GetTrackLength() const { return mTransport.trackLength; }
    float GetPlayPosition() const { return mTransport.playPosition; }
    bool IsRunning() const { return mTransport.isRunning; }
    int GetHoveredNote() const { return mHoveredNote; }
    DragMode GetDragMode() const { return mDragMode; }
    const StepRange& GetSelectedRange() const { return mSelectedRange; }
    const StepRange& GetPendingRange() const { return mPendingRange; }
    bool IsUsingWorkingNotes() const { return mUsingWorkingNotes; }
    // The committed notes, and the list shown (the working one during an edit).
    const NoteList& GetNotes() const { return mNotes; }
    const NoteList& GetCurrentNotes() const { return mUsingWorkingNotes ? mWorkingNotes : mNotes; }
    NoteList& CurrentNotes() { return mUsingWorkingNotes ? mWorkingNotes : mNotes; }
    const Colours& GetColours() const { return mColours; }
    void SetColours(const Colours& colours) { mColours = colours; }

    // Snaps every current note to the scale, writes "Data", tells the
    // listeners and repaints.
    void ApplyScale();
    // Sorts the current notes by start, drops those past the track, then
    // ApplyScale.
    void Commit();
    // Makes a pending edit the committed state.
    void CommitPendingEdit();
    void WriteData();
    void NotifyNotesChanged(const NoteList& notes);
    void NotifySelectedRangeChanged(const StepRange& range);
    // The fill of a note of velocity fraction f.
    juce::Colour GetNoteColour(float velocityFraction) const;

    // Mouse editing operations, also used by the commands.
    void ResizeSelectedEnds(float delta, bool resolve);
    bool MoveSelected(int semitones, float delta);
    void ResolveOverlaps(size_t index);
    void ResetNudge();

    // Commands, for the keys and the named slots.
    void SelectAll();
    void Copy();
    void DeleteSelected();
    void Paste(bool wholeTrack);
    void Duplicate();
    void Clear();
    void Legato();
    // The snapped pitches become the notes' own.
    void KeepScaledPitches();
    void Transpose(int semitones);
    // Replaces the notes by those of a standard MIDI file, one unit a
    // quarter note; a file that cannot be read leaves them and shows why.
    void LoadFile(const std::string& path);
    // A companion's edit: shown while it lasts, shared, then handed over
    // (written to "Data" as it is, not sorted nor snapped) or dropped. The
    // other listeners are told.
    void ShowCompanionNotes(const NoteList& list, const FreePianoRollListener* from);
    void ShareSelectedRange(const StepRange& range, const FreePianoRollListener* from);
    void TakeCompanionNotes(const NoteList& list, const FreePianoRollListener* from);
    void DropCompanionNotes(const FreePianoRollListener* from);

    // The last message shown (or that had no popup to show it).
    const std::string& GetLastMessage() const { return mLastMessage; }
    const NoteList& GetClipboard() const { return mClipboard; }

    void ParamChanged(uint32_t paramId) override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SShared& shared) override;
    bool keyPressed(const juce::KeyPress& key) override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    struct NudgeState
    {
        float referenceFraction = 0.0f;
        int32_t referenceIndex = -1;
        float timeOffset = 0.0f;
        int32_t semitoneOffset = 0;
        float lengthOffset = 0.0f;
        bool onGrid = false;
    };
    struct Lasso
    {
        float start = 0.0f;
        float row = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
    };

    void timerCallback() override;
    void ReadData();
    void SortAndDrop();
    float PixelsPerUnit() const;
    float TimeAt(float x) const;
    float RowPositionAt(float y) const;
    uint16_t ScaleMask() const;
    bool InScale(int pitch) const { return ((ScaleMask() >> (pitch % 12)) & 1u) != 0; }
    void RepaintStrip(float x);
    void EmitHoveredNote(int note);
    void UpdateHover(const juce::MouseEvent& e);
    float SnapDelta(float delta, float reference);
    // The range widened to hold every selected current note; (0, 0) when
    // its start passes its end.
    StepRange HoldSelection(StepRange range) const;
    void SelectionSpanOrEmpty();
    void DragLasso(float time, float row, float dt, float drow);
    void DoubleClickEmpty(float x, float y);
    void RegisterCommandSlots();
    bool Nudge(const juce::KeyPress& key);
    void ClearNudgeOffsets();
    void WidenSelectedRange();
    void WriteTrackLength(uint32_t length);
    void ShowMessage(const std::string& message);
    void FitOctaves();
    void ShiftPitches(int semitones);

    uint32_t mRowCount = 0;
    uint32_t mTrackMaxLength = 0;
    uint32_t mMinMidiNote = 0;
    Colours mColours;

    NoteList mNotes;
    NoteList mWorkingNotes;
    bool mUsingWorkingNotes = false;
    NudgeState mNudge;
    NoteList mBeforeNudge;
    NoteList mClipboard;
    float mClipboardLength = 0.0f;
    std::array<uint8_t, kDataSize> mDataBlock{};

    StepRange mSelectedRange;
    StepRange mPendingRange;
    bool mShowPendingRange = false;
    int32_t mHoveredNote = -1;
    DragMode mDragMode = DragMode::None;
    juce::Point<float> mMouseDownPosition;
    Lasso mLassoRect;
    bool mDragStarted = false;
    bool mSnapDisabled = false;

    Transport mTransport;
    int32_t mScaleIndex = 0;
    int32_t mScaleMode = 0;

    juce::Component::SafePointer<juce::Component> mRootComponent;
    juce::Component::SafePointer<juce::Component> mMessagePopup;
    std::string mLastMessage;

    std::vector<FreePianoRollListener*> mListeners;
    boost::signals2::signal<void(int)> mHoveredNoteSignal;
};

// A companion that follows a free piano roll's notes and selected range;
// told synchronously, in the order of registration.
class FreePianoRollListener
{
public:
    virtual void OnNotesChanged(const FreePianoRoll::NoteList& notes) = 0;
    virtual void OnSelectedRangeChanged(const FreePianoRoll::StepRange& range) = 0;

    FreePianoRoll* roll = nullptr;

protected:
    ~FreePianoRollListener() = default;
};

} // namespace Brenvik::JuceBrenvikLib
