#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Remote/RemoteController.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/InternalParamIds.h"

namespace Brenvik::WrapperLib
{

std::unique_ptr<RemoteController> BaseController::CreateRemoteController()
{
    return std::make_unique<RemoteController>(this, RemoteController::kServerName);
}

namespace
{

// The slot 0 internal parameter of that name, if the instrument has it.
std::optional<uint32_t> FindInternal(BaseController& controller, std::string_view name)
{
    const auto& names = InternalParamIds::GetInternalNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    return controller.GetInternalParamId(static_cast<int32_t>(found - names.begin()), 0);
}

void SetIfChanged(BaseController& controller, uint32_t id, float value)
{
    if (controller.GetParamFloatValue(id) != value)
        controller.SetParamValueFromSource(ParamSource::kHost, id, ParamValue(value));
}

// The shell's tempo record: a float, and 4 bytes further the external-sync
// byte. A record too short for both, or a tempo that is no number, is
// refused.
void ApplyStandaloneTempo(BaseController& controller, const void* data, size_t size)
{
    constexpr size_t kRecordSize = 5;
    if (data == nullptr || (size != 0 && size < kRecordSize))
    {
        BRENVIK_LOG("internal", kLogError, "Stand-alone tempo record refused, size ", size);
        return;
    }
    float tempo = 0.0f;
    std::memcpy(&tempo, data, sizeof(tempo));
    uint8_t sync = 0;
    std::memcpy(&sync, static_cast<const uint8_t*>(data) + 4, sizeof(sync));
    if (!std::isfinite(tempo))
        return;
    if (const std::optional<uint32_t> id = FindInternal(controller, "StandaloneTempo"))
        SetIfChanged(controller, *id, controller.GetParamDescriptorById(*id).mMapping.ToNormalized(tempo));
    if (const std::optional<uint32_t> id = FindInternal(controller, "StandaloneTempoExternalSync"))
        SetIfChanged(controller, *id, sync != 0 ? 1.0f : 0.0f);
}

} // namespace

void BaseController::OnStandaloneHostNotification(int32_t number, const void* data, size_t size)
{
    if (number == 3)
    {
        ApplyStandaloneTempo(*this, data, size);
        return;
    }
    if (number == 0 || number == 1)
    {
        OnStandaloneInputDevice(number == 0, ReadStandaloneText(data, size));
        return;
    }
    if (number == 4)
    {
        FocusStartMessage();
        return;
    }
    if (number != 2)
        return;
    try
    {
        std::unique_ptr<RemoteController> next = CreateRemoteController();
        mRemoteController.swap(next);
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "Could not start the remote control: ", error.what());
    }
}

Steinberg::tresult PLUGIN_API BaseController::notifyFromStandaloneHost(Steinberg::int32 number,
                                                                       const void* data,
                                                                       Steinberg::uint64 size)
{
    try
    {
        MessageThread::RunForHostCall(
            [&] { OnStandaloneHostNotification(number, data, static_cast<size_t>(size)); });
        return Steinberg::kResultOk;
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("internal", kLogError, "stand-alone notification ", number, " failed: ", error.what());
    }
    return Steinberg::kResultFalse;
}

void BaseController::UpdateRemoteNotesPlayed(uint32_t id, const ParamValue& value)
{
    const std::optional<uint32_t> firstNote = GetInternalParamId(InternalParamIds::kKeyboardNote1, 0);
    if (mRemoteController == nullptr || !firstNote || id < *firstNote || id - *firstNote >= 128 ||
        !value.IsFloat())
        return;
    const uint32_t note = id - *firstNote;
    // Only the keyboard's own note parameters follow the first one.
    if (GetParamDescriptorById(id).mName != "KeyboardNote" + std::to_string(note + 1))
        return;
    mRemoteController->notesPlayed.set(note, value.GetFloat() > 0.0f);
}

} // namespace Brenvik::WrapperLib
