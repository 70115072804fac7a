/*
 * Passes float samples between two threads through a lock-free ring, and keeps a locked set of the
 * addresses of live records. An owner joins slots, ring and record, then registers the record. A
 * reader creates a Reading, asks it about an address and follows the address only while that
 * Reading lives.
 */
#include "basictools/audio/StreamData.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace Brenvik
{
namespace
{

// Made on first use, so an owner that is itself a static can register whatever the order of
// initialisation between files.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::set<const StreamData*>& Records()
{
    static std::set<const StreamData*> records;
    return records;
}

} // namespace

size_t StreamFifo::Push(const float* samples, size_t count) noexcept
{
    // Also keeps capacity - 1 below from wrapping round at 0.
    if (capacity < 2 || slots == nullptr)
        return 0;
    const uint64_t w = writeIndex.load(std::memory_order_relaxed);
    // Pairs with the release in Pop: slots seen as free have already been copied out.
    const uint64_t r = readIndex.load(std::memory_order_acquire);
    const uint64_t used = w >= r ? w - r : w + capacity - r;
    // One slot stays empty: equal indexes mean an empty ring.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(count, capacity - 1 - used));
    // Two pieces when the end is reached: capacity 8, w 5, n 7 copies 3 samples to slots 5..7, 4
    // to slots 0..3, and next becomes 12 - 8 = 4.
    const size_t first = static_cast<size_t>(std::min<uint64_t>(n, capacity - w));
    std::memcpy(slots + w, samples, first * sizeof(float));
    std::memcpy(slots, samples + first, (n - first) * sizeof(float));
    uint64_t next = w + n;
    if (next >= capacity)
        next -= capacity;
    // Published after the copies, so a consumer that sees the new index also sees the samples.
    writeIndex.store(next, std::memory_order_release);
    return n;
}

size_t StreamFifo::Readable() const noexcept
{
    const uint64_t w = writeIndex.load(std::memory_order_acquire);
    const uint64_t r = readIndex.load(std::memory_order_relaxed);
    return static_cast<size_t>(w >= r ? w - r : w + capacity - r);
}

size_t StreamFifo::Pop(float* out, size_t count) noexcept
{
    const uint64_t r = readIndex.load(std::memory_order_relaxed);
    // Covers the ring without slots, whose capacity is 0.
    if (r >= capacity)
        return 0;
    const size_t n = std::min(count, Readable());
    const size_t first = static_cast<size_t>(std::min<uint64_t>(n, capacity - r));
    std::memcpy(out, slots + r, first * sizeof(float));
    std::memcpy(out + first, slots, (n - first) * sizeof(float));
    uint64_t next = r + n;
    if (next >= capacity)
        next -= capacity;
    readIndex.store(next, std::memory_order_release);
    return n;
}

// The lock lasts as long as the object; a thread holding one must not add or remove a record, as
// the mutex is not recursive.
StreamDataRegistry::Reading::Reading() : mLock(RegistryMutex())
{
}

bool StreamDataRegistry::Reading::Contains(const StreamData* record) const
{
    return record != nullptr && Records().count(record) != 0;
}

void StreamDataRegistry::Add(const StreamData* record)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    Records().insert(record);
}

void StreamDataRegistry::Remove(const StreamData* record)
{
    const std::lock_guard<std::mutex> lock(RegistryMutex());
    Records().erase(record);
}

StreamDataOwner::StreamDataOwner(size_t capacity) : mSlots(std::max<size_t>(capacity, 2))
{
    mFifo.capacity = mSlots.size();
    mFifo.slots = mSlots.data();
    mRecord.fifo = &mFifo;
    // Last, since other threads can find the record from here on.
    StreamDataRegistry::Add(&mRecord);
}

StreamDataOwner::~StreamDataOwner()
{
    // Runs before the members are destroyed, and waits for a current Reading to end.
    StreamDataRegistry::Remove(&mRecord);
}

} // namespace Brenvik
