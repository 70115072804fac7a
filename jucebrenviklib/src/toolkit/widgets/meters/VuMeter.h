#pragma once

#include <cstdint>
#include <string>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterViews.h"

namespace Brenvik::JuceBrenvikLib
{

// The stand-alone level meter of element "vumeter": a frame of a foreground
// strip chosen by the level, or the foreground cut at the level, or without
// pictures a bar in the background colour with an edge line; a peak frame,
// cut or cursor above it. Its own ballistics on a 40 ms timer: the level
// falls back to zero after each rise, the peak holds and then falls toward
// the level. Message thread only.
class VuMeter : public DeclarativeUI::SmartComponent, public IViewControlled, public juce::Timer
{
public:
    static constexpr int kTickMs = 40;

    VuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
            uint32_t paramId);
    ~VuMeter() override;

    // Throws CException for a picture that cannot be found and the readers' errors.
    static VuMeter* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void ParamChanged(uint32_t paramId) override;
    virtual void UpdateMeter();
    void timerCallback() override;
    // One ballistics step; tick counts the hold and fall counters down.
    void Update(bool tick);
    void UpdateAfterChildrenLoading() override;
    void UpdateChildrenBounds() override;
    void DrawBackground(juce::Graphics& g) override;

    // The parameter's value as a meter position.
    float MappedValue() const;
    float GetLevel() const { return mLevel; }
    float GetPeak() const { return mPeak; }
    int32_t GetFallTicks() const { return mFallTicks; }
    bool ShowsPeak() const { return mShowPeak; }
    int32_t GetPeakCursorSize() const { return mPeakCursorSize; }
    const VuMeterViews::MeterPictures& GetPictures() const { return mPictures; }

private:
    void RepaintIfShowing();
    float Length() const { return static_cast<float>(mVertical ? getHeight() : getWidth()); }

    bool mVertical = true;
    bool mInvert = false;
    float mTarget = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    float mStep = 0.0f;
    bool mGoBackToZero = true;
    int32_t mFallTicks = 10;
    int32_t mFallCounter = 0;
    int32_t mPeakCounter = 0;
    bool mShowPeak = false;
    int32_t mPeakCursorSize = 3;
    int32_t mPeakShowTicks = 10;
    float mCursorFraction = 0.1f;
    bool mUseParamMapping = false;
    int32_t mEdgeSize = 4;
    int32_t mEdgePixels = 0;
    juce::Colour mEdgeColour{0x00FFFFFFu};
    VuMeterViews::MeterPictures mPictures;
};

} // namespace Brenvik::JuceBrenvikLib
