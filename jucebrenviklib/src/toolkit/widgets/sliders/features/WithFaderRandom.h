#pragma once

#include <cstdint>
#include <string>

#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFader.h"

namespace Brenvik::JuceBrenvikLib
{

// A fader that also shows how its value is randomised: the range of plus or
// minus the random amount around the value, and a marker where the
// generated value lies inside it. The parameters titled "rand-amount",
// "deviation" and "rand-lock" drive it; without them the amount is
// "rand-default-value", the deviation 0 and the display unlocked.
class WithFaderRandom : public WithFader
{
public:
    // Unlike the plain fader, its settings are not in the attribute map.
    static void AddAttributesToMap(DeclarativeUI::AttributesMap& /*map*/) {}
    // The fader's attributes, then the random ones. Throws CException.
    void SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                       const ParametersAttributes& parameters);
    void ParamChanged(int32_t paramId);
    void Draw(juce::Graphics& g);

protected:
    WithFaderRandom() = default;
    ~WithFaderRandom() = default;

    // The slider value of the painted parameter.
    float GetPaintedValue() const;
    // The painted parameter's number of steps; 0 when it is continuous.
    int32_t GetPaintedStepCount() const;
    // The offset the deviation gives before any scaling by the amount:
    // the deviation itself, or its place in a triangular distribution
    // around the value.
    float GetGeneratedOffset(float value) const;
    // The step of position among count steps.
    static int32_t StepIndex(float position, int32_t count);
    // position moved onto its step: the first step at 0, the last at 1.
    static float StepPosition(float position, int32_t count);

    int32_t mAmountIndex = -1;
    int32_t mDeviationIndex = -1;
    int32_t mLockIndex = -1;
    float mAmount = 0.0f;
    // In [-1, 1]; 0: the generated value is the value.
    float mDeviation = 0.0f;
    bool mLocked = false;
    bool mTriangle = false;
    bool mShowBackground = true;
    bool mScaledAmount = true;
    // 0x00000000: no random range and no marker.
    juce::Colour mRandomColour{0x00000000u};
    juce::Colour mRandomFaderColour{0x00000000u};
};

} // namespace Brenvik::JuceBrenvikLib
