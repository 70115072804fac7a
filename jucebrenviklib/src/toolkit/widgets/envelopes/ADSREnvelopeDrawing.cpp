/*
 * Turns the cached point centres into a curve and draws it, in software through DrawBackground or
 * in OpenGL through RenderOpenGLContent. Both take their outline from BuildEnvelopePath, which
 * samples bent segments with SegmentY, and GetStagePosition adds the place the engine has reached.
 * On the message thread Redraw asks for a repaint and, with a feedback type set, has
 * RefreshOpenGLFrame build a frame and store it under mOpenGLMutex. The render thread copies that
 * frame under the same lock and draws from the copy. A change to the picture must therefore go
 * through Redraw, or the OpenGL pass keeps showing the previous frame.
 */
#include <algorithm>
#include <chrono>
#include <cmath>

#include <juce_opengl/juce_opengl.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/ADSREnvelope.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// From this magnitude on, SegmentY treats the bend as a sudden jump instead of evaluating the
// exponential.
constexpr float kAdsrStepCurvature = 1000.0f;
// Multiplies the scaled line thickness to give the glow size of the software drawing: a thickness
// of 4 gives 6.
constexpr float kAdsrGlowFactor = 1.5f;
constexpr float kAdsrFaintGrid = 0.35f;
constexpr float kAdsrMediumGrid = 0.675f;

// How strong vertical grid line i of n is: every 8th strong, the middle of
// 32 cells' eighths medium, the others faint.
float AdsrVerticalGridAlpha(uint32_t i, uint32_t n)
{
    // The test order matters: 12 and 16 have spacings of their own, and every other count from 13
    // up falls through to the rule of eight.
    if (n < 12)
        return 1.0f;
    if (n == 12)
        return i % 3 == 0 ? 1.0f : kAdsrFaintGrid;
    if (n == 16)
        return i % 4 == 0 ? 1.0f : kAdsrFaintGrid;
    if (i % 8 == 0)
        return 1.0f;
    if (n == 32 && i % 8 == 4)
        return kAdsrMediumGrid;
    return kAdsrFaintGrid;
}

// Scales the alpha the colour already has, where withAlpha alone would replace it. A grid colour
// at alpha 0.5 with a factor of 0.35 comes out at 0.175, and a fully transparent colour stays
// transparent.
juce::Colour AdsrTimesAlpha(juce::Colour colour, float factor)
{
    return colour.withAlpha(juce::jlimit(0.0f, 1.0f, colour.getFloatAlpha() * factor));
}

} // namespace

// Follows y0 + (y1 - y0) * (e^(ct) - 1) / (e^c - 1), with t the fraction of the way across. Going
// from 100 to 0, the halfway point lies at about 73.1 for c = 2 and 26.9 for c = -2: a positive
// bend holds back the change, a negative one brings it forward.
float ADSREnvelope::SegmentY(float x0, float y0, float x1, float y1, float c, float x)
{
    // A segment without width would divide by zero below, so it answers with the middle of its two
    // levels.
    if (x1 == x0)
        return (y0 + y1) / 2.0f;
    // The clamp makes an x outside the segment give the level of the nearer end.
    const double t = std::clamp((static_cast<double>(x) - x0) / (static_cast<double>(x1) - x0), 0.0, 1.0);
    // A zero bend would turn the formula into 0 / 0, so it is handled as the straight line it
    // stands for.
    if (c == 0.0f || !std::isfinite(c))
        return static_cast<float>(y0 + (y1 - y0) * t);
    // A positive step keeps y0 until the very end of the segment; a negative one is at y1 as soon
    // as x leaves the start.
    if (std::abs(c) >= kAdsrStepCurvature)
        return c > 0.0f ? (t < 1.0 ? y0 : y1) : (t > 0.0 ? y1 : y0);
    // In double: a float exp overflows long before the step takes over.
    const double shape = std::expm1(static_cast<double>(c) * t) / std::expm1(static_cast<double>(c));
    return static_cast<float>(y0 + (y1 - y0) * shape);
}

// A bound curve parameter wins over the fixed bends. Only the bound values are multiplied by
// mCurveScale: a cached 0.5 with a scale of 6 draws a bend of 3, whereas the fixed bends are used
// as they are.
float ADSREnvelope::GetDrawnCurvature(size_t segment) const
{
    const auto cached = [this](int32_t role) { return mCached[static_cast<size_t>(role)] * mCurveScale; };
    switch (segment)
    {
    case 1:
        return IsBound(kAttackCurve) ? cached(kAttackCurve) : 0.0f;
    case 2:
        if (IsBound(kDecayCurve))
            return cached(kDecayCurve);
        return mFakeDecayReleaseCurve;
    case 3:
        if (IsBound(kReleaseCurve))
            return cached(kReleaseCurve);
        // Zero means that release has no fixed bend of its own, so it shares the one used for
        // decay.
        if (mFakeReleaseCurve != 0.0f)
            return mFakeReleaseCurve;
        return mFakeDecayReleaseCurve;
    default:
        return 0.0f;
    }
}

juce::Path ADSREnvelope::BuildEnvelopePath() const
{
    juce::Path path;
    path.startNewSubPath(mCentres[0]);
    for (size_t s = 1; s < kPointCount; ++s)
    {
        juce::Point<float> a = mCentres[s - 1];
        const juce::Point<float> b = mCentres[s];
        // In the Line style the sustain is a flat stretch of mSustainWidth pixels after point 3,
        // and the release starts at its far end. GetStagePosition adds the same width and must
        // stay in step with this.
        if (s == 4 && mSustainStyle == SustainStyle::Line)
        {
            a.x += mSustainWidth;
            path.lineTo(a);
        }
        const float c = GetDrawnCurvature(s);
        if (c == 0.0f)
        {
            path.lineTo(b);
            continue;
        }
        // One straight piece per pixel column.
        const auto n = static_cast<int>(std::floor(b.x - a.x));
        // From x = 10 to 13.5 this adds pieces at 11, 12 and 13, and the line to b after the loop
        // covers the last half pixel. When the segment is narrower than a pixel, that last line is
        // the only piece.
        for (int k = 1; k <= n; ++k)
        {
            const float x = a.x + static_cast<float>(k);
            path.lineTo(x, SegmentY(a.x, a.y, b.x, b.y, c, x));
        }
        path.lineTo(b);
    }
    return path;
}

// Maps the cached phase to a segment and finds the place in it, from the engine's level if that is
// bound and otherwise from its position. An unbound phase, or one outside 1 to 5, gives no place,
// and the callers then leave out the dot and the software feedback.
std::optional<juce::Point<float>> ADSREnvelope::GetStagePosition() const
{
    if (!IsBound(kFeedbackPhase))
        return std::nullopt;
    const auto phase = static_cast<int32_t>(mCached[kFeedbackPhase]);
    if (phase < 1 || phase > 5)
        return std::nullopt;
    // Sustain has no progress to show, so the marker rests on point 3, whatever level or position
    // is bound.
    if (phase == 4)
        return mCentres[3];
    // Delay, attack, decay and release run from point p - 1 to point p.
    const size_t end = phase == 5 ? 4 : static_cast<size_t>(phase);
    const juce::Point<float> s = mCentres[end - 1];
    const juce::Point<float> e = mCentres[end];
    const float extra = end == 4 && mSustainStyle == SustainStyle::Line ? mSustainWidth : 0.0f;
    const float xs = s.x + extra;
    const float c = GetDrawnCurvature(end);
    if (IsBound(kFeedbackValue))
    {
        // The cached level counts pixels up from the bottom while y grows downwards: 50 in an
        // editor 200 high is y = 150.
        const float y = static_cast<float>(getHeight()) - mCached[kFeedbackValue];
        // A straight segment can be solved for x directly. One narrower than a pixel also goes
        // this way, as it has no whole column to search.
        if (c == 0.0f || e.x - xs < 1.0f)
        {
            // From (10, 200) to (50, 0), a y of 150 gives t = 0.25 and x = 20. A flat segment has
            // no slope to solve, so t is 0 and the marker stays at its start.
            const float t = e.y != s.y ? std::clamp((y - s.y) / (e.y - s.y), 0.0f, 1.0f) : 0.0f;
            return juce::Point<float>(xs + (e.x - xs) * t, y);
        }
        // The first drawn piece whose y passes the level.
        const auto n = static_cast<int>(std::floor(e.x - xs));
        const bool down = e.y > s.y;
        for (int k = 1; k <= n; ++k)
        {
            const float x = xs + static_cast<float>(k);
            const float yk = SegmentY(xs, s.y, e.x, e.y, c, x);
            // The direction decides the comparison, since a falling segment has growing y. The
            // returned point keeps the engine's own y, not that of the column found.
            if (down ? yk >= y : yk <= y)
                return juce::Point<float>(x, y);
        }
        // No column reached the level, so the marker goes to the segment's end.
        return juce::Point<float>(e.x, y);
    }
    // The position is a fraction of the segment's width: 0.25 between 10 and 50 gives x = 20.
    // Without the parameter the marker stays at the segment's start.
    const float position = IsBound(kFeedbackPosition) ? mCached[kFeedbackPosition] : 0.0f;
    const float x = xs + (e.x - xs) * position;
    return juce::Point<float>(x, SegmentY(xs, s.y, e.x, e.y, c, x));
}

juce::Colour ADSREnvelope::LineColour() const
{
    const bool disabled =
        !isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled());
    // When the look has no colour for disabled text, the choice goes on to the display state as if
    // enabled.
    if (disabled)
        if (const std::optional<juce::Colour> colour = GetStateColour(StateColour::DisabledText))
            return *colour;
    const juce::Colour colour = GetCurrentDrawable().GetTextColour();
    switch (mDisplayState)
    {
    case 3:
        return colour;
    case 2:
        // withAlpha replaces the alpha, so the highlight shows even though its default colour is
        // fully transparent.
        return mHighlightColour.withAlpha(juce::uint8(0x99));
    case 1:
        return colour.withAlpha(juce::uint8(0x4C));
    default:
        return mDefaultColour;
    }
}

void ADSREnvelope::PaintGrid(juce::Graphics& g) const
{
    if (mGridColour.getAlpha() == 0)
        return;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const uint32_t n = mHorizontalGrid;
    // The horizontal count is a number of columns, so its lines are vertical and the inclusive
    // bound draws both outer edges too.
    for (uint32_t i = 0; i <= n; ++i)
    {
        g.setColour(AdsrTimesAlpha(mGridColour, AdsrVerticalGridAlpha(i, n)));
        g.drawRect(juce::Rectangle<float>(1.0f + static_cast<float>(i) * (w - 2.0f) / static_cast<float>(n),
                                          1.0f, 2.0f, h - 2.0f),
                   1.0f);
    }
    g.setColour(AdsrTimesAlpha(mGridColour, kAdsrFaintGrid));
    // Rows get inner lines only: a count of 4 draws three, and a count of 1 draws none.
    for (uint32_t j = 1; j < mVerticalGrid; ++j)
        g.drawRect(juce::Rectangle<float>(
                       1.0f, 1.0f + static_cast<float>(j) * (h - 2.0f) / static_cast<float>(mVerticalGrid),
                       w - 2.0f, 2.0f),
                   1.0f);
}

// The engine's position as the feedback type shows it, under the curve's
// line; the software form of what the OpenGL tracer draws.
void ADSREnvelope::PaintFeedback(juce::Graphics& g, juce::Point<float> stage, float scale) const
{
    const auto h = static_cast<float>(getHeight());
    if (mFeedbackType == kVerticalBar)
    {
        g.setColour(mFeedbackColour);
        g.fillRect(juce::Rectangle<float>(stage.x - scale, 0.0f, 2.0f * scale, h));
    }
    else if (mFeedbackType == kSmoothScanner || mFeedbackType == kHardScanner)
    {
        // A band that trails the position, under the curve.
        const float width =
            mFeedbackWidth < 0.0f ? static_cast<float>(getWidth()) / 4.0f : mFeedbackWidth * scale;
        // The outline is closed along the bottom edge to serve as a clip region, which keeps the
        // band from showing above the curve.
        juce::Path under = BuildEnvelopePath();
        under.lineTo(mCentres[4].x, h);
        under.lineTo(mCentres[0].x, h);
        under.closeSubPath();
        // Restores the clip on leaving this block; otherwise the curve's line, drawn afterwards,
        // would be cut by it.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(under);
        const juce::Colour edge = mFeedbackColour.withMultipliedAlpha(0.6f);
        // The smooth band rises from transparent to 0.6 of the colour's alpha at the position; the
        // hard one is an even 0.3, from 0.6 times 0.5.
        if (mFeedbackType == kSmoothScanner)
            g.setGradientFill(juce::ColourGradient(edge.withAlpha(0.0f), stage.x - width, 0.0f, edge, stage.x,
                                                   0.0f, false));
        else
            g.setColour(edge.withMultipliedAlpha(0.5f));
        g.fillRect(juce::Rectangle<float>(stage.x - width, 0.0f, width, h));
    }
}

void ADSREnvelope::PaintStageDot(juce::Graphics& g, juce::Point<float> stage, float scale) const
{
    juce::Colour dot = GetCurrentDrawable().GetTextColour();
    if (mDisplayState == 2)
        dot = AdsrTimesAlpha(mHighlightColour, 0.4f);
    else if (mDisplayState != 3)
        dot = AdsrTimesAlpha(dot, 0.4f);
    const float d = mFeedbackPointSize * scale;
    g.setColour(dot);
    g.fillEllipse(stage.x - d / 2.0f, stage.y - d / 2.0f, d, d);
}

void ADSREnvelope::DrawBackground(juce::Graphics& g)
{
    // The OpenGL pass draws it all.
    if (mFeedbackType != kNoFeedback && IsDrawnWithOpenGL())
        return;
    // Sizes follow the height relative to the one at load: 300 pixels against 200 gives 1.5. Until
    // a load height is known the scale is 1.
    const float scale =
        mHeightAtLoad > 0 ? static_cast<float>(getHeight()) / static_cast<float>(mHeightAtLoad) : 1.0f;
    const auto h = static_cast<float>(getHeight());
    g.setColour(GetCurrentDrawable().GetBackground().GetColour());
    g.fillRect(getLocalBounds());
    PaintGrid(g);

    const juce::Colour line = LineColour();
    const juce::Path path = BuildEnvelopePath();
    // An editor that lies behind gets no fill, only its line.
    if (mFillBelow && mDisplayState >= 1 && mDisplayState <= 3)
    {
        juce::Path filled = path;
        filled.lineTo(mCentres[4].x, h);
        filled.lineTo(0.0f, h);
        filled.closeSubPath();
        const juce::Colour base =
            mDisplayState == 2 ? mHighlightColour : GetCurrentDrawable().GetTextColour();
        if (mPrettyAlpha)
            g.setGradientFill(
                juce::ColourGradient(base.withAlpha(juce::jlimit(0.0f, 1.0f, mPrettyAlphaAmount)), 0.0f, 0.0f,
                                     base.withAlpha(0.0f), 0.0f, 0.9f * h, false));
        else
            g.setColour(base.withAlpha(mDisplayState == 3 ? 0.1f : 0.2f));
        g.fillPath(filled);
    }
    const std::optional<juce::Point<float>> stage = GetStagePosition();
    if (stage && mFeedbackType != kNoFeedback)
        PaintFeedback(g, *stage, scale);

    const float thickness = mLineThickness * scale;
    if (mDisplayState == 3 && mDrawGlow)
    {
        ALookAndFeel::GetInstance()->StrokeGlowingPath(g, path, line, thickness, kAdsrGlowFactor * thickness);
    }
    else
    {
        g.setColour(line);
        g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::curved,
                                                juce::PathStrokeType::rounded));
    }
    // Comes last so that the dot lies over the curve's line.
    if (stage)
        PaintStageDot(g, *stage, scale);
}

bool ADSREnvelope::IsDrawnWithOpenGL() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return context != nullptr && context->openGL != nullptr;
}

void ADSREnvelope::Redraw()
{
    RepaintPaintBounds();
    if (mFeedbackType == kNoFeedback)
        return;
    // The new frame must be stored before the repaint is triggered, or the render thread could
    // draw the old one.
    RefreshOpenGLFrame();
    TriggerOpenGLRepaint();
}

// The samples are taken again only after a layout or a parameter change;
// each frame sends them with the time.
void ADSREnvelope::RefreshOpenGLFrame()
{
    OpenGLFrame frame;
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float scale = GetScale();
    frame.width = w;
    frame.height = h;
    frame.background = GetCurrentDrawable().GetBackground().GetColour();
    if (mGridColour.getAlpha() != 0)
    {
        const uint32_t n = mHorizontalGrid;
        for (uint32_t i = 0; i <= n; ++i)
            frame.grid.push_back({{static_cast<float>(i) * w / static_cast<float>(n), 0.0f, 2.0f, h},
                                  AdsrTimesAlpha(mGridColour, AdsrVerticalGridAlpha(i, n))});
        for (uint32_t j = 1; j < mVerticalGrid; ++j)
            frame.grid.push_back(
                {{0.0f, static_cast<float>(j) * h / static_cast<float>(mVerticalGrid), w, 2.0f},
                 AdsrTimesAlpha(mGridColour, kAdsrFaintGrid)});
    }
    frame.thickness = mLineThickness * scale;
    frame.glow = mDrawGlow ? 6.0f * scale : 0.0f;
    const bool disabled =
        !isEnabled() || (getParentComponent() != nullptr && !getParentComponent()->isEnabled());
    const std::optional<juce::Colour> disabledColour =
        disabled ? GetStateColour(StateColour::DisabledText) : std::nullopt;
    frame.line = disabledColour ? *disabledColour : GetCurrentDrawable().GetTextColour();
    frame.feedbackWidth = mFeedbackWidth < 0.0f ? w / 4.0f : mFeedbackWidth * scale;
    frame.feedbackColour = mFeedbackColour;
    frame.feedbackType = mFeedbackType;
    if (const std::optional<juce::Point<float>> stage = GetStagePosition())
        frame.feedbackX = stage->x;
    bool first = true;
    const juce::Path path = BuildEnvelopePath();
    // BuildEnvelopePath emits only a start and straight lines, so its vertices are the samples.
    // Adding curves or closing the path there would lose those elements here.
    for (juce::Path::Iterator it(path); it.next();)
    {
        if (it.elementType != juce::Path::Iterator::startNewSubPath &&
            it.elementType != juce::Path::Iterator::lineTo)
            continue;
        // The line's first half-width would fall left of the editor.
        frame.samples.push_back(first ? it.x1 + frame.thickness / 2.0f : it.x1);
        // The frame counts y from the bottom, matching the projection set up in
        // RenderOpenGLContent.
        frame.samples.push_back(h - it.y1);
        first = false;
    }
    // The frame is complete by now, so the lock covers only the move and the render thread hardly
    // has to wait.
    const std::lock_guard<std::mutex> lock(mOpenGLMutex);
    mOpenGLFrame = std::move(frame);
}

ADSREnvelope::OpenGLFrame ADSREnvelope::GetOpenGLFrame() const
{
    const std::lock_guard<std::mutex> lock(mOpenGLMutex);
    return mOpenGLFrame;
}

void ADSREnvelope::RenderOpenGLContent()
{
    DeclarativeUI::RenderContext* context = GetRenderContext();
    if (mFeedbackType == kNoFeedback || juce::OpenGLContext::getCurrentContext() == nullptr ||
        context == nullptr)
        return;
    // Works on a copy, so the lock is not held during the OpenGL calls and the message thread can
    // store a new frame meanwhile.
    const OpenGLFrame frame = GetOpenGLFrame();
    // The samples are x and y pairs, and a line needs at least two of them. A frame that was never
    // filled stops here as well.
    const auto count = static_cast<int>(frame.samples.size() / 2);
    if (count < 2 || frame.width <= 0.0f || frame.height <= 0.0f)
        return;

    using namespace juce::gl;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glOrtho(0.0, frame.width, 0.0, frame.height, -10.0, 10.0);
    OpenGLGraphicalUtility::FillRectangle({0.0f, 0.0f, frame.width, frame.height},
                                          frame.background.getARGB());
    for (const auto& [area, colour] : frame.grid)
        OpenGLGraphicalUtility::FillRectangle(area, colour.getARGB());
    FunctionCurveUniforms uniforms;
    uniforms.time = mOpenGLClock.Advance(std::chrono::steady_clock::now());
    uniforms.thickness = frame.thickness;
    uniforms.glowSize = frame.glow;
    uniforms.colour = FunctionTracerColour(frame.line);
    uniforms.feedback = 1;
    uniforms.feedbackWidth = frame.feedbackWidth;
    uniforms.feedbackX0 = frame.feedbackX;
    uniforms.feedbackX1 = frame.feedbackX;
    uniforms.feedbackColour = FunctionTracerColour(frame.feedbackColour);
    uniforms.feedbackType = frame.feedbackType;
    uniforms.marginBottom = 1.0f;
    DeclarativeUI::UseShaderProgram(*context, "common/FunctionTracer");
    if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(*context))
        DrawFunctionTracerCurve(*program, frame.samples, count,
                                static_cast<int>(std::ceil(std::max(frame.thickness, frame.glow))),
                                {frame.width, frame.height}, uniforms);
    DeclarativeUI::UseShaderProgram(*context, "common/Default");
    // The pop acts on whichever matrix stack is selected, so the projection is chosen again to
    // match the push above.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
