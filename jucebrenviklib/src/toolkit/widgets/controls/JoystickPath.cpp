/*
 * Turns mouse gestures and parameter changes into an editable chain of draggable points, with the
 * parameters holding the state. Create lays the named ids out in one list ordered by role, and
 * Offset and RoleAt convert between a role and its position there. Gestures and slots mostly just
 * write values; ParamChanged then finds the role of the changed id, moves points, shows or hides
 * them, and keeps the edited point and its mirror parameters in step. ValuesAt and PlacePoint are
 * the two directions of one pixel mapping and must change together. Where both are written, the
 * active count goes before the edited index, because the edited index is limited by it.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/JoystickPath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <memory>
#include <string_view>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The role texts in the order they are tried: the first one a name
// contains gives its role.
struct JoystickPathRoleText
{
    std::string_view text;
    JoystickPath::Role role;
};
// The search is case-sensitive and finds a text anywhere in the name. No text here contains
// another ("Rate Synced" is not part of "Rate UnSynced"), so the order decides only for a name
// that holds two of them. The order differs from that of the enum, which is why each entry carries
// its role.
constexpr std::array<JoystickPathRoleText, JoystickPath::kRoleCount> kJoystickPathRoleTexts{{
    {"First Point X", JoystickPath::kPointX},
    {"First Point Y", JoystickPath::kPointY},
    {"First Point Rate Synced", JoystickPath::kRateSynced},
    {"First Point Rate UnSynced", JoystickPath::kRateUnSynced},
    {"Last Active Point Index", JoystickPath::kLastActive},
    {"Edited Point", JoystickPath::kEditedPoint},
    {"Edited X", JoystickPath::kEditedX},
    {"Edited Y", JoystickPath::kEditedY},
    {"Edited Rate Synced", JoystickPath::kEditedRateSynced},
    {"Edited Rate UnSynced", JoystickPath::kEditedRateUnSynced},
    {"Feedback Next Point", JoystickPath::kFeedbackNext},
    {"Feedback Position In Segment", JoystickPath::kFeedbackPosition},
}};

constexpr juce::uint32 kJoystickPathGrey = 0xFFD3D3D3u;
constexpr juce::uint8 kJoystickPathAxisAlpha = 0x59;
// In parameter units, not pixels, so the snap zone grows with the field.
constexpr float kJoystickPathSnap = 0.05f;
// A thickness at scale 1; DrawBackground multiplies it by the current scale.
constexpr float kJoystickPathLine = 4.0f;
constexpr int kJoystickPathPointDiameter = 26;
// minstd_rand draws below 2^31, so its draws times 2^-31 lie in 0 .. 1.
constexpr float kJoystickPathRandomUnit = 4.656613e-10f;

// With n = 4, kRateSynced (2) starts at 2 * 4 = 8 and kEditedX (8) at 4 * 4 + (8 - 4) = 20. The
// enum must therefore keep the four per-point groups first.
size_t JoystickPathOffset(JoystickPath::Role role, size_t n)
{
    if (role < JoystickPath::kPointGroups)
        return static_cast<size_t>(role) * n;
    return JoystickPath::kPointGroups * n + (static_cast<size_t>(role) - JoystickPath::kPointGroups);
}

// NaN from a host counts as 0.
float JoystickPathUnit(float v)
{
    // The comparison is false for NaN, which then takes the 0 branch; positive infinity becomes 1.
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

} // namespace

JoystickPath::JoystickPath(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           const std::vector<uint32_t>& paramIds, uint32_t pointCount)
    : SmartComponent(name), IViewControlled(generator, paramIds, this), mPointCount(pointCount),
      mParamIds(paramIds), mRandom(static_cast<std::minstd_rand::result_type>(std::time(nullptr)))
{
    // The list must hold exactly 4N + 8 entries, 20 for three points, since offsets are computed
    // from N alone. The X and Y checks that follow let PlacePoint and PointDragged dereference
    // those controllers without a null test.
    if (mPointCount < kMinPoints || mPointCount > kMaxPoints ||
        mParamIds.size() != kPointGroups * mPointCount + (kRoleCount - kPointGroups))
        BRENVIK_THROW("JoystickPath " + name + ": nb-points must be 1 to 128");
    // Each per-point id is the group's first id plus the point's index: every
    // one of them must name a parameter.
    for (size_t i = 0; i < mPointCount; ++i)
        if (Controller(kPointX, i) == nullptr || Controller(kPointY, i) == nullptr)
            BRENVIK_THROW("JoystickPath mandatory X or Y param missing");
    // InitAfterAllGUILoaded passes both feedback ids through ParamChanged, which dereferences
    // their controllers.
    if (Controller(kFeedbackNext) == nullptr || Controller(kFeedbackPosition) == nullptr)
        BRENVIK_THROW("JoystickPath mandatory feedback param missing");

    DraggablePoint::PointAttributes look = mPointAttributes;
    look.colour = juce::Colour(kJoystickPathGrey);
    look.borderThickness = 1.0f;
    for (uint32_t k = 0; k < mPointCount; ++k)
    {
        auto point = std::make_unique<DraggablePoint>(std::to_string(k), this, static_cast<int32_t>(k),
                                                      juce::Point<int>(0, 0), kJoystickPathPointDiameter);
        // A point stays hidden until ApplyLastActive finds its index within the active range.
        point->setVisible(false);
        point->setInterceptsMouseClicks(true, true);
        // The bounds are the full reference size at scale 1, larger than the diameter passed to
        // the constructor; UpdateChildrenBounds later resizes them by the scale.
        point->setBounds(point->getX(), point->getY(), kPointReferenceSize, kPointReferenceSize);
        point->SetAttributes(look);
        // Unlike addAndMakeVisible, this keeps the point hidden. The -1 puts each new point in
        // front of the earlier ones.
        addChildComponent(*point, -1);
        mPoints.push_back(std::move(point));
    }
}

// mPoints owns the points and the component only refers to them, so they are detached here, before
// the vector is destroyed.
JoystickPath::~JoystickPath()
{
    for (const std::unique_ptr<DraggablePoint>& point : mPoints)
        removeChildComponent(point.get());
}

// Expands the named parameters into the full layout. With three points, "First Point X" with id 10
// and "Edited X" with id 50 give 20 entries: positions 0 to 2 hold 10, 11, 12, position 16 holds
// 50 and the rest stay kNoParamId. If two names have the same role, the later one wins.
std::vector<uint32_t> JoystickPath::BuildIdList(const std::vector<std::string>& names,
                                                const std::vector<uint32_t>& ids, uint32_t pointCount)
{
    const size_t n = pointCount;
    std::vector<uint32_t> list(kPointGroups * n + (kRoleCount - kPointGroups), kNoParamId);
    // Entries without a partner in the other list are ignored.
    const size_t named = std::min(names.size(), ids.size());
    for (size_t k = 0; k < named; ++k)
    {
        const auto found = std::find_if(kJoystickPathRoleTexts.begin(), kJoystickPathRoleTexts.end(),
                                        [&](const JoystickPathRoleText& role)
                                        { return names[k].find(role.text) != std::string::npos; });
        // An unbound id must not reach the expansion below, where adding the point index would
        // turn it into other id values.
        if (found == kJoystickPathRoleTexts.end() || ids[k] == kNoParamId)
            continue;
        const size_t offset = JoystickPathOffset(found->role, n);
        if (found->role < kPointGroups)
            for (size_t i = 0; i < n; ++i)
                list[offset + i] = ids[k] + static_cast<uint32_t>(i);
        else
            list[offset] = ids[k];
    }
    return list;
}

JoystickPath* JoystickPath::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    const int32_t count = read.Integer("nb-points", 0, static_cast<int32_t>(kMaxPoints));
    // Tested while still signed: a negative count converted to unsigned would ask for a huge id
    // list.
    if (count < static_cast<int32_t>(kMinPoints))
        BRENVIK_THROW("JoystickPath " + name + ": nb-points must be 1 to 128");
    const auto n = static_cast<uint32_t>(count);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    auto path = std::make_unique<JoystickPath>(name, shared.mGenerator,
                                               BuildIdList(parameters.names, parameters.ids, n), n);

    // Fills the path's mPointAttributes, so it has to come before the image below is read from
    // them.
    DraggablePoint::GetPointAttribute(*path, node, shared);
    // Limited to 1 .. count: 10 with four points becomes 4. Other methods compute mMinPoints - 1
    // on unsigned values and rely on it being at least 1.
    path->mMinPoints = static_cast<uint32_t>(
        std::clamp(read.Integer("min-points", 1, static_cast<int32_t>(kMaxPoints)), 1, count));
    if (read.Find("pt-img-index") != nullptr)
    {
        const int32_t index = read.Integer("pt-img-index", -1, static_cast<int32_t>(kMaxPoints));
        if (index >= 0 && index < count)
        {
            // Of the element's point look only the image reaches the point.
            DraggablePoint& point = *path->mPoints[static_cast<size_t>(index)];
            point.SetDisplayImage(true);
            point.SetImagePath("bg-image", path->mPointAttributes.image, /*tryNumbered=*/false);
        }
        else
        {
            BRENVIK_LOG("gui", kLogWarning, "JoystickPath ", name, ": pt-img-index ", index,
                        " names no point (", count, " points)");
        }
    }
    path->mSegmentColour = read.Colour("segment-color", path->mSegmentColour);
    path->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // Ownership passes to the caller; until here the unique_ptr frees the path if a step throws.
    return path.release();
}

// ---- Ids and values ----

size_t JoystickPath::Offset(Role role) const
{
    return JoystickPathOffset(role, mPointCount);
}

// The point is added for single roles too, so it must be 0 there, or the lookup lands on the next
// role.
IParameterController* JoystickPath::Controller(Role role, size_t point) const
{
    return FindControllerAt(Offset(role) + point);
}

// The inverse of Offset. With three points, position 7 is kRateSynced of point 1 (7 / 3 = 2,
// remainder 1), and position 16 is 16 - 12 + 4 = 8, kEditedX.
std::pair<JoystickPath::Role, size_t> JoystickPath::RoleAt(size_t position) const
{
    const size_t groups = kPointGroups * mPointCount;
    if (position < groups)
        return {static_cast<Role>(position / mPointCount), position % mPointCount};
    const size_t single = position - groups + kPointGroups;
    return {single < kRoleCount ? static_cast<Role>(single) : kRoleCount, 0};
}

// Spreads the indices evenly over 0 .. 1: index 2 of five points is 2 / 4 = 0.5. A single point
// would divide by zero and gets 0.
float JoystickPath::IndexValue(uint32_t index) const
{
    return mPointCount > 1 ? static_cast<float>(index) / static_cast<float>(mPointCount - 1) : 0.0f;
}

// An unbound role is skipped silently, so callers can write optional roles without testing them.
void JoystickPath::Write(Role role, size_t point, float value, bool notify)
{
    if (IParameterController* controller = Controller(role, point))
        controller->SetValue(notify, value);
}

void JoystickPath::ConstrainValues(float& x, float& y)
{
    x = JoystickPathUnit(x);
    y = JoystickPathUnit(y);
}

int JoystickPath::GetPointSize() const
{
    // Truncates to whole pixels: scale 0.5 gives 40, scale 1.01 gives 80.
    return static_cast<int>(mScale * static_cast<float>(kPointReferenceSize));
}

// Point centres can travel only the field minus one point size. With width 280 and size 80 the
// range is 200, so pixel 140 gives (140 - 40) / 200 = 0.5. Positions in the outer half-point
// margin are clamped to 0 or 1.
juce::Point<float> JoystickPath::ValuesAt(juce::Point<float> pixel) const
{
    const auto s = static_cast<float>(GetPointSize());
    const float rangeX = static_cast<float>(getWidth()) - s;
    const float rangeY = static_cast<float>(getHeight()) - s;
    // A field no larger than a point has no room: its middle.
    float x = rangeX > 0.0f ? (pixel.x - s / 2.0f) / rangeX : 0.5f;
    // Pixels count downwards and the parameter upwards, hence the flip; the 0.5 for a field
    // without room stays 0.5.
    float y = 1.0f - (rangeY > 0.0f ? (pixel.y - s / 2.0f) / rangeY : 0.5f);
    ConstrainValues(x, y);
    return {x, y};
}

float JoystickPath::DrawScale() const
{
    return GetScale();
}

float JoystickPath::RandomUnit()
{
    // minstd_rand draws at least 1, so the result is above 0. The largest draws round to 2^31 as
    // float and give exactly 1.
    return static_cast<float>(mRandom()) * kJoystickPathRandomUnit;
}

// ---- Points ----

void JoystickPath::PlacePoint(size_t index)
{
    DraggablePoint& point = *mPoints[index];
    float x = Controller(kPointX, index)->GetValue();
    float y = 1.0f - Controller(kPointY, index)->GetValue();
    ConstrainValues(x, y);
    const auto s = static_cast<float>(GetPointSize());
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    // Width 280, size 80 and value 0.25 give 40 + 0.25 * 200 = 90. In a field smaller than a point
    // the travel is 0 rather than negative.
    const juce::Point<float> centre(std::trunc(s / 2.0f + x * std::max(w - s, 0.0f)),
                                    std::trunc(s / 2.0f + y * std::max(h - s, 0.0f)));
    // Before the first layout the field may have no size, and the relative position would divide
    // by zero.
    if (w > 0.0f && h > 0.0f)
        point.SetRelativePosition({centre.x / w, centre.y / h});
    const float half = static_cast<float>(point.getWidth()) / 2.0f;
    point.setTopLeftPosition(static_cast<int>(centre.x - half), static_cast<int>(centre.y - half));
}

juce::Point<float> JoystickPath::PointCentre(size_t index) const
{
    // Taken from where the component sits now, not from the parameters, so the segments meet the
    // points as shown.
    const DraggablePoint& point = *mPoints[index];
    const int half = point.getWidth() / 2;
    return {static_cast<float>(point.getX() + half), static_cast<float>(point.getY() + half)};
}

std::pair<juce::Point<float>, bool> JoystickPath::FeedbackDotCentre() const
{
    // mNextPoint is the end of the segment being travelled, so 0 names no segment. Position 0 on
    // the way to point 1 counts as not travelling and shows no dot.
    if (mNextPoint == 0 || mNextPoint >= mPointCount || (mNextPoint == 1 && mPositionInSegment == 0.0f))
        return {{}, false};
    const float t = JoystickPathUnit(mPositionInSegment);
    const juce::Point<float> from = PointCentre(mNextPoint - 1);
    const juce::Point<float> to = PointCentre(mNextPoint);
    // Linear between the two centres: from x = 100 to x = 200 at position 0.25 the dot is at 125.
    return {from * (1.0f - t) + to * t, true};
}

void JoystickPath::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Stored before GetPointSize, which computes from mScale.
    mScale = GetScale();
    const int s = GetPointSize();
    for (size_t i = 0; i < mPoints.size(); ++i)
    {
        // The size comes before PlacePoint, which centres the point by its current width.
        mPoints[i]->setSize(s, s);
        mPoints[i]->UpdateChildrenBounds();
        PlacePoint(i);
    }
    repaint();
}

// ---- Active and edited points ----

void JoystickPath::WriteLastActive(uint32_t index)
{
    // Without its parameter the path keeps the count itself.
    if (Controller(kLastActive) != nullptr)
        Write(kLastActive, 0, IndexValue(index), true);
    else
        ApplyLastActive(index);
}

void JoystickPath::ApplyLastActive(uint32_t index)
{
    // With a minimum of 2 and five points, index 0 becomes 1 and index 9 becomes 4.
    mLastActiveIndex = std::min(std::max(mMinPoints - 1, index), mPointCount - 1);
    for (size_t i = 0; i < mPoints.size(); ++i)
        mPoints[i]->setVisible(i <= mLastActiveIndex);
    if (Controller(kEditedPoint) == nullptr)
        return;
    // A path of one point edits point 0. With more points active, an edited index of 0 is moved on
    // to point 1.
    if (mLastActiveIndex == 0)
        Write(kEditedPoint, 0, 0.0f, true);
    else if (mEditedIndex == 0)
        Write(kEditedPoint, 0, IndexValue(1), true);
}

// An index beyond the active points is not applied: the nearest allowed one is written to the
// parameter instead, and the ring and mirrors are left to the change that write reports. With last
// active index 2, a request for 4 writes the value of 2.
void JoystickPath::ApplyEditedPoint(uint32_t index)
{
    const uint32_t e = std::min(index, mPointCount - 1);
    if (mLastActiveIndex == 0 && e != 0)
    {
        Write(kEditedPoint, 0, 0.0f, true);
        return;
    }
    if (mLastActiveIndex > 0 && e > mLastActiveIndex)
    {
        Write(kEditedPoint, 0, IndexValue(mLastActiveIndex), true);
        return;
    }
    // The ring is tested as well because mEditedIndex starts at 0: without that, a first call for
    // point 0 would never draw its ring.
    if (e == mEditedIndex && mPoints[e]->IsCircled())
        return;
    // Clear first, then set: when both are the same point, the reverse order would leave it
    // without a ring.
    mPoints[mEditedIndex]->SetCircled(false);
    mPoints[e]->SetCircled(true);
    mEditedIndex = e;
    const std::array<std::pair<Role, Role>, 4> mirrors{{{kPointX, kEditedX},
                                                        {kPointY, kEditedY},
                                                        {kRateSynced, kEditedRateSynced},
                                                        {kRateUnSynced, kEditedRateUnSynced}}};
    // The rate groups may be unbound, and then their mirrors keep their values.
    for (const auto& [own, edited] : mirrors)
        if (const IParameterController* source = Controller(own, e))
            Write(edited, 0, source->GetValue(), false);
}

void JoystickPath::RemoveLastPoint()
{
    // Callers must first check that more than mMinPoints points are active. As the minimum is at
    // least 1, the subtraction cannot wrap below 0.
    const uint32_t a = mLastActiveIndex - 1;
    WriteLastActive(a);
    Write(kEditedPoint, 0, IndexValue(a), true);
}

bool JoystickPath::IsRemoveClick(const juce::MouseEvent& e) const
{
    // Ctrl with the left button counts as well, so callers test this before the plain left button.
    return e.mods.isCtrlDown() || e.mods.isRightButtonDown();
}

void JoystickPath::ParamChanged(uint32_t paramId)
{
    // Takes the first position, so an id bound to two roles acts only in the earlier one.
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), paramId);
    // kNoParamId fills the unbound entries and would be found in the list, so it is excluded
    // explicitly.
    if (found == mParamIds.end() || paramId == kNoParamId)
    {
        repaint();
        return;
    }
    const auto [role, i] = RoleAt(static_cast<size_t>(found - mParamIds.begin()));
    IParameterController& changed = *Controller(role, i);
    switch (role)
    {
    case kLastActive:
        // A negative index cast to unsigned would become a huge one and select the last point.
        ApplyLastActive(static_cast<uint32_t>(std::max(0, changed.GetDiscreteIndex())));
        break;
    case kEditedPoint:
        ApplyEditedPoint(static_cast<uint32_t>(std::max(0, changed.GetDiscreteIndex())));
        break;
    case kEditedX:
    case kEditedY:
    case kEditedRateSynced:
    case kEditedRateUnSynced:
        // The Edited roles follow the order of the per-point groups, so the difference is the
        // group: kEditedRateSynced (10) - kEditedX (8) = 2, kRateSynced. This write notifies,
        // while the mirroring in the other direction passes false, so the pair does not request
        // notifications both ways.
        Write(static_cast<Role>(role - kEditedX), mEditedIndex, changed.GetValue(), true);
        break;
    case kFeedbackNext:
        mNextPoint = static_cast<uint32_t>(std::max(0, changed.GetDiscreteIndex()));
        break;
    case kFeedbackPosition:
        mPositionInSegment = changed.GetValue();
        break;
    case kPointX:
    case kPointY:
        PlacePoint(i);
        if (i == mEditedIndex)
            Write(role == kPointX ? kEditedX : kEditedY, 0, changed.GetValue(), false);
        break;
    case kRateSynced:
    case kRateUnSynced:
        if (i == mEditedIndex)
            Write(role == kRateSynced ? kEditedRateSynced : kEditedRateUnSynced, 0, changed.GetValue(),
                  false);
        break;
    default:
        break;
    }
    repaint();
}

void JoystickPath::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    DeclarativeUI::GuardCallback(
        "JoystickPath::InitAfterAllGUILoaded",
        [this]
        {
            // Points are placed first, then the active range is set, then the edited point, which
            // is checked against that range.
            for (size_t i = 0; i < mPoints.size(); ++i)
                PlacePoint(i);
            // Without the parameter the path starts with its minimum number of points.
            const IParameterController* last = Controller(kLastActive);
            ApplyLastActive(last != nullptr ? static_cast<uint32_t>(std::max(0, last->GetDiscreteIndex()))
                                            : mMinPoints - 1);
            // The edited point shows its ring from the start.
            if (const IParameterController* edited = Controller(kEditedPoint))
                ApplyEditedPoint(static_cast<uint32_t>(std::max(0, edited->GetDiscreteIndex())));
            // Loads the current feedback values, which would otherwise stay at the member defaults
            // until the next change.
            for (const Role role : {kFeedbackNext, kFeedbackPosition})
                ParamChanged(mParamIds[Offset(role)]);
        });
}

// ---- Gestures ----

void JoystickPath::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("JoystickPath::mouseDown",
                                 [&]
                                 {
                                     const uint32_t a = mLastActiveIndex;
                                     // At the minimum a Ctrl+left click adds, as a left click
                                     // does.
                                     if (IsRemoveClick(e) && a + 1 > mMinPoints)
                                     {
                                         RemoveLastPoint();
                                         return;
                                     }
                                     // A right click at the minimum ends here, as does any click
                                     // once all points are active.
                                     if (!e.mods.isLeftButtonDown() || a + 1 >= mPointCount)
                                         return;
                                     const uint32_t added = a + 1;
                                     // The count first, so that the new point can become the
                                     // edited one.
                                     WriteLastActive(added);
                                     Write(kEditedPoint, 0, IndexValue(added), true);
                                     // Written after the edited index, so that ParamChanged sees
                                     // the new point as the edited one and copies its position to
                                     // Edited X and Y.
                                     const juce::Point<float> values = ValuesAt(e.getPosition().toFloat());
                                     Write(kPointX, added, values.x, true);
                                     Write(kPointY, added, values.y, true);
                                 });
}

void JoystickPath::PointPressed(DraggablePoint&, int32_t index, juce::Point<int>, const juce::MouseEvent& e)
{
    // The last point goes, whichever point was pressed.
    if (IsRemoveClick(e) && mLastActiveIndex + 1 > mMinPoints)
    {
        RemoveLastPoint();
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    Write(kEditedPoint, 0, IndexValue(static_cast<uint32_t>(index)), true);
}

void JoystickPath::PointDragged(DraggablePoint&, int32_t index, juce::Point<int> centre,
                                const juce::MouseEvent& e)
{
    // Whatever the button: a point follows every drag.
    if (index < 0 || static_cast<uint32_t>(index) >= mPointCount)
        return;
    const auto i = static_cast<size_t>(index);
    juce::Point<float> values = ValuesAt(centre.toFloat());
    const float x0 = Controller(kPointX, 0)->GetValue();
    const float y0 = Controller(kPointY, 0)->GetValue();
    // Within 0.05 of point 0 on both axes the dragged point takes its exact position, which closes
    // the path; Shift turns this off. With point 0 at (0.5, 0.5), (0.53, 0.48) snaps and (0.56,
    // 0.5) does not. Point 0 is exempt, or small drags could not move it.
    if (i != 0 && !e.mods.isShiftDown() && std::abs(x0 - values.x) < kJoystickPathSnap &&
        std::abs(y0 - values.y) < kJoystickPathSnap)
        values = {x0, y0};
    Write(kPointX, i, values.x, true);
    Write(kPointY, i, values.y, true);
}

void JoystickPath::PointDoubleClicked(DraggablePoint&, int32_t index, const juce::MouseEvent&)
{
    // Only the first point reacts, returning to the middle of the field.
    if (index != 0)
        return;
    Write(kPointX, 0, 0.5f, true);
    Write(kPointY, 0, 0.5f, true);
}

// ---- Slots ----

bool JoystickPath::RegisterSlotImpl(const std::string& name)
{
    if (name == "ResetPath" || name == "GenerateRandomPath")
    {
        // Captured as a bool by value, since name is a reference that need not outlive this call.
        const bool reset = name == "ResetPath";
        RegisterSlot(name, e_void_void,
                     std::function<void()>(
                         [this, reset]
                         {
                             DeclarativeUI::GuardCallback("JoystickPath slot",
                                                          [&]
                                                          {
                                                              if (reset)
                                                                  ResetPath();
                                                              else
                                                                  GenerateRandomPath();
                                                          });
                         }));
        return true;
    }
    return SmartComponent::RegisterSlotImpl(name);
}

// Shrinks the path to its minimum and gives every point, hidden ones included, the default rate of
// point 0. Positions are not written.
void JoystickPath::ResetPath()
{
    WriteLastActive(mMinPoints - 1);
    for (const Role rate : {kRateSynced, kRateUnSynced})
    {
        const IParameterController* first = Controller(rate, 0);
        if (first == nullptr)
            continue;
        const float value = first->GetDefaultValue();
        for (size_t i = 0; i < mPointCount; ++i)
            Write(rate, i, value, false);
    }
}

void JoystickPath::GenerateRandomPath()
{
    // A single point has no path to draw.
    if (mPointCount < 2)
        return;
    // With five points this is 1 .. 4, the new last active index. The early return above keeps the
    // modulus from being 0.
    const auto k = static_cast<uint32_t>(mRandom() % (mPointCount - 1) + 1);
    WriteLastActive(k);
    // Starts at 1: point 0 keeps its position and rates.
    for (uint32_t i = 1; i <= k; ++i)
    {
        Write(kPointX, i, RandomUnit(), true);
        Write(kPointY, i, RandomUnit(), true);
        // One draw serves both rate parameters. Each draw is its own statement, so a given seed
        // assigns them in a fixed order; adding or moving a draw changes the path a seed produces.
        const float rate = RandomUnit();
        Write(kRateSynced, i, rate, true);
        Write(kRateUnSynced, i, rate, true);
    }
}

// ---- Drawing ----

void JoystickPath::DrawBackground(juce::Graphics& g)
{
    // The base background goes first, so the axes, segments and dot lie on top of it.
    SmartComponent::DrawBackground(g);
    const float scale = DrawScale();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.setColour(juce::Colour(kJoystickPathGrey).withAlpha(kJoystickPathAxisAlpha));
    g.drawLine(w / 2.0f, 0.0f, w / 2.0f, h, kJoystickPathLine * scale);
    g.drawLine(0.0f, h / 2.0f, w, h / 2.0f, kJoystickPathLine * scale);

    g.setColour(mSegmentColour);
    // Last active index 2 draws 0-1 and 1-2; index 0 draws nothing.
    for (uint32_t j = 0; j < mLastActiveIndex; ++j)
        g.drawLine(juce::Line<float>(PointCentre(j), PointCentre(j + 1)), kJoystickPathLine * scale);

    const auto [dot, shown] = FeedbackDotCentre();
    if (!shown)
        return;
    const float d = scale * mFeedbackDotSize;
    // Uses the segment colour still set on g. The ellipse takes its top left corner, hence half
    // the diameter off the centre.
    g.fillEllipse(dot.x - d / 2.0f, dot.y - d / 2.0f, d, d);
}

} // namespace Brenvik::JuceBrenvikLib
