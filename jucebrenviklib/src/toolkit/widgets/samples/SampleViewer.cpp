/*
 * Turns one slot's sample into drawable shapes and paints them as a filled waveform band or a row
 * of rounded bars. A change of zoom, size, slot or colour set goes through MarkDirty to Rebuild,
 * which reduces the sample to column points, lets the subclass's UpdateGeometry turn them into
 * vertices and publishes the result as a new shared Geometry. DrawBackground and
 * RenderOpenGLContent both draw from that object, so they agree on shape and colour. Published
 * geometry is replaced and not edited, with mGeometryLock guarding the swap. Bounds must be set
 * before anything shows, because the draw width gives the column count.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/SampleViewer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Starting values for a running minimum and maximum: the first value compared replaces both. If
// nothing is compared, the minimum stays above the maximum, which
// DiscreteSampleViewer::UpdateGeometry uses to detect an empty bar.
constexpr float kNoMin = std::numeric_limits<float>::max();
constexpr float kNoMax = -std::numeric_limits<float>::max();

// Frames outside the data read as silence, so Interpolate can ask for neighbours before the first
// frame and after the last one.
float SampleAt(const std::vector<float>& data, int64_t index)
{
    return index < 0 || index >= static_cast<int64_t>(data.size()) ? 0.0f : data[static_cast<size_t>(index)];
}

// The 4-point, 5th-order osculating polynomial between p1 (t 0) and p2 (t 1).
float Interpolate(const std::vector<float>& data, int64_t i, float t)
{
    // The curve passes through the frames themselves: t 0 gives p1, and at t 1 the coefficients
    // add up to p2. Its slope at p1 is (p2 - p0) / 2, taken from the frames on both sides, so
    // adjoining segments meet without a kink.
    const float p0 = SampleAt(data, i - 1);
    const float p1 = SampleAt(data, i);
    const float p2 = SampleAt(data, i + 1);
    const float p3 = SampleAt(data, i + 2);
    const float c0 = p1;
    const float c1 = (p2 - p0) / 2.0f;
    const float c2 = (p0 + p2) / 2.0f - p1;
    const float c3 = 4.5f * (p2 - p1) - 1.5f * (p3 - p0);
    const float c4 = 2.5f * (p3 - p0) - 7.5f * (p2 - p1);
    const float c5 = (p0 - p3) + 3.0f * (p2 - p1);
    return ((((c5 * t + c4) * t + c3) * t + c2) * t + c1) * t + c0;
}

// Fills points with exactly count entries. step is the number of frames per column: from 1 up,
// each column takes the minimum and maximum of its own frames; below 1, each column is a single
// interpolated value. The caller must pass a count of at least 1 and a finite, positive step.
void ReduceChannel(const std::vector<float>& data, double zoomStart, double step, int32_t count,
                   std::vector<SamplePoint>& points)
{
    points.resize(static_cast<size_t>(count));
    const auto frames = static_cast<int64_t>(data.size());
    const double begin = zoomStart * static_cast<double>(frames);
    if (step >= 1.0)
    {
        // Positions in double: float stalls past 2^24 frames.
        auto first = std::clamp<int64_t>(static_cast<int64_t>(begin), 0, frames);
        for (int32_t c = 0; c < count; ++c)
        {
            // Each column ends where the next begins, so no frame is skipped or counted twice.
            // With 10 frames, 4 columns and begin 0, step is 2.5 and the ends are 2, 5, 7 and 10.
            // The clamp keeps a window that reaches past the sample inside the data.
            const auto last =
                std::clamp<int64_t>(static_cast<int64_t>(begin + step * (c + 1)), first, frames);
            float low = kNoMin;
            float high = kNoMax;
            for (int64_t k = first; k < last; ++k)
            {
                low = std::min(low, data[static_cast<size_t>(k)]);
                high = std::max(high, data[static_cast<size_t>(k)]);
            }
            // Happens when the window starts before the sample or runs past its end, since
            // clamping then leaves the column empty. Without this the starting values of low and
            // high would reach the geometry as huge coordinates.
            if (first == last)
            {
                // A column with no frame of its own shows its neighbour.
                low = high = c > 0 ? points[static_cast<size_t>(c - 1)].max : SampleAt(data, first);
                if (c > 0)
                    low = points[static_cast<size_t>(c - 1)].min;
            }
            points[static_cast<size_t>(c)] = {static_cast<float>(c), low, high};
            first = last;
        }
        return;
    }
    for (int32_t c = 0; c < count; ++c)
    {
        // With begin 0 and step 0.25, column 6 lies at 1.5, halfway between frames 1 and 2. floor
        // is used instead of a plain cast so that a negative position still gives a fraction from
        // 0 up to 1.
        const double pos = begin + step * c;
        const double floor = std::floor(pos);
        const float v = Interpolate(data, static_cast<int64_t>(floor), static_cast<float>(pos - floor));
        points[static_cast<size_t>(c)] = {static_cast<float>(c), v, v};
    }
}

// The predefined style of node.
const XmlNode* StyleOf(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    // The style is looked up by the element's own attribute, so no fallback style is passed here.
    return DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
}

// "curve-color" and its variants, on the element or its style.
template <typename Viewer>
void ReadCurveColours(Viewer& viewer, const XmlNode* node, DeclarativeUI::SShared& shared)
{
    StateColour colours{juce::Colour(0xFFFFFFFFu), std::nullopt, std::nullopt};
    colours.InitFromXML("curve-color", node, StyleOf(node, shared), shared);
    viewer.SetCurveColours(colours);
}

// count is in vertices, not floats. With height 100, a vertex at y 30 lands at 70 in JUCE's
// downward coordinates.
juce::Path PolygonPath(const float* vertices, size_t count, float height)
{
    juce::Path path;
    for (size_t i = 0; i < count; ++i)
    {
        // The geometry's y runs up from the bottom, as the OpenGL pass draws it.
        const juce::Point<float> point(vertices[i * 2], height - vertices[i * 2 + 1]);
        if (i == 0)
            path.startNewSubPath(point);
        else
            path.lineTo(point);
    }
    path.closeSubPath();
    return path;
}

} // namespace

SamplePoints ReduceSampleToColumns(const SampleBuffer* sample, double zoomStart, double zoomEnd,
                                   int32_t columns)
{
    SamplePoints points;
    if (sample == nullptr || sample->nbChannels == 0 || sample->left.empty() || columns < 1)
        return points;
    const auto frames = static_cast<double>(sample->left.size());
    const double visible = (zoomEnd - zoomStart) * frames;
    // The negated comparison also catches NaN, along with an empty or reversed window, so step is
    // finite and positive below.
    if (!(visible > 0.0) || !std::isfinite(visible))
        return points;
    // For 48000 frames, a window from 0.25 to 0.75 and 600 columns, 24000 frames are visible and
    // step is 40.
    const double step = visible / columns;
    ReduceChannel(sample->left, zoomStart, step, columns, points[0]);
    // The second channel is reduced only if it is as long as the first, since both share one step.
    // Otherwise points[1] stays empty, which the UpdateGeometry methods accept.
    if (sample->nbChannels == 2 && sample->right.size() == sample->left.size())
        ReduceChannel(sample->right, zoomStart, step, columns, points[1]);
    return points;
}

int64_t ReadListenSlot(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute("listen-slot", node, StyleOf(node, shared));
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, "listen-slot");
    // Constants are replaced before the comparison, so a constant may also stand for "all". This
    // test has to come before the numeric read, which handles the remaining values.
    if (shared.ReplaceConstants(ValueOf(attribute)) == "all")
        return -1;
    return XMLUtils::GetAttributeWithMax<int64_t>("listen-slot", node, StyleOf(node, shared),
                                                  shared.GetNumericConstants(),
                                                  std::numeric_limits<int32_t>::max(), "");
}

// mGeometry starts as an empty object, not null, so a render pass before the first rebuild has
// something to read. No geometry is built in this constructor, because UpdateGeometry belongs to
// the subclass, which does not exist yet.
ISampleViewer::ISampleViewer(const std::string& name, MultiSampleMemory* sampleMemory, int64_t slot)
    : SmartComponent(name), mGeometry(std::make_shared<Geometry>())
{
    memory = sampleMemory;
    listenSlot = slot;
    if (memory != nullptr)
        memory->AddListener(this, slot);
    RegisterSignal<void(double, double)>("ZoomChanged", e_void_double_double, &mZoomChanged);
    RegisterSignal<void(double)>("LengthChanged", e_void_double, &mLengthChanged);
    RegisterSignal<void(int)>("SampleLength", e_void_int, &mSampleLength);
    RegisterSignal<void(double, double)>("SampleLengthAndSR", e_void_double_double, &mSampleLengthAndRate);
    RegisterSlot<void(double, double)>("NewZoom", e_void_double_double,
                                       [this](double width, double start) { SetZoom(width, start); });
    RegisterSlot<void(int)>("ListenSlot", e_void_int, [this](int newSlot) { ListenSlot(newSlot); });
    RegisterSlot<void(const std::string&)>(
        "SetCurveColor", e_void_string,
        [this](const std::string& text)
        {
            // Text that is no number gives transparent white.
            char* end = nullptr;
            // Parsed as hexadecimal ARGB, so the alpha digits come first: "FF00FF00" is opaque
            // green, while "00FF00" has alpha 0 and is invisible.
            const unsigned long value = std::strtoul(text.c_str(), &end, 16);
            SetCurveColour(
                juce::Colour(end == text.c_str() ? 0x00FFFFFFu : static_cast<juce::uint32>(value)));
        });
}

ISampleViewer::~ISampleViewer()
{
    // memory is null once OnMemoryDeleted has run, so a viewer that outlives its memory does not
    // call into it. The slot must be the one it was registered with.
    if (memory != nullptr)
        memory->RemoveListener(this, listenSlot);
}

void ISampleViewer::UpdateAfterChildrenLoading()
{
    MarkDirty();
}

void ISampleViewer::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    // Margins come first, then the draw size, then the rebuild, because Rebuild takes its column
    // count from mDrawWidth and the subclasses read the other values.
    GetMargins(mMarginX, mMarginY, width, height);
    mDrawWidth = width - 2.0f * mMarginX;
    mDrawHeight = height - 2.0f * mMarginY;
    MarkDirty();
}

void ISampleViewer::GetMargins(float& marginX, float& marginY, float, float)
{
    marginX = 0.0f;
    marginY = 0.0f;
}

void ISampleViewer::MarkDirty()
{
    // Built here: the OpenGL pass may draw without a paint in between.
    mDirty = true;
    // The flag is set before this call and cleared at the end of Rebuild. If Rebuild throws, it
    // stays set and GetGeometry tries again.
    Rebuild();
    repaint();
    TriggerOpenGLRepaint();
}

// The width comes before the start, the same order "ZoomChanged" uses: SetZoom(0.25, 0.5) shows
// 0.5 to 0.75. Non-finite input leaves the old window in place. No signal is sent from here.
void ISampleViewer::SetZoom(double width, double start)
{
    if (!std::isfinite(width) || !std::isfinite(start))
        return;
    mZoomStart = start;
    mZoomEnd = start + width;
    MarkDirty();
}

void ISampleViewer::SetCurveColour(juce::Colour colour)
{
    // Only the normal colour changes; any hover and disabled variants stay as they were.
    mCurveColours.normal = colour;
    MarkDirty();
}

void ISampleViewer::SetCurveColours(const JuceBrenvikLib::StateColour& colours)
{
    mCurveColours = colours;
    MarkDirty();
}

juce::Colour ISampleViewer::GetResolvedCurveColour() const
{
    return mCurveColours.Current(isEnabled(), isMouseOver());
}

// Recolours the existing shapes without reducing the sample again, so hovering over a long sample
// costs only a copy of its vertices. Nothing is redrawn if the colour stays the same. The lock is
// released before the repaint requests.
void ISampleViewer::UpdateDrawnColour(bool hovered)
{
    const juce::Colour colour = mCurveColours.Current(isEnabled(), hovered);
    {
        const std::lock_guard<std::mutex> lock(mGeometryLock);
        if (mGeometry == nullptr || mGeometry->colour == colour)
            return;
        // The render thread may hold the old one: it is replaced, not changed.
        auto geometry = std::make_shared<Geometry>(*mGeometry);
        geometry->colour = colour;
        mGeometry = std::move(geometry);
    }
    repaint();
    TriggerOpenGLRepaint();
}

void ISampleViewer::mouseEnter(const juce::MouseEvent& e)
{
    // Code run by the base handler may delete this component. The safe pointer then turns null,
    // and the check keeps the next call from touching freed memory. mouseExit and
    // enablementChanged do the same.
    const juce::Component::SafePointer<ISampleViewer> self(this);
    SmartComponent::mouseEnter(e);
    if (self != nullptr)
        UpdateDrawnColour(true);
}

void ISampleViewer::mouseExit(const juce::MouseEvent& e)
{
    const juce::Component::SafePointer<ISampleViewer> self(this);
    SmartComponent::mouseExit(e);
    if (self != nullptr)
        UpdateDrawnColour(false);
}

void ISampleViewer::enablementChanged()
{
    const juce::Component::SafePointer<ISampleViewer> self(this);
    SmartComponent::enablementChanged();
    if (self != nullptr)
        UpdateDrawnColour(isMouseOver());
}

void ISampleViewer::ListenSlot(int64_t slot)
{
    if (memory == nullptr)
        return;
    // The old slot is needed to unregister, so this must run before listenSlot is overwritten.
    // Without a memory the method returns early and the requested slot is not kept.
    memory->RemoveListener(this, listenSlot);
    listenSlot = slot;
    memory->AddListener(this, slot);
    OnSampleChanged(slot);
}

void ISampleViewer::OnSampleChanged(int64_t)
{
    // A new sample starts fully visible. The window is reset before the rebuild and the signals,
    // so receivers that query the viewer find the new state. The slot argument is ignored in
    // favour of listenSlot.
    mZoomStart = 0.0;
    mZoomEnd = 1.0;
    MarkDirty();
    mZoomChanged(1.0, 0.0);
    const SampleBuffer* sample = memory != nullptr ? memory->GetSample(listenSlot) : nullptr;
    if (sample != nullptr && sample->nbChannels != 0)
    {
        // The length is in seconds: 22050 frames at a rate of 44100 give 0.5. The frame count is
        // then capped for the signal that carries an int, while "SampleLengthAndSR" sends it
        // uncapped as a double.
        mLengthChanged(static_cast<double>(static_cast<float>(sample->nbFrames) / sample->sampleRate));
        mSampleLength(static_cast<int>(std::min<int64_t>(sample->nbFrames, std::numeric_limits<int>::max())));
        mSampleLengthAndRate(static_cast<double>(sample->nbFrames), static_cast<double>(sample->sampleRate));
    }
    else
    {
        mSampleLength(0);
        // The rate is 1 and not 0, so a receiver that divides length by rate gets 0 instead of
        // NaN.
        mSampleLengthAndRate(0.0, 1.0);
    }
}

void ISampleViewer::OnMemoryDeleted()
{
    // Cleared before MarkDirty, so the rebuild sees no sample and publishes empty geometry.
    memory = nullptr;
    MarkDirty();
}

// Does the slow work on local objects and takes the lock only to swap the pointer, so the render
// thread does not wait for a reduction. Before the first layout the draw width is 0, which gives
// no points.
void ISampleViewer::Rebuild()
{
    const SampleBuffer* sample = memory != nullptr ? memory->GetSample(listenSlot) : nullptr;
    // The cast drops a fractional pixel: a draw width of 199.6 gives 199 columns.
    mPoints = ReduceSampleToColumns(sample, mZoomStart, mZoomEnd, static_cast<int32_t>(mDrawWidth));
    auto geometry = std::make_shared<Geometry>();
    UpdateGeometry(mPoints, *geometry);
    geometry->colour = GetResolvedCurveColour();
    const std::lock_guard<std::mutex> lock(mGeometryLock);
    mGeometry = std::move(geometry);
    mDirty = false;
}

// For the message thread only, since it may rebuild. It reads the pointer without the lock because
// that same thread does the writing; the render thread takes its own copy under the lock instead.
std::shared_ptr<const ISampleViewer::Geometry> ISampleViewer::GetGeometry()
{
    if (mDirty)
        Rebuild();
    return mGeometry;
}

void ISampleViewer::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    std::shared_ptr<const Geometry> geometry = GetGeometry();
    // With an OpenGL context the render thread draws the sample.
    const DeclarativeUI::RenderContext* context = GetRenderContext();
    if (context != nullptr && context->openGL != nullptr)
        return;
    const auto height = static_cast<float>(getHeight());
    g.setColour(geometry->colour);
    for (const std::vector<float>& polygon : geometry->polygons)
        g.fillPath(PolygonPath(polygon.data(), polygon.size() / 2, height));
    const std::vector<float>& triangles = geometry->triangles;
    juce::Path bars;
    // Even-odd filling makes areas covered twice cancel out, which matches the inversion fill of
    // the OpenGL pass.
    bars.setUsingNonZeroWinding(false);
    // Three vertices of two floats make one triangle, hence steps of 6. An incomplete triangle at
    // the end would be ignored.
    for (size_t i = 0; i + 6 <= triangles.size(); i += 6)
        bars.addPath(PolygonPath(triangles.data() + i, 3, height));
    g.fillPath(bars);
}

void ISampleViewer::RenderOpenGLContent()
{
    using namespace juce::gl;
    std::shared_ptr<const Geometry> geometry;
    {
        const std::lock_guard<std::mutex> lock(mGeometryLock);
        // The copied pointer keeps this geometry alive while it is drawn, even if the message
        // thread publishes a new one meanwhile. The lock is not held during drawing.
        geometry = mGeometry;
    }
    try
    {
        const auto width = static_cast<float>(getWidth());
        const auto height = static_cast<float>(getHeight());
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        // The bottom is 0 and the top is height, so the vertices are used as stored, without the
        // flip that PolygonPath makes.
        glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
        const auto cover = [&] {
            OpenGLGraphicalUtility::FillRectangle({0.0f, 0.0f, width, height}, geometry->colour.getARGB());
        };
        // The outline is usually concave, so its triangle fan also covers ground outside the
        // shape. Inversion cancels whatever is covered an even number of times and leaves just the
        // inside. The bars below are already separate triangles and need no fan.
        for (const std::vector<float>& polygon : geometry->polygons)
            if (!polygon.empty())
                OpenGLGraphicalUtility::FillPolygonWithStencil(
                    polygon.data(), static_cast<int>(polygon.size() / 2), 0, 8, cover, GL_TRIANGLE_FAN);
        if (!geometry->triangles.empty())
            OpenGLGraphicalUtility::FillPolygonWithStencil(geometry->triangles.data(),
                                                           static_cast<int>(geometry->triangles.size() / 2),
                                                           0, 8, cover, GL_TRIANGLES);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
    }
    catch (const std::exception& error)
    {
        // Logged and swallowed here, so a drawing error does not travel up into the code that runs
        // the render pass.
        BRENVIK_LOG("gui", kLogError, getName().toStdString(), ": ", error.what());
    }
}

SampleViewer* SampleViewer::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    // Held by a unique_ptr until the colours are read, so an exception on the way frees the
    // viewer. The caller takes ownership of the returned pointer.
    auto viewer =
        std::make_unique<SampleViewer>(name, FindSampleMemory(node, shared), ReadListenSlot(node, shared));
    ReadCurveColours(*viewer, node, shared);
    return viewer.release();
}

void SampleViewer::GetMargins(float& marginX, float& marginY, float, float height)
{
    marginX = 0.0f;
    // Leaves 5% free above and below. At height 200 the draw height is 180, so a value of 1 is
    // drawn at y 190.
    marginY = height * 0.05f;
}

std::vector<float> SampleViewer::MakeOutline(const std::vector<SamplePoint>& points, float marginX,
                                             float drawHeight, float height, float scale)
{
    const size_t n = points.size();
    // Two vertices per point, two floats each. Point i puts its top at vertex i and its bottom at
    // vertex 2n - 1 - i, so with 3 points the last one fills vertices 2 and 3 and the outline
    // turns back without crossing itself.
    std::vector<float> vertices(4 * n);
    const float half = drawHeight * 0.5f;
    const float centre = height * 0.5f;
    for (size_t i = 0; i < n; ++i)
    {
        const float top = points[i].max * half + centre;
        const float bottom = points[i].min * half + centre;
        // Thickness is added downwards from the top. Silence at height 100 and scale 1 has its top
        // at 50 and its lower edge at 46, so a flat line remains visible.
        const float low = std::min(bottom, top - 4.0f * scale);
        const float x = marginX + points[i].x;
        vertices[2 * i] = x;
        vertices[2 * i + 1] = top;
        vertices[2 * (2 * n - 1 - i)] = x;
        vertices[2 * (2 * n - 1 - i) + 1] = low;
    }
    return vertices;
}

void SampleViewer::UpdateGeometry(const SamplePoints& points, Geometry& geometry)
{
    // Each channel becomes its own polygon around the same centre line. Joined into one, the areas
    // where they overlap would cancel out in the inversion fill.
    for (const std::vector<SamplePoint>& channel : points)
        if (!channel.empty())
            geometry.polygons.push_back(
                MakeOutline(channel, mMarginX, mDrawHeight, static_cast<float>(getHeight()), GetScale()));
}

// mTemplate stays empty until UpdateChildrenBounds runs, and UpdateGeometry draws nothing before
// that.
DiscreteSampleViewer::DiscreteSampleViewer(const std::string& name, MultiSampleMemory* sampleMemory,
                                           int64_t slot, float barWidth, float barPadding)
    : ISampleViewer(name, sampleMemory, slot), mBarWidth(barWidth), mBarPadding(barPadding)
{
}

// The size checks are written as negations so that NaN fails them too. They apply to the unscaled
// values; UpdateGeometry tests the scaled pitch again.
DiscreteSampleViewer* DiscreteSampleViewer::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const XmlNode* style = StyleOf(node, shared);
    const auto& constants = shared.GetNumericConstants();
    constexpr float kMax = std::numeric_limits<float>::max();
    const float width =
        XMLUtils::GetOptionalAttributeWithMax<float>("bar-width", node, style, 6.0f, constants, kMax);
    const float padding =
        XMLUtils::GetOptionalAttributeWithMax<float>("bar-padding", node, style, 4.0f, constants, kMax);
    // The pitch divides the width into bars: below a pixel their count
    // would have no bound.
    if (!(width >= 0.0f) || !(width + padding >= 1.0f))
        BRENVIK_THROW(name + ": bar-width must be 0 or more and bar-width + bar-padding 1 or more");
    auto viewer = std::make_unique<DiscreteSampleViewer>(name, FindSampleMemory(node, shared),
                                                         ReadListenSlot(node, shared), width, padding);
    ReadCurveColours(*viewer, node, shared);
    return viewer.release();
}

std::vector<float> DiscreteSampleViewer::MakeBarTemplate(float w, float r)
{
    const float h = w * 0.5f;
    // A radius above half the width would make the corner arcs cross, so a larger corner size ends
    // in round caps.
    r = std::min(r, h - std::numeric_limits<float>::epsilon());
    // n is the number of arc steps per corner and grows with the radius. For w 6 and r 2 it is 2:
    // three vertices per corner, 45 degrees apart, 12 in all. With no radius each corner is a
    // single vertex.
    const int n = r <= 0.0f ? 0 : static_cast<int>(std::ceil(r * 0.5f)) + 1;
    std::vector<float> vertices;
    vertices.reserve(static_cast<size_t>(8 * (n + 1)));
    const float step = n == 0 ? 0.0f : juce::MathConstants<float>::halfPi / static_cast<float>(n);
    // Centre and starting angle of each corner, counter-clockwise from the
    // top left.
    const struct
    {
        float cx;
        float cy;
        float angle;
    } corners[] = {
        {r, h - r, juce::MathConstants<float>::halfPi},
        {r, r - h, juce::MathConstants<float>::pi},
        {w - r, r - h, 1.5f * juce::MathConstants<float>::pi},
        {w - r, h - r, 0.0f},
    };
    const float radius = std::max(r, 0.0f);
    for (const auto& corner : corners)
    {
        for (int k = 0; k <= n; ++k)
        {
            const float angle = corner.angle + step * static_cast<float>(k);
            vertices.push_back(corner.cx + radius * std::cos(angle));
            vertices.push_back(corner.cy + radius * std::sin(angle));
        }
    }
    return vertices;
}

void DiscreteSampleViewer::UpdateChildrenBounds()
{
    // Must come before the base call, which ends in a rebuild that reads mTemplate.
    mTemplate = MakeBarTemplate(mBarWidth * GetScale(), GetCurrentDrawable().GetCornerSize());
    ISampleViewer::UpdateChildrenBounds();
}

void DiscreteSampleViewer::UpdateGeometry(const SamplePoints& points, Geometry& geometry)
{
    const float scale = GetScale();
    const float w = mBarWidth * scale;
    const float p = mBarPadding * scale;
    const float pitch = w + p;
    const size_t n = points[0].size();
    const size_t templateSize = mTemplate.size() / 2;
    if (n == 0 || templateSize == 0 || !(pitch > 0.0f))
        return;
    // The last bar needs no padding after it, so one padding is added to the width. With width 6
    // and padding 4, 96 columns hold (96 + 4) / 10 = 10 bars, the last from 90 to 96.
    const auto bars = static_cast<size_t>((static_cast<float>(n) + p) / pitch);
    // Keeps w/2 free at each end for the caps. With draw height 100 and w 6 the amplitude is 47,
    // so a value of 1 plus a cap of 3 reaches exactly 50 above the centre.
    const float amplitude = (mDrawHeight - w) * 0.5f;
    const auto height = static_cast<float>(getHeight());
    std::vector<float>& triangles = geometry.triangles;
    triangles.reserve(bars * templateSize * 6);
    // Left edges are summed, as the bars are laid one after the other.
    float left = 0.0f;
    for (size_t b = 0; b < bars; ++b, left += pitch)
    {
        // The range spans the padding as well as the bar, so a peak between two bars still counts.
        // At a pitch of 7.5 the first bar covers columns 0 to 6 and the second 7 to 14.
        const auto first = static_cast<size_t>(left);
        const size_t last = std::min(static_cast<size_t>(left + pitch), n);
        float low = kNoMin;
        float high = kNoMax;
        // Both channels feed one bar, which spans their joint range. The size check in the inner
        // loop skips a channel without points.
        for (const std::vector<SamplePoint>& channel : points)
        {
            for (size_t c = first; c < last && c < channel.size(); ++c)
            {
                low = std::min(low, channel[c].min);
                high = std::max(high, channel[c].max);
            }
        }
        // No column fell into this bar, which can happen when scaling brings the pitch below 1. It
        // is drawn flat on the centre line.
        if (low > high)
            low = high = 0.0f;
        const float yMin = low * amplitude;
        const float yMax = high * amplitude;
        const float centreY = (height + yMin + yMax) * 0.5f;
        const float extent = (yMax - yMin) * 0.5f;
        const float x0 = left + mMarginX;
        const float centreX = x0 + w / 2.0f;
        for (size_t j = 0; j < templateSize; ++j)
        {
            // Each triangle joins the bar's centre to the previous and the current template
            // vertex. The first one pairs with the last vertex, which closes the outline.
            const size_t k = j == 0 ? templateSize - 1 : j - 1;
            const auto vertex = [&](size_t index)
            {
                const float ty = mTemplate[index * 2 + 1];
                triangles.push_back(mTemplate[index * 2] + x0);
                // Upper vertices move up by extent and lower ones down, so only the straight sides
                // grow and the caps keep their shape. For values 0 to 0.5 at height 100 and
                // amplitude 47, centreY is 61.75 and extent 11.75, so a cap of 3 ends at 76.5.
                triangles.push_back(ty + centreY + (ty >= 0.0f ? extent : -extent));
            };
            triangles.push_back(centreX);
            triangles.push_back(centreY);
            vertex(k);
            vertex(j);
        }
    }
}

} // namespace Brenvik::JuceBrenvikLib
