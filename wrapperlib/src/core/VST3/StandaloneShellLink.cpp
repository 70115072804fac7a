// The link to the maker's stand-alone shell: what it hears when it attaches,
// its notifications and the remote control it asks for.
#include "wrapperlib/src/core/VST3/StandaloneShellLink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Remote/RemoteController.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/IControllerEditor.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/model/Params/ParamDescriptor.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kShellMinSampleRate = 17;
constexpr int32_t kShellMaxSampleRate = 18;
constexpr const char* kStartMessagePopup = "First StartMessagePopup";
// Reserved internal parameter "MIDI Controller".
constexpr int32_t kMidiControllerIndex = 7;

// The opened input (or output) port's name, else the first of the current
// controller's in the device map; empty for none.
std::string PortNameOf(const OutputMidiManager* output, bool input)
{
    if (output == nullptr)
        return {};
    std::string name = input ? output->GetMidiInputName() : output->GetMidiOutputName();
    if (!name.empty())
        return name;
    const ControllerDescription& controller = output->FindController(output->GetCurrentControllerName());
    const std::vector<std::string>& names = input ? controller.inputNames : controller.outputNames;
    return names.empty() ? std::string() : names.front();
}

// The slot 0 internal parameter of that name, if the instrument has it.
std::optional<uint32_t> FindInternal(BaseController& controller, std::string_view name)
{
    const auto& names = InternalParamIds::GetInternalNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return std::nullopt;
    return controller.GetParameters().GetInternalParamId(static_cast<int32_t>(found - names.begin()), 0);
}

void SetIfChanged(BaseController& controller, uint32_t id, float value)
{
    if (controller.GetParameters().GetParamFloatValue(id) != value)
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

StandaloneShellLink::StandaloneShellLink(BaseController& controller) : mController(controller)
{
}

StandaloneShellLink::~StandaloneShellLink() = default;

void StandaloneShellLink::HostNotifier::AttachListener(JuceBrenvikLib::StandaloneHostSink* sink)
{
    StandaloneHostNotifier::AttachListener(sink);
    if (sink != nullptr)
        mLink.OnStandaloneListenerAttached();
}

std::string StandaloneShellLink::GetPrimaryPortName() const
{
    return PortNameOf(mController.GetHardwareControls().FindOutputMidiManager(), true);
}

std::string StandaloneShellLink::GetSecondaryPortName() const
{
    return PortNameOf(mController.GetHardwareControls().FindOutputMidiManager(), false);
}

void StandaloneShellLink::OnStandaloneListenerAttached()
{
    if (mController.GetHardwareControls().FindOutputMidiManager() == nullptr)
        return;
    HostNotifier& notifier = mNotifier;
    const StandaloneOptions& options =
        mController.GetHardwareControls().FindOutputMidiManager()->GetStandaloneOptions();
    for (const std::string& name : options.excludedMidiInputs)
        notifier.NotifyText5(name);
    for (const std::string& name : options.excludedMidiOutputs)
        notifier.NotifyText6(name);
    if (options.enableMidiOutput)
        notifier.NotifyByte4(1);
    if (options.openAllInputs || options.openAllOutputs)
        notifier.NotifyBytePair8(options.openAllInputs ? 1 : 0, options.openAllOutputs ? 1 : 0);
    if (!options.openAllInputs)
    {
        if (!options.midiInputs.empty())
        {
            for (const std::string& name : options.midiInputs)
                notifier.NotifyText1(name);
        }
        else if (const std::string primary = GetPrimaryPortName(); !primary.empty())
        {
            notifier.NotifyText1(primary);
            // The same port for both ways is told once.
            if (const std::string secondary = GetSecondaryPortName(); secondary != primary)
                notifier.NotifyText1(secondary);
        }
    }
    if (!options.openAllOutputs)
        for (const std::string& name : options.midiOutputs)
            notifier.NotifyText2(name);
    if (notifier.GetListener() != nullptr)
        if (const std::vector<int32_t> waiting = notifier.TakePendingValues(); !waiting.empty())
            notifier.NotifyInts16(waiting);
    const auto lowest = static_cast<int32_t>(mController.GetMessages().GetMinSampleRate());
    const auto highest = static_cast<int32_t>(mController.GetMessages().GetMaxSampleRate());
    notifier.Notify(kShellMinSampleRate, &lowest, sizeof(lowest));
    notifier.Notify(kShellMaxSampleRate, &highest, sizeof(highest));
}

std::string StandaloneShellLink::ReadStandaloneText(const void* data, size_t size)
{
    // The shell's texts end with a zero inside the block; a block without a
    // size is not read past its pointer.
    if (data == nullptr || size == 0)
        return {};
    const auto* text = static_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

void StandaloneShellLink::OnStandaloneInputDevice(bool opened, const std::string& device)
{
    if (device.empty() || mController.GetHardwareControls().FindOutputMidiManager() == nullptr)
        return;
    if (!opened)
    {
        mController.GetHardwareControls().FindOutputMidiManager()->CloseControllerByMidiInput(device);
        return;
    }
    if (!mController.GetHardwareControls().FindOutputMidiManager()->SelectControllerByMidiInput(device))
        return;
    // "MIDI Controller" follows the controller that owns the device.
    const std::optional<uint32_t> id =
        mController.GetParameters().GetReservedInternalParamId(kMidiControllerIndex, 0);
    if (!id)
        return;
    const std::string& name =
        mController.GetHardwareControls().FindOutputMidiManager()->GetCurrentControllerName();
    if (name.empty())
    {
        mController.SetParamValueFromSource(ParamSource::kHost, *id, ParamValue(0.0f));
        return;
    }
    const ParamDescriptor& descriptor = mController.GetParamDescriptorById(*id);
    if (descriptor.mItemList == nullptr)
        return;
    const std::vector<std::string>& items = descriptor.mItemList->mNames;
    const auto found = std::find(items.begin(), items.end(), name);
    if (found == items.end())
        return;
    const auto index = static_cast<float>(found - items.begin());
    const float value = items.size() > 1 ? index / static_cast<float>(items.size() - 1) : 0.0f;
    mController.SetParamValueFromSource(ParamSource::kHost, *id, ParamValue(value));
}

void StandaloneShellLink::FocusStartMessage()
{
    if (mController.GetEditorLink().HasView())
        mController.GetEditorLink().GetEditor()->FocusComponentIfShowing(kStartMessagePopup);
}

void StandaloneShellLink::OnStandaloneHostNotification(int32_t number, const void* data, size_t size)
{
    if (number == 3)
    {
        ApplyStandaloneTempo(mController, data, size);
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

std::unique_ptr<RemoteController> StandaloneShellLink::CreateRemoteController()
{
    return std::make_unique<RemoteController>(&mController, RemoteController::kServerName);
}

std::unique_ptr<RemoteController> StandaloneShellLink::TakeRemoteController()
{
    return std::move(mRemoteController);
}

void StandaloneShellLink::UpdateRemoteNotesPlayed(uint32_t id, const ParamValue& value)
{
    const std::optional<uint32_t> firstNote =
        mController.GetParameters().GetInternalParamId(InternalParamIds::kKeyboardNote1, 0);
    if (mRemoteController == nullptr || !firstNote || id < *firstNote || id - *firstNote >= 128 ||
        !value.IsFloat())
        return;
    const uint32_t note = id - *firstNote;
    // Only the keyboard's own note parameters follow the first one.
    if (mController.GetParamDescriptorById(id).mName != "KeyboardNote" + std::to_string(note + 1))
        return;
    mRemoteController->notesPlayed.set(note, value.GetFloat() > 0.0f);
}

} // namespace Brenvik::WrapperLib
