/*
 * Gives the controller its own entry point for changing a parameter on behalf of a named source,
 * with the work left to the parameter collection.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamSourceRules.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{

// The result is the collection's own: false means the value was not stored. The value arrives by
// const reference, so a caller's object is not emptied here.
bool BaseController::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    return mParameters.SetParamValueFromSource(source, id, value);
}

} // namespace Brenvik::WrapperLib
