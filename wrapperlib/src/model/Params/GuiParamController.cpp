#include "wrapperlib/src/model/Params/GuiParamController.h"

#include "wrapperlib/src/model/VST3/IParamManager.h"

namespace Brenvik::WrapperLib
{

GuiParamController::GuiParamController(IParamManager* manager, uint32_t paramId)
    : mParamManager(manager), mParamId(paramId)
{
}

GuiParamController::~GuiParamController()
{
    if (mParamManager != nullptr)
        mParamManager->UnregisterController(mParamId, this);
}

void GuiParamController::OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin)
{
    if (origin == mOriginTag || id != mParamId)
        return;
    if (origin == ParamSource::kDisplayOnly)
        OnValueChangedFromOrigin6(value);
    else
        OnValueChanged(value);
}

} // namespace Brenvik::WrapperLib
