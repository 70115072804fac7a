/*
 * Turns a slider's current value into the step that one pixel of drag makes. SetAttributes reads
 * the two end steps and the mapping tag from the element or its predefined style and builds the
 * mapping once. GetDragSensitivity then takes the bound parameter's value, flips it for a reversed
 * slider, optionally turns it into a distance from the default, and runs it through that mapping.
 * A parameter without a controller gets the no-override value instead of a step.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithMappedSensitivity.h"

#include <cmath>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "wrapperlib/src/model/Params/MappingTags.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kMappedSensitivityMaxFloat = std::numeric_limits<float>::max();
constexpr float kMappedSensitivityDefaultStep = 0.004f;
// Ctrl or the right button: a sixteenth of the step.
constexpr float kMappedSensitivityFineFactor = 0.0625f;

} // namespace

void WithMappedSensitivity::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("bipolar-sensitivity", &WithMappedSensitivity::mBipolarSensitivity, false);
}

void WithMappedSensitivity::SetAttributes(const XmlNode* node, const std::string& name,
                                          DeclarativeUI::SShared& shared,
                                          const ParametersAttributes& /*parameters*/)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const NumericConstants& constants = shared.GetNumericConstants();
    const auto readStep = [&](const char* attribute, const char* what)
    {
        const float step = XMLUtils::GetOptionalAttributeWithMax<float>(
            attribute, node, style, kMappedSensitivityDefaultStep, constants, kMappedSensitivityMaxFloat);
        // Written as a negated test so that NaN, for which any comparison is false, is rejected
        // together with zero and negative steps.
        if (!(step > 0.0f))
            throw CException("(" + name + ") WithMappedSensitivity: Invalid " + what + " sensitivity",
                             "WithMappedSensitivity", __LINE__);
        return step;
    };
    // The two ends are not compared with each other: a minimum above the maximum is accepted and
    // gives steps that fall as the value rises. With neither attribute set both ends are 0.004, so
    // the step is constant.
    const float minimum = readStep("min-sensitivity", "min");
    const float maximum = readStep("max-sensitivity", "max");
    const std::string tag =
        XMLUtils::GetAttributeWithConstants(shared, "sensitivity-mapping", "", node, style, "linear");
    mSensitivityMapping = WrapperLib::ParsePotardMappingTag(tag, -1, minimum, maximum);
    mBipolarSensitivity = XMLUtils::GetAttributeBool("bipolar-sensitivity", node, style, false, constants);
}

float WithMappedSensitivity::GetDragSensitivity(const juce::MouseEvent& event, int32_t paramId) const
{
    const ISlider& slider = GetSlider();
    const IParameterController* controller = slider.FindBoundController(paramId);
    if (controller == nullptr)
        return ISlider::kNoSensitivityOverride;
    float x = controller->GetValue();
    if (slider.mReverse)
        x = 1.0f - x;
    if (mBipolarSensitivity && controller->IsResetable())
    {
        // 0 at the default, 1 at either end.
        const float origin = controller->GetDefaultValue();
        // Each side is scaled by its own length. With a default of 0.25, the values 0.625 and
        // 0.125 both give 0.5. A default of 0 takes the first branch for values from 0 up, so the
        // second never divides by zero there.
        x = x >= origin ? (x - origin) / (1.0f - origin) : (origin - x) / origin;
    }
    // An input that is no number takes the largest step; the mapping runs
    // it backwards when flipped.
    if (std::isnan(x))
        x = mSensitivityMapping.flipped ? 0.0f : 1.0f;
    float step = mSensitivityMapping.ToPlain(x);
    if (event.mods.isCtrlDown() || event.mods.isRightButtonDown())
        step *= kMappedSensitivityFineFactor;
    return step;
}

} // namespace Brenvik::JuceBrenvikLib
