/*
 * Reads lines from XML under a chosen reference size, then checks the stored fractions and the
 * painted pixels. The first test resizes the reference after reading, to show that the points
 * scale with it. The second covers what is stored when the size or some coordinates are missing,
 * and what a child takes from its parent.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableLine.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::Render;
using testing::SaveSnapshot;
using testing::TestConstants;
using testing::Xml;

constexpr juce::uint32 kLineRed = 0xFFFF0000u;

bool IsLinePixel(const juce::Image& image, int x, int y)
{
    // An exact match, so a pixel blended at an antialiased edge does not count as part of the
    // line.
    return image.getPixelAt(x, y).getARGB() == kLineRed;
}

class DrawableLineTest : public ::testing::Test
{
protected:
    // Reads <line attributes/> into line under a reference of width x height
    // (none when 0).
    void Read(DrawableLine& line, const std::string& attributes, float width, float height)
    {
        // The reference has to be set before InitFromXML, which divides the points by its size.
        if (width > 0.0f)
            line.SetReferenceBounds({0.0f, 0.0f, width, height});
        const Xml xml("<root><line title=\"l\" line-thickness=\"2\" line-color=\"FFFF0000\" " + attributes +
                      "/></root>");
        line.InitFromXML(xml.Node("line"), nullptr, constants, "", true);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    TestConstants constants;
};

TEST_F(DrawableLineTest, PointsAreKeptRelativeAndFollowTheReference)
{
    DrawableLine line("l");
    Read(line, R"(x1="0" y1="10" x2="100" y2="10")", 100.0f, 20.0f);
    EXPECT_EQ(line.GetLine(), (DrawableLine::Line{0.0f, 0.5f, 1.0f, 0.5f}));
    EXPECT_EQ(line.GetThickness(), 2.0f);

    const juce::Image small = Render(100, 20, [&](juce::Graphics& g) { line.Paint(g); });
    // A stroke 2 thick around y = 10 covers y from 9 to 11, which is pixel rows 9 and 10 but not
    // row 12.
    EXPECT_TRUE(IsLinePixel(small, 50, 10));
    EXPECT_TRUE(IsLinePixel(small, 50, 9));
    EXPECT_FALSE(IsLinePixel(small, 50, 12));

    // The stored 0.5 now gives y = 0.5 * 40 = 20, and the end moves to x = 200, so row 10 must be
    // empty.
    line.SetReferenceBounds({0.0f, 0.0f, 200.0f, 40.0f});
    const juce::Image large = Render(200, 40, [&](juce::Graphics& g) { line.Paint(g); });
    SaveSnapshot(large, "200x40");
    EXPECT_TRUE(IsLinePixel(large, 190, 20));
    EXPECT_FALSE(IsLinePixel(large, 50, 10));
}

TEST_F(DrawableLineTest, MissingPointsAndReferencesAndInheritance)
{
    // Read before the component has a size: nothing can be kept.
    DrawableLine early("early");
    Read(early, R"(x1="0" y1="10" x2="100" y2="10")", 0.0f, 0.0f);
    EXPECT_EQ(early.GetLine(), (DrawableLine::Line{0.0f, 0.0f, 0.0f, 0.0f}));
    // A size that arrives after reading cannot bring the points back: the stored zeros still scale
    // to a line of no length.
    early.SetReferenceBounds({0.0f, 0.0f, 100.0f, 20.0f});
    const juce::Image nothing = Render(100, 20, [&](juce::Graphics& g) { early.Paint(g); });
    EXPECT_FALSE(IsLinePixel(nothing, 0, 0));
    EXPECT_FALSE(IsLinePixel(nothing, 50, 10));

    // A missing coordinate is 0.
    DrawableLine half("half");
    Read(half, R"(x2="50")", 100.0f, 20.0f);
    EXPECT_EQ(half.GetLine(), (DrawableLine::Line{0.0f, 0.0f, 0.5f, 0.0f}));

    // Without points of its own a line draws its parent's.
    DrawableLine child("child");
    // half is declared before child and therefore outlives it, as the parent link is a plain
    // pointer.
    child.SetParent(&half);
    Read(child, "", 100.0f, 20.0f);
    EXPECT_EQ(child.GetLine(), half.GetLine());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
