#include "ipc/IMessageClient.h"

namespace Brenvik::IPC
{

void IMessageClient::SetName(const std::string& newName)
{
    name = newName;
}

IPCErrorCode IMessageClient::ConnectIfAsked(bool autoConnect)
{
    if (!autoConnect)
        return IPCErrorCode::Success();
    return Connect().error;
}

} // namespace Brenvik::IPC
