#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithNotifyOnMouseUp.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"

namespace Brenvik::JuceBrenvikLib
{
void WithNotifyOnMouseUp::SetAttributes(const XmlNode* /*node*/, const std::string& name,
                                        DeclarativeUI::SShared& /*shared*/,
                                        const ParametersAttributes& parameters)
{
    mSecondaryIndex = FindParamTitle(parameters, "secondary");
    if (mSecondaryIndex < 0)
        throw CException("(" + name +
                             ") WithNotifyOnMouseUp requires a multiple-param with title \"secondary\" ",
                         "WithNotifyOnMouseUp", __LINE__);
}

bool WithNotifyOnMouseUp::OnMouseEvent(int32_t kind, const juce::MouseEvent& /*event*/, int32_t& paramId)
{
    if (kind != ISlider::kPointerRelease && kind != ISlider::kPointerDoubleClick)
        return false;
    ISlider& slider = GetComponent();
    const int32_t secondary = slider.GetParamIdFromIdx(mSecondaryIndex);
    if (secondary == -1)
        return false;
    IParameterController& edited = slider.ControllerOf(paramId);
    if (kind == ISlider::kPointerDoubleClick)
    {
        // The slider resets its own parameter next; the copy follows it.
        WriteNormalisedValue(secondary, edited.GetDefaultValue());
        return false;
    }
    // The slider ends the gesture of the release itself; taking the
    // release only skips its spring-back.
    WriteNormalisedValue(secondary, edited.GetValue());
    return true;
}

} // namespace Brenvik::JuceBrenvikLib
