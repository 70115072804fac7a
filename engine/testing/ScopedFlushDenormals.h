#pragma once

#include <xmmintrin.h>

namespace Brenvik::dsp::testing
{

// The host bridge flushes denormals on the audio thread; tests and
// benchmarks run without it, so they set the flags themselves (or clear them
// to show that a path produces no denormals). The old flags come back at the
// end of the scope.
class ScopedFlushDenormals
{
public:
    explicit ScopedFlushDenormals(bool on = true) : saved(_mm_getcsr())
    {
        _mm_setcsr(on ? (saved | kFlags) : (saved & ~kFlags));
    }
    ~ScopedFlushDenormals() { _mm_setcsr(saved); }

    ScopedFlushDenormals(const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator=(const ScopedFlushDenormals&) = delete;

private:
    // Flush to zero and denormals are zero.
    static constexpr unsigned int kFlags = 0x8040u;
    unsigned int saved;
};

} // namespace Brenvik::dsp::testing
