#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// Row-by-step values: cell (row, step) is values[step + row * columns].
// Empty while its parameter is unbound.
struct StepGrid
{
    std::vector<float> values;
    uint32_t rows = 0;
    uint32_t columns = 0;

    bool IsEmpty() const { return values.empty(); }
    void Reset(uint32_t rowCount, uint32_t columnCount, float value);
    float& At(int row, int step)
    {
        return values[static_cast<size_t>(step) + static_cast<size_t>(row) * columns];
    }
    float At(int row, int step) const
    {
        return values[static_cast<size_t>(step) + static_cast<size_t>(row) * columns];
    }
};

// The gesture the pointer starts or is in.
enum class DragMode : int32_t
{
    None = 0,
    ResizeStart = 1,
    ResizeEnd = 2,
    DragNote = 3,
    DragTrackLength = 4,
    DragParam1 = 5,
    DragParam2 = 6,
    Lasso = 7,
    FreeDraw = 8,
};

// A step-grid note editor (element "pianoroll"): rows by steps, each cell
// may start a note with a length in steps and two values, param1 and param2.
// This class keeps its grids, track lengths and play position in data
// parameters holding whole arrays; PianoRollWithFloatParams keeps them in
// one float parameter per note value ("param-type" "float"). A note edited
// with the mouse or keys is written back at release. Message thread only.
class PianoRoll : public DeclarativeUI::SmartComponent, public IViewControlledWithParamList
{
public:
    struct SOptions
    {
        bool edit = false;
    };
    // List positions of the data variant.
    enum Role : size_t
    {
        kIsRunning = 0,
        kCurrentStep,
        kInStep,
        kSequencerState,
        kParam1State,
        kParam2State,
        kTrackLength,
        kPolyrhythm,
        kOnOff,
        kRoleCount,
    };
    struct Cell
    {
        int32_t row = -1;
        int32_t step = -1;
        bool operator==(const Cell& other) const { return row == other.row && step == other.step; }
    };
    struct CellRect
    {
        int32_t step = 0;
        int32_t row = 0;
        int32_t stepSpan = 0;
        int32_t rowSpan = 0;
    };

    static const std::vector<std::string>& DataRoleNames();

    PianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
              const std::vector<uint32_t>& ids, uint32_t rowCount, uint32_t stepCount,
              const SOptions& options);
    ~PianoRoll() override;

    // Builds either variant by "param-type"; throws CException for a missing
    // mandatory parameter, a data parameter of the wrong size or
    // incompatible options.
    static PianoRoll* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    // "C-2" for 0 to "G8" for 127.
    static std::string NoteName(int note);

    void ParamChanged(uint32_t paramId) override;
    void OnParamIdSetAtIdx(size_t index, int32_t paramId) override;
    virtual void WriteStateToParameters();
    virtual void NotifyEditedNote();
    virtual int GetParam1Range() const { return 127; }
    virtual bool ChangeNoteValue(int row, int step, float delta);
    virtual juce::Colour GetNoteColour(float param2) const;

    void DrawBackground(juce::Graphics& g) override;
    void setVisible(bool shouldBeVisible) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    // ---- Note operations: each returns whether to redraw ----
    int FindNoteStart(int row, int step) const;
    int FindNoteStartInHalfSteps(int row, float position) const;
    bool AddNote(int row, int step);
    bool DeleteNote(int row, int step, bool clearEditState);
    bool MoveNoteStart(int row, int oldStart, int newStart);
    bool SetNoteEnd(int row, int start, int lastStep);
    bool SetNoteEndInHalfSteps(int row, int start, float endPosition);
    bool MoveNote(int row, int step, int newRow, int newStep, bool copy, float length);
    void SelectNotesInRect(int step, int row, int stepSpan, int rowSpan);

    uint32_t GetRowCount() const { return mRowCount; }
    uint32_t GetStepCount() const { return mStepCount; }
    uint32_t GetNotesPerColumn() const { return mNotesPerColumn; }
    const StepGrid& GetNoteLengths() const { return mNoteLengths; }
    const StepGrid& GetParam1Values() const { return mParam1Values; }
    const StepGrid& GetParam2Values() const { return mParam2Values; }
    const std::vector<float>& GetTrackLengths() const { return mTrackLengths; }
    const std::vector<float>& GetCurrentSteps() const { return mCurrentSteps; }
    const std::vector<float>& GetInStepPositions() const { return mInStepPositions; }
    const std::vector<Cell>& GetSelection() const { return mSelection; }
    Cell GetSelectedNote() const { return {mSelectedNoteRow, mSelectedNoteStep}; }
    Cell GetEditedCell() const { return {mEditedRow, mEditedStep}; }
    Cell GetHoveredCell() const { return {mHoveredRow, mHoveredStep}; }
    DragMode GetDragMode() const { return mDragMode; }
    bool IsOn() const { return mIsOn; }
    bool IsRunning() const { return mIsRunning; }

protected:
    // Registers the signals and slots and sizes the per-row vectors.
    void Initialize();
    // Reads the drawing and editing options; throws on conflicts.
    void ReadOptionsFromXml(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared);
    // The list position of a bound id; -1 when the list does not hold it.
    int32_t PositionOf(uint32_t paramId) const;
    bool IsBound(size_t position) const;
    void CopyGridFromParameter(size_t position, StepGrid& grid, bool isLength);
    void WriteGrid(size_t position, const StepGrid& grid);
    void WriteTrackLengths();
    void ClearEditState();
    // The on/off and discrete track-length parameters of the float variants;
    // false, changing nothing, for any other position.
    bool FollowFloatSwitch(size_t position, size_t onOffPosition, size_t trackLengthPosition);
    void SetDataTrackLengths(const uint8_t* bytes, uint64_t size);
    bool CellInside(int row, int step) const;
    // The cell of a position of the widget; (rowCount, ...) past the far edges.
    Cell CellAt(float x, float y) const;
    float HalfStepPosition(float x) const;
    // The notes of the step over every row.
    int CountNotesInStep(int step, int exceptRow = -1) const;
    bool PolyphonyRefuses(int step, int exceptRow = -1) const;
    void ClearCell(int row, int step);
    void UpdateHoverState(float x, float y, bool shift);
    void UpdateCursor();
    void DrawNote(juce::Graphics& g, const std::string& text, juce::Justification justification, float x,
                  float y, float length, float cw, float ch, float value);

    int32_t mEditedRow = -1;
    int32_t mEditedStep = -1;
    int32_t mDragStepOffset = 0;
    int32_t mDragRowOffset = 0;
    float mStartLength = 0.0f;
    float mCurrentLength = 0.0f;
    uint32_t mRowCount;
    uint32_t mStepCount;
    SOptions mOptions;
    StepGrid mNoteLengths;
    StepGrid mParam1Values;
    StepGrid mParam2Values;
    std::vector<float> mTrackLengths;
    std::vector<float> mCurrentSteps;
    std::vector<float> mInStepPositions;
    bool mPolyrhythm = false;
    int32_t mSelectedNoteRow = -1;
    int32_t mSelectedNoteStep = -1;
    int32_t mHoveredRow = -1;
    int32_t mHoveredStep = -1;
    bool mFreeDraw = false;
    std::vector<Cell> mSelection;
    bool mMultiSelect = false;
    CellRect mLassoRect;
    float mParam1AtDragStart = -1.0f;
    float mParam2AtDragStart = -1.0f;
    DragMode mDragMode = DragMode::None;
    bool mIsOn = true;
    bool mIsRunning = false;

    bool mStepEditEnabled = true;
    bool mShowParamInStep = false;
    bool mShowSelectedStep = false;
    bool mShowParam1AsNote = true;
    bool mShowParam2AsVelocity = false;
    bool mResetParam2 = true;
    bool mColorKeyRows = false;
    bool mLengthInHalfSteps = false;
    int32_t mColorKeyRowsOffset = 0;
    uint32_t mNotesPerColumn;
    bool mDelKeyEnabled = false;
    bool mSelectAllEnabled = false;
    bool mNotesResizingEnabled = true;
    bool mDragTopStepEnabled = true;
    float mParam1DefaultValue = 0.0f;
    float mParam2DefaultValue = 0.0f;
    float mParam1Sensitivity = 0.004f;
    float mParam2Sensitivity = 0.004f;
    juce::Point<int> mMouseDownScreenPosition;

    juce::Colour mBgDark{0xff4c4c4cu};
    juce::Colour mBgLight{0xff545454u};
    juce::Colour mColInactive{0xff404040u};
    juce::Colour mLines{0xff404040u};
    juce::Colour mSteps{0xff202020u};
    juce::Colour mEditedNote{0xffffffffu};
    juce::Colour mTrackLengthColour{0xffffffffu};
    juce::Colour mPlaybackLine{0xffff4040u};

    boost::signals2::signal<void(int)> mEditedNoteOnSignal;
    boost::signals2::signal<void(double)> mEditedLengthSignal;
    boost::signals2::signal<void(double)> mEditedParam1Signal;
    boost::signals2::signal<void(double)> mEditedParam2Signal;
    boost::signals2::signal<void(const std::string&)> mEditedStepInfoSignal;
    boost::signals2::signal<void(int)> mCurrentStepChangedSignal;

private:
    // The cells' sizes and counts, for the steps of DrawBackground.
    struct CellGrid
    {
        float width = 0.0f;
        float height = 0.0f;
        float cw = 0.0f;
        float ch = 0.0f;
        int rows = 0;
        int steps = 0;
    };
    void DrawBlocks(juce::Graphics& g, const CellGrid& grid);
    void DrawGridLines(juce::Graphics& g, const CellGrid& grid);
    void DrawNotes(juce::Graphics& g, const CellGrid& grid);
    void DrawEditedNotes(juce::Graphics& g, const CellGrid& grid);
    void DrawTracks(juce::Graphics& g, const CellGrid& grid);
    void DrawOverlays(juce::Graphics& g, const CellGrid& grid);
    void RebuildPositions();
    // The note a slot of the edited-note family targets: the selected note,
    // else the hovered cell.
    Cell SlotTarget() const;
    void OnMouseDown(const juce::MouseEvent& e);
    void OnMouseDrag(const juce::MouseEvent& e);
    void OnMouseUp(const juce::MouseEvent& e);
    void DragResizeStart(int step);
    void DragResizeEnd(int step, float halfStep);
    void DragNoteTo(const juce::MouseEvent& e, Cell cell);
    void DragTrackLengthTo(float x);
    void DragParam2To(const juce::MouseEvent& e);
    void ReleaseGesture();

    std::unordered_map<uint32_t, size_t> mPositions;
};

} // namespace Brenvik::JuceBrenvikLib
