#pragma once

#include <cstdint>
#include <vector>

#include <sndfile.h>

namespace Brenvik::JuceBrenvikLib
{

// One sample file read through libsndfile, which the plug-in does not link:
// the library "libsndfile-2" is found in the shared-library folder and bound
// on the first operation that needs it. A failure to find or load it throws
// std::runtime_error, and the next operation tries again. Each owner keeps
// its own object; message thread only.
class SoundFile
{
public:
    SoundFile() = default;
    ~SoundFile() { Close(); }
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // Closes what is open first. An empty path opens nothing and keeps the
    // last info. Only regular files are opened: a FIFO or a device would
    // block the editor.
    bool Open(const char* path, int32_t mode = SFM_READ, SF_INFO* format = nullptr);
    void Close();
    bool IsOpen() const { return mHandle != nullptr; }
    int64_t ReadFloatFrames(float* buffer, int64_t frames);
    // libsndfile's reason for the last failed open.
    const char* GetLastErrorText();

    // Whether the open file's header promises more sample data than the file
    // holds (a cut-off WAV or AIFF, which libsndfile would read short).
    bool HasTruncatedData();
    // Reads the open file into one vector per channel (mono or stereo),
    // at most maxDurationMs of it (0: the whole file). The vectors grow with
    // what is decoded, never with what the header claims; false when the
    // channel count is unsupported, the data is truncated or fewer frames
    // than expected were read.
    bool ReadAllFrames(std::vector<float>& first, std::vector<float>& second, uint64_t maxDurationMs);

    const SF_INFO& GetInfo() const { return mInfo; }
    // The frames ReadAllFrames reads under maxDurationMs (0: all).
    int64_t LimitedFrames(uint64_t maxDurationMs) const;

private:
    SNDFILE* mHandle = nullptr;
    SF_INFO mInfo{};
};

} // namespace Brenvik::JuceBrenvikLib
