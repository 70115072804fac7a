/*
 * Shows a live audio stream as a steady trace by starting each picture at a level crossing and
 * fitting its length to the periods of the given frequencies. BindStream looks up the stream from
 * the handle in the first parameter; until that works, InitTimer keeps retrying. A timer then
 * drives Tick, which prunes the history, reads new samples, finds the trigger, resamples one
 * window to the widget's width and repaints. After a run of ticks without a redraw the timer gives
 * way to a callback from the stream. A hidden scope ticks slowly and reads nothing.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/Oscilloscope.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

// Binds the stream every 100 ms until the stream parameter names one.
class Oscilloscope::InitTimer : public juce::Timer
{
public:
    explicit InitTimer(Oscilloscope& owner) : mOwner(owner) {}
    ~InitTimer() override { stopTimer(); }

    void timerCallback() override
    {
        // A successful bind is noticed at the following callback, which ends the retries.
        if (mOwner.IsBound())
            stopTimer();
        else
            mOwner.ParamChanged(mOwner.mStreamParamId);
    }

private:
    Oscilloscope& mOwner;
};

Oscilloscope::Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                           uint32_t streamParamId, uint32_t frequenciesParamId)
    : SmartComponent(name), IViewControlled(generator, {streamParamId, frequenciesParamId}, this),
      mInitTimer(std::make_unique<InitTimer>(*this)), mStreamParamId(streamParamId),
      mFrequenciesParamId(frequenciesParamId)
{
    // Controllers follow the order of the ids given to IViewControlled: 0 is the stream, 1 the
    // frequencies.
    IParameterController& frequencies = GetParameterControllerAt(1);
    if (!frequencies.IsDataParam())
        BRENVIK_THROW("[Oscilloscope] Paremeter used for frequencies data is not a data.");
    // The number of slots is fixed here, 40 bytes giving 10 floats; ParamChanged later copies no
    // more than that.
    mFrequencies.assign(frequencies.GetDataSize() / sizeof(float), 0.0f);
    SetTextColour(juce::Colour(0xFFAAAAAAu));
}

Oscilloscope::~Oscilloscope()
{
    stopTimer();
    // The wake callback registered by Rest captures this, so resting ends before the members go.
    StopResting();
}

std::pair<uint32_t, uint32_t> Oscilloscope::ReadParameters(const XmlNode* node, const std::string& name,
                                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    if (parameters.ids.size() < 2)
        BRENVIK_THROW(name + ": an oscilloscope needs a stream and a frequencies parameter (param)");
    return {parameters.ids[0], parameters.ids[1]};
}

void Oscilloscope::ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    // Text that holds no number reads as 0, which flattens the trace; without the attribute mZoom
    // keeps its value.
    if (const XmlAttribute* zoom = read.Find("zoom"))
        mZoom = std::strtof(std::string(ValueOf(zoom)).c_str(), nullptr);
}

Oscilloscope* Oscilloscope::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const auto [stream, frequencies] = ReadParameters(node, name, shared);
    // Held by a unique_ptr so that a throw while reading attributes frees the widget; the caller
    // owns the released pointer.
    auto scope = std::make_unique<Oscilloscope>(name, shared.mGenerator, stream, frequencies);
    scope->ReadAttributes(node, shared);
    return scope.release();
}

void Oscilloscope::UpdateAfterChildrenLoading()
{
    mInitTimer->startTimer(kBindRetryMs);
    // This window stands until ComputeDisplayWindow finds a usable frequency.
    mWindowSeconds = kDefaultWindowSeconds;
    mWindowSamples = static_cast<int32_t>(mSampleRate * kDefaultWindowSeconds);
}

void Oscilloscope::UpdateChildrenBounds()
{
    SmartComponent::UpdateChildrenBounds();
    // One value per column. The old picture is dropped, so the trace is flat until the next drawn
    // tick, and the hook passes the new size on to a subclass that keeps a copy.
    mDisplayValues.assign(static_cast<size_t>(std::max(getWidth(), 0)), 0.0f);
    DisplayValuesChanged();
}

void Oscilloscope::ShowingChanged(bool showing)
{
    // Without this a scope shown during silence would skip its first redraw, since Tick leaves out
    // repeated silent pictures.
    if (showing)
        mForceRedraw = true;
    Pace(showing);
    SmartComponent::ShowingChanged(showing);
}

void Oscilloscope::parentHierarchyChanged()
{
    // Put in or taken out of a window without a visibility change.
    const bool showing = isShowing();
    if (showing)
        mForceRedraw = true;
    Pace(showing);
}

void Oscilloscope::Pace(bool showing)
{
    // Nobody sees it (a closed editor): it looks in seldom and reads nothing.
    // Shown again, only what comes from then on is drawn.
    if (!isTimerRunning())
        return;
    const int period = showing ? kTickMs : kRestMs;
    if (getTimerInterval() == period || (showing && getTimerInterval() == kQuietMs))
        return;
    if (showing)
        if (const std::shared_ptr<AudioHistoryBuffer> stream = mStream.lock())
        {
            // Moving the fetch time along with the discard matters: otherwise the next Tick would
            // ask for samples covering the whole hidden time.
            stream->Discard();
            mLastFetchTime = Now();
        }
    startTimer(period);
}

void Oscilloscope::ParamChanged(uint32_t paramId)
{
    if (paramId == mStreamParamId)
    {
        BindStream();
        return;
    }
    if (paramId != mFrequenciesParamId)
        return;
    const auto [data, size] = GetParameterControllerAt(1).GetData();
    if (data == nullptr)
        return;
    // Shorter data leaves the remaining slots as they were. Tick applies the change, and waits for
    // the scope to be showing before it does.
    const size_t count = std::min<size_t>(mFrequencies.size(), size / sizeof(float));
    std::memcpy(mFrequencies.data(), data, count * sizeof(float));
    mFrequenciesChanged = true;
}

void Oscilloscope::BindStream()
{
    stopTimer();
    // Resting must end while mStream still names the old stream, because StopResting passes it on.
    StopResting();
    const auto [data, size] = GetParameterControllerAt(0).GetData();
    uint64_t handle = 0;
    if (data == nullptr || size < sizeof(handle))
        return;
    // The parameter's bytes hold a 64-bit handle; copying them avoids relying on their alignment.
    std::memcpy(&handle, data, sizeof(handle));
    const std::shared_ptr<AudioHistoryBuffer> stream = AudioHistoryStreams::Find(handle);
    mStream = stream;
    if (stream == nullptr)
        return;
    // What piled up while nobody read is no live picture.
    stream->Discard();
    if (stream->GetRate() > 0.0f)
    {
        mSampleRate = stream->GetRate();
        mHistory.clear();
        ComputeDisplayWindow();
        // A trigger found within the first window then still has a full window after it: 480
        // samples ask for more than 964 in the history.
        mMinHistory = 2 * mWindowSamples + 4;
        mSearchStart = 0;
    }
    mLastFetchTime = Now();
    mQuietTicks = 0;
    startTimer(kTickMs);
}

// Finds a window in which the notes nearly repeat, by merging periods until one is left. Periods
// of 0.01 s and 0.005 s give 0.01 s, as the second divides the first. Periods of 1/100 s and 1/150
// s do not fit: the misfit is 0.0033 s, so nine of the shorter are added, giving 0.07 s before the
// cap. Returns nothing when no frequency is usable.
std::optional<float> Oscilloscope::FitWindow(const std::vector<float>& frequencies)
{
    std::vector<float> periods;
    for (const float f : frequencies)
        if (std::isfinite(f) && f > 0.0f && std::isfinite(1.0f / f))
            periods.push_back(1.0f / f);
    if (periods.empty())
        return std::nullopt;
    std::sort(periods.begin(), periods.end(), std::greater<>());
    while (true)
    {
        // Periods that divide a longer one exactly add nothing.
        for (size_t i = 0; i < periods.size() && periods.size() > 1; ++i)
            for (size_t j = i + 1; j < periods.size() && periods.size() > 1;)
                if (std::fmod(periods[i], periods[j]) == 0.0f)
                    periods.erase(periods.begin() + static_cast<std::ptrdiff_t>(j));
                else
                    ++j;
        if (periods.size() == 1)
            break;
        const float t = periods[0];
        // Distance from t to the nearest multiple of q, whether that lies below or above t.
        const auto misfit = [t](float q)
        {
            const float r = std::fmod(t, q);
            return r < q / 2.0f ? r : q - r;
        };
        // The worst fit comes first and is merged next; equal misfits put the longer period first.
        std::sort(periods.begin() + 1, periods.end(),
                  [&](float a, float b)
                  {
                      const float ma = misfit(a);
                      const float mb = misfit(b);
                      return ma != mb ? ma > mb : a > b;
                  });
        const float p = periods[1];
        // The smallest count of p that brings the misfit down to 5% of the new window t + k * p.
        // It is 0 when the misfit is already that small.
        const float k = std::max(0.0f, std::ceil((misfit(p) - 0.05f * t) / (0.05f * p)));
        // Two periods go and one comes back, so the loop ends. The merged one is at least as long
        // as t and stays the longest at the front.
        periods.erase(periods.begin(), periods.begin() + 2);
        periods.insert(periods.begin(), t + k * p);
    }
    return std::min(periods[0], kMaxWindowSeconds);
}

void Oscilloscope::ComputeDisplayWindow()
{
    // With no usable frequency the previous window stays in force.
    const std::optional<float> window = FitWindow(mFrequencies);
    if (!window)
        return;
    mWindowSeconds = *window;
    // A note above the sample rate would give an empty window.
    mWindowSamples = std::max(1, static_cast<int32_t>(mWindowSeconds * mSampleRate));
}

// Zero serves for a signal that swings to both sides of it or barely leaves it. An offset signal
// may not cross zero at all, so it gets its midpoint: 0.4 for values from 0.2 to 0.6.
float Oscilloscope::TriggerLevel(const std::vector<float>& samples)
{
    if (samples.empty())
        return 0.0f;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    const float min = *low;
    const float max = *high;
    const bool crosses = min < -0.001f && max >= 0.001f;
    const bool quiet = min >= -0.001f && max < 0.001f;
    return crosses || quiet ? 0.0f : min + (max - min) / 2.0f;
}

// Returns the fractional index of the first crossing at or after start, rising for a level of 0 or
// more and falling for a negative one. Samples -0.2 and 0.6 at indices 0 and 1 cross level 0 at
// 0.25. If the search finds nothing the first pair is tried, and failing that the result is 0.
float Oscilloscope::FindTrigger(const std::vector<float>& s, size_t start, float level)
{
    const auto crossesAt = [&](size_t g)
    { return level >= 0.0f ? s[g] < level && level <= s[g + 1] : s[g] > level && level >= s[g + 1]; };
    if (s.size() < 2)
        return 0.0f;
    size_t g = 0;
    if (start < s.size() - 1)
        for (size_t i = start; i + 1 < s.size(); ++i)
            if (crossesAt(i))
            {
                g = i;
                break;
            }
    if (!crossesAt(g))
        return 0.0f;
    // A crossing needs two different samples, so the divisor is not zero here.
    return static_cast<float>(g) + std::abs(level - s[g]) / std::abs(s[g + 1] - s[g]);
}

// A fifth-order curve from y0 at x = 0 to y1 at x = 1. Its slope at both ends is the central
// difference of the neighbours, so adjoining segments meet without a kink.
float Oscilloscope::Interpolate(float ym1, float y0, float y1, float y2, float x)
{
    const float c0 = y0;
    const float c1 = (y1 - ym1) / 2.0f;
    const float c2 = (ym1 + y1) / 2.0f - y0;
    const float c3 = 4.5f * (y1 - y0) - 1.5f * (y2 - ym1);
    const float c4 = 2.5f * (y2 - ym1) - 7.5f * (y1 - y0);
    const float c5 = (ym1 - y2) + 3.0f * (y1 - y0);
    return ((((c5 * x + c4) * x + c3) * x + c2) * x + c1) * x + c0;
}

int64_t Oscilloscope::Now()
{
    // A steady clock, so changes to the system time do not disturb the fetch length or the quiet
    // pace.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Oscilloscope::timerCallback()
{
    // Pace comes first because it may switch to the hidden interval, in which case nothing is
    // read.
    Pace(isShowing());
    if (!isTimerRunning() || getTimerInterval() == kRestMs)
        return;
    const uint64_t drawn = mRedrawCount;
    mLastLookTime = Now();
    Tick(mLastLookTime);
    // Tick stops the timer when the stream is gone; the retry timer has taken over and there is
    // nothing to rest on.
    if (!isTimerRunning())
        return;
    mQuietTicks = mRedrawCount != drawn ? 0 : mQuietTicks + 1;
    if (mQuietTicks >= kQuietAfterTicks)
        Rest();
}

void Oscilloscope::Rest()
{
    // The timer stops once the stream has accepted the callback. If Begin refuses, ticks go on and
    // the next quiet one tries again.
    if (mRest.Begin(mStream, *this, "Oscilloscope::WakeFromStream", [this] { WakeFromStream(); }))
        stopTimer();
}

void Oscilloscope::StopResting()
{
    mRest.End(mStream);
}

void Oscilloscope::WakeFromStream()
{
    if (!mRest.Woken())
        return;
    if (!isShowing())
    {
        // Nobody sees it: the look of a hidden scope, as Pace gives it.
        startTimer(kRestMs);
        return;
    }
    const int64_t now = Now();
    // A silent engine writes at every block: the resting scope looks at
    // its quiet pace, without a timer of its own.
    if (now - mLastLookTime < static_cast<int64_t>(kQuietMs) * 1000000)
    {
        Rest();
        return;
    }
    mLastLookTime = now;
    const uint64_t drawn = mRedrawCount;
    Tick(now);
    if (mRedrawCount == drawn)
    {
        if (!isTimerRunning())
            Rest();
        return;
    }
    // Something was drawn, so the scope returns to its live pace with a fresh quiet count.
    mQuietTicks = 0;
    startTimer(kTickMs);
}

void Oscilloscope::Tick(int64_t now)
{
    const auto n = static_cast<size_t>(mWindowSamples);
    // Samples of the previous picture are removed before new ones are appended, while
    // mTriggerPosition still refers to this history. With a window of 480 and a trigger at 100.3,
    // a fetch of 735 removes 735 samples and a fetch of 400 removes 580.
    if (mPrunePending)
    {
        const size_t consumed = std::max<size_t>(static_cast<size_t>(std::max(mFetchedCount, 0)),
                                                 static_cast<size_t>(mTriggerPosition) + n);
        mHistory.erase(mHistory.begin(),
                       mHistory.begin() + static_cast<std::ptrdiff_t>(std::min(mHistory.size(), consumed)));
        mPrunePending = false;
    }
    if (mFrequenciesChanged && isShowing())
    {
        ComputeDisplayWindow();
        mMinHistory = 2 * mWindowSamples + 4;
        mSearchStart = 0;
        mFrequenciesChanged = false;
    }

    const std::shared_ptr<AudioHistoryBuffer> stream = mStream.lock();
    if (stream == nullptr)
    {
        // The engine host dropped the stream: wait for the next one.
        stopTimer();
        mInitTimer->startTimer(kBindRetryMs);
        return;
    }
    const int64_t elapsed = now - mLastFetchTime;
    if (elapsed > 0)
    {
        mLastFetchTime = now;
        // At most what the ring can hold, however long the pause was.
        const double wanted = static_cast<double>(elapsed) * 1e-9 * mSampleRate;
        const auto count = static_cast<int32_t>(std::min(wanted, static_cast<double>(stream->mCapacity)));
        mFetchedCount = count;
        const uint64_t fetched = stream->Read(mHistory, static_cast<uint64_t>(std::max(count, 0)));
        // If the read gives nothing, the count expected from the clock stays and still moves the
        // pruning and the search on.
        if (fetched > 0)
            mFetchedCount = static_cast<int32_t>(fetched);
    }
    // A history that never reached a full window keeps only the newest values.
    const size_t limit =
        std::max<size_t>(4 * static_cast<size_t>(mMinHistory), static_cast<size_t>(mSampleRate));
    if (mHistory.size() > limit)
        mHistory.erase(mHistory.begin(), mHistory.end() - static_cast<std::ptrdiff_t>(limit));

    // No pruning is requested on this path, so samples gather over several ticks until there are
    // enough.
    if (static_cast<size_t>(std::max(mMinHistory, 0)) >= mHistory.size())
        return;
    const bool silent = std::all_of(mHistory.begin(), mHistory.end(), [](float v) { return v == 0.0f; });
    if (!isShowing())
    {
        mSilentLastTick = silent;
        mPrunePending = true;
        return;
    }
    const float level = TriggerLevel(mHistory);
    mTriggerPosition = FindTrigger(mHistory, mSearchStart, level);
    if (mTriggerPosition + static_cast<float>(n) > static_cast<float>(mHistory.size()))
        return;
    const auto fetched = static_cast<double>(mFetchedCount);
    if (fetched > static_cast<double>(n))
    {
        // Finds where the old trigger, moved on by whole windows, lies once the fetched samples
        // are pruned. For 735 fetched, a window of 480 and a trigger at 100.3 it is 960 + 100.3 -
        // 735, so the search starts at 325. This keeps the picture from jumping between crossings.
        const double next = std::ceil(fetched / static_cast<double>(n)) * static_cast<double>(n) +
                            static_cast<double>(mTriggerPosition) - fetched;
        mSearchStart = static_cast<size_t>(std::max(0.0, std::floor(next))) % n;
    }
    else
        mSearchStart = 0;
    // The first silent picture is drawn to flatten the trace; later ones are skipped unless a
    // redraw is forced.
    if (!(silent && mSilentLastTick && !mForceRedraw))
    {
        if (getWidth() > 0)
        {
            Resample();
            DisplayValuesChanged();
        }
        repaint();
        mForceRedraw = false;
        // timerCallback and WakeFromStream compare this count before and after Tick to learn
        // whether it drew.
        ++mRedrawCount;
    }
    mSilentLastTick = silent;
    mPrunePending = true;
}

void Oscilloscope::Resample()
{
    const size_t width = mDisplayValues.size();
    if (width == 0)
        return;
    // The window starts at the fractional trigger, so the crossing falls exactly on column 0. With
    // 480 samples on 400 columns the step is 1.2, and column 1 after a trigger at 100.3 reads
    // position 101.5.
    const double end = static_cast<double>(mTriggerPosition) + mWindowSamples;
    const double step = static_cast<double>(mWindowSamples) / static_cast<double>(width);
    const auto tap = [&](int64_t index)
    {
        // Neighbours outside the window or the history count as 0.
        return index < 0 || static_cast<double>(index) >= end || static_cast<size_t>(index) >= mHistory.size()
                   ? 0.0f
                   : mHistory[static_cast<size_t>(index)];
    };
    double position = mTriggerPosition;
    for (size_t i = 0; i < width; ++i)
    {
        const auto k = static_cast<int64_t>(std::floor(position));
        const auto x = static_cast<float>(position - static_cast<double>(k));
        mDisplayValues[i] = Interpolate(tap(k - 1), tap(k), tap(k + 1), tap(k + 2), x);
        position += step;
    }
}

void Oscilloscope::DrawBackground(juce::Graphics& g)
{
    SmartComponent::DrawBackground(g);
    g.setColour(GetCurrentDrawable().GetTextColour());
    g.setFont(GetCurrentDrawable().GetTextPart().GetFont());
    g.drawText("Sample rate : " + juce::String(mSampleRate, 6) + " Hz", juce::Rectangle<int>(10, 10, 300, 30),
               juce::Justification::topLeft, true);
    g.drawText("Period : " + juce::String(mWindowSeconds, 6) + " s", juce::Rectangle<int>(10, 40, 300, 30),
               juce::Justification::topLeft, true);

    const int width = std::min(getWidth(), static_cast<int>(mDisplayValues.size()));
    if (width < 1)
        return;
    const int centre = getHeight() / 2;
    juce::Path trace;
    trace.startNewSubPath(0.0f, static_cast<float>(centre));
    for (int i = 0; i + 1 < width; ++i)
    {
        const float v = mDisplayValues[static_cast<size_t>(i)];
        // Screen y grows downwards, hence the minus: 0.5 at zoom 1 in a height of 200 gives -50,
        // drawn at y = 50.
        const float scaled = v * static_cast<float>(-centre) * mZoom;
        // Converting a float that does not fit an int is undefined, so the value is tested and
        // clamped before the cast.
        const auto offset = std::isfinite(scaled) ? static_cast<int>(std::clamp(scaled, -1.0e6f, 1.0e6f)) : 0;
        trace.lineTo(static_cast<float>(i), static_cast<float>(offset + centre));
    }
    g.setColour(juce::Colour(kTraceColour));
    g.strokePath(trace,
                 juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

} // namespace Brenvik::JuceBrenvikLib
