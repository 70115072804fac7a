#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define BRENVIK_HAS_MXCSR 1
#else
#define BRENVIK_HAS_MXCSR 0
#endif

namespace Brenvik::WrapperLib
{

// For the lifetime of the object the SSE unit runs in its default state
// (all exceptions masked, round to nearest) with denormal results flushed to
// zero and denormal inputs read as zero, so that decaying signals in the
// engine never fall onto the slow path. The caller's state, including its
// rounding mode and flags, comes back when the object goes, also through an
// exception. Audio thread.
class ScopedDenormalFlush
{
public:
    static constexpr uint32_t kDefaultState = 0x1F80;
    static constexpr uint32_t kFlushToZero = 0x8000;
    static constexpr uint32_t kDenormalsAreZero = 0x0040;

#if BRENVIK_HAS_MXCSR
    ScopedDenormalFlush() : mSaved(_mm_getcsr())
    {
        _mm_setcsr(kDefaultState | kFlushToZero | kDenormalsAreZero);
    }
    ~ScopedDenormalFlush()
    {
        _mm_setcsr(mSaved);
    }
#else
    ScopedDenormalFlush() = default;
    ~ScopedDenormalFlush() = default;
#endif
    ScopedDenormalFlush(const ScopedDenormalFlush&) = delete;
    ScopedDenormalFlush& operator=(const ScopedDenormalFlush&) = delete;

private:
#if BRENVIK_HAS_MXCSR
    uint32_t mSaved;
#endif
};

} // namespace Brenvik::WrapperLib
