#include "wrapperlib/src/core/VST3/State/HostState.h"

#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "basictools/CSingleton.h"
#include "basictools/files/PathUtils.h"
#include "basictools/files/Resources.h"
#include "basictools/stlutils/ViewStream.h"
#include "wrapperlib/src/core/VST3/BaseController.h"
#include "wrapperlib/src/core/VST3/ControllerDiagnostics.h"
#include "wrapperlib/src/core/VST3/ControllerLog.h"
#include "wrapperlib/src/core/VST3/State/StateArchiveSignature.h"
#include "wrapperlib/src/core/VST3/State/Vst2StateReader.h"
#include "wrapperlib/src/model/Params/Preferences.h"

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
    for (size_t at = bytes.find(kArchiveSignature); at != std::string::npos;
         at = bytes.find(kArchiveSignature, at + 1))
    {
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

} // namespace

void LogStateFailure(int32_t line, const std::string& message)
{
    LogConditionFailure("state", "false", BaseController::kSourceName, line, message);
}

std::string HostState::GetStateDumpFolder()
{
    // The bundle may be read-only: the dumps go with the user's settings.
    const std::string user =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    if (!user.empty())
        return user;
    return CSingleton<Resources>::GetInstance()->GetResourcesFolder() + "/";
}

void HostState::WritePresetDataToStream(IBStream* stream, const PresetData& data)
{
    PresetData copy = data;
    std::ostringstream text;
    JuceBrenvikLib::WritePresetDataToStream(text, copy);
    const std::string bytes = text.str();
    int32 written = 0;
    stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    if (written != static_cast<int32>(bytes.size()))
        BRENVIK_LOG("preset", kLogError, "error while writing in IBstream");
}

void HostState::DumpPresetDataToDebugFile(const PresetData& data, const std::string& fileName)
{
    if (!Logger().ShouldLog("state", kLogDebug))
        return;
    std::ofstream file(GetStateDumpFolder() + "/" + fileName, std::ios::binary | std::ios::trunc);
    if (!file)
        return;
    PresetData copy = data;
    JuceBrenvikLib::WritePresetDataToStream(file, copy);
}

int32_t HostState::readState(IBStream* stream, PresetData& target)
{
    TraceScopeIn("state", BaseController::kSourceName, __LINE__, "readState");
    if (stream == nullptr)
    {
        BRENVIK_LOG("state", kLogNotice, "Empty component state");
        return 2;
    }
    const int64 start = Tell(stream);
    char first = 0;
    int32 read = 0;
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
                state = PresetData{};
                ViewStream view(std::string_view(bytes).substr(offset));
                JuceBrenvikLib::LoadPresetDataFromStream(state, view);
            };
            try
            {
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
                    throw;
                }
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
                for (size_t k = 0; failure != nullptr && k < offsets.size(); ++k)
                {
                    if (offsets[k] == preferred)
                        continue;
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

        state.id.readFromHostState = true;
        state.id.transientText = state.id.instrumentVersion;
        state.id.transientFlags = {0, 0};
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

void HostState::DumpStreamToDebugFile(IBStream* stream, int32_t number)
{
    if (!Logger().ShouldLog("state", kLogDebug))
        return;
    const int64 position = Tell(stream);
    if (RemainingBytes(stream) == 0 && position == 0)
    {
        BRENVIK_LOG("state", kLogError, "Error when writing file to stream");
        return;
    }
    std::ofstream file(GetStateDumpFolder() + "/debug_setStateControllerIBStream" + std::to_string(number) +
                           ".bin",
                       std::ios::binary | std::ios::trunc);
    const std::string bytes = ReadRest(stream);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    SeekTo(stream, position);
}

std::string HostState::GetDefaultPresetFilePath()
{
    // The user's opening preset lives with the product's temporary files.
    const std::string userFolder =
        Preferences::GetUserFolder(CSingleton<Resources>::GetInstance()->GetProductName());
    const std::filesystem::path folder =
        !userFolder.empty() ? std::filesystem::path(userFolder)
                            : std::filesystem::path(GetParentFolder(
                                  CSingleton<Resources>::GetInstance()->GetResourcesFolder()));
    return (folder / "tmp" / "defaultpreset.pref").string();
}

} // namespace Brenvik::WrapperLib
