#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib
{

// The strip file (".bstr") that holds every frame of an animated image: a
// little-endian header "BSTR", a reserved word, the frame count, the frame
// width and height, then one absolute file offset per frame, and the frames
// themselves as encoded images (PNG, JPEG or GIF). The image manager reads
// frames from it; the strip tool writes and splits it.
namespace ImageStrip
{

constexpr const char* kStripExtension = ".bstr";
constexpr uint32_t kStripHeaderSize = 20;

struct Header
{
    uint32_t frameCount = 0;
    uint32_t frameWidth = 0;
    uint32_t frameHeight = 0;
};

enum class ReadStatus
{
    Ok,
    // Another file: not an error of its own for the manager.
    WrongMagic,
    TruncatedHeader,
    BadIndex,
};

// Reads the header from the start of stream.
ReadStatus ReadHeader(juce::InputStream& stream, Header& header);

// Places stream at the first byte of frame index (counted from 0). Frames
// may lie in any order, so only the offset table says where one starts.
ReadStatus SeekToFrame(juce::InputStream& stream, const Header& header, uint32_t index);

// Writes a strip of encoded frames, in order, all of the given size. False
// when there is no frame or the stream refuses a write.
bool Write(juce::OutputStream& stream, uint32_t frameWidth, uint32_t frameHeight,
           const std::vector<juce::MemoryBlock>& encodedFrames);

// The encoded bytes of frame index, up to the next frame or the end of the
// file; none when the strip is malformed. For splitting a strip back into
// files without decoding the frames.
std::optional<juce::MemoryBlock> ReadEncodedFrame(juce::InputStream& stream, const Header& header,
                                                  uint32_t index);

} // namespace ImageStrip

} // namespace Brenvik::JuceBrenvikLib
