/*
 * Shows a grid of notes, one row per track or pitch and one column per step, and keeps it matched
 * with a set of parameters. Create reads the XML, checks the parameter sizes, gives the grids
 * their cells and then loads the values. From then on ParamChanged copies a changed parameter into
 * the view's own vectors and repaints, while the slots edit one cell or row and send the whole
 * grid back through WriteGrid. DrawBackground paints from those vectors alone, layer upon layer. A
 * parameter's position in the id list is its role, so the role constants and DataRoleNames must
 * keep the same order.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRoll.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "basictools/CException.h"
#include "basictools/xml/XMLAttributes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRollWithFloatParams.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Grids past this many cells would make every write a block of megabytes.
constexpr int64_t kMaxPianoRollCells = 1 << 20;

// Casting a double that does not fit an int is undefined behaviour, so the ends are capped first.
// Within range the fraction is dropped towards zero: 2.9 gives 2 and -0.5 gives 0.
int TruncRoll(double value)
{
    // Written as a negated comparison so that NaN, which compares false with everything, ends here
    // too and never reaches the cast.
    if (!(value > static_cast<double>(INT_MIN)))
        return INT_MIN;
    if (!(value < static_cast<double>(INT_MAX)))
        return INT_MAX;
    return static_cast<int>(value);
}

bool ReadRollBool(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared, const char* name,
                  bool defaultValue)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    return XMLUtils::StringToBoolWithConstants(ValueOf(attribute), name, NameOf(node),
                                               shared.mNumericConstants);
}

// Callers pass the member's present colour as the default, so an absent attribute leaves it as it
// is.
juce::Colour ReadRollColour(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared,
                            const char* name, juce::Colour defaultValue)
{
    return AColour::GetOptionalColourAttribute(name, node, style, shared).value_or(defaultValue);
}

// A whole decimal text from 1 to the cell limit; the default when absent.
uint32_t ReadRollCount(const XmlNode* node, const XmlNode* style, const std::string& widget, const char* name,
                       uint32_t defaultValue)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    if (attribute == nullptr)
        return defaultValue;
    const std::string text(ValueOf(attribute));
    int64_t value = 0;
    // from_chars skips no blanks and stops at the first character it cannot use. Comparing end
    // with the end of the text therefore refuses "12x" and "4.5", which would otherwise pass as 12
    // and 4.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaxPianoRollCells)
        BRENVIK_THROW("Piano Roll " + widget + " : invalid " + name + " " + text);
    // The value lies between 1 and the cell limit here, so the narrowing loses nothing, and later
    // divisions by the row or step count cannot meet a zero.
    return static_cast<uint32_t>(value);
}

// Non-finite or out-of-range values from a host or preset become safe ones.
float SaneValue(float v, float low, float high)
{
    // The finite test comes first because std::clamp would hand NaN back. Either infinity becomes
    // low, so a positive one does not turn into high.
    return std::isfinite(v) ? std::clamp(v, low, high) : low;
}

} // namespace

void StepGrid::Reset(uint32_t rowCount, uint32_t columnCount, float value)
{
    rows = rowCount;
    columns = columnCount;
    // One factor is widened before the multiplication so that the product is not computed in 32
    // bits. Cells from an earlier size are dropped.
    values.assign(static_cast<size_t>(rowCount) * columnCount, value);
}

// The index of a name is the role's position in mParamIds, and error texts look names up by it.
// The first four are the mandatory ones. A new role needs its constant and its name at the same
// index.
const std::vector<std::string>& PianoRoll::DataRoleNames()
{
    static const std::vector<std::string> names{
        "IsRunning",      "PositionPointerCurrentStep", "PositionPointerInStep",
        "SequencerState", "SequencerParam1State",       "SequencerParam2State",
        "TrackLength",    "SequencerPolyrhythm",        "OnOff"};
    return names;
}

// The limit of notes per column starts at the row count, which amounts to no limit until
// max-steps-per-column lowers it.
PianoRoll::PianoRoll(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids, uint32_t rowCount, uint32_t stepCount,
                     const SOptions& options)
    : SmartComponent(name), IViewControlledWithParamList(generator, ids, this), mRowCount(rowCount),
      mStepCount(stepCount), mOptions(options), mNotesPerColumn(rowCount)
{
    // The lookup has to exist before a parameter change arrives, since ParamChanged ignores an id
    // it cannot find there.
    RebuildPositions();
    Initialize();
}

PianoRoll::~PianoRoll() = default;

std::string PianoRoll::NoteName(int note)
{
    static const char* const names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // In C++ -1 % 12 is -1, so 12 is added and the remainder taken again to keep the table index
    // within 0 to 11.
    const int pitch = ((note % 12) + 12) % 12;
    // Octaves are counted from -2: note 0 is C-2, note 60 is C3 and note 127 is G8.
    return std::string(names[pitch]) + std::to_string(note / 12 - 2);
}

void PianoRoll::RebuildPositions()
{
    mPositions.clear();
    // Walks from the end so that the first position wins when an id is listed twice: ids 7, 9, 7
    // leave 7 at position 0. Testing before decrementing also ends the unsigned loop cleanly, with
    // an empty list too.
    for (size_t i = mParamIds.size(); i-- > 0;)
        if (mParamIds[i] != kNoParamId)
            mPositions[mParamIds[i]] = i;
}

void PianoRoll::OnParamIdSetAtIdx(size_t index, int32_t paramId)
{
    IViewControlledWithParamList::OnParamIdSetAtIdx(index, paramId);
    // Comes after the base class has taken the new id. Without it changes of that parameter would
    // not be found, and the former id would still lead to this position.
    RebuildPositions();
}

int32_t PianoRoll::PositionOf(uint32_t paramId) const
{
    const auto found = mPositions.find(paramId);
    return found != mPositions.end() ? static_cast<int32_t>(found->second) : -1;
}

bool PianoRoll::IsBound(size_t position) const
{
    // A position past the end counts as unbound, so callers may ask for an optional role without
    // checking the list's length first.
    return position < mParamIds.size() && mParamIds[position] != kNoParamId;
}

void PianoRoll::Initialize()
{
    // Starting state until parameters say otherwise: tracks run the full width, and a current step
    // of -1 means before the first column.
    mTrackLengths.assign(mRowCount, static_cast<float>(mStepCount));
    mCurrentSteps.assign(mRowCount, -1.0f);
    mInStepPositions.assign(mRowCount, 0.0f);

    // NotifyEditedNote sends the first five of these signals; ParamChanged sends the last one when
    // the playback step moves.
    RegisterSignal<void(int)>("CurrentEditedNoteOn", e_void_int, &mEditedNoteOnSignal);
    RegisterSignal<void(double)>("CurrentEditedLength", e_void_double, &mEditedLengthSignal);
    RegisterSignal<void(double)>("CurrentEditedParam1", e_void_double, &mEditedParam1Signal);
    RegisterSignal<void(double)>("CurrentEditedParam2", e_void_double, &mEditedParam2Signal);
    RegisterSignal<void(const std::string&)>("CurrentEditedStepInfo", e_void_string, &mEditedStepInfoSignal);
    RegisterSignal<void(int)>("CurrentStepChanged", e_void_int, &mCurrentStepChangedSignal);

    // The float variant keeps its notes in float parameters: grid data
    // must never reach them, so its slots only change the view.
    const auto writesGrids = [this] { return dynamic_cast<PianoRollWithFloatParams*>(this) == nullptr; };
    // writesGrids is called when a slot runs and not once here: Initialize runs in the base
    // constructor, where the object is still a plain PianoRoll and the dynamic_cast would find no
    // float variant.
    RegisterSlot<void(int, float)>("CurrentEditedLengthChanged", e_void_int_float,
                                   [this, writesGrids](int, float v)
                                   {
                                       const Cell target = SlotTarget();
                                       // The target is -1 when no note is selected and the mouse
                                       // is over no cell, so it must be checked before it is used
                                       // as an index.
                                       if (!CellInside(target.row, target.step))
                                           return;
                                       // The incoming value is a share of the whole row: 0.25 on
                                       // 32 steps makes a note of 8 steps. NotifyEditedNote
                                       // divides by the same step count on the way out.
                                       const float length = SaneValue(v * static_cast<float>(mStepCount),
                                                                      0.0f, static_cast<float>(mStepCount));
                                       mNoteLengths.At(target.row, target.step) = length;
                                       // Both lengths are set together so that their difference,
                                       // which DrawEditedNotes adds to selected notes, stays zero.
                                       mStartLength = mCurrentLength = length;
                                       if (writesGrids())
                                           WriteGrid(kSequencerState, mNoteLengths);
                                       repaint();
                                   });
    const auto valueSlot = [this, writesGrids](size_t position, StepGrid& grid)
    {
        // Builds the handler shared by the two value parameters. It outlives this call, so the
        // helper and the position are captured by copy; only the grid is a reference, and that is
        // a member of the roll.
        return [this, writesGrids, position, &grid](int, float v)
        {
            const Cell target = SlotTarget();
            // An optional parameter that is not bound leaves its grid without cells, so these
            // tests must come before At is called.
            if (!IsBound(position) || grid.IsEmpty() || !CellInside(target.row, target.step))
                return;
            grid.At(target.row, target.step) = SaneValue(v, 0.0f, 1.0f);
            if (writesGrids())
                WriteGrid(position, grid);
            repaint();
        };
    };
    RegisterSlot<void(int, float)>("CurrentEditedParam1Changed", e_void_int_float,
                                   valueSlot(kParam1State, mParam1Values));
    RegisterSlot<void(int, float)>("CurrentEditedParam2Changed", e_void_int_float,
                                   valueSlot(kParam2State, mParam2Values));
    // Here the value comes first and the row second, the reverse of the other slots' int and
    // float.
    RegisterSlot<void(double, int)>("Param1TrackChanged", e_void_double_int,
                                    [this, writesGrids](double v, int row)
                                    {
                                        if (!IsBound(kParam1State) || mParam1Values.IsEmpty() || row < 0 ||
                                            row >= static_cast<int>(mRowCount))
                                            return;
                                        // Sets the value in the row's steps whether or not they
                                        // hold a note, then sends the grid once rather than once
                                        // per step.
                                        for (uint32_t s = 0; s < mStepCount; ++s)
                                            mParam1Values.At(row, static_cast<int>(s)) =
                                                SaneValue(static_cast<float>(v), 0.0f, 1.0f);
                                        if (writesGrids())
                                            WriteGrid(kParam1State, mParam1Values);
                                    });
}

PianoRoll::Cell PianoRoll::SlotTarget() const
{
    // A selected note goes before the one under the mouse, so moving the pointer towards a control
    // does not change which cell that control edits.
    if (mSelectedNoteRow >= 0 && mSelectedNoteStep >= 0)
        return {mSelectedNoteRow, mSelectedNoteStep};
    return {mHoveredRow, mHoveredStep};
}

PianoRoll* PianoRoll::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    // The style is looked up on the node alone, as there is no style yet to fall back on. Later
    // reads are given both.
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // The float variant has parameters of another layout, so it takes over before any of the data
    // roles are looked up.
    if (XMLUtils::GetAttributeWithConstants(shared, "param-type", {}, node, style, "data") == "float")
        return PianoRollWithFloatParams::Create(node, style, name, shared);

    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t rows = ReadRollCount(node, style, name, "rows-count", 4);
    const uint32_t steps = ReadRollCount(node, style, name, "steps-count", 32);
    // Each count may reach the limit by itself, so the product is formed in 64 bits. 2048 rows of
    // 1024 steps pass one by one and are refused here.
    if (static_cast<int64_t>(rows) * steps > kMaxPianoRollCells)
        BRENVIK_THROW("Piano Roll " + name + " : grid too big");
    SOptions options;
    options.edit = ReadRollBool(node, style, shared, "edit", false);

    // The lookup wants a component, and the roll cannot be made before its ids are known, so a
    // temporary one carries the name.
    const DeclarativeUI::SmartComponent named(name);
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(&named, kRoleCount, DataRoleNames(), parameters.ids, parameters.names);
    // Relies on the four mandatory roles being the first ones, in a row, up to kSequencerState.
    for (size_t i = kIsRunning; i <= kSequencerState; ++i)
        if (ids[i] == kNoParamId)
            BRENVIK_THROW("Piano Roll : unable to find mandatory parameter(s) : IsRunning, "
                          "PositionPointerCurrentStep, PositionPointerInStep, SequencerState");
    // Held by a unique_ptr because the checks below and the option reading may throw; the roll is
    // then destroyed with it.
    auto roll = std::make_unique<PianoRoll>(name, shared.mGenerator, ids, rows, steps, options);

    // One 4-byte float per cell: 4 rows of 32 steps make 512 bytes.
    const uint64_t gridBytes = static_cast<uint64_t>(rows) * steps * 4;
    // The order must follow kSequencerState and the two roles after it, since the loop pairs grid
    // i with position kSequencerState + i.
    StepGrid* grids[] = {&roll->mNoteLengths, &roll->mParam1Values, &roll->mParam2Values};
    for (size_t i = 0; i < 3; ++i)
    {
        const size_t position = kSequencerState + i;
        if (!roll->IsBound(position))
            continue;
        // WriteGrid sends the grid as one block, so a parameter of another size is refused now
        // instead of being cut or overrun later.
        if (roll->GetParameterControllerAt(position).GetDataSize() != gridBytes)
            BRENVIK_THROW("Piano Roll : Parameter " + DataRoleNames()[position] + " expected size is " +
                          std::to_string(gridBytes));
        // Only bound roles get cells. Length zero means no note, so the grid starts empty to the
        // eye.
        grids[i]->Reset(rows, steps, 0.0f);
    }
    // With polyrhythm each row has its own length and playhead, so these three must be blocks of
    // one float per row: 16 bytes for 4 rows. Without it a single value shared by the rows is
    // accepted as well.
    if (roll->IsBound(kPolyrhythm))
    {
        if (!roll->IsBound(kTrackLength))
            BRENVIK_THROW("Piano Roll Polyrhythm : Parameter TrackLength mandatory");
        const uint64_t rowBytes = static_cast<uint64_t>(rows) * 4;
        for (const size_t position : {static_cast<size_t>(kTrackLength), static_cast<size_t>(kCurrentStep),
                                      static_cast<size_t>(kInStep)})
            if (roll->GetParameterControllerAt(position).GetDataSize() != rowBytes)
                BRENVIK_THROW("Piano Roll : Parameter " + DataRoleNames()[position] + " expected size is " +
                              std::to_string(rowBytes));
    }
    roll->ReadOptionsFromXml(node, style, shared);
    // Comes last, as CopyGridFromParameter leaves a grid without cells alone: refreshing before
    // the Reset calls would load nothing.
    roll->RefreshAllParameters();
    // From here on the caller owns the roll.
    return roll.release();
}

void PianoRoll::ReadOptionsFromXml(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    const auto& constants = shared.mNumericConstants;
    const auto readBool = [&](const char* name, bool value)
    { return ReadRollBool(node, style, shared, name, value); };
    const auto readFloat = [&](const char* name, float value)
    { return XMLUtils::GetOptionalAttributeWithMax<float>(name, node, style, value, constants, FLT_MAX); };
    // The members' present values serve as defaults, so a colour missing from both node and style
    // stays unchanged.
    mBgDark = ReadRollColour(node, style, shared, "bg-dark", mBgDark);
    mBgLight = ReadRollColour(node, style, shared, "bg-light", mBgLight);
    mColInactive = ReadRollColour(node, style, shared, "col-inactive-color", mColInactive);
    mLines = ReadRollColour(node, style, shared, "lines-color", mLines);
    mSteps = ReadRollColour(node, style, shared, "steps-color", mSteps);
    mEditedNote = ReadRollColour(node, style, shared, "edited-note-color", mEditedNote);
    mTrackLengthColour = ReadRollColour(node, style, shared, "track-length-color", mTrackLengthColour);
    mPlaybackLine = ReadRollColour(node, style, shared, "playback-line-color", mPlaybackLine);
    mStepEditEnabled = readBool("enable-step-edit", true);
    mShowParamInStep = readBool("show-param-in-step", false);
    mShowSelectedStep = readBool("show-selected-step", false);
    mShowParam1AsNote = readBool("show-param1-as-note", true);
    mShowParam2AsVelocity = readBool("show-param2-as-velocity", false);
    mResetParam2 = readBool("reset-param2", true);
    mParam1DefaultValue = readFloat("param1-default-val", 0.0f);
    mParam2DefaultValue = readFloat("param2-default-val", 0.0f);
    mParam1Sensitivity = readFloat("param1-sensitivity", 0.004f);
    mParam2Sensitivity = readFloat("param2-sensitivity", 0.004f);
    mColorKeyRows = readBool("color-key-rows", false);
    mColorKeyRowsOffset = XMLUtils::GetOptionalAttributeWithMax<int>("color-key-rows-offset", node, style, 0,
                                                                     constants, INT_MAX);
    mMultiSelect = readBool("multi-select", false);
    mFreeDraw = readBool("free-draw", false);
    mDragTopStepEnabled = readBool("enable-drag-top-step", true);
    mLengthInHalfSteps = readBool("length-in-half-steps", false);
    const int perColumn = XMLUtils::GetOptionalAttributeWithMax<int>(
        "max-steps-per-column", node, style, static_cast<int>(mNotesPerColumn), constants, INT_MAX);
    // Zero or a negative number is raised to 1, since the member is unsigned and a negative one
    // would turn into a huge limit.
    mNotesPerColumn = static_cast<uint32_t>(std::max(perColumn, 1));
    mDelKeyEnabled = readBool("enable-del-key", false);
    // Without multi-select the attribute is not even read, so it has no effect there.
    mSelectAllEnabled = mMultiSelect && readBool("enable-select-all", false);
    mNotesResizingEnabled = readBool("enable-notes-resizing", true);
    // Keyboard focus is asked for only when one of the two key commands is on; otherwise the roll
    // leaves key presses to others.
    setWantsKeyboardFocus(mDelKeyEnabled || mSelectAllEnabled);
    if (mFreeDraw && mMultiSelect)
        BRENVIK_THROW(getName().toStdString() + " : can't have both free-draw mode and multiselect");
    // The limit defaults to the row count, so free-draw on more than one row needs
    // max-steps-per-column set to 1. With the default of 4 rows and no such attribute the build
    // stops here.
    if (mFreeDraw && mNotesPerColumn >= 2)
        BRENVIK_THROW(getName().toStdString() + " : can't be both polyphonic and free-draw mode");
}

void PianoRoll::CopyGridFromParameter(size_t position, StepGrid& grid, bool isLength)
{
    // Covers optional parameters that are not bound: their grid has no cells, and asking for their
    // controller must be avoided.
    if (grid.IsEmpty())
        return;
    const auto [bytes, size] = GetParameterControllerAt(position).GetData();
    if (bytes == nullptr)
        return;
    // Takes whichever is shorter, the parameter's data or the grid. With less data the remaining
    // cells keep their former values.
    const size_t count = std::min<uint64_t>(size / 4, grid.values.size());
    std::memcpy(grid.values.data(), bytes, count * 4);
    const float high = isLength ? static_cast<float>(mStepCount) : 1.0f;
    // The bytes may come from a preset or a host, so each value is brought into range before
    // drawing or editing relies on it: 0 to the step count for lengths, 0 to 1 for the rest.
    for (size_t i = 0; i < count; ++i)
        grid.values[i] = SaneValue(grid.values[i], 0.0f, high);
}

// Sends the complete grid even when one cell changed, because the parameter holds it as a single
// block. That is why the number of cells is limited.
void PianoRoll::WriteGrid(size_t position, const StepGrid& grid)
{
    if (!IsBound(position) || grid.IsEmpty())
        return;
    SetParamData(static_cast<int32_t>(mParamIds[position]), grid.values.data(),
                 static_cast<uint32_t>(grid.values.size() * 4), false);
}

void PianoRoll::SetDataTrackLengths(const uint8_t* bytes, uint64_t size)
{
    // The caller has already ruled out null bytes. Rows beyond the data keep their length, and
    // only the copied ones are clamped.
    const size_t count = std::min<uint64_t>(size / 4, mTrackLengths.size());
    std::memcpy(mTrackLengths.data(), bytes, count * 4);
    for (size_t i = 0; i < count; ++i)
        mTrackLengths[i] = SaneValue(mTrackLengths[i], 0.0f, static_cast<float>(mStepCount));
}

void PianoRoll::WriteTrackLengths()
{
    if (!IsBound(kTrackLength) || mTrackLengths.empty())
        return;
    IParameterController& controller = GetParameterControllerAt(kTrackLength);
    const auto id = static_cast<int32_t>(mParamIds[kTrackLength]);
    // A data parameter takes one length per row. A plain one has room for a single number, so the
    // first row stands for them all, scaled so that length 1 is 0 and the full length is 1: 16 of
    // 32 steps gives 15 / 31. A grid of one step would divide by zero and sends 0.
    if (controller.IsDataParam())
        SetParamData(id, mTrackLengths.data(), static_cast<uint32_t>(mTrackLengths.size() * 4), false);
    else
        SetParamValue(id, false,
                      mStepCount > 1 ? (mTrackLengths[0] - 1.0f) / static_cast<float>(mStepCount - 1) : 0.0f);
}

// A current length of zero is what makes DrawEditedNotes skip the outline. Needed when a new note
// grid arrives, since the note being edited may be gone from it.
void PianoRoll::ClearEditState()
{
    mEditedRow = mEditedStep = -1;
    mDragStepOffset = mDragRowOffset = 0;
    mStartLength = mCurrentLength = 0.0f;
}

// The positions are arguments, so a parameter list with another layout than the data roles can use
// this too. False means the position is neither of the two and is left to the caller; on true the
// state is updated, but nothing is repainted here.
bool PianoRoll::FollowFloatSwitch(size_t position, size_t onOffPosition, size_t trackLengthPosition)
{
    if (position != onOffPosition && position != trackLengthPosition)
        return false;
    IParameterController& controller = GetParameterControllerAt(position);
    if (position == onOffPosition)
    {
        mIsOn = controller.GetValue() >= 0.5f;
        return true;
    }
    // The discrete index counts from zero, so index 15 means a track of 16 steps.
    const auto length = static_cast<float>(controller.GetDiscreteIndex() + 1);
    if (std::any_of(mTrackLengths.begin(), mTrackLengths.end(), [length](float f) { return f != length; }))
        std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
    return true;
}

void PianoRoll::ParamChanged(uint32_t paramId)
{
    // The work runs as a callback inside GuardCallback. A return within it ends only that
    // callback, and it also skips the repaint at the bottom, which is how unchanged playback
    // values avoid redrawing.
    DeclarativeUI::GuardCallback(
        "PianoRoll::ParamChanged",
        [&]
        {
            const int32_t position = PositionOf(paramId);
            // An id that is not in the list is ignored.
            if (position < 0)
                return;
            IParameterController& controller = GetParameterControllerAt(static_cast<size_t>(position));
            switch (position)
            {
            case kIsRunning:
                mIsRunning = controller.GetValue() >= 0.5f;
                break;
            case kCurrentStep:
            case kInStep:
            {
                // The two playback roles share this code and differ in target and range: the
                // current step goes from -1, before the start, to the step count, the place within
                // a step from 0 to 1.
                std::vector<float>& target = position == kCurrentStep ? mCurrentSteps : mInStepPositions;
                const float high = position == kCurrentStep ? static_cast<float>(mStepCount) : 1.0f;
                const float low = position == kCurrentStep ? -1.0f : 0.0f;
                if (controller.IsDataParam())
                {
                    const auto [bytes, size] = controller.GetData();
                    // Missing data counts as zero floats, which the next test turns into an early
                    // return.
                    const size_t count = std::min<uint64_t>(bytes != nullptr ? size / 4 : 0, target.size());
                    if (count == 0 || std::memcmp(bytes, target.data(), count * 4) == 0)
                        return;
                    std::memcpy(target.data(), bytes, count * 4);
                    for (size_t i = 0; i < count; ++i)
                        target[i] = SaneValue(target[i], low, high);
                }
                else
                {
                    const float v = controller.GetValue();
                    // A single step value spans the first to the last column: with 32 steps, 0.5
                    // becomes 15.5. The place within the step is already a fraction and is used as
                    // it is.
                    const float value = position == kCurrentStep ? static_cast<float>(mStepCount - 1) * v : v;
                    const float sane = SaneValue(value, low, high);
                    if (std::all_of(target.begin(), target.end(), [sane](float f) { return f == sane; }))
                        return;
                    // One shared value moves the playback line of every row alike.
                    std::fill(target.begin(), target.end(), sane);
                }
                if (position == kCurrentStep && !mCurrentSteps.empty())
                    mCurrentStepChangedSignal(static_cast<int>(mCurrentSteps[0]));
                break;
            }
            case kSequencerState:
                CopyGridFromParameter(kSequencerState, mNoteLengths, true);
                // The lengths have just been replaced, so an edit begun on the former notes is
                // dropped.
                ClearEditState();
                break;
            case kParam1State:
                CopyGridFromParameter(kParam1State, mParam1Values, false);
                break;
            case kParam2State:
                CopyGridFromParameter(kParam2State, mParam2Values, false);
                break;
            case kTrackLength:
                if (controller.IsDataParam())
                {
                    const auto [bytes, size] = controller.GetData();
                    if (bytes != nullptr)
                        SetDataTrackLengths(bytes, size);
                }
                else
                {
                    // The same reading as in FollowFloatSwitch, and the inverse of the scaling in
                    // WriteTrackLengths.
                    const auto length = static_cast<float>(controller.GetDiscreteIndex() + 1);
                    if (std::all_of(mTrackLengths.begin(), mTrackLengths.end(),
                                    [length](float f) { return f == length; }))
                        return;
                    std::fill(mTrackLengths.begin(), mTrackLengths.end(), length);
                }
                break;
            case kPolyrhythm:
                mPolyrhythm = controller.GetValue() >= 0.5f;
                // Without polyrhythm the rows must share one length, and the longest is taken so
                // that no row loses steps: 16, 12, 32 and 8 all become 32.
                if (!mPolyrhythm && !mTrackLengths.empty())
                {
                    const float longest = *std::max_element(mTrackLengths.begin(), mTrackLengths.end());
                    // Only a change is written: opening the editor must not touch the song.
                    if (std::any_of(mTrackLengths.begin(), mTrackLengths.end(),
                                    [longest](float f) { return f != longest; }))
                    {
                        std::fill(mTrackLengths.begin(), mTrackLengths.end(), longest);
                        // Writes the grids along with the lengths, so the parameters end up with
                        // the state shown here.
                        WriteStateToParameters();
                    }
                }
                break;
            case kOnOff:
                mIsOn = controller.GetValue() >= 0.5f;
                break;
            default:
                break;
            }
            repaint();
        });
}

void PianoRoll::WriteStateToParameters()
{
    // Without a note grid nothing is written, the track lengths included.
    if (mNoteLengths.IsEmpty())
        return;
    WriteGrid(kSequencerState, mNoteLengths);
    WriteGrid(kParam1State, mParam1Values);
    WriteGrid(kParam2State, mParam2Values);
    WriteTrackLengths();
}

void PianoRoll::NotifyEditedNote()
{
    // The offsets of a running drag are added, then held inside the grid: row 3 dragged down by 2
    // in a grid of 4 rows stays row 3.
    const int row = std::clamp(mEditedRow + mDragRowOffset, 0, static_cast<int>(mRowCount) - 1);
    const int step = std::clamp(mEditedStep + mDragStepOffset, 0, static_cast<int>(mStepCount) - 1);
    if (row < 0 || step < 0 || mNoteLengths.IsEmpty())
    {
        mEditedNoteOnSignal(0);
        return;
    }
    mEditedStepInfoSignal("[" + std::to_string(row) + "," + std::to_string(step) + "]");
    const float length = mNoteLengths.At(row, step);
    // An empty cell reports note off and stops, so the listeners receive no length or values for a
    // note that does not exist.
    if (!(length > 0.0f))
    {
        mEditedNoteOnSignal(0);
        return;
    }
    mEditedNoteOnSignal(1);
    // Sent as a share of the row, the scale the length slot expects back: 8 of 32 steps is 0.25.
    mEditedLengthSignal(static_cast<double>(length) / static_cast<double>(mStepCount));
    if (IsBound(kParam1State) && !mParam1Values.IsEmpty())
        mEditedParam1Signal(static_cast<double>(mParam1Values.At(row, step)));
    if (IsBound(kParam2State) && !mParam2Values.IsEmpty())
        mEditedParam2Signal(static_cast<double>(mParam2Values.At(row, step)));
}

// Velocity becomes opacity: 0.5 gives alpha 128 and 1 or more stays at 255. The negated test sends
// NaN to 0 as well, ahead of the conversion to a byte.
juce::Colour PianoRoll::GetNoteColour(float param2) const
{
    uint8_t alpha = 255;
    if (!(param2 > 0.0f))
        alpha = 0;
    else if (param2 < 1.0f)
        alpha = static_cast<uint8_t>(std::lround(param2 * 255.0f));
    return mSteps.withAlpha(alpha);
}

void PianoRoll::setVisible(bool shouldBeVisible)
{
    SmartComponent::setVisible(shouldBeVisible);
    // Sends the edited note again on showing, so that connected controls match the roll when it
    // appears.
    if (shouldBeVisible)
        NotifyEditedNote();
}

void PianoRoll::DrawNote(juce::Graphics& g, const std::string& text, juce::Justification justification,
                         float x, float y, float length, float cw, float ch, float value)
{
    // A twentieth of a cell is left free on the right so that notes in adjoining steps stay apart:
    // two steps of 20 px make 39 px. Top and bottom each lose a fortieth of the row.
    const float nw = (length - 0.05f) * cw;
    if (mShowParam2AsVelocity)
        g.setColour(GetNoteColour(value));
    g.fillRect(juce::Rectangle<float>(x, y + 0.025f * ch, nw, 0.95f * ch));
    if (mShowParamInStep && IsBound(kParam1State))
    {
        g.setColour(GetCurrentTextColour());
        g.setFont(GetTextFont());
        g.drawText(text,
                   juce::Rectangle<int>(TruncRoll(x + 0.1f * cw), TruncRoll(y + 0.025f * ch),
                                        TruncRoll(0.8f * nw), TruncRoll(0.95f * ch)),
                   justification, true);
    }
    // DrawNotes sets this colour once before its loop, so it has to be put back; otherwise the
    // next note would be filled with the text colour.
    g.setColour(mSteps);
}

void PianoRoll::DrawBackground(juce::Graphics& g)
{
    // The cell sizes below are divided by these counts.
    if (mRowCount == 0 || mStepCount == 0)
        return;
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const CellGrid grid{width,
                        height,
                        width / static_cast<float>(mStepCount),
                        height / static_cast<float>(mRowCount),
                        static_cast<int>(mRowCount),
                        static_cast<int>(mStepCount)};
    // The order is the stacking: notes cover the lines, the shade past a track's end covers notes
    // lying there, and the switched-off shade goes over them all, with only the lasso and
    // selection above it.
    DrawBlocks(g, grid);
    DrawGridLines(g, grid);
    DrawNotes(g, grid);
    DrawEditedNotes(g, grid);
    DrawTracks(g, grid);
    DrawOverlays(g, grid);
}

// Blocks of four steps in alternate shades, black-key rows darker.
void PianoRoll::DrawBlocks(juce::Graphics& g, const CellGrid& grid)
{
    const auto& [width, height, cw, ch, rows, steps] = grid;
    // Below four steps there would be no block and the width would be divided by zero.
    if (mStepCount >= 4)
    {
        const int blocks = steps / 4;
        const float bw = width / static_cast<float>(blocks);
        for (int b = 0; b < blocks; ++b)
            for (int r = 0; r < rows; ++r)
            {
                juce::Colour colour = b % 2 == 0 ? mBgDark : mBgLight;
                if (mColorKeyRows)
                {
                    // Rows run downwards while pitch rises upwards, hence the subtraction from 11.
                    // With offset 0, row 0 is 11, a B, and row 1 is 10, an A#, which is darkened.
                    // The added 12 keeps a negative offset in range.
                    const int k = 11 - ((((r + mColorKeyRowsOffset) % 12) + 12) % 12);
                    if (k == 1 || k == 3 || k == 6 || k == 8 || k == 10)
                    {
                        const auto darker = [](uint8_t c) { return static_cast<uint8_t>(c * 0.8333333); };
                        colour = juce::Colour(darker(colour.getRed()), darker(colour.getGreen()),
                                              darker(colour.getBlue()), colour.getAlpha());
                    }
                }
                g.setColour(colour);
                g.fillRect(
                    juce::Rectangle<float>(static_cast<float>(b) * bw, static_cast<float>(r) * ch, bw, ch));
            }
    }
}

void PianoRoll::DrawGridLines(juce::Graphics& g, const CellGrid& grid)
{
    const auto& [width, height, cw, ch, rows, steps] = grid;
    g.setColour(mLines);
    // Adding a half before truncating rounds to the nearest pixel, so the lines stay one sharp
    // pixel wide when cells have a fractional width: with 12.5 px the second line is at 13.
    for (int s = 0; s < steps; ++s)
        g.fillRect(juce::Rectangle<float>(static_cast<float>(TruncRoll(s * cw + 0.5f)), 0.0f, 1.0f, height));
    for (int r = 0; r < rows; ++r)
        g.fillRect(juce::Rectangle<float>(0.0f, static_cast<float>(TruncRoll(r * ch + 0.5f)), width, 1.0f));
}

// The notes, with the first parameter written in them when asked.
void PianoRoll::DrawNotes(juce::Graphics& g, const CellGrid& grid)
{
    const auto& [width, height, cw, ch, rows, steps] = grid;
    // Set once for the loop; DrawNote puts it back after each note.
    g.setColour(mSteps);
    if (!mNoteLengths.IsEmpty())
    {
        const bool withText = mShowParamInStep && IsBound(kParam1State) && !mParam1Values.IsEmpty();
        for (int r = 0; r < rows; ++r)
            for (int s = 0; s < steps; ++s)
            {
                const float length = mNoteLengths.At(r, s);
                if (!(length > 0.0f))
                    continue;
                std::string text;
                juce::Justification justification = juce::Justification::centred;
                if (withText)
                {
                    const float p1 = mParam1Values.At(r, s);
                    if (mShowParam1AsNote)
                    {
                        // The stored 0 to 1 value is scaled to a note number and rounded: with a
                        // range of 127, 0.5 gives 64, shown as E3.
                        text = NoteName(
                            static_cast<int>(std::lround(p1 * static_cast<float>(GetParam1Range()))));
                        justification = juce::Justification::topLeft;
                    }
                    else
                    {
                        const MappingTools::PotardMapping& mapping =
                            GetParameterControllerAt(kParam1State).GetMapping();
                        const float v = std::clamp(mapping.flipped ? 1.0f - p1 : p1, 0.0f, 1.0f);
                        // An absolute mapping already returns the final value. Otherwise its
                        // result is a share of the span: between -12 and 12, 0.75 becomes 6.
                        const float mapped = mapping.IsAbsolute()
                                                 ? mapping.Map(v)
                                                 : mapping.min + (mapping.max - mapping.min) * mapping.Map(v);
                        const long number = std::lround(mapped);
                        if (number == 0)
                            continue;
                        text = std::to_string(number);
                    }
                }
                // Without a second parameter notes count as full velocity and stay opaque.
                const float value =
                    IsBound(kParam2State) && !mParam2Values.IsEmpty() ? mParam2Values.At(r, s) : 1.0f;
                DrawNote(g, text, justification, width * static_cast<float>(s) / static_cast<float>(steps),
                         height * static_cast<float>(r) / static_cast<float>(rows), length, cw, ch, value);
            }
    }
}

// The outline of the note being drawn or of the selection being moved.
void PianoRoll::DrawEditedNotes(juce::Graphics& g, const CellGrid& grid)
{
    const auto& [width, height, cw, ch, rows, steps] = grid;
    // Length zero means that nothing is being edited.
    if (mStepEditEnabled && mCurrentLength > 0.0f)
    {
        g.setColour(mEditedNote);
        if (!mSelection.empty())
        {
            for (const Cell& note : mSelection)
            {
                // Checked before At is called, as a selected cell must lie inside the grid to have
                // a length.
                if (!CellInside(note.row, note.step))
                    continue;
                const float length = mNoteLengths.At(note.row, note.step);
                // The selection moves and stretches as one: when the handled note goes from 4 to 6
                // steps, a selected note of 2 is outlined with 4. The stored notes are not touched
                // here.
                g.drawRect(
                    juce::Rectangle<float>(
                        width * static_cast<float>(note.step + mDragStepOffset) / static_cast<float>(steps),
                        height * static_cast<float>(note.row + mDragRowOffset) / static_cast<float>(rows) +
                            0.025f * ch,
                        (mCurrentLength - 0.05f - mStartLength + length) * cw, 0.95f * ch),
                    1.0f);
            }
        }
        else
        {
            // Clamped so that the outline of a single note starts inside the grid however far the
            // mouse is dragged.
            const int s = std::clamp(mEditedStep + mDragStepOffset, 0, steps - 1);
            const int r = std::clamp(mEditedRow + mDragRowOffset, 0, rows - 1);
            g.drawRect(juce::Rectangle<float>(width * static_cast<float>(s) / static_cast<float>(steps),
                                              height * static_cast<float>(r) / static_cast<float>(rows) +
                                                  0.025f * ch,
                                              (mCurrentLength - 0.05f) * cw, 0.95f * ch),
                       1.0f);
        }
    }
}

// Each row's track length, the shade past it and the playback line.
void PianoRoll::DrawTracks(juce::Graphics& g, const CellGrid& grid)
{
    const auto& [width, height, cw, ch, rows, steps] = grid;
    for (int r = 0; r < rows; ++r)
    {
        const float top = static_cast<float>(r) * ch;
        const float bottom = static_cast<float>(r + 1) * ch;
        int mx = TruncRoll(mTrackLengths[static_cast<size_t>(r)] * cw);
        // A full-length track would put its line just past the right edge, out of sight, so it is
        // pulled in by one pixel.
        if (mx == getWidth())
            --mx;
        g.setColour(mTrackLengthColour);
        if (bottom > top)
            g.fillRect(juce::Rectangle<float>(static_cast<float>(mx), top, 1.0f, bottom - top));
        g.setColour(mColInactive);
        // Starts right after the line and takes the rest: with a width of 640 and the line at 320,
        // that is 319 px from 321. For a full track the line is at 639 and the rest is zero.
        g.fillRect(juce::Rectangle<float>(static_cast<float>(mx + 1), top,
                                          width - 1.0f - static_cast<float>(mx), ch));
        if (mIsRunning)
        {
            // Step and place within it are turned into pixels separately and added: step 3 at 0.5
            // with cells of 20 px gives 60 + 10 = 70.
            const int x = TruncRoll(mCurrentSteps[static_cast<size_t>(r)] * cw + 0.5f) +
                          TruncRoll(mInStepPositions[static_cast<size_t>(r)] * cw);
            g.setColour(mPlaybackLine);
            if (bottom > top)
                g.fillRect(juce::Rectangle<float>(static_cast<float>(x), top, 1.0f, bottom - top));
        }
    }
}

// The switched-off shade, the lasso and the selected notes.
void PianoRoll::DrawOverlays(juce::Graphics& g, const CellGrid& grid)
{
    const auto& [width, height, cw, ch, rows, steps] = grid;
    if (!mIsOn)
    {
        g.setColour(mColInactive);
        g.fillRect(juce::Rectangle<float>(0.0f, 0.0f, width, height));
    }
    if (mDragMode == DragMode::Lasso)
    {
        // The lasso is held in cells, not pixels, so its frame follows the grid and fits after a
        // resize too.
        g.setColour(juce::Colour(0xffffffffu));
        g.drawRect(
            juce::Rectangle<float>(width * static_cast<float>(mLassoRect.step) / static_cast<float>(steps),
                                   height * static_cast<float>(mLassoRect.row) / static_cast<float>(rows),
                                   static_cast<float>(mLassoRect.stepSpan) * cw,
                                   static_cast<float>(mLassoRect.rowSpan) * ch),
            2.0f);
    }
    if (mMultiSelect)
    {
        g.setColour(mEditedNote);
        // Outlines the selected notes where they are stored, without the drag offsets. During a
        // move these stay behind while DrawEditedNotes shows the new places.
        for (const Cell& note : mSelection)
        {
            if (!CellInside(note.row, note.step))
                continue;
            const float length = mNoteLengths.At(note.row, note.step);
            g.drawRect(juce::Rectangle<float>(
                           width * static_cast<float>(note.step) / static_cast<float>(steps),
                           height * static_cast<float>(note.row) / static_cast<float>(rows) + 0.025f * ch,
                           (length - 0.05f) * cw, 0.95f * ch),
                       1.0f);
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
