/*
 * Paints the possible spread of a randomised value, and a thin marker at the generated one,
 * beneath the fader handle. SetAttributes finds the amount, deviation and lock parameters by
 * title, and ParamChanged then caches their values and asks for a repaint. Draw works from that
 * cache together with the displayed value: it turns the deviation into an offset, clamps and steps
 * the resulting position, and asks the slider's geometry for the rectangles. The base fader is
 * drawn last, so the handle stays on top.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFaderRandom.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The marker of the generated value is a line this thick.
constexpr float kFaderRandomMarkerSize = 2.0f;
// Out of 255, so about 30% opacity. The uint8 type matters: it selects the withAlpha overload that
// takes 0 to 255, where a float would be read as 0 to 1.
constexpr juce::uint8 kFaderRandomMarkerAlpha = 0x4c;

// Infinities end up at 0 or 1, but a NaN passes through the clamp unchanged, so callers test for
// it themselves.
float FaderRandomUnit(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

void WithFaderRandom::SetAttributes(const XmlNode* node, const std::string& name,
                                    DeclarativeUI::SShared& shared, const ParametersAttributes& parameters)
{
    // Must come first: the default marker colour below is derived from the base's mColour.
    WithFader::SetAttributes(node, name, shared, parameters);
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();

    mAmountIndex = FindParamTitle(parameters, "rand-amount");
    mDeviationIndex = FindParamTitle(parameters, "deviation");
    mLockIndex = FindParamTitle(parameters, "rand-lock");
    mRandomColour =
        AColour::GetOptionalColourAttribute("rand-color", node, style, shared).value_or(mRandomColour);
    mRandomFaderColour = AColour::GetOptionalColourAttribute("rand-fader-color", node, style, shared)
                             .value_or(mColour.withAlpha(kFaderRandomMarkerAlpha));
    // Only the starting amount; a change of the "rand-amount" parameter replaces it in
    // ParamChanged.
    mAmount = XMLUtils::GetOptionalAttributeWithMax<float>("rand-default-value", node, style, mAmount,
                                                           constants, std::numeric_limits<float>::max());
    mTriangle = XMLUtils::GetAttributeBool("triangle-random", node, style, mTriangle, constants);
    mShowBackground =
        XMLUtils::GetAttributeBool("show-random-background", node, style, mShowBackground, constants);
    mScaledAmount = XMLUtils::GetAttributeBool("scaled-rand-amount", node, style, mScaledAmount, constants);

    ISlider& slider = GetComponent();
    // The slot captures this feature and the slider by reference, so it must not be called once
    // either is gone. Zero and negative arguments hide the background.
    slider.RegisterSlot("ShowRandomBackground", e_void_int,
                        std::function<void(int)>(
                            [this, &slider](int show)
                            {
                                mShowBackground = show > 0;
                                slider.repaint();
                            }));
}

void WithFaderRandom::ParamChanged(int32_t paramId)
{
    if (paramId == -1)
        return;
    ISlider& slider = GetComponent();
    // A negative index matches nothing and is never looked up.
    const auto isEntry = [&slider, paramId](int32_t index)
    { return index >= 0 && slider.GetParamIdFromIdx(index) == paramId; };
    // The deviation moves the value, so it turns with a reversed slider;
    // the amount and the lock are no positions and read as they are.
    const auto plain = [&slider, paramId]
    {
        // A non-finite reading becomes 0, which hides the random display for the amount and means
        // unlocked for the lock.
        const float value = slider.ControllerOf(paramId).GetValue();
        return std::isfinite(value) ? value : 0.0f;
    };
    if (isEntry(mAmountIndex))
        mAmount = plain();
    else if (isEntry(mDeviationIndex))
        mDeviation = 2.0f * slider.GetSliderValue(paramId) - 1.0f;
    else if (isEntry(mLockIndex))
        mLocked = plain() > 0.5f;
    else
        return;
    slider.repaint();
}

float WithFaderRandom::GetPaintedValue() const
{
    ISlider& slider = Slider();
    return slider.GetSliderValue(slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()));
}

int32_t WithFaderRandom::GetPaintedStepCount() const
{
    ISlider& slider = Slider();
    return std::max(slider.ControllerOf(slider.GetParamIdFromIdx(slider.GetParamIdxToPaint())).GetItemCount(),
                    0);
}

// With value 0.25 and amount 0.4 the range is -0.1 to 0.3. Deviation -1 returns -0.1, deviation 1
// returns 0.3, and deviation 0 takes the upper branch and gives about 0.055.
float WithFaderRandom::GetGeneratedOffset(float value) const
{
    if (!mTriangle)
        return mDeviation;
    // The inverse of a triangular distribution over [low, high] whose mode
    // is no offset, at the deviation's place in [0, 1].
    const float low = -value * mAmount;
    const float high = (1.0f - value) * mAmount;
    const float width = high - low;
    const float p = mDeviation * 0.5f + 0.5f;
    // The mode splits the distribution at -low / width, and each side has its own root. The width
    // test avoids dividing by zero when the amount is 0.
    if (width != 0.0f && -low / width > p)
        return low + std::sqrt(std::max(p * -low * width, 0.0f));
    return high - std::sqrt(std::max((0.5f - mDeviation * 0.5f) * high * width, 0.0f));
}

int32_t WithFaderRandom::StepIndex(float position, int32_t count)
{
    if (count < 1 || !std::isfinite(position))
        return 0;
    // Position 1 would floor to count, one past the last step, hence the clamp below.
    const float step = std::floor(FaderRandomUnit(position) * static_cast<float>(count));
    return std::clamp(static_cast<int32_t>(step), 0, count - 1);
}

// Spreads the steps so that the last one lands on 1: with 4 steps, 0.5 falls in step 2 and returns
// 2/3. A count below 1 means continuous and leaves the position alone; a single step returns early
// because count - 1 would divide by zero.
float WithFaderRandom::StepPosition(float position, int32_t count)
{
    if (count < 1)
        return position;
    if (count == 1)
        return 0.0f;
    return static_cast<float>(StepIndex(position, count)) / static_cast<float>(count - 1);
}

void WithFaderRandom::Draw(juce::Graphics& g)
{
    // A fully transparent colour counts as unset and turns off the marker as well as the
    // background.
    if (mRandomColour.getARGB() != 0x00000000u && mAmount > 0.0f && !mLocked)
    {
        ISlider& slider = GetComponent();
        const float value = GetPaintedValue();
        const float thickness = mSize * GetHeightRatio();
        if (mShowBackground)
        {
            // From the handle at the low end to the one at the high end,
            // along the travel whichever way it runs.
            const juce::Rectangle<float> low =
                slider.GetValueArea(FaderRandomUnit(value - mAmount), thickness);
            const juce::Rectangle<float> high =
                slider.GetValueArea(FaderRandomUnit(value + mAmount), thickness);
            g.setColour(mRandomColour);
            g.fillRect(low.getUnion(high));
        }
        // Without the triangle, value 0.5, deviation 0.5 and a scaled amount of 0.2 give offset
        // 0.1 and position 0.6.
        float offset = GetGeneratedOffset(value);
        if (mScaledAmount)
            offset *= mAmount;
        float position = FaderRandomUnit(value + offset);
        if (!std::isfinite(position))
            position = value;
        position = StepPosition(position, GetPaintedStepCount());
        // The thin line is centred on the handle-sized area for the same position, so it marks
        // where the handle's middle would be.
        const juce::Rectangle<float> marker =
            slider.GetValueArea(position, kFaderRandomMarkerSize)
                .withCentre(slider.GetValueArea(position, thickness).getCentre());
        g.setColour(mRandomFaderColour);
        g.fillRect(marker);
    }
    WithFader::Draw(g);
}

} // namespace Brenvik::JuceBrenvikLib
