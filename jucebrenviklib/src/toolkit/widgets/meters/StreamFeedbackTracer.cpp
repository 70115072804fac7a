/*
 * Draws scrolling traces of audio and value streams, each backed by a history covering the seconds
 * shown. ParamChanged resolves a parameter's handle to a source buffer, the timer moves whole
 * columns of new values from the sources into the histories, and RenderOpenGLContent turns those
 * columns into vertices and draws them. mColumnsToRedraw carries the number of stale columns from
 * the update to the renderer, and mMutex guards the histories and geometry they exchange. That
 * mutex is not recursive: ResetHistories must be called without it, while UpdateVertices relies on
 * its caller holding it.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/StreamFeedbackTracer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <boost/circular_buffer.hpp>
#include <juce_opengl/juce_opengl.h>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/graphics/OpenGLGraphicalUtility.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Oscilloscope.h"

namespace Brenvik::JuceBrenvikLib
{

using namespace juce::gl;

// State of one trace: its settings, its past values and the vertex arrays built from them. It is
// defined here rather than in the header, so code that destroys a Stream has to live in this file.
struct StreamFeedbackTracer::Stream
{
    bool audio = false;
    uint32_t paramId = IViewControlled::kNoParamId;
    // Null until ResetHistories has run with a usable rate; every reader checks for that. Once
    // allocated it is kept full, so index 0 is the oldest value shown and the last index the
    // newest.
    std::unique_ptr<boost::circular_buffer<float>> history;
    // Weak, so the tracer does not keep a buffer alive after its producer has gone; timerCallback
    // falls back to the idle pace when one expires.
    std::weak_ptr<AudioHistoryBuffer> source;
    bool shown = true;
    uint32_t colour = 0;
    // Zero alpha means no outline is built or drawn around an audio band.
    uint32_t lineColour = 0x00FFFFFFu;
    float lineThickness = 2.0f;
    float defaultValue = 0.0f;
    bool invert = false;
    bool mirror = false;
    bool plain = false;
    bool gradient = false;
    float gradientAlpha = 0.7f;
    // Picks the value that stands for a column of a value stream: 0 is the middle of its extremes,
    // 1 the minimum, 2 the maximum.
    int valueType = 0;
    // One point a column for a value stream. An audio stream has two: the upper edge from left to
    // right, then the lower edge from right to left, so the points run round the band as a
    // polygon.
    OpenGLGraphicalUtility::Polyline columns;
    // Flat x, y pairs. For audio this is the closed polygon to fill; for a value stream it is the
    // triangle strip of the thick line.
    std::vector<float> band;
    std::vector<float> gradientPolygon;
    std::vector<float> outline;
};

namespace
{

// Unpacks 0xAARRGGBB into the current OpenGL colour, so 0xFFFF0000 becomes red 1, green 0, blue 0,
// alpha 1.
void SetTracerColour(uint32_t argb)
{
    glColor4f(static_cast<float>((argb >> 16) & 0xFF) / 255.0f,
              static_cast<float>((argb >> 8) & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f,
              static_cast<float>(argb >> 24) / 255.0f);
}

// Scales the alpha the colour already has instead of replacing it: 0xFF faded by 0.4 gives 0x66,
// and a translucent colour stays proportionally fainter.
uint32_t Faded(uint32_t argb, float k)
{
    return juce::Colour(argb).withMultipliedAlpha(k).getARGB();
}

std::vector<float> Flatten(const OpenGLGraphicalUtility::Polyline& points)
{
    std::vector<float> flat;
    flat.reserve(points.size() * 2);
    for (const juce::Point<float>& p : points)
    {
        flat.push_back(p.x);
        flat.push_back(p.y);
    }
    return flat;
}

// Expects tightly packed x, y pairs, hence the halved vertex count. The array is read from client
// memory during the draw call, so it must stay unchanged until glDrawArrays returns.
void DrawStrip(const std::vector<float>& vertices, uint32_t colour)
{
    SetTracerColour(colour);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(vertices.size() / 2));
    glDisableClientState(GL_VERTEX_ARRAY);
}

// A quad strip over the widget whose corners take the colours given bottom
// to top, left then right.
void FillStrip(float width, const std::vector<std::pair<float, std::pair<uint32_t, uint32_t>>>& rows)
{
    glBegin(GL_QUAD_STRIP);
    for (const auto& [y, colours] : rows)
    {
        SetTracerColour(colours.first);
        glVertex2f(0.0f, y);
        SetTracerColour(colours.second);
        glVertex2f(width, y);
    }
    glEnd();
}

} // namespace

// The parameter ids must list the audio streams first and the value streams after them, because a
// stream's kind follows from its index alone. Throws if a stream has no controller or its
// parameter does not carry data.
StreamFeedbackTracer::StreamFeedbackTracer(const std::string& name,
                                           DeclarativeUI::IParameterControllerGenerator* generator,
                                           const std::vector<uint32_t>& paramIds, float secondsShown,
                                           size_t audioCount, size_t valueCount)
    : SmartComponent(name), IViewControlledWithParamList(generator, paramIds, this),
      mSecondsShown(secondsShown), mAudioCount(audioCount), mValueCount(valueCount)
{
    mRenderedWithOpenGL = true;
    for (size_t i = 0; i < audioCount + valueCount && i < paramIds.size(); ++i)
    {
        auto stream = std::make_unique<Stream>();
        stream->audio = i < audioCount;
        stream->paramId = paramIds[i];
        stream->colour = stream->audio ? 0xFFFFE4C4u : 0xFFFF0000u;
        IParameterController* controller = FindControllerAt(i);
        if (controller == nullptr || !controller->IsDataParam())
            BRENVIK_THROW(
                "StreamFeedbackTracer : " +
                (controller != nullptr ? controller->GetName() : std::string("stream ") + std::to_string(i)) +
                " param must be a stream data.");
        mStreams.push_back(std::move(stream));
    }
    RegisterSlot("ClearDisplayBuffers", e_void_void,
                 std::function<void()>([this] { ClearDisplayBuffers(); }));
    RegisterSlot("ShowStream", e_void_int_int,
                 std::function<void(int, int)>([this](int index, int shown) { ShowStream(index, shown); }));
}

StreamFeedbackTracer::~StreamFeedbackTracer()
{
    // Stops the callbacks before the members they use are destroyed.
    stopTimer();
}

// Builds a tracer from its XML node and hands ownership to the caller through the raw pointer.
// Throws on a missing stream, a bad duration or a stream without a parameter.
StreamFeedbackTracer* StreamFeedbackTracer::Create(const XmlNode* node, const std::string& name,
                                                   DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const WidgetAttributeReader read(node, shared);
    const float seconds = read.Number("nb-seconds-shown", 3.0f);
    const auto audio = static_cast<size_t>(read.Integer("nb-audio-streams", 0, 64));
    const auto values = static_cast<size_t>(read.Integer("nb-val-streams", 0, 64));
    if (audio + values == 0)
        BRENVIK_THROW(name + ": You must specify at least one stream");
    // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
    if (!(seconds > 0.0f && seconds <= 600.0f))
        BRENVIK_THROW(name + ": nb-seconds-shown must be above 0 and at most 600");
    // Audio names go first to match the order the constructor expects. With one audio and two
    // value streams the names are AudioStream0, ValStream0 and ValStream1.
    std::vector<std::string> names;
    for (size_t i = 0; i < audio; ++i)
        names.push_back("AudioStream" + std::to_string(i));
    for (size_t i = 0; i < values; ++i)
        names.push_back("ValStream" + std::to_string(i));
    const std::vector<uint32_t> ids =
        GetParamIdsFromNames(nullptr, names.size(), names, parameters.ids, parameters.names);
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] == IViewControlled::kNoParamId)
            BRENVIK_THROW(name + ": no parameter for " + names[i]);
    auto tracer =
        std::make_unique<StreamFeedbackTracer>(name, shared.mGenerator, ids, seconds, audio, values);
    // Reading attributes can throw, so the tracer stays in its unique_ptr until this has
    // succeeded.
    tracer->ReadAttributes(node, shared);
    return tracer.release();
}

void StreamFeedbackTracer::ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    mBipolar = read.Number("bipolar", 0.0f) != 0.0f;
    const float padding = read.Number("y-relative-padding", 0.05f);
    // Padding is taken from both the top and the bottom, so a value of 0.5 would leave no height
    // for the traces. The negated form also catches NaN.
    if (!(padding >= 0.0f && padding < 0.5f))
        BRENVIK_THROW(std::string("StreamFeedbackTracer: ") + "y-relative-padding" +
                      " attribute's value must be 0 <= x < 0.5, but is " + std::to_string(padding));
    mRelativePadding = padding;
    // Each kind is numbered on its own, so attribute prefixes restart at 0 for the value streams,
    // in step with the names made in Create.
    size_t audio = 0;
    size_t value = 0;
    for (const std::unique_ptr<Stream>& stream : mStreams)
    {
        const std::string prefix =
            stream->audio ? "AudioStream" + std::to_string(audio++) : "ValStream" + std::to_string(value++);
        const auto name = [&](const char* suffix) { return prefix + suffix; };
        stream->colour = read.Colour(name("-color").c_str(), juce::Colour(stream->colour)).getARGB();
        stream->defaultValue = read.Number(name("-default").c_str(), 0.0f);
        stream->invert = read.Flag(name("-invert").c_str(), false);
        stream->lineThickness = read.Number(name("-line-thickness").c_str(), 2.0f);
        stream->mirror = read.Flag(name("-mirror").c_str(), false);
        if (stream->audio)
        {
            stream->plain = read.Flag(name("-plain").c_str(), false);
            stream->lineColour =
                read.Colour(name("-line-color").c_str(), juce::Colour(0x00FFFFFFu)).getARGB();
            // The settings below belong to value streams; an audio stream keeps its defaults for
            // them, so its gradient flag stays false.
            continue;
        }
        stream->gradient = read.Flag(name("-gradient").c_str(), false);
        stream->gradientAlpha = read.Number(name("-gradient-alpha").c_str(), 0.7f);
        if (read.Find(name("-value-computing-type").c_str()) != nullptr)
        {
            const std::string type = read.Text(name("-value-computing-type").c_str(), "");
            const char* const types[] = {"middle", "min", "max"};
            const auto found = std::find(std::begin(types), std::end(types), type);
            if (found == std::end(types))
                BRENVIK_THROW("StreamFeedbackTracer: Attribute " + name("-value-computing-type") +
                              " - value '" + type + "' not expected.");
            // The position in the list is the stored code, so the order of the names must agree
            // with the tests on valueType in UpdateVertices.
            stream->valueType = static_cast<int>(found - std::begin(types));
        }
    }
    mGridLineColour = read.Colour("grid-lines-color", juce::Colour(0xFFFFE4C4u)).getARGB();
    mGridLineThickness = read.Number("grid-lines-thickness", 1.0f);
    for (const auto& [attribute, lines] :
         {std::pair{"x-grid-lines", &mXGridLines}, {"y-grid-lines", &mYGridLines}})
    {
        lines->clear();
        const std::string list = read.Text(attribute, "");
        size_t start = 0;
        while (start <= list.size() && !list.empty())
        {
            // find gives npos for the last item, which min turns into the list's end. For "0.5,1"
            // the items end at 3 and 5, and start then becomes 6, past the size of 5, which ends
            // the loop.
            const size_t end = std::min(list.find(',', start), list.size());
            const std::string item = list.substr(start, end - start);
            float v = 0.0f;
            try
            {
                // An item may be an expression using the shared numeric constants, not just a
                // literal. A failure is rethrown with the item and attribute named.
                v = static_cast<float>(ArithmeticExpression::Evaluate(item, shared.GetNumericConstants()));
            }
            catch (const std::exception&)
            {
                BRENVIK_THROW("Cannot convert " + item + " to float in attribute " + attribute);
            }
            lines->push_back(v);
            start = end + 1;
        }
    }
}

size_t StreamFeedbackTracer::GetStreamCount() const
{
    return mStreams.size();
}

bool StreamFeedbackTracer::IsStreamShown(size_t stream) const
{
    return stream < mStreams.size() && mStreams[stream]->shown;
}

// Returns a copy, oldest value first, so the caller can use it after the lock is released. It is
// empty before the history exists, and an index out of range throws.
std::vector<float> StreamFeedbackTracer::GetHistory(size_t stream)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    const Stream& s = *mStreams.at(stream);
    return s.history != nullptr ? std::vector<float>(s.history->begin(), s.history->end())
                                : std::vector<float>();
}

std::vector<juce::Point<float>> StreamFeedbackTracer::GetColumnPoints(size_t stream)
{
    const std::lock_guard<std::mutex> lock(mMutex);
    return mStreams.at(stream)->columns;
}

// Runs ParamChanged once for each parameter to pick up handles that are already set, then starts
// the timer at the idle pace.
void StreamFeedbackTracer::UpdateAfterChildrenLoading()
{
    for (const uint32_t id : GetParamIds())
        ParamChanged(id);
    startTimer(kIdleTickMs);
}

// The parameter's data begins with a 64-bit handle that AudioHistoryStreams maps to a buffer. If
// the data is missing or too short, or the handle is unknown, the stream keeps the source it had.
void StreamFeedbackTracer::ParamChanged(uint32_t paramId)
{
    for (size_t i = 0; i < mStreams.size(); ++i)
    {
        if (mStreams[i]->paramId != paramId)
            continue;
        IParameterController* controller = FindControllerAt(i);
        if (controller == nullptr)
            return;
        const auto [data, size] = controller->GetData();
        uint64_t handle = 0;
        if (data == nullptr || size < sizeof(handle))
            return;
        // Copied bytewise because the data pointer need not be aligned for a 64-bit read.
        std::memcpy(&handle, data, sizeof(handle));
        const std::shared_ptr<AudioHistoryBuffer> source = AudioHistoryStreams::Find(handle);
        if (source == nullptr)
            return;
        mStreams[i]->source = source;
        // All streams share one rate, so a source with a different rate restarts every history,
        // not just its own.
        if (source->GetRate() != mRate)
            ResetHistories(source->GetRate());
        return;
    }
}

// Replaces every history with one filled with the stream's default value, and marks the whole
// width stale. A zero, negative, NaN or infinite rate leaves everything as it was.
void StreamFeedbackTracer::ResetHistories(float rate)
{
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    const std::lock_guard<std::mutex> lock(mMutex);
    mRate = rate;
    // At most ten minutes at 192 kHz.
    const auto capacity = static_cast<size_t>(std::min(mSecondsShown * rate, 600.0f * 192000.0f));
    for (const std::unique_ptr<Stream>& stream : mStreams)
        stream->history =
            std::make_unique<boost::circular_buffer<float>>(capacity, capacity, stream->defaultValue);
    mColumnsToRedraw = static_cast<size_t>(std::max(getWidth(), 0));
}

// Picks the next interval from the current state: the fed pace when every source is alive and the
// widget shows, otherwise the idle pace. The timer is restarted after the work, so a slow update
// delays the next tick instead of crowding it.
void StreamFeedbackTracer::timerCallback()
{
    stopTimer();
    const bool fed = std::all_of(mStreams.begin(), mStreams.end(),
                                 [](const std::unique_ptr<Stream>& s) { return !s->source.expired(); });
    if (fed && isShowing())
    {
        UpdateFromStreams();
        TriggerOpenGLRepaint();
        startTimer(kFedTickMs);
        return;
    }
    startTimer(kIdleTickMs);
}

// Moves the same number of values from every source into its history, in whole columns. Does
// nothing unless all the sources and histories exist and the widget has a width.
void StreamFeedbackTracer::UpdateFromStreams()
{
    std::vector<std::shared_ptr<AudioHistoryBuffer>> sources;
    for (const std::unique_ptr<Stream>& stream : mStreams)
    {
        // Holding shared pointers keeps the sources alive to the end of the call, even if their
        // producers let go meanwhile.
        sources.push_back(stream->source.lock());
        if (sources.back() == nullptr || stream->history == nullptr)
            return;
    }
    const auto width = static_cast<size_t>(std::max(getWidth(), 0));
    if (width == 0)
        return;
    const std::lock_guard<std::mutex> lock(mMutex);
    // Set when the widget comes back into view: values that piled up while it was hidden are
    // dropped before anything is counted.
    if (mDiscardPending)
    {
        for (const auto& source : sources)
            source->Discard();
        mDiscardPending = false;
    }
    // The slowest source sets the amount for all, which keeps the streams aligned in time.
    uint64_t available = std::numeric_limits<uint64_t>::max();
    for (const auto& source : sources)
        available = std::min(available, source->Available());
    // A history shorter than the widget takes one value a column.
    const auto column = std::max<size_t>(
        1, static_cast<size_t>(static_cast<float>(static_cast<size_t>(mSecondsShown * mRate)) /
                               static_cast<float>(width)));
    const uint64_t columns = available / column;
    const uint64_t take = columns * column;
    for (size_t i = 0; i < mStreams.size(); ++i)
    {
        Stream& stream = *mStreams[i];
        // Must be emptied even when nothing is taken, since the read is then skipped and the
        // values of an earlier pass would be pushed again.
        mScratch.clear();
        if (take > 0)
            sources[i]->Read(mScratch, take);
        // Inversion mirrors within 0 to 1, so 0.25 is stored as 0.75.
        for (float v : mScratch)
            stream.history->push_back(stream.invert ? 1.0f - v : v);
    }
    // Added to what is still pending, because several updates may come before one frame. The cap
    // at the width means a full rebuild.
    mColumnsToRedraw = static_cast<size_t>(std::min<uint64_t>(mColumnsToRedraw + columns, width));
}

// Overwrites the values in place, so each history keeps its length and the trace becomes a flat
// line at its default. The sources are left alone and new values keep arriving.
void StreamFeedbackTracer::ClearDisplayBuffers()
{
    const std::lock_guard<std::mutex> lock(mMutex);
    for (const std::unique_ptr<Stream>& stream : mStreams)
        if (stream->history != nullptr)
            std::fill(stream->history->begin(), stream->history->end(), stream->defaultValue);
    mColumnsToRedraw = static_cast<size_t>(std::max(getWidth(), 0));
}

// An index outside the list is ignored. Hiding a stream affects drawing alone; its history goes on
// filling, so it reappears up to date.
void StreamFeedbackTracer::ShowStream(int index, int shown)
{
    if (index >= 0 && static_cast<size_t>(index) < mStreams.size())
        mStreams[static_cast<size_t>(index)]->shown = static_cast<uint8_t>(shown) != 0;
}

void StreamFeedbackTracer::ShowingChanged(bool showing)
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mColumnsToRedraw = static_cast<size_t>(std::max(getWidth(), 0));
    }
    // Applies when a hidden widget is about to show. The old history would join values from before
    // and after the gap, so it restarts from the defaults and the backlog is marked for
    // discarding.
    if (showing && !isShowing())
    {
        ResetHistories(mRate);
        const std::lock_guard<std::mutex> lock(mMutex);
        mDiscardPending = true;
    }
    SmartComponent::ShowingChanged(showing);
}

// Derives the vertical scale and resizes the point lists for the new width. At a height of 200 and
// a relative padding of 0.05, the padding is 10 and the usable height 180.
void StreamFeedbackTracer::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    const std::lock_guard<std::mutex> lock(mMutex);
    const auto width = static_cast<size_t>(std::max(getWidth(), 0));
    mPadding = mRelativePadding * static_cast<float>(getHeight());
    mUsableHeight = static_cast<float>(getHeight()) - 2.0f * mPadding;
    mColumnsToRedraw = width;
    for (const std::unique_ptr<Stream>& stream : mStreams)
    {
        // UpdateVertices skips a stream whose point count does not match the width. The zeroed
        // points are placeholders, which is why every column is marked stale as well.
        stream->columns.assign(stream->audio ? 2 * width : width, {0.0f, 0.0f});
        stream->band.reserve(2 * (stream->columns.size() + 1));
        stream->outline.reserve(8 * stream->columns.size());
    }
}

// Draws the grid with y growing downwards, unlike the OpenGL traces. Vertical lines are placed in
// seconds from the left edge: with 3 seconds over 300 pixels, 1 lands at 100.
void StreamFeedbackTracer::DrawBackground(juce::Graphics& g)
{
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    g.setColour(juce::Colour(mGridLineColour));
    const float t = std::round(mGridLineThickness * GetScale());
    for (const float x : mXGridLines)
        g.fillRect(std::floor(x * width / mSecondsShown), 0.0f, t, height);
    // Offset and scale map the value range to the usable height. In bipolar mode -1 falls at
    // padding plus usable height and 1 at the padding; otherwise 0 and 1 take those places.
    const float c = mBipolar ? -1.0f : 0.0f;
    const float k = mBipolar ? mUsableHeight / 2.0f : mUsableHeight;
    for (const float y : mYGridLines)
        g.fillRect(0.0f, std::floor((c - y) * k + mPadding + mUsableHeight), width, t);
}

// Recomputes just the newest columns and shifts the rest, so a frame's search through the history
// is limited to what has arrived since the last one.
void StreamFeedbackTracer::UpdateVertices()
{
    const auto width = static_cast<size_t>(std::max(getWidth(), 0));
    const auto height = static_cast<float>(getHeight());
    const float s = GetScale();
    const size_t redraw = std::min(mColumnsToRedraw, width);
    for (const std::unique_ptr<Stream>& pointer : mStreams)
    {
        Stream& stream = *pointer;
        if (stream.history == nullptr || stream.columns.size() != (stream.audio ? 2 * width : width))
            continue;
        const boost::circular_buffer<float>& history = *stream.history;
        const size_t n = history.size();
        if (n == 0)
        {
            stream.band.clear();
            continue;
        }
        OpenGLGraphicalUtility::Polyline& points = stream.columns;
        if (redraw < width)
        {
            // The kept columns move left by the new ones.
            std::move(points.begin() + static_cast<std::ptrdiff_t>(redraw),
                      points.begin() + static_cast<std::ptrdiff_t>(width), points.begin());
            // The lower edge is stored right to left, so moving it left on screen means moving it
            // towards the end of the list. With width 4 and one new column, the point at index 4,
            // column 3, goes to index 5, column 2. Copying backwards keeps the overlapping ranges
            // intact.
            if (stream.audio)
                std::move_backward(points.begin() + static_cast<std::ptrdiff_t>(width),
                                   points.end() - static_cast<std::ptrdiff_t>(redraw), points.end());
            for (juce::Point<float>& p : points)
                p.x -= static_cast<float>(redraw);
        }
        const float perColumn = static_cast<float>(n) / static_cast<float>(width);
        // Interpolation reaches one value before and two after the position, so indexes beyond
        // either end read as 0.
        const auto value = [&](int64_t index)
        { return index < 0 || static_cast<size_t>(index) >= n ? 0.0f : history[static_cast<size_t>(index)]; };
        float position = 0.0f;
        size_t begin = 0;
        // The loop walks every column, even those it keeps, so that position and begin accumulate
        // the same way in each frame. Ten values over 4 columns give 2.5 each, and the columns end
        // at 2, 5, 7 and 10 without gaps or overlap.
        for (size_t i = 0; i < width; ++i)
        {
            const float p = position;
            position += perColumn;
            const size_t end = std::min(n, static_cast<size_t>(std::floor(p + perColumn)));
            const size_t first = begin;
            begin = end;
            if (i + redraw < width)
                continue;
            float upper = 0.0f;
            float lower = 0.0f;
            float v = 0.0f;
            if (perColumn >= 1.0f && end > first)
            {
                const auto [lo, hi] =
                    std::minmax_element(history.begin() + static_cast<std::ptrdiff_t>(first),
                                        history.begin() + static_cast<std::ptrdiff_t>(end));
                // The band is stretched to include zero, so it stays attached to the baseline even
                // when all the values in a column have the same sign. With extremes 0.8 and -0.2
                // the middle value is 0.3.
                upper = std::max(*hi, 0.0f);
                lower = std::min(*lo, 0.0f);
                v = stream.valueType == 2 ? *hi : stream.valueType == 1 ? *lo : (*hi + *lo) / 2.0f;
            }
            else
            {
                // Used when there are fewer values than columns, or when rounding left this
                // column's range empty: the value is interpolated at the column's fractional
                // position.
                const auto k = static_cast<int64_t>(std::floor(p));
                v = Oscilloscope::Interpolate(value(k - 1), value(k), value(k + 1), value(k + 2),
                                              p - static_cast<float>(k));
                upper = std::max(v, 0.0f);
                lower = std::min(v, 0.0f);
            }
            const auto x = static_cast<float>(i);
            const float t = stream.lineThickness * s;
            if (stream.audio)
            {
                // In bipolar mode zero sits at half the height. With a height of 200 and a usable
                // height of 180, a value of 1 gives 190 and -1 gives 10.
                const float top = mBipolar
                                      ? std::clamp(upper, -1.0f, 1.0f) * mUsableHeight / 2.0f + height / 2.0f
                                      : std::clamp(upper, 0.0f, 1.0f) * mUsableHeight;
                // The lower edge is kept at least one line thickness below the upper one, so
                // silence still shows as a line instead of a band of no height.
                const float bottom =
                    std::min(mBipolar ? std::clamp(lower, -1.0f, 1.0f) * mUsableHeight / 2.0f + height / 2.0f
                                      : std::clamp(lower, 0.0f, 1.0f) * mUsableHeight,
                             top - t);
                points[i] = {x, top};
                points[2 * width - 1 - i] = {x, bottom};
            }
            else
                points[i] = {x, mBipolar ? std::clamp(v, -1.0f, 1.0f) * mUsableHeight / 2.0f + height / 2.0f
                                         : std::clamp(v, 0.0f, 1.0f) * mUsableHeight};
        }
        const float t = stream.lineThickness * s;
        if (stream.audio)
        {
            stream.band = Flatten(points);
            // Repeats the first point to close the polygon for the triangle fan.
            stream.band.push_back(points.front().x);
            stream.band.push_back(points.front().y);
            if ((stream.lineColour >> 24) != 0)
            {
                // In bipolar mode the outline follows both edges; otherwise just the upper one, as
                // the lower edge lies along the baseline.
                const OpenGLGraphicalUtility::Polyline edge =
                    mBipolar ? points
                             : OpenGLGraphicalUtility::Polyline(
                                   points.begin(), points.begin() + static_cast<std::ptrdiff_t>(width));
                OpenGLGraphicalUtility::MakeLineStripVertices(edge, stream.outline, t);
            }
            else
                stream.outline.clear();
        }
        else
            OpenGLGraphicalUtility::MakeLineStripVertices(points, stream.band, t);
        if (stream.gradient)
        {
            const float base = mBipolar ? height / 2.0f : 0.0f;
            stream.gradientPolygon = Flatten(points);
            // Adds two corners, at the right and left ends of the baseline, so that the area
            // between the line and the baseline becomes a polygon.
            for (const float f : {static_cast<float>(width), base, points.front().x, base})
                stream.gradientPolygon.push_back(f);
        }
    }
    // Cleared after all the streams, since each of them has to shift by the same count.
    mColumnsToRedraw = 0;
}

// Draws one stream from the arrays UpdateVertices prepared, in whatever projection is current,
// which lets the caller reuse it for the mirrored copy.
void StreamFeedbackTracer::DrawStream(const Stream& stream, float width, float height) const
{
    const uint32_t c = stream.colour;
    if (stream.audio)
    {
        // The callback paints the full widget and the stencil polygon gives the shape. The shading
        // therefore depends on the height in the widget, not on how tall the band is at that
        // point.
        if (!stream.band.empty())
            OpenGLGraphicalUtility::FillPolygonWithStencil(
                stream.band.data(), static_cast<int>(stream.band.size() / 2), 0, 0,
                [&]
                {
                    if (stream.plain)
                        OpenGLGraphicalUtility::FillRectangle({0.0f, 0.0f, width, height}, c);
                    else if (mBipolar)
                        FillStrip(width, {{0.0f, {Faded(c, 0.4f), Faded(c, 0.8f)}},
                                          {height / 2.0f, {Faded(c, 0.5f), Faded(c, 1.0f)}},
                                          {height, {Faded(c, 0.4f), Faded(c, 0.8f)}}});
                    else
                        FillStrip(width, {{0.0f, {Faded(c, 0.5f), Faded(c, 1.0f)}},
                                          {height, {Faded(c, 0.4f), Faded(c, 0.8f)}}});
                },
                GL_TRIANGLE_FAN);
        if (!stream.outline.empty())
            DrawStrip(stream.outline, stream.lineColour);
        return;
    }
    // Drawn before the line so that the line stays on top of the shading. The gradient is
    // transparent at mid-height in bipolar mode and at the top otherwise.
    if (stream.gradient && !stream.gradientPolygon.empty())
        OpenGLGraphicalUtility::FillPolygonWithStencil(
            stream.gradientPolygon.data(), static_cast<int>(stream.gradientPolygon.size() / 2), 0, 0,
            [&]
            {
                const uint32_t strong = Faded(c, stream.gradientAlpha);
                const uint32_t clear = Faded(c, 0.0f);
                if (mBipolar)
                    FillStrip(width, {{0.0f, {strong, strong}},
                                      {height / 2.0f, {clear, clear}},
                                      {height, {strong, strong}}});
                else
                    FillStrip(width, {{0.0f, {strong, strong}}, {height, {clear, clear}}});
            },
            GL_TRIANGLE_FAN);
    if (!stream.band.empty())
        DrawStrip(stream.band, c);
}

// Needs a current OpenGL context. The lock is held through the drawing as well, so the timer and
// the layout cannot change the vertex arrays while they are read.
void StreamFeedbackTracer::RenderOpenGLContent()
{
    if (juce::OpenGLContext::getCurrentContext() == nullptr || !isShowing())
        return;
    const std::lock_guard<std::mutex> lock(mMutex);
    UpdateVertices();
    const auto width = static_cast<float>(getWidth());
    const auto height = static_cast<float>(getHeight());
    const float s = GetScale();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    // Puts y = 0 at the bottom, the convention in which UpdateVertices computes its heights.
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    SetTracerColour(GetCurrentDrawable().GetBorder().GetColour().getARGB());
    if (mBipolar)
        glRectf(0.0f, height / 2.0f - s, width, height / 2.0f + s);
    else
        glRectf(0.0f, 2.0f * s, width, 0.0f);
    // Two passes put every value line above the audio bands, whatever the order of the streams.
    for (const bool audio : {true, false})
        for (const std::unique_ptr<Stream>& stream : mStreams)
        {
            if (stream->audio != audio || !stream->shown)
                continue;
            DrawStream(*stream, width, height);
            if (stream->mirror)
            {
                glPushMatrix();
                glLoadIdentity();
                // Swapping bottom and top flips the picture: in a widget 200 high, a point at y =
                // 30 appears at 170. The push and pop keep the flip from reaching the next stream.
                glOrtho(0.0, width, height, 0.0, -1.0, 1.0);
                DrawStream(*stream, width, height);
                glPopMatrix();
            }
        }
    RenderOverlay(width, height);
    // Matrix stacks are separate for each mode, so projection is selected again before the pop
    // that matches the push above, in case the overlay changed the mode.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

} // namespace Brenvik::JuceBrenvikLib
