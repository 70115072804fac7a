#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/StreamRest.h"

namespace Brenvik::JuceBrenvikLib
{

class AudioHistoryBuffer;

// The live output waveform of the engine, held still for periodic sounds:
// every 20 ms it fetches what the engine host's audio-history stream holds,
// triggers on a level crossing and shows a window whose length fits whole
// periods of the sounding notes. The first parameter names the stream (a
// handle in its first 8 bytes), the second lists the notes' frequencies in
// Hz as 32-bit floats. Element "oscilloscope". Message thread only.
class Oscilloscope : public DeclarativeUI::SmartComponent, public IViewControlled, private juce::Timer
{
public:
    static constexpr int kTickMs = 20;
    // The look of a scope nobody sees.
    static constexpr int kRestMs = 1000;
    // Shown with nothing to draw (no sound) for kQuietAfterTicks ticks, it
    // rests: no timer, its stream wakes it once the engine wrote to it, at
    // most one look every kQuietMs, until a look draws again.
    static constexpr int kQuietMs = 100;
    static constexpr int kQuietAfterTicks = 10;
    static constexpr int kBindRetryMs = 100;
    static constexpr float kDefaultWindowSeconds = 0.02f;
    static constexpr float kMaxWindowSeconds = 0.08f;
    static constexpr uint32_t kTraceColour = 0xFF21DD98u;

    // Throws CException when the frequencies parameter holds no data.
    Oscilloscope(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 uint32_t streamParamId, uint32_t frequenciesParamId);
    ~Oscilloscope() override;

    // Throws CException without the two parameters.
    static Oscilloscope* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
    // The element's stream and frequencies parameters; throws CException
    // without both.
    static std::pair<uint32_t, uint32_t> ReadParameters(const XmlNode* node, const std::string& name,
                                                        DeclarativeUI::SShared& shared);
    // "zoom", read as strtof reads it.
    void ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);

    void UpdateAfterChildrenLoading() override;
    void DrawBackground(juce::Graphics& g) override;
    void UpdateChildrenBounds() override;
    void ShowingChanged(bool showing) override;
    void parentHierarchyChanged() override;
    // The tick's pace: quick while shown, resting while not.
    void Pace(bool showing);
    void ParamChanged(uint32_t paramId) override;

    // One tick at a monotonic time in nanoseconds (as Now gives it).
    void Tick(int64_t nowNanoseconds);
    static int64_t Now();

    // The window fitting whole periods of every positive frequency, at most
    // kMaxWindowSeconds; none without a positive frequency.
    static std::optional<float> FitWindow(const std::vector<float>& frequencies);
    // 0 for a signal crossing zero or inside the dead band, else the middle
    // of its range.
    static float TriggerLevel(const std::vector<float>& samples);
    // The fractional index of the first crossing of level from start on
    // (rising for a level of 0 or more, else falling); 0 when none.
    static float FindTrigger(const std::vector<float>& samples, size_t start, float level);
    // The 4-point, 5th-order, 2nd-order-osculating interpolator at x in 0..1.
    static float Interpolate(float ym1, float y0, float y1, float y2, float x);

    float GetSampleRate() const { return mSampleRate; }
    float GetWindowSeconds() const { return mWindowSeconds; }
    int32_t GetWindowSamples() const { return mWindowSamples; }
    float GetTriggerPosition() const { return mTriggerPosition; }
    float GetZoom() const { return mZoom; }
    const std::vector<float>& GetDisplayValues() const { return mDisplayValues; }
    const std::vector<float>& GetFrequencies() const { return mFrequencies; }
    size_t GetHistoryLength() const { return mHistory.size(); }
    bool IsBound() const { return !mStream.expired(); }
    // Whole-widget redraws asked for by the ticks.
    uint64_t GetRedrawCount() const { return mRedrawCount; }
    // Resting: nothing to draw of late, no timer; the stream wakes it.
    bool IsQuiet() const { return mRest.IsResting(); }

protected:
    // After the trace changed or was resized.
    virtual void DisplayValuesChanged() {}

    std::vector<float> mDisplayValues;
    float mZoom = 1.0f;

private:
    class InitTimer;

    void timerCallback() override;
    // Leaves the timer for the stream's wake, or takes the wake back.
    void Rest();
    void StopResting();
    // The stream's wake: a look now, and the quick pace when it drew.
    void WakeFromStream();
    void BindStream();
    void ComputeDisplayWindow();
    void Resample();

    std::unique_ptr<InitTimer> mInitTimer;
    uint32_t mStreamParamId;
    uint32_t mFrequenciesParamId;
    bool mSilentLastTick = false;
    int mQuietTicks = 0;
    StreamRest mRest;
    int64_t mLastLookTime = 0;
    bool mForceRedraw = false;
    float mSampleRate = 44100.0f;
    float mWindowSeconds = 0.0f;
    int32_t mWindowSamples = 0;
    std::vector<float> mFrequencies;
    bool mFrequenciesChanged = false;
    float mTriggerPosition = 0.0f;
    size_t mSearchStart = 0;
    bool mPrunePending = false;
    int64_t mLastFetchTime = 0;
    int32_t mFetchedCount = 0;
    int32_t mMinHistory = 0;
    std::weak_ptr<AudioHistoryBuffer> mStream;
    std::vector<float> mHistory;
    uint64_t mRedrawCount = 0;
};

} // namespace Brenvik::JuceBrenvikLib
