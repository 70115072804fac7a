/*
 * Resets a slider on a double click to a value given in its attributes, or to the parameter's
 * default once the "UseCustomReset" slot has switched the custom value off. SetAttributes reads
 * the value and registers the slot; OnMouseEvent then picks the target and reports whether it took
 * the click.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithCustomResetValue.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

void WithCustomResetValue::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("custom-reset-value", &WithCustomResetValue::mCustomResetValue, 0.5f);
}

void WithCustomResetValue::SetAttributes(const XmlNode* node, const std::string& /*name*/,
                                         DeclarativeUI::SShared& shared,
                                         const ParametersAttributes& /*parameters*/)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    mCustomResetValue = XMLUtils::GetOptionalAttributeWithMax<float>("custom-reset-value", node, style, 0.5f,
                                                                     shared.GetNumericConstants(),
                                                                     std::numeric_limits<float>::max());
    // Any value above 0 switches the custom reset on; 0 and negative values switch it off.
    GetComponent().RegisterSlot("UseCustomReset", e_void_int,
                                std::function<void(int)>([this](int use) { mUseCustomReset = use > 0; }));
}

bool WithCustomResetValue::OnMouseEvent(int32_t kind, const juce::MouseEvent& event, int32_t& paramId)
{
    // Returning false leaves the event to the slider's other handling; a Ctrl double click is
    // among those passed on.
    if (kind != ISlider::kPointerDoubleClick || event.mods.isCtrlDown())
        return false;
    ISlider& slider = GetComponent();
    IParameterController& controller = slider.ControllerOf(paramId);
    if (!controller.IsResetable())
        return false;
    if (!mUseCustomReset)
    {
        // Switched off, the reset goes to the parameter's default: the
        // slider's own rule would read the same custom value again.
        WriteNormalisedValue(paramId, controller.GetDefaultValue());
        return true;
    }
    // A value outside the travel (an attribute set at run time) would put
    // the parameter out of its range.
    const float value = std::isfinite(mCustomResetValue) ? std::clamp(mCustomResetValue, 0.0f, 1.0f) : 0.5f;
    // This value is in the slider's terms, while the default above is in the parameter's: a custom
    // 0.2 on a reversed slider stores 0.8. A 4.0 set through the map arrives here as 1.0, and a
    // value that is not finite as 0.5.
    slider.SetParamValueInGesture(paramId, slider.GetMappingInUse(paramId), false, value);
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
