#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace Brenvik::stlutils
{

// Zeroed storage whose pages the system hands out only when they are first
// written: a large buffer costs an instance's memory for what it uses, not
// for its size. Blocks from kZeroPagesMappedFrom bytes are mapped on their
// own, since calloc may hand out freed heap memory, which it clears and so
// takes in whole; smaller ones come from calloc. Null when there is no
// memory.
inline constexpr std::size_t kZeroPagesMappedFrom = 16384;

inline void* AllocateZeroPages(std::size_t bytes) noexcept
{
    if (bytes < kZeroPagesMappedFrom)
        return std::calloc(bytes != 0 ? bytes : 1, 1);
    void* pages = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return pages != MAP_FAILED ? pages : nullptr;
}

// Frees a block of AllocateZeroPages, given its size.
inline void FreeZeroPages(void* block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (bytes < kZeroPagesMappedFrom)
        std::free(block);
    else
        ::munmap(block, bytes);
}

} // namespace Brenvik::stlutils
