#include "basictools/log/CLog.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Remote/RemoteController.h"
#include "wrapperlib/src/VST3/BaseController.h"

namespace Brenvik::WrapperLib
{

std::unique_ptr<RemoteController> BaseController::CreateRemoteController()
{
    return std::make_unique<RemoteController>(this, RemoteController::kServerName);
}

void BaseController::OnStandaloneHostNotification(int32_t number, const void* data, size_t size)
{
    (void)data;
    (void)size;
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
