/*
 * Turns a parameter's normalised value into a label's text and builds such labels from XML
 * elements. Create reads the parameter and the attributes, constructs the label, binds it and
 * registers its tooltip. The constructor, the end of the XML setup and each parameter change go
 * through UpdateViewFromModel, which reads the current value and formats it with the range and
 * unit kept since construction.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ParamLabel.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"
#include "jucebrenviklib/src/toolkit/dialogs/TooltipManager.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// The C library's reading of a leading decimal integer: text that is no
// number gives 0; a number beyond int is held at the nearest bound instead
// of overflowing.
int ParamLabelInteger(std::string_view text)
{
    // strtoll needs a terminating zero, which a string_view does not promise, so the text is
    // copied first.
    const std::string copy(text);
    // Reading stops at the first character that is no digit: "10x" gives 10 and "abc" gives 0.
    // Numbers beyond long long come back as its own limits, which the checks below then bring down
    // to int's.
    const long long value = std::strtoll(copy.c_str(), nullptr, 10);
    if (value < INT_MIN)
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

int ParamLabelRequiredInteger(const XmlNode* node, const XmlNode* style, std::string_view name)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, style);
    // A missing attribute ends in an error that names it, before ValueOf gets to read the pointer.
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name);
    return ParamLabelInteger(ValueOf(attribute));
}

} // namespace

ParamLabel::ParamLabel(const std::string& name, const ParamLabelAttributes& attributes,
                       DeclarativeUI::IParameterControllerGenerator* generator, uint32_t paramId)
    : SmartComponent(name), IViewControlled(generator, {paramId}, this), mUnit(attributes.unit),
      mMinimum(attributes.minimum), mMaximum(attributes.maximum)
{
    // Range, unit and the binding base are initialised before this body runs, and the text needs
    // all of them.
    UpdateViewFromModel(paramId);
}

ParamLabel::~ParamLabel() = default;

ParamLabelAttributes ParamLabel::ReadAttributes(const XmlNode* node, DeclarativeUI::SShared& shared)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    ParamLabelAttributes attributes;
    // Optional, unlike the range: without it the text ends in the space that follows the number.
    attributes.unit = XMLUtils::GetAttributeWithConstants(shared, "unit", {}, node, style);
    attributes.minimum = ParamLabelRequiredInteger(node, style, "min-val");
    attributes.maximum = ParamLabelRequiredInteger(node, style, "max-val");
    return attributes;
}

ParamLabel* ParamLabel::Create(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared)
{
    const ParametersAttributes parameters = GetParametersAttributes(node, name, shared, "param");
    const ParamLabelAttributes attributes = ReadAttributes(node, shared);
    const uint32_t id = RequireFirstParamId(parameters, "param-label " + name);
    // The parameter and the attributes are read first, so their errors come before a label exists.
    // From here the unique_ptr deletes the label if the binding or the tooltip throws.
    auto label = std::make_unique<ParamLabel>(name, attributes, shared.mGenerator, id);
    label->IViewControlled::InitFromXML(node, name, shared, parameters, false);
    ParamTooltipManager::AddComponent(label.get(), *label, shared.mParamTooltipManager, parameters);
    // From here on the caller owns the label.
    return label.release();
}

std::string ParamLabel::FormatValue(float value, int minimum, int maximum, const std::string& unit)
{
    // A value that is no number (data in a float parameter) reads as 0.
    if (std::isnan(value))
        value = 0.0f;
    // The span is taken wide: max - min may not fit an int.
    const auto span = static_cast<float>(static_cast<int64_t>(maximum) - static_cast<int64_t>(minimum));
    // For 0.25 on a range from 100 to 0 the span is -100, so this gives 100 - 25 = 75. A maximum
    // below the minimum therefore needs no case of its own.
    const float mapped = static_cast<float>(minimum) + value * span;
    // Converting a float beyond int is undefined: hold it at the bounds.
    int shown = 0;
    // The limit is 2 to the power 31, because INT_MAX itself has no exact float. At value 1 the
    // full int range maps to just that number and is held at INT_MAX. The lowest int is exact, so
    // only values below it are held.
    if (mapped >= 2147483648.0f)
        shown = INT_MAX;
    else if (mapped < -2147483648.0f)
        shown = INT_MIN;
    else
        shown = static_cast<int>(mapped);
    return std::to_string(shown) + " " + unit;
}

void ParamLabel::PostInitFromXML(const XmlNode* node, const XmlNode* style, DeclarativeUI::SShared& shared)
{
    SmartComponent::PostInitFromXML(node, style, shared);
    UpdateViewFromModel(IViewControlled::kNoParamId);
}

void ParamLabel::UpdateViewFromModel(uint32_t)
{
    // The value is fetched again on each call and the id is ignored, so any caller may pass any
    // id.
    SetText(FormatValue(GetParameterController(-1).GetValue(), mMinimum, mMaximum, mUnit));
    repaint();
}

} // namespace Brenvik::JuceBrenvikLib
