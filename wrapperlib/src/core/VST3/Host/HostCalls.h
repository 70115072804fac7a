#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <pluginterfaces/vst/ivsteditcontroller.h>

#include "wrapperlib/src/core/VST3/Host/IHostCalls.h"

namespace Brenvik::WrapperLib
{

class HostParameterOrder;
class HostThreadCalls;

// The controller's calls into its host: through the component handler the
// host gave, on the host's own thread. Message thread.
class HostCalls final : public IHostCalls
{
public:
    // The handler is the edit controller's, set by the host; the host's kind
    // is known once the controller is initialised.
    HostCalls(Steinberg::Vst::IComponentHandler* const& handler,
              const std::shared_ptr<HostThreadCalls>& threadCalls, const HostFamily& hostKind,
              const HostParameterOrder& order)
        : mHandler(handler), mThreadCalls(threadCalls), mHostKind(hostKind), mOrder(order)
    {
    }
    HostCalls(const HostCalls&) = delete;
    HostCalls& operator=(const HostCalls&) = delete;

    void CallHost(HandlerCall call) override;
    bool HasHostHandler() const override { return mHandler != nullptr; }
    bool CanReachHost() const override;
    void RestartHost(int32_t flags) override;
    HostFamily GetHostKind() const override { return mHostKind; }
    bool IsHostAutomatable(uint32_t id) const override;

private:
    // The key of the restart waiting for the host's thread.
    static constexpr int32_t kRestartCall = 1;

    Steinberg::Vst::IComponentHandler* const& mHandler;
    const std::shared_ptr<HostThreadCalls>& mThreadCalls;
    const HostFamily& mHostKind;
    const HostParameterOrder& mOrder;
    // The flags the waiting restart carries.
    std::atomic<int32_t> mPendingRestartFlags{0};
};

} // namespace Brenvik::WrapperLib
