#pragma once

namespace Brenvik::IPC
{

// Transport numbers that the facades take. XPC exists only on macOS; on this
// platform a facade of that type has no transport and does nothing.
enum IPCType : int
{
    kIPCTypeXPC = 0,
    kIPCTypeSocket = 1,
};

} // namespace Brenvik::IPC
