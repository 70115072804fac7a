#include "wrapperlib/src/core/VST3/Presets/UserPresetCalls.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "jucebrenviklib/src/model/Preset/IPresetManager.h"
#include "jucebrenviklib/src/model/Preset/PresetFile.h"
#include "jucebrenviklib/src/model/basics/InstrumentTable.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/Parameters/IParametersModifier.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr int32_t kUserPresetInstrument = static_cast<int32_t>(ControllerDescriptors::kProductInstrumentId);

Steinberg::tresult Answer(const std::optional<std::string>& done, const std::string& text, char* message,
                          Steinberg::int32 messageSize)
{
    if (message != nullptr && messageSize > 0)
    {
        const size_t length = std::min(text.size(), static_cast<size_t>(messageSize - 1));
        std::memcpy(message, text.data(), length);
        message[length] = '\0';
    }
    return done ? Steinberg::kResultOk : Steinberg::kResultFalse;
}

// Runs a step that may throw (a missing wrapper, a file-system error); its
// message becomes the reason.
template <typename Step> bool Attempt(std::string& message, Step step)
{
    try
    {
        return step();
    }
    catch (const std::exception& error)
    {
        message = error.what();
        return false;
    }
}

// The controller's manager, or none with the reason.
PresetManager* ManagerOf(PresetManager* manager, std::string& message)
{
    if (manager == nullptr)
        message = "The plug-in is not initialised";
    return manager;
}

// A host call's work on the message thread; a thread that stopped (or work
// that throws) becomes the reason instead of leaving into the host.
template <typename Work> std::optional<std::string> OnMessageThread(std::string& message, Work work)
{
    try
    {
        return MessageThread::RunForHostCall(work);
    }
    catch (const std::exception& error)
    {
        message = error.what();
        return std::nullopt;
    }
}

// A host call that names a bank and a preset (without both, or without a
// preset manager, there is nothing to do): work(presets, message) on the
// message thread, answered into message.
template <typename Work>
Steinberg::tresult AnswerNamed(PresetManager* owned, const char* bank, const char* name, char* message,
                               Steinberg::int32 messageSize, Work work)
{
    std::string text;
    const auto named = [&]() -> std::optional<std::string>
    {
        PresetManager* presets = bank != nullptr && name != nullptr ? ManagerOf(owned, text) : nullptr;
        return presets != nullptr ? work(*presets, text) : std::nullopt;
    };
    return Answer(OnMessageThread(text, named), text, message, messageSize);
}

// The current sound saved as the user preset name of bank, through the
// preset manager; the file written, or none with why in message.
std::optional<std::string> SaveCurrentSoundAsUserPreset(PresetManager& presets, const std::string& bank,
                                                        const std::string& name, std::string& message)
{
    JuceBrenvikLib::PresetData preset;
    preset.id = JuceBrenvikLib::MakeUserPresetId(presets.GetCurrentPreset().id, bank, name,
                                                 presets.IsSoundDesignMode());
    const JuceBrenvikLib::ReservedNameCheck check = JuceBrenvikLib::CheckReservedBankName(presets, preset.id);
    if (!check.accepted)
    {
        message = check.title + ": " + check.message;
        return std::nullopt;
    }
    if (presets.GetUserPresetsFolder().empty())
    {
        message = "There is no user folder to save presets in";
        return std::nullopt;
    }
    if (const std::string why = presets.WhySaveFails(preset.id); !why.empty())
    {
        message = "The preset cannot be saved: " + why;
        return std::nullopt;
    }
    const bool saved = Attempt(message,
                               [&]
                               {
                                   message = "The preset could not be written (see the log)";
                                   return presets.SavePreset(preset, 0, true);
                               });
    if (!saved)
        return std::nullopt;
    message = presets.GetCurrentPresetPath();
    return message;
}

// The user preset name of bank read and applied as one undoable load; the
// file read, or none with why in message.
std::optional<std::string> LoadUserPreset(PresetManager& presets, const std::string& bank,
                                          const std::string& name, std::string& message)
{
    JuceBrenvikLib::PresetDataId id;
    id.name = name;
    id.pack = bank;
    if (!JuceBrenvikLib::HasSafePresetPath(id))
    {
        message = "Not a preset and bank name: \"" + bank + "\" / \"" + name + "\"";
        return std::nullopt;
    }
    const std::string root = JuceBrenvikLib::JoinPresetPath(
        presets.GetUserPresetsFolder(), JuceBrenvikLib::GetInstrumentName(kUserPresetInstrument, true));
    const std::string path = JuceBrenvikLib::GetPresetFilePath(id, root, false);
    JuceBrenvikLib::PresetData preset;
    if (!JuceBrenvikLib::PresetData::ReadPresetFile(path, preset,
                                                    JuceBrenvikLib::PresetData::kReadForManager))
    {
        message = "Cannot read the user preset " + path;
        return std::nullopt;
    }
    const bool loaded =
        Attempt(message,
                [&]
                {
                    if (!JuceBrenvikLib::IsPresetVersionSupported(presets, preset, kUserPresetInstrument))
                    {
                        message = "The preset was saved by a newer version: " + path;
                        return false;
                    }
                    message = "The preset could not be applied: " + path;
                    return presets.LoadPreset(preset, PresetManager::LoadOptions{}, 0) != 0;
                });
    if (!loaded)
        return std::nullopt;
    message = path;
    return path;
}

} // namespace

Steinberg::tresult SaveUserPresetCall(PresetManager* presets, const char* bank, const char* name,
                                      char* message, Steinberg::int32 messageSize)
{
    return AnswerNamed(presets, bank, name, message, messageSize,
                       [&](PresetManager& manager, std::string& text)
                       { return SaveCurrentSoundAsUserPreset(manager, bank, name, text); });
}

Steinberg::tresult LoadUserPresetCall(PresetManager* presets, const char* bank, const char* name,
                                      char* message, Steinberg::int32 messageSize)
{
    return AnswerNamed(presets, bank, name, message, messageSize,
                       [&](PresetManager& manager, std::string& text)
                       { return LoadUserPreset(manager, bank, name, text); });
}

} // namespace Brenvik::WrapperLib
