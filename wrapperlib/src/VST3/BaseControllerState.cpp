/*
 * Saves the controller's state to a host stream and restores it. getState gathers the current
 * preset, the browser's view, slot 0's preferences and the MIDI setup in one PresetData, with the
 * extras under reserved keys. setState parses the stream into mRestoredState, and
 * ApplyRestoredState passes that to setStateFromPresetData, which acts on most reserved entries
 * and loads the preset. StateApplyScope brackets the work, so that the host is told of new values
 * once, when the outermost scope ends.
 */
#include <algorithm>
#include <cctype>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/files/Resources.h"
#include "basictools/stlutils/ViewStream.h"
#include "basictools/stlutils/utils.h"
#include "wrapperlib/src/GUI/MessageThread.h"
#include "wrapperlib/src/Params/HostApplication.h"
#include "wrapperlib/src/Params/ParamIds.h"
#include "wrapperlib/src/Params/Preferences.h"
#include "wrapperlib/src/VST3/BaseController.h"
#include "wrapperlib/src/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/VST3/ControllerLog.h"
#include "wrapperlib/src/VST3/PresetManager.h"
#include "wrapperlib/src/VST3/StateArchiveSignature.h"
#include "wrapperlib/src/VST3/Vst2StateReader.h"

namespace Brenvik::WrapperLib
{

namespace
{

using JuceBrenvikLib::PresetData;
using Steinberg::IBStream;
using Steinberg::int32;
using Steinberg::int64;

constexpr std::string_view kArchiveSignature = kStateArchiveSignature;
// A host project holds presets of some kilobytes; anything near this is no
// state of ours and is refused before a buffer is sized for it.
constexpr int64 kMaxStateBytes = int64{64} << 20;

// Saving and restoring meet only through these strings: a changed key means that projects saved
// before lose that entry.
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
    // erase returns the next entry, so the loop steps forward by itself only where nothing was
    // removed.
    for (auto entry = entries.begin(); entry != entries.end();)
    {
        // A key that is just the prefix has no name of its own and stays in the map.
        if (entry->first.size() > prefix.size() && entry->first.starts_with(prefix))
        {
            // Comes before the erase, which destroys the text or value handed over here.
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

// Gives 0 if the stream does not set a position.
int64 Tell(IBStream* stream)
{
    int64 position = 0;
    stream->tell(&position);
    return position;
}

void SeekTo(IBStream* stream, int64 position)
{
    stream->seek(position, IBStream::kIBSeekSet, nullptr);
}

// Finds the length by seeking to the end, then goes back, so the caller's position is kept. If the
// seek leaves end untouched, the result is 0.
int64 RemainingBytes(IBStream* stream)
{
    const int64 position = Tell(stream);
    int64 end = position;
    stream->seek(0, IBStream::kIBSeekEnd, &end);
    SeekTo(stream, position);
    return end > position ? end - position : 0;
}

// Everything from the current position to the end. A short read is logged
// and the missing bytes stay zero.
std::string ReadRest(IBStream* stream)
{
    const int64 size = RemainingBytes(stream);
    // Checked before the string is allocated; the limit of 67,108,864 bytes also keeps size within
    // the int32 that read takes.
    if (size > kMaxStateBytes)
        throw std::length_error("state stream of " + std::to_string(size) + " bytes is too large");
    std::string bytes(static_cast<size_t>(size), '\0');
    int32 read = 0;
    if (size > 0)
        stream->read(bytes.data(), static_cast<int32>(size), &read);
    if (read < size)
        BRENVIK_LOG("preset", kLogError, "error while reading in IBstream");
    return bytes;
}

// Each signature found is one try at parsing the rest of the stream: a
// state of junk and false signatures must not cost more than a few passes.
constexpr size_t kMaxSignatureTries = 16;

// Offsets of the first kMaxSignatureTries signatures, overlapping ones
// included.
std::vector<size_t> FindSignatures(const std::string& bytes)
{
    std::vector<size_t> offsets;
    // Searches on from one byte after each hit, not from behind the whole signature, which is what
    // finds overlapping ones.
    for (size_t at = bytes.find(kArchiveSignature); at != std::string::npos;
         at = bytes.find(kArchiveSignature, at + 1))
    {
        // Reached only when a 17th signature turns up, so a state with exactly 16 logs nothing.
        if (offsets.size() == kMaxSignatureTries)
        {
            BRENVIK_LOG("preset", kLogError, "More than ", kMaxSignatureTries,
                        " archive signatures in the state: only the first ones are tried");
            break;
        }
        offsets.push_back(at);
    }
    return offsets;
}

// Moves a reserved entry out of the preset, so a later save does not carry it. When the key is
// missing, value keeps what it held.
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
        // All four characters must be there: "A 61 B" becomes "A B", while "A 61" at the end of
        // the text and "A 10 B" with its zero stay as they are.
        if (text[k] == ' ' && k + 3 < text.size() && digit(text[k + 1]) && digit(text[k + 2]) &&
            text[k + 3] == ' ')
        {
            result += ' ';
            // The closing blank is used up too, so "A 25 61 B" gives "A 61 B": no blank is left in
            // front of 61.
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
    // Names are compared whole and with case, so a short name in one row does not catch longer
    // ones that begin with it.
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

void LogStateFailure(int32_t line, const std::string& message)
{
    LogConditionFailure("state", "false", BaseController::kSourceName, line, message);
}

// Clears the preset-loading flag however the application ends: a flag left
// set would refuse every later host write.
class PresetLoadingScope
{
public:
    // The destructor sets false whatever the flag was before, so scopes on one flag must not be
    // nested: the inner one would clear it too early.
    explicit PresetLoadingScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~PresetLoadingScope() { mFlag = false; }
    PresetLoadingScope(const PresetLoadingScope&) = delete;
    PresetLoadingScope& operator=(const PresetLoadingScope&) = delete;

private:
    bool& mFlag;
};

} // namespace

std::string BaseController::GetStateDumpFolder()
{
    // The bundle may be read-only: the dumps go with the user's settings.
    const std::string user =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    // Callers put a slash of their own before the file name, so the folder need not end in one.
    if (!user.empty())
        return user;
    return CSingleton<Resources>::GetInstance()->GetResourcesFolder() + "/";
}

void BaseController::WritePresetDataToStream(IBStream* stream, const PresetData& data)
{
    // The library's writer works on a copy, so the caller's record stays as it is.
    PresetData copy = data;
    // The library writes to a standard stream and the host offers an IBStream, so the bytes are
    // collected here and handed over in one write.
    std::ostringstream text;
    JuceBrenvikLib::WritePresetDataToStream(text, copy);
    const std::string bytes = text.str();
    int32 written = 0;
    stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    if (written != static_cast<int32>(bytes.size()))
        BRENVIK_LOG("preset", kLogError, "error while writing in IBstream");
}

void BaseController::DumpPresetDataToDebugFile(const PresetData& data, const std::string& fileName)
{
    // Comes first, so that without debug logging no copy is made and no file opened.
    if (!Logger().ShouldLog("state", kLogDebug))
        return;
    std::ofstream file(GetStateDumpFolder() + "/" + fileName, std::ios::binary | std::ios::trunc);
    // A dump that cannot be opened is dropped quietly; it must not stop a save or restore.
    if (!file)
        return;
    PresetData copy = data;
    JuceBrenvikLib::WritePresetDataToStream(file, copy);
}

// Returns 0 when target was filled, 1 when the content could not be used and 2 when there was
// nothing to read. setState reports 2 to the host as success and 1 as failure. Only with 0 does
// target change.
int32_t BaseController::readState(IBStream* stream, PresetData& target)
{
    TraceScopeIn("state", kSourceName, __LINE__, "readState");
    if (stream == nullptr)
    {
        BRENVIK_LOG("state", kLogNotice, "Empty component state");
        return 2;
    }
    // The state need not begin at position 0, so every rewind goes back to this place.
    const int64 start = Tell(stream);
    char first = 0;
    int32 read = 0;
    // One byte is read as a probe for an empty stream; the seek below gives it back to the parser.
    stream->read(&first, 1, &read);
    if (read <= 0)
    {
        BRENVIK_LOG("state", kLogNotice, "Size null");
        return 2;
    }
    SeekTo(stream, start);

    // Parsed into a record of its own: a stream that fails leaves the
    // target as it was.
    PresetData state;
    try
    {
        // Such a state wraps the preset archive in a chunk, which is parsed from memory. For other
        // streams the position is set back to start below, since this attempt may have moved it.
        if (const std::optional<Vst2State> vst2 = ReadVst2State(stream))
        {
            if (vst2->mChunk.empty())
                return 1;
            std::istringstream chunk(vst2->mChunk);
            JuceBrenvikLib::LoadPresetDataFromStream(state, chunk);
        }
        else
        {
            // The stream's bytes are read once; every try parses them in place.
            SeekTo(stream, start);
            const std::string bytes = ReadRest(stream);
            const auto parseAt = [&bytes, &state](size_t offset)
            {
                // Starts each try with an empty record; otherwise fields filled by a failed try
                // would mix with those of the next.
                state = PresetData{};
                // The view points into bytes without copying, so bytes must live until the parse
                // is done.
                ViewStream view(std::string_view(bytes).substr(offset));
                JuceBrenvikLib::LoadPresetDataFromStream(state, view);
            };
            try
            {
                // The plain case: the archive begins at the first byte. Only if that fails are
                // signatures searched for.
                parseAt(0);
            }
            catch (const std::exception&)
            {
                // An archive from its first byte that does not parse is
                // broken, not wrapped.
                if (BytesBeginWithStateArchive(bytes))
                    throw;
                // The preferred signature first (the second when several
                // follow), then every other one in order: archive text inside
                // a wrapper's bytes may hold the signature more than once.
                const std::vector<size_t> offsets = FindSignatures(bytes);
                if (offsets.empty())
                {
                    BRENVIK_LOG("preset", kLogError, "No VST3 State found in IBstream");
                    // Passes on the error of the try at offset 0; the outer catch logs it and
                    // returns 1.
                    throw;
                }
                // With signatures at 12, 80 and 200 the tries go 80, 12, 200.
                const size_t preferred = offsets.size() >= 2 ? offsets[1] : offsets[0];
                std::exception_ptr failure;
                try
                {
                    parseAt(preferred);
                }
                catch (const std::exception&)
                {
                    failure = std::current_exception();
                }
                // failure is also the loop's condition: the first try that succeeds clears it and
                // ends the search.
                for (size_t k = 0; failure != nullptr && k < offsets.size(); ++k)
                {
                    if (offsets[k] == preferred)
                        continue;
                    // Errors of these later tries are dropped, so if all fail, the one reported is
                    // that of the preferred offset.
                    try
                    {
                        parseAt(offsets[k]);
                        failure = nullptr;
                    }
                    catch (const std::exception&)
                    {
                    }
                }
                if (failure != nullptr)
                    std::rethrow_exception(failure);
            }
        }

        // setState checks this mark on mComponentState to learn whether a component state has been
        // read.
        state.id.readFromHostState = true;
        state.id.transientText = state.id.instrumentVersion;
        state.id.transientFlags = {0, 0};
        // Still inside the try: an update that throws counts as a failed read and leaves target
        // alone.
        state.ApplyCompatibilityUpdates();
    }
    catch (const std::exception& error)
    {
        LogStateFailure(__LINE__, error.what());
        return 1;
    }
    target = std::move(state);
    return 0;
}

// Builds the record and writes it on the message thread. Exceptions are caught here, logged and
// turned into kResultFalse, so that none crosses into the host.
Steinberg::tresult PLUGIN_API BaseController::getState(IBStream* stream)
{
    TraceScopeIn("state", kSourceName, __LINE__, "getState");
    if (stream == nullptr)
        return Steinberg::kInvalidArgument;
    if (!CanGetState())
    {
        BRENVIK_LOG("state", kLogNotice, "getState refused during the store preview");
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult result = Steinberg::kResultFalse;
    try
    {
        MessageThread::RunForHostCall(
            [&]
            {
                if (mPresetManager == nullptr)
                    throw std::runtime_error(kNoBrowser);
                PresetManager& presets = *mPresetManager;
                presets.SetCategorySelection(PresetManager::kStateCategory);
                PresetData state = presets.GetCurrentPresetData();
                const PresetData& current = presets.GetCurrentPreset();
                // The id, and below it the children and their parts, come from the current preset
                // and replace those in the collected data.
                state.id = current.id;
                // One missing half replaces both, so a real name is never paired with a
                // placeholder pack or the other way round.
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
                // Restoring acts on "1" only; "0" has the same effect as a missing key.
                state.paramTexts[kModifiedKey] = presets.IsCurrentPresetModified() ? "1" : "0";

                JuceBrenvikLib::PresetBrowserController* browser = presets.GetBrowserController();
                if (browser == nullptr)
                    throw std::runtime_error(kNoBrowser);
                // Stored only when the liked view is open and the preset is itself a favourite.
                if (browser->GetViewMode() == JuceBrenvikLib::PresetBrowserController::kLikedPresetsView &&
                    state.id.isFavorite)
                    state.paramTexts[kLikedKey] = "1";
                if (JuceBrenvikLib::IPlaylistController* playlists = browser->GetPlaylistController())
                {
                    const std::string song = playlists->GetCurrentSongId();
                    // The song decides: without a current one neither key is written, so a saved
                    // playlist always comes with its song.
                    if (!song.empty())
                    {
                        state.paramTexts[kPlaylistKey] = playlists->GetCurrentPlaylistName();
                        state.paramTexts[kSongKey] = song;
                    }
                }
                if (browser->IsStageViewShown())
                    state.paramTexts[kStageViewKey] = "1";
                for (const auto& [name, text] : presets.GetSlotPreferenceTexts(0))
                    state.paramTexts[std::string(kSlotTextPrefix) + name] = text;
                for (const auto& [name, value] : presets.GetSlotPreferenceValues(0))
                    state.paramValues[std::string(kSlotValuePrefix) + name] = value;

                bool midiConfigModified = false;
                const std::string midiConfig = GetStateMidiConfig(midiConfigModified);
                // The stand-alone host saves the MIDI setup only when it was modified; the erase
                // below also drops one that came along in the preset's texts. Other hosts save it
                // every time.
                if (mHostName != kStandaloneHostName || midiConfigModified)
                    state.paramTexts[kMidiConfigKey] = midiConfig;
                else
                    state.paramTexts.erase(kMidiConfigKey);

                LogStatePreset("getState", state.id.pack, state.id.name);
                WritePresetDataToStream(stream, state);
                DumpPresetDataToDebugFile(state, "debug_getStateController.bin");
                // Set last, so an exception in any step above leaves kResultFalse.
                result = Steinberg::kResultOk;
            });
    }
    catch (const std::exception& error)
    {
        LogStateFailure(__LINE__, error.what());
        result = Steinberg::kResultFalse;
    }
    catch (...)
    {
        LogStateFailure(__LINE__, "unknown exception");
        result = Steinberg::kResultFalse;
    }
    return result;
}

// Reads the stream into mRestoredState and applies it on the message thread. A missing or empty
// stream counts as success and changes nothing; an unreadable one gives kResultFalse, also without
// applying anything.
Steinberg::tresult PLUGIN_API BaseController::setState(IBStream* stream)
{
    TraceScopeIn("state", kSourceName, __LINE__, "setState");
    if (stream == nullptr)
    {
        BRENVIK_LOG("state", kLogNotice, "Empty state");
        return Steinberg::kResultOk;
    }
    Steinberg::tresult result = Steinberg::kResultFalse;
    // Declared outside the try, so it spans the whole restore and ends only after RunForHostCall
    // has come back.
    const HostThreadRestartScope deferredRestart(*this);
    try
    {
        MessageThread::RunForHostCall(
            [&]
            {
                // Both dumps of one restore share this number, so their files can be matched.
                const int32_t dump = ++mStateDumpCounter;
                if (Logger().ShouldLog("state", kLogDebug))
                {
                    const int64 position = Tell(stream);
                    if (RemainingBytes(stream) == 0 && position == 0)
                    {
                        BRENVIK_LOG("state", kLogError, "Error when writing file to stream");
                    }
                    else
                    {
                        std::ofstream file(GetStateDumpFolder() + "/debug_setStateControllerIBStream" +
                                               std::to_string(dump) + ".bin",
                                           std::ios::binary | std::ios::trunc);
                        const std::string bytes = ReadRest(stream);
                        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                        // Puts the stream back where it was, so readState sees the same bytes as
                        // without the dump.
                        SeekTo(stream, position);
                    }
                }

                const int32_t code = readState(stream, mRestoredState);
                // After a failed read this logs the names of the record held before, since
                // readState leaves its target alone.
                LogStatePreset("setState", mRestoredState.id.pack, mRestoredState.id.name);
                if (code != 0)
                {
                    BRENVIK_LOG("state", kLogWarning, "setState error", code);
                    result = code == 2 ? Steinberg::kResultOk : Steinberg::kResultFalse;
                    return;
                }
                mStateRestored = true;
                DumpPresetDataToDebugFile(mRestoredState,
                                          "debug_setStateController" + std::to_string(dump) + ".bin");

                // Values kept by setComponentState win over those of the same name in the stream.
                // Clearing the record afterwards makes sure they are used for one restore only.
                if (mComponentState.id.readFromHostState)
                {
                    for (const auto& [name, value] : mComponentState.paramValues)
                        mRestoredState.paramValues[name] = value;
                    mComponentState = PresetData{};
                }
                // The restore-state message's work, run here since setState
                // already runs on the message thread.
                ApplyRestoredState();
                OnStateRestored();
                result = Steinberg::kResultOk;
            });
    }
    catch (const std::exception& error)
    {
        LogStateFailure(__LINE__, error.what());
        result = Steinberg::kResultFalse;
    }
    catch (...)
    {
        LogStateFailure(__LINE__, "unknown exception");
        result = Steinberg::kResultFalse;
    }
    return result;
}

// Reads the component state for a single pairing of wrapper and host application; elsewhere it is
// accepted unread. The result waits in mComponentState for the next setState, so it takes effect
// only if it arrives before that call.
Steinberg::tresult PLUGIN_API BaseController::setComponentState(IBStream* stream)
{
    if (mHostName != kAuWrapperHostName || DetectHostApplication() != HostApplicationKind::kFruityLoops)
        return Steinberg::kResultOk;
    int32_t code = 1;
    MessageThread::RunForHostCall([&] { code = readState(stream, mComponentState); });
    return code;
}

// Gives the MIDI setup as XML and, through modified, whether it was changed, which getState needs
// to decide if it is stored.
std::string BaseController::GetStateMidiConfig(bool& modified)
{
    modified = mMidiLearn.GetMidiConfigManager().GetCurrentMidiConfig(false).IsModified();
    return mMidiLearn.GetMidiConfigManager().GetCurrentMIDIConfigXml();
}

// Scopes nest: ApplyRestoredState opens one and setStateFromPresetData another. Only the step from
// 0 to 1 turns restoring on.
BaseController::StateApplyScope::StateApplyScope(BaseController& controller) : mController(controller)
{
    if (mController.mStateApplyDepth++ == 0)
        mController.SetStateRestoring(true);
}

BaseController::StateApplyScope::~StateApplyScope()
{
    // An inner scope takes the depth from 2 to 1 and stops here; the last one goes on to end the
    // restore.
    if (--mController.mStateApplyDepth != 0)
        return;
    mController.SetStateRestoring(false);
    // With the restart deferred, it is only noted as pending; otherwise the host is told at once.
    if (mController.mStateRestartDeferred)
        mController.mStateRestartPending = true;
    else
        mController.AnnounceRestoredValues();
}

// Values that changed before the host had set a handler could not be announced, so this is made up
// for when the first real one arrives. A null handler leaves the flag set for the next call.
Steinberg::tresult PLUGIN_API BaseController::setComponentHandler(Steinberg::Vst::IComponentHandler* handler)
{
    const Steinberg::tresult result = SingleComponentEffect::setComponentHandler(handler);
    if (result == Steinberg::kResultOk && handler != nullptr && mStartUpSoundUnannounced)
    {
        // Cleared before the host is called, so a handler set again from within that call does not
        // announce twice.
        mStartUpSoundUnannounced = false;
        AnnounceRestoredValues();
    }
    return result;
}

void BaseController::AnnounceRestoredValues() noexcept
{
    // Called from destructors: nothing the host throws may leave.
    try
    {
        // kParamValuesChanged asks the host to read the parameter values again.
        RestartComponent(Steinberg::Vst::kParamValuesChanged);
    }
    catch (...)
    {
        LogStateFailure(__LINE__, "restartComponent failed");
    }
}

void BaseController::ApplyRestoredState()
{
    // Holds back the announcement until the controller name and MIDI setup are in place too; the
    // scope inside setStateFromPresetData alone would end too early for that.
    const StateApplyScope applying(*this);
    setStateFromPresetData(mRestoredState, true);

    // In the stand-alone host the controller follows the opened input device instead, see
    // OnStandaloneInputDevice.
    if (mHostName != kStandaloneHostName)
    {
        std::string name;
        if (const std::optional<uint32_t> id = GetReservedInternalParamId(kReservedMidiControllerName, 0))
        {
            // The name is stored as a data value; a parameter that is missing or holds a float
            // leaves name empty.
            if (const BaseParameter* parameter = GetParameter(*id);
                parameter != nullptr && !parameter->GetValue().IsFloat())
            {
                const ParamValue& value = parameter->GetValue();
                const auto* bytes = reinterpret_cast<const char*>(value.GetData());
                name.assign(bytes, static_cast<size_t>(value.GetDataSize()));
                // Cuts at the first zero: "Keys" padded with zeros becomes "Keys". Without a zero
                // nothing is erased.
                name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
            }
        }
        BRENVIK_LOG("state", kLogNotice, "Midi controller saved in state ", name);
        // Called with an empty name as well, which puts the list at its first entry and clears the
        // browser's controller name.
        SetListParamFromText(NormaliseSavedControllerName(name));
    }

    // Looked up after the preset has been applied: setStateFromPresetData does not take this key
    // out itself.
    const auto midiConfig = mRestoredState.paramTexts.find(kMidiConfigKey);
    if (midiConfig != mRestoredState.paramTexts.end())
        mMidiLearn.RestoreStateMidiConfig(midiConfig->second);
}

// Takes the view and slot entries out of preset and acts on them, then loads the rest, so the
// caller's record is changed. Without a preset manager it does nothing and returns 0; without a
// browser it throws.
int32_t BaseController::setStateFromPresetData(PresetData& preset, bool applyModified)
{
    BRENVIK_SCOPE_TRACE("state", kLogInfo);
    if (mPresetManager == nullptr)
        return 0;
    PresetManager& presets = *mPresetManager;
    const StateApplyScope applying(*this);
    // Declared after applying and so destroyed before it: the loading flag is down again by the
    // time that scope can call the host.
    const PresetLoadingScope loading(mPresetLoading);
    JuceBrenvikLib::PresetBrowserController* browser = presets.GetBrowserController();
    if (browser == nullptr)
        throw std::runtime_error(kNoBrowser);

    // Becomes true once a liked view, an existing playlist or a stage view has been restored; a
    // playlist that is gone does not count.
    bool restoredView = false;
    std::string value;
    if (TakeText(preset, kLikedKey, value))
    {
        browser->SetViewMode(JuceBrenvikLib::PresetBrowserController::kLikedPresetsView);
        restoredView = true;
    }
    std::string playlist;
    const bool hasPlaylist = TakeText(preset, kPlaylistKey, playlist);
    std::string song;
    // Taken even when there is no playlist, so the key does not stay behind in the preset.
    TakeText(preset, kSongKey, song);
    if (hasPlaylist)
    {
        JuceBrenvikLib::IPlaylistController* playlists = browser->GetPlaylistController();
        // The playlist must exist for slot 0's instrument; otherwise the browser keeps its present
        // one.
        if (playlists != nullptr && playlists->PlaylistExists(playlist, GetSlotInstrumentId(0)))
        {
            playlists->SetCurrentPlaylist(playlist);
            // The saved song may no longer be in the playlist; the selection then falls back to
            // position 0, 0.
            if (!playlists->SelectSongById(song))
                playlists->SelectSongAt(0, 0, true);
            restoredView = true;
        }
    }
    if (TakeText(preset, kStageViewKey, value))
    {
        browser->SetStageView(value == "1");
        restoredView = true;
    }
    TakePrefixed(preset.paramTexts, kSlotTextPrefix,
                 [&presets](const std::string& name, const std::string& text)
                 { presets.SetSlotPreferenceText(name, text, false, 0); });
    // Values use the same scheme as the texts, but in the preset's value map under a prefix of
    // their own.
    TakePrefixed(preset.paramValues, kSlotValuePrefix,
                 [&presets](const std::string& name, float value)
                 { presets.SetSlotPreferenceValue(name, false, 0, value); });
    bool markModified = false;
    // Only noted here, because the mark belongs to the preset that is loaded further down. Before
    // the controller is initialised the entry is left alone.
    if (applyModified && mInitialised)
    {
        const auto modified = preset.paramTexts.find(kModifiedKey);
        if (modified != preset.paramTexts.end() && modified->second == "1")
        {
            preset.paramTexts.erase(modified);
            markModified = true;
        }
    }
    browser->SetRestoredView(restoredView);

    // Cancelled first, so that a load still waiting cannot come in on top of the restored preset.
    presets.CancelPendingLoad();
    const int32_t result = presets.LoadPresetData(preset, PresetManager::LoadOptions{"", 0, 1, 0});
    if (markModified)
        presets.NotifyPresetModified(0);
    return result;
}

// Selects the list entry that matches text, ignoring ASCII case and size numbers in text. The
// entries themselves are compared with their numbers, so only the wanted name is stripped.
void BaseController::SetListParamFromText(const std::string& text)
{
    const std::optional<uint32_t> id = GetReservedInternalParamId(InternalParamIds::kMidiController, 0);
    BaseParameter* parameter = id ? GetParameter(*id) : nullptr;
    if (parameter != nullptr)
    {
        // The first entry is set beforehand, so a name that matches nothing ends there and not at
        // an earlier choice.
        ParamValue first(0.0f);
        SetParamValueFromSource(ParamSource::kController, *id, first);
    }

    const std::string wanted = ToUpperAscii(RemoveSizeNumbers(text));
    if (parameter != nullptr)
    {
        const std::vector<std::string>& items = parameter->GetItemList().mNames;
        for (size_t k = 0; k < items.size(); ++k)
        {
            if (ToUpperAscii(items[k]) != wanted)
                continue;
            // Entry k = 3 of 7 gives 3 / 6 = 0.5; a list of one gives 0, since the division would
            // be by zero.
            ParamValue item(items.size() == 1 ? 0.0f
                                              : static_cast<float>(k) / static_cast<float>(items.size() - 1));
            SetParamValueFromSource(ParamSource::kController, *id, item);
            // If several entries read the same, the first one wins.
            break;
        }
    }
    // Done even when the parameter is missing or nothing matched; the browser gets the text as
    // passed in, numbers included.
    if (mPresetManager != nullptr)
    {
        JuceBrenvikLib::PresetBrowserController* browser = mPresetManager->GetBrowserController();
        if (browser == nullptr)
            throw std::runtime_error(kNoBrowser);
        browser->SetCurrentControllerName(text);
    }
}

} // namespace Brenvik::WrapperLib
