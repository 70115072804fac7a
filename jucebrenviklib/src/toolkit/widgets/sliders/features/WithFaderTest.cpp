/*
 * Builds sliders with a fader from short XML texts and checks error messages, drawn pixels, hit
 * areas, gestures, slots and release modes. The fixture makes a slider over one parameter model,
 * Read feeds it attributes, and the tests then look at its fields, at a picture painted into
 * memory, or at the values and calls that the model recorded. Most expected positions follow from
 * one sum: (travel - handle size) * value gives the handle's near edge. The last test takes the
 * longer path, from an XML file through a UI builder to real components, and repeats the main
 * checks there.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/BrenvikImageManager.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SoftKnob.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;
using SliderTesting::SliderTestEvent;

// Alpha is the top byte and is full in all three. Near compares alpha as well, so a pixel that
// nothing was drawn on can't pass for one of these.
constexpr juce::uint32 kFaderTestGreen = 0xff00ff00u;
constexpr juce::uint32 kFaderTestRed = 0xffff0000u;
constexpr juce::uint32 kFaderTestBlue = 0xff0000ffu;

// A fader on the plain slider view, its settings open to the tests.
class FaderTestSlider : public SliderOf<ISlider, Fader>
{
public:
    using SliderComposer::SliderComposer;
    using WithFader::mArrowsSize;
    using WithFader::mColour;
    using WithFader::mForceDragReleasePos;
    using WithFader::mGlow;
    using WithFader::mGlowSize;
    using WithFader::mHoverColour;
    using WithFader::mPaddingWidth;
    using WithFader::mShape;
    using WithFader::mSize;

    using SliderOf<ISlider, Fader>::Paint;
    // Only what the features draw: the plain view paints nothing.
    juce::Image Paint()
    {
        // The last argument clears the image to transparent. Tests rely on this: a pixel left at
        // alpha 0 is one that the features did not touch.
        juce::Image image(juce::Image::ARGB, getWidth(), getHeight(), true);
        juce::Graphics g(image);
        DrawBackground(g);
        return image;
    }
};

// Shares the model, the view folder and the helpers between the tests. GoogleTest makes a new
// fixture for every test, so parameter values changed in one don't reach the next.
class WithFaderTest : public ::testing::Test
{
protected:
    // The value 0.25 is the base of most expected numbers below: with a travel of 200 and a handle
    // of 20 it puts the handle at 45. Tests that need another value write it to the model first.
    WithFaderTest() { mGenerator.params[0] = {"Level", {}, 0.25f, 0.0f, 0, {}}; }
    // The image cache outlives the test otherwise, and its pictures with it.
    ~WithFaderTest() override { BrenvikImageManager::DestroyInstance(); }

    // Returns a slider that has its size but no fader settings yet; a test calls Read next to give
    // it some. The slider is bound to mGenerator by pointer, so it must go before the fixture
    // does, which holds for sliders local to a test body.
    std::unique_ptr<FaderTestSlider> Make(bool horizontal, int width, int height, bool reverse = false)
    {
        ISliderAttribute attributes;
        attributes.mDirection = horizontal ? ISliderAttribute::DragDirection::Horizontal
                                           : ISliderAttribute::DragDirection::Vertical;
        attributes.mReverse = reverse;
        // The list holds parameter 0, the "Level" entry set up in the constructor. Tests for
        // another parameter build their slider directly.
        auto slider =
            std::make_unique<FaderTestSlider>("k", attributes, &mGenerator, std::vector<uint32_t>{0});
        slider->setSize(width, height);
        slider->UpdateAfterChildrenLoading();
        return slider;
    }

    // Reads the element's fader attributes; the error text, empty when none.
    std::string Read(ISlider& slider, const std::string& xml)
    {
        // The fragment is kept in a local so that its node stays valid for the whole call below.
        const Fragment fragment(xml);
        // "k" is the element name that shows up in the expected error texts. Read may be called
        // again on the same slider, and several tests do so to change one setting and compare.
        return ErrorOf([&] { slider.SetFeatureAttributes(fragment.Node(), "k", mShared, {}); });
    }

    // A picture of one colour in the view folder; its full path.
    std::string WritePicture(const std::string& name, juce::uint32 argb, int width, int height)
    {
        // The image is created uncleared because the next line sets every pixel anyway.
        juce::Image image(juce::Image::ARGB, width, height, false, juce::SoftwareImageType());
        image.clear(image.getBounds(), juce::Colour(argb));
        juce::MemoryOutputStream stream;
        juce::PNGImageFormat().writeImageToStream(image, stream);
        // The length is passed along with the pointer, since PNG data contains zero bytes and a
        // string built from the pointer alone would end at the first of them.
        return mFolder.Write(name,
                             std::string(static_cast<const char*>(stream.getData()), stream.getDataSize()));
    }

    // Blending may round one step apart.
    static bool Near(juce::Colour a, juce::Colour b)
    {
        // The tolerance holds per channel: 0xfe against 0xff is close, 0xfc against 0xff is not.
        const auto close = [](int x, int y) { return std::abs(x - y) <= 2; };
        return close(a.getRed(), b.getRed()) && close(a.getGreen(), b.getGreen()) &&
               close(a.getBlue(), b.getBlue()) && close(a.getAlpha(), b.getAlpha());
    }

    // The columns of row y whose pixel is colour, as "first-last" runs.
    static std::string Columns(const juce::Image& image, int y, juce::uint32 colour)
    {
        // Walks the row with start as the open run's first column, or -1 when no run is open. A
        // row with green from 45 to 64 opens at x = 45, closes at x = 65 and gives "45-64".
        // Several runs are joined by commas, and a row without a match gives an empty text.
        std::string runs;
        int start = -1;
        // The loop goes one past the last column so that a run touching the right edge is closed
        // too. At that x the width test below fails first, so no pixel outside the image is read.
        for (int x = 0; x <= image.getWidth(); ++x)
        {
            const bool hit = x < image.getWidth() && Near(image.getPixelAt(x, y), juce::Colour(colour));
            if (hit && start < 0)
                start = x;
            if (!hit && start >= 0)
            {
                runs += (runs.empty() ? "" : ",") + std::to_string(start) + "-" + std::to_string(x - 1);
                start = -1;
            }
        }
        return runs;
    }

    // Compares the image under the given name instead of just storing it. A mismatch fails the
    // test but lets it go on, so the pixel checks after it still report.
    static void Save(const juce::Image& image, const std::string& name)
    {
        EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(image, name));
    }

    // Declared first, so it is built before the other members and destroyed after them. JUCE is
    // therefore still up while the fixture's destructor drops the image cache.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder mFolder;
    DeclarativeUI::SShared mShared;
    SliderTesting::GestureControllerGenerator mGenerator;
};

// Covers the settings that SetFeatureAttributes must refuse, the one mix of images it must accept,
// and the handle size taken from a picture.
TEST_F(WithFaderTest, BuildingChecksSizesImagesAndTexts)
{
    // The two pictures share their width and differ by one pixel in height, so the size check has
    // to look at both dimensions to tell them apart.
    const std::string wide = WritePicture("wide.png", kFaderTestGreen, 20, 8);
    const std::string taller = WritePicture("taller.png", kFaderTestRed, 20, 9);
    struct Case
    {
        std::string xml;
        const char* error;
    };
    // The first two cases expect the same message: a size of 0 counts as no size, even when a
    // colour is given. The shape case shows that shape names are case-sensitive.
    const std::vector<Case> cases = {
        {"<k/>", "Fader k needs a fader-image or a fader-size"},
        {"<k fader-size='0' fader-color='ff00ff00'/>", "Fader k needs a fader-image or a fader-size"},
        {"<k fader-size='10' fader-image-disabled='" + wide + "'/>",
         "Fader k needs a fader-image to have a fader-image-disabled"},
        {"<k fader-size='10' fader-shape='Circle'/>", "k: Fader shape Circle doesn't exist."},
        {"<k fader-size='10' fader-with-text='true' fader-with-static-text='true'/>",
         "k: cannot have both fader-display-text and fader-display-static-text."},
        {"<k fader-image='missing.png'/>", "Fader image missing.png doesn't exist."},
        {"<k fader-image='" + wide + "' fader-image-hover='missing.png'/>",
         "Fader hover image missing.png doesn't exists."},
        {"<k fader-image='" + wide + "' fader-image-hover='" + taller + "'/>",
         "The sizes of images fader-image and fader-image-hover do not match"},
        {"<k fader-image='NO_IMAGE'/>", "Can't get size of image: NO_IMAGE"},
        // Given a size, images are not compared.
        {"<k fader-size='5' fader-image='" + wide + "' fader-image-hover='" + taller + "'/>", ""},
    };
    for (const Case& c : cases)
    {
        // A new slider for each case, so that none starts from settings left behind by the one
        // before.
        auto slider = Make(true, 200, 20);
        const std::string error = Read(*slider, c.xml);
        // A case with no expected text must be accepted without error. For the others the text is
        // searched for within the message, so words around it don't matter.
        if (*c.error == '\0')
            EXPECT_EQ(error, "") << c.xml;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave: " << error;
    }

    // Without a size the image gives it, along the travel.
    for (const bool horizontal : {true, false})
    {
        // Both sides are 200 px, so the direction alone decides which side of the 20 by 8 picture
        // becomes the size: 20 when horizontal, 8 when vertical.
        auto slider = Make(horizontal, 200, 200);
        ASSERT_EQ(Read(*slider, "<k fader-image='" + wide + "'/>"), "");
        EXPECT_EQ(slider->mSize, horizontal ? 20.0f : 8.0f);
    }
}

// Checks how settings depend on each other when some are left out, and that the attribute map
// reads and writes the same fields as the XML.
TEST_F(WithFaderTest, AttributesKeepTheirDefaultsAndPartners)
{
    // Giving a glow size turns the glow on by itself, unless fader-glow says false. The size is
    // kept in that case too: 5 stays 5 with the glow off. Without a size it is 17 for this fader,
    // whether the glow shows or not.
    struct GlowCase
    {
        const char* xml;
        bool glow;
        float size;
    };
    for (const GlowCase& c :
         {GlowCase{"<k fader-size='9'/>", false, 17.0f},
          GlowCase{"<k fader-size='9' fader-glow-size='5'/>", true, 5.0f},
          GlowCase{"<k fader-size='9' fader-glow-size='5' fader-glow='false'/>", false, 5.0f},
          GlowCase{"<k fader-size='9' fader-glow='true'/>", true, 17.0f}})
    {
        auto slider = Make(true, 200, 20);
        ASSERT_EQ(Read(*slider, c.xml), "");
        EXPECT_EQ(slider->mGlow, c.glow) << c.xml;
        EXPECT_EQ(slider->mGlowSize, c.size) << c.xml;
    }

    auto slider = Make(true, 200, 20);
    ASSERT_EQ(Read(*slider, "<k fader-size='9' fader-color='ff112233' fader-padding-width='-3' "
                            "fader-arrows-size='30' fader-shape='moustache-box'/>"),
              "");
    // No hover colour was given, so it takes the value of fader-color.
    EXPECT_EQ(slider->mHoverColour.getARGB(), 0xff112233u);
    // A negative padding is raised to 0 and raises no error.
    EXPECT_EQ(slider->mPaddingWidth, 0);
    EXPECT_EQ(slider->mShape, WithFader::SShape::MoustacheBox);
    // Arrow settings are read only for a fader that shows arrows.
    EXPECT_EQ(slider->mArrowsSize, 15.0f);
    // The same slider is read again, now with arrows shown on hover, and the 30 that was passed
    // over before is taken. The text '1' counts as true here.
    ASSERT_EQ(Read(*slider, "<k fader-size='9' fader-display-arrows-hover-only='1' fader-arrows-size='30'/>"),
              "");
    EXPECT_EQ(slider->mArrowsSize, 30.0f);

    // The map is tested against the slider just configured. An entry's defaultValue is separate
    // from its live value: the arrow size has the default -1 while its getter returns the 30 read
    // above.
    const DeclarativeUI::AttributesMap& map = slider->GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "slider");
    EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("type").getter(*slider)), "fader");
    EXPECT_EQ(static_cast<float>(map.GetEntry("fader-arrows-size").defaultValue), -1.0f);
    EXPECT_EQ(static_cast<float>(map.GetEntry("fader-arrows-size").getter(*slider)), 30.0f);
    EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("fader-arrow-next-icon").defaultValue),
              "\xef\x81\xb7");
    EXPECT_EQ(map.FindEntry("fader-hover-color"), nullptr);
    // The map writes the fader's own settings, parsed from text too.
    map.GetEntry("fader-size").setter(*slider, 12.0f);
    EXPECT_EQ(slider->mSize, 12.0f);
    // An entry with a parser works in two steps: the parser turns text into a value and the setter
    // stores it. The second argument is the name that leads the error text, as for the XML path.
    const DeclarativeUI::AttributesMap::Entry& shape = map.GetEntry("fader-shape");
    shape.setter(*slider, shape.parser("circle", "k"));
    EXPECT_EQ(slider->mShape, WithFader::SShape::Circle);
    EXPECT_NE(ErrorOf([&] { shape.parser("Circle", "k"); }).find("k: Fader shape Circle doesn't exist."),
              std::string::npos);
}

// Checks the handle's exact columns for both directions and for a reversed slider, and that a
// fader with only a size paints nothing.
TEST_F(WithFaderTest, ShapeFaderIsDrawnAtTheValue)
{
    // The runs field has the form that Columns returns. Reversing turns 0.25 into 0.75, so the
    // handle starts at 180 * 0.75 = 135 and covers 135-154.
    struct Case
    {
        bool horizontal;
        bool reverse;
        const char* name;
        const char* runs;
    };
    // 200 px of travel, size 20, value 0.25: (200 - 20) * 0.25 = 45 from the
    // left, or from the top for 1 - 0.25 when vertical.
    for (const Case& c : {Case{true, false, "horizontal", "45-64"}, Case{true, true, "reversed", "135-154"},
                          Case{false, false, "vertical", "135-154"}})
    {
        // Width and height swap with the direction, so the travel is 200 px and the handle 20 px
        // across in all three cases.
        auto slider = c.horizontal ? Make(true, 200, 20, c.reverse) : Make(false, 20, 200, c.reverse);
        ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00'/>"), "");
        juce::Image image = slider->Paint();
        Save(image, c.name);
        if (!c.horizontal)
        {
            // Read the column as a row.
            juce::Image turned(juce::Image::ARGB, 200, 20, true);
            const juce::Image painted = slider->Paint();
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 20; ++x)
                    turned.setPixelAt(y, x, painted.getPixelAt(x, y));
            image = turned;
        }
        // The first, middle and last rows show that the handle fills the full thickness of the
        // strip.
        for (const int row : {0, 10, 19})
            EXPECT_EQ(Columns(image, row, kFaderTestGreen), c.runs) << c.name << " " << row;
    }

    // Neither image nor colour: nothing shows.
    auto bare = Make(true, 200, 20);
    ASSERT_EQ(Read(*bare, "<k fader-size='20'/>"), "");
    const juce::Image nothing = bare->Paint();
    // One run across all 200 columns means that every pixel of the row is still transparent.
    EXPECT_EQ(Columns(nothing, 10, 0x00000000u), "0-199");
}

// Samples single pixels at places where fill, border, padding and text must differ, for the
// circle, the moustache box and the plain rectangle.
TEST_F(WithFaderTest, ShapesBordersAndTextFillTheirOutlines)
{
    // At 0.5 the handle's centre is at 100 whatever its size: a size of 20 starts at 90, a size of
    // 60 at 70. The expected points for all three sliders below rest on this.
    mGenerator.params[0].value = 0.5f;
    // Circle: diameter 20 about the handle's centre (100, 20) of a 40 px high strip.
    auto circle = Make(true, 200, 40);
    ASSERT_EQ(Read(*circle, "<k fader-size='20' fader-shape='circle' fader-color='ff00ff00' "
                            "fader-border-thickness='2' fader-border-color='ffff0000'/>"),
              "");
    const juce::Image round = circle->Paint();
    Save(round, "circle");
    EXPECT_TRUE(Near(round.getPixelAt(100, 20), juce::Colour(kFaderTestGreen)));
    // Column 91 lies within the handle's 90-109, but row 2 is above the circle, which spans rows
    // 10 to 29. A rectangle would have filled this pixel.
    EXPECT_EQ(round.getPixelAt(91, 2).getAlpha(), 0);
    // The circle's top is at row 10 and the border is 2 px thick, so row 11 is still border.
    EXPECT_TRUE(Near(round.getPixelAt(100, 11), juce::Colour(kFaderTestRed)));

    // Moustache box: the inner bar is the middle half of the handle, the
    // outer box a centred strip of the external size.
    auto moustache = Make(true, 200, 40);
    ASSERT_EQ(Read(*moustache, "<k fader-size='40' fader-shape='moustache-box' fader-color='ff00ff00' "
                               "fader-moustache-box-external-size='60'/>"),
              "");
    const juce::Image box = moustache->Paint();
    Save(box, "moustache");
    // Handle x 80-119; bar 90-109; outer box 70-129 over the full height.
    EXPECT_EQ(Columns(box, 20, kFaderTestGreen), "70-129");
    // The top row shows that the outer box is as high as the slider, which the middle row can't
    // tell.
    EXPECT_EQ(Columns(box, 0, kFaderTestGreen), "70-129");

    // A rectangle with padding, a border and the value as text.
    auto labelled = Make(true, 200, 40);
    // White is far from both the blue fill and the red border, so glyph pixels can't be mistaken
    // for either.
    labelled->SetTextColour(juce::Colours::white);
    ASSERT_EQ(Read(*labelled,
                   "<k fader-size='60' fader-color='ff0000ff' fader-padding-width='4' "
                   "fader-padding-height='2' fader-border-thickness='1' fader-border-color='ffff0000' "
                   "fader-with-text='true' fader-glow='true' fader-glow-size='6' fader-shadow-size='3'/>"),
              "");
    const juce::Image text = labelled->Paint();
    Save(text, "text");
    // The handle starts at (200 - 60) * 0.5 = 70 and the padding moves its outline to 74. That
    // column is the 1 px border, and 77 is already fill, left of the text.
    EXPECT_TRUE(Near(text.getPixelAt(74, 20), juce::Colour(kFaderTestRed)));
    EXPECT_TRUE(Near(text.getPixelAt(77, 20), juce::Colour(kFaderTestBlue)));
    // The value's text "50%" in the text colour breaks the fill.
    EXPECT_NE(Columns(text, 20, kFaderTestBlue).find(','), std::string::npos);
}

// Each picture has one flat colour, so a single row tells which of them was drawn. No fader-size
// is given at first: the 20 px width of the picture sets the handle to 45-64.
TEST_F(WithFaderTest, ImagesAndTheDisabledLook)
{
    const std::string normal = WritePicture("normal.png", kFaderTestGreen, 20, 20);
    const std::string hover = WritePicture("hover.png", kFaderTestRed, 20, 20);
    const std::string disabled = WritePicture("disabled.png", kFaderTestBlue, 20, 20);
    auto slider = Make(true, 200, 20);
    ASSERT_EQ(Read(*slider, "<k fader-image='" + normal + "' fader-image-hover='" + hover + "'/>"), "");
    EXPECT_EQ(Columns(slider->Paint(), 10, kFaderTestGreen), "45-64");
    // Sets the hover state without a mouse. It is switched off again before the disabled checks,
    // so the normal picture is the one under the veil.
    slider->SetSimulatedHover(true);
    EXPECT_EQ(Columns(slider->Paint(), 10, kFaderTestRed), "45-64");
    slider->SetSimulatedHover(false);

    // Disabled without a disabled image: the image under "disable-color".
    slider->setEnabled(false);
    const juce::Image veiled = slider->Paint();
    Save(veiled, "disabled-veil");
    // The expected pixel is computed from the slider's own overlay colour, so the check holds if
    // that colour changes.
    const juce::Colour expected =
        juce::Colour(kFaderTestGreen).overlaidWith(slider->GetDisabledOverlayColour());
    EXPECT_TRUE(Near(veiled.getPixelAt(50, 10), expected)) << veiled.getPixelAt(50, 10).toString();

    // With one: that image, unveiled.
    auto other = Make(true, 200, 20);
    ASSERT_EQ(Read(*other, "<k fader-image='" + normal + "' fader-image-disabled='" + disabled + "'/>"), "");
    other->setEnabled(false);
    EXPECT_EQ(Columns(other->Paint(), 10, kFaderTestBlue), "45-64");

    // A disabled shape is veiled over its inner rectangle.
    auto shape = Make(true, 200, 20);
    ASSERT_EQ(Read(*shape, "<k fader-size='20' fader-color='ff00ff00'/>"), "");
    shape->setEnabled(false);
    // The shape has the same green as the normal picture, so the colour computed for the veiled
    // picture fits here too.
    EXPECT_TRUE(Near(shape->Paint().getPixelAt(50, 10), expected));
}

// Checks which points belong to the slider, first with the default, then with enable-hit-test,
// then with a larger hit box.
TEST_F(WithFaderTest, HitTestIsTheHandleWhenAsked)
{
    struct Case
    {
        int x;
        int y;
        bool hit;
    };
    auto slider = Make(true, 200, 20);
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00'/>"), "");
    // Without the attribute the point (5, 5) hits, although the handle starts at 45.
    EXPECT_TRUE(slider->hitTest(5, 5));
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00' enable-hit-test='true'/>"), "");
    // Handle 45 <= x < 65: left and top edges are in, right and bottom out.
    for (const Case& c :
         {Case{45, 0, true}, Case{44, 5, false}, Case{64, 19, true}, Case{65, 5, false}, Case{50, 20, false}})
        EXPECT_EQ(slider->hitTest(c.x, c.y), c.hit) << c.x << "," << c.y;
    // The hit box grows by its expansion: 24 px from (200 - 24) * 0.25 = 44.
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00' enable-hit-test='true' "
                            "fader-hit-box-expand='4'/>"),
              "");
    // The grown box covers 44 <= x < 68, so 67 is its last column. With the plain handle, 44 was a
    // miss.
    EXPECT_TRUE(slider->hitTest(44, 5));
    EXPECT_TRUE(slider->hitTest(67, 5));
    EXPECT_FALSE(slider->hitTest(68, 5));

    // Nothing to hit: never hit.
    auto bare = Make(true, 200, 20);
    // The point tested is where the handle would be, so the miss comes from having neither picture
    // nor colour, not from the place.
    ASSERT_EQ(Read(*bare, "<k fader-size='20' enable-hit-test='true'/>"), "");
    EXPECT_FALSE(bare->hitTest(50, 10));
}

// Follows the value and the gesture calls through presses beside the handle, presses on it and a
// drag, with jumping on and off.
TEST_F(WithFaderTest, PressBesideTheHandleJumpsThere)
{
    const auto press = [this](ISlider& slider, float x, float y, juce::int64 ms)
    {
        // The model's record is cleared at every press, so Gestures below reports one gesture from
        // its start and nothing earlier.
        mGenerator.calls.clear();
        const juce::Point<float> down(x, y);
        slider.mouseDown(SliderTestEvent(slider, x, y, juce::ModifierKeys::leftButtonModifier, ms, down));
    };
    const auto release = [](ISlider& slider, float x, float y, juce::int64 ms) {
        slider.mouseUp(SliderTestEvent(slider, x, y, {}, ms, {x, y}));
    };

    auto slider = Make(true, 200, 20);
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00'/>"), "");
    press(*slider, 150.0f, 10.0f, 1);
    // 150 / 200 = 0.75: the press counts over the whole width, not over the 180 px that the handle
    // can travel, which would give about 0.78.
    EXPECT_FLOAT_EQ(mGenerator.params[0].value, 0.75f);
    // A drag that follows goes on from the new value, in the same gesture.
    slider->mouseDrag(
        SliderTestEvent(*slider, 160.0f, 10.0f, juce::ModifierKeys::leftButtonModifier, 2, {150.0f, 10.0f}));
    // Ten pixels at 0.004 each add 0.04 to the value set by the press, giving 0.79. A drag still
    // counting from the old 0.25 would end at 0.29.
    EXPECT_NEAR(mGenerator.params[0].value, 0.75f + 10 * 0.004f, 1e-5f);
    release(*slider, 160.0f, 10.0f, 3);
    const std::vector<std::string> gestures = mGenerator.Gestures();
    // This must stop the test when it fails, as front and back of an empty vector are undefined.
    ASSERT_FALSE(gestures.empty());
    EXPECT_EQ(gestures.front(), "begin 0");
    EXPECT_EQ(gestures.back(), "end 0");
    // A second begin would mean that the jump and the drag were sent as two gestures.
    EXPECT_EQ(std::count(gestures.begin(), gestures.end(), "begin 0"), 1);

    // A press on the handle starts the ordinary drag: no value change yet.
    mGenerator.params[0].value = 0.25f;
    // The value was put back to 0.25, so the handle covers 45-64 again and x = 50 is on it.
    press(*slider, 50.0f, 10.0f, 4);
    EXPECT_FLOAT_EQ(mGenerator.params[0].value, 0.25f);
    release(*slider, 50.0f, 10.0f, 5);

    // Without jumping, a press beside the handle does not move it either.
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00' jump-to-mouse='false'/>"), "");
    press(*slider, 150.0f, 10.0f, 6);
    EXPECT_FLOAT_EQ(mGenerator.params[0].value, 0.25f);
    release(*slider, 150.0f, 10.0f, 7);

    // Vertically the position counts from the bottom, clamped.
    auto vertical = Make(false, 20, 100);
    ASSERT_EQ(Read(*vertical, "<k fader-size='10' fader-color='ff00ff00'/>"), "");
    // Each press has to land beside the handle left by the one before. At 0.25 the handle covers
    // about 67 to 77, and y = 100 misses it; then it sits at 90 to 100, and -5 misses; then at 0
    // to 10, and 40 misses. The last gives (100 - 40) / 100 = 0.6.
    for (const auto& [y, value] : {std::pair{100.0f, 0.0f}, std::pair{-5.0f, 1.0f}, std::pair{40.0f, 0.6f}})
    {
        press(*vertical, 10.0f, y, 8);
        EXPECT_FLOAT_EQ(mGenerator.params[0].value, value) << y;
        release(*vertical, 10.0f, y, 9);
    }
}

// Five choices make four steps of 0.25. Half the height of 200 px is 100 px, so one pixel is worth
// 0.25 / 100 = 0.0025.
TEST_F(WithFaderTest, SteppedVerticalFadersMoveHalfTheirHeightPerStep)
{
    mGenerator.params[1] = {"Steps", {"a", "b", "c", "d", "e"}, 0.0f, 0.0f, 0, {}};
    // The mark that GetSensitivityOverride returns when the slider's normal sensitivity is to be
    // used.
    const float none = ISlider::kNoSensitivityOverride;
    struct Case
    {
        bool horizontal;
        uint32_t param;
        juce::ModifierKeys mods;
        float sensitivity;
    };
    // The first case gets the special sensitivity. The others change one condition each: ctrl
    // held, right button, horizontal direction, and a parameter without choices.
    for (const Case& c : {Case{false, 1, {}, 0.0025f}, Case{false, 1, juce::ModifierKeys::ctrlModifier, none},
                          Case{false, 1, juce::ModifierKeys::rightButtonModifier, none},
                          Case{true, 1, {}, none}, Case{false, 0, {}, none}})
    {
        ISliderAttribute attributes;
        attributes.mDirection = c.horizontal ? ISliderAttribute::DragDirection::Horizontal
                                             : ISliderAttribute::DragDirection::Vertical;
        // Built directly because Make binds parameter 0, and two kinds of parameter are needed. No
        // attributes are read: the answer asked for here depends on direction, height, parameter
        // and modifiers.
        FaderTestSlider slider("k", attributes, &mGenerator, {c.param});
        slider.setSize(20, 200);
        EXPECT_FLOAT_EQ(slider.GetSensitivityOverride(SliderTestEvent(slider, 5, 5, c.mods, 1), c.param),
                        c.sensitivity)
            << c.horizontal << " " << c.param;
    }
}

// With the forced setting a press swaps the slider's release mode for another, and the release
// must put the slider's own mode back.
TEST_F(WithFaderTest, ForcedReleaseModeHoldsForOnePress)
{
    auto slider = Make(true, 200, 20);
    // Click differs from both modes that a forced press can bring, so each change and each return
    // shows.
    slider->mDragReleasePos = ISliderAttribute::DragReleasePos::Click;
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00' drag-release-pos='click' "
                            "fader-force-drag-release-pos='true'/>"),
              "");
    // The slider names its mode: it stays.
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::Click);
    ASSERT_TRUE(slider->mForceDragReleasePos);
    int32_t id = 0;
    // The pointer is not over the slider's travel (no real mouse here).
    EXPECT_TRUE(slider->OnPointerEvent(ISlider::kPointerPress, SliderTestEvent(*slider, 150, 5, {}, 1), id));
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::Value);
    EXPECT_FALSE(
        slider->OnPointerEvent(ISlider::kPointerRelease, SliderTestEvent(*slider, 150, 5, {}, 2), id));
    // The release gives back the mode that was in force before the press.
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::Click);

    // A slider that springs back releases in the middle; a second press
    // without its release still gives the slider's own mode back.
    slider->mAutomaticResetMs = 300;
    // With an automatic reset set, the forced mode is Middle where it was Value before.
    slider->OnPointerEvent(ISlider::kPointerPress, SliderTestEvent(*slider, 50, 5, {}, 3), id);
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::Middle);
    // If this second press saved the current mode again, it would save Middle over Click, and the
    // release below would restore the wrong one.
    slider->OnPointerEvent(ISlider::kPointerPress, SliderTestEvent(*slider, 50, 5, {}, 3), id);
    slider->OnPointerEvent(ISlider::kPointerRelease, SliderTestEvent(*slider, 50, 5, {}, 4), id);
    EXPECT_EQ(slider->mDragReleasePos, ISliderAttribute::DragReleasePos::Click);
}

// The popup position is a fixed mark for "no position" until tracking is asked for; from then on
// it follows the handle.
TEST_F(WithFaderTest, TooltipFollowsTheHandleWhenAsked)
{
    auto slider = Make(true, 200, 20);
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00' fader-padding-width='2'/>"), "");
    EXPECT_EQ(slider->GetPopupPosition(), SliderFeature::kNoTooltipPosition);
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00' fader-padding-width='2' "
                            "fader-tooltip-tracking='true'/>"),
              "");
    // Handle 45..65: right edge minus the padding, at half height.
    EXPECT_EQ(slider->GetPopupPosition(), juce::Point<int>(63, 10));
    // At 1.0 the handle covers 180 to 200, so the popup moves to 200 - 2 = 198. The change comes
    // from the host, so tracking can't depend on a mouse gesture.
    mGenerator.ChangeFromHost(0, 1.0f);
    EXPECT_EQ(slider->GetPopupPosition(), juce::Point<int>(198, 10));
}

// Calls the slots by name, as a signal would. Good input changes the fader, while bad input leaves
// it alone and must not throw.
TEST_F(WithFaderTest, SlotsRecolourAndReimageWithoutThrowing)
{
    using Brenvik::JuceBrenvikLib::testing::CallSlot;
    const std::string normal = WritePicture("slot.png", kFaderTestRed, 20, 20);
    auto slider = Make(true, 200, 20);
    ASSERT_EQ(Read(*slider, "<k fader-size='20' fader-color='ff00ff00'/>"), "");
    CallSlot(*slider, "SetFaderColor", std::string("ff0000ff"));
    EXPECT_EQ(slider->mColour.getARGB(), kFaderTestBlue);
    // Unreadable texts and images are logged; the fader keeps what it had.
    for (const char* text : {"zz", "", "00ffffff"})
    {
        // "00ffffff" is well formed but still does not count as a colour for this slot.
        CallSlot(*slider, "SetFaderColor", std::string(text));
        EXPECT_EQ(slider->mColour.getARGB(), kFaderTestBlue) << text;
    }
    CallSlot(*slider, "SetFaderHoverColor", std::string("ffff0000"));
    EXPECT_EQ(slider->mHoverColour.getARGB(), kFaderTestRed);
    CallSlot(*slider, "SetFaderImage", std::string("missing.png"));
    // This picture exists, yet it is not taken: a hover picture needs a normal one, and the call
    // before failed to set that.
    CallSlot(*slider, "SetFaderImageHover", std::string(normal));
    EXPECT_EQ(slider->GetImagePath("fader-image"), "");
    EXPECT_EQ(slider->GetImagePath("fader-image-hover"), "");
    CallSlot(*slider, "SetFaderImage", std::string(normal));
    // The hover colour is red as well, but the slider is not hovered, so this red can come from
    // the picture alone.
    EXPECT_EQ(Columns(slider->Paint(), 10, kFaderTestRed), "45-64");
}

// The handle is (200 - 40) * 0.25 = 40 to 80. The arrows must appear on hover, one on either side
// of it and none across it.
TEST_F(WithFaderTest, ArrowsFlankTheHandle)
{
    // The icon font is not shipped: plain glyphs show where the icons go.
    auto slider = Make(true, 200, 30);
    // The glyphs are escaped because a raw less-than sign is not allowed inside an XML attribute.
    ASSERT_EQ(Read(*slider,
                   "<k fader-size='40' fader-color='ff00ff00' fader-display-arrows-hover-only='true' "
                   "fader-arrows-color='ffff0000' fader-arrow-next-icon='&gt;' "
                   "fader-arrow-prev-icon='&lt;' fader-arrows-size='14' fader-arrows-spacing='2'/>"),
              "");
    // Collects the columns that hold at least one reddish pixel. The thresholds are loose so that
    // softened glyph edges count, while the green handle does not. Columns come in rising order
    // and once each, so front and back are the outermost ones.
    const auto redColumns = [](const juce::Image& image)
    {
        std::vector<int> columns;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getRed() > 128 && image.getPixelAt(x, y).getGreen() < 64)
                {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    EXPECT_TRUE(redColumns(slider->Paint()).empty());
    slider->SetSimulatedHover(true);
    const juce::Image shown = slider->Paint();
    Save(shown, "arrows");
    // Handle 40..80: one glyph ends left of it, the other starts right of it.
    const std::vector<int> columns = redColumns(shown);
    ASSERT_FALSE(columns.empty());
    // An arrow of size 14 with a spacing of 2 needs about 16 px beside the handle. The bounds
    // allow 20 on either side, so the exact glyph shape doesn't matter.
    EXPECT_LT(columns.front(), 40);
    EXPECT_GE(columns.front(), 20);
    EXPECT_GE(columns.back(), 80);
    EXPECT_LT(columns.back(), 100);
    bool between = false;
    for (const int x : columns)
        between = between || (x >= 40 && x < 80);
    EXPECT_FALSE(between);
}

// ---- Through the slider factory ----

class WithFaderFactoryBuilder : public DeclarativeUI::UIBuilder
{
public:
    // Takes the model by reference and keeps it so. It is the fixture's generator, which outlives
    // the builder local to the test.
    WithFaderFactoryBuilder(DeclarativeUI::SmartComponent& root,
                            SliderTesting::GestureControllerGenerator& generator)
        : UIBuilder(nullptr, nullptr, &root, 0), model(generator)
    {
    }
    // Maps the one name used in the XML to parameter 0, and any other name to the mark for no
    // parameter.
    uint32_t ResolveParameterId(const std::string&, const std::string& name, bool&) const override
    {
        return name == "Level" ? 0u : IViewControlled::kNoParamId;
    }
    // Hands the request to the shared model, so sliders built from XML show the same 0.25 as those
    // made by Make.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void* widget,
                                                                    IViewControlled* binding) override
    {
        return model.CreateParameterController(id, widget, binding);
    }

    SliderTesting::GestureControllerGenerator& model;
};

// Builds faders on three element types from one file and checks type, release mode and pixels,
// then checks that a bad element reports the same error as a direct Read.
TEST_F(WithFaderTest, FaderElementsBuildOnEveryView)
{
    // Declared before the builder, which keeps a pointer to it, so it is destroyed after the
    // builder.
    DeclarativeUI::SmartComponent root{"root"};
    root.setBounds(0, 0, 400, 300);
    WithFaderFactoryBuilder builder(root, mGenerator);
    const std::string main = mFolder.Write("main.xml",
                                           R"(<rootnode syntax_version="2"><components>
             <slider title="plain" type="fader" x="0" y="0" w="200" h="20" param="Level" horizontal="1"
                     fader-size="20" fader-color="ff00ff00"/>
             <slider title="reset" type="fader" x="0" y="30" w="200" h="20" param="Level" horizontal="1"
                     fader-size="20" fader-color="ff00ff00" automatic-reset-ms="200"/>
             <softbar title="bar" type="fader" x="0" y="60" w="20" h="100" param="Level"
                      fader-size="10" fader-color="ff00ff00" drag-release-pos="click"/>
             <softknob title="knob" type="fader" x="220" y="0" w="80" h="80" param="Level"
                       fader-size="12" fader-shape="circle" fader-color="ff00ff00"
                       bg-color="ff404040" fg-color="ffff8800"/>
           </components></rootnode>)");
    builder.BuildUI(main);
    ASSERT_EQ(builder.GetLastError(), "");

    // The cast succeeds only for this exact mix of view and feature or a type derived from it, so
    // a plain slider without the fader gives null and stops the test.
    auto* plain = dynamic_cast<SliderOf<ISlider, Fader>*>(builder.FindComponent("plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetFeatureSetName(), "fader");
    // The three elements cover the choice of mode: nothing given becomes Value, an automatic reset
    // becomes Middle, and an explicit "click" is kept.
    EXPECT_EQ(plain->mDragReleasePos, ISliderAttribute::DragReleasePos::Value);
    auto* reset = dynamic_cast<ISlider*>(builder.FindComponent("reset"));
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->mDragReleasePos, ISliderAttribute::DragReleasePos::Middle);
    auto* bar = dynamic_cast<ISlider*>(builder.FindComponent("bar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mDragReleasePos, ISliderAttribute::DragReleasePos::Click);

    // This goes through the component's whole painting, unlike Paint of the test slider, which
    // draws the features alone.
    const juce::Image strip = plain->createComponentSnapshot(plain->getLocalBounds(), true, 1.0f);
    Save(strip, "factory-plain");
    EXPECT_EQ(Columns(strip, 10, kFaderTestGreen), "45-64");

    auto* knob = dynamic_cast<SliderOf<SoftKnob, Fader>*>(builder.FindComponent("knob"));
    ASSERT_NE(knob, nullptr);
    const juce::Image dial = knob->createComponentSnapshot(knob->getLocalBounds(), true, 1.0f);
    Save(dial, "factory-knob");
    // The knob itself is asked where value 0.25 lies for a handle of size 12, the fader-size in
    // the XML, so the test needs no arc geometry of its own.
    const juce::Point<float> handle = knob->GetValueArea(0.25f, 12.0f).getCentre();
    EXPECT_TRUE(Near(dial.getPixelAt(static_cast<int>(handle.x), static_cast<int>(handle.y)),
                     juce::Colour(kFaderTestGreen)));

    const std::string error = [&]
    {
        // The first build's children are cleared from the root before the second build. The
        // pointers found above are not used after this.
        root.ClearRecordedChildren();
        builder.BuildUI(mFolder.Write("bad.xml", R"(<rootnode syntax_version="2"><components>
             <softknob title="k" type="fader" x="0" y="0" w="40" h="40" param="Level"/>
           </components></rootnode>)"));
        return builder.GetLastError();
    }();
    EXPECT_NE(error.find("Fader k needs a fader-image or a fader-size"), std::string::npos) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
