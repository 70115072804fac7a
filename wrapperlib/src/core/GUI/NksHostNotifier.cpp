/*
 * Exchanges NKS vendor messages between the plug-in and its host in both directions. Outgoing, the
 * small SendOp methods pack their bytes and pass them to SendVendorMessage, which picks the VST 3
 * sink or else the VST 2 callback. Incoming, HandleVendorSpecific splits a code into request and
 * operation and answers it from fixed values, from the operation table or through HandleVendorSet.
 * An accepted view-mode set raises a flag that stays up until ConsumeViewChange reads it.
 */
#include "wrapperlib/src/core/GUI/NksHostNotifier.h"

#include <cstring>
#include <iostream>

namespace Brenvik
{
namespace
{

// One row of the answer to a describe request: the payload size in bytes and whether the host may
// set the operation.
struct OperationInfo
{
    uint32_t operation;
    uint64_t size;
    bool settable;
};

// The settable column must agree with what HandleVendorSet accepts, and the sizes with what the
// get branch writes. Operation 22 is described here, yet a get of it returns 0.
constexpr OperationInfo kOperations[] = {
    {12, 4, false}, {13, 4, true}, {22, 1, false}, {28, 1, false}, {32, 8, true},
};

// Returns a pointer into the static table, so it stays valid, or null for an operation without a
// row.
const OperationInfo* FindOperation(uint32_t operation)
{
    for (const OperationInfo& info : kOperations)
    {
        if (info.operation == operation)
            return &info;
    }
    return nullptr;
}

} // namespace

// Keeps both pointers without owning them. The effect's flags are read at each send, so a later
// change to them takes effect at once.
void NKSHostNotifier::SetVst2Host(WrapperLib::Vst2::Effect* effect, WrapperLib::Vst2::HostCallback callback)
{
    mEffect = effect;
    mHostCallback = callback;
}

// Without a callback the answer is no, which lets IsHostAttached ask before SetVst2Host has run.
bool NKSHostNotifier::HostHasVendorCallbacks(WrapperLib::Vst2::Effect* effect,
                                             WrapperLib::Vst2::HostCallback callback)
{
    if (callback == nullptr)
        return false;
    // A host's canDo answers 1 for yes, -1 for no and 0 when it does not know.
    return callback(effect, WrapperLib::Vst2::audioMasterCanDo, 0, 0,
                    const_cast<char*>(kVendorCallbacksCapability), 0.0f) > 0;
}

bool NKSHostNotifier::SendVendorMessage(uint16_t operation, const void* data, uint32_t size)
{
    // The prefix fills the upper 16 bits and the operation the lower: operation 20 gives
    // 0x4B490014.
    const auto index = static_cast<int32_t>(kMessagePrefix | operation);
    // A sink takes precedence and its answer is final: a refusal does not fall back to the VST 2
    // callback.
    if (mSink != nullptr)
        return mSink->OnVendorMessage(index, static_cast<intptr_t>(size), const_cast<void*>(data), 0.0f) != 0;
    // The null checks come first because the flags are read through mEffect. The capability is
    // asked anew for each message.
    if (mHostCallback == nullptr || mEffect == nullptr ||
        (mEffect->flags & WrapperLib::Vst2::kFlagsHasEditor) == 0 ||
        !HostHasVendorCallbacks(mEffect, mHostCallback))
        return false;
    return mHostCallback(mEffect, WrapperLib::Vst2::audioMasterVendorSpecific, index,
                         static_cast<intptr_t>(size), const_cast<void*>(data), 0.0f) == 1;
}

bool NKSHostNotifier::SendOp19(uint8_t a, uint8_t b)
{
    // The array lives only for this call, so the receiver must read the bytes before it returns.
    const uint8_t bytes[2] = {a, b};
    return SendVendorMessage(19, bytes, sizeof(bytes));
}

bool NKSHostNotifier::SendOp20(uint8_t a, uint8_t b)
{
    const uint8_t bytes[2] = {a, b};
    return SendVendorMessage(20, bytes, sizeof(bytes));
}

bool NKSHostNotifier::SendOp22(uint8_t a)
{
    return SendVendorMessage(22, &a, 1);
}

intptr_t NKSHostNotifier::HandleVendorSpecific(int32_t code, intptr_t value, void* data)
{
    // Shifting the unsigned form keeps the request within 0 to 0xFFFF even for a negative code.
    // 0x4E49000C splits into request 0x4E49 and operation 12.
    const uint32_t request = static_cast<uint32_t>(code) >> 16;
    const uint32_t operation = static_cast<uint32_t>(code) & 0xFFFF;
    switch (request)
    {
    case kGetRequest:
    {
        // A get has nowhere to write without a buffer, unlike a describe, which may come without
        // one.
        if (data == nullptr)
            return 0;
        switch (operation)
        {
        case 12:
        case 13:
        {
            const int32_t answer = operation == 12 ? 3 : 0;
            // memcpy because the host's buffer need not be aligned for the integer.
            std::memcpy(data, &answer, sizeof(answer));
            return 1;
        }
        case 28:
            *static_cast<uint8_t*>(data) = 1;
            return 1;
        case 32:
        {
            const int64_t answer = 2;
            std::memcpy(data, &answer, sizeof(answer));
            return 1;
        }
        default:
            return 0;
        }
    }
    case kDescribeRequest:
    {
        const OperationInfo* info = FindOperation(operation);
        if (info == nullptr)
            return 0;
        // A null buffer only asks whether the operation is known. Otherwise nine bytes are
        // written: the size in bytes 0 to 7 and the settable flag in byte 8.
        if (data != nullptr)
        {
            std::memcpy(data, &info->size, sizeof(info->size));
            static_cast<uint8_t*>(data)[8] = info->settable ? 1 : 0;
        }
        return 1;
    }
    case kSetRequest:
        return HandleVendorSet(operation, data, value) ? 1 : 0;
    default:
        return 0;
    }
}

bool NKSHostNotifier::HandleVendorSet(uint32_t operation, const void* data, intptr_t size)
{
    if (data == nullptr)
        return false;
    // The size must match exactly; an 8-byte view mode is refused and leaves the flag alone.
    if (operation == 13 && size == 4)
    {
        int32_t mode = 0;
        std::memcpy(&mode, data, sizeof(mode));
        // Values other than 1 and 2, such as 7, count as not embedded and are still accepted.
        const char* name = mode == 2 ? "compact" : mode == 1 ? "big" : "not embedded";
        std::cout << "Set the plugin to " << name << " view" << std::endl;
        mViewChangePending = true;
        return true;
    }
    if (operation == 32 && size == 8)
    {
        uint64_t version = 0;
        std::memcpy(&version, data, sizeof(version));
        std::cout << "Current host version is: " << version << std::endl;
        return true;
    }
    return false;
}

bool NKSHostNotifier::ConsumeViewChange()
{
    // Reading clears the flag, so several sets before one read are reported as a single change.
    const bool pending = mViewChangePending;
    mViewChangePending = false;
    return pending;
}

} // namespace Brenvik
