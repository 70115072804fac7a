/*
 * Evaluates nine window curves over 0..1 for the envelope screen it derives from, each bent by one
 * parameter p. Create reads the parameters and the shape order from the XML node, and ShapeValue
 * passes each request on to the static Value. The shape numbers in Value and in PlaceVertically
 * must stay in step, since shape 4 alone is placed differently.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/GrainShapeScreen.h"

#include <cmath>
#include <memory>
#include <utility>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

GrainShapeScreen::GrainShapeScreen(const std::string& name,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   const std::vector<uint32_t>& ids, const std::vector<std::string>& names,
                                   std::vector<int32_t> shapeOrder)
    : EnvelopeShapeScreen(name, generator, ids, names, std::move(shapeOrder), 76.0f / 255.0f)
{
}

GrainShapeScreen* GrainShapeScreen::Create(const XmlNode* node, const std::string& name,
                                           DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    // Nothing here keeps the pointer, so the receiver has to own it.
    return new GrainShapeScreen(
        name, shared.mGenerator, parameters.ids, parameters.names,
        ReadShapeOrder(node, shared, kShapeCount,
                       "[GrainShapeScreen] grainshapescreen should declare at most "));
}

void GrainShapeScreen::PlaceVertically(int32_t shape)
{
    const auto h = static_cast<float>(getHeight());
    // Shape 4 falls to about -0.22 beside its peak at p = 1, while the others stay at or above 0.
    if (shape == 4)
        SetPlacement(0.2f * h, 0.7f * h);
    else
        SetPlacement(0.1f * h, 0.8f * h);
}

float GrainShapeScreen::Value(int32_t shape, float p, float t, float, float)
{
    constexpr float kPi = 3.1415927f;
    // Keeps p1 at 0.001 or more for p in 0..1, so that neither E nor sigma below becomes 0 and
    // divides by it.
    const float p1 = 0.999f * p + 0.001f;
    const float A = 10.0f * p1;
    const float E = std::exp(A) - 1.0f;
    switch (shape)
    {
    case 0:
    {
        // The peak stays within 0.001..0.999, and the second divisor equals 1 - a, so both slopes
        // have a width.
        const float a = 0.998f * p + 0.001f;
        return t <= a ? t / a : (1.0f - t) / (0.999f - 0.998f * p);
    }
    case 1:
    {
        const float ramp = p / 2.0f;
        // At p = 0 the ramp is 0 and neither test holds for t in 0..1, so the division by ramp is
        // not reached.
        if (t < ramp)
            return t / ramp;
        if (1.0f - t < ramp)
            return (1.0f - t) / ramp;
        return 1.0f;
    }
    case 2:
    {
        const float ramp = p / 2.0f;
        // Raised sine from 0 at r = 0 to 1 at r = p / 2, where it meets the flat top.
        const auto taper = [&](float r) { return 0.5f + 0.5f * std::sin(r * 2.0f * kPi / p + 1.5f * kPi); };
        if (t < ramp)
            return taper(t);
        if (1.0f - t < ramp)
            return taper(1.0f - t);
        return 1.0f;
    }
    case 3:
    {
        const float sigma = 0.25f * p1;
        const float d = t - 0.5f;
        return std::exp(-(d * d) / (2.0f * sigma * sigma));
    }
    case 4:
    {
        // The peak is returned directly, because the quotient below would be 0 / 0 there.
        if (t == 0.5f)
            return 1.0f;
        const float d = t - 0.5f;
        const float k = kPi * (1.0f + 9.0f * p);
        const float r = std::min(t, 1.0f - t);
        const float g = r < 0.1f ? 0.5f + 0.5f * std::sin(10.0f * kPi * r + 1.5f * kPi) : 1.0f;
        return g * std::sin(k * d) / (k * d);
    }
    case 5:
        return (std::exp(A * t) - 1.0f) / E;
    case 6:
        return (std::exp(A * (1.0f - t)) - 1.0f) / E;
    case 7:
        if (t < 0.25f)
            return 4.0f * t;
        // The factor 4/3 stretches the decay over the remaining three quarters: at t = 0.25 the
        // exponent is A, which gives 1 and joins the ramp.
        if (t < 1.0f)
            return (std::exp(A * (4.0f / 3.0f) * (1.0f - t)) - 1.0f) / E;
        return 0.0f;
    case 8:
        // Mirror image of case 7, with the join at t = 0.75.
        if (1.0f - t < 0.25f)
            return 4.0f * (1.0f - t);
        if (t <= 0.0f)
            return 0.0f;
        return (std::exp(A * (4.0f / 3.0f) * t) - 1.0f) / E;
    default:
        return 0.0f;
    }
}

} // namespace Brenvik::JuceBrenvikLib
