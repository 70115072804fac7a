#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "basictools/stlutils/ZeroPages.h"

namespace Brenvik::dsp
{

// Allocator that hands out 16-byte aligned storage, so block code can use
// aligned four-float loads and stores on the data of a vector.
template <typename T> struct AlignedAllocator
{
    using value_type = T;
    static constexpr std::align_val_t kAlignment{16};

    AlignedAllocator() = default;
    template <typename U> AlignedAllocator(const AlignedAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), kAlignment)); }
    void deallocate(T* pointer, std::size_t) noexcept { ::operator delete(pointer, kAlignment); }

    template <typename U> bool operator==(const AlignedAllocator<U>&) const noexcept { return true; }
};

using AlignedFloats = std::vector<float, AlignedAllocator<float>>;

// Allocator of zero-page storage (ZeroPages.h). A vector resized with it leaves
// the zeros as they came (T must be a type whose zero bits are its zero
// value).
template <typename T> struct ZeroPagesAllocator
{
    using value_type = T;

    ZeroPagesAllocator() = default;
    template <typename U> ZeroPagesAllocator(const ZeroPagesAllocator<U>&) noexcept {}

    T* allocate(std::size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        if (void* pointer = stlutils::AllocateZeroPages(count * sizeof(T)))
            return static_cast<T*>(pointer);
        throw std::bad_alloc();
    }
    void deallocate(T* pointer, std::size_t count) noexcept
    {
        stlutils::FreeZeroPages(pointer, count * sizeof(T));
    }
    // Value-initialized elements are the allocation's own zeros.
    template <typename U> void construct(U*) noexcept {}
    template <typename U, typename... Args> void construct(U* pointer, Args&&... args)
    {
        ::new (static_cast<void*>(pointer)) U(std::forward<Args>(args)...);
    }

    template <typename U> bool operator==(const ZeroPagesAllocator<U>&) const noexcept { return true; }
};

// Block lengths are multiples of four; per-block buffers are sized to the
// block rounded up so the four-wide loops never run past them.
inline uint32_t RoundUpToFour(uint32_t count)
{
    return (count + 3u) & ~3u;
}

// Resizes to exactly count floats (new ones zero) and gives spare capacity
// back when the buffer shrinks. Not for the audio thread.
inline void ResizeExactly(AlignedFloats& buffer, std::size_t count)
{
    buffer.resize(count, 0.0f);
    if (buffer.capacity() > count)
        buffer.shrink_to_fit();
}

// Carves `buffers` zeroed buffers of the rounded block length out of one
// allocation and returns that length. Not for the audio thread.
inline uint32_t SizeBlockBuffers(AlignedFloats& storage, uint32_t blockSize, uint32_t buffers)
{
    const uint32_t length = RoundUpToFour(blockSize);
    storage.assign(static_cast<std::size_t>(length) * buffers, 0.0f);
    if (storage.capacity() > storage.size())
        storage.shrink_to_fit();
    return length;
}

} // namespace Brenvik::dsp
