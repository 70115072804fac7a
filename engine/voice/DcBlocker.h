#pragma once

namespace Brenvik::Processor
{

// A first-order DC blocker y = x - x' + pole y'.
// It keeps its last input and output rather than the one state of the
// transposed form (pole y - x), whose difference of two near-equal values
// left an offset of about ulp(x) / (1 - pole): with poles a few millionths
// below 1, a good part of the signal's own level.
template <typename T> struct DcBlocker
{
    T in{};
    T out{};

    // Audio thread. The lane kernels' form is FilterLaneMath::BlockDc.
    T Step(T x, T pole)
    {
        const T y = (x - in) + pole * out;
        in = x;
        out = y;
        return y;
    }

    void Clear()
    {
        in = T{};
        out = T{};
    }
};

} // namespace Brenvik::Processor
