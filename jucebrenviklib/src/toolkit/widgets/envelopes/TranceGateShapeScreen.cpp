/*
 * Computes the curves of five trance-gate step shapes, each varied by one parameter p, for the
 * screen its base class provides. Create reads the parameters and the shape order from the XML and
 * passes them to the constructor. Value keeps no state, so it can be called without a widget.
 */
#include "jucebrenviklib/src/toolkit/widgets/envelopes/TranceGateShapeScreen.h"

#include <cmath>
#include <memory>
#include <utility>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"

namespace Brenvik::JuceBrenvikLib
{

TranceGateShapeScreen::TranceGateShapeScreen(const std::string& name,
                                             DeclarativeUI::IParameterControllerGenerator* generator,
                                             const std::vector<uint32_t>& ids,
                                             const std::vector<std::string>& names,
                                             std::vector<int32_t> shapeOrder)
    : EnvelopeShapeScreen(name, generator, ids, names, std::move(shapeOrder), 50.0f / 255.0f)
{
}

TranceGateShapeScreen* TranceGateShapeScreen::Create(const XmlNode* node, const std::string& name,
                                                     DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    return new TranceGateShapeScreen(
        name, shared.mGenerator, parameters.ids, parameters.names,
        ReadShapeOrder(node, shared, kShapeCount,
                       "[TranceGateShapeScreen] TranceGateShapeScreen should declare at most "));
}

float TranceGateShapeScreen::Value(int32_t shape, float p, float t, float x, float usableWidth)
{
    // For p from 0 to 1 this stays at 0.001 or more, so the rise t / a has no zero divisor.
    const float a = 0.99f * p + 0.001f;
    // k falls from about 7 to -7 as p rises and sets the bend. At k = 0, E is 0 too, so cases 1
    // and 2 use a straight line there.
    const float k = 7.0f - 14.0f * a;
    const float E = std::exp(k) - 1.0f;
    switch (shape)
    {
    case 0:
        return t < a ? t / a : (1.0f - t) / (1.0f - a);
    case 1:
        return k == 0.0f ? 1.0f - t : (std::exp(k * (1.0f - t)) - 1.0f) / E;
    case 2:
        return k == 0.0f ? t : (std::exp(k * t) - 1.0f) / E;
    case 3:
    {
        // Each ramp takes r of the width: 0.5 at p = 0, a triangle, down to 0.1 at p = 1.
        const double r = 0.5 - 0.4 * static_cast<double>(p);
        const double u = static_cast<double>(t);
        if (u < r)
            return static_cast<float>(u / r);
        if (1.0 - u < r)
            return static_cast<float>((1.0 - u) / r);
        return 1.0f;
    }
    case 4:
        // Compares pixels, not t: at p = 0.4 and width 200 the pulse ends at 80.
        return x < (0.1f + 0.75f * p) * usableWidth ? 1.0f : 0.0f;
    default:
        return 0.0f;
    }
}

} // namespace Brenvik::JuceBrenvikLib
