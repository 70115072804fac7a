/*
 * Carries samples from the audio thread to a reader through a ring, and lets the reader find that
 * ring by a number. Write advances one index and Read the other; equal indexes mean empty. The
 * flag keeps both away from the storage while SetRate replaces it. The stream table holds weak
 * references, so publishing a stream does not keep it alive.
 */
#include "jucebrenviklib/src/model/basics/AudioHistoryBuffer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>

namespace Brenvik::JuceBrenvikLib
{

void AudioHistoryBuffer::SetRate(float rate)
{
    if (rate == mRate)
        return;
    mRate = rate;
    // At 48000 this gives 9600, hence 9601 slots, of which 9600 can hold values at once.
    const float scaled = std::isfinite(rate) && rate > 0.0f ? rate * 0.2f : 0.0f;
    const auto capacity = static_cast<uint64_t>(scaled) + 1;
    // Allocated before the flag is taken, and the old storage is freed after it is released, so
    // that the audio side finds it taken for just the swap.
    std::vector<float> storage(capacity, 0.0f);
    Lock();
    mBuffer.swap(storage);
    mCapacity = capacity;
    mRead.store(0, std::memory_order_relaxed);
    mWrite.store(0, std::memory_order_relaxed);
    Unlock();
}

void AudioHistoryBuffer::Lock()
{
    while (!TryLock())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

uint64_t AudioHistoryBuffer::Write(const float* first, const float* second, uint64_t count)
{
    if (first == nullptr || !TryLock())
        return 0;
    // Bounds the index by both the stated capacity and the real size of the storage.
    const uint64_t capacity = std::min<uint64_t>(mCapacity, mBuffer.size());
    uint64_t stored = 0;
    if (capacity != 0)
    {
        const uint64_t write = mWrite.load(std::memory_order_relaxed);
        const uint64_t read = mRead.load(std::memory_order_acquire);
        // With capacity 5, read 1 and write 3 the result is (1 + 5 - 3 - 1) % 5 = 2. Adding the
        // capacity before subtracting keeps the unsigned value from wrapping below zero.
        const uint64_t free = (read + capacity - write - 1) % capacity;
        // When the block does not fit, its tail is dropped; values already waiting are not
        // overwritten.
        stored = std::min(free, count);
        uint64_t position = write;
        for (uint64_t i = 0; i < stored; ++i)
        {
            mBuffer[position] = second != nullptr ? 0.5f * (first[i] + second[i]) : first[i];
            position = position + 1 == capacity ? 0 : position + 1;
        }
        // Published after the samples are in place; the release pairs with the acquire in
        // Available.
        mWrite.store(position, std::memory_order_release);
    }
    Unlock();
    return stored;
}

bool AudioHistoryBuffer::WakeRestingReader()
{
    if (!mRestingReader || Available() == 0)
        return false;
    // Moved out before the call, so that a wake which registers a new resting reader does not have
    // it cleared afterwards.
    const std::function<void()> wake = std::move(mRestingReader);
    mRestingReader = nullptr;
    wake();
    return true;
}

uint64_t AudioHistoryBuffer::Available() const
{
    const uint64_t write = mWrite.load(std::memory_order_acquire);
    const uint64_t read = mRead.load(std::memory_order_relaxed);
    const uint64_t capacity = std::max<uint64_t>(mCapacity, 1);
    // Once the writer has wrapped, with capacity 5, write 1 and read 4, the count is 1 + 5 - 4 =
    // 2.
    return write >= read ? write - read : write + capacity - read;
}

uint64_t AudioHistoryBuffer::Read(std::vector<float>& out, uint64_t max)
{
    Lock();
    const uint64_t capacity = std::min<uint64_t>(mCapacity, mBuffer.size());
    const uint64_t count = capacity == 0 ? 0 : std::min(Available(), max);
    uint64_t read = mRead.load(std::memory_order_relaxed);
    if (count > 0 && read < capacity)
    {
        // The waiting values may run past the end of the storage. With capacity 5, read 4 and
        // count 2, one value comes from slot 4 and one from slot 0, and read becomes 6 % 5 = 1.
        const uint64_t first = std::min(count, capacity - read);
        out.insert(out.end(), mBuffer.begin() + static_cast<std::ptrdiff_t>(read),
                   mBuffer.begin() + static_cast<std::ptrdiff_t>(read + first));
        out.insert(out.end(), mBuffer.begin(), mBuffer.begin() + static_cast<std::ptrdiff_t>(count - first));
        read = (read + count) % capacity;
        mRead.store(read, std::memory_order_release);
    }
    Unlock();
    return count;
}

void AudioHistoryBuffer::Discard()
{
    Lock();
    mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release);
    Unlock();
}

namespace
{

struct StreamTable
{
    std::mutex mutex;
    std::map<uint64_t, std::weak_ptr<AudioHistoryBuffer>> streams;
    // Starts at 1 because 0 stands for no stream.
    uint64_t next = 1;

    // Under the lock: forgets the streams their owners dropped.
    void DropExpired()
    {
        for (auto it = streams.begin(); it != streams.end();)
            it = it->second.expired() ? streams.erase(it) : std::next(it);
    }
};

// The table is never destroyed, and lives in the library's own storage: the
// message thread's timers and the editor's scopes still reach it while the
// library's statics go at the exit of a process that never released its
// instances. At the library's unload only the streams nobody holds go,
// which is all of them once every instance was released.
union TableStorage
{
    // A union does not construct or destroy its member by itself, which is why the constructor
    // names it and the destructor can leave the table standing.
    TableStorage() : table() {}
    ~TableStorage()
    {
        const std::lock_guard<std::mutex> lock(table.mutex);
        table.DropExpired();
    }
    StreamTable table;
};

StreamTable& Table()
{
    static TableStorage storage;
    return storage.table;
}

} // namespace

uint64_t AudioHistoryStreams::Publish(const std::shared_ptr<AudioHistoryBuffer>& stream)
{
    if (stream == nullptr)
        return 0;
    StreamTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    // Streams their owners dropped go first.
    table.DropExpired();
    // Publishing the same stream twice gives two handles, both leading to it.
    const uint64_t handle = table.next++;
    table.streams.emplace(handle, stream);
    return handle;
}

std::shared_ptr<AudioHistoryBuffer> AudioHistoryStreams::Find(uint64_t handle)
{
    StreamTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.mutex);
    const auto it = table.streams.find(handle);
    // The caller receives shared ownership, so the stream stays alive while it is being used.
    return it != table.streams.end() ? it->second.lock() : nullptr;
}

} // namespace Brenvik::JuceBrenvikLib
