/*
 * Checks the image knob against real PNG files: the fixture writes small flat-coloured pictures to
 * a temporary folder, knobs load them through XML attributes, and the tests compare single pixels
 * of what is painted. A test subclass turns dragging and the learn overlay into plain fields, so
 * hover looks are reached without mouse events. A knob is sized, read and passed through
 * UpdateAfterChildrenLoading before its pixels are compared. The last test paints several looks
 * side by side and compares the sheet with an approved picture.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftImageKnob.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;

// Each role has its own opaque colour, so one pixel tells which image was drawn last: grey is the
// background, blue the centre, green the hovered centre, red the span hover, and magenta a tint.
const juce::Colour kSoftImageKnobTestGrey(0xff404040u);
const juce::Colour kSoftImageKnobTestBlue(0xff0000ffu);
const juce::Colour kSoftImageKnobTestGreen(0xff00ff00u);
const juce::Colour kSoftImageKnobTestRed(0xffff0000u);
const juce::Colour kSoftImageKnobTestMagenta(0xffff00ffu);

// A soft image knob whose drag and learn states are plain fields, bound to
// parameter 0 of a generator that outlives it.
class SoftImageKnobTestKnob : public SoftImageKnob
{
public:
    explicit SoftImageKnobTestKnob(SliderTesting::GestureControllerGenerator& generator)
        : SoftImageKnob("k", {}, &generator, {0})
    {
        // The tests that compare pixels rely on this size; a height of 100 also becomes the
        // reference that the scale check later doubles.
        setSize(100, 100);
    }

    // ShowsSpanHover and IsHoveredOrDragged both ask this, so setting the field is enough to bring
    // up the hover look.
    bool IsDragInProgress() const override { return dragging; }
    juce::Colour GetDisplayedMidiOverlayColour() override { return midiOverlay; }

    using SoftImageKnob::Paint;
    juce::Image Paint(const std::function<void(juce::Graphics&)>& draw)
    {
        // The image starts fully transparent, so an alpha of 0 at a pixel proves that nothing was
        // drawn there.
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        draw(g);
        return image;
    }
    juce::Image Paint()
    {
        // Runs the full layer order, background image to centre, where the other overload runs
        // just the drawing it is handed.
        return Paint([this](juce::Graphics& g) { DrawBackground(g); });
    }
    void CallSlot(const std::string& name, const std::string& text)
    {
        SignalInfo info;
        // A failed assertion returns from this helper alone; the calling test goes on with its
        // remaining checks.
        ASSERT_TRUE(GetSlot(name, info)) << name;
        // The cast has to name exactly the function type the slot was registered with, or it
        // throws.
        boost::any_cast<std::function<void(const std::string&)>>(info.object)(text);
    }

    bool dragging = false;
    juce::Colour midiOverlay{0x00ffffffu};
};

class SoftImageKnobTest : public ::testing::Test
{
protected:
    // Images are written before any knob exists, because SetSpecificAttributes throws for a named
    // image that cannot be loaded.
    SoftImageKnobTest()
    {
        // The span hover image covers only the top half of the knob.
        juce::Image span(juce::Image::ARGB, 10, 10, true);
        span.clear({0, 0, 10, 5}, kSoftImageKnobTestRed);
        mBackground = Write("bg.png", Solid(10, 10, kSoftImageKnobTestGrey));
        mCentre = Write("centre.png", Solid(20, 10, kSoftImageKnobTestBlue));
        mHover = Write("hover.png", Solid(20, 10, kSoftImageKnobTestGreen));
        mSpan = Write("span.png", span);
        mGenerator.params[0] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
    }
    // The image cache outlives the test otherwise, and its pictures with it.
    ~SoftImageKnobTest() override { BrenvikImageManager::DestroyInstance(); }

    static juce::Image Solid(int width, int height, juce::Colour colour)
    {
        // The pixels are left uncleared here, as the next line fills all of them.
        juce::Image image(juce::Image::ARGB, width, height, false);
        image.clear(image.getBounds(), colour);
        return image;
    }
    std::string Write(const std::string& name, const juce::Image& image)
    {
        const std::string path = mFolder.Path() + "/" + name;
        testing::WriteSnapshotPng(image, path);
        return path;
    }
    void Read(SoftImageKnob& knob, const std::string& attributes)
    {
        // The fragment lives until the end of this call, so the node is valid for as long as the
        // attributes are being read.
        const Fragment fragment("<softimageknob " + attributes + "/>");
        knob.SetSpecificAttributes(fragment.Node(), mShared);
    }

    // Declared first, so JUCE is up before the other members are built and goes down after they
    // are gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    Brenvik::testing::TempFolder mFolder;
    DeclarativeUI::SShared mShared;
    SliderTesting::GestureControllerGenerator mGenerator;
    std::string mBackground;
    std::string mCentre;
    std::string mHover;
    std::string mSpan;
};

TEST_F(SoftImageKnobTest, MissingImagesStopTheBuildWithTheirMessage)
{
    SliderTesting::XmlSliderBuilder builder;
    builder.model.params[0] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
    const std::string missing = mFolder.Path() + "/none.png";
    // The rows take the error branches in turn: neither centre image, a missing centre, a missing
    // hover image beside a good centre, and a missing span image. The last row names just a hover
    // image, which shows that the centre image itself is optional.
    const struct
    {
        std::string attributes;
        std::string error;
    } cases[] = {
        // A soft image knob needs at least one centre image.
        {"", "Can't find center-hover-image  for component k"},
        {"center-image='" + missing + "'", "Can't find center-image " + missing + " for component k"},
        {"center-image='" + mCentre + "' center-hover-image='" + missing + "'",
         "Can't find center-hover-image " + missing + " for component k"},
        {"center-hover-image='" + mHover + "' span-hover-image='" + missing + "'",
         "Can't find span-hover-image " + missing + " for component k"},
    };
    for (const auto& c : cases)
    {
        const std::string error =
            ErrorOf([&] { builder.Build("<softimageknob param='p0' " + c.attributes + "/>"); });
        // A search limited to position 0 is a "starts with" test. The added bracket pins the end
        // of the expected message, while the text that follows it stays free to change.
        EXPECT_EQ(error.rfind(c.error + "(", 0), 0u) << error;
    }

    // Only the hover image is enough; the knob keeps the soft knob's entries.
    const std::unique_ptr<ISlider> built =
        builder.Build("<softimageknob param='p0' angle='2' center-hover-image='" + mHover + "'/>");
    EXPECT_EQ(built->GetViewName(), "softimageknob");
    const DeclarativeUI::AttributesMap& map = built->GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "softimageknob");
    // Reading 2 back shows both that the base parsed its own attribute and that its entry is
    // reachable through the image knob's map.
    EXPECT_FLOAT_EQ(static_cast<float>(map.GetEntry("angle").getter(*built)), 2.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(map.GetEntry("center-image-w").defaultValue), -1.0f);
    // No colour was given, so the getter returns the unset value, which has no alpha.
    EXPECT_EQ(static_cast<juce::Colour>(map.GetEntry("bg-image-color").getter(*built)),
              juce::Colour(0x00ffffffu));
}

TEST_F(SoftImageKnobTest, CentreRectangleResolvesOnceTheKnobHasItsSize)
{
    // The first row takes 20 by 10 from the picture, and the second keeps its explicit size and
    // gets y 0 by default. In the third, 0.5 of 80 gives 40, the missing height defaults to 1 and
    // gives 60, and the pixel width 7 is ignored.
    const struct
    {
        std::string attributes;
        int width;
        int height;
        juce::Rectangle<float> expected;
    } cases[] = {
        // Without a size the centre image gives it.
        {"center-image-x='3' center-image-y='4'", 100, 100, {3.0f, 4.0f, 20.0f, 10.0f}},
        {"center-image-x='3' center-image-w='30' center-image-h='8'", 100, 100, {3.0f, 0.0f, 30.0f, 8.0f}},
        // One relative attribute makes the whole rectangle relative.
        {"center-image-relative-w='0.5' center-image-w='7'", 80, 60, {0.0f, 0.0f, 40.0f, 60.0f}},
        {"center-image-relative-x='0.25' center-image-relative-y='0.5' center-image-relative-h='0.1'",
         80,
         60,
         {20.0f, 30.0f, 80.0f, 6.0f}},
    };
    for (const auto& c : cases)
    {
        SoftImageKnobTestKnob knob(mGenerator);
        // The size has to be set before the loading call below, since the fractions are multiplied
        // by it just once.
        knob.setSize(c.width, c.height);
        Read(knob, "center-image='" + mCentre + "' " + c.attributes);
        knob.UpdateAfterChildrenLoading();
        EXPECT_EQ(knob.GetCenterRectangle(), c.expected) << c.attributes;
        // A second loading must not scale the fractions again.
        knob.UpdateAfterChildrenLoading();
        EXPECT_EQ(knob.GetCenterRectangle(), c.expected) << c.attributes;
        // The hover image falls back to the centre one.
        EXPECT_EQ(knob.GetImagePath("center-hover-image"), knob.GetImagePath("center-image"));
    }

    // Without a centre image nothing is resolved.
    SoftImageKnobTestKnob hoverOnly(mGenerator);
    Read(hoverOnly, "center-hover-image='" + mHover + "' center-image-relative-w='0.5'");
    hoverOnly.UpdateAfterChildrenLoading();
    // The flag still set and the untouched fractions 0.5 and 1 show that the early return left
    // everything as read.
    EXPECT_TRUE(hoverOnly.IsCenterRelative());
    EXPECT_EQ(hoverOnly.GetCenterRectangle(), juce::Rectangle<float>(0.0f, 0.0f, 0.5f, 1.0f));
}

TEST_F(SoftImageKnobTest, CentreImageFollowsHoverScaleAndLearnOverlay)
{
    SoftImageKnobTestKnob knob(mGenerator);
    Read(knob, "center-image='" + mCentre + "' center-hover-image='" + mHover +
                   "' center-image-x='10' center-image-y='20' center-image-w='30' center-image-h='10'");
    knob.UpdateAfterChildrenLoading();
    // Calls DrawCenter alone, without ring or background, so transparent pixels mark the edge of
    // the centre rectangle.
    const auto centre = [&](bool hovered, bool enabled = true)
    { return knob.Paint([&](juce::Graphics& g) { knob.DrawCenter(g, hovered, enabled); }); };

    juce::Image image = centre(false);
    // The rectangle covers x 10 to 39 and y 20 to 29: the first point lies inside, the next to its
    // right, the third below it.
    EXPECT_EQ(image.getPixelAt(25, 25), kSoftImageKnobTestBlue);
    EXPECT_EQ(image.getPixelAt(45, 25).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(25, 35).getAlpha(), 0);
    EXPECT_EQ(centre(true).getPixelAt(25, 25), kSoftImageKnobTestGreen);
    // The knob drawn through its whole painting shows the disc image too.
    EXPECT_EQ(knob.Paint().getPixelAt(25, 25), kSoftImageKnobTestBlue);

    // The learn overlay tints the image, but not on a disabled knob.
    knob.midiOverlay = kSoftImageKnobTestMagenta;
    // The tint is opaque, so it replaces the blue completely instead of mixing with it.
    EXPECT_EQ(centre(false).getPixelAt(25, 25), kSoftImageKnobTestMagenta);
    knob.setEnabled(false);
    EXPECT_EQ(centre(false, false).getPixelAt(25, 25), kSoftImageKnobTestBlue);
    // Both states go back to normal so that the scale checks below see the plain blue image.
    knob.setEnabled(true);
    knob.midiOverlay = juce::Colour(0x00ffffffu);

    // At twice the reference height the rectangle doubles.
    knob.setSize(200, 200);
    image = centre(false);
    EXPECT_EQ(image.getPixelAt(50, 50), kSoftImageKnobTestBlue);
    EXPECT_EQ(image.getPixelAt(79, 59), kSoftImageKnobTestBlue);
    EXPECT_EQ(image.getPixelAt(81, 50).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(50, 61).getAlpha(), 0);
}

TEST_F(SoftImageKnobTest, BackgroundAndSpanHoverImagesFollowTheirColours)
{
    // Tells whether a row's colours arrive with the XML attributes or through slot calls after
    // loading; both ways have to give the same picture.
    enum class Via
    {
        Attributes,
        Slots,
    };
    // Top and bottom are the colours expected at (50, 10) and (50, 90). The span image fills just
    // the upper half, so its colour may appear at the top while the bottom keeps showing the
    // background.
    const struct
    {
        Via via;
        std::string bgColour;
        std::string spanColour;
        bool dragging;
        juce::Colour top;
        juce::Colour bottom;
    } cases[] = {
        {Via::Attributes, "", "", false, kSoftImageKnobTestGrey, kSoftImageKnobTestGrey},
        // A tint without alpha leaves the image as it is.
        {Via::Attributes, "00ff0000", "", false, kSoftImageKnobTestGrey, kSoftImageKnobTestGrey},
        {Via::Attributes, "ffff00ff", "", false, kSoftImageKnobTestMagenta, kSoftImageKnobTestMagenta},
        {Via::Slots, "nothex", "", false, kSoftImageKnobTestGrey, kSoftImageKnobTestGrey},
        {Via::Slots, "ffff00ff", "", false, kSoftImageKnobTestMagenta, kSoftImageKnobTestMagenta},
        // Over the ring the span image shows: untinted without a colour,
        // not at all for a colour without alpha, else tinted.
        {Via::Attributes, "", "", true, kSoftImageKnobTestRed, kSoftImageKnobTestGrey},
        {Via::Attributes, "", "0000ff00", true, kSoftImageKnobTestGrey, kSoftImageKnobTestGrey},
        {Via::Attributes, "", "ff00ff00", true, kSoftImageKnobTestGreen, kSoftImageKnobTestGrey},
        {Via::Slots, "", "ff00ff00", true, kSoftImageKnobTestGreen, kSoftImageKnobTestGrey},
        {Via::Slots, "", "not a colour", true, kSoftImageKnobTestRed, kSoftImageKnobTestGrey},
        {Via::Slots, "", "ff00ff00", false, kSoftImageKnobTestGrey, kSoftImageKnobTestGrey},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(index++);
        SoftImageKnobTestKnob knob(mGenerator);
        ASSERT_TRUE(knob.SetImagePath("bg-image", mBackground, true));
        // The centre image takes its own 20 by 10 size at (40, 40), well away from both sampled
        // points.
        std::string attributes = "center-image='" + mCentre +
                                 "' center-image-x='40' center-image-y='40' span-hover-image='" + mSpan + "'";
        // An empty text in a row means that no colour is given at all, so the attribute or slot
        // call is left out.
        if (c.via == Via::Attributes && !c.bgColour.empty())
            attributes += " bg-image-color='" + c.bgColour + "'";
        if (c.via == Via::Attributes && !c.spanColour.empty())
            attributes += " span-hover-image-color='" + c.spanColour + "'";
        Read(knob, attributes);
        knob.UpdateAfterChildrenLoading();
        if (c.via == Via::Slots && !c.bgColour.empty())
            knob.CallSlot("SetBgImageColor", c.bgColour);
        if (c.via == Via::Slots && !c.spanColour.empty())
            knob.CallSlot("SetSpanHoverImageColor", c.spanColour);
        // Set after reading and before painting; with the pointer elsewhere this alone decides
        // whether the span image shows.
        knob.dragging = c.dragging;
        const juce::Image image = knob.Paint();
        EXPECT_EQ(image.getPixelAt(50, 10), c.top);
        EXPECT_EQ(image.getPixelAt(50, 90), c.bottom);
    }
}

// Image knobs as the editor shows them, for a person to look at.
TEST_F(SoftImageKnobTest, SnapshotOfTypicalLooks)
{
    const int size = 96;
    // Starts transparent, so the corners around the disc let the panel colour through on the
    // sheet.
    juce::Image face(juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g(face);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xff5a606bu), 30.0f, 20.0f,
                                               juce::Colour(0xff1c1f24u), 70.0f, 90.0f, false));
        g.fillEllipse(6.0f, 6.0f, 84.0f, 84.0f);
    }
    juce::Image cap(juce::Image::ARGB, 48, 48, true);
    {
        juce::Graphics g(cap);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd7dbe2u), 14.0f, 10.0f,
                                               juce::Colour(0xff7b818cu), 36.0f, 44.0f, false));
        g.fillEllipse(2.0f, 2.0f, 44.0f, 44.0f);
    }
    // Copying a juce::Image by value shares its pixels, so without a real copy the fade below
    // would change the normal cap too.
    juce::Image capHover = cap.createCopy();
    capHover.multiplyAllAlphas(0.8f);
    juce::Image halo(juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g(halo);
        g.setColour(juce::Colour(0x70ffa040u));
        g.drawEllipse(4.0f, 4.0f, 88.0f, 88.0f, 6.0f);
    }
    // On a knob of 96 the fractions give 24, 24, 48, 48, so the 48 pixel cap is drawn at its own
    // size in the middle.
    const std::string common = "center-image='" + Write("cap.png", cap) + "' center-hover-image='" +
                               Write("caphover.png", capHover) + "' span-hover-image='" +
                               Write("halo.png", halo) +
                               "' center-image-relative-x='0.25' center-image-relative-y='0.25'"
                               " center-image-relative-w='0.5' center-image-relative-h='0.5'";
    const std::string facePath = Write("face.png", face);
    const struct
    {
        float value;
        bool dragging;
        std::string attributes;
    } looks[] = {
        {0.0f, false, ""},
        {0.4f, false, "ring-thickness='0.15'"},
        {0.75f, true, "ring-thickness='0.15'"},
        {0.6f, false, "ring-thickness='0.15' bg-image-color='60ff8a1e'"},
        {0.3f, true, "ring-thickness='0.15' bipolar='1' span-hover-image-color='ff40c0ff'"},
    };
    const juce::Colour panel(0xff24272cu);
    juce::Image sheet(juce::Image::ARGB, size * static_cast<int>(std::size(looks)), size, true);
    juce::Graphics sheetGraphics(sheet);
    sheetGraphics.fillAll(panel);
    int i = 0;
    for (const auto& look : looks)
    {
        SoftImageKnobTestKnob knob(mGenerator);
        knob.setSize(size, size);
        knob.GetForeground().SetColour(juce::Colour(0xffff8a1eu));
        knob.GetBackground().SetColour(juce::Colour(0xff3a3e45u));
        ASSERT_TRUE(knob.SetImagePath("bg-image", facePath, true));
        // The generator is shared by all the looks, so each knob is painted before the next turn
        // changes the value.
        mGenerator.params[0].value = look.value;
        Read(knob, common + " " + look.attributes);
        knob.UpdateAfterChildrenLoading();
        knob.dragging = look.dragging;
        // Restores the origin at the end of each turn; without it the offsets would add up and
        // later knobs would land outside the sheet.
        juce::Graphics::ScopedSaveState state(sheetGraphics);
        sheetGraphics.setOrigin(i++ * size, 0);
        knob.DrawBackground(sheetGraphics);
    }
    // Every knob shows its cap in the middle.
    for (int k = 0; k < i; ++k)
        EXPECT_NE(sheet.getPixelAt(k * size + size / 2, size / 2), panel) << k;
    // The sheet is compared after the simple check above, which would already reveal a knob
    // without its centre.
    EXPECT_TRUE(testing::MatchesApprovedPicture(sheet, "looks"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
