/*
 * A piano roll whose notes are kept in many plain float parameters instead of one data block. Each
 * step has a fixed number of slots with a pitch, a length and a velocity, plus one on/off state. A
 * host change enters at ParamChanged, which finds the step concerned and has its column rebuilt
 * from the slots; an edit goes the other way, when the grids are packed into slots from the lowest
 * pitch up. Rows count from the top and pitches from the bottom, so both directions flip them. The
 * parameter order is set in FloatNoteParamsIdx, and For and Names must agree on it.
 */
#include "jucebrenviklib/src/toolkit/widgets/keyboards/PianoRollWithFloatParams.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// More parameters than this would not be a note editor any more.
constexpr int64_t kMaxFloatRollParams = 1 << 16;

} // namespace

// Positions in the flat parameter list: three play-position entries, then three groups of n =
// steps x slots, then the step states, track length and on/off. With 16 steps of 4 slots, n is 64,
// so lengths start at 67, velocities at 131, step states at 195, the track length is 211, on/off
// 212 and the count 213.
FloatNoteParamsIdx FloatNoteParamsIdx::For(uint32_t stepCount, uint32_t notesPerColumn)
{
    const size_t n = static_cast<size_t>(stepCount) * notesPerColumn;
    FloatNoteParamsIdx idx;
    idx.lengthIdx = 3 + n;
    idx.velocityIdx = 3 + 2 * n;
    idx.stepStateIdx = 3 + 3 * n;
    idx.trackLengthIdx = 3 + 3 * n + stepCount;
    idx.onOffIdx = 4 + 3 * n + stepCount;
    idx.paramCount = 5 + 3 * n + stepCount;
    return idx;
}

// Produces the names in exactly the order For numbers them, with the slot running fastest:
// Pitch_S0_I0, Pitch_S0_I1 and so on. SlotController computes positions from the same order, so a
// change here must be made in all three.
std::vector<std::string> FloatNoteParamsIdx::Names(uint32_t stepCount, uint32_t notesPerColumn)
{
    std::vector<std::string> names{"IsRunning", "PositionPointerCurrentStep", "PositionPointerInStep"};
    names.reserve(For(stepCount, notesPerColumn).paramCount);
    for (const char* group : {"Pitch", "Length", "Velocity"})
        for (uint32_t s = 0; s < stepCount; ++s)
            for (uint32_t i = 0; i < notesPerColumn; ++i)
                names.push_back(std::string(group) + "_S" + std::to_string(s) + "_I" + std::to_string(i));
    for (uint32_t s = 0; s < stepCount; ++s)
        names.push_back("StepState_S" + std::to_string(s));
    names.push_back("TrackLength");
    names.push_back("OnOff");
    return names;
}

// Velocity changes the saturation alone: 0 leaves 40 percent of it, 0.5 leaves 70 percent and 1
// the full colour. A grey base has no saturation and looks the same at each velocity.
juce::Colour VelocityShade(juce::Colour base, float v)
{
    const float saturation = std::min(1.0f, base.getSaturation() * (0.4f + 0.6f * v));
    return juce::Colour(base.getHue(), saturation, base.getBrightness(), base.getAlpha());
}

PianoRollWithFloatParams::PianoRollWithFloatParams(const std::string& name,
                                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                                   const std::vector<uint32_t>& ids, uint32_t rowCount,
                                                   uint32_t stepCount, uint32_t notesPerColumn,
                                                   const SOptions& options, const ParamsIdx& paramsIdx)
    : PianoRoll(name, generator, ids, rowCount, stepCount, options), mParamsIdx(paramsIdx)
{
    // Length 0 means no note. The 1.0 and 0.8 are the same values LoadStepFromParameters falls
    // back to for cells without a note.
    mNoteLengths.Reset(rowCount, stepCount, 0.0f);
    mParam1Values.Reset(rowCount, stepCount, 1.0f);
    mParam2Values.Reset(rowCount, stepCount, 0.8f);
    // Signals and slots are looked up by these strings, so connections must use the exact
    // spelling.
    RegisterSignal<void(int, int)>("CurentNoteChanged", e_void_int_int, &mCurrentNoteChangedSignal);
    RegisterSlot<void(int, int)>("SetEditedNote", e_void_int_int,
                                 [this](int step, int slot) { SetEditedNote(step, slot); });
    // Must be the count paramsIdx was computed with, since SlotController multiplies by it.
    mNotesPerColumn = notesPerColumn;
}

PianoRollWithFloatParams::~PianoRollWithFloatParams() = default;

// Reads and checks the counts before the roll exists, so that a bad element throws before grids
// are allocated. The returned ids follow the order of Names.
FloatNoteElement FloatNoteElement::Read(const XmlNode* node, const XmlNode* style, const std::string& name,
                                        DeclarativeUI::SShared& shared, const std::string& context,
                                        bool readRows)
{
    const auto& constants = shared.mNumericConstants;
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const auto readCount = [&](const char* attribute, uint32_t defaultValue)
    {
        const int value = XMLUtils::GetOptionalAttributeWithMax<int>(
            attribute, node, style, static_cast<int>(defaultValue), constants, INT_MAX);
        // Checked while still signed: a value such as -3 would turn into a huge count after the
        // cast.
        if (value < 1)
            BRENVIK_THROW(context + " " + name + " : invalid " + attribute + " " + std::to_string(value));
        return static_cast<uint32_t>(value);
    };
    FloatNoteElement element;
    if (readRows)
        element.rows = readCount("rows-count", element.rows);
    element.steps = readCount("steps-count", element.steps);
    element.perColumn = readCount("max-steps-per-column", element.perColumn);
    if (const XmlAttribute* edit = XMLUtils::GetAttribute("edit", node, style))
        element.options.edit =
            XMLUtils::StringToBoolWithConstants(ValueOf(edit), "edit", NameOf(node), constants);
    // The left side is paramCount written out. It is tested before Names builds one string per
    // parameter, and the second limit bounds the cells of the grids.
    if (5 + 3 * static_cast<int64_t>(element.steps) * element.perColumn + element.steps >
            kMaxFloatRollParams ||
        static_cast<int64_t>(element.rows) * element.steps > (1 << 20))
        BRENVIK_THROW(context + " " + name + " : grid too big");
    element.idx = FloatNoteParamsIdx::For(element.steps, element.perColumn);
    const std::vector<std::string> names = FloatNoteParamsIdx::Names(element.steps, element.perColumn);
    // The lookup takes a component and the roll is not made yet, so a temporary one with the same
    // name is passed.
    const DeclarativeUI::SmartComponent named(name);
    element.ids = IViewControlledWithParamList::GetParamIdsFromNames(&named, names.size(), names,
                                                                     parameters.ids, parameters.names);
    return element;
}

PianoRollWithFloatParams* PianoRollWithFloatParams::Create(const XmlNode* node, const XmlNode* style,
                                                           const std::string& name,
                                                           DeclarativeUI::SShared& shared)
{
    const FloatNoteElement element = FloatNoteElement::Read(node, style, name, shared, "Piano Roll", true);
    for (size_t i = 0; i < std::min<size_t>(9, element.ids.size()); ++i)
        if (element.ids[i] == kNoParamId)
            BRENVIK_THROW(
                "Piano Roll : unable to find mandatory parameter : IsRunning, PositionPointerCurrentStep, "
                "PositionPointerInStep, Pitch_S_x_Ix, Length_S_x_Ix, and Velocity_S_x_Ix");
    // Held by a smart pointer so that an exception while reading options frees the roll. The
    // release at the end hands ownership to the caller.
    auto roll = std::make_unique<PianoRollWithFloatParams>(name, shared.mGenerator, element.ids, element.rows,
                                                           element.steps, element.perColumn, element.options,
                                                           element.idx);
    roll->ReadOptionsFromXml(node, style, shared);
    if (const XmlAttribute* reset = XMLUtils::GetAttribute("PitchReset", node, style))
        roll->mPitchReset = XMLUtils::StringToBoolWithConstants(ValueOf(reset), "PitchReset", NameOf(node),
                                                                shared.mNumericConstants);
    // Comes after the options, because loading the notes depends on mPitchReset, mResetParam2 and
    // mLengthInHalfSteps.
    roll->RefreshAllParameters();
    return roll.release();
}

IParameterController* PianoRollWithFloatParams::SlotController(size_t group, int step, int slot) const
{
    // Without the bounds a slot equal to mNotesPerColumn would reach the first slot of the next
    // step, or the next group at the last step.
    if (step < 0 || slot < 0 || step >= static_cast<int>(mStepCount) ||
        slot >= static_cast<int>(mNotesPerColumn))
        return nullptr;
    // With 4 slots per step, step 2 and slot 1 are 9 places after the start of the group.
    return FindControllerAt(group + static_cast<size_t>(step) * mNotesPerColumn + static_cast<size_t>(slot));
}

// A missing controller is skipped. Since WriteStateToParameters goes over the whole grid on each
// call, the comparison keeps unchanged parameters from being sent again.
void PianoRollWithFloatParams::SetIfDifferent(IParameterController* controller, float value)
{
    if (controller != nullptr && controller->GetValue() != value)
        SetParamValue(static_cast<int32_t>(controller->GetInterfaceParamId()), false, value);
}

void PianoRollWithFloatParams::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "PianoRollWithFloatParams::ParamChanged",
        [&]
        {
            const int32_t found = PositionOf(paramId);
            if (found < 0)
                return;
            const auto p = static_cast<size_t>(found);
            // The three play-position parameters come first in the list and mean the same as in
            // the base class, so it handles them.
            if (p <= mParamsIdx.inStepIdx)
            {
                PianoRoll::ParamChanged(paramId);
                return;
            }
            // Turns a position into a step. In the 16 x 4 example, position 140 is 9 places into
            // the velocities, and 9 / 4 is step 2; step states map one to one.
            if (!FollowFloatSwitch(p, mParamsIdx.onOffIdx, mParamsIdx.trackLengthIdx))
                LoadStepFromParameters(static_cast<int>(p >= mParamsIdx.stepStateIdx
                                                            ? p - mParamsIdx.stepStateIdx
                                                            : (p - mParamsIdx.GroupOf(p)) / mNotesPerColumn));

            // The host may have removed the note being edited. Its edit state is dropped then, so
            // that a later drag does not work on an empty cell.
            if (mEditedRow >= 0 && mEditedStep >= 0 &&
                !(CellInside(mEditedRow, mEditedStep) && mNoteLengths.At(mEditedRow, mEditedStep) > 0.0f))
            {
                mCurrentNoteStep = mCurrentNoteSlot = -1;
                mSelectedNoteRow = mSelectedNoteStep = -1;
                ClearEditState();
                mSelection.clear();
            }
            // One vanished note is enough to drop the whole selection. CellInside is asked first
            // so that At is not called outside the grid, and the negated comparison also treats
            // NaN as no note.
            if (std::any_of(mSelection.begin(), mSelection.end(),
                            [this](const Cell& note) {
                                return !CellInside(note.row, note.step) ||
                                       !(mNoteLengths.At(note.row, note.step) > 0.0f);
                            }))
                mSelection.clear();
            repaint();
        });
}

// Rebuilds a single column. The cells are emptied first and notes put in afterwards, so a note
// that left the step does not linger.
void PianoRollWithFloatParams::LoadStepFromParameters(int step)
{
    if (step < 0 || step >= static_cast<int>(mStepCount))
        return;
    // The velocity of the first slot also fills the cells without a note, unless mResetParam2 sets
    // them to 0.
    const IParameterController* first = SlotController(mParamsIdx.velocityIdx, step, 0);
    const float x = first != nullptr ? first->GetValue() : 0.8f;
    for (int r = 0; r < static_cast<int>(mRowCount); ++r)
    {
        mNoteLengths.At(r, step) = 0.0f;
        if (mPitchReset)
            mParam1Values.At(r, step) = 1.0f;
        mParam2Values.At(r, step) = mResetParam2 ? 0.0f : x;
    }
    const IParameterController* state = FindControllerAt(mParamsIdx.stepStateIdx + static_cast<size_t>(step));
    // A step that is off stays empty whatever its slots hold, as the column was cleared above.
    if (state == nullptr || !(state->GetValue() > 0.5f))
        return;
    for (int i = 0; i < static_cast<int>(mNotesPerColumn); ++i)
    {
        const IParameterController* pitch = SlotController(mParamsIdx.pitchIdx, step, i);
        const IParameterController* length = SlotController(mParamsIdx.lengthIdx, step, i);
        const IParameterController* velocity = SlotController(mParamsIdx.velocityIdx, step, i);
        if (pitch == nullptr || length == nullptr)
            continue;
        const int c = pitch->GetDiscreteIndex();
        // Pitches are written as j / mRowCount, so on that scale the 1.0 of an unused slot is
        // index mRowCount, one past the last row, and is skipped here.
        if (c < 0 || c > static_cast<int>(mRowCount) - 1)
            continue;
        const int d = std::max(length->GetDiscreteIndex(), 0);
        // The parameter counts half steps, as it is written.
        const float halfSteps = static_cast<float>(d + 1) * 0.5f;
        const int row = static_cast<int>(mRowCount) - 1 - c;
        // Index 2 means three half steps: 1.5 when half steps are allowed, otherwise rounded up to
        // 2. If two slots have the same pitch, the later one wins.
        mNoteLengths.At(row, step) = mLengthInHalfSteps ? halfSteps : std::ceil(halfSteps);
        mParam1Values.At(row, step) = static_cast<float>(c) / static_cast<float>(mRowCount);
        if (velocity != nullptr)
            mParam2Values.At(row, step) = std::clamp(velocity->GetValue(), 0.0f, 1.0f);
    }
}

// Packs each column into its slots from the bottom row up, so slot 0 gets the lowest pitch. Once
// the slots are used up, notes in higher rows are not written.
void PianoRollWithFloatParams::WriteStateToParameters()
{
    for (int s = 0; s < static_cast<int>(mStepCount); ++s)
    {
        int i = 0;
        for (int r = static_cast<int>(mRowCount) - 1; r >= 0 && i < static_cast<int>(mNotesPerColumn); --r)
        {
            const float length = mNoteLengths.At(r, s);
            if (!(length > 0.0f))
                continue;
            const int j = static_cast<int>(mRowCount) - 1 - r;
            const float pitch = static_cast<float>(j) / static_cast<float>(mRowCount);
            // A note that was moved still has the value of its old row, so it is set again from
            // the new one.
            mParam1Values.At(r, s) = pitch;
            // Inverse of the load: a length of 2 gives index 3, which reads back as four half
            // steps. The shortest, 0.5, gives index 0.
            SetIfDifferent(SlotController(mParamsIdx.lengthIdx, s, i),
                           std::trunc(2.0f * length - 1.0f) / 127.0f);
            SetIfDifferent(SlotController(mParamsIdx.pitchIdx, s, i), pitch);
            SetIfDifferent(SlotController(mParamsIdx.velocityIdx, s, i), mParam2Values.At(r, s));
            ++i;
        }
        // Taken before the loop below moves i on over the unused slots.
        const bool hasNote = i > 0;
        if (mPitchReset)
            for (; i < static_cast<int>(mNotesPerColumn); ++i)
                SetIfDifferent(SlotController(mParamsIdx.pitchIdx, s, i), 1.0f);
        SetIfDifferent(FindControllerAt(mParamsIdx.stepStateIdx + static_cast<size_t>(s)),
                       hasNote ? 1.0f : 0.0f);
    }
    IParameterController* track = FindControllerAt(mParamsIdx.trackLengthIdx);
    if (track == nullptr || mTrackLengths.empty())
        return;
    // A data parameter takes one float per row. A scalar can hold just one length, that of row 0,
    // as (length - 1) / (steps - 1): 5 of 8 steps is 4 / 7. A single step gives 0, which avoids
    // dividing by zero.
    if (track->IsDataParam())
        SetParamData(static_cast<int32_t>(track->GetInterfaceParamId()), mTrackLengths.data(),
                     static_cast<uint32_t>(mTrackLengths.size() * 4), false);
    else
        SetIfDifferent(track, mStepCount > 1 ? (mTrackLengths[0] - 1.0f) / static_cast<float>(mStepCount - 1)
                                             : 0.0f);
}

// Counts the notes in the rows below, which mirrors the packing order of WriteStateToParameters;
// the two have to change together. With notes in the two lowest rows, the upper one is slot 1.
int PianoRollWithFloatParams::SlotOfNote(int row, int step) const
{
    int slot = 0;
    for (int r = static_cast<int>(mRowCount) - 1; r > row; --r)
        if (mNoteLengths.At(r, step) > 0.0f)
            ++slot;
    return slot;
}

void PianoRollWithFloatParams::NotifyEditedNote()
{
    PianoRoll::NotifyEditedNote();
    // The pair (-1, -1) stands for no note, as in SetEditedNote, and goes out before a real one.
    EmitCurrentNote(-1, -1);
    // With no selection the edited note is reported, provided it still has a length; otherwise the
    // selected notes are reported in turn.
    if (mSelection.empty())
    {
        if (mEditedRow < 0 && mEditedStep < 0 && mCurrentNoteStep < 0)
            return;
        if ((mEditedRow >= 0 && mEditedStep >= 0) || mCurrentNoteStep < 0)
        {
            if (CellInside(mEditedRow, mEditedStep) && mNoteLengths.At(mEditedRow, mEditedStep) > 0.0f)
                EmitCurrentNote(mEditedStep, SlotOfNote(mEditedRow, mEditedStep));
        }
        else
        {
            mCurrentNoteStep = -1;
            EmitCurrentNote(-1, -1);
        }
        return;
    }
    EmitCurrentNote(-1, -1);
    for (const Cell& note : mSelection)
    {
        if (note.row < 0 || note.step < 0)
        {
            if (mCurrentNoteStep >= 0)
            {
                mCurrentNoteStep = -1;
                EmitCurrentNote(-1, -1);
            }
            continue;
        }
        if (CellInside(note.row, note.step))
            EmitCurrentNote(note.step, SlotOfNote(note.row, note.step));
    }
}

// Selects a note by step and slot, or clears everything for (-1, -1). The row comes from the
// slot's pitch; a slot that does not exist or has no row in the grid leaves the state as it was.
void PianoRollWithFloatParams::SetEditedNote(int step, int slot)
{
    if (step == -1 && slot == -1)
    {
        mCurrentNoteStep = mCurrentNoteSlot = -1;
        mSelectedNoteRow = mSelectedNoteStep = -1;
        ClearEditState();
        mSelection.clear();
        repaint();
        return;
    }
    const IParameterController* pitch = SlotController(mParamsIdx.pitchIdx, step, slot);
    if (pitch == nullptr)
        return;
    const int c = pitch->GetDiscreteIndex();
    if (c < 0 || c > static_cast<int>(mRowCount) - 1)
        return;
    mEditedRow = static_cast<int>(mRowCount) - 1 - c;
    mEditedStep = step;
    // No offset, since the note is chosen here and not dragged, and both lengths start from what
    // the grid holds.
    mDragRowOffset = mDragStepOffset = 0;
    mStartLength = mCurrentLength = mNoteLengths.At(mEditedRow, mEditedStep);
    mCurrentNoteStep = step;
    mCurrentNoteSlot = slot;
    mSelectedNoteRow = mEditedRow;
    mSelectedNoteStep = mEditedStep;
    repaint();
}

bool PianoRollWithFloatParams::ChangeNoteValue(int row, int step, float delta)
{
    if (!CellInside(row, step))
        return false;
    // A negative value means no start value has been taken yet. The delta counts from the start of
    // the drag, not from the last call: from 0.5, deltas of 0.1 and then 0.2 end at 0.7, not 0.8.
    if (mParam2AtDragStart < 0.0f)
        mParam2AtDragStart = mParam2Values.At(row, step);
    const int n = static_cast<int>(mNoteLengths.At(row, step));
    const float v = std::clamp(mParam2AtDragStart + delta, 0.0f, 1.0f);
    // Sets the whole steps the note covers, stopping at the end of the grid if the note reaches
    // past it.
    for (int i = 0; i < n && step + i < static_cast<int>(mStepCount); ++i)
        mParam2Values.At(row, step + i) = v;
    repaint();
    return true;
}

// Param2 is the velocity in this roll, so it shades the common note colour.
juce::Colour PianoRollWithFloatParams::GetNoteColour(float param2) const
{
    return VelocityShade(mSteps, param2);
}

} // namespace Brenvik::JuceBrenvikLib
