/*
 * Hands a value write and the source it came from to mParameters, and passes its answer back
 * unchanged. Callers name the source, such as kHost, kController or kEngine, to tell a host write
 * from one made inside the plug-in.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/VstParam.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/ParamSourceRules.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/actions/PolyLimiter.h"

namespace Brenvik::WrapperLib
{

bool BaseController::SetParamValueFromSource(ParamSource source, uint32_t id, const ParamValue& value)
{
    return mParameters.SetParamValueFromSource(source, id, value);
}

} // namespace Brenvik::WrapperLib
