/*
 * Writes a small green PNG to a temporary folder, reads drawables from XML that names it, paints
 * them into images and checks single pixels. The first two tests drive a DrawableImage directly
 * through Read and Paint. The last one goes through a whole SmartComponent, so that declaring,
 * owning and resizing extra drawables are covered too. Colours are chosen so that a pixel tells
 * which layer painted it: green is the picture, blue a background or a line.
 */
#include <gtest/gtest.h>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableImage.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableLine.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using testing::Render;
using testing::SaveSnapshot;
using testing::TestConstants;
using testing::Xml;

constexpr juce::uint32 kPictureGreen = 0xFF00FF00u;
constexpr juce::uint32 kPictureBlue = 0xFF0000FFu;

class DrawableImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is one instance shared by all tests, so it is dropped before and after each
        // of them to keep state from leaking across.
        BrenvikImageManager::DestroyInstance();
        // The pixels are not zeroed on creation; the clear below sets all of them to opaque green.
        juce::Image image(juce::Image::ARGB, 10, 10, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colour(kPictureGreen));
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        mPicture = mTemp.Write("pic.png",
                               std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }
    void TearDown() override { BrenvikImageManager::DestroyInstance(); }

    // <drawable-image attributes/> over a 20 x 20 reference.
    void Read(DrawableImage& drawable, const std::string& attributes)
    {
        drawable.SetReferenceBounds({0.0f, 0.0f, 20.0f, 20.0f});
        const Xml xml("<root><drawable-image title=\"i\" " + attributes + "/></root>");
        drawable.InitFromXML(xml.Node("drawable-image"), nullptr, constants, "", true);
    }

    // Declared first, so JUCE is up before the other members are built and still up when they are
    // destroyed. TearDown runs earlier still, so the image manager also goes while JUCE is alive.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Brenvik::testing::TempFolder mTemp;
    std::string mPicture;
    TestConstants constants;
};

TEST_F(DrawableImageTest, ImageIsStretchedOverItsRectangleAndClippedToRoundedCorners)
{
    struct Case
    {
        std::string attributes;
        bool cornerShown;
    };
    // The third case names a corner but gives it size 0: Paint clips only when a corner is chosen
    // and the size is above 0, so the corner pixel stays visible.
    const Case cases[] = {
        {"", true},
        {R"(rounded-corners-size="8")", false},
        {R"(rounded-corners="1" rounded-corners-size="0")", true},
    };
    for (const Case& c : cases)
    {
        DrawableImage drawable("i");
        // The rectangle covers x from 5 to 17 and y from 5 to 15 of the 20 x 20 reference.
        Read(drawable, "bg-image=\"" + mPicture + "\" x=\"5\" y=\"5\" w=\"12\" h=\"10\" " + c.attributes);
        EXPECT_EQ(drawable.GetImagePath(), mPicture);
        const juce::Image out = Render(20, 20, [&](juce::Graphics& g) { drawable.Paint(g); });
        // c refers into the array, so the pointer difference is its index and the pictures are
        // numbered 0 to 2.
        SaveSnapshot(out, "DrawableImage_" + std::to_string(&c - cases));
        EXPECT_EQ(out.getPixelAt(11, 10).getARGB(), kPictureGreen) << c.attributes;
        // Stretched: a 10-pixel image drawn as it is would stop at x = 15.
        EXPECT_GE(out.getPixelAt(16, 10).getAlpha(), 0xE0) << c.attributes;
        // This pixel and the one at (18, 10) lie outside the rectangle, so the picture must not
        // spread over the whole reference.
        EXPECT_EQ(out.getPixelAt(3, 3).getAlpha(), 0) << c.attributes;
        EXPECT_EQ(out.getPixelAt(18, 10).getAlpha(), 0) << c.attributes;
        // Even if the radius of 8 were cut to half the height, 5, the arc's centre would be (10,
        // 10) and the pixel's centre (5.5, 5.5) about 6.4 away, thus outside the arc.
        EXPECT_EQ(out.getPixelAt(5, 5).getAlpha() == 255, c.cornerShown) << c.attributes;
    }
}

TEST_F(DrawableImageTest, MissingImageLeavesThePathAndPaintsLikeADrawable)
{
    DrawableImage drawable("i");
    Read(drawable, R"(bg-image="no/such.png" bg-color="FF0000FF")");
    EXPECT_EQ(drawable.GetImagePath(), "");
    const juce::Image out = Render(20, 20, [&](juce::Graphics& g) { drawable.Paint(g); });
    EXPECT_EQ(out.getPixelAt(10, 10).getARGB(), kPictureBlue);

    Read(drawable, "bg-image=\"" + mPicture + "\"");
    // Needs the path set by the read before it: only a non-empty path can show that a failed
    // lookup changes nothing.
    Read(drawable, R"(bg-image="no/such.png")");
    EXPECT_EQ(drawable.GetImagePath(), mPicture);
    Read(drawable, R"(bg-image="")");
    EXPECT_EQ(drawable.GetImagePath(), "");
}

// What a widget's view XML declares under "graphics" is drawn with it, and
// follows its size.
TEST_F(DrawableImageTest, ComponentsDrawTheirDeclaredLinesAndImages)
{
    DeclarativeUI::SShared shared;
    SmartComponent parent("parent");
    parent.setBounds(0, 0, 400, 100);
    SmartComponent widget("w");
    parent.addAndMakeVisible(widget);
    const DeclarativeUI::testing::Fragment fragment("<w x=\"0\" y=\"0\" w=\"100\" h=\"20\"><graphics>"
                                                    "<line title=\"rule\" x1=\"0\" y1=\"10\" x2=\"60\" "
                                                    "y2=\"10\" line-thickness=\"2\" line-color=\"FF0000FF\"/>"
                                                    "<drawable-image title=\"logo\" bg-image=\"" +
                                                    mPicture +
                                                    "\" x=\"80\" y=\"0\" w=\"20\" h=\"20\"/></graphics></w>");
    ASSERT_EQ(DeclarativeUI::testing::ErrorOf(
                  [&] { SmartComponent::InitFromXML(fragment.Node("w"), &widget, shared); }),
              "");
    // An assertion that stops the test, since the next line indexes the list.
    ASSERT_EQ(widget.GetExtraDrawables().size(), 2u);
    EXPECT_NE(dynamic_cast<const DrawableLine*>(widget.GetExtraDrawables()[0].get()), nullptr);

    const juce::Image small = widget.createComponentSnapshot(widget.getLocalBounds());
    // The line ends at x = 60 and the picture starts at x = 80, so x = 30 hits the line, 90 the
    // picture and 70 the gap.
    EXPECT_EQ(small.getPixelAt(30, 10).getARGB(), kPictureBlue);
    EXPECT_EQ(small.getPixelAt(90, 10).getARGB(), kPictureGreen);
    EXPECT_EQ(small.getPixelAt(70, 10).getAlpha(), 0);

    // Doubles the size without reading the XML again. The line now runs from (0, 20) to (120, 20)
    // and the picture covers x from 160 to 200, so (110, 20) is blue only if the line grew, and
    // its old place at (30, 10) must be empty.
    widget.setSize(200, 40);
    const juce::Image large = widget.createComponentSnapshot(widget.getLocalBounds());
    SaveSnapshot(large, "component");
    EXPECT_EQ(large.getPixelAt(110, 20).getARGB(), kPictureBlue);
    EXPECT_EQ(large.getPixelAt(30, 10).getAlpha(), 0);
    EXPECT_EQ(large.getPixelAt(180, 30).getARGB(), kPictureGreen);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
