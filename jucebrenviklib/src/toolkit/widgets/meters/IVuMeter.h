#pragma once

#include <cstdint>
#include <string>

#include <juce_events/juce_events.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib
{

// A level meter over one engine output: each value becomes a position (0
// empty, 1 full scale) on the ppm scale or through the parameter's own
// mapping, and a 40 ms timer runs the release, the peak hold and the peak
// release. The view repaints only when its NeedsRepaint says a change shows.
// Message thread only.
class IVuMeter : public DeclarativeUI::SmartComponent, public IViewControlled, private juce::Timer
{
public:
    enum Mapping : int32_t
    {
        kPpm = 0,
        kParam = 1,
    };
    static constexpr int kTickMs = 40;

    IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
             uint32_t paramId);
    ~IVuMeter() override;

    // Throws CException for an unknown "vu-mapping" and the readers' errors.
    virtual void SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared);
    virtual bool NeedsRepaint(bool isPeak, float oldValue, float newValue) const = 0;
    virtual void OnLevelChanged() {}
    virtual void OnPeakChanged() {}
    void ParamChanged(uint32_t paramId) override;
    // One step of the ballistics.
    virtual void UpdateMeter();
    void UpdateAfterChildrenLoading() override;
    // A meter nobody sees (a closed editor) does not tick; shown again, it
    // catches up with its parameter.
    void ShowingChanged(bool showing) override;
    void parentHierarchyChanged() override;

    // The ppm position of a linear amplitude: 1 at full scale, 0.5 at
    // -20 dB, 0 at -70 dB and below; above full scale it passes 1.
    static float PpmPosition(float amplitude);
    // Where a level in dB sits under the current mapping.
    float DbToPosition(float dB) const;

    float GetLevel() const { return mLevel; }
    float GetPeak() const { return mPeak; }
    float GetTarget() const { return mTarget; }
    int32_t GetReleaseTicks() const { return mReleaseTicks; }
    int32_t GetPeakReleaseTicks() const { return mPeakReleaseTicks; }
    bool ShowsPeak() const { return mShowPeak; }
    bool IsTicking() const { return isTimerRunning(); }

protected:
    // The meter's length: its height when vertical, else its width.
    float Length() const;

    int32_t mMapping = kPpm;
    bool mVertical = true;
    int32_t mReleaseTicks = 0;
    int32_t mPeakHoldTicks = 0;
    int32_t mPeakReleaseTicks = 0;
    int32_t mPeakCursorSize = 0;
    bool mInvert = false;
    float mTarget = 0.0f;
    float mLevel = 0.0f;
    float mPeak = 0.0f;
    int32_t mHoldCounter = 0;
    bool mShowPeak = false;
    float mCursorFraction = 0.1f;
    bool mInfinitePeak = false;
    juce::Colour mPeakColour;
    bool mHasPeakColour = false;

private:
    void timerCallback() override;
    // Ticks only while shown.
    void Pace(bool showing);
    void RepaintIf(bool isPeak, float oldValue, float newValue);
};

namespace VuMeterViews
{
// The first parameter id of the element's "param"; throws without one.
uint32_t GetParamId(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);
} // namespace VuMeterViews

} // namespace Brenvik::JuceBrenvikLib
