/*
 * Turns pointer drags into changes of a float curve held by a parameter, and paints that curve
 * with its preview and trails. A press opens an edit, each drag step reads the curve afresh and
 * lets the active tool change either it or the working copy mWork, and the release sends the
 * result and closes the edit. Curves sent to the parameter come back through ParamChanged, which
 * rebuilds the paths and decides whether the history gets a step. The flags mHistoryChange and
 * mStrokeMarked carry that decision, so they are set before the data is sent.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/CurveEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Slots run from other widgets' callbacks: nothing may escape them.
template <typename F> void GuardCurveEditorCall(const juce::Component& editor, const char* where, F&& f)
{
    // An exception skips the rest of f, so a step that must run regardless belongs outside the
    // call or in a second one, as the repaint in ParamChanged and the EndGesture in mouseUp do.
    try
    {
        f();
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, editor.getName().toStdString(), " [", where, "] ", error.what());
    }
}

constexpr juce::uint32 kCurvePreviewColour = 0xFFFF00FFu;
constexpr float kCurveTwoPi = 6.2831853f;

bool CurveEditorFinite(float v)
{
    return std::isfinite(v);
}

} // namespace

CurveEditor::CurveEditor(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds, const std::vector<std::string>& names,
                         juce::Colour colour)
    : CurveSmallView(name, generator, paramIds, names, colour)
{
    // The slots capture this, so a stored copy must not be called once the editor is gone.
    RegisterSlot("SetActive", e_void_int,
                 std::function<void(int)>([this](int tool) { SetActiveTool(tool); }));
    RegisterSlot("Undo", e_void_void, std::function<void()>([this] { Undo(); }));
    RegisterSlot("Redo", e_void_void, std::function<void()>([this] { Redo(); }));
}

// The caller owns the returned editor. Until the release at the end the unique_ptr holds it, so a
// throw on the way destroys it.
CurveEditor* CurveEditor::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t first = RequireFirstParamId(parameters, "curve-editor " + name);
    std::vector<uint32_t> ids = parameters.ids;
    if (ids.empty())
        ids.push_back(first);
    // One parameter is the curve, whatever its name.
    const std::vector<std::string> names =
        ids.size() == 1 ? std::vector<std::string>{"Curve"} : parameters.names;
    const WidgetAttributeReader read(node, shared);
    auto editor = std::make_unique<CurveEditor>(name, shared.mGenerator, ids, names,
                                                read.Colour("color", juce::Colour(0xFFFFFFFFu)));
    editor->mGlowSize = read.Number("glow-size", 1.0f);
    editor->mFillAlpha = read.Number("alpha-value", 1.0f);
    if (editor->RoleController(kCurve) == nullptr)
        BRENVIK_THROW("Not curve param id for curve-editor " + name);
    // The size in bytes decides the number of points: 12 bytes give 3, and a remainder smaller
    // than a float is dropped. This comes before RecordSnapshot, which copies that many floats.
    editor->mPointCount = static_cast<size_t>(editor->CurveController().GetDataSize() / sizeof(float));
    editor->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // The curve as first seen is the base that undo returns to.
    editor->RecordSnapshot();
    return editor.release();
}

// Looks the controller up on each call and throws when there is none, so callers can use the
// reference without a null check but need a guard around them.
IParameterController& CurveEditor::CurveController() const
{
    IParameterController* curve = RoleController(kCurve);
    if (curve == nullptr)
        BRENVIK_THROW("Not curve param id for curve-editor " + getName().toStdString());
    return *curve;
}

void CurveEditor::RecordSnapshot()
{
    // A block that is not a whole curve is left out of the history, and the check also keeps the
    // memcpy below within the parameter's data.
    if (!IsCurveParamDataValid())
        return;
    const uint8_t* data = CurveController().GetData().first;
    CurveEditHistory::Snapshot curve(mPointCount);
    std::memcpy(curve.data(), data, mPointCount * sizeof(float));
    // Record ignores a curve equal to the newest one, so recording again after a change that
    // ParamChanged has already recorded adds no second step.
    mHistory.Record(curve);
}

void CurveEditor::Restore(const CurveEditHistory::Snapshot& curve)
{
    // The copy goes first: the notification may change the history.
    const CurveEditHistory::Snapshot copy = curve;
    // Set before SetData, because the ParamChanged that follows reads it to keep the restored
    // curve from being recorded as a new edit.
    mHistoryChange = true;
    CurveController().SetData(copy.data(), static_cast<uint32_t>(copy.size() * sizeof(float)),
                              /*notify=*/true);
}

void CurveEditor::Undo()
{
    GuardCurveEditorCall(*this, "Undo",
                         [this]
                         {
                             // The history returns null when no step is left or when the curve it
                             // would return has another number of points; the parameter then stays
                             // as it is.
                             if (const CurveEditHistory::Snapshot* curve = mHistory.Undo(mPointCount))
                                 Restore(*curve);
                         });
}

void CurveEditor::Redo()
{
    GuardCurveEditorCall(*this, "Redo",
                         [this]
                         {
                             if (const CurveEditHistory::Snapshot* curve = mHistory.Redo(mPointCount))
                                 Restore(*curve);
                         });
}

// Runs for changes from the host, from the tools and from the history alike. The display is
// refreshed for all of them; the two flags only decide about the recording.
void CurveEditor::ParamChanged(uint32_t)
{
    GuardCurveEditorCall(*this, "ParamChanged",
                         [this]
                         {
                             TakeQuantizationSteps();
                             RebuildCurvePaths();
                             UpdateRemanence();
                         });
    repaint();
    if (mHistoryChange)
    {
        // The flag covers a single notification: it is cleared here so that the next change from
        // elsewhere is recorded again.
        mHistoryChange = false;
        return;
    }
    if (!mStrokeMarked)
        GuardCurveEditorCall(*this, "ParamChanged", [this] { RecordSnapshot(); });
}

// ---- Drawing with the tools ----

juce::Point<float> CurveEditor::ToCurve(juce::Point<float> pixel) const
{
    // At least one pixel, so an editor without a size does not divide by zero. On 100 x 50 pixels
    // the point (100, 12.5) becomes (1, 0.5).
    const auto w = static_cast<float>(std::max(1, getWidth()));
    const auto h = static_cast<float>(std::max(1, getHeight()));
    const float x = 2.0f * pixel.x / w - 1.0f;
    const float y = 1.0f - 2.0f * pixel.y / h;
    // NaN would pass through std::clamp unchanged and give lround no defined result in IndexOf, so
    // anything not finite becomes the centre, 0.
    return {CurveEditorFinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f,
            CurveEditorFinite(y) ? std::clamp(y, -1.0f, 1.0f) : 0.0f};
}

int32_t CurveEditor::IndexOf(float x) const
{
    // Without points, mPointCount - 1 would wrap around and the clamp would get an upper bound
    // below its lower one.
    if (mPointCount == 0)
        return 0;
    // Maps -1 to the first point and 1 to the last, rounding to the nearest: with 5 points half is
    // 2, so x 0.3 gives 2.6 and thus point 3.
    const float half = static_cast<float>(mPointCount - 1) * 0.5f;
    return std::clamp(static_cast<int32_t>(std::lround((x + 1.0f) * half)), 0,
                      static_cast<int32_t>(mPointCount) - 1);
}

std::vector<float> CurveEditor::ReadCurveValues() const
{
    // Always mPointCount values: a shorter block leaves zeros at the end, a longer one is cut off.
    std::vector<float> curve(mPointCount, 0.0f);
    const auto [data, size] = CurveController().GetData();
    if (data != nullptr)
        std::memcpy(curve.data(), data,
                    std::min<size_t>(static_cast<size_t>(size), curve.size() * sizeof(float)));
    return curve;
}

void CurveEditor::SendCurve(const std::vector<float>& curve)
{
    CurveController().SetData(curve.data(), static_cast<uint32_t>(curve.size() * sizeof(float)),
                              /*notify=*/true);
}

// Both ends are included, and the order of a and b does not matter. The target must already hold
// mPointCount values.
void CurveEditor::WriteLine(std::vector<float>& target, juce::Point<float> a, juce::Point<float> b)
{
    if (b.x < a.x)
        std::swap(a, b);
    const int32_t i0 = IndexOf(a.x);
    const int32_t i1 = IndexOf(b.x);
    const float half = static_cast<float>(mPointCount - 1) * 0.5f;
    // The length of the line in points, not rounded, while i0 and i1 are. A value can therefore
    // land slightly beyond b.y, and the clamp keeps it within -1 to 1.
    const float run = half * (b.x - a.x);
    for (int32_t i = i0; i <= i1; ++i)
    {
        // From (-1, 0) to (1, 0.5) over 5 points run is 4, giving 0, 0.125, 0.25, 0.375 and 0.5. A
        // line without width writes b.y instead of dividing by zero.
        const float v = run > 0.0f ? a.y + static_cast<float>(i - i0) * (b.y - a.y) / run : b.y;
        target[static_cast<size_t>(i)] = std::clamp(v, -1.0f, 1.0f);
    }
}

void CurveEditor::WriteExponential(int32_t i0, int32_t i1, float y)
{
    const double k = mCurvature;
    // Dividing by this makes the curve start at 0 and end exactly at y, whatever the curvature.
    // With k 1, y 0.5 and t 0.5 the value is 0.393 * 0.5 / 0.632, about 0.311.
    const double norm = 1.0 - std::exp(-k);
    for (int32_t i = i0; i <= i1; ++i)
    {
        // A span of one point has no length to divide by; t stays 0 and the point gets 0.
        const double t = i1 > i0 ? static_cast<double>(i - i0) / static_cast<double>(i1 - i0) : 0.0;
        const double v = norm != 0.0 ? (1.0 - std::exp(-k * t)) * y / norm : 0.0;
        mWork[static_cast<size_t>(i)] = std::clamp(static_cast<float>(v), -1.0f, 1.0f);
    }
}

// The pencil and the eraser change curve, which mouseDrag then sends; the other tools write mWork
// alone, so the parameter keeps its curve until the release. The height of the pointer serves as
// amplitude or end value for most shapes.
void CurveEditor::ApplyTool(std::vector<float>& curve, juce::Point<float> pointer)
{
    mWork.resize(mPointCount, 0.0f);
    const int32_t i0 = IndexOf(mSpanLeft.x);
    const int32_t i1 = IndexOf(mSpanRight.x);
    const float y = pointer.y;
    const auto each = [&](auto&& value)
    {
        for (int32_t i = i0; i <= i1; ++i)
            mWork[static_cast<size_t>(i)] = std::clamp(static_cast<float>(value(i)), -1.0f, 1.0f);
    };
    switch (mActiveTool)
    {
    case kPencil:
    case kEraser:
        // These two draw without a span; an empty one is what the release then stores as the last
        // span.
        mSpanLeft = mSpanRight = {};
        // The pencil's writes come back as changes: the stroke is recorded
        // once, at the release.
        if (mActiveTool == kPencil)
            mStrokeMarked = true;
        // A move with no change in x writes nothing, so mouseDrag finds the curve unchanged and
        // does not send it.
        if (mPreviousPosition.x != pointer.x)
        {
            if (mActiveTool == kPencil)
            {
                WriteLine(curve, mPreviousPosition, pointer);
            }
            else
            {
                const int32_t a = IndexOf(std::min(mPreviousPosition.x, pointer.x));
                const int32_t b = IndexOf(std::max(mPreviousPosition.x, pointer.x));
                // The end of std::fill is exclusive, hence the + 1 to clear point b too. From
                // pixel 25 to 75 of 100, with 5 points, points 1 to 3 become 0.
                std::fill(curve.begin() + a, curve.begin() + b + 1, 0.0f);
            }
        }
        // Also after a move straight up or down: the next step draws on from
        // the pointer's height.
        mPreviousPosition = pointer;
        break;
    case kLine:
        mPreview = true;
        WriteLine(mWork, mSpanLeft, mSpanRight);
        break;
    case kExponential:
        mPreview = true;
        WriteExponential(i0, i1, y);
        break;
    case kSine:
        mPreview = true;
        each(
            [&](int32_t i)
            {
                // One full period over the span, so both ends are 0: 5 points at y 0.5 give 0,
                // 0.5, 0, -0.5, 0.
                return i1 > i0 ? std::sin(static_cast<float>(i - i0) * kCurveTwoPi /
                                          static_cast<float>(i1 - i0)) *
                                     y
                               : 0.0f;
            });
        break;
    case kNoise:
        mPreview = true;
        each(
            [&](int32_t i)
            {
                // The state is read before it advances, and the unsigned arithmetic wraps by
                // definition. As a signed 32-bit number times 1e-10 it adds at most about 0.215 *
                // y. It runs on between drag steps, so the noise changes with each, but it is
                // added to the stored curve and does not pile up.
                const auto s = static_cast<int32_t>(mNoiseState);
                mNoiseState = mNoiseState * 196314165u + 907633515u;
                return curve[static_cast<size_t>(i)] + static_cast<float>(s) * y * 1e-10f;
            });
        break;
    case kSquare:
        mPreview = true;
        each(
            [&](int32_t i) {
                // Points before the middle get -y, the rest y: over points 0 to 4 the middle is 2,
                // so 0 and 1 are -y and 2 to 4 are y.
                return static_cast<float>(i) < static_cast<float>(i0) + static_cast<float>(i1 - i0) * 0.5f
                           ? -y
                           : y;
            });
        break;
    case kReshape:
    {
        // The bend grows from the bottom to the top; a flat one would divide
        // by zero.
        const float bend = 12.5f * y + 12.5f;
        // A pointer at height 0.5 gives 18.75, one at the bottom gives 0 and is raised to 0.001.
        // The value stays in mCurvature and also shapes later exponential strokes.
        mCurvature = bend > 0.0f ? bend : 0.001f;
        // i0 and i1 came from the span of the current drag, so the indexes are worked out again
        // below from the restored one.
        mSpanLeft = mLastSpanLeft;
        mSpanRight = mLastSpanRight;
        WriteExponential(IndexOf(mSpanLeft.x), IndexOf(mSpanRight.x), mReleasePosition.y);
        break;
    }
    default:
        break;
    }
}

void CurveEditor::mouseDown(const juce::MouseEvent& e)
{
    GuardCurveEditorCall(*this, "mouseDown",
                         [&]
                         {
                             mPressPosition = mPreviousPosition = ToCurve(e.position);
                             if (mActiveTool == kPressTool)
                                 mActiveTool = kPressedTool;
                             mEditing = true;
                             mStrokeMarked = false;
                             // Closes a gesture whose release never arrived, so that each
                             // BeginEdit is matched by one EndEdit.
                             EndGesture();
                             CurveController().BeginEdit();
                             // Set after BeginEdit has returned: if that throws, there is no
                             // gesture to end.
                             mGestureOpen = true;
                         });
}

void CurveEditor::mouseDrag(const juce::MouseEvent& e)
{
    GuardCurveEditorCall(*this, "mouseDrag",
                         [&]
                         {
                             if (!IsDrawingAllowed() || !mEditing || !IsCurveParamDataValid())
                                 return;
                             const juce::Point<float> pointer = ToCurve(e.position);
                             // Orders the span by x whichever way the pointer moves, so the tools
                             // can rely on the left index not exceeding the right. Each end keeps
                             // its own height.
                             mSpanLeft = mPressPosition.x <= pointer.x ? mPressPosition : pointer;
                             mSpanRight = mPressPosition.x <= pointer.x ? pointer : mPressPosition;
                             // Reading the parameter each time lets pencil and eraser steps build
                             // on each other, and takes in a curve that arrived from elsewhere
                             // during the drag.
                             std::vector<float> curve = ReadCurveValues();
                             const std::vector<float> before = curve;
                             ApplyTool(curve, pointer);
                             if ((mActiveTool == kPencil || mActiveTool == kEraser) && curve != before)
                             {
                                 SendCurve(curve);
                                 // The pencil's stroke is one step of the history,
                                 // each step of the eraser one of its own.
                                 if (mActiveTool == kEraser)
                                     RecordSnapshot();
                             }
                             // The span tools send nothing while dragging, so no ParamChanged
                             // would redraw their preview.
                             RebuildCurvePaths();
                             repaint();
                         });
}

void CurveEditor::mouseUp(const juce::MouseEvent& e)
{
    GuardCurveEditorCall(*this, "mouseUp",
                         [&]
                         {
                             if (IsDrawingAllowed() && mEditing && IsCurveParamDataValid())
                             {
                                 // Kept before the spans are cleared below; the reshaping tool
                                 // draws over this span again, up to the height of
                                 // mReleasePosition.
                                 mLastSpanLeft = mSpanLeft;
                                 mLastSpanRight = mSpanRight;
                                 mReleasePosition = ToCurve(e.position);
                                 std::vector<float> curve = ReadCurveValues();
                                 if (mPreview || mActiveTool == kReshape)
                                 {
                                     mWork.resize(mPointCount, 0.0f);
                                     // The first point of the span keeps its value, as in the preview.
                                     for (int32_t i = IndexOf(mSpanLeft.x) + 1; i <= IndexOf(mSpanRight.x);
                                          ++i)
                                         curve[static_cast<size_t>(i)] = mWork[static_cast<size_t>(i)];
                                 }
                                 // An exponential stroke leaves the reshaping tool active, even if
                                 // the exponential was chosen directly; the next press switches
                                 // back.
                                 if (mActiveTool == kPressedTool)
                                     mActiveTool = kPressTool;
                                 mSpanLeft = mSpanRight = mPreviousPosition = {};
                                 mPreview = false;
                                 // Sent even if no value changed. The preview and the spans are
                                 // cleared first, so the rebuild that this change triggers shows
                                 // the committed curve.
                                 SendCurve(curve);
                             }
                             else if (mActiveTool == kPressedTool)
                             {
                                 // The switch made by the press is also taken back when drawing is
                                 // turned off or the data is not valid.
                                 mActiveTool = kPressTool;
                             }
                             mEditing = false;
                             // Cleared before the recording, so that later changes from elsewhere
                             // are recorded again. A pencil stroke enters the history with the
                             // next line.
                             mStrokeMarked = false;
                             RecordSnapshot();
                             RebuildCurvePaths();
                             repaint();
                         });
    // Whatever failed above, the host's gesture is closed.
    GuardCurveEditorCall(*this, "mouseUp", [this] { EndGesture(); });
}

void CurveEditor::EndGesture()
{
    if (!mGestureOpen)
        return;
    // Cleared before the call, so a throwing EndEdit is not repeated by the next press or by the
    // destructor.
    mGestureOpen = false;
    CurveController().EndEdit();
}

CurveEditor::~CurveEditor()
{
    // Ends a gesture still open when the editor is destroyed during a drag. The guard matters
    // here, as an exception leaving a destructor terminates the program.
    GuardCurveEditorCall(*this, "~CurveEditor", [this] { EndGesture(); });
}

// ---- Painting ----

void CurveEditor::RebuildCurvePaths()
{
    // Cleared before the early return: a curve that cannot be read leaves nothing to paint rather
    // than an outdated shape.
    mCurvePath.clear();
    mFillPath.clear();
    mPreviewPath.clear();
    if (mPointCount == 0 || !ReadCurve())
        return;
    mWork.resize(mPointCount, 0.0f);
    const auto n = static_cast<int32_t>(mPointCount);
    // The width is divided by the number of points, not the gaps, so the last point lies one step
    // before the right edge: 5 points on 100 pixels end at 80.
    const float sx = static_cast<float>(getWidth()) / static_cast<float>(n);
    const auto middle = static_cast<float>(getHeight() / 2);
    // Every value is read where the quantization shows it.
    const auto curveY = [this](int32_t j) { return PixelY(mCurve[QuantizedIndex(static_cast<size_t>(j))]); };
    const auto workY = [this](int32_t j) { return PixelY(mWork[QuantizedIndex(static_cast<size_t>(j))]); };
    const bool spanned = mPreview || mActiveTool == kReshape;
    // Without a span the first loop below draws all points. With one from point 1 to 3 of 5,
    // points 0 and 1 come from the curve, 2 and 3 from mWork and 4 from the curve again.
    const int32_t c = spanned ? IndexOf(mSpanLeft.x) : n - 1;
    const int32_t d = spanned ? IndexOf(mSpanRight.x) : n - 1;
    mCurvePath.startNewSubPath(0.0f, curveY(0));
    mFillPath.startNewSubPath(0.0f, middle);
    float last = curveY(0);
    for (int32_t j = 0; j <= c; ++j)
    {
        last = curveY(j);
        mCurvePath.lineTo(static_cast<float>(j) * sx, last);
        mFillPath.lineTo(static_cast<float>(j) * sx, last);
    }
    if (spanned && c < d)
    {
        mPreviewPath.startNewSubPath(static_cast<float>(c) * sx, last);
        for (int32_t i = c + 1; i <= d; ++i)
        {
            last = workY(i);
            mPreviewPath.lineTo(static_cast<float>(i) * sx, last);
            mFillPath.lineTo(static_cast<float>(i) * sx, last);
        }
    }
    // The curve goes on after the span, even an empty one (the reshaping
    // tool's after a release).
    if (spanned)
    {
        // Starts at the height of the last point drawn, so the curve joins the end of the preview
        // without a gap.
        mCurvePath.startNewSubPath(static_cast<float>(d) * sx, last);
        for (int32_t j = d + 1; j < n; ++j)
        {
            last = curveY(j);
            mCurvePath.lineTo(static_cast<float>(j) * sx, last);
            mFillPath.lineTo(static_cast<float>(j) * sx, last);
        }
    }
    // Runs out to the right edge on the middle line, so the fill lies between the curve and zero.
    mFillPath.lineTo(static_cast<float>(getWidth()), middle);
    mFillPath.closeSubPath();
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    CurveSmallView::UpdateAfterChildrenLoading();
    mLaidOut = true;
}

void CurveEditor::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // Layouts that come before the children are loaded skip the curve work.
    if (!mLaidOut)
        return;
    // The paths are in pixels: a new size draws them again.
    GuardCurveEditorCall(*this, "UpdateChildrenBounds",
                         [this]
                         {
                             TakeQuantizationSteps();
                             RebuildCurvePaths();
                             UpdateRemanence();
                         });
}

// The curve lies over whatever is below the editor: no background of its own.
void CurveEditor::DrawBackground(juce::Graphics& g)
{
    const float scale = ReferenceScale();
    bool enabled = true;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        enabled = enabled && c->isEnabled();
    const juce::PathStrokeType plain(6.0f * scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    if (!enabled)
    {
        // A disabled editor or ancestor leaves just the faint curve and fill, at alpha 13 of 255;
        // preview, markers and trails are not drawn.
        const juce::Colour faint = mColour.withAlpha(juce::uint8(0x0D));
        g.setColour(faint);
        g.strokePath(mCurvePath, plain);
        g.fillPath(mFillPath);
        return;
    }
    const float thickness = 3.0f * scale;
    const float glow = mGlowSize * 50.0f * scale;
    ALookAndFeel& look = *ALookAndFeel::GetInstance();
    look.StrokeGlowingPath(g, mCurvePath, mColour, thickness, glow);
    const float alpha = 0.3f * mFillAlpha;
    // 76.5 is 0.3 * 255, so a fill alpha of 1 gives 77. The two bounds are tested first because a
    // value outside 0 to 255 does not fit the cast.
    const juce::uint8 fill = alpha <= 0.0f   ? juce::uint8(0)
                             : alpha >= 1.0f ? juce::uint8(255)
                                             : static_cast<juce::uint8>(std::lround(mFillAlpha * 76.5f));
    g.setColour(mColour.withAlpha(fill));
    g.fillPath(mFillPath);
    if (!mPreviewPath.isEmpty())
        look.StrokeGlowingPath(g, mPreviewPath, juce::Colour(kCurvePreviewColour), thickness, glow);
    // Where the sources play now, then where they were, fading with age.
    if (!mMarkerPath.isEmpty())
    {
        g.setColour(mLightColour);
        g.fillPath(mMarkerPath);
        look.StrokeGlowingPath(g, mMarkerPath, mLightColour, thickness, glow);
    }
    // The first trail is opaque and each later one has 0.8 of the alpha before it: 255, 204, 163,
    // 130. Rounding stops the decline at 2, so a long list never reaches 0.
    juce::uint8 trailAlpha = 255;
    for (const juce::Path& trail : mTrails)
    {
        g.setColour(mLightColour.withAlpha(trailAlpha));
        g.strokePath(trail, plain);
        trailAlpha =
            static_cast<juce::uint8>(std::min(255L, std::lround(static_cast<float>(trailAlpha) * 0.8f)));
    }
}

} // namespace Brenvik::JuceBrenvikLib
