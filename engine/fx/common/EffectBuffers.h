#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace Brenvik::dsp
{

// Hands out 16-byte aligned storage, so the block loops of the effects can use
// aligned four-float loads and stores on a vector's data.
template <typename T> struct EffectAllocator
{
    using value_type = T;
    static constexpr std::align_val_t kAlignment{16};

    EffectAllocator() = default;
    template <typename U> EffectAllocator(const EffectAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
    void deallocate(T* pointer, std::size_t) noexcept { ::operator delete(pointer, kAlignment); }

    template <typename U> bool operator==(const EffectAllocator<U>&) const noexcept { return true; }
};

using EffectFloats = std::vector<float, EffectAllocator<float>>;

// Block lengths of the rack are multiples of four; per-block buffers are
// sized to the block rounded up so the four-wide loops never run past them.
inline uint32_t RoundUpToFour(uint32_t count)
{
    return (count + 3u) & ~3u;
}

// Carves `buffers` zeroed buffers of the rounded block length out of one
// allocation and returns that length. Not for the audio thread.
inline uint32_t SizeBlockBuffers(EffectFloats& storage, uint32_t blockSize, uint32_t buffers)
{
    const uint32_t length = RoundUpToFour(blockSize);
    storage.assign(static_cast<std::size_t>(length) * buffers, 0.0f);
    if (storage.capacity() > storage.size())
        storage.shrink_to_fit();
    return length;
}

} // namespace Brenvik::dsp
