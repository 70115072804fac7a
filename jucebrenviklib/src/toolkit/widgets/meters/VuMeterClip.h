#pragma once

#include <cstdint>
#include <string>

#include <juce_events/juce_events.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{

// The clip light of a level meter: a latching image button that lights when
// the level titled "Peak" reaches full scale, and goes out by itself a hold
// time after the level fell back (from "reset-time" or the item of the
// parameter titled "Reset Mode"), or on a click or the slot "ResetClip".
// Element "vumeterclip". Message thread only.
class VuMeterClip : public Button, public IViewControlled, public juce::Timer
{
public:
    // A level at or above this lights the clip.
    static constexpr float kClipLevel = 0.999f;

    VuMeterClip(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                const std::vector<uint32_t>& paramIds);
    ~VuMeterClip() override;

    // Throws CException without a parameter titled "Peak", for a missing
    // image and for the readers' errors.
    static VuMeterClip* Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared);

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void DrawBackground(juce::Graphics& g) override;
    void ParamChanged(uint32_t paramId) override;
    void timerCallback() override;

    bool IsLit() const { return mLit; }
    bool IsAutoReset() const { return mAutoReset; }
    int32_t GetHoldMs() const { return mHoldMs; }
    void ResetClip();

protected:
    bool RegisterSlotImpl(const std::string& name) override;

private:
    void SetLit(bool lit);

    int32_t mPeakParamId = -1;
    int32_t mResetModeParamId = -1;
    int32_t mHoldMs = 0;
    bool mLit = false;
    bool mAutoReset = false;
    float mGlowMarginVertical = 0.0f;
    float mGlowMarginHorizontal = 0.0f;
};

} // namespace Brenvik::JuceBrenvikLib
