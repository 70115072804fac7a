/*
 * Turns a sample reference (path, state, root index) into a byte string and back, and supplies the
 * shared behaviour of samples managers: status texts, default record look-ups and the farewell to
 * listeners. SerializeAudioSample writes a headed archive through PutInteger, and
 * DeserializeAudioSample reads the same fields in the same order through Reader, so a change on
 * one side needs its match on the other. Reader signals damage by throwing ArchiveError, which the
 * deserializer catches and logs. GetSamplesRootFolder stands apart: it picks the folder on disk
 * that holds an instrument's samples.
 */
#include "wrapperlib/src/actions/ISamplesManager.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"

namespace Brenvik::WrapperLib
{

namespace
{

constexpr const char* kSignature = "serialization::archive";
constexpr int64_t kLibraryVersion = 10;

// The archive's integers: a signed count of magnitude bytes (negative for a
// negative value), then the magnitude, least significant byte first.
void PutInteger(std::string& out, int64_t value)
{
    if (value == 0)
    {
        // Zero is a lone count byte of 0, with no magnitude after it.
        out.push_back('\0');
        return;
    }
    // Negating in unsigned arithmetic keeps the lowest int64_t defined. 300 is 0x012c and is
    // written as 02 2c 01; -1 is written as ff 01.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string bytes;
    while (magnitude != 0)
    {
        bytes.push_back(static_cast<char>(magnitude & 0xff));
        magnitude >>= 8;
    }
    const auto count = static_cast<int8_t>(bytes.size());
    out.push_back(static_cast<char>(value < 0 ? -count : count));
    out += bytes;
}

class ArchiveError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Reader
{
public:
    explicit Reader(const std::string& bytes) : mBytes(bytes) {}

    uint8_t Byte()
    {
        if (mOffset >= mBytes.size())
            throw ArchiveError("input stream error");
        return static_cast<uint8_t>(mBytes[mOffset++]);
    }
    // The inverse of PutInteger. maxBytes is the widest magnitude the caller accepts; it must not
    // exceed 8, or the shift below would pass 63 bits. The bytes ff 01 give count -1, size 1 and
    // magnitude 1, hence -1.
    int64_t Integer(size_t maxBytes)
    {
        const auto count = static_cast<int8_t>(Byte());
        const bool negative = count < 0;
        const size_t size =
            negative ? static_cast<size_t>(-static_cast<int32_t>(count)) : static_cast<size_t>(count);
        if (size > maxBytes)
            throw ArchiveError("integer cannot be represented");
        uint64_t magnitude = 0;
        for (size_t k = 0; k < size; ++k)
            magnitude |= static_cast<uint64_t>(Byte()) << (8 * k);
        return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    }

private:
    // Held by reference, so the string must outlive the reader.
    const std::string& mBytes;
    size_t mOffset = 0;
};

} // namespace

// Text longer than kMaxPathLength is cut. The buffer is zeroed first because SerializeAudioSample
// writes it whole, including what lies behind the text.
ISamplesManager::AudioSample::AudioSample(const std::string& text, int32_t stateValue, int32_t root)
    : path{}, pathLength(std::min<uint64_t>(text.size(), kMaxPathLength)), state(stateValue), rootIndex(root)
{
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
    // Comparing through GetPath ignores bytes behind the end of the path, so equal paths match
    // whatever the rest of the buffers holds.
    return GetPath() == other.GetPath() && state == other.state && rootIndex == other.rootIndex;
}

std::string ISamplesManager::GetErrorText(unsigned int status)
{
    // Indexed by status, so the order is part of the meaning: 9 gives "Empty sample", and 11, past
    // the end, gives an empty string.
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

unsigned int ISamplesManager::ResolveSamplePath(const AudioSample& record, std::string& path) const
{
    // The stored path is taken as it is, without a look at the disk; path is overwritten even when
    // the result is EmptySample.
    path = record.GetPath();
    return path.empty() ? EmptySample : Success;
}

// Derived parts are already destroyed here, so a listener may use the pointer to recognise the
// manager but must not call its pure virtual methods.
ISamplesManager::~ISamplesManager()
{
    // A copy: a listener may unregister while it is told.
    const std::set<IListener*> listeners = mListeners;
    for (IListener* listener : listeners)
        listener->OnSamplesManagerRemoved(this);
    mListeners.clear();
}

std::string SerializeAudioSample(const ISamplesManager::AudioSample& sample)
{
    std::string out;
    const std::string signature(kSignature);
    PutInteger(out, static_cast<int64_t>(signature.size()));
    out += signature;
    PutInteger(out, kLibraryVersion);
    out.push_back('\0'); // byte-order flags: native
    PutInteger(out, 0);  // tracking
    PutInteger(out, 0);  // class version
    out.append(sample.path, ISamplesManager::AudioSample::kPathBytes);
    PutInteger(out, static_cast<int64_t>(sample.pathLength));
    PutInteger(out, sample.state);
    PutInteger(out, sample.rootIndex);
    return out;
}

ISamplesManager::AudioSample DeserializeAudioSample(const std::string& bytes)
{
    ISamplesManager::AudioSample sample;
    // A leading zero would mean a signature of length 0; it counts as "no sample" and yields the
    // default without a log line.
    if (bytes.empty() || bytes[0] == '\0')
        return sample;
    Reader reader(bytes);
    try
    {
        const int64_t signatureLength = reader.Integer(8);
        std::string signature;
        // The cap stops a damaged length from being followed for long: at most 65 characters are
        // read, and the comparison then fails. A negative length reads none and fails too.
        for (int64_t k = 0; k < signatureLength && k <= 64; ++k)
            signature.push_back(static_cast<char>(reader.Byte()));
        if (signature != kSignature)
            throw ArchiveError("invalid signature");
        // Older library versions pass and are read with this same layout.
        if (reader.Integer(8) > kLibraryVersion)
            throw ArchiveError("unsupported version");
        // The byte-order flags and the tracking value are read just to move past them.
        reader.Byte();
        reader.Integer(8);
        if (reader.Integer(4) > 0)
            throw ArchiveError("unsupported class version");
        for (char& c : sample.path)
            c = static_cast<char>(reader.Byte());
        const int64_t length = reader.Integer(8);
        // The stored length is untrusted input, so it is clamped to 0 through kMaxPathLength
        // before it is kept.
        sample.pathLength = length < 0 ? 0
                                       : std::min<uint64_t>(static_cast<uint64_t>(length),
                                                            ISamplesManager::AudioSample::kMaxPathLength);
        sample.state = static_cast<int32_t>(reader.Integer(4));
        sample.rootIndex = static_cast<int32_t>(reader.Integer(4));
    }
    catch (const ArchiveError& error)
    {
        // The error ends here: the caller gets the sample with whatever fields were filled before
        // it.
        BRENVIK_LOG(
            "parameters", kLogError,
            "[AudioSample]: Unable to deserialize audio sample data, boost exception: ", error.what());
    }
    catch (const std::exception& error)
    {
        BRENVIK_LOG("parameters", kLogError,
                    "[AudioSample]: Unable to deserialize audio sample data with error : ", error.what());
    }
    return sample;
}

ISamplesManager::AudioSample DeserializeAudioSampleFromBuffer(const void* data, uint32_t length)
{
    if (data == nullptr || length == 0)
        return {};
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
    // An empty shared folder, or one with no permission bits at all, does not count. The
    // error_code overloads keep file system failures from throwing.
    const bool sharedUsable = fs::exists(status) && !fs::is_empty(shared, error) &&
                              (status.permissions() & fs::perms::all) != fs::perms::none;
    const std::string binary = GetCurrentBinaryFolder();
    // The folder beside the binary replaces the shared one if it exists; otherwise the shared path
    // is returned, even when nothing is there.
    if (!sharedUsable && !binary.empty() && fs::exists(binary, error))
    {
        const std::string local = binary + "/data/samples/" + instrumentName;
        if (fs::exists(local, error))
            result = local;
    }
    if (fs::exists(result, error))
        BRENVIK_LOG("description", kLogInfo, "[CONF] Samples located on ", result);
    else
        BRENVIK_LOG("description", kLogInfo, "[CONF] No samples folder defined.");
    return result;
}

} // namespace Brenvik::WrapperLib
