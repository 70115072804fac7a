#include "wrapperlib/src/core/VST3/Host/HostCalls.h"

#include <utility>

#include "wrapperlib/src/core/GUI/HostThreadCalls.h"
#include "wrapperlib/src/core/VST3/Host/HostParameterOrder.h"

namespace Brenvik::WrapperLib
{

void HostCalls::CallHost(HandlerCall call)
{
    // A host with no run loop would take it only inside its next call into
    // the plug-in: the value went to the engine instead.
    if (!mThreadCalls->CanReachHost())
        return;
    mThreadCalls->Call(HostThreadCalls::kInOrder,
                       [this, call = std::move(call)]
                       {
                           if (mHandler != nullptr)
                               call(*mHandler);
                       });
}

bool HostCalls::CanReachHost() const
{
    return mThreadCalls->CanReachHost();
}

void HostCalls::RestartHost(int32_t flags)
{
    // Restarts asked while one waits for the host's thread join it, so that
    // a host without a run loop keeps one, not one per preset.
    mPendingRestartFlags.fetch_or(flags);
    mThreadCalls->Call(kRestartCall,
                       [this]
                       {
                           const int32_t pending = mPendingRestartFlags.exchange(0);
                           if (mHandler != nullptr && pending != 0)
                               mHandler->restartComponent(pending);
                       });
}

bool HostCalls::IsHostAutomatable(uint32_t id) const
{
    return mOrder.IsAutomatable(id);
}

} // namespace Brenvik::WrapperLib
