#include "jucebrenviklib/src/widgets/ParamTooltipManager.h"

#include "jucebrenviklib/src/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/DeclarativeUI/ParametersAttributes.h"

namespace Brenvik::JuceBrenvikLib
{

void ParamTooltipManager::AddComponent(DeclarativeUI::SmartComponent* component, IViewControlled& binding,
                                       ParamTooltipManager* manager, const ParametersAttributes& attributes)
{
    if (manager == nullptr || !attributes.paramTooltip)
        return;
    if (attributes.paramTooltipPopup != 2)
        binding.SetTooltipPopup(attributes.paramTooltipPopup == 1);
    binding.SetTooltipDesc(attributes.paramTooltipDesc);
    if (component == nullptr || !manager->mRegistrations.emplace(component, &binding).second)
        return;
    component->AddListener(manager);
}

void ParamTooltipManager::onSmartComponentDeleted(DeclarativeUI::SmartComponent* component)
{
    // The binding goes with its component.
    mRegistrations.erase(component);
}

} // namespace Brenvik::JuceBrenvikLib
