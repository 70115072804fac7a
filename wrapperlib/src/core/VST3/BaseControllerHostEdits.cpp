/*
 * Answers the host's calls to read a parameter, write one and list them. Reads go straight to
 * mHostEdits, while writes are handed to it through the message thread and report failure as a
 * result code. Listing follows mHostOrder, which maps the host's index to a position in the
 * parameter container and decides which positions may be automated.
 */
#include <cmath>
#include <exception>
#include <optional>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"

namespace Brenvik::WrapperLib
{

Steinberg::Vst::ParamValue PLUGIN_API BaseController::getParamNormalized(Steinberg::Vst::ParamID id)
{
    // Read on the calling thread, without the detour the setter takes.
    return mHostEdits.GetParamNormalized(id);
}

Steinberg::tresult PLUGIN_API BaseController::setParamNormalized(Steinberg::Vst::ParamID id,
                                                                 Steinberg::Vst::ParamValue value)
{
    // The host calls this across the plug-in boundary, where a C++ exception must not escape, so
    // both handlers log and fall through to the failure result.
    try
    {
        // The lambda captures the arguments by reference and its result is returned from here, so
        // it has to finish before this call does.
        return MessageThread::RunForHostCall(
            [&] { return mHostEdits.SetParamNormalizedOnMessageThread(id, value); });
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG_BARE("internal", kLogError, "assert fail  => ", "false", "\n",
                         "at file : ", "BaseControllerHostEdits.cpp", ":", __LINE__, "\n", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG_BARE("state", kLogError, "Condition failed  => ", "false", "\n",
                         "in file : ", "BaseControllerHostEdits.cpp", ":", __LINE__, "\n",
                         "unknown exception in setParamNormalized");
    }
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API BaseController::getParameterInfo(Steinberg::int32 index,
                                                               Steinberg::Vst::ParameterInfo& info)
{
    const auto count = static_cast<uint32_t>(parameters.getParameterCount());
    const std::optional<uint32_t> position = mHostOrder.PositionAt(index, count);
    // No position means the index lists nothing; info is then left untouched.
    if (!position)
        return Steinberg::kResultFalse;
    // This copies the info, so clearing the flag below changes what the host sees and not the
    // parameter itself. IsAutomatable takes the container position, not the host's index.
    info = parameters.getParameterByIndex(static_cast<Steinberg::int32>(*position))->getInfo();
    // Past what the host is offered to automate: listed, readable and
    // settable, not automatable.
    if (!mHostOrder.IsAutomatable(*position))
        info.flags &= ~Steinberg::Vst::ParameterInfo::kCanAutomate;
    return Steinberg::kResultTrue;
}

} // namespace Brenvik::WrapperLib
