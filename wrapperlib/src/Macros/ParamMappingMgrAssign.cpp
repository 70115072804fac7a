/*
 * Assign operations that take their arguments and change nothing: the void ones return at once,
 * and the others answer false or an empty list, so a caller sees no repaired mapping, no parameter
 * to offer and no selection made.
 */
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Brenvik::WrapperLib
{

void ParamMappingMgr::AssignParamToAssignTarget(uint32_t /*paramId*/)
{
}

bool ParamMappingMgr::RepairMacroMappings(uint32_t /*slot*/, int32_t /*macroIndex*/)
{
    return false;
}

std::vector<ParamMappingMgr::SelectableParam> ParamMappingMgr::GetSelectableParams(const std::string& /*sourceName*/,
                                                                                   bool /*withPrefix*/)
{
    return {};
}

bool ParamMappingMgr::SelectParamForSource(const std::string& /*sourceName*/, const std::string& /*destName*/,
                                           int32_t /*position*/, int32_t /*depth*/)
{
    return false;
}

void ParamMappingMgr::SetMappingAndNotify(uint32_t /*sourceId*/, int32_t /*destId*/, int32_t /*position*/)
{
}

} // namespace Brenvik::WrapperLib
