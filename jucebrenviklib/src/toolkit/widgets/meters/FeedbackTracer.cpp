/*
 * Keeps the recent samples of a data parameter as a queue of points and draws them as a curve that
 * ends at the right edge. ParamChanged turns a data block into floats and hands them to Append,
 * which trims the old end, merges nearly straight stretches and asks for a GL repaint unless a
 * full, flat history would look the same. RenderOpenGLContent later turns the points into vertices
 * for the segment shader, while DrawBackground paints grid, graduations and centre line in
 * software. The points and the history size are shared between both sides, so Append and the
 * render pass hold mHistoryMutex while using them. In a point, run counts the samples it covers
 * since the point before it, and value is the level at its end.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/FeedbackTracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include <juce_opengl/juce_opengl.h>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/graphics/RenderContextResources.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

namespace
{

juce::Colour ScaledAlpha(uint32_t argb, float factor)
{
    const juce::Colour c(argb);
    return c.withAlpha(static_cast<juce::uint8>(std::min(255.0f, std::round(c.getAlpha() * factor))));
}

// A text read as hexadecimal ARGB; 00FFFFFF when it is none.
uint32_t ParseHexColour(const std::string& text)
{
    const char* start = text.c_str();
    char* end = nullptr;
    const unsigned long long value = std::strtoull(start, &end, 16);
    // strtoull leaves end at start when no digit was read, as for "green". Shorter texts are not
    // widened: "00FF00" gives 0000FF00, whose alpha is zero.
    if (end == start)
        return 0x00FFFFFFu;
    return static_cast<uint32_t>(value & 0xFFFFFFFFull);
}

} // namespace

// The random phase, 0 to 0.99 s, is added to the shader's time, so several tracers built together
// need not run in step. The slots capture this and pass an int on as a flag.
FeedbackTracer::FeedbackTracer(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this),
      mTimePhase(static_cast<float>(juce::Random::getSystemRandom().nextInt(100)) * 0.01f)
{
    mRenderedWithOpenGL = true;
    RegisterSlot(
        "SetFeedbackColor", e_void_string,
        std::function<void(std::string)>([this](const std::string& text) { SetFeedbackColour(text); }));
    RegisterSlot("SetBipolar", e_void_int, std::function<void(int)>([this](int on) { SetBipolar(on != 0); }));
    // Inverted on purpose: 1 selects unipolar and 0 selects bipolar, the opposite of the slot
    // above.
    RegisterSlot("SetUnipolar", e_void_int,
                 std::function<void(int)>([this](int on) { SetBipolar(on == 0); }));
    RegisterSlot("ShowFeedback", e_void_int,
                 std::function<void(int)>([this](int on) { ShowFeedback(on != 0); }));
}

// Builds the tracer from its XML element. The unique_ptr owns it until release(), so a throw on a
// bad attribute frees it; afterwards the caller holds the raw pointer.
FeedbackTracer* FeedbackTracer::Create(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const uint32_t id = RequireFirstParamId(parameters, "feedbacktracer " + name);
    auto tracer = std::make_unique<FeedbackTracer>(name, shared.mGenerator, id);
    const WidgetAttributeReader read(node, shared);
    FeedbackTracer& t = *tracer;
    t.mFeedbackColour = read.Colour("feedback-color", juce::Colour(t.mFeedbackColour)).getARGB();
    t.mCentreColour = read.Colour("center-color", juce::Colour(t.mCentreColour)).getARGB();
    t.mGraduationColour = read.Colour("graduation-color", juce::Colour(t.mGraduationColour)).getARGB();
    // Falls back to the graduation colour just read, so this line has to follow that one.
    t.mGridColour = read.Colour("grid-color", juce::Colour(t.mGraduationColour)).getARGB();
    t.mGlowSize = read.Number("glow-size", 0.0f);
    t.mLineThickness = read.Number("line-thickness", 1.0f);
    t.mThicknessRelative = read.Flag("line-thickness-relative-to-width", true);
    t.mPretty = read.Flag("pretty", true);
    t.mPrettyDoubleGradient = read.Flag("pretty-double-gradient", false);
    t.mBipolar = read.Flag("bipolar", false);
    t.mWithAlpha = read.Flag("with-alpha", false);
    t.mWithAlphaDoubleGradient = read.Flag("with-alpha-double-gradient", false);
    t.mGraduationGradient = read.Flag("graduation-gradient", false);
    t.mPulse = read.Flag("pulse", false);
    // Grids of no division draw one.
    t.mHorizontalGrid = static_cast<uint64_t>(std::max(1, read.Integer("horizontal-grid", 1, 4096)));
    t.mVerticalGrid = static_cast<uint64_t>(std::max(1, read.Integer("vertical-grid", 1, 4096)));
    const std::string type = read.Text("feedback-data-type", "float");
    if (type != "float" && type != "byte")
        BRENVIK_THROW(name + ": feedback-data-type unknown: " + type);
    t.mByteData = type == "byte";
    // 0 stands for no size given; the first Append then takes one from the parameter's data block.
    t.mHistorySize = static_cast<uint64_t>(read.Integer("feedback-history-size", 0, 1 << 24));
    return tracer.release();
}

// Turns a thickness given in pixels into a fraction of the width at load time, which
// PixelThickness multiplies by the current width. 2 pixels at width 200 become 0.01, and so 4
// pixels once the component is 400 wide. Each call divides again, so it must run once per load.
void FeedbackTracer::UpdateAfterChildrenLoading()
{
    if (mThicknessRelative && getWidth() > 0)
        mLineThickness /= static_cast<float>(getWidth());
}

void FeedbackTracer::RequestRepaint()
{
    ++mRepaintRequests;
    TriggerOpenGLRepaint();
}

void FeedbackTracer::SetFeedbackColour(const std::string& text)
{
    // The curve colour is used by the shader alone, so a GL repaint is enough here.
    mFeedbackColour = ParseHexColour(text);
    RequestRepaint();
}

void FeedbackTracer::SetBipolar(bool bipolar)
{
    mBipolar = bipolar;
    RequestRepaint();
    // The graduations and the centre line depend on the polarity too and are painted by
    // DrawBackground, hence the component repaint besides the GL one.
    repaint();
}

// Hiding throws the history away, so a tracer shown again starts empty and fills from the next
// change. An unchanged state returns early and keeps the history.
void FeedbackTracer::ShowFeedback(bool shown)
{
    if (shown == mShown)
        return;
    mShown = shown;
    if (!shown)
    {
        const std::lock_guard<std::mutex> lock(mHistoryMutex);
        mTotalSamples = 0;
        mPoints.clear();
    }
    RequestRepaint();
    repaint();
}

void FeedbackTracer::OnParamIdSetAtIdx(size_t index, int32_t paramId)
{
    IViewControlled::OnParamIdSetAtIdx(index, paramId);
    // Index 0 is the parameter whose data is traced. Its old samples must not be joined to those
    // of a new parameter.
    if (index != 0 || mTotalSamples == 0)
        return;
    {
        const std::lock_guard<std::mutex> lock(mHistoryMutex);
        mTotalSamples = 0;
        mPoints.clear();
    }
    RequestRepaint();
}

std::vector<FeedbackTracer::Point> FeedbackTracer::GetPoints()
{
    const std::lock_guard<std::mutex> lock(mHistoryMutex);
    return {mPoints.begin(), mPoints.end()};
}

void FeedbackTracer::ParamChanged(uint32_t)
{
    if (!mShown)
        return;
    IParameterController* controller = FindControllerAt(0);
    if (controller == nullptr)
        return;
    // The size is in bytes, whichever data type is set.
    const auto [data, size] = controller->GetData();
    if (data == nullptr)
        return;
    std::vector<float> samples;
    if (mByteData)
        for (uint64_t i = 0; i < size; ++i)
            samples.push_back(static_cast<float>(data[i]) / 255.0f);
    else
    {
        // Counts whole floats, so leftover bytes are dropped: 10 bytes give 2 samples. Copying
        // with memcpy asks no alignment of the block.
        samples.resize(size / sizeof(float));
        std::memcpy(samples.data(), data, samples.size() * sizeof(float));
    }
    Append(samples);
}

// Trims the old end first, then adds the samples, then decides whether the picture changed. The
// front point has run 0 between calls: it marks the level where the curve starts and covers no
// samples.
void FeedbackTracer::Append(const std::vector<float>& samples)
{
    bool repaintNeeded = false;
    {
        const std::lock_guard<std::mutex> lock(mHistoryMutex);
        // No size given: the data block's size in bytes, and never none.
        if (mHistorySize == 0)
        {
            const IParameterController* controller = FindControllerAt(0);
            mHistorySize = std::max<uint64_t>(controller != nullptr ? controller->GetDataSize() : 0, 1);
        }
        mTotalSamples += samples.size();
        if (mTotalSamples > mHistorySize)
        {
            // The samples to drop from the old end before the new ones go in: 20 held and 100
            // arriving in a history of 100 give 20.
            auto excess = static_cast<float>(mTotalSamples - mHistorySize);
            mTotalSamples = mHistorySize;
            while (excess > 0.0f && !mPoints.empty())
            {
                const float run = mPoints[0].run;
                if (excess <= run)
                {
                    mPoints[0].run = run - excess;
                    break;
                }
                // The last point is kept with run 0 rather than removed, so the new samples
                // connect to its level.
                if (mPoints.size() == 1)
                {
                    mPoints[0].run = 0.0f;
                    break;
                }
                excess -= run;
                const float next = mPoints[1].run;
                if (excess < next)
                {
                    // The cut falls inside the second point's stretch, so the front moves along
                    // the line to the cut. With values 0 and 0.8, a run of 8 and an excess of 5,
                    // the front becomes 0.5 and 3 samples remain in the run.
                    mPoints[0].value =
                        (mPoints[0].value - mPoints[1].value) * (next - excess) / next + mPoints[1].value;
                    mPoints[0].run = 0.0f;
                    mPoints[1].run = next - excess;
                    break;
                }
                mPoints.pop_front();
            }
        }
        // Slope and anchor are taken up from the newest point, so a straight stretch can go on
        // across two blocks. The float maximum matches no real slope and forces a new point.
        float slope = 0.0f;
        float anchor = 0.0f;
        if (mPoints.size() >= 2)
        {
            const Point& newest = mPoints.back();
            const Point& before = mPoints[mPoints.size() - 2];
            slope = newest.run > 0.0f ? (newest.value - before.value) / newest.run
                                      : std::numeric_limits<float>::max();
            anchor = newest.value;
        }
        else if (mPoints.size() == 1)
        {
            slope = std::numeric_limits<float>::max();
            anchor = mPoints[0].value;
        }
        else if (!samples.empty())
        {
            mPoints.push_back({0.0f, samples[0]});
            anchor = samples[0];
        }
        float distance = 1.0f;
        for (const float v : samples)
        {
            // Mean slope from the anchor to this sample. Within a block the anchor is the first
            // sample of the current point, so small errors do not add up from sample to sample.
            const float t = (v - anchor) / distance;
            // A sample is absorbed while its slope stays within 8 percent, plus 0.001 for nearly
            // level lines, and the point covers fewer than 8 samples. A steady ramp therefore
            // still gets a new point every 8 samples.
            if (mPoints.size() >= 2 && mPoints.back().run < 8.0f &&
                std::abs(slope - t) <= 0.08f * std::abs(slope) + 0.001f)
            {
                mPoints.back().run += 1.0f;
                mPoints.back().value = v;
                distance += 1.0f;
                continue;
            }
            mPoints.push_back({1.0f, v});
            slope = t;
            anchor = v;
            distance = 1.0f;
        }
        // A level history packs 8 samples to a point, so one with many more points than size / 8
        // cannot be flat and skips the scan below. For 64 samples the limit is 10 points.
        const bool full = mTotalSamples == mHistorySize && mPoints.size() <= mHistorySize / 8 + 2;
        const bool flat =
            full && !mPoints.empty() &&
            std::all_of(mPoints.begin(), mPoints.end(),
                        [&](const Point& p) { return std::abs(p.value - mPoints.front().value) < 0.001f; });
        if (!flat)
        {
            // -1 marks that the last picture was not flat, so the next flat one is painted once.
            mLastFlatValue = -1.0f;
            repaintNeeded = true;
        }
        else
        {
            const float v = mPoints.back().value;
            // A full flat curve looks the same after scrolling and needs painting only when its
            // level changes. A level of -1 equals the mark and is therefore painted each time.
            repaintNeeded = v == -1.0f || v != mLastFlatValue;
            mLastFlatValue = v;
        }
    }
    // Asked for after the lock is released, as the render pass takes the same mutex.
    if (repaintNeeded)
        RequestRepaint();
}

float FeedbackTracer::GridLineAlpha(uint64_t n, uint64_t i)
{
    if (n <= 11)
        return 1.0f;
    if (n == 32)
        return i % 8 == 4 ? 0.675f : i % 4 != 0 ? 0.35f : 1.0f;
    if (n == 16)
        return i % 4 == 0 ? 1.0f : 0.35f;
    if (n == 12)
        return i % 3 == 0 ? 1.0f : 0.35f;
    return i % 8 == 0 ? 1.0f : 0.35f;
}

float FeedbackTracer::PixelThickness() const
{
    return mThicknessRelative ? mLineThickness * static_cast<float>(getWidth()) : mLineThickness * GetScale();
}

void FeedbackTracer::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    const int width = getWidth();
    const int height = getHeight();
    const auto n = mHorizontalGrid;
    juce::Colour last(mGridColour);
    for (uint64_t i = 0; i <= n; ++i)
    {
        last = ScaledAlpha(mGridColour, GridLineAlpha(n, i));
        g.setColour(last);
        g.drawRect(static_cast<int>(i * static_cast<uint64_t>(width - 2) / n) + 1, 1, 2, height - 2, 1);
    }
    // The top and bottom borders take the weight of the last vertical line, which is 0.35 for 20
    // divisions.
    g.setColour(last);
    g.drawRect(1, 1, width - 2, 2, 1);
    g.drawRect(1, height - 1, width - 2, 2, 1);
    g.setColour(ScaledAlpha(mGridColour, 0.35f));
    // Starts at 1 and stops before mVerticalGrid because the borders already mark both ends.
    for (uint64_t k = 1; k < mVerticalGrid; ++k)
        g.drawRect(1, static_cast<int>(k * static_cast<uint64_t>(height - 2) / mVerticalGrid) + 1, width - 2,
                   2, 1);

    // Graduations and centre line are inset by the curve's thickness, the same margin
    // RenderOpenGLContent leaves above and below the curve.
    const float t = PixelThickness();
    const float w = std::max(0.0f, static_cast<float>(width) - 2.0f * t);
    const float h = std::max(0.0f, static_cast<float>(height) - 2.0f * t);
    const float b = std::ceil(t / 2.0f);
    const float o = 0.75f * t;
    const auto fill = [&](juce::Colour colour, float y)
    {
        if (mGraduationGradient)
        {
            // Fades from transparent at both ends to the full colour in the middle.
            juce::ColourGradient gradient(colour.withAlpha(0.0f), t, 0.0f, colour.withAlpha(0.0f),
                                          static_cast<float>(width) - t, 0.0f, false);
            gradient.addColour(0.5, colour);
            g.setGradientFill(gradient);
        }
        else
            g.setColour(colour);
        g.fillRect(t, std::round(y), w, b);
    };
    if ((mGraduationColour >> 24) != 0)
    {
        const juce::Colour colour = ScaledAlpha(mGraduationColour, mShown ? 1.0f : 0.1f);
        // Fractions of the height, 0 at the top. 0.5 is left out for bipolar and 1 for unipolar,
        // since the centre line is drawn there.
        const float bipolar[] = {1.0f, 0.75f, 0.25f, 0.0f};
        const float unipolar[] = {0.75f, 0.5f, 0.25f, 0.0f};
        for (const float f : mBipolar ? bipolar : unipolar)
            fill(colour, f * h + o);
    }
    // 00FFFFFF is the default and means no centre colour was given.
    const uint32_t centre = mCentreColour == 0x00FFFFFFu ? mGraduationColour : mCentreColour;
    fill(ScaledAlpha(centre, mShown ? 1.0f : 0.5f), mBipolar ? o + h / 2.0f : o + h);
}

void FeedbackTracer::RenderOpenGLContent()
{
    DeclarativeUI::RenderContext* context = GetRenderContext();
    // The GL calls below need a current context, so without one nothing is touched, not even the
    // clock.
    if (juce::OpenGLContext::getCurrentContext() == nullptr || context == nullptr)
        return;
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const auto now = std::chrono::steady_clock::now();
    // Advanced before the check for an empty history, so the shader's time goes on while there is
    // no curve.
    mTimeSeconds +=
        static_cast<float>(
            std::chrono::duration_cast<std::chrono::microseconds>(now - mLastRenderTime).count()) *
        1e-6f;
    mLastRenderTime = now;
    const float t = PixelThickness();
    {
        const std::lock_guard<std::mutex> lock(mHistoryMutex);
        if (mPoints.empty() || mHistorySize == 0)
            return;
        const auto size = static_cast<float>(mHistorySize);
        // A history that is not yet full starts further right, so that its newest sample lies at
        // the right edge: 20 of 100 samples at width 200 start at 160.
        const float x0 = std::floor(static_cast<float>(mHistorySize - mTotalSamples) * width / size);
        // The pixel row of a value: bipolar values span -1..1, others 0..1.
        const auto y = [&](float v)
        {
            // Both ranges are brought to -1..1 and kept t away from the edges. At height 60 and t
            // = 2, a unipolar 0 lands on 2 and 1 on 58, counted from the bottom as glOrtho sets it
            // up.
            const float b = mBipolar ? v : 2.0f * v - 1.0f;
            return height / 2.0f + b * (height - 2.0f * t) / 2.0f;
        };
        mVertices.clear();
        mVertices.push_back(x0);
        mVertices.push_back(y(mPoints.front().value));
        float covered = 0.0f;
        for (const Point& point : mPoints)
        {
            // mVertices holds x and y in turn, so the limit of kMaxVertices is twice that many
            // floats.
            if (mVertices.size() >= 2 * kMaxVertices)
                break;
            covered += point.run;
            mVertices.push_back(x0 + covered * width / size);
            mVertices.push_back(y(point.value));
        }
    }
    // Taken before the zeros are appended, so the padding is not counted as vertices.
    const auto count = static_cast<int>(mVertices.size() / 2);
    mVertices.insert(mVertices.end(), 128, 0.0f);
    const float glow = mGlowSize * 0.6f * GetScale();
    const float time = mTimeSeconds + mTimePhase;
    const juce::Colour colour(mFeedbackColour);
    // glOrtho multiplies the current projection, so that matrix is saved here and restored at the
    // end.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glOrtho(0.0, width, 0.0, height, -width, width);
    DeclarativeUI::UseShaderProgram(*context, "common/FeedbackTracer");
    if (juce::OpenGLShaderProgram* program = DeclarativeUI::GetCurrentShaderProgram(*context))
        OpenGLGraphicalUtility::DrawSegmentsWithShader(
            mVertices.data(), count, static_cast<int>(std::max(glow, t)), {width, height},
            [&](juce::OpenGLShaderProgram& shader)
            {
                shader.setUniform("time", time);
                // Kept at 1 pixel or more, so that a very thin line does not vanish.
                shader.setUniform("thickness", std::max(0.8f * t, 1.0f));
                shader.setUniform("glow_size", glow);
                shader.setUniform("white_right", mPretty ? 1 : 0);
                shader.setUniform("curve_gradient_opacity", mPrettyDoubleGradient ? 1 : 0);
                shader.setUniform("fill_with_alpha", mWithAlpha ? 1 : 0);
                shader.setUniform("fill_gradient_opacity", mWithAlphaDoubleGradient ? 1 : 0);
                shader.setUniform("pulse", mPulse ? 1 : 0);
                shader.setUniform("bipolar", mBipolar ? 1 : 0);
                shader.setUniform("color", colour.getFloatRed(), colour.getFloatGreen(),
                                  colour.getFloatBlue(), colour.getFloatAlpha());
            },
            *program);
    DeclarativeUI::UseShaderProgram(*context, "common/Default");
    // glPopMatrix works on the stack of the current mode, so the projection is selected again
    // first. Modelview is left selected.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
