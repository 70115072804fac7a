// The link to the maker's stand-alone shell: what it hears when it attaches,
// and its input-device notifications.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/ParamDescriptor.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/IControllerEditor.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr int32_t kShellMinSampleRate = 17;
constexpr int32_t kShellMaxSampleRate = 18;
constexpr const char* kStartMessagePopup = "First StartMessagePopup";
// Reserved internal parameter "MIDI Controller".
constexpr int32_t kMidiControllerIndex = 7;

// The first port name of a list; empty for none.
std::string FirstOf(const std::vector<std::string>& names)
{
    return names.empty() ? std::string() : names.front();
}

} // namespace

// The base class takes the sink first, so the messages that follow have a listener to go to. A
// null sink gets no opening messages.
void BaseController::HostNotifier::AttachListener(JuceBrenvikLib::StandaloneHostSink* sink)
{
    StandaloneHostNotifier::AttachListener(sink);
    if (sink != nullptr)
        mController.OnStandaloneListenerAttached();
}

// The input port set in the manager wins; without one it is the first input of the current
// controller. Empty when there is no manager or neither has a name.
std::string BaseController::GetPrimaryPortName() const
{
    if (mHardwareControls.FindOutputMidiManager() == nullptr)
        return {};
    std::string name = mHardwareControls.FindOutputMidiManager()->GetMidiInputName();
    if (name.empty())
        name = FirstOf(
            mHardwareControls.FindOutputMidiManager()
                ->FindController(mHardwareControls.FindOutputMidiManager()->GetCurrentControllerName())
                .inputNames);
    return name;
}

// The same rule as GetPrimaryPortName, applied to the output side.
std::string BaseController::GetSecondaryPortName() const
{
    if (mHardwareControls.FindOutputMidiManager() == nullptr)
        return {};
    std::string name = mHardwareControls.FindOutputMidiManager()->GetMidiOutputName();
    if (name.empty())
        name = FirstOf(
            mHardwareControls.FindOutputMidiManager()
                ->FindController(mHardwareControls.FindOutputMidiManager()->GetCurrentControllerName())
                .outputNames);
    return name;
}

// Tells a newly attached shell the MIDI setup in a fixed order: excluded ports, the output switch,
// the open-all pair, single ports, waiting values and last the sample-rate range. Without a MIDI
// manager nothing is sent, the rates included.
void BaseController::OnStandaloneListenerAttached()
{
    if (mHardwareControls.FindOutputMidiManager() == nullptr)
        return;
    HostNotifier& notifier = mStandaloneHostNotifier;
    const StandaloneOptions& options = mHardwareControls.FindOutputMidiManager()->GetStandaloneOptions();
    for (const std::string& name : options.excludedMidiInputs)
        notifier.NotifyText5(name);
    for (const std::string& name : options.excludedMidiOutputs)
        notifier.NotifyText6(name);
    if (options.enableMidiOutput)
        notifier.NotifyByte4(1);
    // One set option is enough to send the pair, and the pair always carries both: opening all
    // inputs only gives (1, 0).
    if (options.openAllInputs || options.openAllOutputs)
        notifier.NotifyBytePair8(options.openAllInputs ? 1 : 0, options.openAllOutputs ? 1 : 0);
    if (!options.openAllInputs)
    {
        // Names listed in the options win; the controller's own ports are a fallback for an empty
        // list.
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
    // Outputs have no such fallback: with an empty list none is named.
    if (!options.openAllOutputs)
        for (const std::string& name : options.midiOutputs)
            notifier.NotifyText2(name);
    // The waiting values are taken only while a listener is there to hear them.
    if (notifier.GetListener() != nullptr)
        if (const std::vector<int32_t> waiting = notifier.TakePendingValues(); !waiting.empty())
            notifier.NotifyInts16(waiting);
    // Held as int32_t because Notify gets a bare pointer and a size: each limit travels as four
    // bytes.
    const auto lowest = static_cast<int32_t>(mMessages.GetMinSampleRate());
    const auto highest = static_cast<int32_t>(mMessages.GetMaxSampleRate());
    notifier.Notify(kShellMinSampleRate, &lowest, sizeof(lowest));
    notifier.Notify(kShellMaxSampleRate, &highest, sizeof(highest));
}

// An 8-byte block holding "Keys" and four zeros gives "Keys"; a block without a zero ends at size.
std::string BaseController::ReadStandaloneText(const void* data, size_t size)
{
    // The shell's texts end with a zero inside the block; a block without a
    // size is not read past its pointer.
    if (data == nullptr || size == 0)
        return {};
    const auto* text = static_cast<const char*>(data);
    return std::string(text, strnlen(text, size));
}

// Follows an input device as the shell opens or closes it. Closing only closes the controller; the
// "MIDI Controller" parameter changes on opening alone, and only if a controller was selected for
// the device.
void BaseController::OnStandaloneInputDevice(bool opened, const std::string& device)
{
    if (device.empty() || mHardwareControls.FindOutputMidiManager() == nullptr)
        return;
    if (!opened)
    {
        mHardwareControls.FindOutputMidiManager()->CloseControllerByMidiInput(device);
        return;
    }
    if (!mHardwareControls.FindOutputMidiManager()->SelectControllerByMidiInput(device))
        return;
    // "MIDI Controller" follows the controller that owns the device.
    const std::optional<uint32_t> id = GetReservedInternalParamId(kMidiControllerIndex, 0);
    if (!id)
        return;
    const std::string& name = mHardwareControls.FindOutputMidiManager()->GetCurrentControllerName();
    // No controller name puts the parameter at 0, the place of the first list entry.
    if (name.empty())
    {
        SetParamValueFromSource(ParamSource::kHost, *id, ParamValue(0.0f));
        return;
    }
    const ParamDescriptor& descriptor = GetParamDescriptorById(*id);
    if (descriptor.mItemList == nullptr)
        return;
    const std::vector<std::string>& items = descriptor.mItemList->mNames;
    const auto found = std::find(items.begin(), items.end(), name);
    // A controller that the list does not know leaves the parameter as it is.
    if (found == items.end())
        return;
    const auto index = static_cast<float>(found - items.begin());
    // Spreads the entries evenly over 0 to 1: index 2 of 5 gives 2 / 4 = 0.5. A list of one gives
    // 0, as the division would be by zero.
    const float value = items.size() > 1 ? index / static_cast<float>(items.size() - 1) : 0.0f;
    SetParamValueFromSource(ParamSource::kHost, *id, ParamValue(value));
}

void BaseController::FocusStartMessage()
{
    // The view is checked first because the editor pointer is used at once.
    if (mEditorLink->HasView())
        mEditorLink->GetEditor()->FocusComponentIfShowing(kStartMessagePopup);
}

} // namespace Brenvik::WrapperLib
