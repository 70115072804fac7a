#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithParamSum.h"

#include <algorithm>
#include <cmath>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

void WithParamSum::SetAttributes(const XmlNode* node, const std::string& name, DeclarativeUI::SShared& shared,
                                 const ParametersAttributes& parameters)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    const int32_t base = FindParamTitle(parameters, "sum-base");
    const int32_t offset = FindParamTitle(parameters, "sum-offset");
    if (base < 0 || offset < 0)
        throw CException("(" + name +
                             ") WithParamSum misses multiple-param with title \"sum-base\" or \"sum-offset\"",
                         "WithParamSum", __LINE__);
    mBaseIndex = base;
    mOffsetIndex = offset;
    mResultIndex = std::max(0, FindParamTitle(parameters, "sum-result"));

    if (XMLUtils::GetAttribute("sum-mapped-values", node, style) != nullptr)
        mMappedValues = XMLUtils::StringToBoolWithConstants(
            XMLUtils::GetAttributeWithConstants(shared, "sum-mapped-values", "", node, style),
            "sum-mapped-values", name, shared.GetNumericConstants());

    const std::string type = XMLUtils::GetAttributeWithConstants(shared, "sum-offset-type", "", node, style);
    if (type == "positive")
        mOffsetType = OffsetType::Positive;
    else if (type == "negative")
        mOffsetType = OffsetType::Negative;
    else if (type == "bipolar")
        mOffsetType = OffsetType::Bipolar;
    else if (!type.empty())
        throw CException("(" + name + ") WithParamSum invalid offset type " + type, "WithParamSum", __LINE__);
}

float WithParamSum::ReadSumValue(int32_t paramId)
{
    ISlider& slider = GetComponent();
    const float value = slider.GetSliderValue(paramId);
    return mMappedValues ? slider.ControllerOf(paramId).GetMapping().ToPlain(value) : value;
}

float WithParamSum::GetBaseValue(int32_t baseId)
{
    return ReadSumValue(baseId);
}

float WithParamSum::GetResultValue(int32_t resultId)
{
    return ReadSumValue(resultId);
}

float WithParamSum::GetOffsetValue(int32_t offsetId)
{
    if (mMappedValues)
        return ReadSumValue(offsetId);
    const float value = GetComponent().GetSliderValue(offsetId);
    switch (mOffsetType)
    {
    case OffsetType::Positive:
        return value;
    // Read as -v and written as -x, so a written offset reads back.
    case OffsetType::Negative:
        return -value;
    case OffsetType::Bipolar:
        return 2.0f * value - 1.0f;
    }
    return 0.0f;
}

void WithParamSum::SetResultValue(int32_t resultId, float value)
{
    const float normalised =
        mMappedValues ? GetComponent().ControllerOf(resultId).GetMapping().ToNormalized(value) : value;
    WriteSumValue(resultId, normalised, mWritingResult);
}

void WithParamSum::SetOffsetValue(int32_t offsetId, float value)
{
    float normalised = 0.0f;
    if (mMappedValues)
        normalised = GetComponent().ControllerOf(offsetId).GetMapping().ToNormalized(value);
    else if (mOffsetType == OffsetType::Positive)
        normalised = value;
    else if (mOffsetType == OffsetType::Negative)
        normalised = -value;
    else if (mOffsetType == OffsetType::Bipolar)
        normalised = value * 0.5f + 0.5f;
    WriteSumValue(offsetId, normalised, mWritingOffset);
}

void WithParamSum::WriteSumValue(int32_t paramId, float sliderValue, bool& guard)
{
    if (!std::isfinite(sliderValue))
        return;
    // Compared once clamped: a sum beyond the range must not write the
    // end the parameter already holds.
    const float clamped = std::clamp(sliderValue, 0.0f, 1.0f);
    ISlider& slider = GetComponent();
    if (clamped == slider.GetSliderValue(paramId))
        return;
    guard = true;
    try
    {
        slider.SetParamValueInGesture(paramId, slider.GetMappingInUse(paramId), false, clamped);
    }
    catch (...)
    {
        guard = false;
        throw;
    }
    guard = false;
}

void WithParamSum::ParamChanged(int32_t paramId)
{
    if (mWritingResult || mWritingOffset || paramId == -1)
        return;
    ISlider& slider = GetComponent();
    const int32_t baseId = slider.GetParamIdFromIdx(mBaseIndex);
    const int32_t offsetId = slider.GetParamIdFromIdx(mOffsetIndex);
    const int32_t resultId = slider.GetParamIdFromIdx(mResultIndex);
    // An entry that no longer resolves (logged) would read another one.
    if (baseId == -1 || offsetId == -1 || resultId == -1)
        return;
    if (paramId == offsetId)
    {
        SetResultValue(resultId, GetBaseValue(baseId) + GetOffsetValue(offsetId));
        return;
    }
    if (slider.ControllerOf(slider.GetMainParamId()).IsBusy())
        return;
    if (paramId == baseId || paramId == resultId)
        SetOffsetValue(offsetId, GetResultValue(resultId) - GetBaseValue(baseId));
}

} // namespace Brenvik::JuceBrenvikLib
