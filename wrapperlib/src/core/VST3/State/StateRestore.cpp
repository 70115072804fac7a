/*
 * Saves the current preset with its surroundings as the host's project state, and applies such a
 * state again. GetState collects the preset, adds view, playlist, slot and MIDI data under
 * reserved names and writes the record. SetState reads a stream into the restored state held by
 * HostState, merges the part SetComponentState left there and applies the result. Applying runs in
 * a fixed order: the preset with its reserved entries taken out, the saved controller name, the
 * MIDI configuration, and last the mappings. Work for the host goes through the message thread.
 */
#include "wrapperlib/src/core/VST3/State/StateRestore.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "basictools/stlutils/utils.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/IControllerStatus.h"
#include "wrapperlib/src/core/VST3/IControllerSubsystems.h"
#include "wrapperlib/src/core/VST3/Parameters/SlotParameters.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/State/HostState.h"
#include "wrapperlib/src/model/Params/HostApplication.h"
#include "wrapperlib/src/model/Params/ParamIds.h"
#include "wrapperlib/src/model/VST3/IMidiLearnConfig.h"
#include "wrapperlib/src/model/VST3/IStateRestoreOwner.h"

namespace Brenvik::WrapperLib
{

namespace
{

using JuceBrenvikLib::PresetData;
using Steinberg::IBStream;

// These names are part of the saved format: a renamed key no longer finds its entry in existing
// projects. The playlist key is also the beginning of the song key, which does no harm because
// both are looked up whole.
constexpr const char* kModifiedKey = "__STATE__RESERVED__MODIFIED";
constexpr const char* kLikedKey = "__STATE__RESERVED__LIKED";
constexpr const char* kPlaylistKey = "__STATE__RESERVED__PL";
constexpr const char* kSongKey = "__STATE__RESERVED__PL__UUID";
constexpr const char* kStageViewKey = "__STATE__RESERVED__STAGE_VIEW";
constexpr const char* kMidiConfigKey = "__STATE__RESERVED__MIDICONFIG";
// Slot 0's kept texts (export folder, skin) travel with the project under
// this prefix and the text's own name.
constexpr std::string_view kSlotTextPrefix = "__STATE__RESERVED__SLOT_TEXT__";
// Its kept values (the tutorials' flags) among the state's values.
constexpr std::string_view kSlotValuePrefix = "__STATE__RESERVED__SLOT_VALUE__";
constexpr const char* kStateName = "STATE";

// Hands each entry named with the prefix to take (without it) and removes it,
// so a preset saved afterwards does not carry it.
template <typename Map, typename Take> void TakePrefixed(Map& entries, std::string_view prefix, Take take)
{
    for (auto entry = entries.begin(); entry != entries.end();)
    {
        // The name has to be longer than the prefix, so an entry named exactly like the prefix
        // stays in the map instead of being handed on with an empty name.
        if (entry->first.size() > prefix.size() && entry->first.starts_with(prefix))
        {
            // The entry is handed over before the erase, which ends the life of its key and value;
            // erase then returns the next position, so the loop must not advance by itself here.
            take(entry->first.substr(prefix.size()), entry->second);
            entry = entries.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
}

constexpr int32_t kReservedMidiControllerName = 8;

// Moves one text out of the preset. When the key is absent, value keeps what it held, so callers
// that ignore the answer start with an empty string.
bool TakeText(PresetData& preset, const char* key, std::string& value)
{
    const auto entry = preset.paramTexts.find(key);
    if (entry == preset.paramTexts.end())
        return false;
    value = entry->second;
    preset.paramTexts.erase(entry);
    return true;
}

// Every " dd " with digits 1 to 9 becomes one blank, scanning on after each
// replacement: saved names may carry the keyboard's size.
std::string RemoveSizeNumbers(const std::string& text)
{
    auto digit = [](char c) { return c >= '1' && c <= '9'; };
    std::string result;
    for (size_t k = 0; k < text.size();)
    {
        // A blank is needed on both sides: "Dorvel 49 mk3" becomes "Dorvel mk3", but "Dorvel 49"
        // keeps its number. The closing blank is consumed too, so "A 25 49 B" becomes "A 49 B". A
        // number with a zero in it is left alone.
        if (text[k] == ' ' && k + 3 < text.size() && digit(text[k + 1]) && digit(text[k + 2]) &&
            text[k + 3] == ' ')
        {
            result += ' ';
            k += 4;
            continue;
        }
        result += text[k++];
    }
    return result;
}

// Older builds saved the controller's size or generation in its name.
std::string NormaliseSavedControllerName(const std::string& name)
{
    // Names are compared whole and with their case, and no name stands in two rows, so the order
    // of rows is free. "Dorvel 61" gives "Dorvel", while a name in no row comes back unchanged.
    static const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
        {{"Dorvel 3", "Dorvel mk3"}, "Dorvel mk3"},
        {{"Dorvel 25", "Dorvel 49", "Dorvel 61", "Dorvel 88"}, "Dorvel"},
        {{"Sabrel mkII", "Sabrel MKII"}, "Sabrel mkII"},
        {{"Dorvel mkII 88"}, "Dorvel mkII"},
        {{"Sabrel"}, "Sabrel"},
        {{"Sabrel 3"}, "Sabrel 3"},
    };
    for (const auto& [names, result] : table)
    {
        if (std::find(names.begin(), names.end(), name) != names.end())
            return result;
    }
    return name;
}

// Clears the preset-loading flag however the application ends: a flag left
// set would refuse every later host write.
class PresetLoadingScope
{
public:
    explicit PresetLoadingScope(HostState& state) : mState(state) { mState.ExchangePresetLoading(true); }
    // The flag goes to false, not back to its earlier value, so two of these scopes must not nest:
    // the inner one would clear the flag while the outer is still loading.
    ~PresetLoadingScope() { mState.ExchangePresetLoading(false); }
    PresetLoadingScope(const PresetLoadingScope&) = delete;
    PresetLoadingScope& operator=(const PresetLoadingScope&) = delete;

private:
    HostState& mState;
};

// Runs a host call's work on the message thread; what it throws is logged
// and answers kResultFalse, so that nothing reaches the host.
template <typename Work> Steinberg::tresult RunHostCallGuarded(int32_t line, Work&& work)
{
    // The work writes its answer into this local by reference, so RunForHostCall must be finished
    // with it when it returns. Work that does not run leaves the failure in place.
    Steinberg::tresult result = Steinberg::kResultFalse;
    try
    {
        MessageThread::RunForHostCall([&] { result = work(); });
    }
    catch (const std::exception& error)
    {
        LogStateFailure(line, error.what());
        result = Steinberg::kResultFalse;
    }
    catch (...)
    {
        // Catches what does not derive from std::exception. The line comes from the caller, so the
        // log points at the host call and not at this helper.
        LogStateFailure(line, "unknown exception");
        result = Steinberg::kResultFalse;
    }
    return result;
}

} // namespace

Steinberg::tresult StateRestore::GetState(IBStream* stream)
{
    TraceScopeIn("state", kControllerSourceName, __LINE__, "getState");
    if (stream == nullptr)
        return Steinberg::kInvalidArgument;
    if (!mLinks.owner.CanGetState())
    {
        BRENVIK_LOG("state", kLogNotice, "getState refused during the store preview");
        return Steinberg::kResultFalse;
    }
    // Inside the guarded work a throw is the way to give up: a missing preset manager or browser
    // ends as a logged failure and kResultFalse.
    return RunHostCallGuarded(
        __LINE__,
        [&]
        {
            if (mLinks.subsystems.GetPresetManager() == nullptr)
                throw std::runtime_error(kNoBrowserMessage);
            PresetManager& presets = *mLinks.subsystems.GetPresetManager();
            PresetCapture& capture = presets.GetCapture();
            // The category has to be chosen before Collect, which is given the selection read back
            // from the capture.
            capture.SetCategorySelection(PresetCapture::kStateCategory);
            PresetData state = capture.Collect(presets.GetCurrentPreset(), capture.GetCategorySelection());
            const PresetData& current = presets.GetCurrentPreset();
            state.id = current.id;
            // One missing half replaces both: a preset named "Bass" without a pack is saved as
            // "STATE" in pack "STATE", so name and pack are never mixed from two sources.
            if (state.id.name.empty() || state.id.pack.empty())
            {
                state.id.name = kStateName;
                state.id.pack = kStateName;
            }
            state.children = current.children;
            state.childrenParts = current.childrenParts;
            // Written in the form a restore reads it in, so that a restored
            // state saved again is the same record.
            state.id.ApplyTypeUpdates();
            for (JuceBrenvikLib::PresetDataId& child : state.children)
                child.ApplyTypeUpdates();
            // Written for both cases. On restore only "1" marks the preset as modified; "0" has
            // the same effect there as no entry.
            state.paramTexts[kModifiedKey] = presets.IsCurrentPresetModified() ? "1" : "0";

            JuceBrenvikLib::PresetBrowserController* browser = presets.GetBrowserController();
            if (browser == nullptr)
                throw std::runtime_error(kNoBrowserMessage);
            // Both conditions are needed: a favourite opened from another view is saved without
            // the key, and so does not bring up the liked view on restore.
            if (browser->ViewState().GetViewMode() ==
                    JuceBrenvikLib::PresetBrowserViewState::kLikedPresetsView &&
                state.id.isFavorite)
                state.paramTexts[kLikedKey] = "1";
            if (JuceBrenvikLib::IPlaylistController* playlists = browser->GetPlaylistController())
            {
                const std::string song = playlists->GetCurrentSongId();
                // Playlist name and song id are written together or not at all; without a current
                // song the restore leaves the playlist selection alone.
                if (!song.empty())
                {
                    state.paramTexts[kPlaylistKey] = playlists->GetCurrentPlaylistName();
                    state.paramTexts[kSongKey] = song;
                }
            }
            if (browser->ViewState().IsStageViewShown())
                state.paramTexts[kStageViewKey] = "1";
            // The prefix keeps these names apart from the preset's own entries: a text called
            // "skin" is stored as "__STATE__RESERVED__SLOT_TEXT__skin", and TakePrefixed cuts it
            // back to "skin" on restore.
            for (const auto& [name, text] : presets.GetSlotPreferenceTexts(0))
                state.paramTexts[std::string(kSlotTextPrefix) + name] = text;
            for (const auto& [name, value] : presets.GetSlotPreferenceValues(0))
                state.paramValues[std::string(kSlotValuePrefix) + name] = value;

            bool midiConfigModified = false;
            const std::string midiConfig = GetStateMidiConfig(midiConfigModified);
            // In a host the configuration always travels with the project. The stand-alone saves
            // it only when it was edited; otherwise the key is erased, in case the collected
            // record carries one, and its absence makes the restore reselect the current
            // configuration.
            if (mLinks.status.GetHostName() != kStandaloneHostName || midiConfigModified)
                state.paramTexts[kMidiConfigKey] = midiConfig;
            else
                state.paramTexts.erase(kMidiConfigKey);

            LogStatePreset("getState", state.id.pack, state.id.name);
            HostState::WritePresetDataToStream(stream, state);
            HostState::DumpPresetDataToDebugFile(state, "debug_getStateController.bin");
            return Steinberg::kResultOk;
        });
}

Steinberg::tresult StateRestore::SetState(IBStream* stream)
{
    TraceScopeIn("state", kControllerSourceName, __LINE__, "setState");
    if (stream == nullptr)
    {
        BRENVIK_LOG("state", kLogNotice, "Empty state");
        return Steinberg::kResultOk;
    }
    // Held outside the guarded work, so it is released on the calling thread after the message
    // thread is done, on the failing paths as well.
    const std::shared_ptr<void> deferredRestart = mLinks.owner.HoldHostRestarts();
    return RunHostCallGuarded(__LINE__,
                              [&]
                              {
                                  // One number serves both dumps of this call, so the raw bytes
                                  // and the parsed record can be matched. The raw dump puts the
                                  // stream back where it was, and readState starts from the same
                                  // position.
                                  const int32_t dump = mLinks.hostState.NextDumpNumber();
                                  HostState::DumpStreamToDebugFile(stream, dump);

                                  JuceBrenvikLib::PresetData& restored = mLinks.hostState.GetRestoredState();
                                  const int32_t code = HostState::readState(stream, restored);
                                  // readState changes the record only on success, so after a
                                  // failure this logs the names of the state already held, not
                                  // those of the stream.
                                  LogStatePreset("setState", restored.id.pack, restored.id.name);
                                  if (code != 0)
                                  {
                                      BRENVIK_LOG("state", kLogWarning, "setState error", code);
                                      // Code 2 means there was nothing to read, which the host is
                                      // told is fine; code 1, a stream that could not be read as a
                                      // state, is reported as a failure. In both cases nothing is
                                      // applied.
                                      return code == 2 ? Steinberg::kResultOk : Steinberg::kResultFalse;
                                  }
                                  mLinks.hostState.SetStateRestored(true);
                                  HostState::DumpPresetDataToDebugFile(
                                      restored, "debug_setStateController" + std::to_string(dump) + ".bin");

                                  PresetData& component = mLinks.hostState.GetComponentState();
                                  // readState sets this flag only in a record it has read
                                  // successfully, so it tells whether a component part is waiting.
                                  // Where both hold a value the component wins: 0.2 in the state
                                  // and 0.7 in the part restores 0.7.
                                  if (component.id.readFromHostState)
                                  {
                                      for (const auto& [name, value] : component.paramValues)
                                          restored.paramValues[name] = value;
                                      // Emptying the record also clears its flag, so the part is
                                      // merged once and does not leak into the next state the host
                                      // sets.
                                      component = PresetData{};
                                  }
                                  // The restore-state message's work, run here since setState
                                  // already runs on the message thread.
                                  ApplyRestoredState();
                                  mLinks.owner.OnStateRestored();
                                  return Steinberg::kResultOk;
                              });
}

Steinberg::tresult StateRestore::SetComponentState(IBStream* stream)
{
    // Only this pair of wrapper and host gets its component part read; elsewhere the stream is
    // left untouched and the call succeeds. The part must arrive before SetState to be merged, and
    // a later one waits for the next SetState.
    if (mLinks.status.GetHostName() != kAuWrapperHostName ||
        DetectHostApplication() != HostApplicationKind::kFruityLoops)
        return Steinberg::kResultOk;
    int32_t code = 1;
    MessageThread::RunForHostCall(
        [&] { code = HostState::readState(stream, mLinks.hostState.GetComponentState()); });
    // The reader's code goes back as it is: 0 equals kResultOk and 1 equals kResultFalse.
    return code;
}

std::string StateRestore::GetStateMidiConfig(bool& modified)
{
    modified = mLinks.learn.GetMidiConfigManager().GetCurrentMidiConfig(false).IsModified();
    return mLinks.learn.GetMidiConfigManager().GetCurrentMIDIConfigXml();
}

void StateRestore::AnnounceStartUpSoundOnce() noexcept
{
    if (!mStartUpSoundUnannounced)
        return;
    // Cleared before the announcement, so a call that comes back in from the host meanwhile does
    // nothing, and an announcement that fails is not repeated.
    mStartUpSoundUnannounced = false;
    AnnounceRestoredValues();
}

void StateRestore::AnnounceRestoredValues() noexcept
{
    // Called from destructors: nothing the host throws may leave.
    try
    {
        mLinks.owner.AnnounceValuesChanged();
    }
    catch (...)
    {
        LogStateFailure(__LINE__, "restartComponent failed");
    }
}

void StateRestore::ApplyRestoredState()
{
    // Declared first and so released last: the hold still covers the mapping update at the end.
    const std::shared_ptr<void> applying = mLinks.owner.HoldStateApply();
    {
        // The preset load inside would follow its own part with the
        // mappings; they follow slot 0 once the whole state is in.
        struct SuspendedMappings
        {
            IStateRestoreOwner& owner;
            // The destructor lifts the suspension even when applying throws. In that case the
            // exception also skips the mapping update below, and the mappings are not rebuilt from
            // a half-applied state.
            ~SuspendedMappings() { owner.SuspendMappingSlotUpdates(false); }
        } suspended{mLinks.owner};
        mLinks.owner.SuspendMappingSlotUpdates(true);
        ApplyRestoredStateEntries();
    }
    // Must stay outside the inner block: there the updates are still suspended.
    mLinks.owner.UpdateMappingCurrentSlot();
}

void StateRestore::ApplyRestoredStateEntries()
{
    PresetData& restored = mLinks.hostState.GetRestoredState();
    // Comes first because the controller name below is read from a parameter that this load may
    // have just set.
    setStateFromPresetData(restored, true);

    if (mLinks.status.GetHostName() != kStandaloneHostName)
    {
        std::string name;
        if (const std::optional<uint32_t> id =
                mLinks.parameters.GetReservedInternalParamId(kReservedMidiControllerName, 0))
        {
            // A float value holds no text, so the name stays empty. SetListParamFromText still
            // runs with it and puts the controller parameter back to 0.
            if (const BaseParameter* parameter = mLinks.parameters.GetParameter(*id);
                parameter != nullptr && !parameter->GetValue().IsFloat())
            {
                const ParamValue& value = parameter->GetValue();
                const auto* bytes = reinterpret_cast<const char*>(value.GetData());
                name.assign(bytes, static_cast<size_t>(value.GetDataSize()));
                // The data may be padded with zeros; the text ends at the first one, so "Dorvel"
                // followed by two zero bytes gives "Dorvel".
                name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
            }
        }
        BRENVIK_LOG("state", kLogNotice, "Midi controller saved in state ", name);
        SetListParamFromText(NormaliseSavedControllerName(name));
    }

    // A saved configuration is used in every host. Without one the stand-alone selects its current
    // configuration again, and other hosts keep what they have. The entry is only read here, not
    // taken out of the record.
    const auto midiConfig = restored.paramTexts.find(kMidiConfigKey);
    if (midiConfig != restored.paramTexts.end())
        mLinks.learn.RestoreStateMidiConfig(midiConfig->second);
    else if (mLinks.status.GetHostName() == kStandaloneHostName)
        ReselectCurrentMidiConfig();
}

void StateRestore::ReselectCurrentMidiConfig()
{
    JuceBrenvikLib::MidiConfigManager& configs = mLinks.learn.GetMidiConfigManager();
    const JuceBrenvikLib::MidiAssignmentConfig& current = configs.GetCurrentMidiConfig(false);
    if (configs.GetCurrentMidiConfigName().empty())
        return;
    // Edits not stored yet exist only in the current configuration.
    if (current.IsModified())
    {
        BRENVIK_LOG("state", kLogInfo, "The edited MIDI configuration ", configs.GetCurrentMidiConfigName(),
                    " stays current");
        return;
    }
    // A factory and a user configuration may share the name.
    configs.SetCurrentMidiConfigName({configs.GetCurrentMidiConfigName(), current.IsFactory()});
    // Sent after the selection, so that a listener asking for the current configuration gets the
    // one just set.
    configs.NotifyMidiConfigChanged();
}

// Takes the reserved entries out of the preset and acts on them, then loads what is left. The
// preset is changed by this. Without a preset manager it answers 0, the code for success, and
// leaves the preset untouched.
int32_t StateRestore::setStateFromPresetData(PresetData& preset, bool applyModified)
{
    BRENVIK_SCOPE_TRACE("state", kLogInfo);
    if (mLinks.subsystems.GetPresetManager() == nullptr)
        return 0;
    PresetManager& presets = *mLinks.subsystems.GetPresetManager();
    // ApplyRestoredState already holds this when it calls here, so the hold has to nest. The
    // loading flag below is cleared before this one is released.
    const std::shared_ptr<void> applying = mLinks.owner.HoldStateApply();
    const PresetLoadingScope loading(mLinks.hostState);
    JuceBrenvikLib::PresetBrowserController* browser = presets.GetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(kNoBrowserMessage);

    // Becomes true when the liked view, a playlist or the stage view came from the state; the
    // browser is told once, after all three were looked at.
    bool restoredView = false;
    std::string value;
    // The presence of the key is enough here; its text is not looked at, unlike the stage view's,
    // which is compared with "1".
    if (TakeText(preset, kLikedKey, value))
    {
        browser->ViewState().SetViewMode(JuceBrenvikLib::PresetBrowserViewState::kLikedPresetsView);
        restoredView = true;
    }
    std::string playlist;
    const bool hasPlaylist = TakeText(preset, kPlaylistKey, playlist);
    std::string song;
    // Taken out even when no playlist was saved, so that a lone song id does not stay in the
    // preset.
    TakeText(preset, kSongKey, song);
    if (hasPlaylist)
    {
        JuceBrenvikLib::IPlaylistController* playlists = browser->GetPlaylistController();
        // The playlist may have been deleted, or may not exist for slot 0's instrument. The
        // browser's selection then stays as it is, and the playlist does not count as a restored
        // view.
        if (playlists != nullptr &&
            playlists->PlaylistExists(playlist, mLinks.parameters.GetSlotInstrumentId(0)))
        {
            playlists->SetCurrentPlaylist(playlist);
            // A song that has left the playlist is no reason to drop the playlist: the selection
            // falls back to position 0, 0.
            if (!playlists->SelectSongById(song))
                playlists->SelectSongAt(0, 0, true);
            restoredView = true;
        }
    }
    if (TakeText(preset, kStageViewKey, value))
    {
        browser->ViewState().SetStageView(value == "1");
        restoredView = true;
    }
    // Slot texts and values go to the preferences before the load, so LoadPresetData does not meet
    // them among the preset's own entries.
    TakePrefixed(preset.paramTexts, kSlotTextPrefix,
                 [&presets](const std::string& name, const std::string& text)
                 { presets.SetSlotPreferenceText(name, text, false, 0); });
    TakePrefixed(preset.paramValues, kSlotValuePrefix,
                 [&presets](const std::string& name, float value)
                 { presets.SetSlotPreferenceValue(name, false, 0, value); });
    bool markModified = false;
    if (applyModified && mLinks.status.IsInitialised())
    {
        // The mark is only remembered here and set after the load. Before initialisation is
        // complete, or without applyModified, the entry stays in the preset and has no effect.
        const auto modified = preset.paramTexts.find(kModifiedKey);
        if (modified != preset.paramTexts.end() && modified->second == "1")
        {
            preset.paramTexts.erase(modified);
            markModified = true;
        }
    }
    browser->ViewState().SetRestoredView(restoredView);

    // Has to precede the load: a load still waiting could otherwise run later and replace the
    // restored sound.
    presets.CancelPendingLoad();
    const int32_t result = presets.LoadPresetData(preset, PresetManager::LoadOptions{"", 0, 1, 0});
    if (markModified)
        presets.NotifyPresetModified(0);
    return result;
}

void StateRestore::SetListParamFromText(const std::string& text)
{
    const std::optional<uint32_t> id =
        mLinks.parameters.GetReservedInternalParamId(InternalParamIds::kMidiController, 0);
    // The parameter is found only through a valid id, so the later checks for a null parameter
    // also cover the use of *id.
    BaseParameter* parameter = id ? mLinks.parameters.GetParameter(*id) : nullptr;
    if (parameter != nullptr)
    {
        // Sets the list to its first position beforehand, so a name that matches no item ends
        // there and not on the controller chosen earlier.
        ParamValue first(0.0f);
        mLinks.parameters.SetParamValueFromSource(ParamSource::kController, *id, first);
    }

    // Case and an inner size number do not count: "Dorvel 61 mk3" is looked for as "DORVEL MK3".
    // Only the saved text loses its number; the list's names are just put in upper case.
    const std::string wanted = ToUpperAscii(RemoveSizeNumbers(text));
    if (parameter != nullptr)
    {
        const std::vector<std::string>& items = parameter->GetItemList().mNames;
        for (size_t k = 0; k < items.size(); ++k)
        {
            if (ToUpperAscii(items[k]) != wanted)
                continue;
            // The index becomes a position from 0 to 1: in a list of five the third item, k = 2,
            // gives 2 / 4 = 0.5. A single item would divide by zero and gets 0. The first match
            // wins.
            ParamValue item(items.size() == 1 ? 0.0f
                                              : static_cast<float>(k) / static_cast<float>(items.size() - 1));
            mLinks.parameters.SetParamValueFromSource(ParamSource::kController, *id, item);
            break;
        }
    }
    if (mLinks.subsystems.GetPresetManager() != nullptr)
    {
        JuceBrenvikLib::PresetBrowserController* browser =
            mLinks.subsystems.GetPresetManager()->GetBrowserController();
        if (browser == nullptr)
            throw std::runtime_error(kNoBrowserMessage);
        // The browser gets the text as it came in, not the upper-case form, and gets it even when
        // the parameter is missing or no item matched.
        browser->ViewState().SetCurrentControllerName(text);
    }
}

} // namespace Brenvik::WrapperLib
