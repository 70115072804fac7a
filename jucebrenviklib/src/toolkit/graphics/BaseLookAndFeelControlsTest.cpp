/*
 * Paints controls through a BaseLookAndFeel into off-screen images, then checks single pixels, the
 * bounds of the painted area and the strongest opacity. The fixture holds the look and its
 * constants; a test either calls a draw method of the look directly inside Render, or has a whole
 * component painted by Paint. Settings are read from a small XML fragment through Configure, so a
 * test can check the defaults first and the configured drawing afterwards on the same look.
 * Colours are compared exactly where a pixel is fully covered, and with a tolerance or a threshold
 * where antialiasing mixes them.
 */
#include "BaseLookAndFeel.h"

#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Brenvik::testing::LogCapture;
using namespace JuceBrenvikLib::testing;

// The bounds of the pixels that are not fully transparent within area.
juce::Rectangle<int> ControlsInk(const juce::Image& image, juce::Rectangle<int> area)
{
    // Stays empty when the area holds no painted pixel, which the tests use to prove that nothing
    // was drawn. Pixels at (1, 101) and (3, 148) alone would give (1, 101, 3, 48): the result is a
    // bounding box, not a count.
    juce::Rectangle<int> ink;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
                ink = ink.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : ink.getUnion({x, y, 1, 1});
    return ink;
}

// Red, green and blue within rounding of a partly covered pixel.
bool ControlsSameRgb(juce::Colour a, juce::Colour b)
{
    // The channels are promoted to int before the subtraction, so a negative difference is handled
    // by abs. 0x96 against 0x94 passes, 0x96 against 0x93 does not. Alpha is left out on purpose
    // of the comparison: a half covered edge pixel keeps its hue but not its opacity.
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2;
}

// Gives the strongest alpha in area, or 0 when it is empty. The peak is a usable measure of text
// opacity because glyph edges are antialiased and weaker than the glyph's core.
int ControlsMaxAlpha(const juce::Image& image, juce::Rectangle<int> area)
{
    int alpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
    return alpha;
}

// Owns what each test needs to draw: a running JUCE, the constants and the look. Components live
// as locals in the test bodies, so they are gone before the look is destroyed.
class BaseLookAndFeelControlsTest : public ::testing::Test
{
protected:
    ~BaseLookAndFeelControlsTest() override
    {
        // The destructor body runs before the members are destroyed, so these shared instances go
        // while JUCE is still initialised.
        AColour::DestroyInstance();
        AFont::DestroyInstance();
    }

    // Takes the inner elements as text and wraps them in the root element that InitFromXML is
    // given. The parsed document lives until the end of this call.
    void Configure(const std::string& lookAndFeel)
    {
        const Xml xml("<lookandfeel>" + lookAndFeel + "</lookandfeel>");
        look.InitFromXML(xml.Root(), constants);
    }

    // Paints component with the look, as the toolkit does, into an image.
    juce::Image Paint(juce::Component& component)
    {
        // The look has to be set before painting, since the component asks its current look for
        // drawing methods and colours.
        component.setLookAndFeel(&look);
        const juce::Image image =
            Render(component.getWidth(), component.getHeight(),
                   [&](juce::Graphics& g) { component.paintEntireComponent(g, false); });
        // Leaves the component on the default look rather than on one it had before. A test that
        // needs the look to stay attached sets it itself instead of using Paint.
        component.setLookAndFeel(nullptr);
        return image;
    }

    // Declared first so that it is constructed first and destroyed last; JUCE components and fonts
    // need it for their whole life.
    juce::ScopedJuceInitialiser_GUI mJuce;
    TestConstants constants;
    BaseLookAndFeel look{"controls"};
};

TEST_F(BaseLookAndFeelControlsTest, ScrollBarThumbIsInsetByATenthOfTheIndent)
{
    look.setColour(juce::ScrollBar::thumbColourId, juce::Colours::white);
    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&look);
    bar.setBounds(0, 0, 5, 300);
    // The same 5 pixel thickness gives a minimum thumb of 10 for the upright bar and 5 for the one
    // lying across, while the button size is 7 for both.
    EXPECT_EQ(look.getMinimumScrollbarThumbSize(bar), 10);
    EXPECT_EQ(look.getScrollbarButtonSize(bar), 7);
    juce::ScrollBar across(false);
    across.setLookAndFeel(&look);
    across.setBounds(0, 0, 300, 5);
    EXPECT_EQ(look.getMinimumScrollbarThumbSize(across), 5);
    EXPECT_EQ(look.getScrollbarButtonSize(across), 7);

    // Defaults: inset 1 (0.1 x 2 x 5), thumb 3 wide, square, no track.
    const auto draw = [&](juce::ScrollBar& b, int thumbSize)
    {
        // The thumb starts at 100 along the bar, so its position in the image does not depend on
        // the range of the ScrollBar. Both mouse flags are false, which gives the resting state.
        return Render(b.getWidth(), b.getHeight(),
                      [&](juce::Graphics& g)
                      {
                          look.drawScrollbar(g, b, 0, 0, b.getWidth(), b.getHeight(), b.isVertical(), 100,
                                             thumbSize, false, false);
                      });
    };
    const juce::Image vertical = draw(bar, 50);
    // The thumb spans 100 to 150 and loses the inset of 1 at both ends, which leaves 101 to 149,
    // or 48 pixels. Across the bar, 5 - 2 x 1 leaves 3.
    EXPECT_EQ(ControlsInk(vertical, {0, 0, 5, 300}), juce::Rectangle<int>(1, 101, 3, 48));
    EXPECT_EQ(vertical.getPixelAt(1, 101), juce::Colours::white);
    EXPECT_EQ(ControlsInk(draw(across, 50), {0, 0, 300, 5}), juce::Rectangle<int>(101, 1, 48, 3));
    // With a thumb size of 0 and no visible track the image has to stay fully transparent.
    EXPECT_TRUE(ControlsInk(draw(bar, 0), {0, 0, 5, 300}).isEmpty());

    // Rounded: a visible track with corner 1, a thumb with corner 0.6.
    Configure(R"(<constants name="scrollbar-roundedcorner" value="2"/>)");
    look.setColour(juce::ScrollBar::backgroundColourId, juce::Colours::black);
    // At 10 pixels wide the inset becomes 0.1 x 2 x 10 = 2, so the thumb now covers columns 2 to 7
    // and rows 102 to 147.
    bar.setBounds(0, 0, 10, 300);
    const juce::Image rounded = draw(bar, 50);
    SaveSnapshot(rounded, "lookandfeel_scrollbar_rounded");
    EXPECT_EQ(rounded.getPixelAt(5, 10), juce::Colours::black);
    // The track's rounded corner covers this pixel in part, so it cannot be opaque.
    EXPECT_LT(rounded.getPixelAt(0, 0).getAlpha(), 255);
    EXPECT_EQ(rounded.getPixelAt(5, 120), juce::Colours::white);
    // Column 1 lies inside the inset: the black track shows beside the thumb.
    EXPECT_EQ(rounded.getPixelAt(1, 120), juce::Colours::black);
    // The thumb's own corner pixel: the black track shines through the rounding and pulls red
    // below 255.
    EXPECT_LT(rounded.getPixelAt(2, 102).getRed(), 255);
    // Components are detached while the look still exists, as JUCE expects of a look that is about
    // to go.
    bar.setLookAndFeel(nullptr);
    across.setLookAndFeel(nullptr);
}

TEST_F(BaseLookAndFeelControlsTest, TextButtonsShowHighlightAndDisabledText)
{
    juce::TextButton button("Press");
    button.setBounds(0, 0, 100, 30);
    const auto background = [&](bool highlighted)
    {
        // Pink is passed as the button colour but must not show: both states are expected in fixed
        // dark colours.
        return Render(100, 30,
                      [&](juce::Graphics& g)
                      { look.drawButtonBackground(g, button, juce::Colours::pink, highlighted, false); });
    };
    const juce::Image highlighted = background(true);
    EXPECT_EQ(highlighted.getPixelAt(50, 15), juce::Colour(0xFF111116u));
    // The outline is centred on the edge: its outer half is cut off.
    EXPECT_TRUE(ControlsSameRgb(highlighted.getPixelAt(50, 29), juce::Colour(0xFF00BCFAu)));
    EXPECT_TRUE(ControlsSameRgb(highlighted.getPixelAt(0, 15), juce::Colour(0xFF00BCFAu)));
    const juce::Image plain = background(false);
    EXPECT_EQ(plain.getPixelAt(50, 15), juce::Colour(0xFF1B1B20u));
    // Without the highlight there is no outline, and the fill does not reach the left edge.
    EXPECT_EQ(plain.getPixelAt(0, 15).getAlpha(), 0);

    button.setColour(juce::TextButton::textColourOffId, juce::Colours::yellow);
    const juce::Image enabled = Paint(button);
    SaveSnapshot(enabled, "lookandfeel_button_text");
    button.setEnabled(false);
    // Draws the text alone, without the background, so that any ink found below belongs to the
    // glyphs.
    const juce::Image disabled =
        Render(100, 30, [&](juce::Graphics& g) { look.drawButtonText(g, button, false, false); });
    const juce::Rectangle<int> ink = ControlsInk(disabled, {0, 0, 100, 30});
    ASSERT_FALSE(ink.isEmpty());
    // The text keeps a margin of 4 pixels on each side: 100 - 8 = 92 wide and 30 - 8 = 22 high.
    EXPECT_TRUE(juce::Rectangle<int>(4, 4, 92, 22).contains(ink));
    for (int x = ink.getX(); x < ink.getRight(); ++x)
        for (int y = ink.getY(); y < ink.getBottom(); ++y)
        {
            // Edge pixels are skipped because their colour is rounded when it is stored with
            // partial alpha. The opaque ones must be grey, not the yellow set for the enabled
            // text.
            if (disabled.getPixelAt(x, y).getAlpha() == 255)
            {
                EXPECT_EQ(disabled.getPixelAt(x, y), juce::Colour(0xFF808080u));
            }
        }
}

TEST_F(BaseLookAndFeelControlsTest, OwnToggleButtonsDrawABoxAndText)
{
    juce::ToggleButton toggle("Option");
    toggle.setBounds(0, 0, 120, 30);
    // The toolkit's classic tick box until a view asks for ours.
    const juce::Image classic = Paint(toggle);
    EXPECT_NE(classic.getPixelAt(10, 10), juce::Colour(0xFF2A2A2Au));

    Configure("<user_togglebutton/>");
    const juce::Image unticked = Paint(toggle);
    SaveSnapshot(unticked, "lookandfeel_toggle_unticked");
    // The scan stops at column 28, where the text may begin, so the bounds found are those of the
    // box.
    EXPECT_EQ(ControlsInk(unticked, {0, 0, 28, 30}), juce::Rectangle<int>(0, 0, 20, 20));
    EXPECT_EQ(unticked.getPixelAt(10, 10), juce::Colour(0xFF2A2A2Au));
    // The scan starts at column 20, just past the box. The resulting bounds are used again below
    // to measure the disabled text without the box.
    const juce::Rectangle<int> text = ControlsInk(unticked, {20, 0, 100, 30});
    EXPECT_GE(text.getX(), 28);
    EXPECT_LE(text.getRight(), 118);
    EXPECT_EQ(ControlsMaxAlpha(unticked, text), 255);

    // Changes the state without calling listeners; the test needs the drawing and no click
    // handling.
    toggle.setToggleState(true, juce::dontSendNotification);
    const juce::Image ticked = Paint(toggle);
    SaveSnapshot(ticked, "lookandfeel_toggle_ticked");
    const juce::Colour sparkBlue = CSingleton<AColour>::GetInstance()->GetColour("spark-blue");
    int blue = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            blue += ticked.getPixelAt(x, y) == sparkBlue ? 1 : 0;
    // Exact matches occur where the tick covers a pixel fully, so a low count is enough to show
    // that the tick has this colour.
    EXPECT_GT(blue, 10);
    // A 13 x 11 tick centred half a pixel left and down of the box's centre.
    const juce::Rectangle<int> tick = [&]
    {
        juce::Rectangle<int> found;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (ticked.getPixelAt(x, y).getBlue() > 0x60)
                    found = found.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : found.getUnion({x, y, 1, 1});
        return found;
    }();
    // A shape 13 wide that starts on half a pixel touches 14 columns, and one 11 high touches 12
    // rows.
    EXPECT_LE(tick.getWidth(), 14);
    EXPECT_LE(tick.getHeight(), 12);
    EXPECT_TRUE(tick.getWidth() >= 12 || tick.getHeight() >= 10) << tick.toString();
    EXPECT_NEAR(tick.getCentreX(), 10, 1);

    // Disabled: the text at half opacity, the box unchanged.
    toggle.setToggleState(false, juce::dontSendNotification);
    toggle.setEnabled(false);
    const juce::Image disabled = Paint(toggle);
    EXPECT_EQ(disabled.getPixelAt(10, 10), juce::Colour(0xFF2A2A2Au));
    // Half of 255 is 127.5, so rounding either way is accepted.
    EXPECT_NEAR(ControlsMaxAlpha(disabled, text), 128, 1);
}

TEST_F(BaseLookAndFeelControlsTest, SmallPartsDrawWhereTheyShould)
{
    // A closed tree box 10 x 10: the minus bar (1, 4, 8, 2) and the plus bar (4, 1, 2, 8).
    for (const bool open : {false, true})
    {
        const juce::Image box = Render(10, 10,
                                       [&](juce::Graphics& g) {
                                           look.drawTreeviewPlusMinusBox(g, {0.0f, 0.0f, 10.0f, 10.0f},
                                                                         juce::Colours::white, open, false);
                                       });
        // The first and last pixels of the minus bar, columns 1 to 8 and rows 4 to 5, which is
        // drawn in both states.
        EXPECT_EQ(box.getPixelAt(1, 4), juce::Colours::white);
        EXPECT_EQ(box.getPixelAt(8, 5), juce::Colours::white);
        // These two pixels lie in the upright bar but outside rows 4 and 5, so they are white just
        // when the box is closed.
        EXPECT_EQ(box.getPixelAt(4, 2) == juce::Colours::white, !open);
        EXPECT_EQ(box.getPixelAt(5, 7) == juce::Colours::white, !open);
    }

    // A bar slider at 10.9 fills 10 pixels.
    juce::Slider slider(juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setColour(juce::Slider::thumbColourId, juce::Colours::orange);
    const juce::Image bar =
        Render(50, 8,
               [&](juce::Graphics& g) {
                   look.drawLinearSlider(g, 0, 0, 50, 8, 10.9f, 0.0f, 50.0f, juce::Slider::LinearBar, slider);
               });
    // The position is cut to a whole pixel, not rounded: 10.9 gives columns 0 to 9 and no faint
    // eleventh column.
    EXPECT_EQ(ControlsInk(bar, {0, 0, 50, 8}), juce::Rectangle<int>(0, 0, 10, 8));
    EXPECT_EQ(bar.getPixelAt(9, 4), juce::Colours::orange);

    // The corner grip stays within its 13 pixels and alternates dark and light.
    const juce::Image grip =
        Render(30, 30, [&](juce::Graphics& g) { look.drawCornerResizer(g, 30, 30, false, false); });
    SaveSnapshot(grip, "lookandfeel_corner_resizer");
    const juce::Rectangle<int> ink = ControlsInk(grip, {0, 0, 30, 30});
    // 16 to 29 is the 13 pixel square, which leaves one free pixel at the right edge of the 30
    // pixel area.
    EXPECT_GE(ink.getX(), 16);
    EXPECT_GE(ink.getY(), 16);
    EXPECT_LE(ink.getRight(), 29);
    // Two neighbouring pixels on one row, taken across the change from a light to a dark stripe.
    EXPECT_GT(grip.getPixelAt(25, 27).getRed(), grip.getPixelAt(26, 27).getRed());

    // The bubble: white inside a grey line.
    juce::BubbleMessageComponent bubble;
    const juce::Image shown =
        Render(60, 40,
               [&](juce::Graphics& g) {
                   // The tip is at (30, 39), below the body's area, which ends at 30. The checks
                   // use row 15, away from the arrow.
                   look.drawBubble(g, bubble, {30.0f, 39.0f}, {0.0f, 0.0f, 60.0f, 30.0f});
               });
    SaveSnapshot(shown, "lookandfeel_bubble");
    EXPECT_EQ(shown.getPixelAt(30, 15), juce::Colours::white);
    // The body is 2 pixels inside its area, its line grey 150.
    EXPECT_EQ(shown.getPixelAt(0, 15).getAlpha(), 0);
    EXPECT_TRUE(ControlsSameRgb(shown.getPixelAt(1, 15), juce::Colour(0xFF969696u)));
}

TEST_F(BaseLookAndFeelControlsTest, TextEditorOutlineFollowsFocusAndEnablement)
{
    juce::TextEditor editor;
    // The outline method gets the editor itself, which therefore needs the look for its colours
    // and its enabled state for the decision to draw.
    editor.setLookAndFeel(&look);
    editor.setBounds(0, 0, 80, 20);
    const auto outline = [&]
    { return Render(80, 20, [&](juce::Graphics& g) { look.drawTextEditorOutline(g, 80, 20, editor); }); };
    const juce::Image enabled = outline();
    EXPECT_FALSE(ControlsInk(enabled, {0, 0, 80, 20}).isEmpty());
    // The outline's sides, under the bevel's outer edge.
    EXPECT_EQ(enabled.getPixelAt(40, 0), juce::Colour(0xFF555555u));
    editor.setEnabled(false);
    EXPECT_TRUE(ControlsInk(outline(), {0, 0, 80, 20}).isEmpty());
    editor.setLookAndFeel(nullptr);
}

TEST_F(BaseLookAndFeelControlsTest, ToolkitTooltipsStayEmptyAndSayWhy)
{
    // Must exist before the draw call, or the message would not be captured. One entry is expected
    // for one call.
    LogCapture log({"gui"});
    const juce::Image image = Render(40, 20, [&](juce::Graphics& g) { look.drawTooltip(g, "tip", 40, 20); });
    EXPECT_TRUE(ControlsInk(image, {0, 0, 40, 20}).isEmpty());
    EXPECT_EQ(log.Matching("ALookAndFeel:547 [drawTooltip] A reactiver si c'est necessaire").size(), 1u);
}

TEST_F(BaseLookAndFeelControlsTest, DocumentWindowTitleBarAndCloseButton)
{
    juce::DocumentWindow window("Tool window", juce::Colours::black, juce::DocumentWindow::closeButton,
                                false);
    // JUCE has the title bar buttons created by the current look, so the look is set before the
    // close button is fetched. The window owns the button; the pointer is just borrowed.
    window.setLookAndFeel(&look);
    window.setUsingNativeTitleBar(false);
    window.setTitleBarHeight(26);
    window.setBounds(0, 0, 300, 120);

    juce::Button* close = window.getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getName(), "Close");
    ASSERT_NE(dynamic_cast<juce::DrawableButton*>(close), nullptr);

    const juce::Image shot = window.createComponentSnapshot(window.getLocalBounds());
    SaveSnapshot(shot, "lookandfeel_document_window");

    // Without icon or close button the name starts at titleSpaceX, in 20 pixels centred on the bar.
    juce::DocumentWindow bare("Tool window", juce::Colours::black, 0, false);
    // The title space starts at 6 and is 288 wide, which leaves 6 pixels at each end of the 300
    // pixel bar.
    const juce::Image bar = Render(
        300, 26,
        [&](juce::Graphics& g) { look.drawDocumentWindowTitleBar(bare, g, 300, 26, 6, 288, nullptr, true); });
    SaveSnapshot(bar, "lookandfeel_title_bar");
    EXPECT_EQ(bar.getPixelAt(2, 2), juce::Colour(0xFF111015u));
    juce::Rectangle<int> text;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 300; ++x)
            if (bar.getPixelAt(x, y).getRed() > 0x40)
                text = text.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : text.getUnion({x, y, 1, 1});
    EXPECT_GE(text.getX(), 6);
    EXPECT_LE(text.getX(), 9);
    // 20 pixels centred in 26 leave 3 above and below: rows 3 to 22.
    EXPECT_GE(text.getY(), 3);
    EXPECT_LE(text.getBottom(), 23);

    // An icon comes first, the title right after it, however far in the title space starts.
    juce::Image icon(juce::Image::ARGB, 10, 10, true);
    icon.clear(icon.getBounds(), juce::Colours::red);
    const juce::Image withIcon = Render(
        300, 26,
        [&](juce::Graphics& g) { look.drawDocumentWindowTitleBar(bare, g, 300, 26, 40, 250, &icon, true); });
    SaveSnapshot(withIcon, "lookandfeel_title_bar_icon");
    juce::Rectangle<int> title;
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 300; ++x)
            if (withIcon.getPixelAt(x, y).getGreen() > 0x40)
                title = title.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : title.getUnion({x, y, 1, 1});
    // Dimmed to 0.6 while the window is not the active one.
    EXPECT_GT(withIcon.getPixelAt(50, 12).getRed(), 0x90);
    EXPECT_LT(withIcon.getPixelAt(50, 12).getRed(), 0xB0);
    // 40 is the start of the title space and 20 the drawn icon width; a gap of 4 to 8 pixels
    // follows, depending on the first glyph.
    EXPECT_GE(title.getX(), 40 + 20 + 4);
    EXPECT_LE(title.getX(), 40 + 20 + 8);
    window.setLookAndFeel(nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
