/*
 * Adds a behaviour to the preset manager's listeners and takes it off again on destruction;
 * without a controller or a manager, either call does nothing.
 */
#include "wrapperlib/src/core/actions/PresetLoadListener.h"

#include "wrapperlib/src/core/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

PresetListeningParamAction::~PresetListeningParamAction()
{
    if (mController != nullptr && mController->GetPresetManager() != nullptr)
        mController->GetPresetManager()->RemoveListener(this);
}

void PresetListeningParamAction::ListenToPresetLoads()
{
    if (mController != nullptr && mController->GetPresetManager() != nullptr)
        mController->GetPresetManager()->AddListener(this);
}

} // namespace Brenvik::WrapperLib
