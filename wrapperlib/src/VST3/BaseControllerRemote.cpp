#include "basictools/log/CLog.h"
#include "wrapperlib/src/Remote/RemoteController.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

std::unique_ptr<RemoteController> BaseController::CreateRemoteController()
{
    return std::make_unique<RemoteController>(this, RemoteController::kServerName);
}

void BaseController::OnStandaloneHostNotification(int32_t number, const void* data, size_t size)
{
    (void)data;
    (void)size;
    if (number != 2)
        return;
    try
    {
        std::unique_ptr<RemoteController> next = CreateRemoteController();
        mRemoteController.swap(next);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "Could not start the remote control: ", error.what());
    }
}

} // namespace Brenvik::WrapperLib
