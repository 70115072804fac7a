/*
 * Checks what TextDrawable makes of its settings, without painting: parsing of justification
 * texts, letter case, font size under a scale, and reading from XML. Values are read back through
 * the getters, and errors are compared by their full message. The XML test reads several nodes
 * into one drawable in turn, so what an earlier node left behind is part of what the later checks
 * expect.
 */
#include "TextDrawable.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/AFont.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using namespace testing;

TEST(TextDrawableTest, JustificationTexts)
{
    // The flags are JUCE's justification bits: left 1, right 2, horizontally centred 4, top 8,
    // bottom 16, vertically centred 32, justified 64. A direction that is not named is centred, so
    // "r" gives 2 + 32 = 34 and "b" gives 16 + 4 = 20. Numbers are taken as they are, in decimal
    // or hexadecimal: 0x12 is 18.
    const struct
    {
        const char* text;
        int32_t flags;
    } values[] = {
        {"0x12", 18}, {"0", 0},  {"36", 36}, {"tr", 10}, {"TL", 9},  {"c", 36},
        {"cc", 36},   {"b", 20}, {"r", 34},  {"j", 96},  {"bc", 20},
    };
    for (const auto& v : values)
        EXPECT_EQ(TextDrawable::GetJustificationFromAttribute(v.text, "knob"), v.flags) << v.text;

    // The general message comes for the empty and the three-letter text, the others for one or two
    // letters that are unknown or name the same direction twice. The text is quoted as it was
    // written, so "Tb" keeps its capital.
    const struct
    {
        const char* text;
        // The function name and number at the end belong to the message and are compared too, so a
        // change to them in the drawable has to be repeated here.
        const char* what;
    } errors[] = {
        {"top", "Bad justification type for drawable knob: \"top\".(GetJustificationFromAttribute:892)"},
        {"", "Bad justification type for drawable knob: \"\".(GetJustificationFromAttribute:892)"},
        {"x", "Unknown justification flag 'x' for drawable knob: \"x\".(GetJustificationFromAttribute:923)"},
        {"lr", "2 horizontal flags in justification type for drawable knob: "
               "\"lr\".(GetJustificationFromAttribute:928)"},
        {"jj", "2 horizontal flags in justification type for drawable knob: "
               "\"jj\".(GetJustificationFromAttribute:928)"},
        {"Tb", "2 vertical flags in justification type for drawable knob: "
               "\"Tb\".(GetJustificationFromAttribute:933)"},
    };
    for (const auto& e : errors)
        EXPECT_EQ(WhatOf([&] { TextDrawable::GetJustificationFromAttribute(e.text, "knob"); }), e.what)
            << e.text;
}

TEST(TextDrawableTest, LetterCase)
{
    // Title case also lowers the letters inside a word, as in "wORLD" to "World". A tab starts a
    // new word just as a blank does, and runs of blanks keep their length.
    const struct
    {
        int32_t textCase;
        const char* text;
        const char* shown;
    } cases[] = {
        {TextDrawable::kTitleCase, "hello wORLD x", "Hello World X"},
        {TextDrawable::kTitleCase, "a\tbC  d", "A\tBc  D"},
        // Only ASCII letters change.
        {TextDrawable::kUpperCase, "\xC3\xA9t\xC3\xA9", "\xC3\xA9T\xC3\xA9"},
        {TextDrawable::kLowerCase, "AbC 1", "abc 1"},
        {TextDrawable::kAsWritten, "AbC", "AbC"},
    };
    for (const auto& c : cases)
    {
        TextDrawable text;
        text.SetText(c.text);
        // Set after the text, so the display text has to follow a case chosen later.
        text.SetTextCase(c.textCase);
        EXPECT_EQ(text.GetDisplayText(), c.shown) << c.text;
    }
}

TEST(TextDrawableTest, FontSizeFollowsTheScale)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    FixedScale scale(1.5f);
    TextDrawable base;
    // Only the parent gets the scale source; `hover` has none of its own and has to find it
    // through its parent.
    base.SetScaleSource(&scale);
    TextDrawable hover;
    hover.SetParent(&base);

    // Nothing set anywhere.
    EXPECT_EQ(hover.GetFont().getTypefaceName(), "<Sans-Serif>");
    // The default size of 14 times the scale: 14 * 1.5 = 21.
    EXPECT_EQ(hover.GetFont().getHeight(), 21.0f);
    EXPECT_EQ(hover.GetColour(), juce::Colour());
    EXPECT_TRUE(hover.IsInvisible());

    TestConstants constants;
    const Xml xml(R"(<root><t text-fontsize="12" text-char-spacing="0.5" text-underline="1"/></root>)");
    // Read into the parent alone, so everything `hover` reports next is inherited.
    base.InitFromXML(xml.Node("t"), nullptr, constants, "", false);
    // The size in the XML is unscaled: 12 * 1.5 = 18.
    EXPECT_EQ(hover.GetFontSize(), 18.0f);
    const juce::Font font = hover.GetFont();
    EXPECT_EQ(font.getHeight(), 18.0f);
    // The character spacing is a factor of the font height, so the scale leaves it at 0.5.
    EXPECT_EQ(font.getExtraKerningFactor(), 0.5f);
    EXPECT_TRUE(font.isUnderlined());

    // A setter takes pixels.
    hover.SetFontSize(18.0f);
    // The 18 pixels were set at scale 1.5 and stand for 18 / 1.5 = 12 unscaled, which is what
    // shows at scale 1. The new scale is picked up without telling the drawables.
    scale.scale = 1.0f;
    EXPECT_EQ(hover.GetFontSize(), 12.0f);

    // The drawable's own font is never altered by the drawing font.
    const juce::Font own(30.0f);
    base.SetFont(own);
    // The height comes from the font size of 12 at scale 1, not from the 30 of the font that was
    // set.
    EXPECT_EQ(base.GetFont().getHeight(), 12.0f);
    base.SetFont(own);
    EXPECT_FALSE(base.GetFont() == own);
}

TEST(TextDrawableTest, ReadFromXml)
{
    const juce::ScopedJuceInitialiser_GUI toolkit;
    TestConstants constants;
    // Texts refer to a constant as ${NAME}, while a number attribute such as the line limit holds
    // the bare name.
    constants.strings["NAME"] = "Cutoff";
    constants.numbers["LINES"] = 3.7;
    // Every attribute carries the prefix that is passed to InitFromXML below. The last four nodes
    // hold values or combinations that must be refused.
    const Xml xml(R"(<root>
        <full lbl-text="${NAME} Hz" lbl-text-color="#102030" lbl-text-justify="tl" lbl-text-rotate="90"
              lbl-text-rotate-style="left" lbl-text-multiline="true" lbl-text-fitted="false"
              lbl-text-fitted-max-lines="LINES" lbl-text-titlecase="1" lbl-text-font="DejaVu Serif"
              lbl-text-ellipsize="1" lbl-text-glow="true" lbl-text-flip-horizontally="1" lbl-text-x="5"/>
        <empty lbl-text-rotate-style=""/>
        <fitted lbl-text-fitted="1" lbl-text-uppercase="true" lbl-text-lowercase="false"/>
        <off lbl-text-multiline="0"/>
        <rotate lbl-text-rotate-style="right"/>
        <both lbl-text-multiline="1" lbl-text-fitted="true"/>
        <cases lbl-text-uppercase="1" lbl-text-lowercase="1"/>
        <bad lbl-text-justify="middle"/>
    </root>)");

    TextDrawable text;
    text.SetReferenceBounds({0, 0, 100, 40});
    text.InitFromXML(xml.Node("full"), nullptr, constants, "lbl-", true);
    EXPECT_EQ(text.GetText(), "Cutoff Hz");
    EXPECT_EQ(text.GetDisplayText(), "Cutoff Hz");
    // A colour written with six digits comes out fully opaque.
    EXPECT_EQ(text.GetColour(), juce::Colour(0xFF102030u));
    EXPECT_EQ(text.GetJustification(), 9);
    // Degrees in the XML become radians: 90 degrees is half of pi.
    EXPECT_EQ(text.GetRotation(), 1.5707964f);
    EXPECT_EQ(text.GetRotationPivot(), TextDrawable::Rotation::Left);
    EXPECT_EQ(text.GetLayoutMode(), TextDrawable::kMultiLine);
    // The constant is 3.7, and the fraction is dropped, not rounded.
    EXPECT_EQ(text.GetFittedMaxLines(), 3);
    EXPECT_EQ(text.GetTextCase(), TextDrawable::kTitleCase);
    EXPECT_EQ(text.GetFont().getTypefaceName(), "DejaVu Serif");
    EXPECT_TRUE(text.GetEllipsize() && text.GetGlow() && text.GetFlipHorizontally());
    // Only x is given. The rest comes from the reference bounds of 100 by 40, and the width
    // shrinks to 100 - 5 = 95 so that the right edge stays.
    EXPECT_EQ(text.GetBounds(), juce::Rectangle<float>(5, 0, 95, 40));

    // Read again: font, justification, layout and case stay, the rest is
    // cleared.
    text.InitFromXML(xml.Node("empty"), nullptr, constants, "lbl-", false);
    EXPECT_EQ(text.GetText(), "");
    EXPECT_EQ(text.GetColour(), juce::Colour());
    EXPECT_EQ(text.GetRotation(), 0.0f);
    EXPECT_EQ(text.GetRotationPivot(), TextDrawable::Rotation::Left);
    // The line limit goes back to 1000 when its attribute is absent, instead of keeping the 3 read
    // before.
    EXPECT_EQ(text.GetFittedMaxLines(), 1000);
    EXPECT_FALSE(text.GetGlow());
    EXPECT_EQ(text.GetFont().getTypefaceName(), "DejaVu Serif");
    EXPECT_EQ(text.GetJustification(), 9);
    EXPECT_EQ(text.GetLayoutMode(), TextDrawable::kMultiLine);
    EXPECT_EQ(text.GetTextCase(), TextDrawable::kTitleCase);

    text.InitFromXML(xml.Node("fitted"), nullptr, constants, "lbl-", false);
    EXPECT_EQ(text.GetLayoutMode(), TextDrawable::kFitted);
    // A case switch that is false does not count as a second choice, so uppercase with
    // lowercase="false" raises no error and replaces the title case.
    EXPECT_EQ(text.GetTextCase(), TextDrawable::kUpperCase);
    // One false switch resets the mode whatever it was.
    text.InitFromXML(xml.Node("off"), nullptr, constants, "lbl-", false);
    EXPECT_EQ(text.GetLayoutMode(), TextDrawable::kSingleLine);

    // Reads a node into the same drawable and gives back the error's text, so the checks below run
    // on whatever state the earlier reads left.
    const auto whatOf = [&](const char* node)
    { return WhatOf([&] { text.InitFromXML(xml.Node(node), nullptr, constants, "lbl-", false); }); };
    EXPECT_EQ(whatOf("rotate"), "[TextDrawable] Invalid rotation type attribute: right(InitFromXML:804)");
    EXPECT_EQ(whatOf("both"),
              "[TextDrawable] Attributes text-multiline and text-fitted are exclusive.(InitFromXML:814)");
    // The message names all three case attributes, although this node sets only two of them.
    EXPECT_EQ(whatOf("cases"),
              "[TextDrawable] Attributes text-uppercase and text-lowercase and text-titlecase are "
              "exclusive.(InitFromXML:844)");
    EXPECT_EQ(whatOf("bad"),
              "Bad justification type for drawable : \"middle\".(GetJustificationFromAttribute:892)");
    // Releases the shared font object while `toolkit` is still alive, as that is destroyed only at
    // the end of the scope. A failed EXPECT does not end the test, so this line is still reached
    // then.
    AFont::DestroyInstance();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
