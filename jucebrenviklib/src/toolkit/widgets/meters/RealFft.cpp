#include "jucebrenviklib/src/toolkit/widgets/meters/RealFft.h"

#include <juce_dsp/juce_dsp.h>

namespace Brenvik::JuceBrenvikLib
{

RealFft::RealFft() = default;
RealFft::~RealFft() = default;

bool RealFft::Init(size_t n)
{
    mFft.reset();
    mSize = 0;
    if (n < 2 || (n & (n - 1)) != 0 || n > (size_t{1} << 30))
        return false;
    int order = 0;
    while ((size_t{1} << order) < n)
        ++order;
    mFft = std::make_unique<juce::dsp::FFT>(order);
    mIn.assign(n, {});
    mOut.assign(n, {});
    mSize = n;
    return true;
}

void RealFft::Forward(const float* input, float* output)
{
    if (mFft == nullptr)
        return;
    // The toolkit's own real-only call falls back to a heap block for large
    // sizes; the complex transform over our own buffers never allocates.
    for (size_t i = 0; i < mSize; ++i)
        mIn[i] = {input[i], 0.0f};
    mFft->perform(mIn.data(), mOut.data(), false);
    for (size_t k = 0; k <= mSize / 2; ++k)
    {
        output[2 * k] = mOut[k].real();
        output[2 * k + 1] = mOut[k].imag();
    }
}

} // namespace Brenvik::JuceBrenvikLib
