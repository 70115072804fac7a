/*
 * Checks how view XML becomes button attributes, and how the attribute map reads and changes a
 * finished button. Some tests build whole views and look at the resulting components, or at the
 * error text that Build returns. Others parse a single fragment and call the static block readers
 * directly, which tests the parsing without creating a button. The fixture supplies the builder,
 * whose shared state the readers use too.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonAttributesTest = ButtonTesting::ButtonFixture;

// The size check comes first because the subtraction is unsigned and would wrap around for a text
// shorter than the ending.
bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(ButtonAttributesTest, ImagePathNamesTheFourStateImages)
{
    // The files must exist before the build, since a button whose image cannot be loaded is
    // refused.
    for (const char* name : {"knobOn.png", "knobOff.png", "knobHoverOn.png", "knobHoverOff.png", "on.png"})
        WritePicture(name, 24, 12,
                     [](juce::Image& image) { image.clear(image.getBounds(), juce::Colours::red); });
    ASSERT_EQ(Build(R"(<button title="hover" x="0" y="0" w="24" h="12" img-path="knob"/>
                       <button title="plain" x="0" y="0" w="24" h="12" img-path="knob" no-hover-img="true"/>
                       <button title="explicit" x="0" y="0" w="24" h="12" img-path="knob" img-on="on.png"/>)"),
              "");
    Button& hover = *Find<Button>("hover");
    EXPECT_TRUE(EndsWith(hover.GetImagePath("img-on"), "knobOn.png"));
    EXPECT_TRUE(EndsWith(hover.GetImagePath("img-off"), "knobOff.png"));
    EXPECT_TRUE(EndsWith(hover.GetImagePath("img-hover-on"), "knobHoverOn.png"));
    EXPECT_TRUE(EndsWith(hover.GetImagePath("img-hover-off"), "knobHoverOff.png"));

    Button& plain = *Find<Button>("plain");
    // The hover files exist as well, so this shows that no-hover-img ignores them and not that
    // they were missing.
    EXPECT_TRUE(EndsWith(plain.GetImagePath("img-hover-on"), "knobOn.png"));
    EXPECT_TRUE(EndsWith(plain.GetImagePath("img-hover-off"), "knobOff.png"));

    Button& explicitOn = *Find<Button>("explicit");
    // The slash pins the whole file name, so a longer name with the same ending would not pass.
    EXPECT_TRUE(EndsWith(explicitOn.GetImagePath("img-on"), "/on.png"));
    EXPECT_TRUE(EndsWith(explicitOn.GetImagePath("img-hover-on"), "/on.png"));
    // img-on replaces the two images of the on state only; the off state still follows img-path.
    EXPECT_TRUE(EndsWith(explicitOn.GetImagePath("img-hover-off"), "knobHoverOff.png"));
}

TEST_F(ButtonAttributesTest, BadDescriptionsAreRefusedWithTheirMessages)
{
    struct Case
    {
        const char* element;
        const char* message;
    };
    // Each case breaks one rule. The messages may be fragments: for a bad boolean or a rotation
    // above 360 only the attribute name is expected.
    const Case cases[] = {
        {R"(<button title="b" left-click-only="1" right-click-only="true"/>)",
         "Does not support both left-click-only and right-click-only used together."},
        {R"(<button title="b" text-color-active="00FFFFFF"/>)",
         "Cannot use transparentwhite colour for attribute text-color-active on component buttonas it is the "
         "default value"},
        {R"(<button title="b" monostable="yes"/>)", "monostable"},
        {R"(<button title="missing" img-off="nowhere.png"/>)", "Can't find image for button missing"},
        {R"(<icon-button title="b" icon-margin="2" icon-margin-after="3"/>)",
         "icon-button: Can't set icon-margin if icon-margin-before or icon-margin-after is set."},
        {R"(<button title="b" is-icon="1" icon-x="2" vertical-icon="1"/>)",
         "button: icon-[x/y/w/h] incompatible with icon-margin, vertical-icon and text-before-icon."},
        {R"(<icon-button title="b" icon-rotation="400"/>)", "icon-rotation"},
    };
    for (const Case& c : cases)
    {
        const std::string error = Build(c.element);
        // Searches for the message inside the error, which may carry more text around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.element << "\n" << error;
        // A button that fails while being set up must not stay behind in the view.
        EXPECT_EQ(builder.FindComponent("missing"), nullptr);
    }
}

TEST_F(ButtonAttributesTest, ToggleBlockReading)
{
    DeclarativeUI::testing::Fragment fragment(
        R"(<button monostable="1" text-color-hover="FF00FF00" icon-text-active="${X}" text-glow-active="1"
                   fx1="drop-shadow" fx1-on="false" fx1-on-state-on="1" fx3="drop-shadow"/>)");
    const ToggleAttribute t = Button::GetToggleAttribute(fragment.Node(), builder.GetShared());
    EXPECT_FALSE(t.toggleable);
    // Follows from monostable alone, as istrigonmousedown is not given.
    EXPECT_TRUE(t.triggerOnMouseDown);
    EXPECT_EQ(t.hoverTextColour, juce::Colour(0xFF00FF00u));
    // Not in the fragment, so it keeps the value that marks a colour as unset.
    EXPECT_EQ(t.textColourOn, juce::Colour(kButtonUnsetArgb));
    // The constant need not exist, because this text is read without replacement.
    EXPECT_EQ(t.activeIconText, "${X}");
    EXPECT_TRUE(t.textGlowFollowsState);
    // fx2 is absent: fx3 is never reached.
    ASSERT_EQ(t.effectStates.size(), 1u);
    // fx1-on="false" sets both states to 0, then fx1-on-state-on raises the on state to 1.
    EXPECT_EQ(t.effectStates[0], std::make_pair(uint8_t{0}, uint8_t{1}));
}

TEST_F(ButtonAttributesTest, IconAndSwitchBlockReading)
{
    DeclarativeUI::testing::Fragment fragment(
        R"(<icon-button icon-margin="6" text-margin-after="4" icon-rotation="90" icon-fontsize="2*6"
                        switch="1" switch-w="16" switch-position="tb" switch-shadow-radius="0"
                        switch-shadow-x="3" switch-border-thickness="2" switch-border-color="FF0000FF"/>)");
    DeclarativeUI::SShared& shared = builder.GetShared();
    const IconAttribute icon = Button::GetIconAttribute(fragment.Node(), shared);
    EXPECT_TRUE(icon.valid);
    EXPECT_EQ(icon.iconFontName, "fontawesome-webfont.ttf");
    // The size is an expression: 2*6 is evaluated to 12.
    EXPECT_EQ(icon.iconFontSize, 12.0f);
    EXPECT_EQ(icon.marginBefore, 6.0f);
    EXPECT_EQ(icon.marginAfter, 6.0f);
    EXPECT_FALSE(icon.marginsRelative);
    // The fragment asks for 4, but text-margin-after is not read beside icon-margin.
    EXPECT_EQ(icon.textMarginAfter, 0.0f);
    // 90 degrees times the single precision factor; the exact comparison guards that precision.
    EXPECT_EQ(icon.iconRotation, 1.5707965f);

    SwitchAttribute block;
    Button::GetSwitchAttribute(fragment.Node(), shared, block);
    EXPECT_TRUE(block.enabled);
    EXPECT_EQ(block.width, 16.0f);
    // "tb" gives the mask 3, while the active position is absent and keeps its default of 8.
    EXPECT_EQ(block.positionOff, 3u);
    EXPECT_EQ(block.positionOn, 8u);
    // No shadow radius: the shadow offset is not read.
    EXPECT_EQ(block.shadowX, 0.0f);
    EXPECT_EQ(block.borderThickness, 2.0f);
    EXPECT_EQ(block.borderColour, juce::Colour(0xFF0000FFu));

    DeclarativeUI::testing::Fragment off(R"(<button switch-w="16"/>)");
    SwitchAttribute untouched;
    // A value no reader would produce here, to show that a disabled switch leaves the rest of the
    // block alone.
    untouched.width = 3.0f;
    Button::GetSwitchAttribute(off.Node(), shared, untouched);
    EXPECT_FALSE(untouched.enabled);
    EXPECT_EQ(untouched.width, 3.0f);
}

TEST_F(ButtonAttributesTest, IconButtonsNeedNoFlagAndGetTheIconLook)
{
    // The same icon-text on three elements: the name or the flag enables the icon, the text alone
    // in the XML does not.
    ASSERT_EQ(Build(R"(<icon-button title="icon" x="0" y="0" w="100" h="20" icon-text="a"/>
                       <button title="plain" x="0" y="0" w="100" h="20" icon-text="a"/>
                       <button title="flagged" x="0" y="0" w="100" h="20" icon-text="a" is-icon="1"
                               bg-color="FF112233"/>)"),
              "");
    Button& icon = *Find<Button>("icon");
    EXPECT_TRUE(icon.IsIconEnabled());
    EXPECT_EQ(icon.GetBackground().GetColour(), juce::Colour(0xFF000000u));
    EXPECT_EQ(icon.GetHoverDrawable().GetBackground().GetColour(), juce::Colour(0x44FFFFFFu));
    EXPECT_EQ(icon.GetCorners(), ADrawable::kAllSides);
    EXPECT_FALSE(Find<Button>("plain")->IsIconEnabled());
    // The element's own attributes come after the icon look.
    Button& flagged = *Find<Button>("flagged");
    EXPECT_TRUE(flagged.IsIconEnabled());
    // The icon look sets black first, and bg-color then replaces it.
    EXPECT_EQ(flagged.GetBackground().GetColour(), juce::Colour(0xFF112233u));
}

TEST_F(ButtonAttributesTest, MapConvertsIconSizesAtTheCurrentWidth)
{
    ASSERT_EQ(Build(R"(<icon-button title="b" x="0" y="0" w="100" h="20" icon-text="a" icon-fontsize="14"
                                     text="Label"/>)"),
              "");
    Button& button = *Find<Button>("b");
    const DeclarativeUI::AttributesMap& map = button.GetAttributesMap();
    EXPECT_EQ(map.GetTag(), "button");
    // Both calls must give the same object, as the map is static and not built for each call.
    EXPECT_EQ(&map, &Find<Button>("b")->GetAttributesMap());
    // The getter multiplies by the width of 100, so reading 14 means the stored factor is 0.14 by
    // now.
    EXPECT_FLOAT_EQ(static_cast<float>(map.GetEntry("icon-fontsize").getter(button)), 14.0f);
    // Stores 20 / 100 = 0.2, and the new layout must bring the font back to a height of 20.
    map.GetEntry("icon-fontsize").setter(button, 20.0f);
    EXPECT_FLOAT_EQ(button.GetIconFont().getHeight(), 20.0f);
    map.GetEntry("icon-margin-before").setter(button, 10.0f);
    // Setter and getter convert with the same width, so the length survives the round trip.
    EXPECT_FLOAT_EQ(static_cast<float>(map.GetEntry("icon-margin-before").getter(button)), 10.0f);

    // Only the colour is stored: the knob keeps drawing in its own colour.
    map.GetEntry("switch-inactive-color").setter(button, juce::Colour(0xFF00FF00u));
    EXPECT_FALSE(button.GetSwitch().inactiveColourSet);
    map.GetEntry("monostable").setter(button, true);
    EXPECT_TRUE(button.IsMonostable());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
