#pragma once

#include <cstdint>
#include <functional>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{

// The controller's calls into its host and what it knows of the host, as
// the value pipeline and the parameter model use them. Message thread.
class IHostCalls
{
public:
    using HandlerCall = std::function<void(Steinberg::Vst::IComponentHandler&)>;

    virtual ~IHostCalls() = default;

    // A call into the host's component handler: on the host's UI thread,
    // from its run loop once the host's call into the plug-in has returned;
    // nothing without a handler, nor for a host no run loop reaches.
    virtual void CallHost(HandlerCall call) = 0;
    virtual bool HasHostHandler() const = 0;
    // False for a host that offers no run loop: a call could reach it only
    // from inside one of its own calls.
    virtual bool CanReachHost() const = 0;
    // Asks the host to restart the component with flags, once on its thread;
    // restarts asked meanwhile join it.
    virtual void RestartHost(int32_t flags) = 0;
    virtual HostFamily GetHostKind() const = 0;
    // Whether the host was offered slot-0 parameter id to automate; edits of
    // any other go to the engine directly too, as a host may not list it.
    virtual bool IsHostAutomatable(uint32_t id) const = 0;
};

} // namespace Brenvik::WrapperLib
