#include "ipc/IMessageClient.h"

namespace Brenvik::IPC
{

void IMessageClient::SetName(const std::string& newName)
{
    name = newName;
}

} // namespace Brenvik::IPC
