#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/StateColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ISmartComponentListener.h"
#include "jucebrenviklib/src/toolkit/widgets/filterScreen/IFilterScreen.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/Spectrum.h"

namespace Brenvik::JuceBrenvikLib
{

// The display of a sample-rate reducer over the live spectra of its input
// ("audio-input", stream 1) and its output ("audio-output", stream 2): a
// line at the Nyquist frequency of the reduced rate ("freq" is that rate in
// Hz, or with "rate-by" off the reference rate divided by "downsample"), the
// curves of the effect's pre-filter and post-filter, each a number of
// octaves around it, and with "bit-depth" a line at the level of the
// quantisation noise of that many bits. The spectrum view streams, analyses
// and draws the grid and the spectra; the screen draws its lines and curves
// over them in the same painting (the OpenGL pass, or the software paint).
// A drag edits "freq-cont" horizontally and "jitter" vertically.
// "SetDisplayMode" ("pre-filter", "post-filter", "idle") brings one curve
// forward; "idle" takes effect at the first timer tick 300 ms later.
// Element "filterscreen_lofi".
class LoFiFilterScreen : public Spectrum, public DeclarativeUI::ISmartComponentListener
{
public:
    // Positions in the control ids.
    enum Control : size_t
    {
        kFreq = 0,
        kFreqCont,
        kJitter,
        kPreFilterOn,
        kPreFilterFreq,
        kPostFilterOn,
        kPostFilterFreq,
        kRateBy,
        kDownsample,
        kBitDepth,
        kControlCount,
    };
    enum DisplayMode : int32_t
    {
        kIdle = 0,
        kPreFilter,
        kPostFilter,
    };
    static constexpr std::chrono::milliseconds kIdleDelay{300};
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // controlIds holds one id per control, kNoParamId where none is bound.
    LoFiFilterScreen(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                     std::vector<uint32_t> streamIds, std::vector<uint32_t> controlIds);
    // Throws CException "<name> param not defined" for the first of
    // "audio-input", "audio-output", "freq", "freq-cont" and "jitter" that is
    // missing; the filters, "rate-by", "downsample" and "bit-depth" are
    // optional.
    static LoFiFilterScreen* Create(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared);
    void ReadAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                        size_t streamCount) override;

    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;
    void RenderOpenGLWithinParentContext() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void enablementChanged() override;

    void SetDisplayMode(const std::string& mode);
    // The clock the idle delay is measured by (the steady clock unless a
    // test gives another).
    void SetClock(Clock clock) { mClock = std::move(clock); }

    // The curve's points, x in points and y in pixels up from the bottom,
    // for a filter at octaves around the Nyquist frequency: the power of a
    // second-order low-pass over 6 dB, 0 dB at 90 % of the height.
    std::vector<juce::Point<float>> BuildFilterCurve(float octaves) const;
    // The Nyquist line's x in points from the left.
    float NyquistX() const;
    float GetNyquistFrequency() const { return mNyquistFrequency; }
    // The level of the quantisation noise of "bit-depth" bits, in dB of full
    // scale; none without the parameter.
    std::optional<float> GetNoiseFloorDb() const;
    bool HasPoints() const { return mHasPoints; }
    int32_t GetDisplayMode() const { return mFilterDisplayMode; }
    bool IsPreFilterOn() const { return mPreFilterOn; }
    bool IsPostFilterOn() const { return mPostFilterOn; }
    float GetPreFilterOctaves() const { return mPreFilterOctaves; }
    float GetPostFilterOctaves() const { return mPostFilterOctaves; }
    // The line's and the curves' colours for the screen's state: their
    // disabled or hover variants when set.
    juce::Colour GetNyquistColour() const { return juce::Colour(mDrawnNyquistColour); }
    juce::Colour GetFilterCurveColour() const { return juce::Colour(mDrawnCurveColour); }
    // The controller of a control; null when it is not bound.
    IParameterController* FindControl(size_t control) const;

private:
    void UpdateNyquist();
    void UpdateStateColours();
    float PlainValue(size_t control) const;
    // Render lock held.
    void RebuildDirtyCurves();
    float NoiseFloorY() const;

    std::vector<uint32_t> mControlIds;
    bool mHasPoints = false;
    int32_t mFilterDisplayMode = kIdle;
    float mNyquistFrequency = 22050.0f;
    bool mPreFilterOn = false;
    float mPreFilterOctaves = 0.0f;
    bool mPostFilterOn = false;
    float mPostFilterOctaves = 0.0f;
    JuceBrenvikLib::StateColour mNyquistColour{juce::Colour(0xFFFFFFFFu), std::nullopt, std::nullopt};
    float mNyquistThickness = 1.5f;
    std::vector<float> mPreFilterStrip;
    std::vector<float> mPostFilterStrip;
    std::vector<float> mPostFilterPolygon;
    JuceBrenvikLib::StateColour mFilterCurveColour{juce::Colour(0xFF0000FFu), std::nullopt, std::nullopt};
    float mFilterCurveThickness = 2.0f;
    bool mPreCurveDirty = false;
    bool mPostCurveDirty = false;
    std::chrono::steady_clock::time_point mIdleSince;
    bool mIdlePending = false;
    AxisLockedDrag mDrag;
    float mReferenceRate = 44100.0f;
    std::optional<float> mBitDepth;
    // The colours for the current state, kept by the message thread for the
    // render.
    uint32_t mDrawnNyquistColour = 0xFFFFFFFFu;
    uint32_t mDrawnCurveColour = 0xFF0000FFu;
    Clock mClock = [] { return std::chrono::steady_clock::now(); };
};

} // namespace Brenvik::JuceBrenvikLib
