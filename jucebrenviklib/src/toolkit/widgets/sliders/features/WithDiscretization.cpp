/*
 * Snaps a dragged slider to equally spaced display values. SetAttributes reads the number of steps
 * and the modifiers that switch snapping on, and a slot can change the number later. AdjustValue
 * takes a position and a move, both normalised, and goes through display values to round and back
 * again; an empty result means that it has nothing to say about the move.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithDiscretization.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

void WithDiscretization::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("steps", &WithDiscretization::mSteps, -1);
    map.DefReadWrite("apply-discretization-only-on", &WithDiscretization::mOnlyOn, 0,
                     [](const std::string& text) { return ISlider::ParseMouseModifiers(text); });
}

void WithDiscretization::SetAttributes(const XmlNode* node, const std::string& /*name*/,
                                       DeclarativeUI::SShared& shared,
                                       const ParametersAttributes& /*parameters*/)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    mSteps = XMLUtils::GetOptionalAttributeWithMax<int32_t>(
        "steps", node, style, -1, shared.GetNumericConstants(), std::numeric_limits<int32_t>::max());
    const std::string onlyOn =
        XMLUtils::GetAttributeWithConstants(shared, "apply-discretization-only-on", "", node, style);
    // Without the attribute the flags stay 0, which snaps whatever is held. An unknown modifier
    // name makes the build throw.
    if (!onlyOn.empty())
        mOnlyOn = ISlider::ParseMouseModifiers(onlyOn);
    // The number is stored as it comes; below 2 it turns snapping off at the next drag.
    GetComponent().RegisterSlot("SetNbDiscretizationSteps", e_void_int,
                                std::function<void(int)>([this](int steps) { mSteps = steps; }));
}

std::optional<std::pair<float, bool>> WithDiscretization::AdjustValue(int32_t /*paramId*/, float value,
                                                                      float delta)
{
    // One of the listed modifiers is enough, as any common bit passes the test.
    if (mOnlyOn != 0 && (juce::ModifierKeys::getCurrentModifiers().getRawFlags() & mOnlyOn) == 0)
        return std::nullopt;
    // A move of nothing keeps the position, even one between two steps: 0.3 stays 0.3 with five
    // steps.
    if (delta == 0.0f)
        return std::make_pair(value, false);
    if (mSteps < 2)
        return std::nullopt;
    // Steps are counted on the display values of the slider's first
    // parameter, whichever parameter is dragged.
    const MappingTools::PotardMapping& mapping = GetComponent().GetParameterController(-1).GetMapping();
    const float top = mapping.ToPlain(1.0f);
    const float bottom = mapping.ToPlain(0.0f);
    // An empty display range has no step size: drag freely.
    if (!(top != bottom) || !std::isfinite(top - bottom))
        return std::nullopt;
    const float target = mapping.ToPlain(std::clamp(value + delta, 0.0f, 1.0f));
    // N steps have N - 1 gaps: 5 steps on a display of 20 to 100 give 4 / 80 = 0.05 gaps per unit,
    // 20 units apart.
    const double perUnit = static_cast<double>(mSteps - 1) / (static_cast<double>(top) - bottom);
    // On that display, 0 moved by 0.3 aims at 44; 44 * 0.05 = 2.2 rounds to 2, which is 40 and so
    // position 0.25.
    const auto snapped = static_cast<float>(std::round(static_cast<double>(target) * perUnit) / perUnit);
    const float normalised = mapping.ToNormalized(snapped);
    // Compared as positions: a display value is not a slider position.
    return std::make_pair(normalised, normalised != value);
}

} // namespace Brenvik::JuceBrenvikLib
