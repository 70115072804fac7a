#include <stdexcept>
#include <string>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/GuiParamController.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"

namespace Brenvik::WrapperLib
{

namespace
{

// The listener's map says which registry it joined for an id.
ParamListenerRegistry::Bank BankOf(const SlotData& slotData)
{
    return slotData.mLive ? ParamListenerRegistry::Bank::kSecondary : ParamListenerRegistry::Bank::kPrimary;
}

template <size_t Count> std::string NameAt(const std::array<std::string_view, Count>& names, int32_t index)
{
    return static_cast<uint32_t>(index) < Count ? std::string(names[static_cast<uint32_t>(index)])
                                                : "#" + std::to_string(index);
}

} // namespace

std::optional<uint32_t> BaseController::GetInternalParamId(int32_t index, int32_t slot)
{
    return ChosenInternalIds().GetInternalParamId(index, slot);
}

std::optional<uint32_t> BaseController::GetReservedVstParamId(int32_t index, int32_t slot)
{
    return ChosenInternalIds().GetReservedVstParamId(index, slot);
}

std::optional<uint32_t> BaseController::GetReservedInternalParamId(int32_t index, int32_t slot)
{
    return ChosenInternalIds().GetReservedInternalParamId(index, slot);
}

bool BaseController::HasReservedInternalParam(int32_t index, int32_t slot)
{
    return GetReservedInternalParamId(index, slot).has_value();
}

bool BaseController::HasReservedVstParam(int32_t index, int32_t slot)
{
    return GetReservedVstParamId(index, slot).has_value();
}

const ParamInterface& BaseController::GetConstParamInterface(uint32_t id)
{
    return GetParamInterface(id);
}

ParamInterface& BaseController::GetParamInterface(uint32_t id)
{
    if (id != kInvalidParamId)
    {
        if (BaseParameter* parameter = GetParameter(id))
            return *parameter;
    }
    ThrowParamInterfaceNotFound(id);
}

ParamInterface& BaseController::RegisterParamListener(uint32_t id, IParamListener* listener)
{
    const SlotData slotData = GetSlotData(GetSlotOfParamId(id));
    BaseParameter* parameter = FindParamEntry(id, slotData);
    if (parameter == nullptr)
        ThrowParamInterfaceNotFound(id);
    // A listener already registered for the id is left as it is.
    if (listener != nullptr)
        slotData.mListenerRegistry->AddListener(id, listener, BankOf(slotData));
    return *parameter;
}

bool BaseController::AddInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    if (!id)
        return false;
    RegisterParamListener(*id, listener);
    return true;
}

bool BaseController::AddReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        return false;
    RegisterParamListener(*id, listener);
    return true;
}

bool BaseController::RemoveInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    if (!id)
        return false;
    UnregisterListener(*id, listener);
    return true;
}

bool BaseController::RemoveReservedInternalListener(int32_t index, int32_t slot, IParamListener* listener)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        return false;
    UnregisterListener(*id, listener);
    return true;
}

const ParamInterface* BaseController::GetConstInternalParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    return id ? &GetConstParamInterface(*id) : nullptr;
}

ParamInterface* BaseController::GetInternalParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetInternalParamId(index, slot);
    return id ? &GetParamInterface(*id) : nullptr;
}

ParamInterface& BaseController::GetReservedInternalParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(index, slot);
    if (!id)
        throw std::out_of_range("ParamInterface for reserved internal " +
                                NameAt(InternalParamIds::GetReservedInternalNames(), index) + " not found");
    return GetParamInterface(*id);
}

const ParamInterface& BaseController::GetConstReservedInternalParamInterface(int32_t index, int32_t slot)
{
    return GetReservedInternalParamInterface(index, slot);
}

ParamInterface& BaseController::GetReservedVstParamInterface(int32_t index, int32_t slot)
{
    const std::optional<uint32_t> id = GetReservedVstParamId(index, slot);
    if (!id)
        throw std::out_of_range("ParamInterface for reserved vst " +
                                NameAt(InternalParamIds::GetReservedVstNames(), index) + " not found");
    return GetParamInterface(*id);
}

const ParamInterface& BaseController::GetConstReservedVstParamInterface(int32_t index, int32_t slot)
{
    return GetReservedVstParamInterface(index, slot);
}

ParamSource BaseController::RegisterController(uint32_t id, GuiParamController* controller)
{
    if (id != kInvalidParamId && controller != nullptr)
        mListenerRegistry->AddListener(id, controller, ParamListenerRegistry::Bank::kPrimary);
    // Every call consumes a code, so that codes stay unique.
    return SourceOfCode(mRegistrationCounter++);
}

void BaseController::UnregisterController(uint32_t id, GuiParamController* controller)
{
    if (id == kInvalidParamId)
        return;
    if (GetParameter(id) == nullptr)
    {
        LogUnknownControllerParam("inParamId", id, __FILE__, __LINE__, __PRETTY_FUNCTION__);
        return;
    }
    UnregisterListener(id, controller);
}

void BaseController::ChangeRegisteredController(GuiParamController* controller, uint32_t oldId,
                                                uint32_t newId)
{
    if (oldId != kInvalidParamId)
    {
        if (GetParameter(oldId) != nullptr)
            UnregisterListener(oldId, controller);
        else
            LogUnknownControllerParam("inOldParamId", oldId, __FILE__, __LINE__, __PRETTY_FUNCTION__);
    }
    if (newId != kInvalidParamId && controller != nullptr)
        mListenerRegistry->AddListener(newId, controller, ParamListenerRegistry::Bank::kPrimary);
}

void UnregisterListener(uint32_t id, IParamListener* listener)
{
    if (listener == nullptr)
        return;
    if (ParamListenerRegistry* registry = listener->FindListenerRegistry(id))
        registry->RemoveListener(id, listener);
}

} // namespace Brenvik::WrapperLib
