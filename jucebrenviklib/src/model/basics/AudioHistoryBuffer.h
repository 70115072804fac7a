#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Brenvik::JuceBrenvikLib
{

// One stream of recent samples from the audio thread to one reader in the
// editor: a single-producer single-consumer ring of floats sized to a fifth
// of a second at its rate. The indexes are atomics, so values cross without a
// lock; the spin flag only guards a swap of the storage for a new rate. The
// audio side only ever tries the flag (a block that finds it taken is
// dropped) and never waits or allocates; the reader takes it with 1 ms sleeps.
class AudioHistoryBuffer
{
public:
    std::atomic<uint64_t> mWrite{0};
    std::atomic<uint64_t> mRead{0};
    uint64_t mCapacity = 1;
    std::vector<float> mBuffer = std::vector<float>(1, 0.0f);
    std::atomic<uint8_t> mLock{0};
    float mRate = 0.0f;

    // Message thread: a new rate gives an empty ring of rate * 0.2 + 1
    // values (one value for a rate that is no positive number); the same
    // rate keeps the ring.
    void SetRate(float rate);
    float GetRate() const { return mRate; }

    bool TryLock()
    {
        uint8_t free = 0;
        return mLock.compare_exchange_strong(free, 1, std::memory_order_acquire);
    }
    // Reader side: waits for the flag in 1 ms steps.
    void Lock();
    void Unlock() { mLock.store(0, std::memory_order_release); }

    // Audio thread: appends what fits (one slot stays free, so that a full
    // ring is not taken for an empty one); with second, the mean of the two
    // channels. Returns how many were stored; 0 while the storage is swapped.
    uint64_t Write(const float* first, const float* second, uint64_t count);

    // Reader: the values waiting.
    uint64_t Available() const;
    // Reader: moves up to max waiting values, oldest first, to the end of
    // out; returns how many.
    uint64_t Read(std::vector<float>& out, uint64_t max);
    // Reader: drops every waiting value.
    void Discard();

    // Message thread. A reader with nothing to show rests and leaves its
    // wake here (empty: none); the owner's drain, after blocks ran, calls
    // it once values wait and forgets it. True when a reader was woken.
    void SetRestingReader(std::function<void()> wake) { mRestingReader = std::move(wake); }
    bool HasRestingReader() const { return static_cast<bool>(mRestingReader); }
    bool WakeRestingReader();

private:
    std::function<void()> mRestingReader;
};

// The editor's way to a stream: a stream parameter holds a handle, never an
// address, so that a value from a preset, a state or a remote peer can at
// worst name another live stream. Handles are never reused; a stream that
// its owner dropped resolves to none.
namespace AudioHistoryStreams
{
// 0 for no stream.
uint64_t Publish(const std::shared_ptr<AudioHistoryBuffer>& stream);
std::shared_ptr<AudioHistoryBuffer> Find(uint64_t handle);
} // namespace AudioHistoryStreams

} // namespace Brenvik::JuceBrenvikLib
