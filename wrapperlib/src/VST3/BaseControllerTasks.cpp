#include <exception>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/debug/IPerformanceManager.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Midi/OutputHWManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"
#include "wrapperlib/src/VST3/PresetManager.h"

namespace Brenvik::WrapperLib
{
void BaseController::ForgetControllerTasks() noexcept
{
    try
    {
        if (MessageThread::IsRunning() && !MessageThread::IsMessageThread())
        {
            MessageThread::CallSync([this] { masterReference.clear(); });
            return;
        }
    }
    catch (...)
    {
    }
    masterReference.clear();
}

void BaseController::ShowCannotOpenPortMessage(const std::string& portName)
{
    if (mEditorLink->GetEditor() == nullptr || !mEditorLink->GetEditor()->ShowCannotOpenPortMessage(portName))
        BRENVIK_LOG("midi", kLogError, "Cannot open MIDI port ", portName);
}

bool BaseController::OpenControllerPort(const std::string& portName)
{
    OutputMidiManager* output = mHardwareControls.FindOutputMidiManager();
    // Ports are opened on the message thread only.
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    const bool messageThread =
        MessageThread::IsMessageThread() || (messages != nullptr && messages->isThisTheMessageThread());
    if (output == nullptr || !messageThread)
        return false;
    return output->OpenPort(portName) || output->SelectController(portName);
}

void BaseController::TryOpenMidiPort(const std::string& portName)
{
    // Without a MIDI output there is no port to open (and none is made).
    OutputMidiManager* output = mHardwareControls.FindOutputMidiManager();
    if (output == nullptr || OpenControllerPort(portName))
        return;
    // Only a controller linked to a single instance asks the user.
    constexpr uint8_t kSingleInstanceLink = 1u << 1;
    if ((mHardwareControls.GetControllerCapabilities()[1] & kSingleInstanceLink) == 0)
        return;
    // These hosts open the controllers' ports themselves.
    if (mHostKind == HostFamily::kProTools || mHostKind == HostFamily::kDigitalPerformer)
        return;
    if (mEditorLink->GetEditor() != nullptr)
    {
        ShowCannotOpenPortMessage(portName);
        return;
    }
    // Told once an editor exists.
    mTasks.PushMidiTask([portName](BaseController& controller)
                        { controller.ShowCannotOpenPortMessage(portName); });
}

void BaseController::ReleaseMidiController()
{
    mTasks.ScheduleControllerTask(
        kControllerReleaseDelayMs, "controller release",
        [](BaseController& controller)
        {
            if (controller.mHardwareControls.FindOutputMidiManager() != nullptr)
                controller.mHardwareControls.FindOutputMidiManager()->UnlockCurrentPort();
        });
}

void BaseController::LockMidiController()
{
    OutputMidiManager* output = mHardwareControls.FindOutputMidiManager();
    if (output == nullptr)
        return;
    const std::string current = output->GetCurrentControllerName();
    const std::optional<uint32_t> list = GetReservedInternalParamId(InternalParamIds::kMidiController, 0);
    const BaseParameter* parameter = list ? GetParameter(*list) : nullptr;
    // Choosing the item the list already shows would close and reopen the
    // controller's port.
    if (!current.empty() && parameter != nullptr && parameter->GetValue().IsFloat() &&
        mParameters.GetItemName(*list, parameter->GetValue().GetFloat()) != current)
        mStateRestore.SetListParamFromText(current);
    RefreshBrowserModeFromPort(*output);
    if (OutputHWManager* hardware = mHardwareControls.GetOutputHWManager())
    {
        hardware->SendSoftConnect(true);
        hardware->RefreshBrowserDisplay(true);
    }
}

void BaseController::SetBrowserMode(int32_t mode)
{
    if (mPresetManager != nullptr)
    {
        JuceBrenvikLib::PresetBrowserController* browser = mPresetManager->GetBrowserController();
        if (browser == nullptr)
            throw std::runtime_error(kNoBrowser);
        browser->SetBrowserMode(mode);
    }
    if (mode != 0 && mode != 1 && mode != 2)
        return;
    if (const std::optional<uint32_t> lock = GetInternalParamId(InternalParamIds::kMidiControllerLock, 0))
    {
        ParamValue value(mode == 2 ? 1.0f : 0.0f);
        SetParamValueFromSource(ParamSource::kController, *lock, value);
    }
}

void BaseController::RefreshBrowserModeFromPort(OutputMidiManager& output)
{
    output.LockPortForBrowsing();
}

void BaseController::RefreshBrowserModeAfterSoftConnect(OutputMidiManager& output)
{
    output.RelockPortForBrowsing();
}

std::function<uint32_t(std::string)> BaseController::GetFunParamNameToId(uint32_t slot)
{
    return [this, slot](std::string name) -> uint32_t
    {
        const SlotData slotData = GetSlotData(slot);
        if (slotData.mSlot == nullptr)
            return kInvalidParamId;
        const std::optional<uint32_t> index = ParameterDescriptors::FindParamIdByName(
            static_cast<uint32_t>(slotData.mSlot->mInstrumentId), name);
        return index ? slot * kParamIdsPerSlot + *index : kInvalidParamId;
    };
}

} // namespace Brenvik::WrapperLib
