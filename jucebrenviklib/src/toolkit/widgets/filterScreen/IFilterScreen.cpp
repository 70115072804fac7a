#include "jucebrenviklib/src/toolkit/widgets/filterScreen/IFilterScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

std::vector<std::string> FilterScreenNames(const std::vector<std::string>& ownNames)
{
    std::vector<std::string> names{"Cutoff", "Cutoff_Cont", "Resonance", "Resonance_Cont"};
    names.insert(names.end(), ownNames.begin(), ownNames.end());
    return names;
}

MappingTools::PotardMapping LinearMapping(float min, float max)
{
    MappingTools::PotardMapping mapping;
    mapping.min = min;
    mapping.max = max;
    return mapping;
}

constexpr float kPhaseLimit = 3.2986722f; // 1.05 pi

// The fill shows down to this share of the height.
constexpr float kFillBottom = 0.15f;
// The edge shadows: their darkest alpha, and their reach from the sides
// and from the top and bottom, times the scale.
constexpr float kShadowAlpha = 0.6f;
constexpr float kShadowSide = 60.0f;
constexpr float kShadowEdge = 30.0f;

} // namespace

IFilterScreen::IFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                             const std::vector<std::string>& ownNames)
    : SmartComponent(name),
      IViewControlledWithParamList(generator,
                                   GetParamIdsFromNames(this, kBaseRoleCount + ownNames.size(),
                                                        FilterScreenNames(ownNames), ids, names),
                                   this),
      mDbMapping(LinearMapping(-80.0f, 60.0f)), mPhaseMapping(LinearMapping(-kPhaseLimit, kPhaseLimit)),
      mGlowBlur(std::make_shared<OpenGLGraphicalUtility::GaussianBlur>())
{
    mRenderedWithOpenGL = true;
    mGlowBlur->sigma = kGlowSigma;
    mGlowBlur->glowMultiplier = kGlowMultiplier;
    if (const IParameterController* controller = FindControllerAt(kResonanceCont))
        mResonanceMapping = controller->GetMapping();
    else if (const IParameterController* resonance = FindControllerAt(kResonance))
        mResonanceMapping = resonance->GetMapping();
    mCutoffMapping = DefaultCutoffMapping();
    RegisterSlot(
        "SetAlphaColor", e_void_string,
        std::function<void(const std::string&)>([this](const std::string& text) { SetAlphaColour(text); }));
}

IFilterScreen::~IFilterScreen()
{
    // A view closed while the editor stays open destroys the screen here,
    // away from the render thread: the glow's frame buffers go there.
    std::shared_ptr<OpenGLGraphicalUtility::GaussianBlur> glow = std::move(mGlowBlur);
    if (glow == nullptr || (glow->GetFirstPass() == nullptr && glow->GetSecondPass() == nullptr))
        return;
    OpenGLGraphicalUtility::ReleaseWhereContextIsCurrent(
        *this, [glow] { glow->Release(); }, "its glow frame buffers");
}

MappingTools::PotardMapping IFilterScreen::DefaultCutoffMapping()
{
    MappingTools::PotardMapping mapping{MappingTools::ExponentialPotardMapping(6.0f, 0.0024849f)};
    mapping.min = 20.0f;
    mapping.max = 20000.0f;
    return mapping;
}

void IFilterScreen::ReadFilterScreenAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    mDrawShadows = read.Flag("draw-shadows", false);
    mDrawGlow = read.Flag("draw-glow", false);
    const float dbMin = read.Number("dB-scale-min", -80.0f);
    const float dbMax = read.Number("dB-scale-max", 60.0f);
    if (dbMin < dbMax)
        mDbMapping = LinearMapping(dbMin, dbMax);
    mAdaptiveYAxis = read.Flag("adaptative-y-axis", false);
    if (mAdaptiveYAxis)
        mAdaptiveFloor = mDbMapping.max;
    const float freqMin = read.Number("freq-min", 20.0f);
    const float freqMax = read.Number("freq-max", 20000.0f);
    // A range that is empty, reversed or reaches 0 Hz has no logarithmic axis.
    if (freqMin > 0.0f && freqMin < freqMax)
    {
        mFreqMin = freqMin;
        mFreqMax = freqMax;
        mLogFreqMin = std::log10(freqMin);
        mLogFreqSpan = std::log10(freqMax) - mLogFreqMin;
    }
    mCutoffMapping = DefaultCutoffMapping();
    if (!read.Flag("default-cutoff-mapping", false))
    {
        if (const IParameterController* controller = FindControllerAt(kCutoffCont))
            mCutoffMapping = controller->GetMapping();
        else if (const IParameterController* cutoff = FindControllerAt(kCutoff))
            mCutoffMapping = cutoff->GetMapping();
    }
    mLineThickness = read.Number("line-thickness", 4.0f);
    mPrettyAlphaAmount = read.Number("pretty-alpha-amount", 0.4f);
    mAlphaColour = read.Colour("alpha-color", juce::Colour(kNoColour)).getARGB();
    mCurveDirty = true;
}

void IFilterScreen::SetAlphaColour(const std::string& text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 16);
    const bool parsed =
        !text.empty() && end != nullptr && *end == '\0' && text.find('-') == std::string::npos;
    mAlphaColour = parsed ? static_cast<uint32_t>(value & 0xFFFFFFFFull) : kNoColour;
    repaint();
}

float IFilterScreen::DisplayValue(size_t position, const MappingTools::PotardMapping& mapping) const
{
    const IParameterController* controller = FindControllerAt(position);
    return controller == nullptr ? 0.0f : mapping.ToPlain(controller->GetValue());
}

void IFilterScreen::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback("IFilterScreen::ParamChanged",
                                 [&]
                                 {
                                     if (paramId == IViewControlled::kNoParamId)
                                         return;
                                     if (paramId == mParamIds[kCutoff])
                                     {
                                         const float v = DisplayValue(kCutoff, mCutoffMapping);
                                         if (v != mCutoffValue)
                                         {
                                             mCutoffValue = v;
                                             mCurveDirty = true;
                                         }
                                     }
                                     else if (paramId == mParamIds[kResonance])
                                     {
                                         const float v = DisplayValue(kResonance, mResonanceMapping);
                                         if (v != mResonanceValue)
                                         {
                                             mResonanceValue = v;
                                             mRangeNeedsUpdate = true;
                                             mCurveDirty = true;
                                         }
                                     }
                                     else if (paramId != mParamIds[kCutoffCont] &&
                                              paramId != mParamIds[kResonanceCont])
                                         OnParameterChanged(paramId, mCurveDirty);
                                     if (mCurveDirty)
                                         repaint();
                                 });
}

void IFilterScreen::UpdateAfterChildrenLoading()
{
    for (const size_t position : {kCutoff, kResonance})
        if (mParamIds[position] != IViewControlled::kNoParamId)
            ParamChanged(mParamIds[position]);
    if (mReadsOwnParametersAtLoad)
        for (size_t position = kBaseRoleCount; position < mParamIds.size(); ++position)
            if (mParamIds[position] != IViewControlled::kNoParamId)
                ParamChanged(mParamIds[position]);
}

void IFilterScreen::UpdateChildrenBounds()
{
    const size_t n = static_cast<size_t>(std::max(0, 2 * getWidth()));
    mFrequencies.resize(n);
    for (size_t i = 0; i < n; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float f = std::exp2((t * mLogFreqSpan + mLogFreqMin) * 3.321928f);
        mFrequencies[i] = std::clamp(f, mFreqMin, mFreqMax);
    }
    mCurveDirty = true;
    repaint();
}

void IFilterScreen::BuildCurveIfDirty()
{
    if (!mCurveDirty && !mPoints.empty())
        return;
    mValues.assign(mFrequencies.size(), 0.0f);
    ComputeResponse(mFrequencies, mValues);
    if (mAdaptiveYAxis && mRangeNeedsUpdate && !mValues.empty())
    {
        float largest = -std::numeric_limits<float>::infinity();
        for (const float v : mValues)
            if (std::isfinite(v))
                largest = std::max(largest, v);
        const float top = std::max(largest + 3.0f, mAdaptiveFloor);
        if (top > mDbMapping.min && !(mDbMapping.min == -80.0f && top == 60.0f))
            mDbMapping = LinearMapping(mDbMapping.min, top);
    }
    mRangeNeedsUpdate = false;
    const MappingTools::PotardMapping& axis = mShowPhase ? mPhaseMapping : mDbMapping;
    const float lo = std::min(axis.min, axis.max);
    const float hi = std::max(axis.min, axis.max);
    const auto h = static_cast<float>(getHeight());
    mPoints.resize(mValues.size());
    for (size_t i = 0; i < mValues.size(); ++i)
    {
        const float v = mValues[i];
        float y;
        // NaN (an undefined response) and values past the axis leave the
        // screen instead of sticking to its edge.
        if (std::isnan(v) || v < lo)
            y = -10.0f;
        else if (v > hi)
            y = h + 10.0f;
        else
            y = axis.ToNormalized(v) * h;
        mPoints[i] = {static_cast<float>(i), y};
    }
    mCurveDirty = false;
}

FilterScreenFrame IFilterScreen::MakeFrame()
{
    BuildCurveIfDirty();
    FilterScreenFrame frame;
    const auto w = static_cast<float>(2 * std::max(0, getWidth()));
    const auto h = static_cast<float>(getHeight());
    frame.size = {w, h};
    frame.scale = GetScale() > 0.0f ? GetScale() : 1.0f;
    // The look of the present state: hover and disabled colours apply.
    const ADrawable& look = GetCurrentDrawable();
    frame.curve = look.GetForeground().GetColour();
    frame.zeroLine = look.GetBackground().GetColour();
    const juce::Colour fill = mAlphaColour == kNoColour ? frame.curve : juce::Colour(mAlphaColour);
    frame.fillTop = fill.withAlpha(
        static_cast<uint8_t>(std::lround(std::clamp(mPrettyAlphaAmount, 0.0f, 1.0f) * 255.0f)));
    // The 0 dB line, also under phase curves.
    frame.zeroY = mDbMapping.ToNormalized(0.0f) * h;
    frame.shadows = mDrawShadows;
    if (!mPoints.empty())
    {
        OpenGLGraphicalUtility::MakeLineStripVertices(mPoints, frame.line, frame.scale * mLineThickness);
        if (mDrawGlow)
            OpenGLGraphicalUtility::MakeLineStripVertices(mPoints, frame.glow,
                                                          frame.scale * 3.0f * mLineThickness);
        for (const juce::Point<float> point : mPoints)
        {
            frame.fill.push_back(point.x);
            frame.fill.push_back(point.y);
        }
        frame.fill.insert(frame.fill.end(), {w, 0.0f, 0.0f, 0.0f, 0.0f, mPoints.front().y});
    }
    return frame;
}

void IFilterScreen::PublishFrame()
{
    FilterScreenFrame frame = MakeFrame();
    const std::lock_guard<std::mutex> lock(mFrameLock);
    mFrame = std::move(frame);
}

FilterScreenFrame IFilterScreen::TakeFrame()
{
    const std::lock_guard<std::mutex> lock(mFrameLock);
    return mFrame;
}

void IFilterScreen::RenderOpenGLContent()
{
    using namespace juce::gl;
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context == nullptr || context->openGL == nullptr ||
        juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const FilterScreenFrame frame = TakeFrame();
    const float w = frame.size.x;
    const float h = frame.size.y;
    if (!(w > 0.0f) || !(h > 0.0f))
        return;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
    OpenGLGraphicalUtility::FillRectangle({0.0f, frame.zeroY - 1.0f, w, 1.0f}, frame.zeroLine.getARGB());
    if (!frame.fill.empty())
        OpenGLGraphicalUtility::FillPolygonWithStencil(
            frame.fill.data(), static_cast<int>(frame.fill.size() / 2), 0, 0,
            [&]
            {
                OpenGLGraphicalUtility::FillVerticalGradient(w, h, frame.fillTop.getARGB(), kFillBottom * h,
                                                             frame.fillTop.withAlpha(0.0f).getARGB());
            },
            GL_TRIANGLE_FAN);
    if (!frame.glow.empty() && mGlowBlur != nullptr)
        mGlowBlur->Apply(context, {0.0f, 0.0f, w, h},
                         [&]
                         {
                             glOrtho(0.0, w, 0.0, h, -1.0, 1.0);
                             OpenGLGraphicalUtility::DrawTriangleStrip(frame.glow, frame.curve.getARGB());
                         });
    OpenGLGraphicalUtility::DrawTriangleStrip(frame.line, frame.curve.getARGB());
    if (frame.shadows)
        OpenGLGraphicalUtility::DrawEdgeVignette(w, h, kShadowSide * frame.scale, kShadowEdge * frame.scale,
                                                 kShadowAlpha);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    OpenGLGraphicalUtility::CheckOpenGLError("IFilterScreen.cpp", __LINE__);
}

void IFilterScreen::OpenGLContextClosing()
{
    if (mGlowBlur != nullptr)
        mGlowBlur->Release();
    SmartComponent::OpenGLContextClosing();
}

void IFilterScreen::DrawBackground(juce::Graphics& g)
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context != nullptr && context->openGL != nullptr)
    {
        // Nothing is painted: the OpenGL pass draws the screen.
        PublishFrame();
        return;
    }
    // Software painting, without the OpenGL pass: the line stroked half as
    // thick across the curve and the glow not blurred.
    BuildCurveIfDirty();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const ADrawable& look = GetCurrentDrawable();
    const juce::Colour curve = look.GetForeground().GetColour();

    // The 0 dB line, also under phase curves.
    const float y0 = h - mDbMapping.ToNormalized(0.0f) * h;
    g.setColour(look.GetBackground().GetColour());
    g.fillRect(0.0f, y0, w, 1.0f);

    if (!mPoints.empty())
    {
        juce::Path line;
        for (size_t i = 0; i < mPoints.size(); ++i)
        {
            const juce::Point<float> at{0.5f * mPoints[i].x, h - mPoints[i].y};
            if (i == 0)
                line.startNewSubPath(at);
            else
                line.lineTo(at);
        }
        juce::Path fill(line);
        fill.lineTo(w, h);
        fill.lineTo(0.0f, h);
        fill.closeSubPath();
        const juce::Colour fillColour = mAlphaColour == kNoColour ? curve : juce::Colour(mAlphaColour);
        const auto alpha =
            static_cast<uint8_t>(std::lround(std::clamp(mPrettyAlphaAmount, 0.0f, 1.0f) * 255.0f));
        // Strongest at the top of the screen, clear below its lowest 15 %.
        g.setGradientFill(juce::ColourGradient(fillColour.withAlpha(alpha), 0.0f, 0.0f,
                                               fillColour.withAlpha(static_cast<uint8_t>(0)), 0.0f, 0.85f * h,
                                               false));
        g.fillPath(fill);
        const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
        if (mDrawGlow)
        {
            g.setColour(curve.withMultipliedAlpha(0.25f));
            g.strokePath(line,
                         juce::PathStrokeType(3.0f * mLineThickness * scale, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
        }
        g.setColour(curve);
        g.strokePath(line, juce::PathStrokeType(0.5f * mLineThickness * scale, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::butt));
    }

    if (mDrawShadows)
    {
        const float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
        const juce::Colour dark = juce::Colours::black.withAlpha(0.6f);
        const juce::Colour clear = juce::Colours::transparentBlack;
        const float side = 60.0f * scale;
        const float edge = 30.0f * scale;
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, 0.0f, clear, side, 0.0f, false));
        g.fillRect(0.0f, 0.0f, side, h);
        g.setGradientFill(juce::ColourGradient(dark, w, 0.0f, clear, w - side, 0.0f, false));
        g.fillRect(w - side, 0.0f, side, h);
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, 0.0f, clear, 0.0f, edge, false));
        g.fillRect(0.0f, 0.0f, w, edge);
        g.setGradientFill(juce::ColourGradient(dark, 0.0f, h, clear, 0.0f, h - edge, false));
        g.fillRect(0.0f, h - edge, w, edge);
    }
}

std::optional<AxisLockedDrag::Move> AxisLockedDrag::Drag(juce::Point<int> p)
{
    if (!mHorizontal && !mVertical)
    {
        if (std::abs(p.x - mLast.x) > 15)
            mHorizontal = true;
        else if (std::abs(p.y - mLast.y) >= 16)
            mVertical = true;
        else
            return std::nullopt;
        mLast = p;
    }
    const int dx = p.x - mLast.x;
    const int dy = mLast.y - p.y;
    const int favour = mHorizontal ? -1 : 2;
    const bool horizontal = std::abs(dx) >= std::abs(dy) + favour;
    mHorizontal = horizontal;
    mVertical = !horizontal;
    mLast = p;
    return Move{horizontal, horizontal ? dx : dy};
}

void AxisLockedDrag::Nudge(IParameterController& controller, int pixels)
{
    controller.SetValue(
        true, std::clamp(controller.GetValue() + static_cast<float>(pixels) * IFilterScreen::kDragStep, 0.0f,
                         1.0f));
}

void IFilterScreen::mouseDown(const juce::MouseEvent& e)
{
    mDrag.Start(e.getPosition());
    e.source.enableUnboundedMouseMovement(true, false);
}

void IFilterScreen::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "IFilterScreen::mouseDrag",
        [&]
        {
            const std::optional<AxisLockedDrag::Move> move = mDrag.Drag(e.getPosition());
            if (!move || move->delta == 0)
                return;
            const uint32_t id = move->horizontal ? GetHorizontalDragParamId() : GetVerticalDragParamId();
            if (id == IViewControlled::kNoParamId)
                return;
            for (size_t i = 0; i < mParamIds.size(); ++i)
            {
                if (mParamIds[i] != id)
                    continue;
                if (IParameterController* controller = FindControllerAt(i))
                    AxisLockedDrag::Nudge(*controller, move->delta);
                return;
            }
        });
}

void IFilterScreen::mouseUp(const juce::MouseEvent& e)
{
    mDrag.End();
    EndUnboundedMouseDrag(e, {}, false);
}

} // namespace Brenvik::JuceBrenvikLib
