#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Brenvik
{

// A single-producer single-consumer ring of float samples: the engine's
// audio thread writes, an editor widget drains on the message thread. No
// lock and no allocation on either side; the read index sits on its own
// cache line so the two threads do not share one.
struct StreamFifo
{
    std::atomic<uint64_t> writeIndex{0};
    alignas(64) std::atomic<uint64_t> readIndex{0};
    uint64_t capacity = 0;
    float* slots = nullptr;

    // Producer side (audio thread). Stores what fits and drops the rest, so
    // a consumer that stopped draining never blocks the audio; returns the
    // count stored.
    size_t Push(const float* samples, size_t count) noexcept;
    // Consumer side.
    size_t Readable() const noexcept;
    // Copies up to count samples into out and frees their slots.
    size_t Pop(float* out, size_t count) noexcept;
};

// The record that a stream-data parameter's value points to.
struct StreamData
{
    uint64_t reserved = 0;
    StreamFifo* fifo = nullptr;
    std::atomic<float> sampleRate{0.0f};
};

// The records that exist now. A stream-data parameter's value is a raw
// address; a reader only follows one that a live owner registered, and holds
// the registry while it reads so that the owner cannot free the record
// meanwhile. Owners register and unregister off the audio thread.
class StreamDataRegistry
{
public:
    // Held while a consumer reads records.
    class Reading
    {
    public:
        Reading();
        bool Contains(const StreamData* record) const;

    private:
        std::lock_guard<std::mutex> mLock;
    };

    static void Add(const StreamData* record);
    static void Remove(const StreamData* record);
};

// A registered record with its own ring: what an engine host publishes. Its
// owner destroys it only once the audio thread no longer pushes into it.
class StreamDataOwner
{
public:
    explicit StreamDataOwner(size_t capacity);
    ~StreamDataOwner();
    StreamDataOwner(const StreamDataOwner&) = delete;
    StreamDataOwner& operator=(const StreamDataOwner&) = delete;

    StreamData* Record() { return &mRecord; }
    // Audio thread.
    size_t Push(const float* samples, size_t count) noexcept { return mFifo.Push(samples, count); }
    void SetSampleRate(float rate) noexcept { mRecord.sampleRate.store(rate, std::memory_order_relaxed); }

private:
    std::vector<float> mSlots;
    StreamFifo mFifo;
    StreamData mRecord;
};

} // namespace Brenvik
