/*
 * Keeps a flat list of parameter ids in step with the bound entries and arranges named ids by the
 * position of their name. Positions without an id hold kNoParamId, which the required check
 * reports by throwing.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"

#include <algorithm>

#include "basictools/CException.h"

namespace Brenvik::JuceBrenvikLib
{

void IViewControlledWithParamList::OnParamIdSetAtIdx(size_t index, int32_t paramId)
{
    // Indexes past the end are ignored.
    if (index < mParamIds.size())
        mParamIds[index] = static_cast<uint32_t>(paramId);
}

std::vector<uint32_t> IViewControlledWithParamList::GetParamIdsFromNames(
    const DeclarativeUI::SmartComponent* component, size_t count,
    const std::vector<std::string>& supportedNames, const std::vector<uint32_t>& ids,
    const std::vector<std::string>& names)
{
    const std::string owner = component != nullptr ? component->getName().toStdString()
                                                   : std::string("IViewControlledWithParamList");
    // Positions found in supportedNames index `result`, so unequal sizes could lead to a write
    // past its end.
    if (count != supportedNames.size())
        BRENVIK_THROW(owner + " : param count and param name incompatible");
    std::vector<uint32_t> result(count, IViewControlled::kNoParamId);
    // Titles always come with an id; the bound keeps a short id list harmless.
    const size_t titled = std::min(names.size(), ids.size());
    for (size_t i = 0; i < titled; ++i)
    {
        const auto position = std::find(supportedNames.begin(), supportedNames.end(), names[i]);
        if (position == supportedNames.end())
            BRENVIK_THROW(owner + " : unsupported parameter " + names[i]);
        // With supported names {A, B}, names {B} and ids {5}, the result is {kNoParamId, 5}. A
        // repeated name keeps its last id.
        result[static_cast<size_t>(position - supportedNames.begin())] = ids[i];
    }
    return result;
}

void IViewControlledWithParamList::CheckRequiredParam(const std::string& componentName, size_t position) const
{
    // A list too short to hold the position counts as missing too.
    if (position >= mParamIds.size() || mParamIds[position] == IViewControlled::kNoParamId)
        BRENVIK_THROW(componentName + ": Missing required parameter " + ".");
}

} // namespace Brenvik::JuceBrenvikLib
