#include "jucebrenviklib/src/widgets/sliders/SliderFactory.h"

#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/dialogs/TooltipManager.h"
#include "jucebrenviklib/src/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/widgets/sliders/ISlider.h"
#include "jucebrenviklib/src/widgets/sliders/views/OpenGLKnob.h"
#include "jucebrenviklib/src/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The element name, or for "slider" elements their "view" attribute.
std::string SliderFactoryViewWord(const XmlNode* element)
{
    const std::string tag(element->name(), element->name_size());
    if (tag != "slider")
        return tag;
    const XmlAttribute* view = XMLUtils::GetAttribute("view", element, nullptr);
    return view != nullptr ? std::string(view->value(), view->value_size()) : tag;
}

} // namespace

bool IsSliderElementName(std::string_view name)
{
    return name == "softbar" || name == "slider" || name == "opengl_knob" || ISlider::IsSliderViewName(name);
}

ISlider* CreateSlider(const XmlNode* element, const std::string& name, DeclarativeUI::SShared& shared)
{
    ISliderAttribute attributes;
    ISlider::GetSliderAttribute(element, shared, attributes);
    const ParametersAttributes parameters = GetParametersAttributes(element, name, shared, "param");
    std::vector<uint32_t> ids;
    if (parameters.id >= 0)
        ids.push_back(static_cast<uint32_t>(parameters.id));
    if (ids.empty() && !parameters.ids.empty())
        ids.push_back(parameters.ids.front());
    if (ids.empty())
        throw CException(name + ": a slider needs a parameter (param)", "ISlider", __LINE__);
    std::unique_ptr<ISlider> slider;
    const std::string view = SliderFactoryViewWord(element);
    if (view == "softknob")
        slider = std::make_unique<SoftKnob>(name, attributes, shared.mGenerator, ids);
    else if (view == "opengl_knob")
        slider = std::make_unique<OpenGLSlider>(name, attributes, shared.mGenerator, ids);
    else
        slider = std::make_unique<ISlider>(name, attributes, shared.mGenerator, ids);
    slider->IViewControlled::InitFromXML(element, name, shared, parameters, true);
    ParamTooltipManager::AddComponent(slider.get(), *slider, shared.mParamTooltipManager, parameters);
    slider->SetSpecificAttributes(element, shared);
    return slider.release();
}

} // namespace Brenvik::JuceBrenvikLib
