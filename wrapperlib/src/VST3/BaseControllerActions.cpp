#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/xml/ExpansionBudget.h"
#include "basictools/xml/XMLAttributes.h"
#include "basictools/xml/XMLFile.h"
#include "basictools/xml/XMLUtils.h"
#include "wrapperlib/src/BrenvikProcessor/ParamValueScaling.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/actions/ActionFileParsingHelper.h"
#include "wrapperlib/src/actions/ActionsContext.h"
#include "wrapperlib/src/actions/EngineCache.h"
#include "wrapperlib/src/actions/ParamActionFactory.h"
#include "wrapperlib/src/actions/ParamLinked.h"
#include "wrapperlib/src/actions/PolyLimiter.h"
#include "wrapperlib/src/actions/PresetParametersLock.h"

namespace Brenvik::WrapperLib
{

void BaseController::ResynchronizeLinkedParams(uint32_t slot)
{
    const uint32_t last = slot == 0 ? InternalParamIds::kSlotCount - 1 : slot;
    for (uint32_t s = slot; s <= last && s < InternalParamIds::kSlotCount; ++s)
    {
        const SlotData slotData = GetSlotData(s);
        if (slotData.mSlot == nullptr)
            continue;
        // By index: a link's writes may not change the list, but stay safe.
        auto& links = slotData.mSlot->mOwnedObjects[ControllerSlot::kLinkedList];
        for (size_t k = 0; k < links.size(); ++k)
        {
            if (auto* linked = dynamic_cast<ParamLinked*>(links[k].get()))
                linked->Resynchronize();
        }
    }
}

bool BaseController::RestorePresetLockedValues(uint32_t slot)
{
    const uint32_t last = slot == 0 ? InternalParamIds::kSlotCount - 1 : slot;
    bool restored = false;
    for (uint32_t s = slot; s <= last && s < InternalParamIds::kSlotCount; ++s)
    {
        const SlotData slotData = GetSlotData(s);
        if (slotData.mSlot == nullptr)
            continue;
        auto& locks = slotData.mSlot->mOwnedObjects[ControllerSlot::kPresetLockList];
        for (size_t k = 0; k < locks.size(); ++k)
        {
            if (auto* lock = dynamic_cast<PresetParametersLock*>(locks[k].get()))
                restored = lock->RestoreLockedValues() || restored;
        }
    }
    return restored;
}

} // namespace Brenvik::WrapperLib
