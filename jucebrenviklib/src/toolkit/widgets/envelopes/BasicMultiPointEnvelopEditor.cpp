/*
 * Shows an envelope of points and segments and keeps it in step with a list of bound parameters.
 * ReadAttributes gives the list positions their roles; after that a position leads to a controller
 * through ControllerAt, and a parameter id leads back to its role in ParamChanged. Changes from
 * outside enter through ParamChanged, which updates mX, mY, mCurve or the random amounts and then
 * places the points, while the Send methods write those arrays out. Writes can come back as
 * changes, so several steps compare values first and stop when they are equal. Points from
 * mActiveCount up to mCapacity have parameters but are not part of the curve.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/BasicMultiPointEnvelopEditor.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/VST3/IUndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The number that follows prefix at the start of name ("RandX3" gives 3);
// -1 when name does not start so or no decimal follows.
int32_t EnvelopeRoleSuffix(const std::string& name, const char* prefix)
{
    // The prefix must stand at the very start, unlike the role names in ReadAttributes, which may
    // appear anywhere. "RandX12" gives 12, while "RandX", "RandX1b" and "My RandX1" give -1.
    const std::string p(prefix);
    if (name.compare(0, p.size(), p) != 0 || name.size() == p.size())
        return -1;
    int64_t value = 0;
    for (size_t i = p.size(); i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        value = value * 10 + (name[i] - '0');
        // Testing after every digit keeps value small however long the name is: it is at most
        // 10,000,009 when it is refused. 1,000,000 itself still passes.
        if (value > 1000000)
            return -1;
    }
    return static_cast<int32_t>(value);
}

// The remainder in C++ takes the sign of a, so -1 % 4 is -1; adding n makes it 3. n must be above
// zero, which callers ensure by having at least two active points.
int32_t EnvelopeModuloPositive(int32_t a, int32_t n)
{
    const int32_t r = a % n;
    return r < 0 ? r + n : r;
}

// Ends the undo step that an insertion or removal opened, also when a write
// throws.
class EnvelopeUndoStep
{
public:
    EnvelopeUndoStep(IPresetUndoHooks* undoHooks, const std::string& name)
    {
        IUndoSystem* undo = undoHooks != nullptr ? undoHooks->GetUndoSystem() : nullptr;
        // A transaction that is already open is joined, not nested: mUndo stays null, so the
        // destructor leaves the closing to whoever opened it. Without undo hooks the step does
        // nothing.
        if (undo != nullptr && !undo->IsTransactionOpen())
        {
            undo->BeginTransaction(name, false);
            mUndo = undo;
        }
    }
    ~EnvelopeUndoStep()
    {
        if (mUndo != nullptr)
            mUndo->EndTransaction(false);
    }
    EnvelopeUndoStep(const EnvelopeUndoStep&) = delete;
    EnvelopeUndoStep& operator=(const EnvelopeUndoStep&) = delete;

private:
    IUndoSystem* mUndo = nullptr;
};

} // namespace

BasicMultiPointEnvelopEditor::NotBendableSegment::NotBendableSegment(const std::string& name,
                                                                     IMultiPointEnvelopeEditor& owner,
                                                                     int32_t index)
    : BendableSegment(name, owner, index)
{
    // Clicks pass through the handle to whatever lies beneath it, so a segment without tension
    // cannot be bent.
    setInterceptsMouseClicks(false, false);
}

BasicMultiPointEnvelopEditor::BasicMultiPointEnvelopEditor(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& paramIds)
    : IMultiPointEnvelopeEditor(name), IViewControlled(generator, paramIds, this)
{
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    // The slots capture this, so they must not be called once the editor is gone.
    RegisterSlot("ShowRandom", e_void_int,
                 std::function<void(int)>([this](int v) { SetShowRandom(v != 0); }));
    // Answered on request: the LastPtPositionAsked slot below makes SendLastPointPosition emit
    // this signal.
    RegisterSignal("SendLastPtPosition", e_void_double, &mSendLastPtPositionSignal);
    RegisterSlot("LastPtPositionAsked", e_void_void,
                 std::function<void()>([this] { SendLastPointPosition(); }));
    RegisterSignal("IsFirstPointSelected", e_void_int, &mIsFirstPointSelectedSignal);
    RegisterSignal("IsLastPointSelected", e_void_int, &mIsLastPointSelectedSignal);
    RegisterSlot("Status", e_void_int_int,
                 std::function<void(int, int)>(
                     [this](int index, int state)
                     {
                         // mEditorIndex counts from 1 and the signal's index from 0, so the editor
                         // with index 2 reacts to 1. Several stacked editors can thus listen to
                         // one signal and pick out their own state.
                         if (mEditorIndex - 1 == index)
                             SetStatus(state);
                     }));
    RegisterSlot("SetGridSize", e_void_double_double,
                 std::function<void(double, double)>([this](double x, double) { SetGridSize(x); }));
    // Passing true also writes the edited-point parameter, so the knob follows a selection made by
    // a signal. An index outside the active points is ignored by SelectPoint.
    RegisterSlot("ResetEditedPoint", e_void_void, std::function<void()>([this] { SelectPoint(0, true); }));
    RegisterSlot("SetEditedPoint", e_void_int,
                 std::function<void(int)>([this](int p) { SelectPoint(p, true); }));
    // While this is set, PointParamChanged still moves points but does not copy the selected one
    // to the edited x and y knobs.
    RegisterSlot("UpdatingParamBlock", e_void_int,
                 std::function<void(int)>([this](int v) { mUpdatingParamBlock = v > 0; }));
    // Starts as the editable editor in front; a Status signal can change that later.
    SetStatus(3);
}

BasicMultiPointEnvelopEditor::~BasicMultiPointEnvelopEditor() = default;

BasicMultiPointEnvelopEditor* BasicMultiPointEnvelopEditor::Create(const XmlNode* node,
                                                                   const std::string& name,
                                                                   DeclarativeUI::SShared& shared)
{
    return CreateEditor<BasicMultiPointEnvelopEditor>(node, name, shared);
}

// The list of ids wins; the single id counts only when the list is empty, and a negative one means
// there is none.
std::vector<uint32_t> BasicMultiPointEnvelopEditor::ParamIdsOf(const ParametersAttributes& parameters)
{
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty() && parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    return ids;
}

void BasicMultiPointEnvelopEditor::InitFromElement(const ParametersAttributes& parameters,
                                                   const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    // The preset manager is reached through the builder. With another generator no hooks are set
    // here, and EnvelopeUndoStep copes with null ones.
    if (auto* builder = dynamic_cast<DeclarativeUI::UIBuilder*>(shared.mGenerator))
        SetUndoHooks(builder->GetPresetManager());
    ReadAttributes(parameters, node, shared);
    IViewControlled::InitFromXML(node, name, shared, parameters, false);
}

std::string BasicMultiPointEnvelopEditor::ParameterName(size_t position,
                                                        const ParametersAttributes& parameters) const
{
    // A name given in the element goes before the controller's own. An entry with neither gets an
    // empty name and so matches no role.
    if (position < parameters.names.size() && !parameters.names[position].empty())
        return parameters.names[position];
    const IParameterController* controller = FindControllerAt(position);
    return controller != nullptr ? controller->GetDescriptorName() : std::string();
}

void BasicMultiPointEnvelopEditor::ReadAttributes(const ParametersAttributes& parameters, const XmlNode* node,
                                                  DeclarativeUI::SShared& shared)
{
    IMultiPointEnvelopeEditor::ReadAttributes(parameters, node, shared);
    const WidgetAttributeReader read(node, shared);

    // Roles by name, in list order; a later parameter of a role replaces an
    // earlier one.
    const auto level = static_cast<size_t>(mHasLevel ? 2 : 1);
    for (size_t i = 0; i < GetEntries().size(); ++i)
    {
        const std::string name = ParameterName(i, parameters);
        const auto position = static_cast<int32_t>(i);
        // Apart from the first, exact test, a role name may stand anywhere in the parameter's
        // name, so the order of the tests decides when two fit. "Feedback Current Phase Position"
        // would be taken as the feedback phase, and "Scale" catches names that no earlier test
        // took.
        const auto has = [&name](const char* text) { return name.find(text) != std::string::npos; };
        if (name == "EnvelopLastActivePointIndex")
            mRolePositions[kRoleActiveCount] = position;
        else if (has("Edited Point"))
            mRolePositions[kRoleEditedPoint] = position;
        else if (has("Edited X"))
            mRolePositions[kRoleEditedX] = position;
        else if (has("Edited Y"))
            mRolePositions[kRoleEditedY] = position;
        else if (has("Feedback Current Phase"))
            mRolePositions[kRoleFeedbackPhase] = position;
        else if (has("Current Phase Position"))
            mRolePositions[kRolePhasePosition] = position;
        else if (has("Bipolar"))
            mRolePositions[kRoleBipolar] = position;
        else if (has("Added Point"))
            mRolePositions[kRoleAddedPoint] = position;
        else if (has("Removed Point"))
            mRolePositions[kRoleRemovedPoint] = position;
        else if (has("LinkFirstAndLast"))
            mRolePositions[kRoleLinkFirstAndLast] = position;
        else if (has("Scale"))
            mRolePositions[kRoleScale] = position;
        else if (has("Snap To Grid"))
            mRolePositions[kRoleSnapToGrid] = position;
        else
        {
            const int32_t randomX = EnvelopeRoleSuffix(name, "RandX");
            const int32_t randomY = mHasLevel ? EnvelopeRoleSuffix(name, "RandY") : -1;
            // A suffix of 0 names no point; one above N is ignored.
            const int32_t k = randomX >= 1 ? randomX : randomY;
            if (k < 1 || k > mCapacity)
                continue;
            // Created at the first random parameter, so an envelope without any keeps it empty and
            // RandomPosition gives -1 throughout.
            if (mRandomPositions.empty())
                mRandomPositions.assign(static_cast<size_t>(mCapacity) * level, -1);
            // Entries run x, y per point when there are levels: RandX3 goes to (3 - 1) * 2 = 4 and
            // RandY3 to 2 * 3 - 1 = 5. Without levels RandX3 goes to 2.
            const size_t entry =
                randomX >= 1 ? (static_cast<size_t>(k) - 1) * level : 2 * static_cast<size_t>(k) - 1;
            mRandomPositions[entry] = position;
        }
    }

    mEditorIndex = read.Integer("index", mEditorIndex, 1 << 20);
    mHasTension = read.Flag("has-tension", true);
    mDisplayColour = read.Colour("display-color", juce::Colour(0x00000000u));
    mHighlightColour = read.Colour("hl-color", juce::Colour(0x00000000u));
    mLinkFirstAndLast = read.Flag("link-first-last", false);
    mZeroFirstAndLast = read.Flag("zero-first-last", false);
    mZeroLastLevel = read.Flag("zero-last-y", false);
    mShowRandom = read.Flag("show-random", false);
    mInvertLink = read.Flag("invert-link-param", false);
    mDisplayGrid = read.Flag("display-grid", true);
    // Measured in grid steps. A value outside 0 to 0.5 leaves the default in place, since beyond
    // half a step the next line would be the nearer one.
    const float magnetism = read.Number("magnetism", mMagnetism);
    if (magnetism >= 0.0f && magnetism <= 0.5f)
        mMagnetism = magnetism;
    mDisplayFeedbackLine = read.Flag("display-feedback-line", false);
    // The grid sizes are read only when a snap parameter is bound, and grid-size is then
    // mandatory. A grid-size-y left at -1 means no horizontal lines and no snapping in y.
    if (mRolePositions[kRoleSnapToGrid] >= 0)
    {
        constexpr int32_t kMaxGrid = 4096;
        mGridSizeX = read.RequiredInteger("grid-size", kMaxGrid);
        mGridSizeY = read.Integer("grid-size-y", -1, kMaxGrid);
    }
    mGridAlpha = read.Number("grid-color-alpha", mGridAlpha);
    mSnapAlphaFactor = read.Number("grid-color-alpha-snap-to-grid-factor", mSnapAlphaFactor);
    mQuarterLineFactor = read.Number("grid-color-alpha-quarter-line-factor", mQuarterLineFactor);
    // SetStatus overwrites mSegmentColour for the other states; this copy is what state 3 brings
    // back.
    mSavedSegmentColour = mSegmentColour;
    // Comes after has-tension is read, because the segment list depends on it.
    BuildParamIndexLists();
}

// Fixes where the list holds what: points first, then tensions. With levels and a capacity of 4,
// positions 0 to 7 are x, y pairs and 8 to 10 the three tensions.
void BasicMultiPointEnvelopEditor::BuildParamIndexLists()
{
    mPointPositions.clear();
    mSegmentPositions.clear();
    for (int32_t i = 0; i < mCapacity; ++i)
    {
        if (mHasLevel)
        {
            mPointPositions.push_back(2 * i);
            mPointPositions.push_back(2 * i + 1);
        }
        else
        {
            mPointPositions.push_back(i);
        }
    }
    if (mCapacity < 2)
        throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 2 points");
    if (mHasTension)
    {
        // Tensions start at 2 * mCapacity even without levels, where the points take up just the
        // first mCapacity positions. GetSegmentCurve and SendSegmentCurve count from the same
        // offset, so the three must change together.
        for (int32_t i = 0; i + 1 < mCapacity; ++i)
            mSegmentPositions.push_back(2 * mCapacity + i);
        if (mSegmentPositions.empty())
            throw std::logic_error("BasicMultiPointEnvelopEditor needs at least 1 segment");
    }
}

// ---- Parameters ----

IParameterController* BasicMultiPointEnvelopEditor::ControllerAt(int32_t position) const
{
    // A role that no parameter took has position -1 and gives null here. ReadAt turns that into 0
    // and WriteAt into no write, so most callers need not ask whether a role exists.
    if (position < 0)
        return nullptr;
    IParameterController* controller = FindControllerAt(static_cast<size_t>(position));
    if (controller == nullptr && static_cast<size_t>(position) >= GetEntries().size())
        GetParamIdFromIdx(position);
    return controller;
}

float BasicMultiPointEnvelopEditor::ReadAt(int32_t position) const
{
    const IParameterController* controller = ControllerAt(position);
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void BasicMultiPointEnvelopEditor::WriteAt(int32_t position, float value)
{
    if (IParameterController* controller = ControllerAt(position))
        controller->SetValue(false, value);
}

int32_t BasicMultiPointEnvelopEditor::XPosition(int32_t point) const
{
    return mHasLevel ? 2 * point : point;
}

int32_t BasicMultiPointEnvelopEditor::YPosition(int32_t point) const
{
    // Without levels there is no y parameter, and the -1 makes a write to it do nothing.
    return mHasLevel ? 2 * point + 1 : -1;
}

int32_t BasicMultiPointEnvelopEditor::RandomPosition(size_t entry) const
{
    return entry < mRandomPositions.size() ? mRandomPositions[entry] : -1;
}

// Spreads the indices 0 to mCapacity - 1 over 0 to 1: with a capacity of 9, index 4 gives 0.5. A
// capacity of 1 would divide by zero, hence the special case.
float BasicMultiPointEnvelopEditor::IndexValue(int32_t index) const
{
    return mCapacity == 1 ? 0.0f : static_cast<float>(index) / static_cast<float>(mCapacity - 1);
}

float BasicMultiPointEnvelopEditor::ReadXParam(uint32_t paramId)
{
    // Looks up by parameter id, not by list position as ReadAt does; mixing up the two would read
    // another parameter.
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

float BasicMultiPointEnvelopEditor::ReadYParam(uint32_t paramId)
{
    return ReadXParam(paramId);
}

int32_t BasicMultiPointEnvelopEditor::GetPointCount()
{
    const IParameterController* count = ControllerAt(mRolePositions[kRoleActiveCount]);
    // The parameter's first item stands for one point, which is why SendPointCount writes
    // mActiveCount - 1: three points out of 8 go out as 2 / 7. Without a count parameter all
    // points are active.
    return count != nullptr ? count->GetDiscreteIndex() + 1 : mCapacity;
}

float BasicMultiPointEnvelopEditor::GetPointX(int32_t index)
{
    return ReadAt(XPosition(index));
}

float BasicMultiPointEnvelopEditor::GetPointY(int32_t index)
{
    // Without levels the points lie at half height.
    return mHasLevel ? ReadAt(YPosition(index)) : 0.5f;
}

float BasicMultiPointEnvelopEditor::GetSegmentCurve(int32_t index)
{
    // 0.5 is the straight segment, as the tension is derived from 2 * 0.5 - 1 = 0.
    if (!mHasTension)
        return 0.5f;
    return ReadAt(2 * mCapacity + index);
}

float BasicMultiPointEnvelopEditor::GetPointRandomX(int32_t index)
{
    const int32_t position = RandomPosition(static_cast<size_t>(index) * (mHasLevel ? 2 : 1));
    return position >= 0 ? ReadAt(position) : 0.0f;
}

float BasicMultiPointEnvelopEditor::GetPointRandomY(int32_t index)
{
    if (!mHasLevel)
        return 0.0f;
    const int32_t position = RandomPosition(2 * static_cast<size_t>(index) + 1);
    return position >= 0 ? ReadAt(position) : 0.0f;
}

// Writes the stored x and y of a point; when it is the selected one, the edited x and y knobs are
// brought along.
void BasicMultiPointEnvelopEditor::SendPoint(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mX.size())
        return;
    const auto u = static_cast<size_t>(index);
    WriteAt(XPosition(index), mX[u]);
    if (mHasLevel)
        WriteAt(YPosition(index), mY[u]);
    if (index == mSelectedPoint)
    {
        WriteAt(mRolePositions[kRoleEditedX], mX[u]);
        WriteAt(mRolePositions[kRoleEditedY], mY[u]);
    }
}

void BasicMultiPointEnvelopEditor::SendPointCount()
{
    WriteAt(mRolePositions[kRoleActiveCount], IndexValue(mActiveCount - 1));
}

void BasicMultiPointEnvelopEditor::SendSegmentCurve(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mCurve.size() ||
        static_cast<size_t>(index) >= mSegments.size())
        return;
    // Calls the base version by name: this class's override would also select the segment's point
    // and write the edited-point parameter.
    IMultiPointEnvelopeEditor::SetSegmentTension(index);
    if (mHasTension)
        WriteAt(2 * mCapacity + index, mCurve[static_cast<size_t>(index)]);
}

void BasicMultiPointEnvelopEditor::SendPointRandom(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= mX.size())
        return;
    const auto u = static_cast<size_t>(index);
    // A random amount without a parameter has position -1, and its write is skipped.
    WriteAt(RandomPosition(u * (mHasLevel ? 2 : 1)), mRandomX[u]);
    if (mHasLevel)
        WriteAt(RandomPosition(2 * u + 1), mRandomY[u]);
}

void BasicMultiPointEnvelopEditor::SendAddedPoint(int32_t index)
{
    // Points are numbered from 1 here: with a capacity of 9, index 3 is sent as 4 / 8 = 0.5.
    WriteAt(mRolePositions[kRoleAddedPoint], IndexValue(index + 1));
}

void BasicMultiPointEnvelopEditor::SendRemovedPoint(int32_t index)
{
    WriteAt(mRolePositions[kRoleRemovedPoint], IndexValue(index + 1));
}

// Sends which point is new, then the count, then the values from index on, because an insertion
// shifts the points behind it. All of this falls within one undo step.
void BasicMultiPointEnvelopEditor::OnPointAdded(int32_t index)
{
    const EnvelopeUndoStep step(mUndoHooks, getName().toStdString() + " : Adding Point");
    SendAddedPoint(index);
    SendPointCount();
    SendValuesFrom(index);
}

void BasicMultiPointEnvelopEditor::OnPointRemoved(int32_t index)
{
    const EnvelopeUndoStep step(mUndoHooks, getName().toStdString() + " : Removing Point");
    SendRemovedPoint(index);
    SendPointCount();
    SendValuesFrom(index);
}

bool BasicMultiPointEnvelopEditor::AreEndPointsFree()
{
    // Any one of these rules ties an end's position or level, so the ends count as free only when
    // none applies.
    return !mConstrainedLastPoint && !mLinkFirstAndLast && !mZeroFirstAndLast && !mZeroLastLevel;
}

void BasicMultiPointEnvelopEditor::SendEditedPoint()
{
    IParameterController* edited = ControllerAt(mRolePositions[kRoleEditedPoint]);
    if (edited == nullptr)
        return;
    // Scaled by the parameter's own number of items, not by mCapacity: with 9 items, point 2 is
    // sent as 0.25.
    const int32_t steps = edited->GetItemCount();
    const float v = steps <= 1 ? 0.0f : static_cast<float>(mSelectedPoint) / static_cast<float>(steps - 1);
    if (edited->GetValue() != v)
        edited->SetValue(false, v);
    // The signal goes out even when the parameter already held the value and was not written.
    if (mDiscreteParameterValueChangedSignal != nullptr)
        (*mDiscreteParameterValueChangedSignal)(mSelectedPoint);
}

void BasicMultiPointEnvelopEditor::SendEditedX()
{
    if (ValidPoint(mSelectedPoint))
        WriteAt(mRolePositions[kRoleEditedX], mX[static_cast<size_t>(mSelectedPoint)]);
}

void BasicMultiPointEnvelopEditor::SendEditedY()
{
    if (ValidPoint(mSelectedPoint))
        WriteAt(mRolePositions[kRoleEditedY], mY[static_cast<size_t>(mSelectedPoint)]);
}

// Runs upwards because, with relative rates, XToPixel measures a point from the pixel centre of
// the one before it, which must already be in place.
void BasicMultiPointEnvelopEditor::PlacePointsFrom(int32_t first)
{
    for (int32_t j = std::max(first, 0); j < mActiveCount; ++j)
        PlacePoint(j);
}

void BasicMultiPointEnvelopEditor::CopyLevelToOtherEnd(int32_t index, bool notifyMove)
{
    if (mActiveCount < 2 || (index != 0 && index != mActiveCount - 1))
        return;
    const int32_t other = index == 0 ? mActiveCount - 1 : 0;
    const auto u = static_cast<size_t>(index);
    const auto o = static_cast<size_t>(other);
    // Also ends the exchange between linked ends: mY of the other end is set before it is sent, so
    // if that write returns through ParamChanged, both levels are equal and nothing more happens.
    if (mY[o] == mY[u])
        return;
    mY[o] = mY[u];
    SendPoint(other);
    PlacePoint(other);
    if (notifyMove)
        NotifyPointMoved(other);
}

void BasicMultiPointEnvelopEditor::ParamChanged(uint32_t paramId)
{
    const auto id = static_cast<int32_t>(paramId);
    // Unbound entries (parameters the plug-in lacks) carry -1: that call
    // brings no value, and must not match them.
    if (id == -1)
        return;
    // The state of one controller, the current entry's or else the first one's, speaks for the
    // whole list. While it is busy, the edited-point knobs are ignored and points are taken over
    // without corrections.
    const IParameterController* main =
        FindControllerAt(GetCurrentIdx() >= 0 ? static_cast<size_t>(GetCurrentIdx()) : 0);
    const bool busy = main != nullptr && main->IsBusy();
    const bool presetPending = main != nullptr && main->GetPresetManagerState() != 0;
    const auto roleIs = [&](Role role) { return RoleIs(role, id); };
    const auto controllerOf = [&](Role role) { return ControllerAt(mRolePositions[role]); };

    if (roleIs(kRoleActiveCount))
    {
        SetPointCount(GetPointCount());
        repaint();
        return;
    }
    if (roleIs(kRoleEditedPoint))
    {
        if (!busy)
            EditedPointChanged();
        return;
    }
    if (roleIs(kRoleEditedX))
    {
        // An editor that is not on screen ignores the knob, just as SelectPoint does not send x
        // and y from there.
        if (!busy && isShowing() && ValidPoint(mSelectedPoint))
            EditedXChanged(paramId);
        return;
    }
    if (roleIs(kRoleEditedY))
    {
        if (!busy && isShowing() && ValidPoint(mSelectedPoint))
            EditedYChanged(paramId);
        return;
    }
    if (roleIs(kRoleFeedbackPhase) || roleIs(kRolePhasePosition))
    {
        // Taken before the phase changes, so that RepaintMarkerArea can clear the marker at its
        // old place as well as draw it at the new one.
        const juce::Rectangle<float> before = GetFeedbackMarkerBounds();
        if (roleIs(kRoleFeedbackPhase))
            mPlaybackSegment = controllerOf(kRoleFeedbackPhase)->GetDiscreteIndex();
        else
            mPlaybackPosition = controllerOf(kRolePhasePosition)->GetValue();
        RepaintMarkerArea(before);
        return;
    }
    if (roleIs(kRoleBipolar))
    {
        SetBipolar(controllerOf(kRoleBipolar)->GetValue() > 0.0f);
        return;
    }
    if (roleIs(kRoleLinkFirstAndLast))
    {
        LinkFirstAndLastChanged();
        return;
    }
    if (roleIs(kRoleSnapToGrid))
    {
        mSnapping = controllerOf(kRoleSnapToGrid)->GetValue() > 0.0f;
        repaint();
        return;
    }
    if (roleIs(kRoleScale))
    {
        // Maps 0 to 1 onto -1 to 1, so 0.5 gives a scale of 0 and 0.75 gives 0.5.
        SetVerticalScale(2.0f * controllerOf(kRoleScale)->GetValue() - 1.0f);
        return;
    }
    // The first two report whether the id was theirs, so a random amount is searched for only when
    // the id is neither a tension nor a point.
    if (!SegmentParamChanged(id) && !PointParamChanged(id, busy, presetPending))
        RandomParamChanged(id);
}

bool BasicMultiPointEnvelopEditor::RoleIs(Role role, int32_t id) const
{
    // Goes from the role to its list position and from there to the bound id. An absent role never
    // matches.
    const int32_t position = mRolePositions[role];
    return position >= 0 && static_cast<size_t>(position) < GetEntries().size() &&
           GetEntries()[static_cast<size_t>(position)].paramId == id;
}

// The edited-point knob moved: that point is selected, or the last valid
// one when it names none.
void BasicMultiPointEnvelopEditor::EditedPointChanged()
{
    const int32_t f = ControllerAt(mRolePositions[kRoleEditedPoint])->GetDiscreteIndex();
    if (f >= 0 && f < mActiveCount)
    {
        // Passes false because the choice came from the knob, which already shows it.
        SelectPoint(f, false);
        mRememberedPoint = f;
    }
    else
    {
        const int32_t g = f >= 2 ? f - 1 : 0;
        SelectPoint(g, false);
        mRememberedPoint = g;
        SendEditedPoint();
    }
}

// The edited-x knob moved the selected point, kept between its neighbours.
void BasicMultiPointEnvelopEditor::EditedXChanged(uint32_t paramId)
{
    const int32_t i = mSelectedPoint;
    const auto u = static_cast<size_t>(i);
    // The first point stays at 0, and a constrained last point at 1. Otherwise x is limited to the
    // neighbours: between 0.2 and 0.6, a value of 0.7 becomes 0.6. With relative rates x is a
    // distance from the previous point, so the neighbours set no limit.
    float v = ReadXParam(paramId);
    if (i == 0)
        v = 0.0f;
    else if (i == mActiveCount - 1 && mConstrainedLastPoint)
        v = 1.0f;
    else if (!(mUsingRates && mXRelative))
    {
        const float lo = mX[u - 1];
        const float hi = i == mActiveCount - 1 ? 1.0f : mX[u + 1];
        if (v < lo || v > hi)
        {
            // The knob shows the value the point keeps.
            SendEditedX();
            v = v < lo ? lo : hi;
        }
    }
    // Stored before PlacePoint, which works out the pixel from mX.
    mX[u] = v;
    PlacePoint(i);
    NotifyPointMoved(i);
    WriteAt(XPosition(i), mX[u]);
    // With relative rates the later points hang on this one and move along with it.
    if (mUsingRates && mXRelative)
        for (int32_t j = i; j < mCapacity; ++j)
            PlacePoint(j);
}

void BasicMultiPointEnvelopEditor::EditedYChanged(uint32_t paramId)
{
    const int32_t i = mSelectedPoint;
    float v = ReadYParam(paramId);
    // Ends held at zero ignore the knob. Zero is the middle, 0.5, when bipolar and the bottom, 0,
    // otherwise.
    if (mZeroFirstAndLast && (i == 0 || i == mActiveCount - 1))
        v = mBipolar ? 0.5f : 0.0f;
    mY[static_cast<size_t>(i)] = v;
    PlacePoint(i);
    NotifyPointMoved(i);
    WriteAt(YPosition(i), v);
}

// Linking the ends brings the last point to the first one's level.
void BasicMultiPointEnvelopEditor::LinkFirstAndLastChanged()
{
    // The inversion swaps the meaning: with mInvertLink set, a parameter value of 1 unlinks the
    // ends and 0 links them.
    const bool linked =
        (ControllerAt(mRolePositions[kRoleLinkFirstAndLast])->GetValue() > 0.0f) != mInvertLink;
    // Acts only on the change from unlinked to linked. Later level changes are carried over by
    // CopyLevelToOtherEnd and MovePointTo.
    if (linked && !mLinkFirstAndLast && mActiveCount >= 2)
    {
        const auto last = static_cast<size_t>(mActiveCount - 1);
        if (mRandomY[last] != mRandomY[0])
        {
            mRandomY[last] = mRandomY[0];
            SendPointRandom(mActiveCount - 1);
        }
        if (mY[last] != mY[0])
        {
            mY[last] = mY[0];
            SendPoint(mActiveCount - 1);
            PlacePoint(mActiveCount - 1);
            NotifyPointMoved(mActiveCount - 1);
        }
    }
    // Set after the writes above, so if those return through ParamChanged, the ends still count as
    // unlinked and are not copied again.
    mLinkFirstAndLast = linked;
}

// A segment's curve parameter; false when id is none of them.
bool BasicMultiPointEnvelopEditor::SegmentParamChanged(int32_t id)
{
    for (size_t i = 0; i < mSegmentPositions.size(); ++i)
    {
        const auto position = static_cast<size_t>(mSegmentPositions[i]);
        if (position >= GetEntries().size() || GetEntries()[position].paramId != id)
            continue;
        // The id is a tension, but its segment does not exist at the present point count.
        // Returning true ends the search without touching anything.
        if (i >= mSegments.size())
            return true;
        mCurve[i] = ReadAt(mSegmentPositions[i]);
        // Turns 0 to 1 into a tension between -mMaxTension and mMaxTension: 0.75 gives half of
        // mMaxTension.
        mSegments[i]->SetTension(mMaxTension * (2.0f * mCurve[i] - 1.0f));
        PlaceSegmentHandle(static_cast<int32_t>(i));
        RebuildCurvePath();
        return true;
    }
    return false;
}

// A point's position or level; false when id is none of them.
bool BasicMultiPointEnvelopEditor::PointParamChanged(int32_t id, bool busy, bool presetPending)
{
    for (const int32_t k : mPointPositions)
    {
        const auto position = static_cast<size_t>(k);
        if (position >= GetEntries().size() || GetEntries()[position].paramId != id)
            continue;
        // With levels, position 7 is the y of point 3 and position 6, its first, the x.
        const int32_t p = mHasLevel ? k / 2 : k;
        const int32_t first = mHasLevel ? 2 * p : k;
        if (p >= mActiveCount)
            return true;
        const auto u = static_cast<size_t>(p);
        // Both x and y are read again, whichever of them changed.
        mX[u] = ReadXParam(static_cast<uint32_t>(GetEntries()[static_cast<size_t>(XPosition(p))].paramId));
        mY[u] = GetPointY(p);
        if (!busy)
        {
            // For absolute positions, an inner point may not lie left of the one before it: 0.4
            // after a point at 0.5 becomes 0.5 and is written back. While busy, values are taken
            // as they arrive.
            if (!mXRelative && !mUsingRates && mConstrainedLastPoint && p > 0 && p < mActiveCount - 1 &&
                mX[u] < mX[u - 1])
            {
                mX[u] = mX[u - 1];
                WriteAt(XPosition(p), mX[u]);
            }
            if (mHasLevel && mZeroLastLevel && p == mActiveCount - 1 && mY[u] != 0.0f)
            {
                mY[u] = 0.0f;
                WriteAt(YPosition(p), 0.0f);
            }
        }
        // Odd positions are levels; a change of x does not concern the other end.
        if (mLinkFirstAndLast && mHasLevel && k % 2 == 1)
            CopyLevelToOtherEnd(p, true);
        PlacePoint(p);
        NotifyPointMoved(p);
        if (mUsingRates || mXRelative)
            PlacePointsFrom(p);
        // Copies the moved point to the knobs, but not during a block update, a busy controller or
        // a pending preset. The comparisons below stop a knob's own change, which comes back
        // through the point's parameter, from being sent again.
        if (!mUpdatingParamBlock && p == mSelectedPoint && !busy && !presetPending)
        {
            const IParameterController* editedX = ControllerAt(mRolePositions[kRoleEditedX]);
            const IParameterController* editedY = ControllerAt(mRolePositions[kRoleEditedY]);
            if (k == first && editedX != nullptr && editedX->GetValue() != mX[u])
                SendEditedX();
            if (mHasLevel && k == 2 * p + 1 && editedY != nullptr && editedY->GetValue() != mY[u])
                SendEditedY();
        }
        repaint();
        return true;
    }
    return false;
}

// A point's random amounts.
void BasicMultiPointEnvelopEditor::RandomParamChanged(int32_t id)
{
    for (size_t e = 0; e < mRandomPositions.size(); ++e)
    {
        const int32_t position = mRandomPositions[e];
        if (position < 0 || static_cast<size_t>(position) >= GetEntries().size() ||
            GetEntries()[static_cast<size_t>(position)].paramId != id)
            continue;
        // With levels, even entries are x and odd ones y: entry 5 is the y amount of point 2.
        const auto p = static_cast<int32_t>(mHasLevel ? e / 2 : e);
        if (p >= mActiveCount)
            return;
        const auto u = static_cast<size_t>(p);
        mRandomX[u] = GetPointRandomX(p);
        mRandomY[u] = GetPointRandomY(p);
        const bool even = e % 2 == 0 || !mHasLevel;
        // The last point is included only when it is constrained. The zero is also written back,
        // so the parameter agrees with the stored amount.
        if (even && (p == 0 || (p == mActiveCount - 1 && mConstrainedLastPoint)))
        {
            // The ends do not wander in time.
            mRandomX[u] = 0.0f;
            SendPointRandom(p);
        }
        if (!even && mLinkFirstAndLast && mActiveCount >= 2 && (p == 0 || p == mActiveCount - 1))
        {
            const auto other = static_cast<size_t>(p == 0 ? mActiveCount - 1 : 0);
            // Linked ends share their random level. The comparison ends the exchange once both
            // amounts are equal.
            if (mRandomY[other] != mRandomY[u])
            {
                mRandomY[other] = mRandomY[u];
                SendPointRandom(static_cast<int32_t>(other));
                PlacePoint(static_cast<int32_t>(other));
            }
        }
        PlacePoint(p);
        return;
    }
}

// ---- Overrides ----

void BasicMultiPointEnvelopEditor::SelectPoint(int32_t index, bool notify)
{
    if (!ValidPoint(index))
        return;
    // Comes first, as SendEditedPoint, SendEditedX and SendEditedY below use mSelectedPoint.
    IMultiPointEnvelopeEditor::SelectPoint(index, notify);
    // Both signals go to 0 before one may go to 1, so a listener is also told when an end loses
    // the selection. An inner point leaves both at 0.
    mIsFirstPointSelectedSignal(0);
    mIsLastPointSelectedSignal(0);
    if (index == 0)
        mIsFirstPointSelectedSignal(1);
    else if (index == mActiveCount - 1)
        mIsLastPointSelectedSignal(1);
    if (notify)
        SendEditedPoint();
    if (isShowing())
    {
        SendEditedX();
        SendEditedY();
    }
}

void BasicMultiPointEnvelopEditor::SetSegmentTension(int32_t index)
{
    IMultiPointEnvelopeEditor::SetSegmentTension(index);
    mRememberedPoint = index;
    // Segment i begins at point i, so working on a segment selects the point at its start.
    SelectPoint(index, true);
}

void BasicMultiPointEnvelopEditor::PlacePoint(int32_t index)
{
    IMultiPointEnvelopeEditor::PlacePoint(index);
    if (!ValidPoint(index) || mActiveCount < 2)
        return;
    // Moving a point changes the segments on both sides: with five active points, point 2 touches
    // segments 1 and 2. At the ends the modulo wraps round, so points 0 and 4 both place segments
    // 3 and 0, and the index stays in range.
    PlaceSegmentHandle(EnvelopeModuloPositive(index - 1, mActiveCount - 1));
    PlaceSegmentHandle(EnvelopeModuloPositive(index, mActiveCount - 1));
}

void BasicMultiPointEnvelopEditor::NotifyPointMoved(int32_t index)
{
    if (index < mActiveCount)
        IMultiPointEnvelopeEditor::NotifyPointMoved(index);
}

void BasicMultiPointEnvelopEditor::SetBipolar(bool bipolar)
{
    IMultiPointEnvelopeEditor::SetBipolar(bipolar);
    if (!mZeroFirstAndLast || mActiveCount < 1)
        return;
    const float v = bipolar ? 0.5f : 0.0f;
    // Ends held at zero must follow when the zero line moves between the bottom and the middle.
    // With a single active point both entries name point 0.
    for (const int32_t end : {0, mActiveCount - 1})
    {
        mY[static_cast<size_t>(end)] = v;
        SendPoint(end);
        PlacePoint(end);
        NotifyPointMoved(end);
    }
}

void BasicMultiPointEnvelopEditor::MovePointTo(int32_t px, int32_t py, int32_t index, bool send,
                                               bool relative)
{
    // Ends held at zero cannot be dragged at all, not even sideways.
    if (mZeroFirstAndLast && (index == 0 || index == mActiveCount - 1))
        return;
    IMultiPointEnvelopeEditor::MovePointTo(px, py, index, send, relative);
    if (!mHasLevel || !ValidPoint(index) || mActiveCount < 2)
        return;
    const int32_t last = mActiveCount - 1;
    // The base call has already moved the dragged end, so its new level is the one copied to the
    // other end.
    if (mLinkFirstAndLast && (index == 0 || index == last))
    {
        const int32_t other = index == 0 ? last : 0;
        mY[static_cast<size_t>(other)] = mY[static_cast<size_t>(index)];
        WriteAt(YPosition(other), mY[static_cast<size_t>(other)]);
        PlacePoint(other);
    }
    // The drag may still change the last point's x; its level is put back to 0 after the move.
    if (mZeroLastLevel && index == last)
    {
        mY[static_cast<size_t>(last)] = 0.0f;
        WriteAt(YPosition(last), 0.0f);
        PlacePoint(last);
    }
}

void BasicMultiPointEnvelopEditor::OnPointDoubleClicked(int32_t index)
{
    IMultiPointEnvelopeEditor::OnPointDoubleClicked(index);
    // Follows the base call, so the level copied is the one that the double click left behind.
    if (mLinkFirstAndLast)
        CopyLevelToOtherEnd(index, true);
}

std::unique_ptr<IMultiPointEnvelopeEditor::BendableSegment>
BasicMultiPointEnvelopEditor::CreateSegmentHandle(const std::string& name, int32_t index)
{
    if (mHasTension)
        return IMultiPointEnvelopeEditor::CreateSegmentHandle(name, index);
    return std::make_unique<NotBendableSegment>(name, *this, index);
}

void BasicMultiPointEnvelopEditor::SetShowRandom(bool show)
{
    // Rebuilding the children is skipped when nothing changes.
    if (show == mShowRandom)
        return;
    mShowRandom = show;
    RebuildChildren(false);
}

void BasicMultiPointEnvelopEditor::SetEditable(bool editable)
{
    mEditable = editable;
    for (auto& point : mPoints)
        point->setEnabled(editable);
    for (auto& segment : mSegments)
        segment->setEnabled(editable);
    if (mShowRandom)
        for (auto& marker : mMarkers)
            marker->setEnabled(editable);
}

// State 0 sends the editor to the back, faint and without fill; 1 and 2 show it in the display or
// highlight colour; 3 makes it editable. Any other value brings it to the front, not editable,
// with the colours it had.
void BasicMultiPointEnvelopEditor::SetStatus(int32_t state)
{
    mState = state;
    // toFront(false) raises the editor without taking the keyboard focus.
    if (state != 0)
        toFront(false);
    else
        toBack();
    SetEditable(state == 3);
    mDrawAlpha = state != 0;
    mDrawGlow = state == 3;
    switch (state)
    {
    case 0:
        mSegmentColour = mHighlightColour.withAlpha(juce::uint8(0x33));
        break;
    case 1:
        mSegmentColour = mDisplayColour;
        mFillAlpha = mAlphaMultiplier * 0.2f;
        break;
    case 2:
        mSegmentColour = mHighlightColour;
        mFillAlpha = mAlphaMultiplier * 0.2f;
        break;
    case 3:
        mSegmentColour = mSavedSegmentColour;
        mFillAlpha = mAlphaMultiplier * 0.1f;
        break;
    default:
        break;
    }
    // Stacked editors: only the one in front and editable takes the mouse.
    setInterceptsMouseClicks(state == 3, state == 3);
    repaint();
}

void BasicMultiPointEnvelopEditor::SendLastPointPosition()
{
    // Only an editor in state 2 or 3 answers, so stacked editors that receive the same question do
    // not all reply.
    if ((mState != 2 && mState != 3) || !isVisible() || getWidth() <= 0 || !ValidPoint(mActiveCount - 1))
        return;
    const DraggablePoint& last = *mPoints[static_cast<size_t>(mActiveCount - 1)];
    // Sends the right edge of the last point as a fraction of the width: a point at 190 that is 10
    // wide, in an editor of 200, gives 1.0.
    mSendLastPtPositionSignal(static_cast<double>(last.getX() + last.getWidth()) /
                              static_cast<double>(getWidth()));
}

// ---- Geometry ----

int32_t BasicMultiPointEnvelopEditor::YToPixel(int32_t index)
{
    // Half a point's size is kept free above and below, so that a point at either extreme stays
    // whole. With height 110 and size 10, level 1 lies at 5 and level 0 at 105; PixelToY reverses
    // this and must use the same margins.
    const int32_t m = GetPointSize();
    return static_cast<int32_t>(static_cast<float>(m / 2) + static_cast<float>(getHeight() - m) *
                                                                (1.0f - mY[static_cast<size_t>(index)]));
}

float BasicMultiPointEnvelopEditor::PixelToY(int32_t py)
{
    const int32_t m = GetPointSize();
    const int32_t range = getHeight() - m;
    if (range == 0)
        return 0.0f;
    // Not limited to 0 to 1: with the same sizes, pixel 0 gives 1.05.
    return 1.0f - static_cast<float>(py - m / 2) / static_cast<float>(range);
}

int32_t BasicMultiPointEnvelopEditor::XToPixel(int32_t index)
{
    const int32_t w = getWidth();
    if (!(mXRelative && mUsingRates))
        return static_cast<int32_t>(static_cast<float>(w) * mX[static_cast<size_t>(index)]);
    if (index < 1 || index >= mActiveCount || mCapacity < 2)
        return 0;
    // With relative rates the width is split into mCapacity - 1 equal steps, and x says how much
    // of a step lies between a point and the one before. At width 400 and a capacity of 5 a step
    // is 100: after a point at 100, x = 0.25 gives 125, or 175 when the rates are inverted.
    const float a = mInvertedRates ? 1.0f - mX[static_cast<size_t>(index)] : mX[static_cast<size_t>(index)];
    return GetPointCentre(index - 1).x + static_cast<int32_t>(static_cast<float>(w / (mCapacity - 1)) * a);
}

float BasicMultiPointEnvelopEditor::Magnetised(float a) const
{
    // a counts in grid steps. With a magnetism of 0.2, 3.9 is pulled to 4 while 3.7 stays where it
    // is. At 0 nothing is pulled, as the comparison is strict.
    const float b = std::round(a);
    return std::fabs(b - a) < mMagnetism ? b : a;
}

float BasicMultiPointEnvelopEditor::PixelToX(int32_t px, int32_t reference)
{
    const int32_t w = getWidth();
    if (w <= 0)
        return 0.0f;
    if (mSnapping && mGridSizeX > 0)
    {
        const auto g = static_cast<float>(mGridSizeX);
        // With 16 steps over 400 pixels, pixel 102 is step 4.08; if the pull reaches that far it
        // becomes 4 and the result is 0.25.
        return Magnetised(static_cast<float>(px) * g / static_cast<float>(w)) / g;
    }
    if (mXRelative && mUsingRates)
    {
        const int32_t step = mCapacity > 1 ? w / (mCapacity - 1) : w;
        // An editor narrower than mCapacity - 1 pixels has a step of 0, which must not be divided
        // by.
        if (step == 0)
            return 0.0f;
        const int32_t origin = reference != 0 ? XToPixel(reference) : 0;
        float v = static_cast<float>(px - origin) / static_cast<float>(step);
        if (mInvertedRates)
            v = 1.0f - v;
        // The mouse can be more than one step away from the reference point, but a rate ends at 1.
        return std::clamp(v, 0.0f, 1.0f);
    }
    return static_cast<float>(px) / static_cast<float>(w);
}

int32_t BasicMultiPointEnvelopEditor::ConstrainPointX(int32_t index, int32_t px, bool relative)
{
    const int32_t w = getWidth();
    if (mSnapping && mGridSizeX > 0 && w > 0)
    {
        const auto g = static_cast<float>(mGridSizeX);
        px = static_cast<int32_t>(Magnetised(static_cast<float>(px) * g / static_cast<float>(w)) *
                                  static_cast<float>(w) / g);
    }
    // The limits of the base class come after the grid, so they have the last word on where the
    // point may go.
    return IMultiPointEnvelopeEditor::ConstrainPointX(index, px, relative);
}

int32_t BasicMultiPointEnvelopEditor::SnapPointY(int32_t, int32_t py)
{
    const int32_t h = getHeight();
    if (!mHasLevel || !mSnapping || mGridSizeY <= 0 || h <= 0)
        return py;
    const auto g = static_cast<float>(mGridSizeY);
    // The grid spans the full height, like the lines in DrawBackground, and not the reduced range
    // of YToPixel: with 8 steps over 200 pixels, 98 is step 3.92 and snaps to 100.
    return static_cast<int32_t>(Magnetised(static_cast<float>(py) * g / static_cast<float>(h)) *
                                static_cast<float>(h) / g);
}

void BasicMultiPointEnvelopEditor::SetGridSize(double x)
{
    static constexpr int32_t kGridSizes[] = {128, 64, 32};
    // Splits 0 to 1 into thirds: 0 gives 128, 0.5 gives 64 and 1 gives 32. The clamp is needed
    // because 1 * 3 would be index 3.
    const int32_t index = std::clamp(static_cast<int32_t>(static_cast<float>(x) * 3.0f), 0, 2);
    mGridSizeX = kGridSizes[index];
    repaint();
}

void BasicMultiPointEnvelopEditor::SetVerticalScale(float scale)
{
    if (scale == mVerticalScale)
        return;
    mVerticalScale = scale;
    // The handles are placed again because the scale changes the drawn curve. The modulo needs at
    // least two active points.
    if (mActiveCount >= 2)
        for (int32_t j = 0; j <= static_cast<int32_t>(mSegments.size()); ++j)
            PlaceSegmentHandle(EnvelopeModuloPositive(j, mActiveCount - 1));
    RebuildCurvePath();
}

juce::Rectangle<float> BasicMultiPointEnvelopEditor::GetFeedbackMarkerBounds()
{
    // The playback segment is numbered by the point it ends at: 1 lies between points 0 and 1. 0,
    // or a number past the active points, gives an empty rectangle and so no marker.
    const int32_t s = mPlaybackSegment;
    if (s <= 0 || s >= mActiveCount || static_cast<size_t>(s) >= mPoints.size() ||
        static_cast<size_t>(s - 1) >= mSegments.size())
        return {};
    const juce::Point<int> a = GetPointCentre(s - 1);
    const juce::Point<int> b = GetPointCentre(s);
    const float yA = ScaledY(static_cast<float>(a.y));
    const float yB = ScaledY(static_cast<float>(b.y));
    const float x = static_cast<float>(a.x) + mPlaybackPosition * static_cast<float>(b.x - a.x);
    // Uses the same tension as the segment, so the marker rides on the bent curve and not on the
    // straight line between the points.
    const float y = SegmentShape(static_cast<float>(a.x), yA, static_cast<float>(b.x), yB, x,
                                 mSegments[static_cast<size_t>(s - 1)]->GetTension(), mMaxTension);
    const auto h0 = static_cast<float>(mPoints[0]->getHeight());
    if (mDisplayFeedbackLine)
        return {x - 0.2f * h0, y, 1.0f, static_cast<float>(getHeight())};
    // The size follows the first point: a height of 10 gives a circle of 4 pixels centred on the
    // curve.
    return {x - 0.2f * h0, y - 0.2f * h0, 0.4f * h0, 0.4f * h0};
}

void BasicMultiPointEnvelopEditor::RepaintMarkerArea(const juce::Rectangle<float>& before)
{
    for (const juce::Rectangle<float>& area : {before, GetFeedbackMarkerBounds()})
    {
        // Rounded outwards, so that partly covered edge pixels are repainted too. An empty area,
        // when there is no marker, is skipped.
        const juce::Rectangle<int> pixels =
            area.getSmallestIntegerContainer().getIntersection(getLocalBounds());
        if (!pixels.isEmpty())
            repaint(pixels);
    }
}

void BasicMultiPointEnvelopEditor::DrawBackground(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour c = GetBorder().GetColour();
    const auto base = static_cast<float>(std::min(
        255.0, std::nearbyint(static_cast<double>(mGridAlpha) * (mSnapping ? mSnapAlphaFactor : 1.0f) *
                              static_cast<double>(c.getAlpha()))));
    const auto lineColour = [&](int k, int count)
    {
        // Every fourth line gets the quarter factor, except the last: with 16 steps these are 4, 8
        // and 12, but not 16.
        const float f = k != count && k % 4 == 0 ? mQuarterLineFactor : 1.0f;
        // Capped before the cast, since a factor above 1 could exceed what eight bits hold.
        const auto alpha = static_cast<juce::uint8>(std::min(255.0f, std::nearbyint(f * base)));
        return c.withAlpha(alpha);
    };
    if (mGridSizeX > 0 && mDisplayGrid && h > 0)
        for (int k = 1; k <= mGridSizeX; ++k)
        {
            g.setColour(lineColour(k, mGridSizeX));
            g.fillRect(static_cast<int>(static_cast<float>(k) * static_cast<float>(w) *
                                        (1.0f / static_cast<float>(mGridSizeX))),
                       0, 1, h);
        }
    if (mGridSizeY > 0 && mDisplayGrid && w > 0)
        for (int k = 1; k <= mGridSizeY; ++k)
        {
            g.setColour(lineColour(k, mGridSizeY));
            g.fillRect(0,
                       static_cast<int>(static_cast<float>(k) * static_cast<float>(h) *
                                        (1.0f / static_cast<float>(mGridSizeY))),
                       w, 1);
        }
    // Drawn after the grid and before the marker, so the curve covers the lines and the marker
    // covers the curve.
    PaintCurve(g);
    if (mPlaybackSegment > 0 && mPlaybackSegment < mActiveCount)
    {
        const juce::Rectangle<float> marker = GetFeedbackMarkerBounds();
        g.setColour(mSegmentColour.withAlpha(juce::uint8(mDrawGlow ? 0xff : 0x66)));
        if (mDisplayFeedbackLine)
            g.fillRect(marker);
        else
            g.fillEllipse(marker);
    }
}

} // namespace Brenvik::JuceBrenvikLib
