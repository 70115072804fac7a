#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/ShadowMaskCache.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr int kShadowTestSide = 120;

juce::Image BlankShadowCanvas()
{
    return juce::Image(juce::Image::ARGB, kShadowTestSide, kShadowTestSide, true, juce::SoftwareImageType());
}

bool SameShadowPixels(const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < da.height; ++y)
        if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y), static_cast<size_t>(da.width) * 4) != 0)
            return false;
    return true;
}

// The toolkit's own drawing of the shadow, on a canvas that shows all of it.
juce::Image ToolkitShadow(const juce::Path& path, int radius, juce::Point<int> offset)
{
    juce::Image image = BlankShadowCanvas();
    juce::Graphics g(image);
    juce::DropShadow(juce::Colour(0xc0102030u), radius, offset).drawForPath(g, path);
    return image;
}

juce::Image CachedShadow(ShadowMaskCache& cache, const juce::Path& path, int radius, juce::Point<int> offset)
{
    juce::Image image = BlankShadowCanvas();
    juce::Graphics g(image);
    cache.Draw(g, juce::Colour(0xc0102030u), radius, offset, path);
    return image;
}

juce::Path ShadowTestRoundedBox(float x, float y, float corner = 5.0f)
{
    juce::Path path;
    path.addRoundedRectangle(x, y, 30.0f, 20.0f, corner);
    return path;
}

// Two overlapping boxes: the overlap is a hole under even-odd winding only.
juce::Path ShadowTestOverlap(bool nonZero)
{
    juce::Path path;
    path.addRectangle(40.0f, 40.0f, 30.0f, 30.0f);
    path.addRectangle(55.0f, 55.0f, 30.0f, 30.0f);
    path.setUsingNonZeroWinding(nonZero);
    return path;
}

juce::Path ShadowTestArc(float toRadians)
{
    juce::Path path;
    path.addPieSegment(35.0f, 35.0f, 50.0f, 50.0f, -2.4f, toRadians, 0.7f);
    return path;
}

// Painting makes the toolkit's font caches, which it deletes at its shutdown.
class ShadowMaskCacheTest : public ::testing::Test
{
    const juce::ScopedJuceInitialiser_GUI mToolkit;
};

struct ShadowCase
{
    const char* name;
    juce::Path path;
    int radius;
    juce::Point<int> offset;
};

// Each case differs from an earlier one in one thing a mask depends on, so
// a key that left it out hands back the earlier case's shadow.
std::vector<ShadowCase> ShadowCases()
{
    return {
        {"box", ShadowTestRoundedBox(30.0f, 30.0f), 4, {2, 3}},
        {"box moved by whole pixels", ShadowTestRoundedBox(47.0f, 61.0f), 4, {2, 3}},
        {"box moved by half a pixel", ShadowTestRoundedBox(30.5f, 30.0f), 4, {2, 3}},
        {"box, other radius", ShadowTestRoundedBox(30.0f, 30.0f), 7, {2, 3}},
        {"box, other offset", ShadowTestRoundedBox(30.0f, 30.0f), 4, {-3, 0}},
        {"overlap, non-zero", ShadowTestOverlap(true), 3, {0, 0}},
        {"overlap, even-odd", ShadowTestOverlap(false), 3, {0, 0}},
        {"arc", ShadowTestArc(1.0f), 2, {1, 1}},
        {"arc, a little longer", ShadowTestArc(1.05f), 2, {1, 1}},
        {"radius 1", ShadowTestArc(1.0f), 1, {0, 2}},
    };
}

TEST_F(ShadowMaskCacheTest, EveryShadowPaintsAsTheToolkitsOwnAndWholePixelMovesShareAMask)
{
    ShadowMaskCache cache(size_t{1} << 20);
    for (const ShadowCase& c : ShadowCases())
    {
        const juce::Image expected = ToolkitShadow(c.path, c.radius, c.offset);
        EXPECT_TRUE(SameShadowPixels(CachedShadow(cache, c.path, c.radius, c.offset), expected)) << c.name;
        // The second paint comes from the kept mask.
        EXPECT_TRUE(SameShadowPixels(CachedShadow(cache, c.path, c.radius, c.offset), expected))
            << c.name << ", painted again";
    }
    // Ten cases; the whole-pixel move and the other offset reuse the box's
    // mask.
    EXPECT_EQ(cache.GetMadeCount(), 8u);
}

TEST_F(ShadowMaskCacheTest, TheBudgetDropsTheLeastRecentlyUsedAndRefusesHugeShapes)
{
    std::vector<juce::Path> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(ShadowTestRoundedBox(10.0f, 10.0f, 2.0f + static_cast<float>(i)));
    // Room for four of the boxes' masks, each the same size.
    size_t entry = 0;
    {
        ShadowMaskCache sizing(size_t{1} << 20);
        ASSERT_NE(sizing.Get(boxes[0], 4), nullptr);
        entry = sizing.GetBytes();
    }
    const size_t budget = entry * 9 / 2;
    ShadowMaskCache cache(budget);
    const auto first = cache.Get(boxes[0], 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 40);
    EXPECT_EQ(first->height, 30);
    for (int i = 1; i < 4; ++i)
        cache.Get(boxes[static_cast<size_t>(i)], 4);
    // Used again: the second box is now the oldest.
    EXPECT_EQ(cache.Get(boxes[0], 4), first);
    cache.Get(boxes[4], 4);
    EXPECT_EQ(cache.GetMaskCount(), 4u);
    EXPECT_LE(cache.GetBytes(), budget);
    EXPECT_EQ(cache.GetMadeCount(), 5u);
    EXPECT_EQ(cache.Get(boxes[0], 4), first);
    cache.Get(boxes[1], 4);
    EXPECT_EQ(cache.GetMadeCount(), 6u);

    juce::Path huge;
    huge.addRectangle(-500.0f, -500.0f, 1000.0f, 1000.0f);
    EXPECT_EQ(cache.Get(huge, 4), nullptr);
    juce::Path unbounded;
    unbounded.addRectangle(0.0f, 0.0f, std::numeric_limits<float>::infinity(), 10.0f);
    EXPECT_EQ(cache.Get(unbounded, 4), nullptr);
    EXPECT_EQ(cache.Get(juce::Path(), 4), nullptr);
    EXPECT_EQ(cache.GetMadeCount(), 6u);
    // A huge shape still casts its shadow where the clip shows it.
    const juce::Image expected = ToolkitShadow(huge, 4, {0, 0});
    EXPECT_TRUE(SameShadowPixels(CachedShadow(cache, huge, 4, {0, 0}), expected));
}

// Render threads of several editors paint at once while the budget drops
// masks: every paint must still see its own shape's whole mask.
TEST_F(ShadowMaskCacheTest, ThreadsPaintingAtOnceWhileMasksAreDroppedEachGetTheirOwnShape)
{
    ShadowMaskCache cache(4 * 1800);
    std::vector<juce::Path> boxes;
    for (int i = 0; i < 12; ++i)
        boxes.push_back(ShadowTestRoundedBox(10.0f + 0.125f * static_cast<float>(i), 10.0f));
    std::vector<std::vector<uint8_t>> expected;
    {
        ShadowMaskCache reference(size_t{1} << 20);
        for (const juce::Path& box : boxes)
            expected.push_back(reference.Get(box, 4)->pixels);
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int n = 0; n < 300; ++n)
                {
                    const size_t i = static_cast<size_t>(n * 5 + t) % boxes.size();
                    const auto mask = cache.Get(boxes[i], 4);
                    if (mask == nullptr || mask->pixels != expected[i])
                        ++wrong;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(cache.GetBytes(), size_t{4 * 1800});
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
