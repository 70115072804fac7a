/*
 * Checks the SSE control register inside and after a ScopedDenormalFlush scope, left normally and
 * by an exception.
 */
#include "wrapperlib/src/core/BrenvikProcessor/ScopedDenormalFlush.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Brenvik::WrapperLib
{
namespace
{

#if BRENVIK_HAS_MXCSR
TEST(ScopedDenormalFlushTest, FlushesInsideAndRestoresTheCallersStateAfter)
{
    const uint32_t original = _mm_getcsr();
    // A caller rounding toward zero with an exception flag already raised.
    const uint32_t caller = (0x1F80u | 0x6000u | 0x0020u);
    _mm_setcsr(caller);
    {
        const ScopedDenormalFlush flush;
        // The low six bits are sticky exception flags, which arithmetic may raise, so the
        // comparison leaves them out.
        EXPECT_EQ(_mm_getcsr() & ~0x3Fu, 0x1F80u | 0x8000u | 0x0040u);
        // volatile forces run-time arithmetic; 1e-38f already lies below the smallest normal
        // float, about 1.18e-38.
        volatile float tiny = 1e-38f;
        volatile float smaller = tiny * 1e-3f;
        EXPECT_EQ(smaller, 0.0f);
    }
    EXPECT_EQ(_mm_getcsr(), caller);

    try
    {
        const ScopedDenormalFlush flush;
        throw std::runtime_error("engine failure");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(_mm_getcsr(), caller);
    _mm_setcsr(original);
}
#endif

} // namespace
} // namespace Brenvik::WrapperLib
