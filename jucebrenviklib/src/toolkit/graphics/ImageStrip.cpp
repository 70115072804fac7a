/*
 * Reads and writes strip files through JUCE streams. A reader calls ReadHeader first and hands the
 * resulting Header to SeekToFrame or ReadEncodedFrame, which look the frame up in the offset table
 * behind the header; Write lays down header, table and frames in the same layout. Words are put
 * together byte by byte, so the format does not depend on the host's byte order. The reading
 * functions seek before they read, so the stream must be seekable and its position is changed by a
 * call.
 */
#include "ImageStrip.h"

#include <algorithm>
#include <cstring>

namespace Brenvik::JuceBrenvikLib::ImageStrip
{
namespace
{

constexpr char kImageStripMagic[4] = {'B', 'S', 'T', 'R'};

// Leaves value untouched when fewer than four bytes remain. The lowest byte comes first: 20, 0, 0,
// 0 reads as 20.
bool ReadStripWord(juce::InputStream& stream, uint32_t& value)
{
    uint8_t bytes[4];
    if (stream.read(bytes, 4) != 4)
        return false;
    value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

bool WriteStripWord(juce::OutputStream& stream, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return stream.write(bytes, 4);
}

// The absolute offset of frame index; none when the table is cut short.
std::optional<uint32_t> ReadStripFrameOffset(juce::InputStream& stream, uint32_t index)
{
    // Entry 3 lies at 20 + 4 * 3 = 32. The 64-bit product keeps a large index from wrapping round.
    if (!stream.setPosition(kStripHeaderSize + 4 * static_cast<int64_t>(index)))
        return std::nullopt;
    uint32_t offset = 0;
    if (!ReadStripWord(stream, offset))
        return std::nullopt;
    return offset;
}

} // namespace

ReadStatus ReadHeader(juce::InputStream& stream, Header& header)
{
    char magic[4];
    if (!stream.setPosition(0) || stream.read(magic, 4) != 4)
        return ReadStatus::TruncatedHeader;
    if (std::memcmp(magic, kImageStripMagic, 4) != 0)
        return ReadStatus::WrongMagic;
    uint32_t reserved = 0;
    // Filled on the side, so the caller's header keeps its old content when a read fails.
    Header read;
    if (!ReadStripWord(stream, reserved) || !ReadStripWord(stream, read.frameCount))
        return ReadStatus::TruncatedHeader;
    // The frame size is only needed by callers that lay out without decoding;
    // a strip cut after the count still serves its frames' offsets.
    if (ReadStripWord(stream, read.frameWidth))
        ReadStripWord(stream, read.frameHeight);
    header = read;
    return ReadStatus::Ok;
}

ReadStatus SeekToFrame(juce::InputStream& stream, const Header& header, uint32_t index)
{
    // The count is the one the caller passes, so header must have been read from this same stream.
    if (index >= header.frameCount)
        return ReadStatus::BadIndex;
    const std::optional<uint32_t> offset = ReadStripFrameOffset(stream, index);
    if (!offset)
        return ReadStatus::TruncatedHeader;
    if (!stream.setPosition(*offset))
        return ReadStatus::TruncatedHeader;
    return ReadStatus::Ok;
}

bool Write(juce::OutputStream& stream, uint32_t frameWidth, uint32_t frameHeight,
           const std::vector<juce::MemoryBlock>& encodedFrames)
{
    if (encodedFrames.empty())
        return false;
    // The first frame starts right behind the table: with two frames at 20 + 8 = 28.
    const uint64_t tableEnd = kStripHeaderSize + 4 * static_cast<uint64_t>(encodedFrames.size());
    uint64_t total = tableEnd;
    for (const juce::MemoryBlock& frame : encodedFrames)
        total += frame.getSize();
    // Offsets are 32-bit.
    if (total > UINT32_MAX)
        return false;

    // The chain stops at the first refused write, and ok carries that through the loops below.
    bool ok = stream.write(kImageStripMagic, 4) && WriteStripWord(stream, 0) &&
              WriteStripWord(stream, static_cast<uint32_t>(encodedFrames.size())) &&
              WriteStripWord(stream, frameWidth) && WriteStripWord(stream, frameHeight);
    // Walks the frames as they will be laid down: sizes 100 and 50 give the offsets 28 and 128.
    uint64_t offset = tableEnd;
    for (const juce::MemoryBlock& frame : encodedFrames)
    {
        ok = ok && WriteStripWord(stream, static_cast<uint32_t>(offset));
        offset += frame.getSize();
    }
    for (const juce::MemoryBlock& frame : encodedFrames)
        ok = ok && stream.write(frame.getData(), frame.getSize());
    return ok;
}

std::optional<juce::MemoryBlock> ReadEncodedFrame(juce::InputStream& stream, const Header& header,
                                                  uint32_t index)
{
    if (index >= header.frameCount)
        return std::nullopt;
    const std::optional<uint32_t> start = ReadStripFrameOffset(stream, index);
    if (!start)
        return std::nullopt;
    // The frame ends where the nearest frame after it begins, else at the end
    // of the file; the count is bounded by what the table can hold.
    const int64_t fileSize = stream.getTotalLength();
    // Checked before the loop, so a false count cannot send it over entries the file does not
    // hold.
    const int64_t tableEnd = kStripHeaderSize + 4 * static_cast<int64_t>(header.frameCount);
    if (fileSize < 0 || tableEnd > fileSize || *start < tableEnd || *start >= fileSize)
        return std::nullopt;
    int64_t end = fileSize;
    // All entries are scanned because frames may lie in any order. With offsets 300, 100, 200 in a
    // file of 400 bytes, frame 1 ends at 200 and frame 0 at 400. Entries equal to start are passed
    // over, so two indices may share one frame.
    for (uint32_t other = 0; other < header.frameCount; ++other)
    {
        const std::optional<uint32_t> offset = ReadStripFrameOffset(stream, other);
        if (!offset)
            return std::nullopt;
        if (*offset > *start)
            end = std::min<int64_t>(end, *offset);
    }
    juce::MemoryBlock bytes;
    // The scan has moved the stream into the table, so it must be placed again.
    if (!stream.setPosition(*start))
        return std::nullopt;
    const auto size = static_cast<size_t>(end - *start);
    bytes.setSize(size);
    if (stream.read(bytes.getData(), static_cast<int>(size)) != static_cast<int>(size))
        return std::nullopt;
    return bytes;
}

} // namespace Brenvik::JuceBrenvikLib::ImageStrip
