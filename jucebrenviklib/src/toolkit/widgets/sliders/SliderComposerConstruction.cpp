#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderComposerConstruction.h"

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{
template <typename... Tags> std::vector<std::string_view> ListSliderTagNames(SliderTagList<Tags...> /*tags*/)
{
    return {std::string_view(Tags::kTypeName)...};
}
} // namespace

std::vector<std::string_view> GetSliderTagNames()
{
    return ListSliderTagNames(AllSliderTags{});
}

std::unique_ptr<ISlider> BuildSliderComposer(SliderMaker make, const XmlNode* node, const std::string& name,
                                             IMidiAssignmentManager* assignmentManager,
                                             DeclarativeUI::SShared& shared)
{
    ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // The "param" parameter is the first of the list, the one the slider
    // shows; features find their extra parameters by their titles. Only -1
    // means none: internal parameters' ids have the top bit set.
    if (parameters.id == -1 && !parameters.ids.empty())
        parameters.id = static_cast<int32_t>(parameters.ids.front());
    if (parameters.id == -1)
        throw CException(name + ": a slider needs a parameter (param)", "ISlider", __LINE__);
    const auto main = static_cast<uint32_t>(parameters.id);
    if (parameters.ids.empty() || parameters.ids.front() != main)
    {
        parameters.ids.insert(parameters.ids.begin(), main);
        parameters.names.insert(parameters.names.begin(), std::string());
    }

    ISliderAttribute attributes;
    ISlider::GetSliderAttribute(node, shared, attributes);
    std::unique_ptr<ISlider> slider = make(name, attributes, shared.mGenerator, parameters.ids);
    slider->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    // The slider's press does not assign by itself: each bound parameter's
    // MIDI-learn record hears the click and tells its controller.
    for (const ParamControllerEntry& entry : slider->GetEntries())
        if (entry.controller != nullptr)
            entry.midiAssignable->Init(assignmentManager, slider.get(), entry.controller.get());
    ParamTooltipManager::AddComponent(slider.get(), *slider, shared.mParamTooltipManager, parameters);
    slider->SetSpecificAttributes(node, shared);
    slider->SetFeatureAttributes(node, name, shared, parameters);
    slider->ParamChanged(main);
    return slider;
}

} // namespace Brenvik::JuceBrenvikLib
