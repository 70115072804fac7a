/*
 * Turns a value, the random amount and the deviation into one generated position, which feeds both
 * the painting and the tooltip text. Draw snaps that position and paints two places, a solid
 * handle and a faint shadow, which swap roles when the lock is on. The text is built from the
 * unsnapped position and stored in the slider on each mouse event. Touching the slider first
 * writes the deviation parameter back to its centre, and a slot can do the same.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFaderRandomAndTooltip.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "basictools/log/CLog.h"
#include "basictools/math/mapping/PotardMappingUtils.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// 51 of 255, a fifth of full opacity.
constexpr juce::uint8 kRandomTooltipGhostAlpha = 0x33;
// A continuous generated value this close to the value is not worth a word.
constexpr float kRandomTooltipSameValue = 0.01f;

// Whole octaves from -2 to +2 over the travel.
int32_t RandomTooltipOctave(float position)
{
    // Truncation goes towards zero, so octave 0 covers everything between 0.25 and 0.75, while -2
    // and +2 are met only at the very ends: 0.3 gives trunc(-0.8) = 0.
    return static_cast<int32_t>(std::trunc(std::clamp(position, 0.0f, 1.0f) * 4.0f - 2.0f));
}

} // namespace

void WithFaderRandomAndTooltip::SetAttributes(const XmlNode* node, const std::string& name,
                                              DeclarativeUI::SShared& shared,
                                              const ParametersAttributes& parameters)
{
    mOctave = XMLUtils::GetAttributeBool("is-octave", node, nullptr, mOctave, shared.GetNumericConstants());
    // Has to come before the slots below: mDeviationIndex is -1 until the parameters have been
    // looked up.
    WithFaderRandom::SetAttributes(node, name, shared, parameters);
    mDiscreteColours =
        DeclarativeUI::UIBuilderUtils::GetAttributeColourList(shared, "discrete-colors", node, nullptr, ",");
    mOffColour = AColour::GetOptionalColourAttribute("off-color", node, nullptr, shared).value_or(mOffColour);

    ISlider& slider = GetComponent();
    if (mDeviationIndex >= 0)
        slider.RegisterSlot("ResetDeviation", e_void_void,
                            std::function<void()>([this] { ResetDeviation(); }));
    if (mOffColour.getARGB() != 0x00ffffffu)
        slider.RegisterSlot("SetOff", e_void_int,
                            std::function<void(int)>(
                                [this, &slider](int off)
                                {
                                    // Only 1 switches off; any other number switches back on.
                                    mOff = off == 1;
                                    slider.repaint();
                                }));
}

void WithFaderRandomAndTooltip::ResetDeviation()
{
    ISlider& slider = GetComponent();
    // -1 stands for no deviation parameter and ends the call below. The parameter runs from 0 to
    // 1, so its centre 0.5 is deviation 0.
    const int32_t id = mDeviationIndex >= 0 ? slider.GetParamIdFromIdx(mDeviationIndex) : -1;
    // Written only when it changes: a drag would open a host gesture on
    // every step otherwise.
    if (id == -1 || slider.ControllerOf(id).GetValue() == 0.5f)
        return;
    // A failed write is logged and goes no further, so the mouse event that caused it still runs
    // to its end.
    try
    {
        WriteNormalisedValue(id, 0.5f);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "Slider ", slider.getName().toStdString(),
                    " ResetDeviation: ", error.what());
    }
}

float WithFaderRandomAndTooltip::GetGeneratedValue(float value) const
{
    const float position = std::clamp(value + mAmount * GetGeneratedOffset(value), 0.0f, 1.0f);
    // std::clamp lets a NaN through, so the plain value stands in for it.
    return std::isfinite(position) ? position : value;
}

float WithFaderRandomAndTooltip::SnapGenerated(float position) const
{
    // Octaves -2..2 become quarters of the travel: 0.3 is octave 0 and lands on 0.5. This needs no
    // steps on the parameter.
    if (mOctave)
        return static_cast<float>(RandomTooltipOctave(position) + 2) * 0.25f;
    return StepPosition(position, GetPaintedStepCount());
}

juce::Colour WithFaderRandomAndTooltip::ColourAt(float position, juce::Colour base) const
{
    // Off wins over the step colours, for the handle and the shadow alike.
    if (mOff)
        return mOffColour;
    const int32_t count = GetPaintedStepCount();
    if (count < 1)
        return base;
    const auto index = static_cast<size_t>(StepIndex(position, count));
    // The list may be shorter than the steps: with five steps and three colours, 0.9 is step 4 and
    // keeps the base colour.
    return index < mDiscreteColours.size() ? mDiscreteColours[index] : base;
}

void WithFaderRandomAndTooltip::Draw(juce::Graphics& g)
{
    ISlider& slider = GetComponent();
    const float thickness = mSize * (IsHoveredOrDragged() ? mHoverSizeRatio : 1.0f) * GetHeightRatio();
    const juce::Colour base =
        UsesHoverLook() && mHoverColour.getARGB() != 0x00000000u ? mHoverColour : mColour;
    const float value = GetPaintedValue();
    // Only the generated position is snapped; the value is drawn where it is.
    const float generated = SnapGenerated(GetGeneratedValue(value));
    // Locked, the value is the handle and the generated value its shadow.
    const float handle = mLocked ? value : generated;
    const float shadow = mLocked ? generated : value;
    DrawShape(g, slider.GetValueArea(handle, thickness), ColourAt(handle, base));
    // Painted after the handle, so it tints the handle where the two overlap.
    g.setColour(ColourAt(shadow, base).withAlpha(kRandomTooltipGhostAlpha));
    g.fillRect(slider.GetValueArea(shadow, thickness));
}

std::string WithFaderRandomAndTooltip::GetGeneratedText() const
{
    if (mLocked)
        return {};
    const float value = GetPaintedValue();
    const float generated = GetGeneratedValue(value);
    const int32_t count = GetPaintedStepCount();
    if (count >= 1)
    {
        int32_t number = 0;
        int32_t index = 0;
        if (mOctave)
        {
            number = RandomTooltipOctave(generated);
            // Shifted to 0..4 to compare with the value's step, which lines up on a five-step
            // parameter.
            index = number + 2;
        }
        else
        {
            index = StepIndex(generated, count);
            number = index + 1;
        }
        if (index == StepIndex(value, count))
            return {};
        return "Generated: " + std::to_string(number) + " / Initial: @";
    }
    if (std::abs(generated - value) <= kRandomTooltipSameValue)
        return {};
    ISlider& slider = Slider();
    // The mapping reads parameter values: a reversed slider's value is
    // mirrored back first.
    const float normalised = slider.IsValueReversed() ? 1.0f - generated : generated;
    const float display = slider.ControllerOf(slider.GetParamIdFromIdx(0)).GetMapping().ToPlain(normalised);
    return "Generated: " + MappingTools::FormatFloat(0, display) + " / Initial: @";
}

bool WithFaderRandomAndTooltip::OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId)
{
    ISlider& slider = GetComponent();
    // Unlocked, the handle sits at the generated value, so a deviation left in place would hold it
    // away from the pointer during a drag.
    if (kind <= ISlider::kPointerDrag && mDeviationIndex >= 0 &&
        paramId == slider.GetParamIdFromIdx(slider.GetParamIdxToPaint()))
        ResetDeviation();
    // Set on moves too, so an empty result clears an earlier text.
    slider.mTooltipTemplate = GetGeneratedText();
    return WithFader::OnMouseEvent(kind, event, paramId);
}

} // namespace Brenvik::JuceBrenvikLib
