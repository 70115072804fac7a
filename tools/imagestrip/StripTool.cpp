/*
 * Joins already encoded images into one strip file and splits such a file back, passing the
 * encoded bytes through without encoding them again. The layout of the strip is left to the
 * ImageStrip functions, while the code here handles paths, checks and messages. Both functions
 * that read a strip open it through one helper, which leaves them a stream and a filled header. An
 * empty string means success when packing and unpacking, whereas the describing function returns
 * its description or the error through the same string. Relative paths count from the current
 * working directory.
 */
#include "StripTool.h"

#include <juce_graphics/juce_graphics.h>

#include "jucebrenviklib/src/toolkit/graphics/ImageStrip.h"

namespace Brenvik::Tools
{
namespace
{

namespace Strip = JuceBrenvikLib::ImageStrip;

// The extension of an encoded image by its signature.
std::string StripFrameExtension(const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const uint8_t*>(bytes.getData());
    const size_t size = bytes.getSize();
    // The size test stands first so that data shorter than three bytes is never indexed.
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ".jpg";
    if (size >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
        return ".gif";
    // This is a fallback, not a check: whatever lacks the two signatures above gets this
    // extension.
    return ".png";
}

// The stream is handed out because UnpackImageStrip goes on reading frames from it after the
// header.
std::string OpenStripForReading(const std::string& stripPath, std::unique_ptr<juce::FileInputStream>& stream,
                                Strip::Header& header)
{
    stream = std::make_unique<juce::FileInputStream>(
        juce::File::getCurrentWorkingDirectory().getChildFile(stripPath));
    if (!stream->openedOk())
        return "cannot read " + stripPath + ": " + stream->getStatus().getErrorMessage().toStdString();
    switch (Strip::ReadHeader(*stream, header))
    {
    case Strip::ReadStatus::Ok:
        return {};
    case Strip::ReadStatus::WrongMagic:
        return stripPath + " is not an image strip";
    default:
        return stripPath + ": truncated header";
    }
}

} // namespace

std::string PackImageStrip(const std::vector<std::string>& framePaths, const std::string& stripPath)
{
    if (framePaths.empty())
        return "no frame to pack";
    std::vector<juce::MemoryBlock> frames;
    int width = 0;
    int height = 0;
    for (const std::string& path : framePaths)
    {
        const juce::File file(juce::File::getCurrentWorkingDirectory().getChildFile(path));
        juce::MemoryBlock bytes;
        if (!file.loadFileAsData(bytes))
            return "cannot read " + path;
        // Decoding only proves the file is an image and yields its size; the encoded bytes are
        // what gets stored.
        const juce::Image image = juce::ImageFileFormat::loadFrom(bytes.getData(), bytes.getSize());
        if (!image.isValid())
            return path + " is not a PNG, JPEG or GIF image";
        // The first frame sets the size. The test relies on the push_back coming last in the loop.
        // A 4x4 frame followed by a 5x4 one ends the run here, before the target is touched.
        if (frames.empty())
        {
            width = image.getWidth();
            height = image.getHeight();
        }
        else if (image.getWidth() != width || image.getHeight() != height)
            return path + " is " + std::to_string(image.getWidth()) + "x" +
                   std::to_string(image.getHeight()) + ", the first frame " + std::to_string(width) + "x" +
                   std::to_string(height);
        frames.push_back(std::move(bytes));
    }

    // Written beside the strip and renamed over it, so that a failed run
    // leaves the old strip whole.
    const juce::File target(juce::File::getCurrentWorkingDirectory().getChildFile(stripPath));
    juce::TemporaryFile temporary(target);
    {
        // The inner scope closes the stream before the rename below, since some platforms refuse
        // to move a file that is still open.
        juce::FileOutputStream stream(temporary.getFile());
        if (!stream.openedOk() ||
            !Strip::Write(stream, static_cast<uint32_t>(width), static_cast<uint32_t>(height), frames))
            return "cannot write " + stripPath;
        stream.flush();
        // Buffered bytes may fail to reach the disk only at the flush, so the status is read after
        // it.
        if (stream.getStatus().failed())
            return "cannot write " + stripPath;
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        return "cannot write " + stripPath;
    return {};
}

std::string UnpackImageStrip(const std::string& stripPath, const std::string& folder, const std::string& stem,
                             std::vector<std::string>* written)
{
    std::unique_ptr<juce::FileInputStream> stream;
    Strip::Header header;
    if (std::string error = OpenStripForReading(stripPath, stream, header); !error.empty())
        return error;
    if (header.frameCount == 0)
        return stripPath + " holds no frame";
    const juce::File destination(juce::File::getCurrentWorkingDirectory().getChildFile(folder));
    if (!destination.createDirectory())
        return "cannot create " + folder;
    // Frames count from 0 in the strip and from 1 in file names and messages: index 0 with stem
    // "anim" and PNG data gives anim1.png. Frames written before a failure stay in the folder.
    for (uint32_t index = 0; index < header.frameCount; ++index)
    {
        const std::optional<juce::MemoryBlock> bytes = Strip::ReadEncodedFrame(*stream, header, index);
        if (!bytes)
            return stripPath + ": frame " + std::to_string(index + 1) + " lies outside the file";
        const juce::File file =
            destination.getChildFile(stem + std::to_string(index + 1) + StripFrameExtension(*bytes));
        if (!file.replaceWithData(bytes->getData(), bytes->getSize()))
            return "cannot write " + file.getFullPathName().toStdString();
        // Paths are appended, so entries the caller already had in the vector remain.
        if (written != nullptr)
            written->push_back(file.getFullPathName().toStdString());
    }
    return {};
}

std::string DescribeImageStrip(const std::string& stripPath)
{
    std::unique_ptr<juce::FileInputStream> stream;
    Strip::Header header;
    if (std::string error = OpenStripForReading(stripPath, stream, header); !error.empty())
        return error;
    // The command line tool recognises success by the word "frames" between spaces, so this
    // wording must stay in step with it.
    return std::to_string(header.frameCount) + " frames " + std::to_string(header.frameWidth) + "x" +
           std::to_string(header.frameHeight);
}

} // namespace Brenvik::Tools
