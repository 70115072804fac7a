#pragma once

#include <cstddef>
#include <new>
#include <vector>

namespace Brenvik::Processor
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

// Resizes to exactly count floats and gives spare capacity back when the
// buffer shrinks. Not for the audio thread.
inline void ResizeExactly(AlignedFloats& buffer, std::size_t count)
{
    buffer.resize(count, 0.0f);
    if (buffer.capacity() > count)
        buffer.shrink_to_fit();
}

} // namespace Brenvik::Processor
