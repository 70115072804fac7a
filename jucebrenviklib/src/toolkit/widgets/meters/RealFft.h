#pragma once

#include <complex>
#include <cstddef>
#include <memory>
#include <vector>

namespace juce::dsp
{
class FFT;
}

namespace Brenvik::JuceBrenvikLib
{

// A forward real FFT of a power-of-two size, unscaled, giving bins 0 to N/2
// as interleaved real and imaginary pairs. Set up off the hot path; Forward
// allocates nothing.
class RealFft
{
public:
    RealFft();
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    // False, leaving the transform unset, when n is not a power of two of
    // at least 2.
    bool Init(size_t n);
    size_t GetSize() const { return mSize; }
    // input: N samples; output: N + 2 floats.
    void Forward(const float* input, float* output);

private:
    std::unique_ptr<juce::dsp::FFT> mFft;
    std::vector<std::complex<float>> mIn;
    std::vector<std::complex<float>> mOut;
    size_t mSize = 0;
};

} // namespace Brenvik::JuceBrenvikLib
