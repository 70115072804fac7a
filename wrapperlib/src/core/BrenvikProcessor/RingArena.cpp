/*
 * Hands out contiguous ranges by advancing a write offset and takes them back, oldest first, by
 * advancing a free offset. Equal offsets mean an empty arena, and an offset past kRingSize makes
 * the next range start at byte 0.
 */
#include "wrapperlib/src/core/BrenvikProcessor/RingArena.h"

#include <stdexcept>

namespace Brenvik::WrapperLib
{

RingArena::RingArena() : mBytes(new uint8_t[kRingSize + kTailSize + 1]())
{
}

void* RingArena::Allocate(uint64_t size)
{
    if (size > kMaxAllocation)
        return nullptr;
    const uint64_t write = mWrite.load(std::memory_order_relaxed);
    const uint64_t free = mFree.load(std::memory_order_acquire);
    uint64_t position = 0;
    if (write >= free)
    {
        // A write offset of 33000 has left the ring, so the next range starts at 0 if it ends
        // below the free offset. With free at 500, 499 bytes fit but 500 do not: the offsets would
        // meet and look empty.
        if (write <= kRingSize)
            position = write;
        else if (size < free)
            position = 0;
        else
            return nullptr;
    }
    else if (write <= kRingSize && write + size < free)
    {
        position = write;
    }
    else
    {
        return nullptr;
    }
    mWrite.store(position + size, std::memory_order_release);
    return mBytes.get() + position;
}

const uint8_t* RingArena::GetOldestPosition() const
{
    const uint64_t free = mFree.load(std::memory_order_relaxed);
    return mBytes.get() + (free <= kRingSize ? free : 0);
}

void RingArena::Release(const void* payload, uint64_t size)
{
    if (payload == nullptr)
        throw std::logic_error("invalid free");
    const uint8_t* expected = GetOldestPosition();
    if (payload != expected)
        throw std::logic_error("double free");
    mFree.store(static_cast<uint64_t>(expected - mBytes.get()) + size, std::memory_order_release);
}

bool RingArena::Contains(const void* payload) const
{
    const auto* byte = static_cast<const uint8_t*>(payload);
    return byte >= mBytes.get() && byte < mBytes.get() + kRingSize + kTailSize + 1;
}

} // namespace Brenvik::WrapperLib
