/*
 * Makes parameter controllers on top of mController, with no widget or view binding attached, and
 * passes on its preset manager. Both answers depend on mController and are null while it is unset.
 * Rebinding does nothing.
 */
#include "wrapperlib/src/GUI/JucedGuiParamController.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/actions/ActionsContext.h"

namespace Brenvik::WrapperLib
{

std::unique_ptr<JuceBrenvikLib::IParameterController>
ActionsParameterControllerGenerator::CreateParameterController(uint32_t paramId, void* /*widget*/,
                                                               JuceBrenvikLib::IViewControlled* /*binding*/)
{
    if (mController == nullptr)
        return nullptr;
    // The descriptor and the mapping manager go in as addresses, not copies, so both must stay in
    // place while the new controller uses them.
    return std::make_unique<JucedGuiParamController>(mController, paramId, nullptr, nullptr,
                                                     &mController->GetParamDescriptorById(paramId),
                                                     &mController->GetParamMappingMgr());
}

void ActionsParameterControllerGenerator::RebindParameterController(JuceBrenvikLib::IParameterController&,
                                                                    uint32_t)
{
}

PresetManager* ActionsParameterControllerGenerator::GetPresetManager() const
{
    return mController != nullptr ? mController->GetPresetManager() : nullptr;
}

} // namespace Brenvik::WrapperLib
