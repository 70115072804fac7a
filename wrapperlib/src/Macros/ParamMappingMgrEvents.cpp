/*
 * Neither method changes any state, and the assign target is returned unchanged whichever
 * parameter is passed in.
 */
#include "wrapperlib/src/Macros/ParamMappingMgr.h"

namespace Brenvik::WrapperLib
{

void ParamMappingMgr::UpdateCurrentSlot(uint32_t /*loadedPart*/, const std::function<void()>& /*completion*/)
{
}

int32_t ParamMappingMgr::SelectAssignTarget(int32_t /*paramId*/, bool /*publish*/)
{
    return mAssignTargetParamId;
}

} // namespace Brenvik::WrapperLib
