#pragma once

#include <cstdint>
#include <string>

namespace Brenvik::IPC
{

// The result of a client operation. Client operations never throw for
// transport errors; they answer one of these codes.
class IPCErrorCode
{
public:
    enum Code : int32_t
    {
        Ok = 0,
        XpcReplyError = 1,
        ConnectionFailed = 2,
        Timeout = 3,
        RequestPending = 4,
        NoRequest = 5,
        BadFrame = 6,
    };

    IPCErrorCode() = default;
    IPCErrorCode(int32_t code, std::string message = {}) : code(code), message(std::move(message)) {}
    virtual ~IPCErrorCode() = default;

    IPCErrorCode(const IPCErrorCode&) = default;
    IPCErrorCode& operator=(const IPCErrorCode&) = default;
    IPCErrorCode(IPCErrorCode&&) = default;
    IPCErrorCode& operator=(IPCErrorCode&&) = default;

    bool IsOk() const { return code == Ok; }

    // The process-wide success value that operations copy.
    static const IPCErrorCode& Success();

    int32_t code = Ok;
    std::string message;
};

} // namespace Brenvik::IPC
