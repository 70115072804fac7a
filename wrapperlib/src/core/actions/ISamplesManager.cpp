/*
 * Implements the sample record, its byte form, the base behaviour of a samples manager and the
 * search for the samples folder. A record is written as a portable binary archive and read back
 * field by field in the same order: path, length, state, root index. The path length is bounded
 * when a record is built, when it is loaded and again when the path is read, so that no step runs
 * past the fixed field.
 */
#include "wrapperlib/src/core/actions/ISamplesManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"
#include "jucebrenviklib/src/model/Samples/PortableBinaryArchive.h"

namespace Brenvik::WrapperLib
{

ISamplesManager::AudioSample::AudioSample(const std::string& text, int32_t stateValue, int32_t root)
    : path{}, pathLength(std::min<uint64_t>(text.size(), kMaxPathLength)), state(stateValue), rootIndex(root)
{
    // The field was zeroed first and at most 255 of its 256 bytes are copied, so a terminator
    // always remains; a text of 300 characters keeps its first 255.
    std::memcpy(path, text.data(), static_cast<size_t>(pathLength));
}

std::string ISamplesManager::AudioSample::GetPath() const
{
    // Damaged data may claim more, or hold a NUL early.
    const size_t length = std::min<uint64_t>(pathLength, kMaxPathLength);
    return std::string(path, strnlen(path, length));
}

bool ISamplesManager::AudioSample::operator==(const AudioSample& other) const
{
    // Compares the paths in use, so bytes behind the first NUL make no difference.
    return GetPath() == other.GetPath() && state == other.state && rootIndex == other.rootIndex;
}

std::string ISamplesManager::GetErrorText(unsigned int status)
{
    // Indexed by the Error values, so the order must follow that enum; 11 and above give an empty
    // text.
    static const char* const kTexts[] = {
        "Success",
        "Internal error",
        "Indexer not found",
        "Path not found in indexer",
        "Path doesn't exist on filesystem",
        "Invalid folder path format",
        "File not found on filesystem",
        "Invalid filename format",
        "Invalid node dependency",
        "Empty sample",
        "Path to sample file is too long",
    };
    return status < std::size(kTexts) ? kTexts[status] : std::string();
}

ISamplesManager::AudioSample ISamplesManager::GetSampleRecord(int32_t) const
{
    return {};
}

// The base version returns the stored path as it is, without applying rootIndex or looking at the
// disk.
unsigned int ISamplesManager::ResolveSamplePath(const AudioSample& record, std::string& path) const
{
    path = record.GetPath();
    return path.empty() ? EmptySample : Success;
}

ISamplesManager::~ISamplesManager()
{
    // A copy: a listener may unregister while it is told.
    const std::set<IListener*> listeners = mListeners;
    // The derived part is already destroyed here, so listeners may use the pointer to recognise
    // the manager but must not call its pure virtual methods. A listener removed by another one
    // during the loop is still told, so it has to be alive.
    for (IListener* listener : listeners)
        listener->OnSamplesManagerRemoved(this);
    mListeners.clear();
}

std::string SerializeAudioSample(const ISamplesManager::AudioSample& sample)
{
    std::stringstream stream(std::ios::in | std::ios::out | std::ios::binary);
    JuceBrenvikLib::portable_binary_oarchive archive(*stream.rdbuf(), 0);
    // An untracked class at version 0: the data follow at once.
    archive.save_class_id_optional();
    archive.save_tracking(false);
    archive.save_class_version(0);
    // The whole field is written whatever the path length, which lets the reader ask for a fixed
    // number of bytes.
    archive.save_binary(sample.path, ISamplesManager::AudioSample::kPathBytes);
    archive.save_integer(static_cast<int64_t>(sample.pathLength));
    archive.save_integer(sample.state);
    archive.save_integer(sample.rootIndex);
    return stream.str();
}

ISamplesManager::AudioSample DeserializeAudioSample(const std::string& bytes)
{
    ISamplesManager::AudioSample sample;
    // Empty data, or data starting with a NUL byte, counts as no sample and is not logged.
    if (bytes.empty() || bytes[0] == '\0')
        return sample;
    std::stringstream stream(bytes, std::ios::in | std::ios::out | std::ios::binary);
    try
    {
        JuceBrenvikLib::portable_binary_iarchive archive(*stream.rdbuf(), 0);
        archive.load_class_id_optional();
        // An object id follows only when tracking is on; leaving it unread would shift every later
        // field.
        if (archive.load_tracking())
            archive.load_object_id();
        // Thrown before any field is loaded, so the record is still the empty one when the error
        // is logged.
        if (archive.load_class_version() > 0)
            throw JuceBrenvikLib::archive_exception(
                JuceBrenvikLib::archive_exception::unsupported_class_version, "class version unsupported");
        archive.load_binary(sample.path, ISamplesManager::AudioSample::kPathBytes);
        // Damaged data may lack the terminator or claim more than the field.
        sample.path[ISamplesManager::AudioSample::kMaxPathLength] = '\0';
        const auto length = static_cast<uint64_t>(archive.load_integer(8));
        // A negative length turns into a huge unsigned number and is cut to 255 as well.
        sample.pathLength = std::min<uint64_t>(length, ISamplesManager::AudioSample::kMaxPathLength);
        sample.state = static_cast<int32_t>(archive.load_integer(4));
        sample.rootIndex = static_cast<int32_t>(archive.load_integer(4));
    }
    catch (const JuceBrenvikLib::archive_exception& error)
    {
        BRENVIK_LOG(
            "parameters", kLogError,
            "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", error.what());
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("parameters", kLogError,
                    "[AudioSample]: Unable to deserialize audio sample data with error : ", error.what());
    }
    catch (...)
    {
        BRENVIK_LOG("parameters", kLogError, "[AudioSample]: Unable to deserialize audio sample data");
    }
    return sample;
}

ISamplesManager::AudioSample DeserializeAudioSampleFromBuffer(const void* data, uint32_t length)
{
    if (data == nullptr || length == 0)
        return {};
    // The explicit length keeps NUL bytes inside the archive from ending the copy.
    return DeserializeAudioSample(std::string(static_cast<const char*>(data), length));
}

std::string GetSamplesRootFolder(const std::string& instrumentName)
{
    namespace fs = std::filesystem;
    const std::string shared =
        CSingleton<Resources>::GetInstance()->GetProgramDataFolder() + "/Brenvik/Samples/" + instrumentName;
    std::error_code error;
    std::string result = shared;
    const fs::file_status status = fs::status(shared, error);
    // An empty folder does not count, so it cannot hide samples beside the binary.
    const bool sharedUsable = fs::exists(status) && !fs::is_empty(shared, error) &&
                              (status.permissions() & fs::perms::all) != fs::perms::none;
    const std::string binary = GetCurrentBinaryFolder();
    if (!sharedUsable && !binary.empty() && fs::exists(binary, error))
    {
        const std::string local = binary + "/data/samples/" + instrumentName;
        if (fs::exists(local, error))
            result = local;
    }
    // The check only picks the log line. The path is returned either way, so callers must expect a
    // folder that does not exist.
    if (fs::exists(result, error))
        BRENVIK_LOG("description", kLogInfo, "[CONF] Samples located on ", result);
    else
        BRENVIK_LOG("description", kLogInfo, "[CONF] No samples folder defined.");
    return result;
}

} // namespace Brenvik::WrapperLib
