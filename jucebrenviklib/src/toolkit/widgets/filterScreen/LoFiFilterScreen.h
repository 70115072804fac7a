#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/StateColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/IFilterScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/SpectrumAnalysis.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/StreamRest.h"

namespace Brenvik::JuceBrenvikLib
{

class AudioHistoryBuffer;

// The display of a sample-rate reducer: a line at the Nyquist frequency of
// the reduced rate ("freq" is that rate in Hz, or with "rate-by" off the
// reference rate divided by "downsample") and the curves of the effect's
// pre-filter and post-filter, each a number of octaves around it; with
// "bit-depth", a line at the level of the quantisation noise of that many
// bits. A drag edits "freq-cont" horizontally and "jitter" vertically. The
// frequency axis is logarithmic, one point per pixel column. "audio-output"
// names an output stream (a handle of AudioHistoryStreams): its live
// spectrum is drawn below the lines, and gives the axis its points.
// "SetDisplayMode" ("pre-filter", "post-filter", "idle") brings one curve
// forward; "idle" takes effect 300 ms later. Element "filterscreen_lofi".
// Message thread only.
class LoFiFilterScreen : public DeclarativeUI::SmartComponent,
                         public IViewControlledWithParamList,
                         private juce::Timer
{
public:
    enum Role : size_t
    {
        kAudioInput = 0,
        kAudioOutput,
        kFreq,
        kFreqCont,
        kJitter,
        kPreFilterOn,
        kPreFilterFreq,
        kPostFilterOn,
        kPostFilterFreq,
        kRateBy,
        kDownsample,
        kBitDepth,
        kRoleCount,
    };
    enum DisplayMode : int32_t
    {
        kIdle = 0,
        kPreFilter,
        kPostFilter,
    };
    static constexpr std::chrono::milliseconds kIdleDelay{300};
    // The live spectrum looks at its stream this often, and rests after as
    // many looks found nothing to show.
    static constexpr int kStreamTickMs = 33;
    static constexpr int kQuietAfterTicks = 10;
    // The levels the screen spans, from the bottom to the top.
    static constexpr float kMinDb = -108.0f;
    static constexpr float kMaxDb = 0.0f;

    // ids holds one id per role, kNoParamId where none is bound.
    LoFiFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<uint32_t>& ids);
    ~LoFiFilterScreen() override;
    // Throws CException "<name> param not defined" when "freq", "freq-cont"
    // or "jitter" is missing; the streams and the filters are optional.
    static LoFiFilterScreen* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void ShowingChanged(bool showing) override;

    void SetDisplayMode(const std::string& mode);
    // Ends a pending "idle" once its delay has passed by now.
    void Tick(std::chrono::steady_clock::time_point now);
    // The live spectrum's point frequencies (one per column) and range; the
    // screen's own logarithmic axis until then.
    void SetSpectrumAxis(std::vector<float> pointFrequencies, float minFrequency, float maxFrequency);

    // The curve's height from the bottom at each point, for a filter at
    // octaves around the Nyquist frequency.
    std::vector<float> FilterCurve(float octaves) const;
    // The Nyquist line's x in points from the left.
    float NyquistX() const;
    float GetNyquistFrequency() const { return mNyquistFrequency; }
    // The level of the quantisation noise of "bit-depth" bits, in dB of full
    // scale; none without the parameter.
    std::optional<float> GetNoiseFloorDb() const;
    // Height from the bottom of a level in dB.
    float LevelHeight(float db) const;
    // Reads what the output stream holds; true when the spectrum changed.
    bool PullStream();
    bool IsStreamBound() const { return !mStream.expired(); }
    bool IsResting() const { return mRest.IsResting(); }
    const SpectrumAnalysis& GetSpectrum() const { return mSpectrum; }
    int32_t GetDisplayMode() const { return mFilterDisplayMode; }
    bool IsPreFilterOn() const { return mPreFilterOn; }
    bool IsPostFilterOn() const { return mPostFilterOn; }
    // The Nyquist line's and the filter curves' colours for the screen's
    // state: their disabled or hover variants when set.
    juce::Colour GetNyquistColour() const;
    juce::Colour GetFilterCurveColour() const;
    float GetPreFilterOctaves() const { return mPreFilterOctaves; }
    float GetPostFilterOctaves() const { return mPostFilterOctaves; }

private:
    void timerCallback() override;
    void ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);
    void BuildOwnAxis();
    void UpdateNyquist();
    void BindStream();
    // The axis of the stream's spectrum for the screen's width.
    void FitSpectrum();
    // Runs the timer for what waits: the stream's looks, else the idle delay.
    void UpdateTimer();
    void Rest();
    void StopResting();
    void WakeFromStream();

    int32_t mFilterDisplayMode = kIdle;
    float mNyquistFrequency = 22050.0f;
    bool mPreFilterOn = false;
    float mPreFilterOctaves = 0.0f;
    bool mPostFilterOn = false;
    float mPostFilterOctaves = 0.0f;
    JuceBrenvikLib::StateColour mNyquistColour{juce::Colour(0xFFFFFFFFu), std::nullopt, std::nullopt};
    float mNyquistThickness = 1.5f;
    JuceBrenvikLib::StateColour mFilterCurveColour{juce::Colour(0xFF0000FFu), std::nullopt, std::nullopt};
    float mFilterCurveThickness = 2.0f;
    juce::Colour mSpectrumColour{0xFF6CE8FDu};
    float mReferenceRate = 44100.0f;
    std::optional<float> mBitDepth;
    std::weak_ptr<AudioHistoryBuffer> mStream;
    SpectrumAnalysis mSpectrum{1};
    std::vector<float> mStreamSamples;
    int mQuietTicks = 0;
    StreamRest mRest;
    std::chrono::steady_clock::time_point mLastLook;
    std::vector<float> mPointFrequencies;
    float mMinFrequency = 20.0f;
    float mMaxFrequency = 22050.0f;
    bool mSpectrumAxis = false;
    std::chrono::steady_clock::time_point mIdleSince;
    bool mIdlePending = false;
    AxisLockedDrag mDrag;
};

} // namespace Brenvik::JuceBrenvikLib
