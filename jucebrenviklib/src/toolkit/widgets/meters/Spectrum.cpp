/*
 * Feeds audio streams to the spectrum analysis and decides when the view is drawn again. Create
 * checks the stream ids and reads the attributes, ParamChanged turns each parameter's handle into
 * a weakly held stream, and the timer pulls samples from these into the analysis through
 * UpdateSpectrum. The slots, a click and a timer tick write under the render lock and ask for a
 * redraw only after releasing it. The analysis needs a point count and a sample rate before its
 * output means anything: UpdateChildrenBounds sets both, and a stream with another rate configures
 * it anew.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Spectrum.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Samples one pull moves from a stream to the analysis at a time.
constexpr size_t kPullChunk = 4096;

// Attribute names count streams from 1 while the code counts from 0: index 0 of "spectrum-color"
// gives "spectrum-color-1".
std::string StreamSuffix(const char* name, size_t index)
{
    return std::string(name) + "-" + std::to_string(index + 1);
}

} // namespace

uint32_t Spectrum::ParseColourText(const std::string& text)
{
    const char* begin = text.c_str();
    // The prefix is skipped only when something follows it, so a bare "0x" stays whole, stops the
    // number at its 'x' and is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        begin += 2;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(begin, &end, 16);
    // The whole text must be consumed, so "FF00zz" fails at the first 'z' and an empty text fails
    // at once. The minus and the space are refused by hand because strtoull accepts both: "-1"
    // would wrap round and come out as opaque white.
    const bool parsed = *begin != '\0' && end != nullptr && *end == '\0' &&
                        std::strchr(begin, '-') == nullptr && std::strchr(begin, ' ') == nullptr;
    // Only the low 32 bits are kept, so of more than eight digits the last eight count.
    return parsed ? static_cast<uint32_t>(value & 0xFFFFFFFFull) : kNoColour;
}

// mAnalysis is declared before mStreamIds and so is built first, which lets it read ids.size()
// before the vector is moved from. The vectors per stream take their size from mStreamIds for the
// same reason; keep that declaration order when adding members.
Spectrum::Spectrum(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   std::vector<uint32_t> ids, float alphaMappingOrder)
    : SmartComponent(name), IViewControlled(generator, ids, this), mAnalysis(ids.size()),
      mStreamIds(std::move(ids)), mStreams(mStreamIds.size()), mColours(mStreamIds.size(), kNoColour),
      mOutlineColours(mStreamIds.size(), kNoColour), mAlphaMappingOrder(alphaMappingOrder)
{
    mRenderedWithOpenGL = true;
    // The room is made here once; UpdateSpectrum limits each read to this capacity.
    mPulled.reserve(kPullChunk);
    for (const uint32_t id : mStreamIds)
    {
        const IParameterController* controller = FindBoundController(static_cast<int32_t>(id));
        if (controller == nullptr || !controller->IsStreamData())
            BRENVIK_THROW(
                "Spectrum : " + (controller != nullptr ? controller->GetName() : std::to_string(id)) +
                " param must be a stream data.");
    }
    // The slots share one pattern: the inner block holds the render lock while the values change,
    // and closes before Redraw. The mutex is not recursive, so nothing called inside the block may
    // lock it again.
    RegisterSlot("SetSpectrumColor", e_void_string,
                 std::function<void(const std::string&)>(
                     [this](const std::string& text)
                     {
                         {
                             const std::unique_lock<std::mutex> lock = LockForRender();
                             std::fill(mColours.begin(), mColours.end(), ParseColourText(text));
                         }
                         Redraw();
                     }));
    RegisterSlot("SetSpectrumColorForIndex", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [this](const std::string& text, int index)
                     {
                         {
                             const std::unique_lock<std::mutex> lock = LockForRender();
                             // Slot indices start at 1. The lower bound is tested first, so that a
                             // zero or negative index never reaches the cast to size_t, where it
                             // would turn into a huge number.
                             if (index >= 1 && static_cast<size_t>(index) <= mColours.size())
                                 mColours[static_cast<size_t>(index - 1)] = ParseColourText(text);
                         }
                         Redraw();
                     }));
    RegisterSlot("SetSpectrumOutlineColorForIndex", e_void_string_int,
                 std::function<void(const std::string&, int)>(
                     [this](const std::string& text, int index)
                     {
                         {
                             const std::unique_lock<std::mutex> lock = LockForRender();
                             if (index >= 1 && static_cast<size_t>(index) <= mOutlineColours.size())
                                 mOutlineColours[static_cast<size_t>(index - 1)] = ParseColourText(text);
                         }
                         Redraw();
                     }));
    RegisterSlot("DisplaySpectrum", e_void_int_int,
                 std::function<void(int, int)>(
                     [this](int index, int show)
                     {
                         {
                             const std::unique_lock<std::mutex> lock = LockForRender();
                             // Goes through Show instead of setting the flag, because a stream
                             // that reappears must restart its smoothing from zero.
                             if (index >= 1 && static_cast<size_t>(index) <= mStreamIds.size())
                                 mAnalysis.Show(static_cast<size_t>(index - 1), show > 0);
                         }
                         Redraw();
                     }));
    RegisterSlot("SetdBScale", e_void_int_int,
                 std::function<void(int, int)>(
                     [this](int min, int max)
                     {
                         {
                             const std::unique_lock<std::mutex> lock = LockForRender();
                             mMinDb = static_cast<float>(min);
                             mMaxDb = static_cast<float>(max);
                         }
                         Redraw();
                     }));
}

Spectrum::~Spectrum()
{
    // Stopped before the members go, since a tick uses the lock, the streams and the analysis.
    stopTimer();
}

Spectrum* Spectrum::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    std::vector<uint32_t> ids = parameters.ids;
    // A single id replaces a list of fewer than two entries; a real list of two or more wins over
    // it.
    if (ids.size() < 2 && parameters.id >= 0)
        ids.assign(1, static_cast<uint32_t>(parameters.id));
    if (ids.empty())
        BRENVIK_THROW(name + ": Stream parameter ID is mandatory.");
    const WidgetAttributeReader read(node, shared);
    const float order = read.Number("alpha-mapping-order", 4.0f);
    // The mapping divides by e^order - 1, which is 0 for an order of 0.
    if (order == 0.0f)
        BRENVIK_THROW(name + ": Exponential mapping can't have 0 order (not defined)");
    // Taken before the ids are moved into the constructor.
    const size_t count = ids.size();
    auto spectrum = std::make_unique<Spectrum>(name, shared.mGenerator, std::move(ids), order);
    // The unique_ptr still owns the widget here, so an attribute that throws frees it; only a
    // fully read widget is released to the caller.
    spectrum->ReadAttributes(node, name, shared, count);
    return spectrum.release();
}

// Fills the analysis settings but computes nothing from them: they take effect at the next
// SetSampleRate, which UpdateChildrenBounds calls. A new setting that shapes the window, the hop
// or the axis therefore has to be read before that.
void Spectrum::ReadAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                              size_t streamCount)
{
    const WidgetAttributeReader read(node, shared);
    // The branch for a single stream below writes to element 0, so there must be at least one.
    streamCount = std::max<size_t>(streamCount, 1);
    mAnalysis.SetStreamCount(streamCount);
    mColours.resize(streamCount, kNoColour);
    mOutlineColours.resize(streamCount, kNoColour);
    mStreams.resize(mStreamIds.size());

    const bool show = read.Flag("display-spectrum", true);
    for (size_t s = 0; s < streamCount; ++s)
        mAnalysis.shown[s] = show;
    const juce::Colour bisque = juce::Colours::bisque;
    // One stream uses the plain attribute names, two or more use the numbered ones, such as
    // "spectrum-color-2" for the second.
    if (streamCount < 2)
    {
        mColours[0] = read.Colour("spectrum-color", bisque).getARGB();
        mOutlineColours[0] = read.Colour("spectrum-outline-color", bisque).getARGB();
    }
    else
        for (size_t s = 0; s < streamCount; ++s)
        {
            mColours[s] = read.Colour(StreamSuffix("spectrum-color", s).c_str(), bisque).getARGB();
            mOutlineColours[s] =
                read.Colour(StreamSuffix("spectrum-outline-color", s).c_str(), bisque).getARGB();
        }
    mGridColour = read.Colour("grid-color", juce::Colour(0xFF4F4F4Fu)).getARGB();
    mGridHighlightColour = read.Colour("grid-highlight-color", juce::Colour(0xFF717171u)).getARGB();
    // The highlight colour must have been read by now, as it is the default of this colour and of
    // the amplitude labels.
    mBoldLinesColour =
        read.Colour("bold-lines-highlight-color", juce::Colour(mGridHighlightColour)).getARGB();
    mAmplitudeLabelsColour =
        read.Colour("amplitude-labels-color", juce::Colour(mGridHighlightColour)).getARGB();

    const float windowSize = read.Number("window-size-samples", 16384.0f);
    const auto n = static_cast<size_t>(std::max(windowSize, 0.0f));
    // The comparison refuses fractions and negative numbers: 1000.5 is cut to 1000 and no longer
    // matches. A power of two has a single bit set, so n & (n - 1) is 0 for 16384 but 8 for 12.
    if (static_cast<float>(n) != windowSize || n == 0 || (n & (n - 1)) != 0)
        BRENVIK_THROW(name + ": Parameter window-size-samples must be a power of two.");
    // Below 4 samples the window has no shape; above the bound a rate change
    // would allocate without limit.
    if (n < SpectrumAnalysis::kMinWindowSize || n > SpectrumAnalysis::kMaxWindowSize)
        BRENVIK_THROW(name + ": Parameter window-size-samples must be between 4 and 131072.");
    mAnalysis.configuredWindowSize = n;

    mDbAutoScale = read.Flag("db-auto-scale", false);
    if (mDbAutoScale)
    {
        // An inverted, empty range: any level lies below this minimum and above this maximum, so
        // the first curve drawn replaces both.
        mMinDb = std::numeric_limits<float>::max();
        mMaxDb = std::numeric_limits<float>::lowest();
    }
    else
    {
        mMinDb = read.Number("min-db", -160.0f);
        mMaxDb = read.Number("max-db", 0.0f);
    }
    mWantExpAlphaMapping = read.Flag("want-exp-alpha-mapping", false);
    const std::string axis = read.Text("frequency-axis", "log");
    if (axis != "log" && axis != "lin")
        BRENVIK_THROW(name + ": Parameter frequency-axis has unknown value: " + axis +
                      ". Can only be log or lin");
    mAnalysis.logFrequencyAxis = axis == "log";
    mAnalysis.overlapFactor = read.Number("overlap-factor", -1.0f);
    mAnalysis.hopSizeMs = read.Number("hop-size-ms", -1.0f);
    // Both default to -1, which means not given. With neither, the analysis hops by half a window.
    if (mAnalysis.overlapFactor > 0.0f && mAnalysis.hopSizeMs > 0.0f)
        BRENVIK_THROW(name + ": hop-size and overlap-factor are exclusive.");
    mPaddingRatio = read.Number("padding-ratio", 0.0f);
    const std::string mode = read.Text("display-mode", "curve");
    // The position in this list is the DisplayMode value, so the order must match the enum:
    // "plain-curve" at position 2 is kPlainCurve. A new mode also needs the loop bound raised.
    static const char* const kModes[] = {"curve", "gradient", "plain-curve", "curve-gradient",
                                         "plain-curve-outlined"};
    mDisplayMode = -1;
    for (int32_t m = 0; m < 5; ++m)
        if (mode == kModes[m])
            mDisplayMode = m;
    if (mDisplayMode < 0)
        BRENVIK_THROW(name + ": Parameter display-mode has unknown value: " + mode +
                      ". Can only be curve, gradient, plain-curve, curve-gradient or plain-curve-outlined");
    mFillPrettyAlpha = read.Flag("fill-pretty-alpha", false);
    mShowFrequencyLabels = read.Flag("display-frequency-labels", true);
    mShowVerticalLines = read.Flag("display-vertical-lines", true);
    mShowAmplitudeLabels = read.Flag("display-amplitude-labels", true);
    mFrequencyLabelsOnTop = read.Flag("frequency-labels-on-top", true);
    mFlipCurve = read.Flag("flip-curve", false);
    // At least 1 Hz, because the logarithmic axis divides by the lowest frequency and takes its
    // logarithm.
    mAnalysis.minFrequency = std::max(read.Number("min-frequency", 1.0f), 1.0f);
    mDbLinesInterval = read.Integer("db-lines-interval", 12, std::numeric_limits<int32_t>::max());
    if (mDbLinesInterval < 1)
        BRENVIK_THROW(name + ": Attribute db-lines-interval has value: " + std::to_string(mDbLinesInterval) +
                      ". Should be > 0 ");
    mClipCurveInBounds = read.Flag("clip-curve-in-bounds", true);
    mAnalysis.maxFrequency = std::min(read.Number("max-frequency", 22050.0f), 22050.0f);
    mAnalysis.timeAvgMs = read.Number("time-avg-ms", 70.0f);
    // Written as a negation so that a NaN is refused too.
    if (!(mAnalysis.timeAvgMs > 0.0f))
        BRENVIK_THROW(name + ": Attribute time-avg-ms has value: " + std::to_string(mAnalysis.timeAvgMs) +
                      ". Should be > 0 ");
    mPullPeriodMs = read.Integer("pull-period-ms", 10, std::numeric_limits<int32_t>::max());
    mCurveThickness = read.Number("spectrum-curve-thickness", 4.0f);
    mAnalysis.windowFollowsSampleRate = read.Flag("window-size-follows-sample-rate", false);
    mAnalysis.tiltAmount = read.Number("tilt-amount", 0.0f);
    mAnalysis.tiltCentreFrequency = read.Number("tilt-center-frequency", 1000.0f);
    // The tilt takes the logarithm of a frequency divided by this centre, so zero, a negative
    // number or a NaN falls back to the default.
    if (!(mAnalysis.tiltCentreFrequency > 0.0f))
        mAnalysis.tiltCentreFrequency = 1000.0f;
}

// With automatic scaling a click forgets the range gathered so far, returning to the empty range
// that ReadAttributes sets; a fixed scale ignores clicks.
void Spectrum::mouseDown(const juce::MouseEvent&)
{
    if (!mDbAutoScale)
        return;
    {
        const std::unique_lock<std::mutex> lock = LockForRender();
        mMinDb = std::numeric_limits<float>::max();
        mMaxDb = std::numeric_limits<float>::lowest();
    }
    Redraw();
}

void Spectrum::UpdateAfterChildrenLoading()
{
    // Binds the values the parameters already hold, through the same path as later changes.
    for (const uint32_t id : mStreamIds)
        ParamChanged(id);
}

void Spectrum::InitAfterAllGUILoaded(DeclarativeUI::SShared&)
{
    // A period of zero or less keeps the timer off, so nothing is pulled unless UpdateSpectrum is
    // called directly.
    if (mPullPeriodMs > 0)
        startTimer(mPullPeriodMs);
}

void Spectrum::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // The padding is taken off both sides: a width of 800 with a ratio of 0.25 leaves 400 points.
    // A ratio of 0.5 or more leaves none.
    const float points = static_cast<float>(getWidth()) * (1.0f - 2.0f * mPaddingRatio);
    const std::unique_lock<std::mutex> lock = LockForRender();
    // The point count has to come first: SetSampleRate, called again with the unchanged rate,
    // rebuilds the frequencies, boundaries and grid for it.
    mAnalysis.SetNumberOfPoints(points > 0.0f ? static_cast<size_t>(points) : 0);
    mAnalysis.SetSampleRate(mAnalysis.sampleRate);
    // Room for two vertices a point in the strip, one in the polygon.
    mGeometry.resize(mAnalysis.levelsDb.size());
    for (StreamGeometry& geometry : mGeometry)
    {
        geometry.stripVertices.reserve(4 * mAnalysis.pointCount);
        // Counted in floats, two to a vertex, with room for two closing vertices in the polygon:
        // 400 points reserve 1600 and 804.
        geometry.fillPolygon.reserve(2 * mAnalysis.pointCount + 4);
    }
}

void Spectrum::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "Spectrum::ParamChanged",
        [&]
        {
            const auto found = std::find(mStreamIds.begin(), mStreamIds.end(), paramId);
            // Tested before the timer or the lock is touched, so a foreign parameter costs only
            // the search.
            if (found == mStreamIds.end())
                return;
            const auto s = static_cast<size_t>(found - mStreamIds.begin());
            stopTimer();
            const std::unique_lock<std::mutex> lock = LockForRender();
            const IParameterController* controller = FindBoundController(static_cast<int32_t>(paramId));
            if (controller == nullptr)
                return;
            const auto [bytes, size] = controller->GetData();
            uint64_t handle = 0;
            if (bytes == nullptr || size < sizeof(handle))
                return;
            // The value names a stream by its handle: one from a preset, a
            // state or a peer can at worst name another live stream.
            std::memcpy(&handle, bytes, sizeof(handle));
            const std::shared_ptr<AudioHistoryBuffer> stream = AudioHistoryStreams::Find(handle);
            // Held weakly, so the widget never keeps a stream alive. An unknown handle stores an
            // empty pointer, which unbinds the stream.
            mStreams[s] = stream;
            // Only for another rate, because SetSampleRate discards the samples gathered for every
            // stream.
            if (stream != nullptr && stream->GetRate() != mAnalysis.sampleRate)
                mAnalysis.SetSampleRate(stream->GetRate());
            if (mPullPeriodMs > 0)
                startTimer(mPullPeriodMs);
        });
}

std::shared_ptr<AudioHistoryBuffer> Spectrum::GetStream(size_t s) const
{
    return s < mStreams.size() ? mStreams[s].lock() : nullptr;
}

// Takes no lock itself; timerCallback calls it with the render lock held. The return value says
// whether at least one window was analysed, not whether samples arrived.
bool Spectrum::UpdateSpectrum()
{
    if (mStreams.empty())
        return false;
    // One unbound or dropped stream stops the pull for all of them, so the curves advance together
    // or not at all.
    for (const std::weak_ptr<AudioHistoryBuffer>& stream : mStreams)
        if (stream.expired())
            return false;
    // A rate change of the engine reconfigures before its samples count.
    if (const std::shared_ptr<AudioHistoryBuffer> first = mStreams.front().lock())
    {
        const float rate = first->GetRate();
        if (rate > 0.0f && rate != mAnalysis.sampleRate)
            mAnalysis.SetSampleRate(rate);
    }
    bool updated = false;
    for (size_t s = 0; s < mStreams.size(); ++s)
    {
        const std::shared_ptr<AudioHistoryBuffer> stream = mStreams[s].lock();
        // The owner may drop the stream between the check above and this lock.
        if (stream == nullptr)
            continue;
        // In chunks of the room made once, so that a pull allocates nothing;
        // what the engine writes meanwhile waits for the next tick.
        for (uint64_t waiting = stream->Available(); waiting > 0;)
        {
            mPulled.clear();
            // With a capacity of 4096, 10000 waiting samples are read as 4096, 4096 and 1808.
            const uint64_t taken = stream->Read(mPulled, std::min<uint64_t>(waiting, mPulled.capacity()));
            // An empty read would leave the waiting count unchanged and the loop without an end.
            if (taken == 0)
                break;
            waiting -= std::min(waiting, taken);
            // PushSamples stands on the left of the || so that it runs even when an earlier chunk
            // has already set the flag; swapped, the later samples would be lost.
            updated = mAnalysis.PushSamples(s, mPulled.data(), mPulled.size()) || updated;
        }
    }
    return updated;
}

void Spectrum::timerCallback()
{
    DeclarativeUI::GuardCallback("Spectrum::timerCallback",
                                 [&]
                                 {
                                     // A hidden view pulls nothing and leaves the samples in the
                                     // streams.
                                     if (!isShowing())
                                         return;
                                     bool updated = false;
                                     {
                                         const std::unique_lock<std::mutex> lock = LockForRender();
                                         updated = UpdateSpectrum();
                                     }
                                     if (!updated)
                                         return;
                                     if (const auto area = AreaToRepaintAfterUpdate())
                                         repaint(*area);
                                     else
                                         TriggerOpenGLRepaint();
                                 });
}

std::optional<juce::Rectangle<int>> Spectrum::AreaToRepaintAfterUpdate() const
{
    if (!IsDrawnWithOpenGL())
        return getLocalBounds();
    if (mDisplayMode == kGradient || !mShowAmplitudeLabels)
        return std::nullopt;
    // The strip is three label heights wide, 42 pixels for a height of 14, and is cut to the
    // component when that is narrower.
    return juce::Rectangle<int>(0, 0, static_cast<int>(3.0f * LabelHeight()), getHeight())
        .getIntersection(getLocalBounds());
}

} // namespace Brenvik::JuceBrenvikLib
