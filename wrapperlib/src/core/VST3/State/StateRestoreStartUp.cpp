#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "basictools/files/RegularFileStream.h"
#include "jucebrenviklib/src/model/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/core/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/OutputMidiManager.h"
#include "wrapperlib/src/core/Remote/SendInstallStatistics.h"
#include "wrapperlib/src/core/VST3/ControllerAccessibility.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/Hardware/IHardwareOutput.h"
#include "wrapperlib/src/core/VST3/Hardware/MidiControllerChoice.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/IControllerSubsystems.h"
#include "wrapperlib/src/core/VST3/Parameters/ParamModifierDefaultPreset.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotInstruments.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/ResourcePaths.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/core/VST3/State/StateRestore.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"
#include "wrapperlib/src/model/Params/ParameterDescriptors.h"
#include "wrapperlib/src/model/VST3/IMidiLearnConfig.h"
#include "wrapperlib/src/model/VST3/IStateRestoreOwner.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kGenericController = "Generic MIDI Controller";
constexpr int32_t kReservedEnableAccessibility = 20;
constexpr int32_t kDigitalPerformerCode = 14;
constexpr int32_t kTakeOverModeIndex = 13;

// How many identifiers each helper table entry stands for: the keyboard
// notes and colours take one per note, the MPE and program helpers one per
// channel, the mapping helpers one per macro.
uint32_t InternalGroupSize(uint32_t index)
{
    switch (index)
    {
    case 0:
    case 1:
        return 128;
    case 2:
        return 2;
    case 3:
        return 3;
    default:
        return 1;
    }
}

uint32_t ReservedVstGroupSize(uint32_t index)
{
    return index < 4 ? 16 : 1;
}

uint32_t ReservedInternalGroupSize(uint32_t index)
{
    return index < 2 ? 20 : 1;
}

// The host's executable, for the session record of hosts that are not
// told apart.
std::string GetHostExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool IsGenericControllerName(const std::string& name)
{
    return name == "Generic 9 Knobs" || name == "Generic 9 Knobs + 9 Faders" || name == kGenericController;
}

// Takes the message thread's side of slot 0's engine lock, when there is an
// engine host.
class EngineLock
{
public:
    explicit EngineLock(PlugInsManager* engines)
        : mEngines(engines != nullptr && engines->GetSlotCount() > 0 ? engines : nullptr)
    {
        if (mEngines != nullptr)
            mEngines->LockActiveSlot(0);
    }
    ~EngineLock()
    {
        if (mEngines != nullptr)
            mEngines->UnlockActiveSlot(0);
    }
    EngineLock(const EngineLock&) = delete;
    EngineLock& operator=(const EngineLock&) = delete;

private:
    PlugInsManager* mEngines;
};

// The controller for the connected ones and the preferences, selected in
// the controller list; empty without a list. selected is the one the device
// map's load made current.
std::string SelectStartUpMidiController(SlotParameters& parameters, const Preferences& preferences,
                                        const std::vector<std::string>& connected,
                                        const std::string& selected)
{
    const std::optional<uint32_t> listId =
        parameters.GetReservedInternalParamId(InternalParamIds::kMidiController, 0);
    BaseParameter* list = listId ? parameters.GetParameter(*listId) : nullptr;
    if (list == nullptr)
        return {};
    std::string preference;
    preferences.GetGuiString("MidiController", preference);
    const std::string name = ChooseMidiControllerName(connected, preference, selected);
    const std::vector<std::string>& items = list->GetItemList().mNames;
    for (size_t k = 0; k < items.size(); ++k)
    {
        if (items[k] != name)
            continue;
        ParamValue item(items.size() == 1 ? 0.0f
                                          : static_cast<float>(k) / static_cast<float>(items.size() - 1));
        parameters.SetParamValueFromSource(ParamSource::kController, *listId, item);
        break;
    }
    return name;
}

// The session's record: the product, the wrapper, the host and the
// controller.
void RecordSession(PresetManager& presets, uint32_t hostCode, const std::string& wrapper,
                   const std::string& controllerName)
{
    std::string hostName;
    if (hostCode > 0 && hostCode < kHostApplicationCount)
    {
        hostName = std::string(HostApplicationNames[hostCode]);
    }
    else
    {
        const std::string executable = GetHostExecutablePath();
        hostName = executable.substr(executable.rfind('/') + 1);
    }
    nlohmann::json session = {{"AppName", "Morv V"}, {"Version_Id", "1.7.4.6366"},   {"wrapper", wrapper},
                              {"host", hostName},    {"controller", controllerName}, {"rev", 2}};
    presets.GetStatistics().Merge({{"session_data", session}});
}

} // namespace

std::string ChooseMidiControllerName(const std::vector<std::string>& connected, const std::string& preference,
                                     const std::string& selected)
{
    if (connected.empty())
        return IsGenericControllerName(preference) ? preference : kGenericController;
    if (connected.size() == 1)
        return connected.front();
    return !preference.empty() ? selected : connected.front();
}

void StateRestore::StartUpAfterInitProcessing()
{
    const int32_t instrument = mLinks.parameters.GetSlots(false)[0].mInstrumentId;

    // Default preset, or the engines of the slots as they are.
    if (!mLinks.hostState.GetDefaultPreset().id.name.empty() &&
        !mLinks.hostState.GetDefaultPreset().id.pack.empty())
    {
        mLinks.hostState.SetDefaultPresetApplied(
            setStateFromPresetData(mLinks.hostState.GetDefaultPreset(), /*applyModified=*/true) != 0);
        // The host reads values once initialisation ends; one attaching its
        // handler later is told them then.
        mStartUpSoundUnannounced = mLinks.hostState.IsDefaultPresetApplied();
    }
    {
        // Binding sends the engine the values the controller holds now, the
        // default preset's included: before initialisation ends no value
        // reaches it otherwise.
        mLinks.hostState.SetInitialising(true);
        const EngineLock lock(mLinks.subsystems.GetPlugInsManager());
        mLinks.instruments.SelectSlotEngine(mLinks.parameters.GetSlotData(0));
        mLinks.hostState.SetInitialising(false);
    }
    {
        const EngineLock lock(mLinks.subsystems.GetPlugInsManager());
        mLinks.instruments.LoadPreferenceParams(0);
    }

    // The controller hears its own helper parameters of slot 0.
    const SlotData slot0 = mLinks.parameters.GetSlotData(0);
    auto listen = [&](int32_t base, uint32_t count)
    {
        if (base == InternalParamIds::kAbsent)
            return;
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t id = static_cast<uint32_t>(base) + k;
            if (count > 1 && mLinks.parameters.FindParamEntry(id, slot0) == nullptr)
                continue;
            // Refused when this controller already listens to the id.
            mLinks.parameters.GetListenerRegistry().AddListener(id, &mLinks.owner.GetHelperReactions());
        }
    };
    const InternalParamIds::SlotTables& tables = mLinks.parameters.GetInternalIds(false).GetSlotTables(0);
    for (uint32_t k = 0; k < InternalParamIds::kInternalCount; ++k)
        listen(tables.mInternal[k], InternalGroupSize(k));
    for (uint32_t k = 0; k < InternalParamIds::kReservedVstCount; ++k)
        listen(tables.mReservedVst[k], ReservedVstGroupSize(k));
    for (uint32_t k = 0; k < InternalParamIds::kReservedInternalCount; ++k)
        listen(tables.mReservedInternal[k], ReservedInternalGroupSize(k));

    if (const std::optional<uint32_t> panic =
            ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), "Panic"))
        mLinks.owner.SetPanicParamId(static_cast<int32_t>(MakeParamId(0, *panic)));

    const HostApplicationKind application = DetectHostApplication();
    mLinks.owner.SetHostApplication(application);
    const uint32_t hostCode = ToCode(application);

    // The MIDI preference file names the controllers the product knows; the
    // device map's load found which of them are plugged in.
    const OutputMidiManager* output = mLinks.hardware.FindOutputMidiManager();
    const std::string controllerName =
        mLinks.status.GetResources().mMidiPrefsPath.empty()
            ? std::string()
            : SelectStartUpMidiController(
                  mLinks.parameters, mLinks.parameters.GetSlots(false)[0].mPreferences,
                  mLinks.instruments.GetConnectedControllerNames(),
                  output != nullptr ? output->GetCurrentControllerName() : std::string());
    // A connected controller other than the one the map's load made current
    // gets its port; the learned assignments below bind to it.
    if (output != nullptr && !controllerName.empty() &&
        controllerName != output->GetCurrentControllerName() &&
        output->FindController(controllerName).name == controllerName)
        mLinks.hardware.TryOpenMidiPort(controllerName);

    LoadMidiLearnFiles(controllerName);
    if (auto* manager =
            dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(&mLinks.learn.GetMidiConfigManager());
        manager != nullptr && mLinks.hardware.FindOutputMidiManager() != nullptr)
    {
        // Learned RPNs go back to their controller; the controls follow the
        // loaded configuration.
        OutputMidiManager& midiOutput = *mLinks.hardware.FindOutputMidiManager();
        midiOutput.AddRpnFeedbackActions(*manager);
        // Their parameters are heard as the map's are; the bound controls'
        // parameters join them after.
        midiOutput.RegisterParamListeners(mLinks.parameters.GetListenerRegistry());
        midiOutput.BindAssignedParams(*manager, -1);
    }

    if (mLinks.subsystems.GetPresetManager() != nullptr)
        mLinks.subsystems.GetPresetManager()->SetHardwareFilterDisplayItem(0);
    mLinks.hardware.CreateOutputHWManager();

    mLinks.owner.MarkStarted();

    if (mLinks.subsystems.GetPresetManager() != nullptr)
    {
        // Told as a change of the whole preset, which stays unmodified.
        mLinks.subsystems.GetPresetManager()->DeliverMessage(
            PresetManager::kPresetModifiedMessage,
            mLinks.subsystems.GetPresetManager()->GetCurrentPreset().id, 0, -1);
    }

    for (uint32_t n = 1; n <= InternalParamIds::kSlotCount && mLinks.subsystems.GetPresetManager() != nullptr;
         ++n)
        mLinks.instruments.SetSlotActiveParam(n, mLinks.parameters.GetSlots(false)[n - 1].mInstrumentId);

    if (mLinks.subsystems.GetPresetManager() != nullptr)
        RecordSession(*mLinks.subsystems.GetPresetManager(), hostCode, mLinks.status.GetHostName(),
                      controllerName);

    // This host would record the MIDI the plug-in sends as part of the track.
    if (hostCode == kDigitalPerformerCode && mLinks.subsystems.GetProcessDataManager() != nullptr)
        mLinks.subsystems.GetProcessDataManager()->SetMidiOutEnabled(false);

    if (const std::optional<uint32_t> accessibility =
            mLinks.parameters.GetReservedInternalParamId(kReservedEnableAccessibility, 0);
        accessibility && mLinks.parameters.GetParameter(*accessibility) != nullptr)
    {
        RegularFileStream file(mLinks.owner.GetAccessibilityStatePath());
        if (file.is_open())
        {
            // The flag is one byte: a file of any size costs a few bytes read.
            char head[2] = {};
            file.read(head, sizeof(head));
            const std::streamsize count = file.gcount();
            const bool on = count >= 1 && head[0] == '1' && (count == 1 || head[1] == '\n');
            ControllerAccessibility::SetAccessibilityEnabled(on);
            ParamValue value(on ? 1.0f : 0.0f);
            mLinks.parameters.SetParamValueFromSource(ParamSource::kController, *accessibility, value);
        }
        else
        {
            const ParamValue& value = mLinks.parameters.GetParameter(*accessibility)->GetValue();
            mLinks.owner.WriteAccessibilityFlag(value.IsFloat() && value.GetFloat() > 0.5f);
        }
    }

    SendInstallStatistics(mLinks.subsystems.GetPresetManager());
}

bool StateRestore::InitDefaultPreset(const std::string& bank)
{
    DefaultPresetSources sources;
    PresetManager* presets = mLinks.subsystems.GetPresetManager();
    sources.presetsRoot =
        presets != nullptr ? presets->GetPresetsRootFolder() : GetFactoryPresetsRootFolder();
    sources.defaultPresetFile = HostState::GetDefaultPresetFilePath();
    // The factory bank ships read-only with the bundle.
    sources.bundledPresetsRoot = ResourcePaths::GetBundledPresetsFolder();
    return WrapperLib::InitDefaultPreset(bank, sources, mLinks.hostState.GetDefaultPreset());
}

void StateRestore::LoadMidiLearnFiles(const std::string& controllerName)
{
    IMidiLearnConfig& midiLearn = mLinks.learn;
    midiLearn.LoadMidiLearnFiles(controllerName, mLinks.parameters.GetSlots(false)[0].mInstrumentId,
                                 mLinks.status.GetResources().mMidiPrefsPath);
    JuceBrenvikLib::MidiConfigManager& manager = midiLearn.GetMidiConfigManager();
    // The pick-up mode the setting shows holds from the start, not only once
    // the setting changes.
    if (const std::optional<uint32_t> mode =
            mLinks.parameters.GetReservedInternalParamId(kTakeOverModeIndex, 0))
    {
        const int32_t index =
            mLinks.parameters.GetItemIndex(*mode, mLinks.parameters.GetParamFloatValue(*mode));
        if (index <= JuceBrenvikLib::kTakeoverScale)
            manager.SetGlobalTakeover(index);
    }
}

} // namespace Brenvik::WrapperLib
