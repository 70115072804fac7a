/*
 * A clip light: it switches on when the peak parameter reaches kClipLevel and goes out by a click,
 * by the ResetClip slot or, with automatic reset, after a hold time. Create finds the peak and
 * reset mode parameters by title and stores their ids. ParamChanged then tells the two apart,
 * either changing the hold time or setting the light. The timer works as a single shot that starts
 * once the level is below the limit again. All switching goes through SetLit, which keeps mLit and
 * the button's toggle state equal.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/VuMeterClip.h"

#include <limits>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GuardedSlot.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/widgets/WidgetAttributeReader.h"

namespace Brenvik::JuceBrenvikLib
{

VuMeterClip::VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                         const std::vector<uint32_t>& paramIds)
    : Button(name, true), IViewControlled(generator, paramIds, this)
{
}

VuMeterClip::~VuMeterClip()
{
    // Stopped first, so no pending reset can reach a light that is being destroyed.
    stopTimer();
}

VuMeterClip* VuMeterClip::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const WidgetAttributeReader read(node, shared);
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // -1 marks a parameter that was not given. Reset Mode may be missing, and if a title occurs
    // twice the last one counts.
    int32_t peakId = -1;
    int32_t resetModeId = -1;
    for (size_t i = 0; i < parameters.names.size() && i < parameters.ids.size(); ++i)
    {
        if (parameters.names[i] == "Reset Mode")
            resetModeId = static_cast<int32_t>(parameters.ids[i]);
        else if (parameters.names[i] == "Peak")
            peakId = static_cast<int32_t>(parameters.ids[i]);
    }
    // Without the level the light could never show anything; refused here
    // rather than failing at the first value.
    if (peakId == -1)
        BRENVIK_THROW("vumeterclip " + name + ": a parameter titled Peak is required (multiple_params)");
    const ToggleAttribute toggle = Button::GetToggleAttribute(node, read.Style(), shared);
    auto clip = std::make_unique<VuMeterClip>(name, shared.mGenerator, parameters.ids);
    clip->mPeakParamId = peakId;
    clip->mResetModeParamId = resetModeId;
    clip->SetToggleAttributes(toggle);
    // Without a positive reset-time the light starts with automatic reset off. The Reset Mode
    // parameter can still turn it on later.
    const auto time = static_cast<int32_t>(read.Number("reset-time", 0.0f));
    clip->mAutoReset = time > 0;
    if (time > 0)
        clip->startTimer(clip->mHoldMs);
    clip->mHoldMs = time;
    clip->mGlowMarginVertical = read.Number("glow-margin-vertical", 0.0f);
    clip->mGlowMarginHorizontal = read.Number("glow-margin-horizontal", 0.0f);
    return clip.release();
}

void VuMeterClip::SetLit(bool lit)
{
    mLit = lit;
    SetToggleState(lit);
}

void VuMeterClip::ResetClip()
{
    SetLit(false);
}

// Pressing anywhere on the light puts it out. The event then goes straight to SmartComponent,
// passing over Button's own handling.
void VuMeterClip::mouseDown(const juce::MouseEvent& e)
{
    DeclarativeUI::GuardCallback("VuMeterClip::mouseDown", [&] { SetLit(false); });
    SmartComponent::mouseDown(e);
}

// Left empty on purpose of the override: Button's handling of a release does not run, so a click
// cannot change the toggle state set by SetLit.
void VuMeterClip::mouseUp(const juce::MouseEvent&)
{
}

bool VuMeterClip::RegisterSlotImpl(const std::string& name)
{
    // Any other slot name is left to Button, whose answer is returned unchanged.
    if (name != "ResetClip")
        return Button::RegisterSlotImpl(name);
    DeclarativeUI::RegisterGuardedSlot<VuMeterClip>(*this, "ResetClip",
                                                    [](VuMeterClip& clip) { clip.ResetClip(); });
    return true;
}

void VuMeterClip::ParamChanged(uint32_t paramId)
{
    DeclarativeUI::GuardCallback(
        "VuMeterClip::ParamChanged",
        [&]
        {
            // The test for -1 must come first: cast to unsigned, -1 would turn into 4294967295 and
            // could match a real id.
            if (mResetModeParamId != -1 && paramId == static_cast<uint32_t>(mResetModeParamId))
            {
                const IParameterController* mode = FindBoundController(mResetModeParamId);
                if (mode == nullptr)
                    return;
                const int32_t index = mode->GetDiscreteIndex();
                // Modes 0, 2 and 3 hold for 200, 1500 and 3000 ms. Any other index switches the
                // automatic reset off, and a lit light then stays on until a click or the slot
                // clears it.
                if (index == 0 || index == 2 || index == 3)
                {
                    mAutoReset = true;
                    // The period in force until now runs once more.
                    startTimer(mHoldMs);
                    mHoldMs = index == 0 ? 200 : index == 2 ? 1500 : 3000;
                }
                else
                {
                    mAutoReset = false;
                    stopTimer();
                    mHoldMs = 0;
                }
                // Leaves before the peak check, so a change of mode neither lights the clip nor
                // starts its countdown a second time.
                return;
            }
            const IParameterController* peak = FindBoundController(mPeakParamId);
            if (peak == nullptr)
                return;
            // Each value at or above the limit cancels a running countdown, so the hold time
            // counts from the first value below it.
            if (peak->GetValue() >= kClipLevel)
            {
                stopTimer();
                SetLit(true);
            }
            else if (mLit && mAutoReset && !isTimerRunning())
            {
                startTimer(mHoldMs);
            }
        });
}

void VuMeterClip::timerCallback()
{
    DeclarativeUI::GuardCallback("VuMeterClip::timerCallback",
                                 [&]
                                 {
                                     // JUCE timers repeat, so stopping here makes this a single
                                     // shot.
                                     stopTimer();
                                     SetLit(false);
                                 });
}

void VuMeterClip::DrawBackground(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    // The glow painted round the light must fit inside the component.
    if (mGlowMarginVertical > 0.0f && w > 0)
    {
        // s is the width left after taking the margin from both sides. With a width of 100 and a
        // margin of 0.25, s is 50 and the picture moves 25 to the right to stay centred. From a
        // margin of 0.5 on nothing is left, and nothing is painted.
        const auto s = static_cast<int>((1.0f - 2.0f * mGlowMarginVertical) * static_cast<float>(w));
        if (s <= 0)
            return;
        // Scaling comes first and the shift second, so the shift is in full pixels and is not
        // scaled with the picture.
        g.addTransform(juce::AffineTransform::scale(static_cast<float>(s) / static_cast<float>(w), 1.0f)
                           .translated(static_cast<float>((w - s) / 2), 0.0f));
    }
    else if (mGlowMarginHorizontal > 0.0f && h > 0)
    {
        // Reached only when the first margin did not apply, so at most one direction is ever
        // shrunk.
        const auto s = static_cast<int>((1.0f - 2.0f * mGlowMarginHorizontal) * static_cast<float>(h));
        if (s <= 0)
            return;
        g.addTransform(juce::AffineTransform::scale(1.0f, static_cast<float>(s) / static_cast<float>(h))
                           .translated(0.0f, static_cast<float>((h - s) / 2)));
    }
    PaintButton(g, GetImageForState(GetToggleState()));
}

} // namespace Brenvik::JuceBrenvikLib
