/*
 * Draws a filter's pre and post response curves, a vertical line at half the reduced sample rate
 * and a horizontal noise-floor line over a spectrum display. Create looks up the parameter ids,
 * reads the attributes and then replays each present control through ParamChanged, so the
 * attributes must be in place first. ParamChanged turns controller values into plain members and
 * dirty flags under the render lock; the next OpenGL pass rebuilds the dirty strips, while
 * software painting computes its curves at each paint. Drags run the other way: they write to the
 * controllers, and the picture follows when ParamChanged is called.
 */
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/LoFiFilterScreen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

constexpr size_t kStreamCount = 2;
constexpr std::array<const char*, kStreamCount> kStreamNames{"audio-input", "audio-output"};
// Indexed by the control enumerators, so the order here has to match theirs: Create pairs each
// name with the id stored at the same index.
constexpr std::array<const char*, LoFiFilterScreen::kControlCount> kControlNames{
    "freq",           "freq-cont",        "jitter",  "pre-filter-on", "pre-filter-freq",
    "post-filter-on", "post-filter-freq", "rate-by", "downsample",    "bit-depth",
};
// Of a full-scale signal, per bit and in all, as a converter's noise goes.
constexpr float kDbPerBit = 6.02f;
// With 16 bits the floor is -(6.02 * 16 + 1.76) = -98.08 dB.
constexpr float kQuantisationOffsetDb = 1.76f;

// Depends on the order of the enumerators: every control up to and including kJitter must be
// declared in the XML, and the later ones may be absent.
bool IsRequired(size_t control)
{
    return control <= LoFiFilterScreen::kJitter;
}

// The colour's alpha times factor, rounded to the nearest (ties to even) and
// capped at 255.
uint32_t ScaleAlpha(uint32_t colour, float factor)
{
    // Only the alpha byte is scaled; the RGB bits pass through unchanged. An alpha of 255 at
    // factor 0.25 is 63.75 and becomes 64; 129 at 0.5 is 64.5 and becomes 64, the even neighbour.
    const float alpha = std::nearbyint(static_cast<float>(colour >> 24) * factor);
    return (static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f)) << 24) | (colour & 0x00FFFFFFu);
}

} // namespace

LoFiFilterScreen::LoFiFilterScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   std::vector<uint32_t> streamIds, std::vector<uint32_t> controlIds)
    : Spectrum(name, generator, std::move(streamIds), 4.0f), mControlIds(std::move(controlIds))
{
    // Pads a short list with "no parameter", so that ParamChanged can index any control without a
    // range check. This has to happen before Init sees the list.
    mControlIds.resize(kControlCount, IViewControlled::kNoParamId);
    Init(mControlIds);
    RegisterSlot(
        "SetDisplayMode", e_void_string,
        std::function<void(const std::string&)>([this](const std::string& mode) { SetDisplayMode(mode); }));
}

// Throws when a stream or a required control is missing from the XML. The caller takes ownership
// of the returned pointer.
LoFiFilterScreen* LoFiFilterScreen::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // The names and ids are parallel lists, so the position of the title gives the id. If a title
    // occurs twice, the first one wins.
    const auto find = [&](const char* title, bool required)
    {
        const auto found = std::find(parameters.names.begin(), parameters.names.end(), title);
        if (found != parameters.names.end())
            return parameters.ids[static_cast<size_t>(found - parameters.names.begin())];
        if (required)
            BRENVIK_THROW(std::string(title) + " param not defined");
        return IViewControlled::kNoParamId;
    };
    std::vector<uint32_t> streamIds;
    for (const char* title : kStreamNames)
        streamIds.push_back(find(title, true));
    std::vector<uint32_t> controlIds;
    for (size_t control = 0; control < kControlCount; ++control)
        controlIds.push_back(find(kControlNames[control], IsRequired(control)));
    // Held by a unique_ptr so that an exception from the attribute readers frees the screen. The
    // control ids are copied rather than moved because the loop below still needs them.
    auto screen =
        std::make_unique<LoFiFilterScreen>(name, shared.mGenerator, std::move(streamIds), controlIds);
    screen->ReadAttributes(node, name, shared, kStreamCount);
    // Seeds the state from the controllers' current values. It runs after ReadAttributes because
    // the Nyquist frequency may be derived from the reference rate read there.
    for (const uint32_t id : controlIds)
        if (id != IViewControlled::kNoParamId)
            screen->ParamChanged(id);
    return screen.release();
}

void LoFiFilterScreen::ReadAttributes(const XmlNode* node, const std::string& name,
                                      DeclarativeUI::SShared& shared, size_t streamCount)
{
    Spectrum::ReadAttributes(node, name, shared, streamCount);
    const WidgetAttributeReader read(node, shared);
    // Taken after the base class has read its own attributes, so that the base runs without the
    // lock held here.
    const std::unique_lock<std::mutex> lock = LockForRender();
    mNyquistColour.InitFromXML("nyquist-color", node, read.Style(), shared);
    mNyquistThickness = read.Number("nyquist-thickness", mNyquistThickness);
    mFilterCurveColour.InitFromXML("filter-curve-color", node, read.Style(), shared);
    mFilterCurveThickness = read.Number("filter-curve-thickness", mFilterCurveThickness);
    mReferenceRate = read.Number("reference-rate", mReferenceRate);
    // A hover colour shows only if entering and leaving repaint.
    if (mNyquistColour.hover || mFilterCurveColour.hover)
        setRepaintsOnMouseActivity(true);
    // The colours are resolved to plain ARGB values here and in UpdateStateColours, so the drawing
    // code never has to ask the component for its hover or enabled state.
    mDrawnNyquistColour = mNyquistColour.Current(isEnabled(), /*ownerHovered=*/false).getARGB();
    mDrawnCurveColour = mFilterCurveColour.Current(isEnabled(), /*ownerHovered=*/false).getARGB();
}

// The controllers of the controls follow those of the two streams, so control 0 sits at position
// 2. Gives null for a control that the XML left out.
IParameterController* LoFiFilterScreen::FindControl(size_t control) const
{
    return control < mControlIds.size() && mControlIds[control] != IViewControlled::kNoParamId
               ? FindControllerAt(kStreamCount + control)
               : nullptr;
}

// An absent control reads as 0, just like a real zero; where the difference matters, check
// FindControl first, as UpdateNyquist does.
float LoFiFilterScreen::PlainValue(size_t control) const
{
    const IParameterController* controller = FindControl(control);
    return controller != nullptr ? controller->GetMapping().ToPlain(controller->GetValue()) : 0.0f;
}

void LoFiFilterScreen::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "LoFiFilterScreen::ParamChanged",
        [&]
        {
            // Absent optional controls are stored as kNoParamId, so without this return such an id
            // would match the first absent control below.
            if (paramId == IViewControlled::kNoParamId)
                return;
            const auto is = [&](size_t control) { return mControlIds[control] == paramId; };
            const auto normalized = [&](size_t control)
            {
                const IParameterController* controller = FindControl(control);
                return controller != nullptr ? controller->GetValue() : 0.0f;
            };
            bool repaintNow = false;
            {
                // Covers the members the drawing code reads. The scope ends before Redraw, which
                // is therefore called without the lock.
                std::unique_lock<std::mutex> lock = LockForRender();
                if (is(kPreFilterOn) || is(kPostFilterOn))
                {
                    const bool pre = is(kPreFilterOn);
                    bool& member = pre ? mPreFilterOn : mPostFilterOn;
                    const bool on = normalized(pre ? kPreFilterOn : kPostFilterOn) > 0.5f;
                    // Switching a filter off also clears its dirty flag, as a hidden curve needs
                    // no rebuild, but a repaint is still needed to remove it.
                    if (on != member)
                    {
                        member = on;
                        (pre ? mPreCurveDirty : mPostCurveDirty) = on;
                        repaintNow = true;
                    }
                }
                else if (is(kPreFilterFreq) || is(kPostFilterFreq))
                {
                    const bool pre = is(kPreFilterFreq);
                    float& member = pre ? mPreFilterOctaves : mPostFilterOctaves;
                    // Maps 0..1 to -4..+4 octaves relative to the Nyquist frequency: 0.5 puts the
                    // cutoff on it, and 0.25 gives -2 octaves, a quarter of it.
                    const float octaves = normalized(pre ? kPreFilterFreq : kPostFilterFreq) * 8.0f - 4.0f;
                    if (octaves != member)
                    {
                        // The new offset is kept even while the filter is off; the curve is then
                        // marked dirty when the filter is switched on.
                        member = octaves;
                        (pre ? mPreCurveDirty : mPostCurveDirty) = pre ? mPreFilterOn : mPostFilterOn;
                    }
                }
                else if (is(kFreq) || is(kRateBy) || is(kDownsample))
                {
                    // Both cutoffs are offsets from the Nyquist frequency, so a new rate makes
                    // both visible curves stale.
                    UpdateNyquist();
                    mPreCurveDirty = mPreFilterOn;
                    mPostCurveDirty = mPostFilterOn;
                    // The line moves whether or not a curve is shown.
                    repaintNow = true;
                }
                else if (is(kBitDepth))
                {
                    // Until this first runs the optional is empty and no noise line is drawn.
                    mBitDepth = PlainValue(kBitDepth);
                    repaintNow = true;
                }
                else if (!is(kFreqCont) && !is(kJitter))
                {
                    // What gets here is none of this class's controls, such as a stream id. The
                    // lock is released first because a std::mutex cannot be taken twice by one
                    // thread, and the base handler may need it.
                    lock.unlock();
                    Spectrum::ParamChanged(paramId);
                    return;
                }
                // The filter frequency branch relies on this line for its repaint, since it sets
                // only a dirty flag.
                repaintNow = repaintNow || mPreCurveDirty || mPostCurveDirty;
            }
            if (repaintNow)
                Redraw();
        });
}

// Called with the render lock held. For example, a reference rate of 48000 and a downsample of 4
// give a rate of 12000 and a Nyquist frequency of 6000.
void LoFiFilterScreen::UpdateNyquist()
{
    // "freq" is the reduced sample rate in Hz; with "rate-by" off, the
    // reference rate divided by "downsample" is.
    const IParameterController* rateBy = FindControl(kRateBy);
    // A missing "rate-by" counts as on, so "freq" then sets the rate.
    const bool byFrequency = rateBy == nullptr || rateBy->GetValue() > 0.5f;
    float rate = 0.0f;
    // The lower bound of 1 prevents a division by zero and a rate above the reference. Without a
    // "downsample" control the "freq" value is used instead, and with neither the old frequency
    // stays.
    if (!byFrequency && FindControl(kDownsample) != nullptr)
        rate = mReferenceRate / std::max(1.0f, PlainValue(kDownsample));
    else if (FindControl(kFreq) != nullptr)
        rate = PlainValue(kFreq);
    else
        return;
    mNyquistFrequency = rate * 0.5f;
}

std::optional<float> LoFiFilterScreen::GetNoiseFloorDb() const
{
    if (!mBitDepth)
        return std::nullopt;
    // With 8 bits this is -(48.16 + 1.76) = -49.92 dB; each bit less raises the floor by 6.02 dB.
    return -(kDbPerBit * *mBitDepth + kQuantisationOffsetDb);
}

// Shared by the enter, exit and enablement handlers, which call it after their base versions. The
// lock is released before the redraw.
void LoFiFilterScreen::UpdateStateColours()
{
    {
        const std::unique_lock<std::mutex> lock = LockForRender();
        const bool hovered = isMouseOver();
        mDrawnNyquistColour = mNyquistColour.Current(isEnabled(), hovered).getARGB();
        mDrawnCurveColour = mFilterCurveColour.Current(isEnabled(), hovered).getARGB();
    }
    Redraw();
}

void LoFiFilterScreen::mouseEnter(const juce::MouseEvent& e)
{
    Spectrum::mouseEnter(e);
    UpdateStateColours();
}

void LoFiFilterScreen::mouseExit(const juce::MouseEvent& e)
{
    Spectrum::mouseExit(e);
    UpdateStateColours();
}

void LoFiFilterScreen::enablementChanged()
{
    Spectrum::enablementChanged();
    UpdateStateColours();
}

// The two filter modes apply at once, whereas "idle" only notes the time and leaves the switch to
// timerCallback. Any other text is ignored.
void LoFiFilterScreen::SetDisplayMode(const std::string& mode)
{
    if (mode == "pre-filter" || mode == "post-filter")
    {
        {
            const std::unique_lock<std::mutex> lock = LockForRender();
            mFilterDisplayMode = mode == "pre-filter" ? kPreFilter : kPostFilter;
        }
        Redraw();
    }
    else if (mode == "idle")
    {
        mIdlePending = true;
        // A repeated "idle" restarts the wait.
        mIdleSince = mClock();
    }
}

void LoFiFilterScreen::timerCallback()
{
    DeclarativeUI::GuardCallback("LoFiFilterScreen::timerCallback",
                                 [&]
                                 {
                                     // Set at the first tick that finds analysis frequencies.
                                     // Until then the Nyquist and noise lines stay hidden, as they
                                     // would have no axis to be placed on.
                                     if (!mHasPoints && !Analysis().pointFrequencies.empty())
                                     {
                                         const std::unique_lock<std::mutex> lock = LockForRender();
                                         mHasPoints = true;
                                     }
                                     // The switch comes at the first tick at or after the delay,
                                     // so it can be late by up to one timer period.
                                     if (mIdlePending && mClock() - mIdleSince >= kIdleDelay)
                                     {
                                         mIdlePending = false;
                                         {
                                             const std::unique_lock<std::mutex> lock = LockForRender();
                                             mFilterDisplayMode = kIdle;
                                         }
                                         Redraw();
                                     }
                                 });
    Spectrum::timerCallback();
}

void LoFiFilterScreen::UpdateChildrenBounds()
{
    Spectrum::UpdateChildrenBounds();
    const std::unique_lock<std::mutex> lock = LockForRender();
    // The curve points are scaled to the height, so a new size makes them stale. A hidden curve is
    // left alone, because switching it on marks it dirty.
    mPreCurveDirty = mPreFilterOn;
    mPostCurveDirty = mPostFilterOn;
}

// Gives one point per analysis frequency, with the index as x and the height from the bottom as y.
// It reads shared state, and its callers hold the render lock.
std::vector<juce::Point<float>> LoFiFilterScreen::BuildFilterCurve(float octaves) const
{
    const SpectrumAnalysis& analysis = mAnalysis;
    // A Nyquist frequency of 6000 and -1 octave give a cutoff of 3000. The clamp keeps the cutoff
    // inside the analysed range.
    const double fc =
        std::clamp(static_cast<double>(mNyquistFrequency) * std::exp2(octaves),
                   static_cast<double>(analysis.minFrequency), static_cast<double>(analysis.maxFrequency));
    const double fc4 = fc * fc * fc * fc;
    const auto h = static_cast<double>(getHeight());
    std::vector<juce::Point<float>> points(analysis.pointFrequencies.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        const double f = analysis.pointFrequencies[i];
        // Far below the cutoff the logarithm is near 0 and the level near 1, which is drawn at 90
        // % of the height. At the cutoff it is log10(0.5) * 1.667 + 1, about 0.5. The level
        // reaches 0 at about 1.31 times the cutoff and goes negative beyond, below the bottom
        // edge.
        const double level = std::log10(fc4 / (f * f * f * f + fc4)) * 1.6666667 + 1.0;
        points[i] = {static_cast<float>(i), static_cast<float>(level * 0.9 * h)};
    }
    return points;
}

// Uses the same scale as the curves, where x is the index of an analysis point, so that the line
// and the curves agree.
float LoFiFilterScreen::NyquistX() const
{
    const SpectrumAnalysis& analysis = mAnalysis;
    // The maximum comes before the subtraction because an unsigned count of 0 would otherwise wrap
    // around.
    const float last = static_cast<float>(std::max<size_t>(analysis.pointCount, 1) - 1);
    const float lo = analysis.LowFrequency();
    const float hi = analysis.HighFrequency();
    // Written as negated comparisons so that NaN bounds are caught too, along with an empty range
    // and a low end the logarithm cannot take.
    if (!(hi > lo) || !(lo > 0.0f))
        return 0.0f;
    // With a range of 20 to 20000, a Nyquist frequency of 2000 lies at log10(100) / log10(1000),
    // two thirds of the way across.
    if (analysis.logFrequencyAxis)
        return last * FastLog10(mNyquistFrequency / lo) / FastLog10(hi / lo);
    return last * (mNyquistFrequency - lo) / (hi - lo);
}

// Called from the OpenGL pass with the render lock held. A flag is cleared only after its vertices
// are rebuilt, so several parameter changes between two frames cost one rebuild.
void LoFiFilterScreen::RebuildDirtyCurves()
{
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    if (mPreCurveDirty)
    {
        OpenGLGraphicalUtility::MakeLineStripVertices(BuildFilterCurve(mPreFilterOctaves), mPreFilterStrip,
                                                      mFilterCurveThickness * s);
        mPreCurveDirty = false;
    }
    if (mPostCurveDirty)
    {
        const std::vector<juce::Point<float>> points = BuildFilterCurve(mPostFilterOctaves);
        OpenGLGraphicalUtility::MakeLineStripVertices(points, mPostFilterStrip, mFilterCurveThickness * s);
        // The outline follows the curve, then runs along the bottom from right to left and back up
        // to the height of the first point, which closes the area under the curve.
        mPostFilterPolygon.clear();
        for (const juce::Point<float>& point : points)
            mPostFilterPolygon.insert(mPostFilterPolygon.end(), {point.x, point.y});
        // There is no first point to close on when the analysis has no frequencies; the polygon
        // then stays empty and the fill is skipped.
        if (!points.empty())
            mPostFilterPolygon.insert(mPostFilterPolygon.end(), {static_cast<float>(getWidth()), 0.0f, 0.0f,
                                                                 0.0f, 0.0f, points.front().y});
        mPostCurveDirty = false;
    }
}

// Returns -1 when there is no bit depth or no usable range, which callers detect with y >= 0.
float LoFiFilterScreen::NoiseFloorY() const
{
    const auto [lo, hi] = GridDbRange();
    const std::optional<float> floor = GetNoiseFloorDb();
    if (!floor || !(hi > lo))
        return -1.0f;
    // With a range of -90 to 0 dB and a height of 200, 8 bits give 40.08 * 200 / 90, about 89
    // pixels from the bottom. A floor outside the range is held at the edge: 16 bits land on 0.
    return (std::clamp(*floor, lo, hi) - lo) * static_cast<float>(getHeight()) / (hi - lo);
}

void LoFiFilterScreen::RenderOpenGLWithinParentContext()
{
    // The spectrum goes first so that the curves and lines lie on top of it.
    Spectrum::RenderOpenGLWithinParentContext();
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return;
    const std::unique_lock<std::mutex> lock = LockForRender();
    RebuildDirtyCurves();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    // Has to be matched by the PopProjection at the end, so an early return must not be added
    // between them.
    PushProjection(w, h, mFlipCurve);
    const uint32_t c = mDrawnCurveColour;
    const auto drawPost = [&]
    {
        if (!mPostFilterOn || mPostFilterPolygon.empty())
            return;
        // Strongest at the top, clear below the lowest 15 %.
        OpenGLGraphicalUtility::FillPolygonWithStencil(
            mPostFilterPolygon.data(), static_cast<int>(mPostFilterPolygon.size() / 2), 0, 0,
            [&]
            {
                // A fifth of the curve's alpha, so an opaque curve gives 51. The clear end of the
                // gradient keeps the same RGB, so only the opacity changes down the fill.
                const uint32_t top =
                    static_cast<uint32_t>(0.2f * static_cast<float>(c >> 24)) << 24 | (c & 0x00FFFFFFu);
                OpenGLGraphicalUtility::FillVerticalGradient(w, h, top, 0.15f * h, c & 0x00FFFFFFu);
            },
            GL_TRIANGLE_FAN);
        // The post-filter curve is dimmed only when a visible pre-filter curve is the one in
        // focus.
        const bool behind = mFilterDisplayMode == kPreFilter && mPreFilterOn;
        OpenGLGraphicalUtility::DrawTriangleStrip(mPostFilterStrip, ScaleAlpha(c, behind ? 0.5f : 1.0f));
    };
    // The curve in focus is drawn last, over the other. Idle mode shares the second branch with
    // post-filter mode, so there the pre-filter curve is faint and behind.
    if (mFilterDisplayMode == kPreFilter)
    {
        drawPost();
        if (mPreFilterOn)
            OpenGLGraphicalUtility::DrawTriangleStrip(mPreFilterStrip, c);
    }
    else
    {
        if (mPreFilterOn)
            OpenGLGraphicalUtility::DrawTriangleStrip(mPreFilterStrip, ScaleAlpha(c, 0.25f));
        drawPost();
    }
    const float t = mNyquistThickness * s;
    // Half the thickness is subtracted to centre the line on its frequency.
    if (mHasPoints)
        OpenGLGraphicalUtility::FillRectangle({NyquistX() - t / 2.0f, 0.0f, t, h}, mDrawnNyquistColour);
    // The bits' noise: the fewer bits, the higher it lies.
    if (const float y = NoiseFloorY(); mHasPoints && y >= 0.0f)
        OpenGLGraphicalUtility::FillRectangle({0.0f, y - t / 2.0f, w, t},
                                              ScaleAlpha(mDrawnNyquistColour, 0.6f));
    PopProjection();
}

void LoFiFilterScreen::DrawBackground(juce::Graphics& g)
{
    Spectrum::DrawBackground(g);
    // The OpenGL pass draws the overlays in that case, so painting them here as well would show
    // them twice.
    if (IsDrawnWithOpenGL())
        return;
    // Software painting: the same drawing with JUCE graphics, y down.
    const std::unique_lock<std::mutex> lock = LockForRender();
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const float s = GetScale() > 0.0f ? GetScale() : 1.0f;
    // Curve heights count from the bottom and JUCE's from the top, hence the subtraction; a
    // flipped curve keeps its value as it is.
    const auto screenY = [&](float y) { return mFlipCurve ? y : h - y; };
    // Computes the points afresh at each paint and neither reads nor clears the dirty flags, which
    // belong to the OpenGL strips.
    const auto curvePath = [&](float octaves)
    {
        juce::Path path;
        bool first = true;
        for (const juce::Point<float>& point : BuildFilterCurve(octaves))
        {
            const juce::Point<float> at{point.x, screenY(point.y)};
            if (first)
                path.startNewSubPath(at);
            else
                path.lineTo(at);
            first = false;
        }
        return path;
    };
    const juce::Colour c(mDrawnCurveColour);
    const juce::PathStrokeType stroke(mFilterCurveThickness * s, juce::PathStrokeType::curved,
                                      juce::PathStrokeType::butt);
    const auto drawPost = [&]
    {
        if (!mPostFilterOn)
            return;
        const juce::Path line = curvePath(mPostFilterOctaves);
        if (line.isEmpty())
            return;
        // A copy, so that the stroke below follows only the curve and not the edges that close the
        // area.
        juce::Path area(line);
        area.lineTo(w, screenY(0.0f));
        area.lineTo(0.0f, screenY(0.0f));
        area.closeSubPath();
        const auto alpha = static_cast<uint8_t>(0.2f * static_cast<float>(c.getAlpha()));
        // Matches the OpenGL fill: a fifth of the alpha at the top, fading to clear at 15 % of the
        // height.
        g.setGradientFill(juce::ColourGradient(c.withAlpha(alpha), 0.0f, screenY(h), c.withAlpha(uint8_t{0}),
                                               0.0f, screenY(0.15f * h), false));
        g.fillPath(area);
        const bool behind = mFilterDisplayMode == kPreFilter && mPreFilterOn;
        g.setColour(juce::Colour(ScaleAlpha(c.getARGB(), behind ? 0.5f : 1.0f)));
        g.strokePath(line, stroke);
    };
    if (mFilterDisplayMode == kPreFilter)
    {
        drawPost();
        if (mPreFilterOn)
        {
            g.setColour(c);
            g.strokePath(curvePath(mPreFilterOctaves), stroke);
        }
    }
    else
    {
        if (mPreFilterOn)
        {
            g.setColour(juce::Colour(ScaleAlpha(c.getARGB(), 0.25f)));
            g.strokePath(curvePath(mPreFilterOctaves), stroke);
        }
        drawPost();
    }
    if (!mHasPoints)
        return;
    const float t = mNyquistThickness * s;
    const juce::Colour nyquist(mDrawnNyquistColour);
    g.setColour(nyquist);
    g.fillRect(NyquistX() - t / 2.0f, 0.0f, t, h);
    // A negative value means there is no noise floor to show.
    if (const float y = NoiseFloorY(); y >= 0.0f)
    {
        g.setColour(nyquist.withMultipliedAlpha(0.6f));
        g.fillRect(0.0f, screenY(y) - t / 2.0f, w, t);
    }
}

void LoFiFilterScreen::mouseDown(const juce::MouseEvent& e)
{
    Spectrum::mouseDown(e);
    mDrag.Start(e.getPosition());
    // Lets a drag go on past the edge of the desktop, with the cursor hidden from the start.
    e.source.enableUnboundedMouseMovement(true, false);
}

void LoFiFilterScreen::mouseDrag(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback(
        "LoFiFilterScreen::mouseDrag",
        [&]
        {
            // Empty inside the dead zone, and a zero move when an axis is locked; neither should
            // touch a parameter.
            const std::optional<AxisLockedDrag::Move> move = mDrag.Drag(e.getPosition());
            if (!move || move->delta == 0)
                return;
            // Horizontal drags edit "freq-cont" and vertical ones "jitter". At 1/750 of the range
            // per pixel, 75 pixels move the value by 0.1.
            if (IParameterController* controller = FindControl(move->horizontal ? kFreqCont : kJitter))
                AxisLockedDrag::Nudge(*controller, move->delta);
        });
}

void LoFiFilterScreen::mouseUp(const juce::MouseEvent& e)
{
    // Forgets the locked axis, so that the next drag has to leave the dead zone and choose again.
    mDrag.End();
    // Calls SmartComponent's handler directly, bypassing any that Spectrum may have.
    SmartComponent::mouseUp(e);
    EndUnboundedMouseDrag(e, {}, false);
}

} // namespace Brenvik::JuceBrenvikLib
