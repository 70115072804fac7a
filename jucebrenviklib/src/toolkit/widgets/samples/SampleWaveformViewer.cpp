/*
 * Loads a sound file named by a parameter and draws its waveform. A parameter change only stores
 * the path and starts a one-shot timer; the timer callback reads the file, and Changed() then
 * turns samples and zoom window into a Display and asks for a repaint. Both drawing passes feed
 * that Display to MakeLines, so they share the same geometry. The Display pointer is swapped under
 * a lock, because the OpenGL pass picks it up without rebuilding anything. A second timer scales
 * the amplitude for a few frames after a successful load.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleWaveformViewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>

#include <juce_opengl/juce_opengl.h>

#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr int kLoadTimer = 0;
constexpr int kRevealTimer = 1;

float ClampUnit(float value)
{
    return std::clamp(value, -1.0f, 1.0f);
}

// The lines one frame draws: the centre line, the waveform and its glow, in
// pixels with y down; the software and OpenGL drawings share them.
struct Lines
{
    // In columns mode the top and bottom of each column follow one another here, so the single
    // line zigzags and fills the area between the two edges.
    std::vector<juce::Point<float>> wave;
    // Columns mode: strokes from a point on the wave to g pixels away.
    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> glow;
    // Points mode: per segment a band g pixels deep on either side, fading
    // out from the segment: a, b, b shifted, a shifted.
    std::vector<std::array<juce::Point<float>, 4>> bands;
};

// These replace the glow colour's own alpha, since withAlpha sets it rather than scaling it: 26 of
// 255 is about 10 percent, 51 is 20 percent.
constexpr juce::uint8 kColumnGlowAlpha = 26;
constexpr juce::uint8 kBandGlowAlpha = 51;

// Values arrive already negated, so -1 is the top. For a height of 100 at amplitude 1 the centre
// is at 50, a full-scale sample reaches y = 10, and the glow is 5 pixels deep. Amplitude scales
// wave and glow together, so at 0 both collapse onto the centre.
Lines MakeLines(const SampleWaveformViewer::Display& display, float height, float amplitude)
{
    Lines lines;
    const float h = height / 2.0f;
    const float m = 0.4f * height * amplitude;
    const float g = 0.05f * height * amplitude;
    if (display.points)
    {
        for (const juce::Point<float>& point : display.polyline)
            lines.wave.emplace_back(point.x, point.y * m + h);
        if (lines.wave.size() > 1)
            for (size_t i = 0; i + 1 < lines.wave.size(); ++i)
                for (const float shift : {g, -g})
                {
                    const juce::Point<float> a = lines.wave[i];
                    const juce::Point<float> b = lines.wave[i + 1];
                    lines.bands.push_back({a, b, b.translated(0.0f, shift), a.translated(0.0f, shift)});
                }
    }
    else if (display.lower.size() == display.upper.size())
    {
        for (size_t i = 0; i < display.upper.size(); ++i)
        {
            const auto x = static_cast<float>(i);
            // One pixel is added on either side, so a silent column still gives a stroke 2 pixels
            // high instead of nothing.
            const juce::Point<float> top(x, display.upper[i] * m + h - 1.0f);
            const juce::Point<float> bottom(x, display.lower[i] * m + h + 1.0f);
            lines.wave.push_back(top);
            lines.wave.push_back(bottom);
            lines.glow.push_back({top, top.translated(0.0f, -g)});
            lines.glow.push_back({bottom, bottom.translated(0.0f, g)});
        }
    }
    return lines;
}

// A band fades along its vertical shift, as the OpenGL quad's colours
// interpolate: the gradient runs across the segment's slope.
void FillBand(juce::Graphics& g, const std::array<juce::Point<float>, 4>& band, juce::Colour colour)
{
    const juce::Point<float> a = band[0];
    const juce::Point<float> b = band[1];
    const float shift = band[3].y - a.y;
    // A vertical segment would divide by zero in the slope, and its band has no area anyway. A
    // zero shift would leave the gradient without a direction.
    if (b.x == a.x || shift == 0.0f)
        return;
    const float slope = (b.y - a.y) / (b.x - a.x);
    // Projects the vertical shift onto the segment's normal (-slope, 1), so the colour reaches
    // alpha 0 exactly on the shifted edge. With slope 1 and shift 5, t is 2.5 and the gradient
    // ends at a + (-2.5, 2.5), on the line through a shifted and b shifted.
    const float t = shift / (1.0f + slope * slope);
    g.setGradientFill(juce::ColourGradient(colour.withAlpha(kBandGlowAlpha), a,
                                           colour.withAlpha(juce::uint8(0)),
                                           a + juce::Point<float>(-slope * t, t), false));
    juce::Path path;
    path.startNewSubPath(band[0]);
    for (size_t i = 1; i < band.size(); ++i)
        path.lineTo(band[i]);
    path.closeSubPath();
    g.fillPath(path);
}

} // namespace

// mDisplay starts as an empty Display and not as null, because the OpenGL pass dereferences it
// without a check and may run before the first Rebuild().
SampleWaveformViewer::SampleWaveformViewer(const std::string& name,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mDisplay(std::make_shared<Display>())
{
    RegisterSignal<void(double, double)>("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSignal<void(double)>("LengthChanged", e_void_double, &mLengthChanged);
    RegisterSignal<void(int)>("SampleLength", e_void_int, &mSampleLength);
    RegisterSignal<void(double, double)>("SampleLengthAndSR", e_void_double_double, &mSampleLengthAndRate);
    RegisterSignal<void(int)>("EmptySample", e_void_int, &mEmptySample);
    RegisterSignal<void()>("ClickOnEmptyWaveform", e_void_void, &mClickOnEmpty);
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start)
                                       {
                                           // Infinity or NaN would reach ComputeDisplay, where the
                                           // window start is converted to an index; such a
                                           // conversion is undefined. The old window stays in
                                           // place.
                                           if (!std::isfinite(width) || !std::isfinite(start))
                                               return;
                                           // The slot takes width and start, not start and end:
                                           // 0.5 and 0.25 show the window from 0.25 to 0.75.
                                           mZoomStart = start;
                                           mZoomEnd = start + width;
                                           Changed();
                                       });
}

SampleWaveformViewer::~SampleWaveformViewer()
{
    // Stopped first, while the members that timerCallback works on still exist.
    stopTimer(kLoadTimer);
    stopTimer(kRevealTimer);
}

SampleWaveformViewer* SampleWaveformViewer::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, name);
    // Held by a unique_ptr until release(), so an exception while the colours are read does not
    // leak the viewer. The caller takes ownership of the returned pointer. A colour found neither
    // on the node nor in the style becomes transparent black.
    auto viewer = std::make_unique<SampleWaveformViewer>(name, shared.mGenerator, id);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const auto colour = [&](const char* attribute)
    { return AColour::GetOptionalColourAttribute(attribute, node, style, shared).value_or(juce::Colour()); };
    viewer->SetColours(colour("curve-color"), colour("glow-color"));
    return viewer.release();
}

void SampleWaveformViewer::ParamChanged(uint32_t paramId)
{
    const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
    // Without a bound controller the path counts as empty, and EmptySample reports 1.
    mPath = controller != nullptr ? controller->GetDataAsText() : std::string();
    mEmptySample(mPath.empty() ? 1 : 0);
    // Read at the next tick, not inside the parameter notification.
    if (!isTimerRunning(kLoadTimer))
        startTimer(kLoadTimer, 0);
}

void SampleWaveformViewer::timerCallback(int timerId)
{
    if (timerId == kLoadTimer)
    {
        stopTimer(kLoadTimer);
        // Setting the same path again does not reload the file or replay the reveal.
        if (std::filesystem::path(mPath) == std::filesystem::path(mLoadedPath))
            return;
        mDirty = true;
        // Noted before the read, so a file that fails is not tried again until the path changes.
        mLoadedPath = mPath;
        bool loaded = false;
        // A timer callback is a toolkit border: nothing may leave it.
        try
        {
            loaded = LoadFile(mPath);
        }
        catch (const std::exception& error)
        {
            BRENVIK_LOG("internal", kLogError, "Failed to read file ", mPath, " with error: ", error.what());
            mSamples.clear();
        }
        // Runs after a failure as well: the samples are gone by then and the old waveform must
        // leave the screen.
        Changed();
        if (!loaded)
            return;
        // Changed() has just used up the flag that LoadFile set. Setting it again makes the first
        // reveal frame announce the zoom window once more.
        mZoomPending = true;
        // Restarts the reveal even when one is still running; the timer then simply carries on
        // from the new progress.
        mProgress = -0.1f;
        if (!isTimerRunning(kRevealTimer))
            startTimer(kRevealTimer, 33);
        return;
    }
    // c falls from 1 to 0 in steps of 0.1. At c = 1 the amplitude is 0, at 0.5 about 0.96, at 0.3
    // about 1.013, a slight overshoot, and at 0 it is 1 again. That takes eleven ticks of 33 ms,
    // roughly a third of a second.
    const float c = 0.9f - mProgress;
    mAmplitude = c * (std::sin(juce::MathConstants<float>::pi * c) / 6.0f - c * c) + 1.0f;
    mProgress += 0.1f;
    if (mProgress >= 1.0f)
    {
        // Set outright, so that rounding in the repeated 0.1 steps leaves no trace in the resting
        // amplitude.
        mAmplitude = 1.0f;
        stopTimer(kRevealTimer);
    }
    Changed();
}

bool SampleWaveformViewer::LoadFile(const std::string& path)
{
    if (path.empty())
    {
        mSamples.clear();
        mPath.clear();
        return false;
    }
    // The order matters: the header values are looked at only once the file is open. Mono and
    // stereo pass, other channel counts take the error path below.
    if (mSoundFile.Open(path.c_str()) && mSoundFile.IsOpen() && mSoundFile.GetInfo().channels < 3 &&
        mSoundFile.GetInfo().channels > 0 && mSoundFile.GetInfo().frames >= 0)
    {
        std::vector<float> first;
        std::vector<float> second;
        // The whole file, however long: the viewer shows all of it.
        const bool complete = mSoundFile.ReadAllFrames(first, second, 0);
        mSoundFile.Close();
        if (!complete)
        {
            BRENVIK_LOG("internal", kLogError, "Failed to read file ", path,
                        " with error: truncated or damaged");
            mSamples.clear();
            return false;
        }
        // GetInfo() is used here after Close(), so the wrapper has to keep the header values when
        // it closes the file.
        mSampleRate = mSoundFile.GetInfo().samplerate;
        // A stereo file shows its second channel.
        mSamples = mSoundFile.GetInfo().channels == 2 ? std::move(second) : std::move(first);
        mFrameCount = static_cast<double>(mSamples.size());
        mZoomStart = 0.0;
        mZoomEnd = 1.0;
        mZoomPending = true;
        mDirty = true;
        // A new file always opens in full, as width 1 from start 0. The signals go out before the
        // caller rebuilds the Display, so a listener that asks for it now gets a fresh one through
        // mDirty.
        mZoomChanged(1.0, 0.0);
        // A sample rate of 0 gives a length of 0 seconds instead of a division by zero; 4800
        // frames at 48000 give 0.1.
        mLengthChanged(mSampleRate > 0.0 ? mFrameCount / mSampleRate : 0.0);
        // The signal carries an int, so longer files are capped at its maximum, as converting a
        // larger double is undefined. SampleLengthAndSR sends the uncapped count.
        mSampleLength(static_cast<int>(std::min(mFrameCount, 2147483647.0)));
        mSampleLengthAndRate(mFrameCount, mSampleRate);
        return true;
    }
    mSoundFile.Close();
    BRENVIK_LOG("internal", kLogError, "Failed to read file ", path,
                " with error: ", mSoundFile.GetLastErrorText());
    mSamples.clear();
    return false;
}

void SampleWaveformViewer::mouseDown(const juce::MouseEvent&)
{
    // Tests the path and not the samples, so a click on a file that could not be read sends
    // nothing.
    if (mPath.empty())
        mClickOnEmpty();
}

void SampleWaveformViewer::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // Repeats the length signals for widgets connected since the last load. Before any file is
    // read they carry zeros.
    mLengthChanged(mSampleRate > 0.0 ? mFrameCount / mSampleRate : 0.0);
    mSampleLength(static_cast<int>(std::min(mFrameCount, 2147483647.0)));
    mSampleLengthAndRate(mFrameCount, mSampleRate);
}

void SampleWaveformViewer::UpdateChildrenBounds()
{
    // The Display depends on the width in pixels, so a new size needs a rebuild and not just a
    // repaint.
    Changed();
}

// Picks columns when the window holds more frames than pixels, otherwise single points. No samples
// or no width gives an empty Display, of which only the centre line is drawn.
SampleWaveformViewer::Display SampleWaveformViewer::ComputeDisplay(const std::vector<float>& samples,
                                                                   double zoomStart, double zoomEnd,
                                                                   int width)
{
    Display display;
    const auto frames = static_cast<double>(samples.size());
    if (width < 1 || samples.empty())
        return display;
    const double start = zoomStart * frames;
    const double n = (zoomEnd - zoomStart) * frames;
    const auto w = static_cast<double>(width);
    if (n > w)
    {
        display.lower.assign(static_cast<size_t>(width - 1), 0.0f);
        display.upper.assign(static_cast<size_t>(width - 1), 0.0f);
        const double spp = n / w;
        for (int i = 0; i + 1 < width; ++i)
        {
            // Starts one frame early so that neighbouring columns overlap and their strokes join.
            // For 1000 samples in 100 pixels, column 5 covers frames 49 to 59 rather than 50 to
            // 59.
            double from = std::max(i * spp + start - 1.0, 0.0);
            const double to = std::min((i + 1) * spp + start, frames - 1.0);
            // Past the end of the samples the remaining columns keep the 0 they were assigned,
            // which is silence.
            if (to < from)
                break;
            from = std::min(from, frames - 1.0);
            const auto first = static_cast<size_t>(from);
            const auto last = static_cast<size_t>(to);
            // Seeded from the first frame because the loop does not run when first and last are
            // the same.
            float low = samples[first];
            float high = samples[first];
            for (size_t k = first; k < last; ++k)
            {
                low = std::min(low, samples[k]);
                high = std::max(high, samples[k]);
            }
            // Negated because y grows downwards: the lowest sample becomes the largest y.
            display.lower[static_cast<size_t>(i)] = ClampUnit(-low);
            display.upper[static_cast<size_t>(i)] = ClampUnit(-high);
        }
        return display;
    }
    display.points = true;
    // Written as a negation so that NaN lands here too. One frame or less has no segment to draw,
    // so a flat line across the width stands in for it.
    if (!(n > 1.0))
    {
        display.polyline = {{0.0f, 0.0f}, {static_cast<float>(width), 0.0f}};
        return display;
    }
    display.polyline.reserve(static_cast<size_t>(std::ceil(n)) + 1);
    // For 80 samples in 100 pixels with the window 0.5 to 0.75, n is 20 and pps is 5: sample 40 is
    // at x = 0, 41 at 5, and sample 60 at 100 ends the loop. If n has a fraction, x0 moves the
    // points left by less than one step.
    const double pps = w / n;
    const double x0 = std::floor(n) - n;
    const auto first = static_cast<size_t>(std::max(start, 0.0));
    for (size_t k = 0; first + k < samples.size(); ++k)
    {
        const double x = (static_cast<double>(k) + x0) * pps;
        display.polyline.push_back({static_cast<float>(x), -ClampUnit(samples[first + k])});
        // Checked after the push, so the first point on or beyond the right edge is kept and the
        // line reaches it.
        if (x >= w)
            break;
    }
    // The samples ran out before the edge. All 20 samples of a file in 100 pixels end at x = 95;
    // the last point is moved to 101 so that no gap shows.
    if (!display.polyline.empty() && display.polyline.back().x < static_cast<float>(width))
        display.polyline.back().x = static_cast<float>(width + 1);
    return display;
}

void SampleWaveformViewer::Rebuild()
{
    auto display = std::make_shared<Display>(ComputeDisplay(mSamples, mZoomStart, mZoomEnd, getWidth()));
    {
        // The Display is computed before the lock is taken, so the OpenGL pass waits for a pointer
        // swap at most. A Display it still holds lives on through its own shared_ptr.
        const std::lock_guard<std::mutex> lock(mDisplayLock);
        mDisplay = std::move(display);
    }
    mDirty = false;
    // The views that follow take the window once it is shown.
    if (mZoomPending && !mSamples.empty())
    {
        // Cleared before the signal, and with the lock already released: a listener may answer
        // with NewZoom, which comes back into Rebuild().
        mZoomPending = false;
        if (mZoomStart != mZoomEnd)
            mZoomChanged(mZoomEnd - mZoomStart, mZoomStart);
    }
}

void SampleWaveformViewer::Changed()
{
    mDirty = true;
    // Must come before the repaint requests, as the OpenGL pass draws whatever mDisplay holds.
    Rebuild();
    repaint();
    TriggerOpenGLRepaint();
}

std::shared_ptr<const SampleWaveformViewer::Display> SampleWaveformViewer::GetDisplay()
{
    // Covers callers that arrive before any Changed(), such as after a direct LoadFile(). mDisplay
    // is read without the lock here, so call this on the thread that runs Rebuild().
    if (mDirty)
        Rebuild();
    return mDisplay;
}

void SampleWaveformViewer::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    // Fetched before the early return on purpose of order: a stale Display is rebuilt here even
    // when OpenGL does the drawing.
    const std::shared_ptr<const Display> display = GetDisplay();
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context != nullptr && context->openGL != nullptr)
        return;
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float lineWidth = 2.0f * GetScale();
    const Lines lines = MakeLines(*display, height, mAmplitude);
    g.setColour(mCurveColour.withMultipliedAlpha(0.5f));
    g.drawLine(0.0f, height / 2.0f, width, height / 2.0f, lineWidth / 2.0f);
    juce::Path wave;
    for (size_t i = 0; i < lines.wave.size(); ++i)
        i == 0 ? wave.startNewSubPath(lines.wave[i]) : wave.lineTo(lines.wave[i]);
    g.setColour(mCurveColour);
    g.strokePath(wave, juce::PathStrokeType(lineWidth));
    for (const auto& [from, to] : lines.glow)
    {
        // Happens at amplitude 0, the first reveal frame, where a gradient between equal points
        // has no direction.
        if (from == to)
            continue;
        g.setGradientFill(juce::ColourGradient(mGlowColour.withAlpha(kColumnGlowAlpha), from,
                                               mGlowColour.withAlpha(juce::uint8(0)), to, false));
        g.drawLine({from, to}, lineWidth);
    }
    for (const auto& band : lines.bands)
        FillBand(g, band, mGlowColour);
}

// Falls back to a scale of 1 without a context or with a scale that is not positive. At a pixel
// scale of 2 the wave is 4 pixels wide and the centre line, drawn at half of it, 2.
float SampleWaveformViewer::GetOpenGLLineWidth() const
{
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    return 2.0f * (context != nullptr && context->pixelScale > 0.0f ? context->pixelScale : 1.0f);
}

void SampleWaveformViewer::RenderOpenGLContent()
{
    using namespace juce::gl;
    std::shared_ptr<const Display> display;
    {
        // Held only while the pointer is copied; the drawing below works on that copy even if a
        // new Display is swapped in meanwhile.
        const std::lock_guard<std::mutex> lock(mDisplayLock);
        display = mDisplay;
    }
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const Lines lines = MakeLines(*display, height, mAmplitude);
    const float lineWidth = GetOpenGLLineWidth();
    const auto colour = [](juce::Colour c)
    { glColor4f(c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()); };
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Bottom and top are swapped to make y grow downwards. The lower limit of 1 keeps the
    // horizontal range from being empty at a width of 1, which glOrtho rejects. It multiplies the
    // projection already set, as no identity is loaded.
    glOrtho(0.0, std::max(width - 1.0f, 1.0f), height, 0.0, -1.0, 1.0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    // Line width cannot change between glBegin and glEnd, so it is set before each batch that
    // needs another one.
    glLineWidth(lineWidth / 2.0f);
    colour(mCurveColour.withMultipliedAlpha(0.5f));
    glBegin(GL_LINES);
    glVertex2f(0.0f, height / 2.0f);
    glVertex2f(width, height / 2.0f);
    glEnd();
    glLineWidth(lineWidth);
    colour(mCurveColour);
    glBegin(GL_LINE_STRIP);
    for (const juce::Point<float>& point : lines.wave)
        glVertex2f(point.x, point.y);
    glEnd();
    glDisable(GL_LINE_SMOOTH);
    glBegin(GL_LINES);
    for (const auto& [from, to] : lines.glow)
    {
        // The colour is set per vertex and OpenGL blends between the two, which gives the fade
        // that the software pass makes with a gradient.
        colour(mGlowColour.withAlpha(kColumnGlowAlpha));
        glVertex2f(from.x, from.y);
        colour(mGlowColour.withAlpha(juce::uint8(0)));
        glVertex2f(to.x, to.y);
    }
    glEnd();
    glBegin(GL_QUADS);
    for (const auto& band : lines.bands)
        for (size_t i = 0; i < band.size(); ++i)
        {
            // The first two corners lie on the wave and the last two on the shifted edge, so the
            // order within a band decides which side fades out.
            colour(mGlowColour.withAlpha(i < 2 ? kBandGlowAlpha : juce::uint8(0)));
            glVertex2f(band[i].x, band[i].y);
        }
    glEnd();
    // Puts back the default line width and the pushed projection, and leaves the model-view matrix
    // selected for whatever is drawn next.
    glLineWidth(1.0f);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
