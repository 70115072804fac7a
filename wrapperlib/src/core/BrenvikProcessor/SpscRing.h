#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

namespace Brenvik::WrapperLib
{

// A bounded queue between exactly one producer thread and one consumer
// thread: Capacity + 1 item slots hold at most Capacity items. The producer
// owns the write index, the consumer the read index, each on its own cache
// line; an index is published with release ordering after its item was
// written or copied. Nothing locks, nothing allocates after construction.
// The item slots are plain bytes, written only by Push, so a queue's memory
// is taken as it is used, not when it is made.
template <typename T, size_t Capacity> class SpscRing
{
    static_assert(std::is_trivially_copyable_v<T>, "items are copied as plain bytes");

public:
    static constexpr size_t kCapacity = Capacity;
    static constexpr size_t kSlotCount = Capacity + 1;

    // Producer: false, and nothing stored, when the queue is full.
    bool Push(const T& item)
    {
        const uint64_t write = mWrite.load(std::memory_order_relaxed);
        const uint64_t next = Advance(write);
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        std::memcpy(mItems + write * sizeof(T), &item, sizeof(T));
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: false when the queue is empty.
    bool Pop(T& item)
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        std::memcpy(&item, mItems + read * sizeof(T), sizeof(T));
        mRead.store(Advance(read), std::memory_order_release);
        return true;
    }

    // Consumer: the oldest item without taking it, or null.
    const T* Peek() const
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return nullptr;
        return std::launder(reinterpret_cast<const T*>(mItems + read * sizeof(T)));
    }

    // Consumer: drops every item.
    void Flush() { mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release); }

    bool IsEmpty() const
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }

    size_t Size() const
    {
        const uint64_t write = mWrite.load(std::memory_order_acquire);
        const uint64_t read = mRead.load(std::memory_order_acquire);
        return static_cast<size_t>(write >= read ? write - read : write + kSlotCount - read);
    }

private:
    static uint64_t Advance(uint64_t index) { return index + 1 == kSlotCount ? 0 : index + 1; }

    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    alignas(64) alignas(T) std::byte mItems[kSlotCount * sizeof(T)];
};

} // namespace Brenvik::WrapperLib
