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
                         uint32_t paramId, size_t pointCount)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mPointCount(pointCount)
{
    RegisterSlot("SetActive", e_void_int,
                 std::function<void(int)>([this](int tool) { SetActiveTool(tool); }));
    RegisterSlot("Undo", e_void_void, std::function<void()>([this] { Undo(); }));
    RegisterSlot("Redo", e_void_void, std::function<void()>([this] { Redo(); }));
}

CurveEditor* CurveEditor::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, "curve-editor " + name);
    const WidgetAttributeReader read(node, shared);
    auto editor = std::make_unique<CurveEditor>(name, shared.mGenerator, id, 0);
    editor->mColour = read.Colour("color", editor->mColour);
    editor->mGlowSize = read.Number("glow-size", 1.0f);
    editor->mFillAlpha = read.Number("alpha-value", 1.0f);
    editor->mPointCount =
        static_cast<size_t>(editor->GetParameterController(-1).GetDataSize() / sizeof(float));
    editor->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // The curve as first seen is the base that undo returns to.
    editor->RecordSnapshot();
    return editor.release();
}

bool CurveEditor::IsCurveParamDataValid()
{
    const auto [data, size] = GetParameterController(-1).GetData();
    if (data == nullptr || size == 0)
    {
        BRENVIK_LOG("gui", kLogError, "Data not found for parameter ", GetParamName(-1));
        return false;
    }
    if (size != mPointCount * sizeof(float))
    {
        BRENVIK_LOG("gui", kLogError, "Data number incorrect");
        return false;
    }
    return true;
}

void CurveEditor::RecordSnapshot()
{
    if (!IsCurveParamDataValid())
        return;
    const uint8_t* data = GetParameterController(-1).GetData().first;
    CurveEditHistory::Snapshot curve(mPointCount);
    std::memcpy(curve.data(), data, mPointCount * sizeof(float));
    mHistory.Record(curve);
}

void CurveEditor::Restore(const CurveEditHistory::Snapshot& curve)
{
    // The copy goes first: the notification may change the history.
    const CurveEditHistory::Snapshot copy = curve;
    mHistoryChange = true;
    SetParamData(-1, copy.data(), static_cast<uint32_t>(copy.size() * sizeof(float)), true);
}

void CurveEditor::Undo()
{
    GuardCurveEditorCall(*this, "Undo",
                         [this]
                         {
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

void CurveEditor::ParamChanged(uint32_t)
{
    GuardCurveEditorCall(*this, "ParamChanged", [this] { RebuildPaths(); });
    repaint();
    if (mHistoryChange)
    {
        mHistoryChange = false;
        return;
    }
    if (!mEditing)
        GuardCurveEditorCall(*this, "ParamChanged", [this] { RecordSnapshot(); });
}

// ---- Drawing with the tools ----

juce::Point<float> CurveEditor::ToCurve(juce::Point<float> pixel) const
{
    const auto w = static_cast<float>(std::max(1, getWidth()));
    const auto h = static_cast<float>(std::max(1, getHeight()));
    const float x = 2.0f * pixel.x / w - 1.0f;
    const float y = 1.0f - 2.0f * pixel.y / h;
    return {CurveEditorFinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f,
            CurveEditorFinite(y) ? std::clamp(y, -1.0f, 1.0f) : 0.0f};
}

int32_t CurveEditor::IndexOf(float x) const
{
    if (mPointCount == 0)
        return 0;
    const float half = static_cast<float>(mPointCount - 1) * 0.5f;
    return std::clamp(static_cast<int32_t>(std::lround((x + 1.0f) * half)), 0,
                      static_cast<int32_t>(mPointCount) - 1);
}

std::vector<float> CurveEditor::ReadCurve()
{
    std::vector<float> curve(mPointCount, 0.0f);
    const auto [data, size] = GetParameterController(-1).GetData();
    if (data != nullptr)
        std::memcpy(curve.data(), data,
                    std::min<size_t>(static_cast<size_t>(size), curve.size() * sizeof(float)));
    return curve;
}

void CurveEditor::SendCurve(const std::vector<float>& curve)
{
    SetParamData(-1, curve.data(), static_cast<uint32_t>(curve.size() * sizeof(float)), true);
}

void CurveEditor::WriteLine(std::vector<float>& target, juce::Point<float> a, juce::Point<float> b)
{
    if (b.x < a.x)
        std::swap(a, b);
    const int32_t i0 = IndexOf(a.x);
    const int32_t i1 = IndexOf(b.x);
    const float half = static_cast<float>(mPointCount - 1) * 0.5f;
    const float run = half * (b.x - a.x);
    for (int32_t i = i0; i <= i1; ++i)
    {
        const float v = run > 0.0f ? a.y + static_cast<float>(i - i0) * (b.y - a.y) / run : b.y;
        target[static_cast<size_t>(i)] = std::clamp(v, -1.0f, 1.0f);
    }
}

void CurveEditor::WriteExponential(int32_t i0, int32_t i1, float y)
{
    const double k = mCurvature;
    const double norm = 1.0 - std::exp(-k);
    for (int32_t i = i0; i <= i1; ++i)
    {
        const double t = i1 > i0 ? static_cast<double>(i - i0) / static_cast<double>(i1 - i0) : 0.0;
        const double v = norm != 0.0 ? (1.0 - std::exp(-k * t)) * y / norm : 0.0;
        mWork[static_cast<size_t>(i)] = std::clamp(static_cast<float>(v), -1.0f, 1.0f);
    }
}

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
        mSpanLeft = mSpanRight = {};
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
                std::fill(curve.begin() + a, curve.begin() + b + 1, 0.0f);
            }
            mPreviousPosition = pointer;
        }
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
                const auto s = static_cast<int32_t>(mNoiseState);
                mNoiseState = mNoiseState * 196314165u + 907633515u;
                return curve[static_cast<size_t>(i)] + static_cast<float>(s) * y * 1e-10f;
            });
        break;
    case kSquare:
        mPreview = true;
        each(
            [&](int32_t i) {
                return static_cast<float>(i) < static_cast<float>(i0) + static_cast<float>(i1 - i0) * 0.5f
                           ? -y
                           : y;
            });
        break;
    case kReshape:
        mCurvature = y > 0.0f ? 12.5f * y + 12.5f : 0.001f;
        mSpanLeft = mLastSpanLeft;
        mSpanRight = mLastSpanRight;
        WriteExponential(IndexOf(mSpanLeft.x), IndexOf(mSpanRight.x), mReleasePosition.y);
        break;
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
                             EndGesture();
                             GetParameterController(-1).BeginEdit();
                             mGestureOpen = true;
                         });
}

void CurveEditor::mouseDrag(const juce::MouseEvent& e)
{
    GuardCurveEditorCall(*this, "mouseDrag",
                         [&]
                         {
                             if (!mDrawingAllowed || !mEditing || !IsCurveParamDataValid())
                                 return;
                             const juce::Point<float> pointer = ToCurve(e.position);
                             mSpanLeft = mPressPosition.x <= pointer.x ? mPressPosition : pointer;
                             mSpanRight = mPressPosition.x <= pointer.x ? pointer : mPressPosition;
                             std::vector<float> curve = ReadCurve();
                             const std::vector<float> before = curve;
                             ApplyTool(curve, pointer);
                             if ((mActiveTool == kPencil || mActiveTool == kEraser) && curve != before)
                                 SendCurve(curve);
                             RebuildPaths();
                             repaint();
                         });
}

void CurveEditor::mouseUp(const juce::MouseEvent& e)
{
    GuardCurveEditorCall(*this, "mouseUp",
                         [&]
                         {
                             if (mDrawingAllowed && mEditing && IsCurveParamDataValid())
                             {
                                 mLastSpanLeft = mSpanLeft;
                                 mLastSpanRight = mSpanRight;
                                 mReleasePosition = ToCurve(e.position);
                                 std::vector<float> curve = ReadCurve();
                                 if (mPreview || mActiveTool == kReshape)
                                 {
                                     mWork.resize(mPointCount, 0.0f);
                                     // The first point of the span keeps its value, as in the preview.
                                     for (int32_t i = IndexOf(mSpanLeft.x) + 1; i <= IndexOf(mSpanRight.x);
                                          ++i)
                                         curve[static_cast<size_t>(i)] = mWork[static_cast<size_t>(i)];
                                 }
                                 if (mActiveTool == kPressedTool)
                                     mActiveTool = kPressTool;
                                 mSpanLeft = mSpanRight = mPreviousPosition = {};
                                 mPreview = false;
                                 SendCurve(curve);
                             }
                             else if (mActiveTool == kPressedTool)
                             {
                                 mActiveTool = kPressTool;
                             }
                             mEditing = false;
                             RecordSnapshot();
                             RebuildPaths();
                             repaint();
                         });
    // Whatever failed above, the host's gesture is closed.
    GuardCurveEditorCall(*this, "mouseUp", [this] { EndGesture(); });
}

void CurveEditor::EndGesture()
{
    if (!mGestureOpen)
        return;
    mGestureOpen = false;
    GetParameterController(-1).EndEdit();
}

CurveEditor::~CurveEditor()
{
    GuardCurveEditorCall(*this, "~CurveEditor", [this] { EndGesture(); });
}

// ---- Painting ----

float CurveEditor::PixelY(float v) const
{
    const auto h = static_cast<float>(getHeight());
    float y = std::trunc((0.5f - (CurveEditorFinite(v) ? v : 0.0f) * 0.5f) * h);
    if (y < 1.0f)
        y = 0.0f;
    return std::min(y, h);
}

void CurveEditor::RebuildPaths()
{
    mCurvePath.clear();
    mFillPath.clear();
    mPreviewPath.clear();
    if (mPointCount == 0 || !IsCurveParamDataValid())
        return;
    const std::vector<float> curve = ReadCurve();
    mWork.resize(mPointCount, 0.0f);
    const auto n = static_cast<int32_t>(mPointCount);
    const float sx = static_cast<float>(getWidth()) / static_cast<float>(n);
    const auto middle = static_cast<float>(getHeight() / 2);
    const bool spanned = mPreview || mActiveTool == kReshape;
    const int32_t c = spanned ? IndexOf(mSpanLeft.x) : n - 1;
    const int32_t d = spanned ? IndexOf(mSpanRight.x) : n - 1;
    mCurvePath.startNewSubPath(0.0f, PixelY(curve[0]));
    mFillPath.startNewSubPath(0.0f, middle);
    float last = PixelY(curve[0]);
    for (int32_t j = 0; j <= c; ++j)
    {
        last = PixelY(curve[static_cast<size_t>(j)]);
        mCurvePath.lineTo(static_cast<float>(j) * sx, last);
        mFillPath.lineTo(static_cast<float>(j) * sx, last);
    }
    if (spanned && c < d)
    {
        mPreviewPath.startNewSubPath(static_cast<float>(c) * sx, last);
        for (int32_t i = c + 1; i <= d; ++i)
        {
            last = PixelY(mWork[static_cast<size_t>(i)]);
            mPreviewPath.lineTo(static_cast<float>(i) * sx, last);
            mFillPath.lineTo(static_cast<float>(i) * sx, last);
        }
        mCurvePath.startNewSubPath(static_cast<float>(d) * sx, last);
        for (int32_t j = d + 1; j < n; ++j)
        {
            last = PixelY(curve[static_cast<size_t>(j)]);
            mCurvePath.lineTo(static_cast<float>(j) * sx, last);
            mFillPath.lineTo(static_cast<float>(j) * sx, last);
        }
    }
    mFillPath.lineTo(static_cast<float>(getWidth()), middle);
    mFillPath.closeSubPath();
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    mReferenceHeight = getHeight();
    GuardCurveEditorCall(*this, "UpdateAfterChildrenLoading", [this] { RebuildPaths(); });
}

void CurveEditor::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    const float scale =
        mReferenceHeight > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mReferenceHeight) : 1.0f;
    bool enabled = true;
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        enabled = enabled && c->isEnabled();
    const juce::PathStrokeType plain(6.0f * scale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    if (!enabled)
    {
        const juce::Colour faint = mColour.withAlpha(juce::uint8(0x0D));
        g.setColour(faint);
        g.strokePath(mCurvePath, plain);
        g.fillPath(mFillPath);
        return;
    }
    const float thickness = 3.0f * scale;
    const float glow = mGlowSize * 50.0f * scale;
    ALookAndFeel::GetInstance()->StrokeGlowingPath(g, mCurvePath, mColour, thickness, glow);
    const float alpha = 0.3f * mFillAlpha;
    const juce::uint8 fill = alpha <= 0.0f   ? juce::uint8(0)
                             : alpha >= 1.0f ? juce::uint8(255)
                                             : static_cast<juce::uint8>(std::lround(mFillAlpha * 76.5f));
    g.setColour(mColour.withAlpha(fill));
    g.fillPath(mFillPath);
    if (!mPreviewPath.isEmpty())
        ALookAndFeel::GetInstance()->StrokeGlowingPath(g, mPreviewPath, juce::Colour(kCurvePreviewColour),
                                                       thickness, glow);
}

} // namespace Brenvik::JuceBrenvikLib
