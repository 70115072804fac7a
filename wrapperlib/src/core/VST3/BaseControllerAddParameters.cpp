/*
 * Describes one parameter to the host, with mHostOrder translating the host's list index into a
 * container position and deciding whether automation is offered.
 */
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "basictools/log/CTiming.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/Params/VstParam.h"

namespace Brenvik::WrapperLib
{

Steinberg::tresult PLUGIN_API BaseController::getParameterInfo(Steinberg::int32 index,
                                                               Steinberg::Vst::ParameterInfo& info)
{
    const auto count = static_cast<uint32_t>(parameters.getParameterCount());
    // List order and container order differ, so the index must not reach the container
    // untranslated. An index outside the list gives no position.
    const std::optional<uint32_t> position = mHostOrder.PositionAt(index, count);
    if (!position)
        return Steinberg::kResultFalse;
    // Copied into the caller's struct, so clearing the flag below leaves the parameter's own info
    // unchanged.
    info = parameters.getParameterByIndex(static_cast<Steinberg::int32>(*position))->getInfo();
    // Past what the host is offered to automate: listed, readable and
    // settable, not automatable.
    if (!mHostOrder.IsAutomatable(*position))
        info.flags &= ~Steinberg::Vst::ParameterInfo::kCanAutomate;
    return Steinberg::kResultTrue;
}

} // namespace Brenvik::WrapperLib
