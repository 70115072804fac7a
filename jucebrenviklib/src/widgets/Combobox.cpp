/*
 * Ties the combo box view to its parameter: the constructor registers this object with the
 * binding, and the displayed index is read from the controller on each call, so no copy here can
 * go stale.
 */
#include "jucebrenviklib/src/widgets/Combobox.h"

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/DeclarativeUI/IParameterController.h"

namespace Brenvik::JuceBrenvikLib
{

Combobox::Combobox(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<uint32_t>& paramIds)
    : ComboboxView(name), IViewControlled(generator, paramIds, this)
{
}

Combobox::~Combobox() = default;

int32_t Combobox::GetParamIdxDisplayed()
{
    if (!HasController())
    {
        BRENVIK_LOG("gui", kLogError, "Combobox::UpdateTextValue failed - invalid mDisplayValue");
        return 0;
    }
    return GetParameterController().GetDiscreteIndex();
}

} // namespace Brenvik::JuceBrenvikLib
