/*
 * Builds knob mappings from a type number and turns plain values into text. The factory first
 * picks the curve, deriving whatever constants it needs, and then writes range, precisions and
 * flip onto the holder. Text formatting is independent of the holders: it settles the number of
 * decimals, rounds the value itself and only then prints it.
 */
#include "basictools/math/mapping/PotardMappingUtils.h"

#include "basictools/CException.h"
#include "basictools/math/mapping/SseMath.h"

#include <cmath>
#include <cstdio>

namespace Brenvik::MappingTools
{
namespace
{

// Scale that brings e^k - 1 to 1, so an exponential curve starting at 0 ends at 1.
float ExponentialFactor(float k)
{
    return 1.0f / (std::exp(k) + -1.0f);
}

PotardMapping MakeSemiToneToFreq(float baseFrequency, float stepsPlusOne)
{
    // The parameter counts one more than the steps covered: 13 gives 12, an octave.
    const float steps = stepsPlusOne - 1.0f;
    alignas(16) float inverses[4];
    // Only the first two lanes are used; the others hold 1 to keep their reciprocals finite. The
    // aligned store needs the 16-byte array.
    _mm_store_ps(inverses, Sse::Reciprocal(_mm_setr_ps(baseFrequency, steps, 1.0f, 1.0f)));
    return PotardMapping(SemiToneToFreqMapping(baseFrequency, steps, 0.083333336f, inverses[0], inverses[1]));
}

// Type numbers are not the kinds GetKind reports: type 13 gives kind 2, and types 4 and 8 both
// give kind 5.
PotardMapping MakeCurve(MappingType type, float p1, float p2)
{
    switch (type)
    {
    case 0:
    case 1:
        return PotardMapping();
    case 2:
        return PotardMapping(PolynomialPotardMapping(p1));
    case 3:
        return PotardMapping(InvPolynomialPotardMapping(p1));
    case 4:
        return PotardMapping(ExponentialPotardMapping(p1, ExponentialFactor(p1)));
    case 5:
        return PotardMapping(BipolarExpPotardMapping(p1, ExponentialFactor(p1)));
    case 6:
        return PotardMapping(BipolarPolynomialPotardMapping(p1));
    case 7:
        return PotardMapping(BipolarVariableCenterInvPowPotardMapping(p1, p2));
    case 8:
        // Fixed constants; p1 and p2 are ignored.
        return PotardMapping(ExponentialPotardMapping(4.429489f, 0.012064393f));
    case 9:
        return PotardMapping(EnveloppeTimeMapping());
    case 10:
        return PotardMapping(MixerTimeMapping());
    case 11:
        return PotardMapping(VuMeterMapping());
    case 12:
        return PotardMapping(HarmonicMapping(p1));
    case 13:
        return PotardMapping(ReversePotardMapping());
    case 14:
        return PotardMapping(PiecewiseLinearPotardMapping(p1));
    case 15:
        return PotardMapping(InversePotardMapping(p1, p2));
    case 16:
        return MakeSemiToneToFreq(p1, p2);
    default:
        // Path and number become part of the exception text, which the tests compare literally.
        throw CException("Potard Mapping not found.", "basictools/math/mapping/PotardMappingUtils", 231);
    }
}

} // namespace

PotardMapping CreatePotardMapping(MappingType type, std::int32_t precision, float min, float max, float p1,
                                  float p2)
{
    PotardMapping mapping = MakeCurve(type, p1, p2);
    mapping.min = min;
    mapping.max = max;
    mapping.precision = precision;
    mapping.precisionFineTune = precision;
    mapping.flipped = false;
    // Must follow the general assignments, because it overrides the range given by the caller.
    if (type == 0)
    {
        mapping.min = 0.0f;
        mapping.max = 1.0f;
    }
    return mapping;
}

std::int32_t PrecisionFromMagnitude(float value)
{
    const float magnitude = std::fabs(value);
    // Written as a negation so that NaN, which fails every comparison, also gets 2.
    if (!(magnitude >= 0.0005f))
        return 2;
    if (magnitude < 1.0f)
        return 3;
    if (magnitude < 10.0f)
        return 2;
    if (magnitude < 100.0f)
        return 1;
    return 0;
}

std::string FormatFloat(std::int32_t precision, float value)
{
    // Judged on the unrounded value, so 9.999 gets two decimals and prints as 10.00.
    if (precision < 0)
        precision = PrecisionFromMagnitude(value);
    // 10^9 is the largest power of ten a 32-bit factor holds; precisions
    // come from contents and view files, so larger ones are held there.
    if (precision > 9)
        precision = 9;
    std::int32_t factor = 1;
    for (std::int32_t i = 0; i < precision; ++i)
        factor *= 10;
    const float f = static_cast<float>(factor);
    // std::round sends ties away from zero, so 2.5 without decimals becomes 3.
    float rounded = std::round(value * f) / f;
    // Also catches -0: -0.001 at two decimals rounds to -0, which would print with a minus sign.
    if (std::fabs(rounded) < 1.1920929e-7f)
        rounded = 0.0f;
    // Large enough for the longest finite float: sign, 39 digits, point, 9 decimals and terminator
    // take 51 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", static_cast<int>(precision), static_cast<double>(rounded));
    return text;
}

} // namespace Brenvik::MappingTools
