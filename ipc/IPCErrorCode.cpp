/*
 * Keeps the one success object, built on the first call.
 */
#include "ipc/IPCErrorCode.h"

namespace Brenvik::IPC
{

const IPCErrorCode& IPCErrorCode::Success()
{
    static const IPCErrorCode success;
    return success;
}

} // namespace Brenvik::IPC
