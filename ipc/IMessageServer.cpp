#include "ipc/IMessageServer.h"

#include <limits>

namespace Brenvik::IPC
{

void IMessageServer::SetThreadName(const std::string&)
{
}

bool IMessageServer::DummySession::Reply(const std::string&)
{
    return false;
}

bool IMessageServer::DummySession::IsConnected() const
{
    return false;
}

std::string IMessageServer::DummySession::GetSource() const
{
    return source;
}

uint64_t IMessageServer::DummySession::GetId() const
{
    return std::numeric_limits<uint64_t>::max();
}

} // namespace Brenvik::IPC
