#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithParamConstrainer.h"

#include <algorithm>
#include <limits>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kParamConstrainerMaxFloat = std::numeric_limits<float>::max();

} // namespace

void WithParamConstrainer::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("constrain-upper-margin", &WithParamConstrainer::mUpperMargin, 0.0f);
    map.DefReadWrite("constrain-lower-margin", &WithParamConstrainer::mLowerMargin, 0.0f);
}

void WithParamConstrainer::SetAttributes(const XmlNode* node, const std::string& name,
                                         DeclarativeUI::SShared& shared,
                                         const ParametersAttributes& parameters)
{
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetStyleNode(
        shared, XMLUtils::GetAttribute("predefined-style", node, nullptr));
    mUpperIndex = FindParamTitle(parameters, "constrain-upper");
    mLowerIndex = FindParamTitle(parameters, "constrain-lower");
    if (mUpperIndex < 0 && mLowerIndex < 0)
        throw CException(
            "(" + name +
                ") WithParamConstrainer requires at least a multiple-param with title \"constrain-upper\" "
                "or \"constrain-lower\"",
            "WithParamConstrainer", __LINE__);
    const NumericConstants& constants = shared.GetNumericConstants();
    mUpperMargin = XMLUtils::GetOptionalAttributeWithMax<float>(
        "constrain-upper-margin", node, style, mUpperMargin, constants, kParamConstrainerMaxFloat);
    mLowerMargin = XMLUtils::GetOptionalAttributeWithMax<float>(
        "constrain-lower-margin", node, style, mLowerMargin, constants, kParamConstrainerMaxFloat);
    // The bounds hold from the start, not only once a bound parameter has
    // changed while the editor is open.
    for (const int32_t index : {mUpperIndex, mLowerIndex})
        if (const int32_t id = BoundParamId(index); id != -1)
            ParamChanged(id);
}

int32_t WithParamConstrainer::BoundParamId(int32_t index) const
{
    return index < 0 ? -1 : GetSlider().GetParamIdFromIdx(index);
}

void WithParamConstrainer::ParamChanged(int32_t paramId)
{
    if (paramId == -1)
        return;
    if (paramId == BoundParamId(mUpperIndex))
        mUpperBound = GetComponent().GetSliderValue(paramId) - mUpperMargin;
    else if (paramId == BoundParamId(mLowerIndex))
        mLowerBound = GetComponent().GetSliderValue(paramId) + mLowerMargin;
}

std::optional<std::pair<float, bool>> WithParamConstrainer::AdjustValue(int32_t paramId, float value,
                                                                        float delta) const
{
    if (paramId == BoundParamId(mUpperIndex) || paramId == BoundParamId(mLowerIndex))
        return std::nullopt;
    // Crossed bounds: the lower one wins.
    return std::make_pair(std::max(std::min(value + delta, mUpperBound), mLowerBound), false);
}

} // namespace Brenvik::JuceBrenvikLib
