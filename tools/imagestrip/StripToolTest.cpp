/*
 * Runs the strip functions on real files in a temporary folder. One test packs generated PNG
 * frames, describes the strip and unpacks it to compare bytes; the other feeds bad input and
 * checks both the exact message and that an existing target file survives. The messages are
 * compared whole, so rewording one in the tool breaks a test here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "tools/imagestrip/StripTool.h"

namespace Brenvik::Tools
{
namespace
{

using Brenvik::testing::ReadWhole;
using Brenvik::testing::TempFolder;

// Builds a frame of one plain colour and returns the path the tests pass on as a frame.
std::string WriteFramePng(const TempFolder& folder, const std::string& name, juce::uint32 argb, int width,
                          int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colour(argb));
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return folder.Write(name, std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
}

TEST(StripToolTest, PackedFramesSplitBackToTheSameBytes)
{
    TempFolder temp;
    // The third colour is half transparent, so the frames also cover an alpha channel.
    const std::vector<std::string> frames = {WriteFramePng(temp, "f1.png", 0xFFFF0000u, 6, 4),
                                             WriteFramePng(temp, "f2.png", 0xFF00FF00u, 6, 4),
                                             WriteFramePng(temp, "f3.png", 0x800000FFu, 6, 4)};
    ASSERT_EQ(PackImageStrip(frames, temp / "anim.bstr"), "");
    EXPECT_EQ(DescribeImageStrip(temp / "anim.bstr"), "3 frames 6x4");

    std::vector<std::string> written;
    ASSERT_EQ(UnpackImageStrip(temp / "anim.bstr", temp / "out", "anim", &written), "");
    ASSERT_EQ(written.size(), 3u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        EXPECT_EQ(written[i], temp / ("out/anim" + std::to_string(i + 1) + ".png"));
        // Comparing file bytes rather than pixels would show a frame that had been encoded anew.
        EXPECT_EQ(ReadWhole(written[i]), ReadWhole(frames[i])) << i;
    }
}

TEST(StripToolTest, BadInputIsRefusedAndLeavesTheOldStrip)
{
    TempFolder temp;
    const std::string small = WriteFramePng(temp, "small.png", 0xFFFF0000u, 4, 4);
    const std::string large = WriteFramePng(temp, "large.png", 0xFFFF0000u, 5, 4);
    const std::string text = temp.Write("text.png", "not an image");
    // This content serves twice: as the old file that must survive, and later as a file that is no
    // strip.
    const std::string old = temp.Write("old.bstr", "previous");
    struct Case
    {
        std::vector<std::string> frames;
        std::string error;
    };
    // Where a good frame comes first, the refusal happens after one frame has already been
    // accepted.
    const Case cases[] = {
        {{}, "no frame to pack"},
        {{small, large}, large + " is 5x4, the first frame 4x4"},
        {{small, text}, text + " is not a PNG, JPEG or GIF image"},
        {{small, temp / "none.png"}, "cannot read " + (temp / "none.png")},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PackImageStrip(c.frames, old), c.error);
        EXPECT_EQ(ReadWhole(old), "previous");
    }
    EXPECT_EQ(DescribeImageStrip(old), old + " is not an image strip");
    // Three bytes are too few for a header, which is reported differently from a wrong signature.
    EXPECT_EQ(UnpackImageStrip(temp.Write("cut.bstr", "BST"), temp / "out", "x"),
              temp / "cut.bstr" + ": truncated header");
}

} // namespace
} // namespace Brenvik::Tools
