#pragma once

#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/IParamAction.h"

namespace Brenvik::WrapperLib
{

class BaseController;

// A behaviour that also hears preset loads. ListenToPresetLoads joins the
// listeners of the controller's preset manager when the controller has one
// then (a behaviour made before the manager exists never hears a load); the
// destructor leaves the manager the controller has by then.
class PresetListeningParamAction : public IParamAction, public PresetManager::IListener
{
public:
    ~PresetListeningParamAction() override;

protected:
    explicit PresetListeningParamAction(BaseController* controller) : mController(controller) {}
    void ListenToPresetLoads();

    BaseController* mController;
};

} // namespace Brenvik::WrapperLib
