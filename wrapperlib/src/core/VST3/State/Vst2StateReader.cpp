/*
 * Walks through a VST 2 bank front to back: an optional wrapper header, the magic, the skipped
 * fields, the kind and, for a chunk bank, the sized bytes. Each helper moves the stream's position
 * except Remaining, which puts it back, so the order of the calls is the format itself. Any failed
 * step ends the read with no state.
 */
#include "wrapperlib/src/core/VST3/State/Vst2StateReader.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace Brenvik::WrapperLib
{

namespace
{

using Steinberg::IBStream;
using Steinberg::int32;
using Steinberg::int64;

// The bank header after its magic: byte size, kind, version, unique id,
// plug-in version, program count, then 128 reserved bytes.
constexpr int32 kBankFieldsBeforeKind = 4;
// Four 4-byte fields and the reserved bytes, 144 in all, which leaves the stream at the chunk
// size.
constexpr int32 kBankFieldsAfterKind = 4 * 4 + 128;

// A short read counts as a failure, so callers never use a partly filled target.
bool ReadBytes(IBStream* stream, void* target, int32 count)
{
    int32 read = 0;
    return stream->read(target, count, &read) == Steinberg::kResultOk && read == count;
}

bool ReadTag(IBStream* stream, std::array<char, 4>& tag)
{
    return ReadBytes(stream, tag.data(), 4);
}

bool IsTag(const std::array<char, 4>& tag, const char* text)
{
    return std::memcmp(tag.data(), text, 4) == 0;
}

// fxb numbers are big-endian.
bool ReadInt32(IBStream* stream, int32& value)
{
    std::array<uint8_t, 4> bytes{};
    if (!ReadBytes(stream, bytes.data(), 4))
        return false;
    // The bytes are widened to unsigned before the shift, so a first byte of 0x80 or more does not
    // shift into a sign bit. Bytes 00 00 01 02 give 258.
    value = static_cast<int32>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                               (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]});
    return true;
}

// Compares the position reached with the target, so a stream that stops at its end fails here
// instead of at a later read.
bool Skip(IBStream* stream, int64 count)
{
    int64 position = 0;
    if (stream->tell(&position) != Steinberg::kResultOk)
        return false;
    int64 reached = 0;
    return stream->seek(position + count, IBStream::kIBSeekSet, &reached) == Steinberg::kResultOk &&
           reached == position + count;
}

// Answers 0 when the stream cannot tell or seek, which makes the caller refuse every chunk that is
// not empty.
int64 Remaining(IBStream* stream)
{
    int64 position = 0;
    int64 end = 0;
    if (stream->tell(&position) != Steinberg::kResultOk ||
        stream->seek(0, IBStream::kIBSeekEnd, &end) != Steinberg::kResultOk)
        return 0;
    stream->seek(position, IBStream::kIBSeekSet, nullptr);
    return end > position ? end - position : 0;
}

} // namespace

std::optional<Vst2State> ReadVst2State(IBStream* stream)
{
    if (stream == nullptr)
        return std::nullopt;
    std::array<char, 4> tag{};
    if (!ReadTag(stream, tag))
        return std::nullopt;
    if (IsTag(tag, "VstW"))
    {
        // A negative size would skip backwards, so it is refused. The tag is then read again, and
        // the check below sees the bank's magic with or without this header.
        int32 headerSize = 0;
        if (!ReadInt32(stream, headerSize) || headerSize < 0 || !Skip(stream, headerSize) ||
            !ReadTag(stream, tag))
            return std::nullopt;
    }
    if (!IsTag(tag, "CcnK") || !Skip(stream, kBankFieldsBeforeKind))
        return std::nullopt;
    std::array<char, 4> kind{};
    if (!ReadTag(stream, kind) || !(IsTag(kind, "FBCh") || IsTag(kind, "FxBk")) ||
        !Skip(stream, kBankFieldsAfterKind))
        return std::nullopt;

    Vst2State state;
    if (IsTag(kind, "FxBk"))
    {
        // Returns before the size is read, since what follows in this kind is not a chunk.
        state.mIsProgramBank = true;
        return state;
    }
    int32 chunkSize = 0;
    // The bound is checked before the resize, so a damaged size cannot cause a huge allocation. A
    // size of 0 passes and gives a state with an empty chunk.
    if (!ReadInt32(stream, chunkSize) || chunkSize < 0 || chunkSize > Remaining(stream))
        return std::nullopt;
    state.mChunk.resize(static_cast<size_t>(chunkSize));
    if (chunkSize > 0 && !ReadBytes(stream, state.mChunk.data(), chunkSize))
        return std::nullopt;
    return state;
}

} // namespace Brenvik::WrapperLib
