/*
 * Checks the digit slider at two levels: the static row builders with tables of values and texts,
 * then whole sliders bound to a test generator. Rows are compared as short texts such as "_7.3",
 * made by ImageTextRowText. The fixture writes a strip with one colour per frame and maps
 * parameter 0, Make builds a slider from an XML fragment, and Show sends a display value in as the
 * host would. Painted results are sampled pixel by pixel, so the expected positions depend on the
 * 100 x 20 size and the 12 x 20 frames.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageTextSlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/ImageSliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::Fragment;
using ImageSliderTesting::PaintImageSlider;
using ImageSliderTesting::StripFrameColour;
using ImageTextLayout = ImageTextSlider::DigitLayout;

// A row as text: digits, "-" for the minus sign, "_" for a blank, " " for
// a position left empty, "." before the position the point is drawn at.
std::string ImageTextRowText(const ImageTextSlider::DigitRow& row)
{
    std::string text;
    for (size_t i = 0; i < row.frames.size(); ++i)
    {
        // Written before the position's own character, so "_7.3" stands for a point position of 2.
        // A point position outside the row leaves no trace in the text.
        if (static_cast<int32_t>(i) == row.pointPosition)
            text += '.';
        const int32_t frame = row.frames[i];
        // Frame 1 is the digit 0, hence the - 1: frame 8 reads as '7'.
        if (frame >= 1 && frame <= 10)
            text += static_cast<char>('0' + frame - 1);
        else if (frame == ImageTextSlider::kMinusFrame)
            text += '-';
        else if (frame == ImageTextSlider::kBlankFrame)
            text += '_';
        else
            text += ' ';
    }
    return text;
}

// The default arguments equal the defaults of DigitLayout, so a case spells out only what it
// changes.
ImageTextLayout ImageTextLayoutOf(uint32_t digits, bool signedDigits, bool zeroWithMinus = true,
                                  int32_t precision = 0)
{
    ImageTextLayout layout;
    layout.digitCount = digits;
    layout.signedDigits = signedDigits;
    layout.zeroWithMinusSign = zeroWithMinus;
    layout.floatPrecision = precision;
    return layout;
}

// Calls the static builder directly, so no slider, strip or message loop is needed.
TEST(ImageTextSliderDigits, ValuesBecomeRowsOfDigits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // In the first case the sign keeps one of three positions, which leaves two digits: 7.25 has
    // one integer digit, so one decimal, and 72.5 rounds away from zero to 73. The point goes
    // before position 2 and the row reads "_7.3". 0.04 also rounds to zero but is not zero itself,
    // so it gives "_0.0" and not the lone minus sign.
    const struct
    {
        ImageTextLayout layout;
        double value;
        const char* row;
    } cases[] = {
        {ImageTextLayoutOf(3, true), 7.25, "_7.3"},
        {ImageTextLayoutOf(3, true), -3.5, "-3.5"},
        {ImageTextLayoutOf(3, true), 0.0, "_-_"},
        {ImageTextLayoutOf(4, true), 0.0, "__-_"},
        {ImageTextLayoutOf(3, true, false), 0.0, "_0.0"},
        {ImageTextLayoutOf(3, false), -3.5, "3.50"},
        {ImageTextLayoutOf(3, false, true, 2), 1.5, "1.50"},
        {ImageTextLayoutOf(3, true, true, 2), 1.5, "_.15"},
        // Too many integer digits: the leading ones, no point.
        {ImageTextLayoutOf(3, true), 1234.0, "_12"},
        {ImageTextLayoutOf(3, true), -123.0, "-12"},
        // Rounding up to a new integer digit moves the point with it.
        {ImageTextLayoutOf(3, true), 9.96, "_10"},
        {ImageTextLayoutOf(4, true, true, 1), 9.96, "_10.0"},
        {ImageTextLayoutOf(3, true), 0.04, "_0.0"},
        // A precision beyond the row keeps the leading digits and no point.
        {ImageTextLayoutOf(3, false, true, 9), 1.5, "150"},
        {ImageTextLayoutOf(3, /*signedDigits=*/false, /*zeroWithMinus=*/true, 10), 1.5, "150"},
        // Precisions up to the int range's end: the value's own digits.
        {ImageTextLayoutOf(3, /*signedDigits=*/true, /*zeroWithMinus=*/true, 2147483647), 7.25, "_72"},
        {ImageTextLayoutOf(3, /*signedDigits=*/true, /*zeroWithMinus=*/false, 2147483647), 0.0, "_00"},
        {ImageTextLayoutOf(3, /*signedDigits=*/false, /*zeroWithMinus=*/false, 2147483647), -3.5, "350"},
        // One position: no room for a sign, one digit when unsigned.
        {ImageTextLayoutOf(1, true), 7.25, ""},
        {ImageTextLayoutOf(1, false), 7.25, "7"},
        {ImageTextLayoutOf(1, true), 0.0, "-"},
        {ImageTextLayoutOf(0, false), 7.0, ""},
        {ImageTextLayoutOf(3, true), nan, ""},
        {ImageTextLayoutOf(3, true), std::numeric_limits<double>::infinity(), ""},
    };
    // The rows are compared by content, since one side is a std::string. An empty expected text
    // stands for a row without positions, not for a row of blanks, which would read "___".
    for (const auto& c : cases)
        EXPECT_EQ(ImageTextRowText(ImageTextSlider::DigitRowOfValue(c.value, c.layout)), c.row)
            << c.value << " on " << c.layout.digitCount << " digits";
    // The largest float values still give a row of the layout's size.
    EXPECT_EQ(ImageTextSlider::DigitRowOfValue(-3.4e38, ImageTextLayoutOf(32, true, true, 9)).frames.size(),
              32u);
}

TEST(ImageTextSliderDigits, ItemTextsBecomeRowsWithoutPoint)
{
    // "1234" loses its last two characters because the sign's position stays reserved for a
    // positive text. In "A4" the letter keeps its place as an empty position, between the blank
    // and the 4.
    const struct
    {
        ImageTextLayout layout;
        const char* text;
        const char* row;
    } cases[] = {
        {ImageTextLayoutOf(3, true), "0", "_-_"},    {ImageTextLayoutOf(3, true, false), "0", "__0"},
        {ImageTextLayoutOf(3, true), "12", "_12"},   {ImageTextLayoutOf(3, true), "-5", "_-5"},
        {ImageTextLayoutOf(3, true), "1234", "_12"}, {ImageTextLayoutOf(3, false), "A4", "_ 4"},
        {ImageTextLayoutOf(3, true), "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageTextRowText(ImageTextSlider::DigitRowOfText(c.text, c.layout)), c.row) << c.text;
}

// A 100 x 20 digit display over a strip of 12 x 20 frames, showing
// parameter 0 mapped over -8..8.
class ImageTextSliderTest : public ImageSliderTesting::ImageStripFixture
{
protected:
    // Writes digits1.png to digits13.png, the numbered files behind the name "digits.png", and
    // sets the mapping before a slider is made.
    ImageTextSliderTest()
    {
        // The label's index is frame - 1, so the text lists the strip in order: ten digits, the
        // minus sign for frame 11, a space for the blank 12 and the point for 13.
        WriteStrip("digits.png", 13, 12, 20, StripFrameColour,
                   [](int frame) { return std::string(1, "0123456789- ."[frame - 1]); });
        MappingTools::PotardMapping mapping;
        mapping.min = -8.0f;
        mapping.max = 8.0f;
        generator.mappings[0] = mapping;
    }

    // UpdateAfterChildrenLoading is not called here, so the digit height ratio stays at its
    // initial 1 and the digits fill the height of 20. A test that needs the measured ratio has to
    // call it itself. Errors from reading the attributes pass through to the caller.
    std::unique_ptr<ImageTextSlider> Make(const std::string& xml)
    {
        auto slider =
            std::make_unique<ImageTextSlider>("k", ISliderAttribute{}, &generator, std::vector<uint32_t>{0});
        slider->setSize(100, 20);
        const Fragment fragment(xml);
        slider->SetSpecificAttributes(fragment.Node(), shared);
        return slider;
    }
    // The display value v of parameter 0.
    void Show(float v) { generator.ChangeFromHost(0, (v + 8.0f) / 16.0f); }
};

TEST_F(ImageTextSliderTest, ReadsItsSettingsAndRefusesHugeRows)
{
    // With the strip alone, the settings have to stay at the defaults of DigitLayout.
    const auto plain = Make("<k image='digits.png'/>");
    EXPECT_EQ(plain->GetDigitLayout().digitCount, 3u);
    EXPECT_TRUE(plain->GetDigitLayout().signedDigits);
    EXPECT_TRUE(plain->GetDigitLayout().zeroWithMinusSign);
    EXPECT_EQ(plain->GetDigitLayout().floatPrecision, 0);
    // Nothing of the image slider's reading: one frame, no marker.
    EXPECT_EQ(plain->GetFrameCount(), 1);
    EXPECT_EQ(plain->GetMarkerFrameCount(), 0);

    const auto set =
        Make("<k image='digits.png' nb-digits='5' signed-digits='false' "
             "display-zero-with-minus-sign='0' float-precision='2' image-horizontal-spacing='0.5'/>");
    EXPECT_EQ(set->GetDigitLayout().digitCount, 5u);
    EXPECT_FALSE(set->GetDigitLayout().signedDigits);
    EXPECT_FALSE(set->GetDigitLayout().zeroWithMinusSign);
    EXPECT_EQ(set->GetDigitLayout().floatPrecision, 2);
    // The largest int32_t is still accepted; one more is among the refused values below.
    EXPECT_EQ(Make("<k image='digits.png' float-precision='2147483647'/>")->GetDigitLayout().floatPrecision,
              2147483647);

    // The expected errors are fragments, looked for anywhere in the message. For nb-digits the
    // bound is 32, so 33 is the first value refused, and -1 is reported as too big as well.
    const struct
    {
        const char* xml;
        const char* error;
    } errors[] = {
        {"<k/>", "k: Attribute (image) required not defined"},
        {"<k image='lost.png'/>", "Can't find image strip lost.png for slider k"},
        {"<k image='digits.png' nb-digits='33'/>", "attribute nb-digits too big: 33 (max 32)"},
        {"<k image='digits.png' nb-digits='-1'/>", "attribute nb-digits too big"},
        {"<k image='digits.png' float-precision='2147483648'/>", "attribute float-precision too big"},
        {"<k image='digits.png' signed-digits='maybe'/>", "maybe"},
    };
    for (const auto& c : errors)
    {
        // Stays empty when Make doesn't throw. The search below then finds nothing, so a value
        // wrongly accepted fails the test too.
        std::string error;
        try
        {
            Make(c.xml);
        }
        catch (const std::exception& exception)
        {
            error = exception.what();
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave: " << error;
    }
}

TEST_F(ImageTextSliderTest, DrawsTheDigitsOfTheParameter)
{
    const auto slider = Make("<k image='digits.png'/>");
    // span 85 from x = 7; digits 12 x 20 at x 7, 43 and 80; the point
    // centred on 7 + 85 * 2 / 3.
    const auto at = [&](int x) { return PaintImageSlider(*slider).getPixelAt(x, 1); };
    // Sent to the generator as (7.25 + 8) / 16 = 0.953125, which a float holds exactly. The value
    // that comes back is therefore a true half at one decimal, and the rounding to 7.3 doesn't
    // depend on float error.
    Show(7.25f);
    EXPECT_EQ(ImageTextRowText(slider->GetDigitRow()), "_7.3");
    // Each sample paints the slider anew and reads row 1, which the white labels leave free. The
    // digits cover x 7 to 18, 43 to 54 and 80 to 91, and the point 57 to 68, so the sampled
    // columns lie well inside their frames.
    EXPECT_EQ(at(13), StripFrameColour(ImageTextSlider::kBlankFrame));
    EXPECT_EQ(at(49), StripFrameColour(8));
    EXPECT_EQ(at(63), StripFrameColour(ImageTextSlider::kPointFrame));
    EXPECT_EQ(at(86), StripFrameColour(4));
    // Left of the span, which starts at 7, the picture has to stay transparent.
    EXPECT_EQ(at(3).getAlpha(), 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(PaintImageSlider(*slider), "digits_7_25"));

    // Zero gives "_-_", so the middle position changes from the 7 to the minus sign. Column 63
    // lies between the second and the third position and is transparent once the point is gone.
    Show(0.0f);
    EXPECT_EQ(at(49), StripFrameColour(ImageTextSlider::kMinusFrame));
    EXPECT_EQ(at(63).getAlpha(), 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(PaintImageSlider(*slider), "digits_zero"));
}

TEST_F(ImageTextSliderTest, TheDigitsFollowTheIndexToPaint)
{
    // The second parameter gets the same mapping, so that both values can be worked out in the
    // same way. The slider is built by hand because Make binds parameter 0 alone.
    generator.mappings[1] = generator.mappings[0];
    auto slider =
        std::make_unique<ImageTextSlider>("k", ISliderAttribute{}, &generator, std::vector<uint32_t>{0, 1});
    slider->setSize(100, 20);
    const Fragment fragment("<k image='digits.png'/>");
    slider->SetSpecificAttributes(fragment.Node(), shared);
    Show(7.25f);
    generator.ChangeFromHost(1, (3.5f + 8.0f) / 16.0f);
    // The later change of parameter 1 must not alter the row while index 0 is painted.
    EXPECT_EQ(ImageTextRowText(slider->GetDigitRow()), "_7.3");
    // Takes a position in the bound list; here it happens to equal the parameter's id.
    slider->SetParamIdxToPaint(1);
    EXPECT_EQ(ImageTextRowText(slider->GetDigitRow()), "_3.5");
}

TEST_F(ImageTextSliderTest, OneDigitSitsInTheMiddle)
{
    // The sign has to be off: one signed position has no room for a digit and the row would be
    // empty.
    const auto slider = Make("<k image='digits.png' nb-digits='1' signed-digits='0'/>");
    Show(7.25f);
    const juce::Image image = PaintImageSlider(*slider);
    // left 7 + (85 - 12) / 2 = 43.
    EXPECT_EQ(image.getPixelAt(43, 1), StripFrameColour(8));
    // The digit is 12 wide and covers 43 to 54. Columns 42 and 55 are the first on either side of
    // it, so a shift by a single pixel fails.
    EXPECT_EQ(image.getPixelAt(42, 1).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(55, 1).getAlpha(), 0);
}

TEST_F(ImageTextSliderTest, DiscreteItemsShowTheirText)
{
    // Set before the slider is made, so that the parameter is already discrete when it is bound.
    generator.params[0].items = {"0", "1", "2"};
    const auto slider = Make("<k image='digits.png'/>");
    EXPECT_EQ(ImageTextRowText(slider->GetDigitRow()), "_-_");
    // Replaced under the living slider: the next row has to show the new text, as GetDigitRow
    // reads the items at each call.
    generator.params[0].items = {"12"};
    EXPECT_EQ(ImageTextRowText(slider->GetDigitRow()), "_12");
}

TEST_F(ImageTextSliderTest, CursorAndDigitHeightFollowTheSlider)
{
    const auto slider = Make("<k image='digits.png'/>");
    slider->setSize(100, 40);
    // Called after the new height is set, because the ratio is measured at this moment and not
    // followed afterwards.
    slider->UpdateAfterChildrenLoading();
    // The minus sign's frame is 20 high in a 40 high slider.
    EXPECT_FLOAT_EQ(slider->GetDigitHeightRatio(), 0.5f);
    EXPECT_TRUE(slider->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
    slider->setEnabled(false);
    EXPECT_TRUE(slider->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));
    slider->SetReactToMouseWhenDisabled(true);
    // The flag is set while the slider is disabled, so enablement is switched on and off again to
    // make the cursor be worked out anew. The slider ends disabled, and only the flag accounts for
    // the up-down cursor.
    slider->setEnabled(true);
    slider->setEnabled(false);
    EXPECT_TRUE(slider->getMouseCursor() == juce::MouseCursor(juce::MouseCursor::UpDownResizeCursor));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
