/*
 * Hides a slider whose current parameter equals its default, in one of two ways chosen by
 * SetAttributes. In component mode ParamChanged switches the alpha of the whole slider and Draw
 * does nothing; otherwise ParamChanged does nothing and Draw paints a cover. Both ask IsAtDefault
 * at the moment they run, so no hidden state is kept between calls.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithHideOnDefaultValue.h"

#include <algorithm>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

void WithHideOnDefaultValue::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("hidding-color", &WithHideOnDefaultValue::mHidingColour, juce::Colour(0xff555555u));
}

void WithHideOnDefaultValue::SetAttributes(const XmlNode* node, const std::string& /*name*/,
                                           DeclarativeUI::SShared& shared,
                                           const ParametersAttributes& /*parameters*/)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    // Without the attribute the colour already held is kept.
    mHidingColour =
        AColour::GetOptionalColourAttribute("hidding-color", node, style, shared).value_or(mHidingColour);
    mHideComponentMode =
        XMLUtils::GetAttributeBool("hide-component-mode", node, style, false, shared.GetNumericConstants());
}

bool WithHideOnDefaultValue::IsAtDefault()
{
    ISlider& slider = GetComponent();
    // The current entry (the first until one is chosen) decides, whichever
    // entry the view paints.
    const int32_t id = slider.GetParamIdFromIdx(std::max(slider.GetCurrentIdx(), 0));
    // A current entry that does not resolve (logged) keeps the slider visible.
    const IParameterController* controller = slider.FindBoundController(id);
    // The comparison is exact, so a value that is off by a rounding error counts as changed and
    // shows the slider.
    return controller != nullptr && slider.GetSliderValue(id) == controller->GetDefaultValue();
}

void WithHideOnDefaultValue::ParamChanged(int32_t /*paramId*/)
{
    // The id is ignored because the current entry decides, whichever parameter changed. Alpha is
    // used rather than visibility: a transparent component still receives the mouse, so the user
    // can still move the slider.
    if (mHideComponentMode)
        GetComponent().setAlpha(IsAtDefault() ? 0.0f : 1.0f);
}

void WithHideOnDefaultValue::Draw(juce::Graphics& g)
{
    if (mHideComponentMode)
        return;
    ISlider& slider = GetComponent();
    // Uncovered while the user presses the slider or types in a child.
    const bool childHasFocus = slider.hasKeyboardFocus(true) && !slider.hasKeyboardFocus(false);
    // Focus on the slider itself does not lift the cover, only focus on one of its children does.
    if (slider.isMouseButtonDown(false) || childHasFocus || !IsAtDefault())
        return;
    const ADrawable& drawable = slider.GetCurrentDrawable();
    const float corner = drawable.GetCornerSize();
    const float border = drawable.GetBorderEnabled() ? drawable.GetEffectiveBorderThickness() : 0.0f;
    // The cover is inset by the border so that the frame stays visible: a border of 2 on a slider
    // 100 wide gives a cover from 2 that is 96 wide.
    const juce::Rectangle<float> cover(border, border, static_cast<float>(slider.getWidth()) - 2.0f * border,
                                       static_cast<float>(slider.getHeight()) - 2.0f * border);
    g.setColour(mHidingColour);
    if (corner > 0.0f)
        g.fillRoundedRectangle(cover, corner);
    else
        g.fillRect(cover);
}

} // namespace Brenvik::JuceBrenvikLib
