/*
 * Makes a button step through the items of a discrete parameter. InitSpecificFromXML checks the
 * parameter and reads the step, the wrap mode and the skip list; GetNextValue turns the
 * parameter's current value into the one to write. Values are normalised: item i of count is
 * written as i / (count - 1) and read back as trunc(value * count). GetNextValue relies on what
 * initialisation has ensured, a step smaller than count and at least one item left to land on.
 */
#include "jucebrenviklib/src/toolkit/widgets/buttons/features/WithParamIncrement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/model/DeclarativeUI/IParameterController.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

void WithParamIncrement::AddAttributesToMap(DeclarativeUI::AttributesMap& map)
{
    map.DefReadWrite("increment", &WithParamIncrement::mIncrement, 1)
        .DefReadWrite("wrap", &WithParamIncrement::mWrap, true);
}

void WithParamIncrement::InitSpecificFromXML(const XmlNode* node, const XmlNode* style,
                                             DeclarativeUI::SShared& shared)
{
    IButton& button = GetButton();
    const std::string name = button.getName().toStdString();
    // The discrete checks below ask about the bound parameter, so an unbound button is refused
    // first.
    if (!button.IsBound())
        BRENVIK_THROW("[WithParamIncrement] " + name + " doesn't control any parameter.");
    if (!button.IsParamDiscrete(-1))
        BRENVIK_THROW("[WithParamIncrement] " + name + " doesn't control a discrete parameter.");
    const int32_t count = button.GetParamNbDiscreteValues(-1);
    // Steps are taken modulo the item count.
    if (count < 2)
        BRENVIK_THROW("[WithParamIncrement] " + name + ": its parameter has " + std::to_string(count) +
                      " discrete values, at least 2 are needed.");
    // Overrides monostable="0" in the XML. A click then has a press edge and a release edge, and
    // GetNextValue steps at just one of them.
    button.SetMonostable(true);
    const NumericConstants& constants = shared.mNumericConstants;
    // The remainder keeps the sign, so the step ends between -(count - 1) and count - 1: with 4
    // items, 5 becomes 1, 4 becomes 0 and -5 becomes -1. This lets GetNextValue add count just
    // once before its own modulo.
    mIncrement = XMLUtils::GetOptionalAttributeWithMax<int32_t>("increment", node, style, mIncrement,
                                                                constants, 2147483647) %
                 count;
    mWrap = XMLUtils::GetAttributeBool("wrap", node, style, mWrap, constants);

    const std::vector<std::string> skipped =
        DeclarativeUI::UIBuilderUtils::GetAttributeList(shared, "skip-values", node, style, ",");
    if (skipped.empty())
        return;
    mAllowedValues.assign(static_cast<size_t>(count), 1);
    for (const std::string& entry : skipped)
    {
        // An entry is an expression, not a range: "1-2" evaluates to -1 and is refused. A fraction
        // such as 1.5 is cut to item 1, and the negated comparisons below refuse NaN as well.
        const double value = XMLUtils::EvaluateWithConstants(shared, entry);
        // Checked before any conversion: a negative or huge value has no item.
        if (!(value >= 0.0) || !(value < static_cast<double>(count)))
            BRENVIK_THROW("[WithParamIncrement] " + name + ": invalid skipped value " +
                          XMLUtils::TruncatedText(value) + ". Parameter only has " + std::to_string(count) +
                          " discrete values.");
        mAllowedValues[static_cast<size_t>(value)] = 0;
    }
    // With no 1 left in the list, GetNextValue would have no item to stop at.
    if (std::find(mAllowedValues.begin(), mAllowedValues.end(), 1) == mAllowedValues.end())
        BRENVIK_THROW("[WithParamIncrement] " + name + ": all its values are skipped, wtf bro ?");
}

float WithParamIncrement::GetNextValue(bool state)
{
    IButton& button = GetButton();
    const float value = button.GetParameterController(-1).GetValue();
    // The step is taken on the press when the button clicks on mouse down, on the release
    // otherwise. The other edge writes the present value back.
    if (state != button.GetClickOnMouseDown())
        return value;
    const int32_t count = button.GetParamNbDiscreteValues(-1);
    // The count is read anew here, and a single item would make the final division one by zero.
    if (count < 2)
        return 0.0f;
    // With 4 items, 1/3 gives trunc(1.33) = 1, while 1.0 gives 4 and is held to 3. NaN is replaced
    // by 0 because converting it to an integer is undefined.
    const double scaled = std::trunc(static_cast<double>(value) * count);
    const auto current = static_cast<int32_t>(
        std::clamp(std::isnan(scaled) ? 0.0 : scaled, 0.0, static_cast<double>(count - 1)));
    int32_t lo = 0;
    int32_t hi = count - 1;
    const bool skips = !mAllowedValues.empty();
    if (skips)
    {
        // lo and hi become the first and last allowed items, so a step without wrap stops on an
        // item that may be used: skipping item 0 of 4 gives 1 and 3.
        lo = static_cast<int32_t>(std::find(mAllowedValues.begin(), mAllowedValues.end(), 1) -
                                  mAllowedValues.begin());
        hi = count - 1 -
             static_cast<int32_t>(std::find(mAllowedValues.rbegin(), mAllowedValues.rend(), 1) -
                                  mAllowedValues.rbegin());
    }
    // Adding count keeps the modulo away from negative numbers: from item 0 of 4 by -1 it is (0 -
    // 1 + 4) % 4 = 3. The bounds lo and hi matter only without wrap.
    const auto step = [&](int32_t from, int32_t by)
    { return mWrap ? (from + by + count) % count : std::clamp(from + by, lo, hi); };
    int32_t target = step(current, mIncrement);
    if (skips)
    {
        // From a skipped item the search goes on one item at a time in the direction of the step:
        // with items 1 and 2 of 4 skipped, 0 + 1 lands on 1, then 2, then 3. A step of 0 counts as
        // downwards.
        const int32_t direction = mIncrement >= 1 ? 1 : -1;
        // At most one pass over the items: at least one is allowed.
        for (int32_t i = 0; i < count && mAllowedValues[static_cast<size_t>(target)] == 0; ++i)
        {
            const int32_t next = step(target, direction);
            if (next == target)
                break;
            target = next;
        }
    }
    return static_cast<float>(target) / static_cast<float>(count - 1);
}

} // namespace Brenvik::JuceBrenvikLib
