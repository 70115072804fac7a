#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib::testing
{

// Writes a test's picture to a PNG file, replacing an older one, enlarged
// zoom times without smoothing, so that it can be looked at.
inline void WriteSnapshotPng(const juce::Image& image, const std::string& path, int zoom = 1)
{
    const juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream out(file);
    if (!out.openedOk())
        return;
    juce::PNGImageFormat().writeImageToStream(zoom > 1 ? image.rescaled(image.getWidth() * zoom,
                                                                        image.getHeight() * zoom,
                                                                        juce::Graphics::lowResamplingQuality)
                                                       : image,
                                              out);
}

// How far a premultiplied channel of a pixel may stray from the approved
// picture: anti-aliased edges and gradients move by a few steps between
// compilers and library versions, a drawing fault moves whole areas.
constexpr int kPictureTolerance = 24;

namespace detail
{

// The build folder of the running test program: the first folder above it
// that holds the build's cache.
inline std::filesystem::path BuildFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    while (!folder.empty() && folder != folder.root_path())
    {
        if (std::filesystem::exists(folder / "CMakeCache.txt", error))
            return folder;
        folder = folder.parent_path();
    }
    return std::filesystem::current_path(error);
}

// Where the approved pictures of the running test live: "snapshots" beside
// its source file. The compiler cache hands the compiler paths relative to
// the build folder, where Ninja runs it.
inline std::filesystem::path ApprovedFolder(const ::testing::TestInfo& test)
{
    std::filesystem::path source(test.file());
    if (source.is_relative())
        source = BuildFolder() / source;
    return source.lexically_normal().parent_path() / "snapshots";
}

inline bool WritePng(const juce::Image& image, const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    const juce::File file(path.string());
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

// The largest difference between two premultiplied channels of the pixels.
inline int ChannelDistance(juce::PixelARGB a, juce::PixelARGB b)
{
    return std::max({std::abs(a.getAlpha() - b.getAlpha()), std::abs(a.getRed() - b.getRed()),
                     std::abs(a.getGreen() - b.getGreen()), std::abs(a.getBlue() - b.getBlue())});
}

// The premultiplied pixels of an ARGB image, row by row, and back.
inline std::vector<juce::uint32> PixelsOf(const juce::Image& image)
{
    std::vector<juce::uint32> pixels;
    pixels.reserve(static_cast<size_t>(image.getWidth() * image.getHeight()));
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            juce::uint32 pixel = 0;
            std::memcpy(&pixel, data.getPixelPointer(x, y), sizeof(pixel));
            pixels.push_back(pixel);
        }
    return pixels;
}

inline juce::Image ImageOf(const std::vector<juce::uint32>& pixels, int width, int height)
{
    juce::Image image(juce::Image::ARGB, width, height, false);
    juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            std::memcpy(data.getPixelPointer(x, y), &pixels[static_cast<size_t>(y * width + x)],
                        sizeof(juce::uint32));
    return image;
}

// The pixels of b (of a's size) whose premultiplied channels differ from a's
// by more than tolerance; with diff, a picture of them in red over a greyed.
inline int CountDiffering(const juce::Image& a, const juce::Image& b, int tolerance, juce::Image* diff,
                          juce::Point<int>& first, int& worst)
{
    int differing = 0;
    worst = 0;
    if (diff != nullptr)
        *diff = juce::Image(juce::Image::ARGB, a.getWidth(), a.getHeight(), true);
    const juce::Image::BitmapData expected(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData actual(b, juce::Image::BitmapData::readOnly);
    std::optional<juce::Image::BitmapData> marked;
    if (diff != nullptr)
        marked.emplace(*diff, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto& want = *reinterpret_cast<const juce::PixelARGB*>(expected.getPixelPointer(x, y));
            const auto& got = *reinterpret_cast<const juce::PixelARGB*>(actual.getPixelPointer(x, y));
            const int distance = ChannelDistance(want, got);
            worst = std::max(worst, distance);
            if (distance > tolerance && differing++ == 0)
                first = {x, y};
            if (!marked)
                continue;
            auto& mark = *reinterpret_cast<juce::PixelARGB*>(marked->getPixelPointer(x, y));
            if (distance > tolerance)
            {
                mark.setARGB(255, 255, 0, 0);
            }
            else
            {
                const auto grey =
                    static_cast<juce::uint8>(128 + (want.getRed() + want.getGreen() + want.getBlue()) / 12);
                mark.setARGB(255, grey, grey, grey);
            }
        }
    }
    return differing;
}

} // namespace detail

// A whole editor's picture at half its size, to keep approved pictures small:
// a panel lost or drawn wrongly still shows.
inline juce::Image HalfSize(const juce::Image& image)
{
    return image.rescaled(image.getWidth() / 2, image.getHeight() / 2,
                          juce::Graphics::mediumResamplingQuality);
}

// A picture over black, as the editor's dark panels show a widget that
// leaves its background transparent.
inline juce::Image OnBlack(const juce::Image& snapshot)
{
    juce::Image out(juce::Image::ARGB, snapshot.getWidth(), snapshot.getHeight(), true);
    juce::Graphics g(out);
    g.fillAll(juce::Colours::black);
    g.drawImageAt(snapshot, 0, 0);
    return out;
}

// A copy of image with areas painted over in one flat colour: what changes
// from build to build (a build time) stays out of the comparison.
inline juce::Image Covered(const juce::Image& image, const std::vector<juce::Rectangle<int>>& areas)
{
    juce::Image copy = image.createCopy();
    juce::Graphics g(copy);
    g.setColour(juce::Colour(0xFFFF00FFu));
    for (const juce::Rectangle<int>& area : areas)
        g.fillRect(area);
    return copy;
}

// Compares image with its approved picture, snapshots/<Suite>.<name>.png
// beside the running test's source file; a pixel matches when no channel
// differs by more than tolerance. On a mismatch the picture and a diff (the
// differing pixels red over the approved picture, greyed) are written to
// failed-pictures/ in the working folder. With MORV_APPROVE_PICTURES=1 the
// picture becomes the approved one instead (scripts/approve-pictures); look
// at it before committing it.
inline ::testing::AssertionResult MatchesApprovedPicture(const juce::Image& image, const std::string& name,
                                                         int tolerance = kPictureTolerance)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test == nullptr)
        return ::testing::AssertionFailure() << "approved pictures are compared inside a test";
    if (!image.isValid())
        return ::testing::AssertionFailure() << "no picture for " << name;
    const std::string fileName = std::string(test->test_suite_name()) + "." + name + ".png";
    const juce::Image picture = image.convertedToFormat(juce::Image::ARGB);
    // One name, one look: a test that compares two looks under one name
    // would approve only the last. Kept as plain pixels: the toolkit's
    // images must not outlive it.
    static const ::testing::TestInfo* namesOf = nullptr;
    static std::map<std::string, std::vector<juce::uint32>> named;
    if (namesOf != test)
    {
        named.clear();
        namesOf = test;
    }
    const std::vector<juce::uint32> pixels = detail::PixelsOf(picture);
    if (const auto earlier = named.find(name); earlier != named.end())
    {
        juce::Point<int> at;
        int worst = 0;
        if (earlier->second.size() != pixels.size() ||
            detail::CountDiffering(detail::ImageOf(earlier->second, picture.getWidth(), picture.getHeight()),
                                   picture, tolerance, nullptr, at, worst) != 0)
            return ::testing::AssertionFailure() << "two looks are compared under the name " << name;
    }
    named.emplace(name, pixels);
    const std::filesystem::path approved = detail::ApprovedFolder(*test) / fileName;

    if (const char* approve = std::getenv("MORV_APPROVE_PICTURES");
        approve != nullptr && std::string(approve) == "1")
    {
        if (!detail::WritePng(picture, approved))
            return ::testing::AssertionFailure() << "could not write the approved picture " << approved;
        std::printf("approved picture %s\n", approved.c_str());
        return ::testing::AssertionSuccess();
    }

    std::error_code error;
    const std::filesystem::path failed = std::filesystem::current_path(error) / "failed-pictures";
    const std::filesystem::path actualPath = failed / fileName;
    const juce::Image reference =
        juce::ImageFileFormat::loadFrom(juce::File(approved.string())).convertedToFormat(juce::Image::ARGB);
    if (!reference.isValid())
    {
        detail::WritePng(picture, actualPath);
        return ::testing::AssertionFailure()
               << "no approved picture " << approved << "; the test's picture is " << actualPath
               << " (scripts/approve-pictures approves it)";
    }
    if (reference.getBounds() != picture.getBounds())
    {
        detail::WritePng(picture, actualPath);
        return ::testing::AssertionFailure()
               << "the picture is " << picture.getWidth() << "x" << picture.getHeight() << ", the approved "
               << approved << " " << reference.getWidth() << "x" << reference.getHeight() << "; see "
               << actualPath;
    }

    juce::Image diff;
    juce::Point<int> first;
    int worst = 0;
    const int differing = detail::CountDiffering(reference, picture, tolerance, &diff, first, worst);
    if (differing == 0)
        return ::testing::AssertionSuccess();
    const std::filesystem::path diffPath =
        failed / (std::string(test->test_suite_name()) + "." + name + ".diff.png");
    detail::WritePng(picture, actualPath);
    detail::WritePng(diff, diffPath);
    return ::testing::AssertionFailure()
           << differing << " pixels differ from " << approved << " by more than " << tolerance << " (at most "
           << worst << ", first at " << first.x << "," << first.y << "); see " << actualPath << " and "
           << diffPath;
}

} // namespace Brenvik::JuceBrenvikLib::testing
