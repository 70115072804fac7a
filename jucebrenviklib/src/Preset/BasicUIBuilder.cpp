/*
 * Gives each bound widget a BasicParameterController of its own and later changes that
 * controller's parameter id in place, so the widget can keep the same controller object.
 */
#include "jucebrenviklib/src/Preset/BasicUIBuilder.h"

#include "jucebrenviklib/src/Preset/BasicPresetManager.h"

namespace Brenvik::JuceBrenvikLib
{

std::unique_ptr<IParameterController>
BasicUIBuilder::CreateParameterController(uint32_t paramId, void* /*widget*/, IViewControlled* binding)
{
    return std::make_unique<BasicParameterController>(paramId, binding);
}

void BasicUIBuilder::RebindParameterController(IParameterController& controller, uint32_t paramId)
{
    if (auto* basic = dynamic_cast<BasicParameterController*>(&controller))
        basic->SetParamId(paramId);
}

} // namespace Brenvik::JuceBrenvikLib
