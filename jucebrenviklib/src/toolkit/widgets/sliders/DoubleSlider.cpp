/*
 * Lets one slider edit two parameters: the first by a plain drag, the second when Shift is down or
 * the click is a popup click. Create builds the slider from XML and rejects an unsuitable second
 * parameter. On a press, ClickAndSelectForModifiers picks the parameter before Slider::mouseDown
 * handles the event; the release ends the gesture and returns to parameter 0. SelectParameter
 * keeps mValueCount in step with each switch.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/DoubleSlider.h"

#include <exception>
#include <memory>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr float kDoubleSliderDragPixels = 250.0f;

} // namespace

DoubleSlider* DoubleSlider::Create(const XmlNode* node, const std::string& name,
                                   DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const SSliderAttribute attributes = GetSliderAttribute(node, shared);
    const uint32_t id = RequireFirstParamId(parameters, "double slider " + name);
    auto slider = std::make_unique<DoubleSlider>(name, attributes, shared.mGenerator, id);
    slider->LoadSliderImages(attributes.image, "double slider");
    slider->SetSizeFromImage("image");
    slider->BindFromXML(node, shared, parameters);
    // Found here rather than at the first Shift press, inside a mouse event.
    if (slider->GetEntries().size() >= 2 && slider->mDiscreteValueOffset != 0)
    {
        const ParamControllerEntry& second = slider->GetEntries()[1];
        if (second.controller == nullptr || !second.controller->IsDiscrete())
            BRENVIK_THROW(
                "The slider attribute discrete-value-offset can be used only for discrete parameters.");
    }
    // Until this point a throw frees the slider; from here on the caller holds the raw pointer.
    return slider.release();
}

// mValueCount becomes the item count of a discrete parameter, say 5 for five items, and -1 for a
// continuous one. A nonzero mDiscreteValueOffset without such a count throws.
void DoubleSlider::SelectParameter(int32_t index)
{
    SwitchParamIdx(index);
    IParameterController& controller = GetParameterController(-1);
    if (controller.IsDiscrete() && controller.GetItemCount() >= 1)
        mValueCount = controller.GetItemCount();
    else if (mDiscreteValueOffset != 0)
        BRENVIK_THROW("The slider attribute discrete-value-offset can be used only for discrete parameters.");
    else
        mValueCount = -1;
    // The switch showed the parameter before its item count was known.
    ParamChanged(kNoParamId);
}

// Runs on press and release alike. In a press with two parameters, a popup click calls
// OnAssignClick before the switch, Shift calls it after, and both together do both, the second
// call then getting first = true.
void DoubleSlider::ClickAndSelectForModifiers(const juce::MouseEvent& e)
{
    if (DisabledGate())
        return;
    // Without a second parameter the modifiers edit the first.
    const bool second = GetEntries().size() >= 2;
    const bool popup = IsPopupClick(e);
    if (popup)
    {
        GetParameterController(-1).OnAssignClick(/*first=*/true, /*second=*/false);
        if (second)
            SelectParameter(1);
    }
    if (e.mods.isShiftDown())
    {
        if (second)
            SelectParameter(1);
        GetParameterController(-1).OnAssignClick(popup, /*second=*/false);
    }
}

void DoubleSlider::mouseDown(const juce::MouseEvent& e)
{
    try
    {
        ClickAndSelectForModifiers(e);
        Slider::mouseDown(e);
    }
    catch (const std::exception& error)
    {
        // SelectParameter can throw, so errors are logged here and do not escape into JUCE's event
        // handling.
        BRENVIK_LOG("gui", kLogError, "DoubleSlider ", getName().toStdString(), " mouseDown: ", error.what());
    }
}

void DoubleSlider::mouseUp(const juce::MouseEvent& e)
{
    try
    {
        ClickAndSelectForModifiers(e);
        Slider::mouseUp(e);
        // Nonzero only if a modifier chose the second parameter, so a plain drag skips the switch
        // back.
        if (GetCurrentIdx() != 0)
        {
            // The glide writes the parameter shown, which is the first again.
            StopGlide();
            // The gesture belongs to the second parameter and must end while that one is still
            // selected.
            CloseGesture();
            SelectParameter(0);
        }
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("gui", kLogError, "DoubleSlider ", getName().toStdString(), " mouseUp: ", error.what());
    }
}

// The event is not read, so modifiers make no difference to a reset.
void DoubleSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    if (DisabledGate() || mPressTaken || IsLearnEngaged())
        return;
    ResetAllParams(true);
}

float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& e)
{
    if (!e.mods.isCtrlDown())
    {
        // Without Ctrl the base method is not reached, so the flag is cleared here; otherwise it
        // would outlast the release of the key.
        mFineTuneActive = false;
        return kDoubleSliderDragPixels;
    }
    return Slider::GetDragSensitivity(e);
}

} // namespace Brenvik::JuceBrenvikLib
