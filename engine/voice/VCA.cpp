#include "engine/voice/VCA.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <utility>

#include "engine/voice/Avx2Region.h"
#include "engine/voice/LaneSet.h"

namespace Brenvik::dsp
{

namespace
{

std::vector<ModuleParam> VcaParams()
{
    std::vector<ModuleParam> records;
    records.reserve(VCA::kParameterCount);
    records.emplace_back("Depth", 4, false, 0.0f, 1.0f, 6.5f, 0.5f);
    records.emplace_back("LFOModBypass");
    return records;
}

// Bit for bit: -0 and +0 shape to zeros of their own sign.
bool SameBits(double a, double b)
{
    return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// Where RationalTanh holds.
constexpr float kRationalTanhReach = 1.0f;

// tanh v for |v| <= 1 from Lambert's continued fraction to its 15th term,
// as a rational function of v^2 in doubles: 9e-15 relative error, so its
// float is tanh's within rounding, and a block of them vectorises where the
// library's tanh is a call per sample.
inline float RationalTanh(float v)
{
    const double x = v;
    const double y = x * x;
    const double p = 2027025.0 + y * (270270.0 + y * (6930.0 + y * 36.0));
    const double q = 2027025.0 + y * (945945.0 + y * (51975.0 + y * (630.0 + y)));
    return static_cast<float>(x * p / q);
}

inline float Tanh(float v)
{
    return std::abs(v) <= kRationalTanhReach ? RationalTanh(v) : std::tanh(v);
}

// The block scaled by 0.05 and the gain ramp into scaled, and its tanh
// stretch into output, in one pass: output may be input itself, each sample
// read before its own is written.
[[gnu::always_inline]] inline void ScaleAndTanh(const float* input, const float* ramp, float* scaled,
                                                float* output, uint32_t frames)
{
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float v = input[i] * 0.05f * ramp[i];
        scaled[i] = v;
        output[i] = RationalTanh(v);
    }
}

MORV_AVX2_REGION_BEGIN
// The same operations four doubles a register: the same bits. No fused
// multiply-adds (not in the target), which would change them.
void ScaleAndTanhAvx2(const float* input, const float* ramp, float* scaled, float* output, uint32_t frames)
{
    ScaleAndTanh(input, ramp, scaled, output, frames);
}
MORV_AVX2_REGION_END

} // namespace

VCA::VCA(std::string moduleName) : UnitModule(std::move(moduleName), 2, 1, VcaParams())
{
    gain.smoothingTime = static_cast<double>(0.05f);
    gain.samplesPerTick = 1;
    paramChanged[Depth] = 1;
    anyParamChanged = true;
}

void VCA::UpdateShaper()
{
    const float a = settings.knee;
    const float c = settings.joinHalfWidth;
    tailGain = std::exp2(settings.tailGainDb * 0.1660964f);
    const float g = tailGain;
    // tanh of the squared knee, not the square of its tanh.
    tailScale = (std::tanh(a * a) - 1.0f) / g;
    tailOffset = std::tanh(a - g * a);
    lineSlope = (std::tanh(settings.threshold) + 1.0f) / (settings.threshold + 1.0f);
    joinLow = -(a + c);
    joinHigh = c - a;
    tanhKnee = std::tanh(a);

    // Hermite cubic from (H, tanh H) with slope 1 - tanh^2 H to the tail's
    // value and slope at L, over the interval of width 2c.
    const float h = joinHigh;
    const float l = joinLow;
    const float th = std::tanh(h);
    const float y1 = th;
    const float m1 = 1.0f - th * th;
    const float tailArg = std::tanh(a - g * (a + c));
    const float y0 = tailOffset * tailScale - (tailScale * tailArg + tanhKnee);
    const float m0 = tailScale * g * (tailArg * tailArg - 1.0f);
    // p(v) on [l, h] with p(l) = y0, p'(l) = m0, p(h) = y1, p'(h) = m1.
    const float width = h - l;
    const float inv3 = 1.0f / (width * width * width);
    // In powers of s = v - l: y0 + m0 s + q2 s^2 + q3 s^3.
    const float q2 = (3.0f * (y1 - y0) - (2.0f * m0 + m1) * width) * width * inv3;
    const float q3 = (2.0f * (y0 - y1) + (m0 + m1) * width) * inv3;
    // Expand around v: s = v - l.
    cubic[3] = q3;
    cubic[2] = q2 - 3.0f * q3 * l;
    cubic[1] = m0 - 2.0f * q2 * l + 3.0f * q3 * l * l;
    cubic[0] = y0 - m0 * l + q2 * l * l - q3 * l * l * l;
}

float VCA::Shape(float v) const
{
    if (v >= settings.threshold)
        return lineSlope * v + (1.0f - lineSlope);
    if (v >= joinHigh)
        return Tanh(v);
    if (v > joinLow)
        return ((cubic[3] * v + cubic[2]) * v + cubic[1]) * v + cubic[0];
    // The tail, also for anything that failed every test above (NaN).
    return tailOffset * tailScale - (tailScale * std::tanh(tailGain * v + settings.knee) + tanhKnee);
}

// Most of a voice's samples lie on the curve's tanh stretch: the whole block
// takes it, then the samples off it take the curve's other pieces.
void VCA::ShapeBlock(const float* input, float* output, uint32_t frames)
{
    if (Processor::ActiveLaneSet() != Processor::LaneSet::Sse2)
        ScaleAndTanhAvx2(input, gainRamp, scaled, output, frames);
    else
        ScaleAndTanh(input, gainRamp, scaled, output, frames);
    const float low = std::max(joinHigh, -kRationalTanhReach);
    const float high = std::min(settings.threshold, kRationalTanhReach);
    // Four samples a test, NaN failing it. The last test may read past frames,
    // within the buffer (its length is a multiple of four): a stale value
    // there only sends the block the slow way.
    const __m128 lows = _mm_set1_ps(low);
    const __m128 highs = _mm_set1_ps(high);
    __m128 on = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (uint32_t i = 0; i < frames; i += 4)
    {
        const __m128 v = _mm_loadu_ps(scaled + i);
        on = _mm_and_ps(on, _mm_and_ps(_mm_cmpge_ps(v, lows), _mm_cmplt_ps(v, highs)));
    }
    if (_mm_movemask_ps(on) == 0xF)
        return;
    for (uint32_t i = 0; i < frames; ++i)
    {
        const float v = scaled[i];
        if (!(v >= low && v < high))
            output[i] = Shape(v);
    }
}

void VCA::OnSampleRateChanged(float rate, uint32_t size)
{
    sampleRate = rate;
    blockSize = size;
    UpdateShaper();
    gain.sampleRate = rate;
    gain.samplesPerTick = 1;
    gain.UpdateCoefficients();

    // Room for ten blocks, raised to a multiple of 4.
    bufferLength = size == 0 ? 0 : ((10u * size - 1u) & ~3u) + 4u;
    ResizeExactly(workArea, static_cast<size_t>(bufferLength) * 2u);
    float* base = workArea.empty() ? nullptr : workArea.data();
    scaled = base;
    gainRamp = base != nullptr ? base + bufferLength : nullptr;
}

void VCA::OnReset(bool /*hard*/)
{
    gain.target = 1.0;
    gain.current = 1.0;
    settings = ShaperSettings();
    UpdateShaper();
}

bool VCA::PrepareProcess(const ProcessContext& /*context*/)
{
    return true;
}

// Writes the per-sample gain, four samples per step: the residual to the
// target shrinks by the pole per sample and snaps to 0 below the smoother's
// threshold, exactly as ticking the smoother would. Audio thread.
void VCA::FillGainRamp(float* ramp, uint32_t count)
{
    const double target = gain.target;
    if (gain.current == target)
    {
        std::fill(ramp, ramp + count, static_cast<float>(target));
        return;
    }
    const double a = gain.Pole();
    const double limit = a < 1.0 ? gain.snapThreshold * a / (1.0 - a) : 0.0;
    const double powers[4] = {a, a * a, a * a * a, a * a * a * a};
    const double stride = powers[3];
    double residual = gain.current - target;
    double last = residual;
    for (uint32_t i = 0; i + 4 <= count; i += 4)
    {
        for (uint32_t j = 0; j < 4; ++j)
        {
            double r = residual * powers[j];
            if (std::abs(r) < limit)
                r = 0.0;
            ramp[i + j] = static_cast<float>(target + r);
            last = r;
        }
        residual = last == 0.0 ? 0.0 : residual * stride;
    }
    gain.current = target + last;
}

bool VCA::Process(const ProcessContext& context)
{
    if (context.inputs == nullptr || context.inputCount < 1 || context.inputs[0] == nullptr ||
        context.outputs == nullptr || context.outputCount < 1 || context.outputs[0] == nullptr ||
        bufferLength == 0)
        return true;

    if (context.inputCount > 1 && context.inputs[1] != nullptr)
    {
        const float depth = params[Depth].GetValue();
        const float bypass = params[LFOModBypass].GetNormalizedValue();
        const float m = context.inputs[1][0];
        const float target = std::max(0.0f, m - (bypass >= 0.5f ? 0.5f * depth : 0.0f) + 1.0f);
        gain.SetTarget(target);
    }

    // A block longer than the work area is rendered in pieces rather than
    // overrunning it.
    const float* input = context.inputs[0];
    float* output = context.outputs[0];
    uint32_t remaining = context.frameCount & ~3u;
    // Silence through a steady gain: the curve gives each zero back with its
    // sign, the gain holds still.
    if (gain.current == gain.target && gain.target >= 0.0 && std::isfinite(gain.target) &&
        std::all_of(input, input + remaining, [](float x) { return x == 0.0f; }))
    {
        std::memmove(output, input, remaining * sizeof(float));
        return true;
    }
    while (remaining > 0)
    {
        const uint32_t frames = std::min(remaining, bufferLength);
        FillGainRamp(gainRamp, frames);
        ShapeBlock(input, output, frames);
        input += frames;
        output += frames;
        remaining -= frames;
    }
    return true;
}

bool VCA::RespondsAs(VCA& other)
{
    const SmootherLPF& a = gain;
    const SmootherLPF& b = other.gain;
    const bool sameGain = SameBits(a.target, b.target) && SameBits(a.current, b.current) &&
                          SameBits(a.coefficient, b.coefficient) &&
                          SameBits(a.snapThreshold, b.snapThreshold) &&
                          SameBits(a.inverseCoefficient, b.inverseCoefficient) &&
                          SameBits(a.pole4, b.pole4) && SameBits(a.smoothingTime, b.smoothingTime) &&
                          SameBits(a.sampleRate, b.sampleRate) && a.samplesPerTick == b.samplesPerTick;
    const bool sameLevel = SameBits(params[Depth].GetValue(), other.params[Depth].GetValue()) &&
                           (params[LFOModBypass].GetNormalizedValue() >= 0.5f) ==
                               (other.params[LFOModBypass].GetNormalizedValue() >= 0.5f);
    bool sameCurve = SameBits(settings.threshold, other.settings.threshold) &&
                     SameBits(tailGain, other.tailGain) && SameBits(tailScale, other.tailScale) &&
                     SameBits(tailOffset, other.tailOffset) && SameBits(lineSlope, other.lineSlope) &&
                     SameBits(joinLow, other.joinLow) && SameBits(joinHigh, other.joinHigh) &&
                     SameBits(tanhKnee, other.tanhKnee) && SameBits(settings.knee, other.settings.knee);
    for (int i = 0; i < 4; ++i)
        sameCurve = sameCurve && SameBits(cubic[i], other.cubic[i]);
    return bufferLength == other.bufferLength && sameGain && sameLevel && sameCurve;
}

void VCA::FollowBlockOf(const VCA& other)
{
    gain = other.gain;
    dirty = false;
    MarkParametersChanged(false);
}

} // namespace Brenvik::dsp
