/*
 * Ties the element names of an actions file to the functions that build the behaviours, and gives
 * those functions their access to the controller. A lookup by tag yields the create function
 * together with the slot list that keeps the result, so a new behaviour needs one table line and
 * no change to the lookup. While building, a create function registers its object on parameters
 * and takes a change-source id through the two helpers at the end.
 */
#include "wrapperlib/src/core/actions/ParamActionFactory.h"

#include <algorithm>
#include <iterator>

#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"
#include "wrapperlib/src/core/actions/CustomablePresetParam.h"
#include "wrapperlib/src/core/actions/DiscreteParamSwapper.h"
#include "wrapperlib/src/core/actions/LocalPresetReseter.h"
#include "wrapperlib/src/core/actions/ModMatrixManager.h"
#include "wrapperlib/src/core/actions/ParamForcer.h"
#include "wrapperlib/src/core/actions/ParamInfoModifier.h"
#include "wrapperlib/src/core/actions/ParamLinked.h"
#include "wrapperlib/src/core/actions/ParamReseter.h"
#include "wrapperlib/src/core/actions/ParamSplitter.h"
#include "wrapperlib/src/core/actions/PresetParametersLock.h"
#include "wrapperlib/src/core/actions/SamplesManager.h"
#include "wrapperlib/src/core/actions/XMLDataLoader.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{

namespace
{

// One line per behaviour class.
const ParamActionKind kKinds[] = {
    {"param_forcer", &ParamForcer::Create, ControllerSlot::kBehaviourList},
    {"proxy_param", &ProxyParam::Create, ControllerSlot::kBehaviourList},
    {"param_linked", &ParamLinked::Create, ControllerSlot::kLinkedList},
    {"param_info_modifier", &ParamInfoModifier::Create, ControllerSlot::kBehaviourList},
    {"param_reseter", &ParamReseter::Create, ControllerSlot::kBehaviourList},
    {"param_reseter_onload", &ParamReseterOnLoad::Create, ControllerSlot::kBehaviourList},
    {"local_preset_reseter", &LocalPresetReseter::Create, ControllerSlot::kBehaviourList},
    {"modmatrixmanager", &ModMatrixManager::Create, ControllerSlot::kBehaviourList},
    {"preset_parameters_lock", &PresetParametersLock::Create, ControllerSlot::kPresetLockList},
    {"param_splitter", &ParamSplitter::Create, ControllerSlot::kBehaviourList},
    {"xml_data_loader", &XMLDataLoader::Create, ControllerSlot::kBehaviourList},
    {"customablepresetparam", &CustomablePresetParam::Create, ControllerSlot::kBehaviourList},
    {"discrete_param_swapper", &DiscreteParamSwapper::Create, ControllerSlot::kBehaviourList},
    {"samplesmanager", &SamplesManager::Create, ControllerSlot::kBehaviourList},
};

} // namespace

const ParamActionKind* FindParamActionKind(std::string_view tag)
{
    // Compares whole names, so "param_reseter" does not match "param_reseter_onload" and the order
    // of the table has no effect on the result. The pointer returned refers to the static table:
    // callers don't own it and may keep it.
    const auto found = std::find_if(std::begin(kKinds), std::end(kKinds),
                                    [tag](const ParamActionKind& kind) { return tag == kind.tag; });
    return found != std::end(kKinds) ? &*found : nullptr;
}

ParamSource TakeBehaviourId(BaseController& controller)
{
    // Registering nothing still takes the next code.
    return controller.GetParameters().RegisterController(kInvalidParamId, nullptr);
}

void ListenToParam(BaseController& controller, uint32_t id, IParamListener& listener)
{
    // Hands over a bare address, so the listener must not move or die while it is registered.
    controller.GetParameters().RegisterParamListener(id, &listener);
}

} // namespace Brenvik::WrapperLib
