#pragma once

// SQLite's own heap for a fuzz target over the system's library. That
// library is built without its per-connection allocator, so every parse
// node, schema object and page is a malloc of its own, and through the
// sanitizers' allocator (a stack recorded for each, its fill, its quarantine,
// the fuzzer's hooks) those took about a third of an input. SQLite's blocks
// come from the C library instead, fenced as the sanitizer fences its own:
// the bytes before and after each block, and a freed block for a while, are
// poisoned, so that the product reading past a value or after its statement
// is still stopped; and the blocks an input leaves in use (a statement never
// finalised, a connection never closed) are counted, since the leak check
// no longer sees them.
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define MORV_SQLITE_HEAP_POISONS 1
#endif
#endif

// The heap's own code is neither checked nor counted as coverage: it stands
// in for the sanitizer's allocator, it is no part of the product.
#if defined(__clang__)
#define MORV_SQLITE_HEAP_CODE __attribute__((no_sanitize("address", "coverage"), always_inline))
#else
#define MORV_SQLITE_HEAP_CODE inline
#endif

// The C library's own allocator, which the sanitizer's malloc stands in for.
extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* block);

namespace Brenvik::Fuzz
{

namespace detail
{

// Freed blocks waiting, oldest first, in a ring of a power of two.
template <size_t kBlocks> struct HeldBlocks
{
    std::array<std::pair<unsigned char*, size_t>, kBlocks> blocks{};
    size_t first = 0;
    size_t count = 0;
    size_t bytes = 0;
    std::mutex mutex;
};

} // namespace detail

class SqliteHeap
{
public:
    // Hands SQLite this heap; before its first use only. False when the
    // library was already in use: its blocks then stay the sanitizer's.
    static bool Install(void* library)
    {
        using Config = int (*)(int, ...);
        auto* config = reinterpret_cast<Config>(dlsym(library, "sqlite3_config"));
        static const Methods methods{&Allocate, &Free, &Reallocate, &Size,
                                     &Roundup,  &Init, &Shutdown,   nullptr};
        sInstalled = config != nullptr && config(kConfigMalloc, &methods) == 0;
        return sInstalled;
    }

    // SQLite's blocks in use (not those freed and held aside).
    static int64_t LiveBlocks() { return sLive.load(); }

    // How many more of SQLite's blocks are in use than at `before`: those an
    // input left behind (none when the heap is not SQLite's).
    static int64_t LeftInUseSince(int64_t before)
    {
        return sInstalled ? std::max<int64_t>(LiveBlocks() - before, 0) : 0;
    }

private:
    static constexpr int kConfigMalloc = 4;

    // sqlite3_mem_methods.
    struct Methods
    {
        void* (*malloc)(int);
        void (*free)(void*);
        void* (*realloc)(void*, int);
        int (*size)(void*);
        int (*roundup)(int);
        int (*init)(void*);
        void (*shutdown)(void*);
        void* data;
    };

    // Each block: its size in a poisoned fence, the bytes SQLite asked for
    // (rounded to the sanitizer's granule) and another poisoned fence.
    static constexpr size_t kFence = 16;
    static constexpr size_t kGranule = 8;
    // Freed blocks wait poisoned until this many bytes or blocks wait: a
    // value read just after its statement ended is caught.
    static constexpr size_t kHeldBytes = size_t{4} << 20;
    static constexpr size_t kHeldBlocks = size_t{1} << 14;
    // The sanitizer's shadow marks: bytes poisoned by the program ("use
    // after poison" in its report) and bytes free to use.
    static constexpr unsigned char kPoisoned = 0xf7;
    static constexpr unsigned char kClean = 0;

    static inline bool sInstalled = false;
    static inline std::atomic<int64_t> sLive{0};
    using Held = detail::HeldBlocks<kHeldBlocks>;
    static inline Held* sHeld = new Held;
    static inline size_t sShadowScale = 0;
    static inline size_t sShadowOffset = 0;

    MORV_SQLITE_HEAP_CODE static size_t Rounded(size_t size)
    {
        return (size + kGranule - 1) & ~(kGranule - 1);
    }

    MORV_SQLITE_HEAP_CODE static unsigned char* BaseOf(void* block)
    {
        return static_cast<unsigned char*>(block) - kFence;
    }

    // Marks whole granules in the sanitizer's shadow directly: its
    // poisoning calls cost more than the C library's malloc itself.
    MORV_SQLITE_HEAP_CODE static void Mark([[maybe_unused]] const unsigned char* address,
                                           [[maybe_unused]] size_t size, [[maybe_unused]] unsigned char mark)
    {
#ifdef MORV_SQLITE_HEAP_POISONS
        if (sShadowOffset == 0)
            __asan_get_shadow_mapping(&sShadowScale, &sShadowOffset);
        const uintptr_t shadow = (reinterpret_cast<uintptr_t>(address) >> sShadowScale) + sShadowOffset;
        const size_t count = size >> sShadowScale;
        const uint64_t marks = uint64_t{mark} * 0x0101010101010101ULL;
        // Volatile: a loop the compiler turned into memset would call the
        // sanitizer's memset, which refuses the shadow itself.
        size_t i = 0;
        for (; i + sizeof marks <= count; i += sizeof marks)
            *reinterpret_cast<volatile uint64_t*>(shadow + i) = marks;
        for (; i < count; ++i)
            *reinterpret_cast<volatile unsigned char*>(shadow + i) = mark;
#endif
    }

    MORV_SQLITE_HEAP_CODE static size_t SizeOf(void* block)
    {
        size_t size = 0;
        std::memcpy(&size, BaseOf(block), sizeof size);
        return size;
    }

    MORV_SQLITE_HEAP_CODE static void* Allocate(int requested)
    {
        if (requested <= 0)
            return nullptr;
        const size_t size = Rounded(static_cast<size_t>(requested));
        auto* base = static_cast<unsigned char*>(__libc_malloc(size + 2 * kFence));
        if (base == nullptr)
            return nullptr;
        std::memcpy(base, &size, sizeof size);
        Mark(base, kFence, kPoisoned);
        // The C library may hand back what another thread's stack was,
        // its marks left behind.
        Mark(base + kFence, size, kClean);
        Mark(base + kFence + size, kFence, kPoisoned);
        ++sLive;
        return base + kFence;
    }

    MORV_SQLITE_HEAP_CODE static void Free(void* block)
    {
        if (block == nullptr)
            return;
        const size_t size = SizeOf(block);
        Mark(static_cast<unsigned char*>(block), size, kPoisoned);
        --sLive;
        Hold(BaseOf(block), size + 2 * kFence);
    }

    MORV_SQLITE_HEAP_CODE static void* Reallocate(void* block, int requested)
    {
        void* moved = Allocate(requested);
        if (moved != nullptr && block != nullptr)
        {
            std::memcpy(moved, block, std::min(SizeOf(block), Rounded(static_cast<size_t>(requested))));
            Free(block);
        }
        return moved;
    }

    MORV_SQLITE_HEAP_CODE static int Size(void* block)
    {
        return block == nullptr ? 0 : static_cast<int>(SizeOf(block));
    }

    MORV_SQLITE_HEAP_CODE static int Roundup(int size)
    {
        return static_cast<int>(Rounded(static_cast<size_t>(size)));
    }
    static int Init(void*)
    {
        return 0;
    }
    static void Shutdown(void*)
    {
    }

    // A freed block waits poisoned; the oldest goes back to the C library,
    // its marks cleared, once too many wait.
    MORV_SQLITE_HEAP_CODE static void Hold(unsigned char* base, size_t bytes)
    {
        Held& held = *sHeld;
        const std::lock_guard<std::mutex> lock(held.mutex);
        while (held.count > 0 && (held.count == kHeldBlocks || held.bytes + bytes > kHeldBytes))
        {
            const auto [oldest, oldestBytes] = held.blocks[held.first];
            Mark(oldest, oldestBytes, kClean);
            __libc_free(oldest);
            held.bytes -= oldestBytes;
            held.first = (held.first + 1) & (kHeldBlocks - 1);
            --held.count;
        }
        held.blocks[(held.first + held.count) & (kHeldBlocks - 1)] = {base, bytes};
        ++held.count;
        held.bytes += bytes;
    }
};

} // namespace Brenvik::Fuzz
