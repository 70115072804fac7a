/*
 * Forwards a numbered notification from the stand-alone host to the shell link through the message
 * thread helper; a std::exception thrown on the way becomes a log line and kResultFalse.
 */
#include "basictools/log/CLog.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

Steinberg::tresult PLUGIN_API BaseController::notifyFromStandaloneHost(Steinberg::int32 number,
                                                                       const void* data,
                                                                       Steinberg::uint64 size)
{
    try
    {
        MessageThread::RunForHostCall(
            [&] { mShellLink.OnStandaloneHostNotification(number, data, static_cast<size_t>(size)); });
        // Success says only that the handler returned without throwing, not what it made of the
        // number.
        return Steinberg::kResultOk;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "stand-alone notification ", number, " failed: ", error.what());
    }
    return Steinberg::kResultFalse;
}

} // namespace Brenvik::WrapperLib
