#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "jucebrenviklib/src/Midi/IMidiAssignmentManager.h"
#include "jucebrenviklib/src/Midi/MidiConfigManager.h"
#include "wrapperlib/src/BrenvikProcessor/PlugInsManager.h"
#include "wrapperlib/src/BrenvikProcessor/ProcessDataManager.h"
#include "wrapperlib/src/Midi/OutputHWManager.h"
#include "wrapperlib/src/Midi/OutputMidiManager.h"
#include "wrapperlib/src/Params/HostApplication.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Remote/SendInstallStatistics.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/MidiControllerChoice.h"
#include "wrapperlib/src/VST3/ParamModifierDefaultPreset.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/StateRestore.h"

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

// The controller the preferences name, selected in the controller list;
// empty without a list.
std::string SelectStartUpMidiController(BaseController& controller, const Preferences& preferences)
{
    const std::vector<std::string> connected;
    const std::optional<uint32_t> listId =
        controller.GetParameters().GetReservedInternalParamId(InternalParamIds::kMidiController, 0);
    BaseParameter* list = listId ? controller.GetParameters().GetParameter(*listId) : nullptr;
    if (list == nullptr)
        return {};
    std::string preference;
    preferences.GetGuiString("MidiController", preference);
    const std::string name = ChooseMidiControllerName(connected, preference, {});
    const std::vector<std::string>& items = list->GetItemList().mNames;
    for (size_t k = 0; k < items.size(); ++k)
    {
        if (items[k] != name)
            continue;
        ParamValue item(items.size() == 1 ? 0.0f
                                          : static_cast<float>(k) / static_cast<float>(items.size() - 1));
        controller.GetParameters().SetParamValueFromSource(ParamSource::kController, *listId, item);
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
    presets.MergeUsageData({{"session_data", session}});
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
    const int32_t instrument = mController.mSlots[0].mInstrumentId;

    // Default preset, or the engines of the slots as they are.
    if (!mController.mHostState.GetDefaultPreset().id.name.empty() &&
        !mController.mHostState.GetDefaultPreset().id.pack.empty())
    {
        mController.mHostState.SetDefaultPresetApplied(
            setStateFromPresetData(mController.mHostState.GetDefaultPreset(), true) != 0);
        // The host reads values once initialisation ends; one attaching its
        // handler later is told them then.
        mStartUpSoundUnannounced = mController.mHostState.IsDefaultPresetApplied();
    }
    {
        // Binding sends the engine the values the controller holds now, the
        // default preset's included: before initialisation ends no value
        // reaches it otherwise.
        mController.GetHostState().SetInitialising(true);
        const EngineLock lock(mController.mPlugInsManager.get());
        mController.mInstruments.SelectSlotEngine(mController.GetParameters().GetSlotData(0));
        mController.GetHostState().SetInitialising(false);
    }
    {
        const EngineLock lock(mController.mPlugInsManager.get());
        mController.mInstruments.LoadPreferenceParams(0);
    }

    // The controller hears its own helper parameters of slot 0.
    const SlotData slot0 = mController.GetParameters().GetSlotData(0);
    auto listen = [&](int32_t base, uint32_t count)
    {
        if (base == InternalParamIds::kAbsent)
            return;
        for (uint32_t k = 0; k < count; ++k)
        {
            const uint32_t id = static_cast<uint32_t>(base) + k;
            if (count > 1 && mController.mParameters.FindParamEntry(id, slot0) == nullptr)
                continue;
            // Refused when this controller already listens to the id.
            mController.mListenerRegistry->AddListener(id, &mController.mReactions);
        }
    };
    const InternalParamIds::SlotTables& tables = mController.mInternalIds.GetSlotTables(0);
    for (uint32_t k = 0; k < InternalParamIds::kInternalCount; ++k)
        listen(tables.mInternal[k], InternalGroupSize(k));
    for (uint32_t k = 0; k < InternalParamIds::kReservedVstCount; ++k)
        listen(tables.mReservedVst[k], ReservedVstGroupSize(k));
    for (uint32_t k = 0; k < InternalParamIds::kReservedInternalCount; ++k)
        listen(tables.mReservedInternal[k], ReservedInternalGroupSize(k));

    if (const std::optional<uint32_t> panic =
            ParameterDescriptors::FindParamIdByName(static_cast<uint32_t>(instrument), "Panic"))
        mController.mPanicParamId = static_cast<int32_t>(MakeParamId(0, *panic));

    mController.mHostApplication = DetectHostApplication();
    mController.mHostKind = HostFamilyOf(mController.mHostApplication);
    const uint32_t hostCode = ToCode(mController.mHostApplication);

    // The MIDI preference file names the controllers the product knows; no
    // MIDI output port is opened here, so no device counts as connected.
    const std::string controllerName =
        mController.mResources.mMidiPrefsPath.empty()
            ? std::string()
            : SelectStartUpMidiController(mController, mController.mSlots[0].mPreferences);

    LoadMidiLearnFiles(controllerName);
    if (auto* manager = dynamic_cast<JuceBrenvikLib::IMidiAssignmentManager*>(
            &mController.mMidiLearn.GetMidiConfigManager());
        manager != nullptr && mController.mHardwareControls.FindOutputMidiManager() != nullptr)
    {
        // Learned RPNs go back to their controller; the controls follow the
        // loaded configuration.
        mController.mHardwareControls.FindOutputMidiManager()->AddRpnFeedbackActions(*manager);
        mController.mHardwareControls.FindOutputMidiManager()->BindAssignedParams(*manager, -1);
    }

    if (mController.mPresetManager != nullptr)
        mController.mPresetManager->SetHardwareFilterDisplayItem(0);
    mController.mHardwareControls.CreateOutputHWManager();

    mController.mInitialised = true;
    mController.mTerminating.exchange(false, std::memory_order_acq_rel);

    if (mController.mPresetManager != nullptr)
    {
        // Told as a change of the whole preset, which stays unmodified.
        mController.mPresetManager->DeliverMessage(PresetManager::kPresetModifiedMessage,
                                                   mController.mPresetManager->GetCurrentPreset().id, 0, -1);
    }

    for (uint32_t n = 1; n <= InternalParamIds::kSlotCount && mController.mPresetManager != nullptr; ++n)
        mController.mInstruments.SetSlotActiveParam(n, mController.mSlots[n - 1].mInstrumentId);

    if (mController.mPresetManager != nullptr)
        RecordSession(*mController.mPresetManager, hostCode, mController.mHostName, controllerName);

    // This host would record the MIDI the plug-in sends as part of the track.
    if (hostCode == kDigitalPerformerCode && mController.mProcessDataManager != nullptr)
        mController.mProcessDataManager->SetMidiOutEnabled(false);

    if (const std::optional<uint32_t> accessibility =
            mController.GetParameters().GetReservedInternalParamId(kReservedEnableAccessibility, 0);
        accessibility && mController.GetParameters().GetParameter(*accessibility) != nullptr)
    {
        std::ifstream file(mController.mAccessibility.GetAccessibilityStatePath());
        if (file.is_open())
        {
            std::string line;
            std::getline(file, line);
            const bool on = line == "1";
            ControllerAccessibility::SetAccessibilityEnabled(on);
            ParamValue value(on ? 1.0f : 0.0f);
            mController.GetParameters().SetParamValueFromSource(ParamSource::kController, *accessibility,
                                                                value);
        }
        else
        {
            const ParamValue& value = mController.GetParameters().GetParameter(*accessibility)->GetValue();
            mController.mAccessibility.WriteFlagFile(value.IsFloat() && value.GetFloat() > 0.5f);
        }
    }

    SendInstallStatistics(mController.mPresetManager.get());
}

bool StateRestore::InitDefaultPreset(const std::string& bank)
{
    DefaultPresetSources sources;
    PresetManager* presets = mController.GetPresetManager();
    sources.presetsRoot =
        presets != nullptr ? presets->GetPresetsRootFolder() : GetFactoryPresetsRootFolder();
    sources.defaultPresetFile = HostState::GetDefaultPresetFilePath();
    // The factory bank ships read-only with the bundle.
    sources.bundledPresetsRoot = ResourcePaths::GetBundledPresetsFolder();
    return WrapperLib::InitDefaultPreset(bank, sources, mController.mHostState.GetDefaultPreset());
}

void StateRestore::LoadMidiLearnFiles(const std::string& controllerName)
{
    MidiLearn& midiLearn = mController.GetMidiLearn();
    midiLearn.LoadMidiLearnFiles(controllerName, mController.mSlots[0].mInstrumentId,
                                 mController.mResources.mMidiPrefsPath);
    JuceBrenvikLib::MidiConfigManager& manager = midiLearn.GetMidiConfigManager();
    // The pick-up mode the setting shows holds from the start, not only once
    // the setting changes.
    if (const std::optional<uint32_t> mode =
            mController.GetParameters().GetReservedInternalParamId(kTakeOverModeIndex, 0))
    {
        const int32_t index = mController.GetParameters().GetItemIndex(
            *mode, mController.GetParameters().GetParamFloatValue(*mode));
        if (index <= JuceBrenvikLib::kTakeoverScale)
            manager.SetGlobalTakeover(index);
    }
}

} // namespace Brenvik::WrapperLib
