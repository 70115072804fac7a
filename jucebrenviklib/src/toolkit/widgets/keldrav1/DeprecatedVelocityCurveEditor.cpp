/*
 * Keeps an editable curve and a parameter list in step, and draws fading vertical bars under the
 * curve for incoming marker values. Parameter changes enter through ParamChanged, which moves a
 * point, rebuilds the point set or starts a bar. Mouse edits go the other way: the base class
 * handles them first, then the count and the point positions are written back. Both directions
 * share the point pixel positions, so the two conversions must stay inverses of each other. The
 * timer runs while a bar is still fading.
 */
#include "jucebrenviklib/src/toolkit/widgets/keldrav1/DeprecatedVelocityCurveEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

// The order of paramIds is fixed: kMarkerCount markers, then the point count, then an x and a y
// for each point. An odd number of ids after the count is refused, since a point would lack its y.
DeprecatedVelocityCurveEditor::DeprecatedVelocityCurveEditor(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<uint32_t>& paramIds)
    : DeprecatedBasicCurveEditor(name), IViewControlled(generator, paramIds, this)
{
    // Without the markers and the count nothing can be bound safely.
    if (paramIds.size() < kMarkerCount + 1)
        BRENVIK_THROW("Velocity curve editor - Wrong number of curve parameters");
    mMarkerParamIds.assign(paramIds.begin(), paramIds.begin() + kMarkerCount);
    mPointCountParamId = paramIds[kMarkerCount];
    mPointParamIds.assign(paramIds.begin() + kMarkerCount + 1, paramIds.end());
    if (mPointParamIds.size() % 2 != 0)
        BRENVIK_THROW("Velocity curve editor - Wrong number of curve parameters");
    // Two ids make one point, so 32 point ids allow 16 points.
    maxPoints = static_cast<int32_t>(mPointParamIds.size() / 2);
}

DeprecatedVelocityCurveEditor::~DeprecatedVelocityCurveEditor()
{
    // The timer callback uses the marker arrays, so it is stopped before they are destroyed.
    stopTimer();
}

DeprecatedVelocityCurveEditor* DeprecatedVelocityCurveEditor::Create(const XmlNode* node,
                                                                     const std::string& name,
                                                                     DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // The unique_ptr frees the editor if reading an attribute throws; on success the caller takes
    // ownership.
    auto editor = std::make_unique<DeprecatedVelocityCurveEditor>(name, shared.mGenerator, parameters.ids);
    const WidgetAttributeReader read(node, shared);
    editor->firstAxisFixed = read.Text("firstxaxisfixed", "") == "1";
    editor->lastAxisFixed = read.Text("lastxaxisfixed", "") == "1";
    // Text that is not a number gives 0 here, as atoi does.
    editor->gapSize = std::atoi(read.Text("gap-size", "0").c_str());
    return editor.release();
}

// An unbound parameter reads as 0, which HandleParamChange ignores for a marker.
float DeprecatedVelocityCurveEditor::ValueOf(uint32_t id)
{
    IParameterController* controller = FindBoundController(static_cast<int32_t>(id));
    return controller != nullptr ? controller->GetValue() : 0.0f;
}

void DeprecatedVelocityCurveEditor::UpdateAfterChildrenLoading()
{
    DeprecatedBasicCurveEditor::UpdateAfterChildrenLoading();
    // The count must come before the points, because a change to a point beyond the current count
    // is dropped. Markers are not replayed, so loading starts no bar.
    ParamChanged(mPointCountParamId);
    for (const uint32_t id : mPointParamIds)
        ParamChanged(id);
}

void DeprecatedVelocityCurveEditor::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("DeprecatedVelocityCurveEditor::ParamChanged",
                                 [&] { HandleParamChange(paramId); });
}

void DeprecatedVelocityCurveEditor::HandleParamChange(uint32_t paramId)
{
    if (const auto marker = std::find(mMarkerParamIds.begin(), mMarkerParamIds.end(), paramId);
        marker != mMarkerParamIds.end())
    {
        const float v = ValueOf(paramId);
        // Written as a negated range so that NaN is rejected along with 0 and values above 1.
        if (!(v > 0.0f && v <= 1.0f))
            return;
        const auto k = static_cast<size_t>(marker - mMarkerParamIds.begin());
        mMarkerLife[k] = kMarkerLife;
        mMarkerPosition[k] = v;
        // A tick every 60 ms ages the bars and repaints, so a new bar first shows at the next
        // tick.
        startTimer(60);
        return;
    }
    if (const auto point = std::find(mPointParamIds.begin(), mPointParamIds.end(), paramId);
        point != mPointParamIds.end())
    {
        // The x and y ids of a point share one index: offsets 4 and 5 both give point 2. Either
        // change reads both values again.
        const auto k = static_cast<size_t>(point - mPointParamIds.begin()) / 2;
        if (k >= GetPointCount())
            return;
        const float x = ValueOf(mPointParamIds[2 * k]);
        const float y = ValueOf(mPointParamIds[2 * k + 1]);
        const int s = ScaledPointSize();
        // The point size is taken off the span so that a point at 1.0 still fits inside, and y is
        // flipped because pixels grow downwards. With a span of 200 by 100, x 0.5 and y 0.25 give
        // pixel (100, 75).
        const juce::Point<int> wanted(
            static_cast<int>(std::trunc(static_cast<float>(getWidth() - s) * x)),
            static_cast<int>(std::trunc(static_cast<float>(getHeight() - s) * (1.0f - y))));
        DeprecatedBasicPoint& shown = GetPoint(k);
        if (shown.getPosition() == wanted)
            return;
        shown.setTopLeftPosition(wanted);
        PlaceAllPoints();
        RebuildCurvePaths();
        return;
    }
    if (paramId == mPointCountParamId)
    {
        IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
        if (controller == nullptr)
            return;
        // Never more points than there are parameters for.
        const int32_t n = std::min(controller->GetDiscreteIndex(), maxPoints);
        // An unchanged count stops here, which keeps the existing points when the editor's own
        // count write comes back.
        if (n < 2 || n == static_cast<int32_t>(GetPointCount()))
            return;
        ResetPoints();
        // Starting at 2 relies on ResetPoints leaving two points. The added ones wait at (1, 1)
        // until their own parameters move them.
        for (int32_t i = 2; i < n; ++i)
            AddPoint(1.0f, 1.0f);
        RebuildCurvePaths();
    }
}

void DeprecatedVelocityCurveEditor::Write(uint32_t id, float value)
{
    // The controller of that very parameter, whatever entry is current.
    if (IParameterController* controller = FindBoundController(static_cast<int32_t>(id)))
        controller->SetValue(false, value);
}

void DeprecatedVelocityCurveEditor::WritePointsToParameters()
{
    // The count is written as a share of maxPoints: 4 of 16 points give 0.25.
    Write(mPointCountParamId,
          maxPoints > 0 ? static_cast<float>(GetPointCount()) / static_cast<float>(maxPoints) : 0.0f);
    const int s = ScaledPointSize();
    const auto w = static_cast<float>(getWidth() - s);
    const auto h = static_cast<float>(getHeight() - s);
    // The points are bounded by maxPoints: no write past the list.
    const size_t count = std::min(GetPointCount(), mPointParamIds.size() / 2);
    for (size_t i = 0; i < count; ++i)
    {
        const DeprecatedBasicPoint& point = GetPoint(i);
        // Reverses the pixel conversion in HandleParamChange: pixel 50 of a span of 200 gives
        // 0.25. A component no larger than a point has no span, so 0 is written instead of
        // dividing by it.
        Write(mPointParamIds[2 * i], w > 0.0f ? static_cast<float>(point.getX()) / w : 0.0f);
        Write(mPointParamIds[2 * i + 1], h > 0.0f ? 1.0f - static_cast<float>(point.getY()) / h : 0.0f);
    }
}

void DeprecatedVelocityCurveEditor::OnPointDragged(int32_t index, juce::Point<int> position)
{
    // The base class goes first, so the positions written are those it leaves behind.
    DeprecatedBasicCurveEditor::OnPointDragged(index, position);
    WritePointsToParameters();
}

void DeprecatedVelocityCurveEditor::OnPointPressed(int32_t index, const juce::MouseEvent& e)
{
    // Other presses end here without reaching the base class handler.
    if (!IsPopupClick(e.mods))
        return;
    DeprecatedBasicCurveEditor::OnPointPressed(index, e);
    WritePointsToParameters();
}

void DeprecatedVelocityCurveEditor::mouseDown(const juce::MouseEvent& e)
{
    // The base call may end with this component deleted; the pointer then turns null and no member
    // is touched.
    const juce::Component::SafePointer<DeprecatedVelocityCurveEditor> self(this);
    DeprecatedBasicCurveEditor::mouseDown(e);
    if (self != nullptr && e.mods.isLeftButtonDown())
        DeclarativeUI::GuardCallback("DeprecatedVelocityCurveEditor::mouseDown",
                                     [&] { WritePointsToParameters(); });
}

std::optional<juce::Point<float>> DeprecatedVelocityCurveEditor::MarkerTop(size_t k) const
{
    const size_t n = GetPointCount();
    if (n < 2)
        return std::nullopt;
    const int s = ScaledPointSize();
    const float hf = static_cast<float>(s) * 0.5f;
    const auto X = static_cast<float>(static_cast<int>(
        std::trunc(static_cast<float>(getWidth() - s) * mMarkerPosition.at(k) + static_cast<float>(s / 2))));
    // Finds the segment under X: the first inner point whose centre lies right of X ends it,
    // otherwise the last point does. This needs the points ordered by x. With centres at 5, 55,
    // 105 and 205, X = 80 picks the segment from 55 to 105, and heights 40 and 90 there give y =
    // 65.
    size_t m = n - 1;
    for (size_t i = 1; i + 1 < n; ++i)
        if (static_cast<float>(GetPoint(i).getX()) + hf > X)
        {
            m = i;
            break;
        }
    const DeprecatedBasicPoint& a = GetPoint(m - 1);
    const DeprecatedBasicPoint& b = GetPoint(m);
    const float ta = static_cast<float>(a.getY()) + hf;
    const float dx = static_cast<float>(b.getX() - a.getX());
    // Two points on one x: the bar starts at the first one's height.
    const float y = dx != 0.0f ? ta + static_cast<float>(b.getY() - a.getY()) *
                                          (X - (static_cast<float>(a.getX()) + hf)) / dx
                               : ta;
    return juce::Point<float>(X, y);
}

void DeprecatedVelocityCurveEditor::DrawBackground(juce::Graphics& g)
{
    DeprecatedBasicCurveEditor::DrawBackground(g);
    if (GetPointCount() < 2)
        return;
    const auto H = static_cast<float>(getHeight());
    for (size_t k = 0; k < kMarkerCount; ++k)
    {
        if (mMarkerLife[k] < 1)
            continue;
        const int life = mMarkerLife[k];
        // Opaque from a life of 20 upwards, then fading by 12.75 a tick: a life of 4 gives alpha
        // 51.
        const int alpha = static_cast<float>(life) * 0.05f >= 1.0f
                              ? 255
                              : juce::roundToInt(static_cast<float>(life) * 12.75f);
        const std::optional<juce::Point<float>> top = MarkerTop(k);
        if (!top.has_value() || top->y >= H)
            continue;
        g.setColour(juce::Colour(0xFFD3D3D3u).withAlpha(static_cast<juce::uint8>(alpha)));
        g.fillRect(juce::Rectangle<float>(top->x, top->y, 1.0f, H - top->y));
    }
}

void DeprecatedVelocityCurveEditor::timerCallback()
{
    // Lives stop at 0, so the sum below reaches 0 exactly when the last bar has gone.
    for (int32_t& life : mMarkerLife)
        if (life < kMarkerLife + 1)
            life = std::max(0, life - 1);
    if (std::accumulate(mMarkerLife.begin(), mMarkerLife.end(), 0) < 1)
        stopTimer();
    // Also needed on the tick that stops the timer, to erase the last bar.
    repaint();
}

} // namespace Brenvik::JuceBrenvikLib
