#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithSecondaryParam.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Shift, ctrl or the right button switch a press to the second parameter.
constexpr int kSecondaryParamModifiers = juce::ModifierKeys::shiftModifier |
                                         juce::ModifierKeys::ctrlModifier |
                                         juce::ModifierKeys::rightButtonModifier;

bool SecondaryParamModifierHeld(const juce::MouseEvent& event)
{
    return event.mods.testFlags(kSecondaryParamModifiers);
}

} // namespace

void WithSecondaryParam::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("show-both-params", &WithSecondaryParam::mShowBoth, false);
    map.DefReadWrite("secondary-color", &WithSecondaryParam::mColour, juce::Colour(0xffffffffu));
    map.DefReadWrite("hide-secondary-tooltip", &WithSecondaryParam::mHideTooltip, false);
}

void WithSecondaryParam::SetAttributes(const XmlNode* node, const std::string& name,
                                       DeclarativeUI::SShared& shared, const ParametersAttributes& parameters)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const int32_t index = FindParamTitle(parameters, "secondary");
    if (index < 0)
        throw CException("(" + name +
                             ") WithSecondaryParam requires a multiple-param with title \"secondary\" ",
                         "WithSecondaryParam", __LINE__);
    mSecondaryIndex = index;
    const NumericConstants& constants = shared.GetNumericConstants();
    mHideTooltip = XMLUtils::GetAttributeBool("hide-secondary-tooltip", node, style, mHideTooltip, constants);
    mShowBoth = XMLUtils::GetAttributeBool("show-both-params", node, style, mShowBoth, constants);
    mColour = AColour::GetOptionalColourAttribute("secondary-color", node, style, shared).value_or(mColour);
}

int32_t WithSecondaryParam::SecondaryParamId() const
{
    return GetSlider().GetParamIdFromIdx(mSecondaryIndex);
}

void WithSecondaryParam::ParamChanged(int32_t paramId)
{
    if (!mShowBoth || paramId == -1 || paramId != SecondaryParamId())
        return;
    ISlider& slider = GetComponent();
    const float value = slider.GetSliderValue(paramId);
    if (value == mLastDrawnValue)
        return;
    slider.RepaintValueMarker(mLastDrawnValue, value);
    mLastDrawnValue = value;
}

void WithSecondaryParam::Draw(juce::Graphics& g)
{
    if (!mShowBoth)
        return;
    const int32_t id = SecondaryParamId();
    if (id == -1)
        return;
    ISlider& slider = GetComponent();
    slider.DrawValueMarker(g, mColour, slider.GetMidiAssignable(id).GetOverlayColour(), id,
                           slider.GetSliderValue(id));
}

void WithSecondaryParam::GetTooltipLines(std::vector<TooltipLine>& lines)
{
    if (mHideTooltip)
        return;
    const int32_t id = SecondaryParamId();
    const IParameterController* controller = GetSlider().FindBoundController(id);
    if (controller == nullptr)
        return;
    TooltipLine& line = lines.emplace_back();
    line.paramId = id;
    line.title = controller->GetName();
    line.text = controller->GetValueText();
    line.colour = 0x00ffffffu;
    line.flag = mEditingSecondary;
}

bool WithSecondaryParam::OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId)
{
    ISlider& slider = GetComponent();
    if (paramId != slider.GetMainParamId())
        return false;
    const bool modifier = SecondaryParamModifierHeld(event);
    // A plain press after a release the slider never saw (disabled or
    // lost) ends the earlier secondary edit as that release would have.
    if (kind == ISlider::kPointerRelease || (kind == ISlider::kPointerPress && !modifier))
    {
        if (mEditingSecondary && !mShowBoth)
            slider.SetParamIdxToPaint(0);
        mEditingSecondary = false;
    }
    if (kind == ISlider::kPointerPress && modifier)
    {
        mEditingSecondary = true;
        if (!mShowBoth)
            slider.SetParamIdxToPaint(mSecondaryIndex);
    }
    if (mEditingSecondary ||
        ((kind == ISlider::kPointerRelease || kind == ISlider::kPointerDoubleClick) && modifier))
    {
        // An entry that no longer resolves (logged) leaves the gesture on
        // the main parameter.
        const int32_t secondary = SecondaryParamId();
        if (secondary != -1)
            paramId = secondary;
    }
    return false;
}

float WithSecondaryParam::GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const
{
    // The right button would pick the fine step; only ctrl slows this drag.
    if (paramId != -1 && paramId == SecondaryParamId() && !event.mods.isCtrlDown())
        return GetSlider().mSensitivity;
    return ISlider::kNoSensitivityOverride;
}

} // namespace Brenvik::JuceBrenvikLib
