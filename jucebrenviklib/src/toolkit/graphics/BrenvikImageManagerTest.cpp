/*
 * Writes small PNG and strip files into a temporary folder, asks the image manager for them by
 * name and recognises what came back by its size and pixel colour. The fixture destroys the
 * singleton around each test and registers the folder as a resources path, so names can be given
 * relative to it or as absolute paths. Where the result alone cannot tell a cached answer from a
 * new load, a test changes or removes the file between two requests, or counts the lines logged on
 * "gui".
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/ImageStrip.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::LogCapture;
using Brenvik::testing::TempFolder;

// Fully opaque, so the colour comes back from the PNG with exactly the same ARGB value and pixels
// can be compared for equality.
constexpr juce::uint32 kManagerRed = 0xFFFF0000u;
constexpr juce::uint32 kManagerGreen = 0xFF00FF00u;
constexpr juce::uint32 kManagerBlue = 0xFF0000FFu;

juce::MemoryBlock EncodeManagerImage(juce::uint32 argb, int width, int height)
{
    // The false argument leaves the pixels uninitialised, so the clear below has to cover the
    // whole image.
    juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
    image.clear(image.getBounds(), juce::Colour(argb));
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream(image, stream);
    return stream.getMemoryBlock();
}

std::string ManagerBytes(const juce::MemoryBlock& block)
{
    // The explicit size keeps the zero bytes inside the data; built from the pointer alone, the
    // string would end at the first of them.
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

// A strip of frames of one colour each.
std::string ManagerStripBytes(const std::vector<juce::uint32>& colours, int width, int height)
{
    std::vector<juce::MemoryBlock> frames;
    for (juce::uint32 colour : colours)
        frames.push_back(EncodeManagerImage(colour, width, height));
    juce::MemoryOutputStream stream;
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning a string cannot do.
    EXPECT_TRUE(
        ImageStrip::Write(stream, static_cast<uint32_t>(width), static_cast<uint32_t>(height), frames));
    return ManagerBytes(stream.getMemoryBlock());
}

class BrenvikImageManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A manager left by earlier code would bring its cached images and size setting into this
        // test.
        BrenvikImageManager::DestroyInstance();
        CSingleton<Resources>::GetInstance()->AddNewResourcesPath(mTemp.Path());
    }
    void TearDown() override
    {
        // The manager goes first, because JUCE's cache releases only the images that nothing else
        // refers to.
        BrenvikImageManager::DestroyInstance();
        juce::ImageCache::releaseUnusedImages();
    }

    BrenvikImageManager& Images() { return *BrenvikImageManager::GetInstance(); }
    std::string WritePng(const std::string& relative, juce::uint32 argb, int width, int height)
    {
        return mTemp.Write(relative, ManagerBytes(EncodeManagerImage(argb, width, height)));
    }

    // Declared first, so JUCE is initialised before the folder is made and shut down after it is
    // removed.
    juce::ScopedJuceInitialiser_GUI mJuce;
    TempFolder mTemp;
};

TEST_F(BrenvikImageManagerTest, SizeChangeReloadsTheSameEntryFromTheNewFolder)
{
    WritePng("images/1x/dot.png", kManagerRed, 4, 4);
    WritePng("images/2x/dot.png", kManagerBlue, 8, 8);
    // The placeholder stays in the name that is requested; the value given to SetSize takes its
    // place when the file is looked up. The same name therefore stands for images/1x/dot.png first
    // and images/2x/dot.png later.
    const std::string name = mTemp / "images/__SIZE__/dot.png";
    Images().SetSize("1x");
    // Held by reference across the size change on purpose: a copy would go on showing the 4 by 4
    // red image.
    const juce::Image& image = Images().GetImage(name);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), kManagerRed);

    Images().SetSize("2x");
    // Components keep the reference they were given.
    EXPECT_EQ(&Images().GetImage(name), &image);
    // The old reference now shows the 8 by 8 file, so the entry was refilled in place rather than
    // replaced.
    EXPECT_EQ(image.getWidth(), 8);
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), kManagerBlue);
    EXPECT_EQ(Images().GetCachedImageSize(name), std::make_pair(8, 8));

    // The same value again reloads nothing, even once the file is gone.
    std::filesystem::remove(mTemp / "images/2x/dot.png");
    juce::ImageCache::releaseUnusedImages();
    Images().SetSize("2x");
    EXPECT_EQ(image.getPixelAt(1, 1).getARGB(), kManagerBlue);
}

// An image file that appears while the editor is open shows on the next
// paint: a miss is not remembered.
TEST_F(BrenvikImageManagerTest, AMissingImageIsTriedAgainOnEveryRequest)
{
    const std::string name = mTemp / "later.png";
    LogCapture log({"gui"});
    EXPECT_FALSE(Images().GetImage(name).isValid());
    EXPECT_EQ(Images().GetCachedImageSize(name), std::make_pair(0, 0));
    EXPECT_FALSE(Images().GetImage(name).isValid());
    // Two requests give two lines. The size query between them adds none, so it only looks at what
    // is already loaded and answers 0 by 0 for the rest.
    EXPECT_EQ(log.Matching("[BrenvikImageManager] Load image from file " + name).size(), 2u);

    WritePng("later.png", kManagerGreen, 2, 3);
    EXPECT_EQ(Images().GetImage(name).getPixelAt(0, 0).getARGB(), kManagerGreen);
    EXPECT_EQ(Images().GetCachedImageSize(name), std::make_pair(2, 3));

    // So does a frame: the strip written after a failed request is read.
    const std::string strip = mTemp / "late.bstr";
    EXPECT_FALSE(Images().GetImageFromStrip(strip, 1).isValid());
    EXPECT_FALSE(Images().GetImageFromStrip(strip, 1).isValid());
    EXPECT_EQ(log.Matching("image was not found : " + strip).size(), 2u);
    mTemp.Write("late.bstr", ManagerStripBytes({kManagerBlue}, 2, 2));
    // Frames are counted from 1, so this is the only frame of the strip.
    EXPECT_EQ(Images().GetImageFromStrip(strip, 1).getPixelAt(0, 0).getARGB(), kManagerBlue);
}

// The path reported is the folder plus the name as it was asked for, not the file that matched:
// "art/knob.png" is found through knob1.png, yet the path ends in knob.png, and "art/plain.png[2]"
// keeps its index.
TEST_F(BrenvikImageManagerTest, FindImageSearchesStripsNumberedFramesAndThePlainName)
{
    WritePng("art/knob1.png", kManagerRed, 2, 2);
    mTemp.Write("art/meter.bstr", ManagerStripBytes({kManagerRed}, 2, 2));
    WritePng("art/plain.png", kManagerRed, 2, 2);
    struct Case
    {
        std::string name;
        // Lets a name match through its numbered files. With only knob1.png on disk,
        // "art/knob.png" is found when this is true and not found when it is false.
        bool tryNumbered;
        bool found;
    };
    const Case cases[] = {
        {"art/knob.png", true, true},           {"art/knob.png", false, false},
        {"art/meter.bstr", true, true},         {"art/plain.png", false, true},
        {"art/plain.png[2]", false, true},      {"art/none.png", true, false},
        {mTemp / "art/plain.png", false, true},
    };
    for (const Case& c : cases)
    {
        // A marker value, which shows that a failed search leaves the caller's path alone.
        std::string path = "unchanged";
        EXPECT_EQ(Images().FindImage(c.name, path, c.tryNumbered, false), c.found) << c.name;
        if (c.found && c.name.front() != '/')
            EXPECT_EQ(path, mTemp.Path() + "/" + c.name) << c.name;
        else if (c.found)
            EXPECT_EQ(path, c.name);
        else
            EXPECT_EQ(path, "unchanged") << c.name;
    }
    // Names resolve to files; an absolute one is taken as it is.
    EXPECT_EQ(Images().GetFullPath("art/plain.png[3]"), mTemp / "art/plain.png");
    // No such file exists, so an absolute name comes back without a check that it is there.
    EXPECT_EQ(Images().GetFullPath("/no/such/file.png"), "/no/such/file.png");
}

TEST_F(BrenvikImageManagerTest, StripFramesDecodeAndBadIndexesAreRefused)
{
    const std::string strip =
        mTemp.Write("strip.bstr", ManagerStripBytes({kManagerRed, kManagerGreen, kManagerBlue}, 5, 3));
    // Numbered files beside a strip are never read.
    WritePng("strip1.png", kManagerBlue, 5, 3);
    // In the order the frames were written; frame n is compared with element n - 1.
    const juce::uint32 expected[] = {kManagerRed, kManagerGreen, kManagerBlue};
    for (int frame = 1; frame <= 3; ++frame)
    {
        // Asked for as strip.png, although the file on disk is strip.bstr. Frame 1 must be red;
        // the blue strip1.png beside it would show up here if it were read instead.
        const juce::Image& image = Images().GetImageFromStrip(mTemp / "strip.png", frame);
        ASSERT_TRUE(image.isValid()) << frame;
        EXPECT_EQ(image.getBounds(), juce::Rectangle<int>(0, 0, 5, 3));
        EXPECT_EQ(image.getPixelAt(2, 1).getARGB(), expected[frame - 1]) << frame;
    }
    LogCapture log({"gui"});
    EXPECT_FALSE(Images().GetImageFromStrip(strip, 0).isValid());
    EXPECT_FALSE(Images().GetImageFromStrip(strip, 4).isValid());
    // The message gives the index counted from zero in 32 unsigned bits: frame 0 becomes 0 - 1,
    // which wraps to 4294967295, and frame 4 becomes 3, one past the last valid index of 2.
    EXPECT_EQ(
        log.Matching("Trying to read bad strip index 4294967295 in file '" + strip + "' containing 3 images.")
            .size(),
        1u);
    EXPECT_EQ(
        log.Matching("Trying to read bad strip index 3 in file '" + strip + "' containing 3 images.").size(),
        1u);
    // One line for each refused frame, in addition to the message about the index. It holds the
    // requested name and then the file in brackets, which are the same here.
    EXPECT_EQ(log.Matching("image was not found : " + strip + "(" + strip + ")").size(), 2u);
    // A name may designate one frame.
    EXPECT_EQ(Images().LoadImageFile(strip + "[2]").getPixelAt(0, 0).getARGB(), kManagerGreen);
    int width = 0;
    int height = 0;
    // Frame 7 does not exist, yet the call succeeds: for a strip the size holds for all frames and
    // the frame number is not checked against the count.
    ASSERT_TRUE(Images().GetImageSize(mTemp / "strip.png", 7, width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(5, 3));
}

TEST_F(BrenvikImageManagerTest, NumberedFramesAreReadWhenThereIsNoStrip)
{
    WritePng("led1.png", kManagerRed, 3, 3);
    // A different size from led1.png, so the size query below has to read the file of the frame it
    // was asked for.
    WritePng("led2.png", kManagerGreen, 4, 2);
    EXPECT_EQ(Images().GetImageFromStrip(mTemp / "led.png", 2).getPixelAt(0, 0).getARGB(), kManagerGreen);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(Images().GetImageSize(mTemp / "led.png", 2, width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(4, 2));
    // Without a strip the frame must have its own file, and there is no led3.png; compare the
    // strip above, which answers even for frame 7.
    EXPECT_FALSE(Images().GetImageSize(mTemp / "led.png", 3, width, height));
}

// The image manager's messages, each on "gui" at its level.
TEST_F(BrenvikImageManagerTest, MalformedStripsAndFrameNamesGiveTheirMessages)
{
    // The tag and the four numbers after it take 4 + 4 * 4 = 20 bytes, so cutting at 22 leaves a
    // complete start and breaks off in what follows.
    std::string truncatedTable = ManagerStripBytes({kManagerRed, kManagerGreen}, 2, 2).substr(0, 22);
    struct Case
    {
        std::string file;
        // Not written when empty: a name the resource folders do not hold.
        std::string content;
        // The text expected right after the path, starting with its closing quote. Empty when only
        // the general "not found" line is due.
        std::string message;
    };
    // The first entry passes its length of 8 because the literal would otherwise end at its first
    // zero byte. The file of 40 'x' is long enough but lacks the BSTR tag, and it is refused
    // without a message of its own.
    const Case cases[] = {
        {"short.bstr", std::string("BSTR\0\0\0\0", 8), "': truncated header"},
        {"tiny.bstr", "BS", "': truncated header"},
        {"other.bstr", std::string(40, 'x'), ""},
        {"table.bstr", truncatedTable, "': truncated header"},
        {"nowhere/absent.bstr", "", "': No such file or directory"},
    };
    for (const Case& c : cases)
    {
        const std::string path = c.content.empty() ? c.file : mTemp.Write(c.file, c.content);
        LogCapture log({"gui"});
        EXPECT_FALSE(Images().GetImageFromStrip(path, 1).isValid()) << c.file;
        // With an empty message the pattern is only the common beginning, which matches whatever
        // follows the path, so a count of 0 proves that no specific message was written.
        const std::vector<std::string> specific =
            log.Matching("Failed to read image strip file '" + path + c.message);
        ASSERT_EQ(specific.size(), c.message.empty() ? 0u : 1u) << c.file;
        const std::vector<std::string> missing = log.Matching("image was not found : " + path);
        // Fatal, because missing[0] is read below and must exist.
        ASSERT_EQ(missing.size(), 1u) << c.file;
        for (const std::string& line : specific)
            EXPECT_NE(line.find("| error   |"), std::string::npos) << line;
        EXPECT_NE(missing[0].find("| error   |"), std::string::npos) << missing[0];
        EXPECT_NE(missing[0].find("BrenvikImageManager.cpp:"), std::string::npos) << missing[0];
    }

    struct Line
    {
        std::string name;
        std::string message;
        const char* level;
    };
    // The first name has a closing bracket without an opening one, the second has brackets around
    // something that is not a number; both are errors. The third is an ordinary name whose file
    // does not exist, and its load attempt is logged at info level only.
    const Line lines[] = {
        {mTemp / "short.bstr]",
         "[BrenvikImageManager] Cannot load specific image from strip file defined as \"" +
             (mTemp / "short.bstr]") + "\" : missing [ ",
         "| error   |"},
        {mTemp / "short.bstr[x]",
         "[BrenvikImageManager] Cannot load specific image from strip file defined as " +
             (mTemp / "short.bstr[x]"),
         "| error   |"},
        {mTemp / "plain.png", "[BrenvikImageManager] Load image from file " + (mTemp / "plain.png"),
         "| info    |"},
    };
    for (const Line& line : lines)
    {
        // A new capture for each name, so that the count below covers this load alone.
        LogCapture log({"gui"});
        EXPECT_FALSE(Images().LoadImageFile(line.name).isValid());
        const std::vector<std::string> found = log.Matching(line.message);
        ASSERT_EQ(found.size(), 1u) << line.message;
        EXPECT_NE(found[0].find(line.level), std::string::npos) << found[0];
    }
}

TEST_F(BrenvikImageManagerTest, SizesComeFromFileHeaders)
{
    // SOI, then a frame marker at once, then height 0x0102 and width 0x0304.
    const auto jpeg = [](uint8_t marker)
    {
        // After the marker come the segment length 17, the precision 8, then height before width,
        // high byte first. The height is 0x0102 = 258 and the width 0x0304 = 772, while the
        // expected pair has the width first.
        std::string bytes = {'\xFF', '\xD8', '\xFF', static_cast<char>(marker), 0, 17, 8, 1, 2, 3, 4};
        bytes.resize(40, '\0');
        return bytes;
    };
    // SOI, an APP0 segment of length 16, then SOF0.
    std::string segmented = {'\xFF', '\xD8', '\xFF', '\xE0', 0, 16};
    // The segment length counts its own two bytes: it starts at offset 4, so 4 + 16 = 20 is where
    // the next marker belongs.
    segmented.resize(20, '\0');
    // Height 20 and width 30, reached only by skipping the segment before it.
    segmented += std::string{'\xFF', '\xC0', 0, 17, 8, 0, 20, 0, 30};
    segmented.resize(60, '\0');
    std::string gif = "GIF89a";
    // Width 7 and height 9, each in two bytes with the low byte first. The braces build the string
    // from single characters, so the zeros are kept.
    gif += std::string{7, 0, 9, 0};
    gif.resize(30, '\0');
    std::string strip = "BSTR";
    // Four 32-bit numbers, low byte first: 0, 1, 11 and 13. The last two are the width and height
    // expected for g.bstr.
    strip += std::string{0, 0, 0, 0, 1, 0, 0, 0, 11, 0, 0, 0, 13, 0, 0, 0};
    strip.resize(24, '\0');

    struct Case
    {
        std::string file;
        std::string content;
        std::optional<std::pair<int, int>> size;
    };
    // Markers 0xC0 and 0xC2 give a size, while 0xC5 gives none even though the bytes after it are
    // the same. An SVG gives none either, although it states a width and height.
    const Case cases[] = {
        {"a.png", ManagerBytes(EncodeManagerImage(kManagerRed, 6, 9)), std::make_pair(6, 9)},
        {"b.jpg", jpeg(0xC0), std::make_pair(0x0304, 0x0102)},
        {"c.jpg", jpeg(0xC2), std::make_pair(0x0304, 0x0102)},
        {"d.jpg", segmented, std::make_pair(30, 20)},
        {"e.jpg", jpeg(0xC5), std::nullopt},
        {"f.gif", gif, std::make_pair(7, 9)},
        {"g.bstr", strip, std::make_pair(11, 13)},
        {"h.png", std::string(23, '\x89'), std::nullopt},
        {"i.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrenvikImageManager::GetImageFileSize(mTemp.Write(c.file, c.content)), c.size) << c.file;
}

TEST_F(BrenvikImageManagerTest, ProbedSizesAreReadOnceUntilTheCacheIsCleared)
{
    const std::string missing = mTemp.Path() + "/later.png";
    EXPECT_EQ(Images().ProbeImageSize(missing), std::nullopt);
    // A failed probe is not kept: the file is read once it exists.
    mTemp.Write("later.png", ManagerBytes(EncodeManagerImage(kManagerRed, 6, 9)));
    EXPECT_EQ(Images().ProbeImageSize(missing), std::make_pair(6, 9));
    mTemp.Write("later.png", ManagerBytes(EncodeManagerImage(kManagerRed, 12, 4)));
    // The file now holds 12 by 4, so 6 by 9 can only come from the remembered probe. A file
    // rewritten on disk goes unnoticed until ClearCache.
    EXPECT_EQ(Images().ProbeImageSize(missing), std::make_pair(6, 9));
    Images().ClearCache();
    EXPECT_EQ(Images().ProbeImageSize(missing), std::make_pair(12, 4));
}

TEST_F(BrenvikImageManagerTest, VectorDrawablesAreReadOnceAndSurviveClear)
{
    const std::string svg =
        mTemp.Write("icon.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
                                "<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>");
    juce::Drawable* drawable = Images().GetDrawable(svg);
    ASSERT_NE(drawable, nullptr);
    std::filesystem::remove(svg);
    // With the file gone, getting the same pointer back below shows both that Clear keeps
    // drawables and that the file is not read again.
    Images().Clear();
    EXPECT_EQ(Images().GetDrawable(svg), drawable);

    const std::string notSvg = mTemp.Write("text.svg", "plain text");
    // Unlike a missing image, this failure is remembered: the file is replaced with valid SVG and
    // the answer is still null.
    EXPECT_EQ(Images().GetDrawable(notSvg), nullptr);
    mTemp.Write("text.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>");
    EXPECT_EQ(Images().GetDrawable(notSvg), nullptr);
}

TEST_F(BrenvikImageManagerTest, RemoveImageForgetsTheFileNameInEveryFolderAndClearResetsTheTime)
{
    WritePng("a/pic.png", kManagerRed, 2, 2);
    WritePng("b/pic.png", kManagerGreen, 2, 2);
    WritePng("b/other.png", kManagerBlue, 2, 2);
    for (const char* name : {"a/pic.png", "b/pic.png", "b/other.png"})
        ASSERT_TRUE(Images().GetImage(mTemp / name).isValid());
    EXPECT_GT(Images().GetLoadingTime(), 0);

    // Only the last part of the path counts. This folder does not exist, yet both pic.png entries
    // are dropped and other.png stays.
    Images().RemoveImage("/elsewhere/pic.png");
    EXPECT_EQ(Images().GetCachedImageSize(mTemp / "a/pic.png"), std::make_pair(0, 0));
    EXPECT_EQ(Images().GetCachedImageSize(mTemp / "b/pic.png"), std::make_pair(0, 0));
    EXPECT_EQ(Images().GetCachedImageSize(mTemp / "b/other.png"), std::make_pair(2, 2));

    Images().Clear();
    // The three loads above made the time positive; Clear sets it back to zero along with dropping
    // the images.
    EXPECT_EQ(Images().GetLoadingTime(), 0);
    EXPECT_EQ(Images().GetCachedImageSize(mTemp / "b/other.png"), std::make_pair(0, 0));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
