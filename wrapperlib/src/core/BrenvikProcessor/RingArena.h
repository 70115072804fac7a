#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace Brenvik::WrapperLib
{

// Bytes for variable-size payloads that travel from the audio thread (the
// only one that allocates) to the message thread (the only one that
// releases, strictly in allocation order). A ring of 32768 bytes is followed
// by an 8192-byte tail, so an allocation starting inside the ring never
// wraps: it may run on into the tail.
class RingArena
{
public:
    static constexpr uint64_t kRingSize = 32768;
    static constexpr uint64_t kTailSize = 8192;
    static constexpr uint64_t kMaxAllocation = kTailSize;

    RingArena();
    RingArena(const RingArena&) = delete;
    RingArena& operator=(const RingArena&) = delete;

    // Audio thread: null when the arena has no room or size is above
    // kMaxAllocation.
    void* Allocate(uint64_t size);
    // Message thread: releases the oldest payload. Throws std::logic_error
    // "invalid free" for null and "double free" for any other position.
    void Release(const void* payload, uint64_t size);
    // Message thread: where the oldest payload must start.
    const uint8_t* GetOldestPosition() const;
    bool Contains(const void* payload) const;

    uint64_t GetWriteOffset() const { return mWrite.load(std::memory_order_acquire); }
    uint64_t GetFreeOffset() const { return mFree.load(std::memory_order_acquire); }

private:
    std::unique_ptr<uint8_t[]> mBytes;
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mFree{0};
};

} // namespace Brenvik::WrapperLib
