/*
 * Deletes a slot's behaviours in a fixed order: each list from its back, the lists in array order,
 * then the support object, the engine cache and the voice cap. The two action headers complete the
 * types that the unique_ptr members delete.
 */
#include "wrapperlib/src/core/VST3/Parameters/ControllerSlot.h"

#include "wrapperlib/src/core/actions/EngineCache.h"
#include "wrapperlib/src/core/actions/PolyLimiter.h"

namespace Brenvik::WrapperLib
{

ControllerSlot::ControllerSlot() = default;
ControllerSlot::~ControllerSlot() = default;

void ControllerSlot::ClearBehaviours()
{
    for (auto& list : mOwnedObjects)
    {
        while (!list.empty())
            list.pop_back();
    }
    mSupportObject.reset();
    mEngineCache.reset();
    mPolyLimiter.reset();
}

} // namespace Brenvik::WrapperLib
