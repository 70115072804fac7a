/*
 * Mirrors the button into a second parameter: SetAttributes looks up its entry index once and
 * refuses to go on without it, and OnMouseEvent then writes 1 on a press and 0 on a release.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMouseDownParam.h"

#include "basictools/CException.h"

namespace Brenvik::JuceBrenvikLib
{
void WithMouseDownParam::SetAttributes(const XmlNode* /*node*/, const std::string& name,
                                       DeclarativeUI::SShared& /*shared*/,
                                       const ParametersAttributes& parameters)
{
    mPressedIndex = FindParamTitle(parameters, "mouse-down-param");
    if (mPressedIndex < 0)
        throw CException(
            "(" + name + ") WithMouseDownParam requires a multiple-param with title \"mouse-down-param\" ",
            "WithMouseDownParam", __LINE__);
}

bool WithMouseDownParam::OnMouseEvent(int32_t kind, const juce::MouseEvent& /*event*/, int32_t& /*paramId*/)
{
    ISlider& slider = GetComponent();
    if (slider.GetEntries().size() < 2 ||
        (kind != ISlider::kPointerPress && kind != ISlider::kPointerRelease))
        return false;
    int32_t id = slider.GetParamIdFromIdx(mPressedIndex);
    // An entry can be left without a parameter, read as -1; the write then lands on the slider's
    // main parameter.
    if (id == -1)
        id = slider.GetMainParamId();
    const float pressed = kind == ISlider::kPointerPress ? 1.0f : 0.0f;
    WriteNormalisedValue(id, slider.ApplyDragDelta(id, pressed, 0.0f).first);
    // False even after a write, so the slider still handles the press or release itself.
    return false;
}

} // namespace Brenvik::JuceBrenvikLib
