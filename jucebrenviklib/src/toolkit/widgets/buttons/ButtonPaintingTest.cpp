/*
 * Builds buttons from XML and checks how they are laid out and painted. Layout and knob positions
 * are compared as numbers, colours at chosen pixels, and whole snapshots against approved
 * pictures. Hover is set through a slot, so no mouse is needed. The glyph cases rely on a font
 * file that is copied into the fixture's folder before each test, and on a font size searched for
 * so that the glyph has a known width.
 */
#include <cmath>
#include <filesystem>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/BaseLookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Debian's fonts-dejavu-core stands in for the icon font, which the test
// machines lack; the layout only measures the glyph.
const char* const kButtonTestFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class ButtonPaintingTest : public ButtonTesting::ButtonFixture
{
protected:
    // Puts the font where icon-font="ButtonIcons.ttf" is looked up. A failed assertion here keeps
    // the test body from running, so a missing font shows as this message and not as wrong layout
    // figures.
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(kButtonTestFont)) << "fonts-dejavu-core is not installed";
        std::filesystem::create_directories(std::filesystem::path(folder.Path()) / "fonts");
        std::filesystem::copy_file(kButtonTestFont,
                                   std::filesystem::path(folder.Path()) / "fonts/ButtonIcons.ttf");
    }

    // A font size at which the glyph "M" is 10 pixels wide once rounded up,
    // taken from the middle of the sizes that give 10.
    static float TenPixelGlyphSize()
    {
        juce::Font font = BaseLookAndFeel::GetIconFontFromFile("ButtonIcons.ttf");
        std::vector<float> sizes;
        // Steps of an eighth are exact in binary, so the sizes tried do not drift.
        for (float size = 4.0f; size < 30.0f; size += 0.125f)
        {
            font.setHeight(size);
            if (std::ceil(font.getStringWidthFloat("M")) == 10.0f)
                sizes.push_back(size);
        }
        // The middle size leaves room on both sides for rounding when the layout turns the size
        // into a fraction of the width and back. A result of 0 means no size fitted, which the
        // caller must check.
        return sizes.empty() ? 0.0f : sizes[sizes.size() / 2];
    }

    // Drawn at scale 1, so a pixel of the image is a pixel of the button. A mismatch with the
    // approved picture is recorded without stopping, and the image still goes back for the pixel
    // checks.
    static juce::Image Snapshot(Button& button, const std::string& name)
    {
        const juce::Image image = button.createComponentSnapshot(button.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE(testing::MatchesApprovedPicture(image, name));
        return image;
    }
};

// Four arrangements share one glyph of 10 pixels on a width of 100, so each expected figure can be
// worked out by hand.
TEST_F(ButtonPaintingTest, IconLayoutBesideTheLabel)
{
    const float size = TenPixelGlyphSize();
    ASSERT_GT(size, 0.0f);
    const std::string common =
        R"(text-color="FFFFFFFF" icon-font="ButtonIcons.ttf" icon-text="M" icon-fontsize=")" +
        std::to_string(size) + "\" ";
    ASSERT_EQ(Build("<icon-button title=\"after\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" text=\"Label\" " +
                    common +
                    "/><icon-button title=\"before\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" text=\"Label\" "
                    "text-before-icon=\"1\" " +
                    common + "/><icon-button title=\"alone\" x=\"0\" y=\"0\" w=\"100\" h=\"20\" " + common +
                    "/><icon-button title=\"vertical\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" text=\"Label\" "
                    "vertical-icon=\"1\" " +
                    common + "/>"),
              "");
    struct Case
    {
        const char* name;
        juce::Rectangle<float> icon;
        juce::Rectangle<float> label;
    };
    // With the default gap of 8 pixels, "after" has an icon box of 8 + 10 = 18 and its label at 18
    // + 8 = 26. In "before" the glyph starts at 100 - 18 = 82 and the label ends at 82 - 8 = 74.
    // "alone" is centred at 50 - 5 = 45. "vertical" puts its label at 0.45 * 40 = 18, half of 40
    // high.
    const Case cases[] = {
        {"after", {0.0f, 0.0f, 0.18f, 1.0f}, {26.0f, 0.0f, 74.0f, 20.0f}},
        {"before", {0.82f, 0.0f, 0.1f, 1.0f}, {0.0f, 0.0f, 74.0f, 20.0f}},
        {"alone", {0.45f, 0.0f, 0.1f, 1.0f}, {0.0f, 0.0f, 100.0f, 20.0f}},
        {"vertical", {0.45f, 0.1f, 0.1f, 0.5f}, {0.0f, 18.0f, 100.0f, 20.0f}},
    };
    for (const Case& c : cases)
    {
        Button& button = *Find<Button>(c.name);
        const juce::Rectangle<float> icon = button.GetIconRectangle();
        const juce::Rectangle<float> label = button.GetTextPart().GetBounds();
        EXPECT_NEAR(icon.getX(), c.icon.getX(), 1e-5) << c.name;
        EXPECT_NEAR(icon.getY(), c.icon.getY(), 1e-5) << c.name;
        EXPECT_NEAR(icon.getWidth(), c.icon.getWidth(), 1e-5) << c.name;
        EXPECT_NEAR(icon.getHeight(), c.icon.getHeight(), 1e-5) << c.name;
        EXPECT_NEAR(label.getX(), c.label.getX(), 1e-3) << c.name;
        EXPECT_NEAR(label.getY(), c.label.getY(), 1e-3) << c.name;
        EXPECT_NEAR(label.getWidth(), c.label.getWidth(), 1e-3) << c.name;
        EXPECT_NEAR(label.getHeight(), c.label.getHeight(), 1e-3) << c.name;
    }

    // The icon scales with the button; a zero width lays nothing out.
    Button& after = *Find<Button>("after");
    after.setSize(200, 20);
    EXPECT_NEAR(after.GetIconFont().getHeight(), 2.0f * size, 1e-3);
    const juce::Rectangle<float> before = after.GetIconRectangle();
    // The layout returns before touching the icon at width 0, so the rectangle from width 200 must
    // still be there.
    after.setSize(0, 20);
    EXPECT_EQ(after.GetIconRectangle(), before);
    // Size and margins are held relative to the width, so going back to 100 brings back the first
    // layout for the picture.
    after.setSize(100, 20);
    Snapshot(after, "icon_text");
}

TEST_F(ButtonPaintingTest, SwitchKnobSitsAtTheSideOfItsState)
{
    // The second button's off position names two sides at once, which gives no place for the knob;
    // its on position is a single side.
    ASSERT_EQ(Build(R"(<button title="lr" x="0" y="0" w="40" h="20" switch="1" switch-w="16" switch-h="16"
                               switch-color="FFFFFFFF" switch-inactive-color="FF808080" bg-color="FF203040"/>
                       <button title="tb" x="0" y="30" w="40" h="20" switch="1" switch-w="16" switch-h="16"
                               switch-position="tb" switch-position-active="b" switch-color="FFFFFFFF"/>)"),
              "");
    Button& lr = *Find<Button>("lr");
    // The gap is min((40 - 16) / 2, (20 - 16) / 2) = 2, and on the right the knob starts at 40 -
    // 16 - 2 = 22.
    EXPECT_EQ(lr.GetSwitchKnobOrigin(false), juce::Point<float>(2.0f, 2.0f));
    EXPECT_EQ(lr.GetSwitchKnobOrigin(true), juce::Point<float>(22.0f, 2.0f));
    Button& tb = *Find<Button>("tb");
    EXPECT_EQ(tb.GetSwitchKnobOrigin(false), juce::Point<float>(0.0f, 0.0f));
    // At the bottom y is 20 - 16 - 2 = 2, the same as at the top, because the knob fills the
    // height but for its gaps.
    EXPECT_EQ(tb.GetSwitchKnobOrigin(true), juce::Point<float>(2.0f, 2.0f));

    // Off: the inactive colour on the left; on: the switch colour on the right.
    juce::Image off = Snapshot(lr, "switch_off");
    // The knob covers x from 2 to 18 while off and from 22 to 38 while on, so of x 10 and x 30 one
    // lies on the knob and the other on the background.
    EXPECT_EQ(off.getPixelAt(10, 10), juce::Colour(0xFF808080u));
    EXPECT_EQ(off.getPixelAt(30, 10), juce::Colour(0xFF203040u));
    lr.SetToggleState(true);
    juce::Image on = Snapshot(lr, "switch_on");
    EXPECT_EQ(on.getPixelAt(30, 10), juce::Colour(0xFFFFFFFFu));
    EXPECT_EQ(on.getPixelAt(10, 10), juce::Colour(0xFF203040u));
}

TEST_F(ButtonPaintingTest, RoundKnobAndGlowingGlyphAreDrawn)
{
    ASSERT_EQ(Build(R"(<button title="round" x="0" y="0" w="48" h="24" switch="1" switch-w="20" switch-h="20"
                               switch-color="FFF0F0F0" switch-shadow-radius="4" switch-shadow-color="C0000000"
                               switch-border-thickness="1" switch-border-color="FF000000" bg-color="FF40A040"
                               rounded-corners="a" rounded-corners-size="12"/>
                       <icon-button title="glow" x="0" y="30" w="40" h="40" icon-font="ButtonIcons.ttf"
                                    icon-text="M" text-color="FF60C0FF" text-glow="1"/>
                       <icon-button title="plain" x="0" y="30" w="40" h="40" icon-font="ButtonIcons.ttf"
                                    icon-text="M" text-color="FF60C0FF"/>)"),
              "");
    Button& round = *Find<Button>("round");
    round.SetToggleState(true);
    const juce::Image knob = Snapshot(round, "round_knob");
    // The knob's centre, and the shadow left of it over the track.
    EXPECT_EQ(knob.getPixelAt(34, 12), juce::Colour(0xFFF0F0F0u));
    // The gap is 2, so the knob starts at 48 - 20 - 2 = 26. Pixel 23 lies 3 pixels outside it,
    // within reach of the shadow, which darkens the track's green of A0.
    EXPECT_LT(knob.getPixelAt(23, 12).getGreen(), 0xA0);

    Button& glow = *Find<Button>("glow");
    const juce::Image first = Snapshot(glow, "icon_glow");
    const auto lit = [](const juce::Image& image)
    {
        // Counts pixels with any blue in them. The icon buttons have no background colour, so only
        // glyph and glow add to the count.
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt(x, y).getBlue() > 0 ? 1 : 0;
        return count;
    };
    // The glow spreads beyond the glyph, and a repaint draws the same.
    const juce::Image plain = Find<Button>("plain")->createComponentSnapshot({0, 0, 40, 40}, true, 1.0f);
    // The margin of 20 pixels keeps small differences at the glyph's edges from passing for a
    // glow.
    EXPECT_GT(lit(first), lit(plain) + 20);
    // Nothing the glow depends on has changed since the first snapshot, so this one is drawn from
    // the stored image.
    const juce::Image second = glow.createComponentSnapshot(glow.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(lit(second), lit(first));
}

TEST_F(ButtonPaintingTest, HoverTintsTheVisiblePartsOfTheImageOrTheWholeButton)
{
    // One picture has no visible pixel and the other is red in its left half only, one for each
    // way of tinting.
    WritePicture("clear.png", 40, 20, [](juce::Image&) {});
    WritePicture("dot.png", 40, 20,
                 [](juce::Image& image) {
                     image.clear({0, 0, 20, 20}, juce::Colours::red);
                 });
    ASSERT_EQ(
        Build(R"(<button title="clear" x="0" y="0" w="40" h="20" img-off="clear.png" hover-color="44FFFFFF"/>
                       <button title="dot" x="0" y="30" w="40" h="20" img-off="dot.png" hover-color="800000FF"
                               alpha-hit-test="0"/>)"),
        "");
    Button& clear = *Find<Button>("clear");
    EXPECT_EQ(Snapshot(clear, "clear").getPixelAt(30, 10).getAlpha(), 0);
    ButtonTesting::ButtonSlot<void(int)>(clear, "DisplayHoverImage")(1);
    const juce::Colour tinted = Snapshot(clear, "clear_hover").getPixelAt(30, 10);
    // With nothing visible to mask, the tint of alpha 44 fills the whole button. The hover
    // drawable's own fill may add to it, so this is a lower bound.
    EXPECT_GE(tinted.getAlpha(), 0x44);
    EXPECT_GE(tinted.getRed(), 250);

    // The tint covers only the red half; the hover drawable's own fill
    // lies over the image and its tint.
    Button& dot = *Find<Button>("dot");
    ButtonTesting::ButtonSlot<void(int)>(dot, "DisplayHoverImage")(1);
    const juce::Image hovered = Snapshot(dot, "dot_hover");
    const juce::Colour red = hovered.getPixelAt(10, 10);
    // Half-transparent blue lies over the red twice, once as tint and once as the hover fill: red
    // goes from 255 to 127 to 64, and blue from 0 to 128 to 191.
    EXPECT_NEAR(red.getRed(), 64, 3);
    EXPECT_NEAR(red.getBlue(), 191, 3);
    const juce::Colour rest = hovered.getPixelAt(30, 10);
    // The right half has no picture to tint, so only the hover fill of alpha 80 is there.
    EXPECT_EQ(rest.getRed(), 0);
    EXPECT_NEAR(rest.getAlpha(), 128, 1);
}

TEST_F(ButtonPaintingTest, DisabledImageIsOverlaidWithTheDisableColour)
{
    WritePicture("red.png", 40, 20,
                 [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
    ASSERT_EQ(
        Build(R"(<button title="b" x="0" y="0" w="40" h="20" img-off="red.png" disable-color="80FFFFFF"/>
                       <button title="text" x="0" y="30" w="60" h="20" text="Press" text-color="FFFFFFFF"
                               bg-color="FF3050A0" text-color-active="FF000000" bg-active-color="FFF0C000"
                               disable-color="80000000"/>
                       <button title="grey" x="0" y="60" w="60" h="20" bg-color="FF3050A0"/>)"),
        "");
    Button& button = *Find<Button>("b");
    EXPECT_EQ(Snapshot(button, "image").getPixelAt(20, 10), juce::Colour(0xFFFF0000u));
    button.setEnabled(false);
    const juce::Colour disabled = Snapshot(button, "image_disabled").getPixelAt(20, 10);
    // White at alpha 80 over pure red leaves red at 255 and lifts green and blue to half, 128.
    EXPECT_NEAR(disabled.getRed(), 255, 2);
    EXPECT_NEAR(disabled.getGreen(), 128, 2);
    EXPECT_NEAR(disabled.getBlue(), 128, 2);

    Button& text = *Find<Button>("text");
    EXPECT_EQ(Snapshot(text, "text_off").getPixelAt(2, 10), juce::Colour(0xFF3050A0u));
    text.SetToggleState(true);
    EXPECT_EQ(Snapshot(text, "text_on").getPixelAt(2, 10), juce::Colour(0xFFF0C000u));
    // Without image the foreground takes the disable colour.
    text.setEnabled(false);
    const juce::Colour darker = Snapshot(text, "text_disabled").getPixelAt(2, 10);
    // Black at alpha 80 halves the active fill, F0 to 78 and C0 to 60. The button was on when it
    // was disabled and keeps that state's colour underneath.
    EXPECT_NEAR(darker.getRed(), 0x78, 2);
    EXPECT_NEAR(darker.getGreen(), 0x60, 2);
    // No disable colour: a disabled button looks the same.
    Button& grey = *Find<Button>("grey");
    grey.setEnabled(false);
    EXPECT_EQ(Snapshot(grey, "plain_disabled").getPixelAt(2, 10), juce::Colour(0xFF3050A0u));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
