/*
 * Turns parameter changes into a target position and lets the displayed level and peak follow it.
 * ParamChanged writes mTarget; UpdateMeter moves mLevel and mPeak towards it, one step per timer
 * tick, or straight from ParamChanged when the timer is not wanted. SetAttributes has to run
 * before UpdateAfterChildrenLoading, which relies on the tick counts and cursor size it read. The
 * timer stops itself once level and peak have settled, and the next change restarts it if the
 * meter is showing.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/IVuMeter.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The segments of the ppm scale: above each amplitude threshold the position
// is offset + slope * dB.
struct PpmSegment
{
    float threshold;
    float offset;
    float slope;
};
// Thresholds must stay in falling order, since PpmOf takes the first one exceeded. Neighbouring
// lines meet at their border: at -20 dB both 1 - 0.5 and 0.9 - 0.4 give 0.5, so the scale has no
// jump.
constexpr PpmSegment kPpmSegments[] = {
    {0.1f, 1.0f, 0.025f},    {0.031622775f, 0.9f, 0.02f},
    {0.01f, 0.75f, 0.015f},  {0.0031622776f, 0.45f, 0.0075f},
    {0.001f, 0.2f, 0.0025f}, {0.00031622776f, 0.35f, 0.005f},
};

float PpmOf(float amplitude, float dB)
{
    for (const PpmSegment& segment : kPpmSegments)
        if (amplitude > segment.threshold)
            return segment.offset + segment.slope * dB;
    return 0.0f;
}

int32_t Ticks(float ms)
{
    // The cast drops the remainder: 400 ms gives 10 ticks, 39 ms gives 0, which UpdateMeter treats
    // as no release at all.
    return static_cast<int32_t>(ms * 0.025f);
}

} // namespace

uint32_t VuMeterViews::GetParamId(const XmlNode* node, const std::string& name,
                                  DeclarativeUI::SShared& shared)
{
    return RequireFirstParamId(GetParametersAttributes(node, name, shared, "param"), name);
}

IVuMeter::IVuMeter(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this)
{
}

IVuMeter::~IVuMeter()
{
    stopTimer();
}

float IVuMeter::PpmPosition(float amplitude)
{
    // NaN and silence read as an empty meter.
    if (!(amplitude > 0.0f))
        return 0.0f;
    return PpmOf(amplitude, 20.0f * log10f(amplitude));
}

float IVuMeter::DbToPosition(float dB) const
{
    // The segments are chosen by amplitude, so the dB value is converted back first; 0.1660964 is
    // log2(10) / 20. For -6 dB the amplitude is about 0.5, above 0.1, and the position is 1 - 0.15
    // = 0.85.
    if (mMapping == kPpm)
        return PpmOf(std::exp2(0.1660964f * dB), dB);
    const IParameterController* controller = FindControllerAt(0);
    if (controller == nullptr)
        return 0.0f;
    return controller->GetMapping().ToNormalized(dB);
}

void IVuMeter::SetAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    mVertical = !read.Flag("horizontal", false);
    mReleaseTicks = Ticks(read.Number("release-time", 400.0f));
    // Without its own time the peak falls as fast as the level. The default comes from whole
    // ticks: a release of 100 ms is 2 ticks, passed on as 80 ms, and gives 2 ticks again.
    mPeakReleaseTicks = Ticks(read.Number("peak-release-time", static_cast<float>(mReleaseTicks * kTickMs)));
    mPeakHoldTicks = Ticks(read.Number("peak-hold-time", 400.0f));
    // The current value is the default, so a size set beforehand survives a missing attribute. A
    // size of 0 turns the peak off further down.
    mPeakCursorSize =
        static_cast<int32_t>(read.Number("peak-cursor-size", static_cast<float>(mPeakCursorSize)));
    mInfinitePeak = read.Flag("infinite-peak", mInfinitePeak);
    if (read.Find("peak-color") != nullptr)
    {
        mPeakColour = read.Colour("peak-color", juce::Colour());
        mHasPeakColour = true;
    }
    mShowPeak = mPeakHoldTicks > 0 && mPeakCursorSize > 0;
    mInvert = read.Flag("invert", mInvert);
    const std::string mapping = read.Text("vu-mapping", "ppm");
    if (mapping == "ppm")
        mMapping = kPpm;
    else if (mapping == "param")
        mMapping = kParam;
    else
        BRENVIK_THROW(std::string("vu-mapping") + "argument for component " + getName().toStdString() +
                      "is not a valid vu-meter mapping.");
}

float IVuMeter::Length() const
{
    return static_cast<float>(mVertical ? getHeight() : getWidth());
}

void IVuMeter::UpdateAfterChildrenLoading()
{
    const float length = Length();
    mCursorFraction = length > 0.0f ? static_cast<float>(mPeakCursorSize) / length : 0.0f;
    // If there is nothing to move, the first tick finds the meter settled and stops the timer
    // again.
    if (mReleaseTicks > 0 || mShowPeak)
        startTimer(kTickMs);
}

void IVuMeter::ShowingChanged(bool showing)
{
    Pace(showing);
    SmartComponent::ShowingChanged(showing);
}

void IVuMeter::parentHierarchyChanged()
{
    // Put in or taken out of a window without a visibility change.
    Pace(isShowing());
}

// Starting a running timer would restart its interval, so repeated hierarchy changes could keep
// putting off the next tick; hence the check.
void IVuMeter::Pace(bool showing)
{
    if (!showing)
        stopTimer();
    else if ((mReleaseTicks > 0 || mShowPeak) && !isTimerRunning())
        startTimer(kTickMs);
}

void IVuMeter::ParamChanged(uint32_t)
{
    DeclarativeUI::GuardCallback("IVuMeter::ParamChanged",
                                 [&]
                                 {
                                     const IParameterController* controller = FindControllerAt(0);
                                     if (controller == nullptr)
                                         return;
                                     const float v = controller->GetValue();
                                     // A NaN from the engine must not stick in the ballistics.
                                     mTarget = mMapping == kPpm ? PpmPosition(v) : (std::isnan(v) ? 0.0f : v);
                                     // The next tick picks up mTarget. An extra step here would
                                     // make the release faster than its set time.
                                     if (isTimerRunning())
                                         return;
                                     // A meter at rest on screen ticks again for its ballistics.
                                     if ((mReleaseTicks > 0 || mShowPeak) && isShowing())
                                         startTimer(kTickMs);
                                     else
                                         UpdateMeter();
                                 });
}

void IVuMeter::timerCallback()
{
    DeclarativeUI::GuardCallback("IVuMeter::timerCallback",
                                 [&]
                                 {
                                     // The step comes before the test so that the last movement is
                                     // still drawn. Exact float comparison works because a
                                     // finished rise or fall ends on mTarget itself.
                                     UpdateMeter();
                                     // Nothing moves until the level does: the meter rests.
                                     if (mLevel == mTarget &&
                                         (!mShowPeak || mPeak == mTarget || mInfinitePeak))
                                         stopTimer();
                                 });
}

void IVuMeter::RepaintIf(bool isPeak, float oldValue, float newValue)
{
    if (isShowing() && NeedsRepaint(isPeak, oldValue, newValue))
        repaint();
}

void IVuMeter::UpdateMeter()
{
    const auto fall = [this](float from, int32_t ticks)
    {
        // A step is a fixed share of full scale: with 10 ticks 0.55 becomes 0.45, or stops at 0.5
        // if that is the target. A level of 1.3 falling to 0 goes to 1 first, not to 1.2.
        const float next = from - 1.0f / static_cast<float>(ticks);
        return next < mTarget ? mTarget : std::min(next, 1.0f);
    };
    const float oldLevel = mLevel;
    mLevel = mLevel > mTarget && mReleaseTicks > 0 ? fall(mLevel, mReleaseTicks) : mTarget;
    OnLevelChanged();
    if (mParameterValueChangedSignal != nullptr)
        (*mParameterValueChangedSignal)(static_cast<double>(mLevel));
    RepaintIf(false, oldLevel, mLevel);
    if (!mShowPeak)
        return;
    const float oldPeak = mPeak;
    if (mPeak > mTarget)
    {
        // With a hold of 10 ticks the peak stays for ten steps after a drop and falls from the
        // eleventh. An infinite peak neither counts nor falls.
        if (mHoldCounter > 0 && !mInfinitePeak)
            --mHoldCounter;
        else if (!mInfinitePeak)
            mPeak = mPeakReleaseTicks > 0 ? fall(mPeak, mPeakReleaseTicks) : mTarget;
    }
    else
    {
        mPeak = mTarget;
        // Reaching the peak again, even exactly, refills the hold.
        mHoldCounter = mPeakHoldTicks;
    }
    OnPeakChanged();
    RepaintIf(true, oldPeak, mPeak);
}

} // namespace Brenvik::JuceBrenvikLib
