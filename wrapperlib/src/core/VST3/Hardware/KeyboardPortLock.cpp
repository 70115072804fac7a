/*
 * Opens the MIDI port of the chosen controller, has the user told when it cannot be opened, and
 * passes port locking and the browser mode on to the MIDI output, the preset browser and the lock
 * parameter. The methods look up an existing MIDI output and do nothing with ports when there is
 * none. Work that cannot happen at once is handed to the controller's tasks, which receive the
 * controller again when they run.
 */
#include "wrapperlib/src/core/VST3/Hardware/KeyboardPortLock.h"

#include <optional>
#include <stdexcept>

#include <juce_events/juce_events.h>

#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{

// The log is the fallback both when there is no editor and when the editor reports that it did not
// show the message.
void KeyboardPortLock::ShowCannotOpenPortMessage(const std::string& portName)
{
    if (mController.GetEditorLink().GetEditor() == nullptr ||
        !mController.GetEditorLink().GetEditor()->ShowCannotOpenPortMessage(portName))
        BRENVIK_LOG("midi", kLogError, "Cannot open MIDI port ", portName);
}

bool KeyboardPortLock::OpenControllerPort(const std::string& portName)
{
    OutputMidiManager* output = mHardware.FindOutputMidiManager();
    // Ports are opened on the message thread only.
    const juce::MessageManager* messages = juce::MessageManager::getInstanceWithoutCreating();
    // Either test is enough. The JUCE message manager is looked up without creating one, so it may
    // be null.
    const bool messageThread =
        MessageThread::IsMessageThread() || (messages != nullptr && messages->isThisTheMessageThread());
    if (output == nullptr || !messageThread)
        return false;
    // SelectController is tried only when OpenPort fails. False thus means that both failed or,
    // from the check above, that nothing was tried.
    return output->OpenPort(portName) || output->SelectController(portName);
}

void KeyboardPortLock::TryOpenMidiPort(const std::string& portName)
{
    // Without a MIDI output there is no port to open (and none is made).
    OutputMidiManager* output = mHardware.FindOutputMidiManager();
    if (output == nullptr || OpenControllerPort(portName))
        return;
    // Only a controller linked to a single instance asks the user.
    constexpr uint8_t kSingleInstanceLink = 1u << 1;
    // Tests bit 1 of the second capability byte: 0x02 or 0x03 goes on, 0x01 stops here without a
    // message.
    if ((mHardware.GetControllerCapabilities()[1] & kSingleInstanceLink) == 0)
        return;
    // These hosts open the controllers' ports themselves.
    if (mController.GetHostKind() == HostFamily::kProTools ||
        mController.GetHostKind() == HostFamily::kDigitalPerformer)
        return;
    // With an editor the message is shown now. The task queued otherwise captures a copy of the
    // name, since the caller's string may be gone by the time it runs.
    if (mController.GetEditorLink().GetEditor() != nullptr)
    {
        ShowCannotOpenPortMessage(portName);
        return;
    }
    // Told once an editor exists.
    mController.GetTasks().PushMidiTask(
        [portName](BaseController& controller)
        { controller.GetHardwareControls().GetPortLock().ShowCannotOpenPortMessage(portName); });
}

void KeyboardPortLock::ReleaseMidiController()
{
    mController.GetTasks().ScheduleControllerTask(
        kControllerReleaseDelayMs, "controller release",
        [](BaseController& controller)
        {
            // The MIDI output is looked up when the task runs, not captured beforehand, because it
            // may have gone during the delay.
            if (controller.GetHardwareControls().FindOutputMidiManager() != nullptr)
                controller.GetHardwareControls().FindOutputMidiManager()->UnlockCurrentPort();
        });
}

void KeyboardPortLock::LockMidiController()
{
    OutputMidiManager* output = mHardware.FindOutputMidiManager();
    if (output == nullptr)
        return;
    const std::string current = output->GetCurrentControllerName();
    // The list is changed only when the output names a controller and the parameter holds a float
    // that shows another item.
    const std::optional<uint32_t> list =
        mController.GetParameters().GetReservedInternalParamId(InternalParamIds::kMidiController, 0);
    const BaseParameter* parameter = list ? mController.GetParameters().GetParameter(*list) : nullptr;
    // Choosing the item the list already shows would close and reopen the
    // controller's port.
    if (!current.empty() && parameter != nullptr && parameter->GetValue().IsFloat() &&
        mController.GetParameters().GetItemName(*list, parameter->GetValue().GetFloat()) != current)
        mController.GetStateRestore().SetListParamFromText(current);
    // Comes after the list choice, which may close and reopen the port, so that the lock applies
    // to the port in use afterwards.
    RefreshBrowserModeFromPort(*output);
    if (OutputHWManager* hardware = mHardware.GetOutputHWManager())
    {
        hardware->GetParts().SendSoftConnect(true);
        hardware->RefreshBrowserDisplay(true);
    }
}

// Hands every mode to the browser, but changes the lock parameter only for modes 0, 1 and 2.
// Without a preset manager the parameter is still set; a manager without a browser throws before
// it is touched.
void KeyboardPortLock::SetBrowserMode(int32_t mode)
{
    if (mController.GetPresetManager() != nullptr)
    {
        JuceBrenvikLib::PresetBrowserController* browser =
            mController.GetPresetManager()->GetBrowserController();
        if (browser == nullptr)
            throw std::runtime_error(BaseController::kNoBrowser);
        browser->SetBrowserMode(mode);
    }
    if (mode != 0 && mode != 1 && mode != 2)
        return;
    if (const std::optional<uint32_t> lock =
            mController.GetParameters().GetInternalParamId(InternalParamIds::kMidiControllerLock, 0))
    {
        // Only mode 2 is stored as locked; modes 0 and 1 both write 0, so the parameter alone
        // cannot tell them apart.
        ParamValue value(mode == 2 ? 1.0f : 0.0f);
        mController.GetParameters().SetParamValueFromSource(ParamSource::kController, *lock, value);
    }
}

void KeyboardPortLock::RefreshBrowserModeFromPort(OutputMidiManager& output)
{
    output.LockPortForBrowsing();
}

void KeyboardPortLock::RefreshBrowserModeAfterSoftConnect(OutputMidiManager& output)
{
    output.RelockPortForBrowsing();
}

} // namespace Brenvik::WrapperLib
