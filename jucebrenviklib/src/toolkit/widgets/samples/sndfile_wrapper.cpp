/*
 * Decodes sample files into float vectors through libsndfile, whose functions are looked up by
 * name at run time. Functions() holds the one set of bound functions that all SoundFile objects
 * share. Open stores a handle and the file's SF_INFO; ReadAllFrames then checks the channel count
 * and the parser's log, caps the length with LimitedFrames and decodes block by block through
 * ReadFloatFrames. The reading methods count on an earlier successful Open.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/sndfile_wrapper.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "basictools/files/DynamicLibrary.h"
#include "basictools/files/Resources.h"
#include "basictools/log/CLog.h"

namespace Brenvik::JuceBrenvikLib
{

namespace
{

constexpr const char* kLibraryName = "libsndfile-2";
constexpr const char* kLogCategory = "audio_engine";
// Frames decoded per read: the vectors grow by this much at most before the
// decoder proves the frames exist.
constexpr int64_t kBlockFrames = 512;

// The bound functions of the library; the unused ones are kept so that a
// library lacking them is still accepted.
struct SndFileFunctions
{
    // A library that does not load throws, but a function name that is not found only leaves its
    // member empty, so a caller must test an optional one before use, as HasTruncatedData does
    // with command.
    SndFileFunctions()
    {
        const std::string path = MakeDylibFileName(kLibraryName);
        if (!library.Load(path.c_str(), false))
            throw std::runtime_error("ERROR : unable to load libsndfile at " + path + ": " +
                                     library.GetLastError());
        Bind("sf_open", open);
        Bind("sf_close", close);
        Bind("sf_readf_float", readfFloat);
        Bind("sf_seek", seek);
        Bind("sf_strerror", strError);
        Bind("sf_write_sync", writeSync);
        Bind("sf_writef_float", writefFloat);
        Bind("sf_get_chunk_iterator", getChunkIterator);
        Bind("sf_get_chunk_size", getChunkSize);
        Bind("sf_get_chunk_data", getChunkData);
        Bind("sf_open_virtual", openVirtual);
        Bind("sf_command", command);
        Bind("sf_readf_short", readfShort);
    }

    // Signature is deduced from the member passed in, so the member's declared type alone decides
    // how the address is called. A type that differs from the library's prototype would still
    // compile.
    template <typename Signature> void Bind(const char* name, std::function<Signature>& function)
    {
        if (void* address = library.GetFunction(name, false))
            function = reinterpret_cast<Signature*>(address);
    }

    // Declared first: the functions point into it.
    DynamicLibrary library;
    std::function<SNDFILE*(const char*, int, SF_INFO*)> open;
    std::function<int(SNDFILE*)> close;
    std::function<sf_count_t(SNDFILE*, float*, sf_count_t)> readfFloat;
    std::function<sf_count_t(SNDFILE*, sf_count_t, int)> seek;
    std::function<const char*(SNDFILE*)> strError;
    std::function<void(SNDFILE*)> writeSync;
    std::function<sf_count_t(SNDFILE*, const float*, sf_count_t)> writefFloat;
    std::function<SF_CHUNK_ITERATOR*(SNDFILE*, const SF_CHUNK_INFO*)> getChunkIterator;
    std::function<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> getChunkSize;
    std::function<int(const SF_CHUNK_ITERATOR*, SF_CHUNK_INFO*)> getChunkData;
    std::function<SNDFILE*(SF_VIRTUAL_IO*, int, SF_INFO*, void*)> openVirtual;
    std::function<int(SNDFILE*, int, void*, int)> command;
    std::function<sf_count_t(SNDFILE*, short*, sf_count_t)> readfShort;
};

// Built once; a throw leaves it unbuilt so that the next use tries again.
SndFileFunctions& Functions()
{
    static SndFileFunctions functions;
    return functions;
}

bool IsRegularFile(const char* path)
{
    // stat looks at the path without opening it, so a FIFO does not block here. It follows
    // symbolic links, and a missing path counts as not regular.
    struct stat status;
    return ::stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the header parser's log reports a sample data chunk that the
// file does not hold in full ("data : 96000 (should be 47978)"): libsndfile
// then reads what is there, a cut-off sample the user never recorded.
bool LogShowsTruncatedData(const std::string& log)
{
    size_t start = 0;
    while (start < log.size())
    {
        // Without a final newline find gives npos, which min turns into the log's size, so the
        // last line is examined too and start then passes the end.
        const size_t end = std::min(log.find('\n', start), log.size());
        const std::string_view line(log.data() + start, end - start);
        // A line of spaces gives npos, and substr(npos) would throw, hence the empty view below.
        const size_t first = line.find_first_not_of(' ');
        const std::string_view trimmed =
            first == std::string_view::npos ? std::string_view() : line.substr(first);
        // Both marks must be on the same line: a mismatch reported for another chunk, such as
        // "RIFF : 100 (should be 90)", does not count.
        if ((trimmed.starts_with("data :") || trimmed.starts_with("SSND :")) &&
            trimmed.find("(should be") != std::string_view::npos)
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool SoundFile::Open(const char* path, int32_t mode, SF_INFO* format)
{
    // Comes first so that a library that cannot be loaded throws before the object changes, even
    // for an empty path.
    SndFileFunctions& functions = Functions();
    Close();
    // True here does not mean that a file is open; IsOpen() tells the difference.
    if (path == nullptr || path[0] == '\0')
        return true;
    if (!IsRegularFile(path))
    {
        BRENVIK_LOG_AT(kLogCategory, kLogError, "libsndfile error: not a regular file: ", path);
        return false;
    }
    if (format != nullptr)
    {
        // libsndfile may fill in the caller's structure, so it is copied to mInfo only after the
        // call.
        mHandle = functions.open(path, mode, format);
        mInfo = *format;
    }
    else
    {
        // Cleared so that the previous file's format is not handed to the library as a request.
        mInfo = SF_INFO{};
        mHandle = functions.open(path, mode, &mInfo);
    }
    if (mHandle != nullptr)
    {
        BRENVIK_LOG(kLogCategory, kLogNotice, "libsndfile: Opened sample file ", path);
        return true;
    }
    BRENVIK_LOG_AT(kLogCategory, kLogError, "libsndfile error: ", GetLastErrorText());
    return false;
}

void SoundFile::Close()
{
    if (mHandle == nullptr)
        return;
    // A handle exists only once Functions() has been built, so closing, also from the destructor,
    // does not start a load.
    if (Functions().close(mHandle) != 0)
        BRENVIK_LOG(kLogCategory, kLogError, "libsndfile: error while closing sample file");
    // Dropped even after an error, so that the same handle is not closed twice.
    mHandle = nullptr;
}

// Needs an open file and room for frames times the channel count, since the samples come
// interleaved.
int64_t SoundFile::ReadFloatFrames(float* buffer, int64_t frames)
{
    return Functions().readfFloat(mHandle, buffer, frames);
}

const char* SoundFile::GetLastErrorText()
{
    // A failed open leaves no handle to ask, so null asks for the library's shared error. A path
    // refused by IsRegularFile never reaches the library and does not change this text.
    return Functions().strError(nullptr);
}

// Rounds down: 10 ms at 48000 Hz is 480 frames, 1 ms at 44100 Hz is 44. A negative frame count
// becomes 0, and without a usable rate the limit is ignored.
int64_t SoundFile::LimitedFrames(uint64_t maxDurationMs) const
{
    const int64_t frames = std::max<int64_t>(mInfo.frames, 0);
    if (maxDurationMs == 0 || mInfo.samplerate <= 0)
        return frames;
    // 128 bits: a limit of "no limit" times the rate leaves 64.
    const unsigned __int128 limit =
        static_cast<unsigned __int128>(maxDurationMs) * static_cast<unsigned>(mInfo.samplerate) / 1000u;
    return limit < static_cast<unsigned __int128>(frames) ? static_cast<int64_t>(limit) : frames;
}

bool SoundFile::HasTruncatedData()
{
    SndFileFunctions& functions = Functions();
    if (mHandle == nullptr || !functions.command)
        return false;
    // Only the part of the log that fits is examined; the resize below cuts the string at the
    // first zero byte.
    std::string log(16384, '\0');
    functions.command(mHandle, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.resize(std::strlen(log.c_str()));
    return LogShowsTruncatedData(log);
}

bool SoundFile::ReadAllFrames(std::vector<float>& first, std::vector<float>& second, uint64_t maxDurationMs)
{
    const int32_t channels = mInfo.channels;
    // Refused before the vectors are cleared, so the caller's contents survive. For mono, second
    // is left as it was.
    if ((channels != 1 && channels != 2) || HasTruncatedData())
        return false;
    const int64_t frames = LimitedFrames(maxDurationMs);
    first.clear();
    if (channels == 2)
        second.clear();
    // Room for 512 frames of two channels; accepting more channels above would need a larger
    // block.
    std::array<float, kBlockFrames * 2> block;
    int64_t done = 0;
    while (done < frames)
    {
        // 1000 frames are read as 512 and then 488.
        const int64_t wanted = std::min(frames - done, kBlockFrames);
        const int64_t read = ReadFloatFrames(block.data(), wanted);
        // An early end or an error leaves the frames decoded so far in the vectors, and the final
        // comparison returns false.
        if (read <= 0)
            break;
        for (int64_t k = 0; k < read; ++k)
        {
            first.push_back(block[static_cast<size_t>(k * channels)]);
            if (channels == 2)
                second.push_back(block[static_cast<size_t>(k * 2 + 1)]);
        }
        done += read;
    }
    return done == frames;
}

} // namespace Brenvik::JuceBrenvikLib
