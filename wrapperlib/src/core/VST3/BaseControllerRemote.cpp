/*
 * Answers two calls from the host side, one delivering a notification to the shell link and one
 * reading where the remote control can be reached. Both do their work in a lambda handed to
 * MessageThread::RunForHostCall, and both turn a standard exception into a log entry and
 * kResultFalse, so that it doesn't cross the plug-in interface.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/VST3/BaseController.h"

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
        return Steinberg::kResultOk;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "stand-alone notification ", number, " failed: ", error.what());
    }
    return Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API BaseController::getRemoteControlEndpoint(RemoteControlEndpoint* endpoint)
{
    if (endpoint == nullptr)
        return Steinberg::kInvalidArgument;
    try
    {
        // Stays false when there is no remote controller; the caller then gets kResultFalse and
        // its structure is left untouched. The lambda writes this local by reference, so the code
        // relies on RunForHostCall returning only once the lambda has finished.
        bool asked = false;
        MessageThread::RunForHostCall(
            [&]
            {
                const RemoteController* remote = mShellLink.GetRemoteController();
                if (remote == nullptr)
                    return;
                asked = true;
                std::string text;
                switch (remote->GetEndpoint(text))
                {
                case RemoteController::EndpointState::kServing:
                    endpoint->state = RemoteControlEndpoint::kServing;
                    break;
                case RemoteController::EndpointState::kTaken:
                    endpoint->state = RemoteControlEndpoint::kTaken;
                    break;
                case RemoteController::EndpointState::kCannotServe:
                    endpoint->state = RemoteControlEndpoint::kCannotServe;
                    break;
                }
                // One byte is kept back for the terminator, because a longer text is cut rather
                // than refused: a 16-byte array would take 15 characters of a 20-character text.
                // An empty text gives length 0 and leaves just the terminator.
                const size_t length = std::min(text.size(), sizeof(endpoint->text) - 1);
                std::memcpy(endpoint->text, text.data(), length);
                endpoint->text[length] = '\0';
            });
        return asked ? Steinberg::kResultOk : Steinberg::kResultFalse;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "remote control endpoint: ", error.what());
    }
    return Steinberg::kResultFalse;
}

} // namespace Brenvik::WrapperLib
