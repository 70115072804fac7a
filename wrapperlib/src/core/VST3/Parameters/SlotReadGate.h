#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace Brenvik::WrapperLib
{

// Keeps the audio thread off a slot's record (its instrument and parameter
// objects) while another thread rebuilds it, with no lock and no wait on
// the audio thread: a read either enters at once, or finds the record being
// rebuilt and answers as for an empty slot. A rebuild shuts the gate, then
// waits for the reads under way, which are short and never wait themselves.
class SlotReadGate
{
public:
    // A read of the record, from any thread (the audio thread's way).
    class Read
    {
    public:
        explicit Read(SlotReadGate& gate) noexcept : mGate(gate), mEntered(gate.TryEnter()) {}
        ~Read()
        {
            if (mEntered)
                mGate.Leave();
        }
        Read(const Read&) = delete;
        Read& operator=(const Read&) = delete;
        // False while the record is rebuilt.
        explicit operator bool() const noexcept { return mEntered; }

    private:
        SlotReadGate& mGate;
        const bool mEntered;
    };

    // The record is rebuilt for the scope's life; not on the audio thread.
    // A second rebuild of the same record waits for the first to end.
    class Rebuild
    {
    public:
        explicit Rebuild(SlotReadGate& gate) noexcept : mGate(gate) { mGate.Shut(); }
        ~Rebuild() { mGate.Open(); }
        Rebuild(const Rebuild&) = delete;
        Rebuild& operator=(const Rebuild&) = delete;

    private:
        SlotReadGate& mGate;
    };

private:
    static constexpr uint32_t kShut = 1u << 31;

    bool TryEnter() noexcept
    {
        uint32_t state = mState.load(std::memory_order_relaxed);
        while ((state & kShut) == 0)
        {
            if (mState.compare_exchange_weak(state, state + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return true;
        }
        return false;
    }
    void Leave() noexcept { mState.fetch_sub(1, std::memory_order_release); }
    void Shut() noexcept
    {
        uint32_t state = mState.load(std::memory_order_relaxed);
        while ((state & kShut) != 0 ||
               !mState.compare_exchange_weak(state, state | kShut, std::memory_order_acquire,
                                             std::memory_order_relaxed))
        {
            if ((state & kShut) != 0)
            {
                std::this_thread::yield();
                state = mState.load(std::memory_order_relaxed);
            }
        }
        while (mState.load(std::memory_order_acquire) != kShut)
            std::this_thread::yield();
    }
    void Open() noexcept { mState.store(0, std::memory_order_release); }

    // The shut bit and the count of reads under way.
    std::atomic<uint32_t> mState{0};
};

} // namespace Brenvik::WrapperLib
