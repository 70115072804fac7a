#include <filesystem>
#include <string>

#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/ParameterDescriptors.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/VST3/BaseController.h"

// The controller's MIDI-learn files: loaded at start, written when learning
// changes the current configuration, and the configuration the state holds.
namespace Brenvik::WrapperLib
{

namespace
{
constexpr int32_t kTakeOverModeIndex = 13;
} // namespace

void BaseController::LoadMidiLearnFiles(const std::string& controllerName)
{
    JuceBrenvikLib::MidiConfigManager& manager = GetMidiConfigManager();
    Resources& resources = *CSingleton<Resources>::GetInstance();
    // The user's copies live with the product's configuration: the bundle
    // may be read-only.
    const std::string userFolder = Preferences::GetUserFolder(resources.GetProductName());
    const std::filesystem::path temporary =
        std::filesystem::path(!userFolder.empty() ? userFolder
                                                  : GetParentFolder(resources.GetResourcesFolder())) /
        "tmp";
    const std::string factory =
        (std::filesystem::path(resources.GetResourcesFolder()) / "plugin.prefmidi.xml").string();
    const std::string controllers = (temporary / "controllers.prefmidi.xml").string();
    manager.SetMidiConfigFiles(factory, (temporary / "plugin.prefmidi.xml").string(), controllers);

    manager.LoadAllMIDIConfigs(true);
    manager.SetCurrentOverridesFallback(true);
    const auto instrument = static_cast<uint32_t>(mSlots[0].mInstrumentId);
    const JuceBrenvikLib::ParamIdLookup lookup = [instrument](const std::string& name)
    {
        const std::optional<uint32_t> id = ParameterDescriptors::FindParamIdByName(instrument, name);
        return id ? static_cast<int32_t>(MakeParamId(0, *id)) : -1;
    };
    if (!mMidiPrefsPath.empty())
        manager.LoadFallbackMIDIConfigs(mMidiPrefsPath, lookup, false);
    std::error_code ignored;
    if (std::filesystem::exists(controllers, ignored))
        manager.LoadFallbackMIDIConfigs(controllers, lookup, true);
    mMidiLearnControllerName = controllerName;
    manager.SelectConfigForController(controllerName);

    // The pick-up mode the setting shows holds from the start, not only once
    // the setting changes.
    if (const std::optional<uint32_t> mode = GetReservedInternalParamId(kTakeOverModeIndex, 0))
    {
        const int32_t index = GetItemIndex(*mode, GetParamFloatValue(*mode));
        if (index <= JuceBrenvikLib::kTakeoverScale)
            manager.SetGlobalTakeover(index);
    }
}

void BaseController::StoreMidiLearnChanges()
{
    JuceBrenvikLib::MidiConfigManager& manager = GetMidiConfigManager();
    manager.StoreCurrentConfig(false);
    // The controller's family and the user file both remember the learned
    // configuration, so the next start selects it again.
    const JuceBrenvikLib::MidiAssignmentConfig& current = manager.GetCurrentMidiConfig(false);
    if (!current.IsFactory())
        manager.SetRememberedMidiConfigName(
            JuceBrenvikLib::MidiConfigManager::GetMidiControllerFamily(mMidiLearnControllerName),
            manager.GetCurrentMidiConfigName());
    if (manager.GetUserMidiConfigFile().empty())
        return;
    if (!manager.SaveAllMIDIConfigs())
        BRENVIK_LOG("midi", kLogError, "MIDI-learn changes not saved to ", manager.GetUserMidiConfigFile());
}

void BaseController::RestoreStateMidiConfig(const std::string& text)
{
    BRENVIK_LOG("state", kLogInfo, "MIDI configuration saved in state ", text.size(), " bytes");
    // A state of an older version holds only the configuration's name.
    if (text.find('<') == std::string::npos)
    {
        if (GetMidiConfigManager().HasMidiConfig({text, false}))
        {
            GetMidiConfigManager().SetCurrentMidiConfigName({text, false});
            GetMidiConfigManager().NotifyMidiConfigChanged();
        }
        return;
    }
    if (!GetMidiConfigManager().SetCurrentMIDIConfigFromXml(text))
        BRENVIK_LOG("state", kLogError, "MIDI configuration of the state not read; the current one stays");
}

} // namespace Brenvik::WrapperLib
