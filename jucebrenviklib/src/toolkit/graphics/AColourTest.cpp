/*
 * Pins down how colour texts become colours, which message each malformed text gives, and how the
 * shared table of named colours behaves. The parsing tests share a fixture with a small set of
 * colour and string constants and go through its Parse helper, mostly as tables of text and
 * result. One test reads colours from XML attributes with a style as fallback. The last test uses
 * the process-wide AColour instance, destroys it through the look and feel and checks that a new
 * one starts from the defaults.
 */
#include "jucebrenviklib/src/model/graphics/AColour.h"

#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using testing::ErrorOf;
using testing::TestConstants;

// The constants are picked for their edge cases. "red" hides a toolkit name, "mixer" starts like a
// mix expression, and the alphas of "accent", "faint" and "full" (204, 5 and 255) make the
// percentage cases round in different ways.
class AColourTextTest : public ::testing::Test
{
protected:
    AColourTextTest()
    {
        constants.colours["accent"] = juce::Colour(0xCC112233u);
        constants.colours["faint"] = juce::Colour(0x05102030u);
        constants.colours["full"] = juce::Colour(0xFF102030u);
        constants.colours["red"] = juce::Colour(0xFF010203u);
        constants.colours["mixer"] = juce::Colour(0xFF445566u);
        // One string constant names a colour constant and the other holds a literal, so both ways
        // of resolving a string are covered.
        constants.strings["THEME"] = "accent";
        constants.strings["HEX"] = "#102030";
    }

    juce::Colour Parse(std::string_view text) const { return AColour::GetColourFromString(constants, text); }

    TestConstants constants;
};

TEST_F(AColourTextTest, TextsGiveTheirColours)
{
    // This is the toolkit's red, 0xFFFF0000, while the text "red" means the fixture's constant
    // 0xFF010203. Mix cases that want the toolkit's red therefore write #FF0000.
    const juce::Colour red = juce::Colours::red;
    const juce::Colour blue = juce::Colours::blue;
    // Half of accent's alpha 204 is 102, or 0x66. Half of 5 is 2.5 and gives 0x02, and half of 255
    // is 127.5 and gives 0x80. Percentages are limited to 0 to 100, so 150 and inf keep 0xCC and
    // -20 gives 0. Empty parts between slashes are skipped, which is why accent//50 and
    // /accent/50/ read like accent/50.
    const struct
    {
        const char* text;
        juce::Colour expected;
    } cases[] = {
        // Toolkit names, in any case and with blanks around, but white only
        // as written.
        {"white", juce::Colours::white},
        {"blue", blue},
        {"BLUE", blue},
        {"  Blue ", blue},
        {"transparentblack", juce::Colour(0x00000000u)},
        {" TransparentWhite", juce::Colour(0x00FFFFFFu)},
        // Hexadecimal.
        {"#FF8800", juce::Colour(0xFFFF8800u)},
        {"0xff8800", juce::Colour(0xFFFF8800u)},
        {"0XFF8800", juce::Colour(0xFFFF8800u)},
        {"FF8800", juce::Colour(0xFFFF8800u)},
        {"#80FF8800", juce::Colour(0x80FF8800u)},
        {"00000000", juce::Colour(0x00000000u)},
        // Constants, by name, in braces, and a constant over a toolkit name.
        {"accent", juce::Colour(0xCC112233u)},
        {"{accent}", juce::Colour(0xCC112233u)},
        {"${accent}", juce::Colour(0xCC112233u)},
        {"red", juce::Colour(0xFF010203u)},
        // A string constant that names a colour constant, or a literal.
        {"${THEME}", juce::Colour(0xCC112233u)},
        {"${HEX}", juce::Colour(0xFF102030u)},
        // Alpha percentages of a constant: 204 * 0.01 * 50 rounds to 102; a
        // result on .5 rounds to even (5 * 0.01 * 50 is 2.5, 255 * 0.01 * 50
        // is 127.5 in single precision).
        {"accent/50", juce::Colour(0x66112233u)},
        {"accent/100", juce::Colour(0xCC112233u)},
        {"accent/150", juce::Colour(0xCC112233u)},
        {"accent/0", juce::Colour(0x00112233u)},
        {"accent/-20", juce::Colour(0x00112233u)},
        {"accent//50", juce::Colour(0x66112233u)},
        {"/accent/50/", juce::Colour(0x66112233u)},
        {"accent/50%", juce::Colour(0x66112233u)},
        {"accent/ +50.0", juce::Colour(0x66112233u)},
        {"accent/inf", juce::Colour(0xCC112233u)},
        {"{accent}/50", juce::Colour(0x66112233u)},
        {"${THEME}/50", juce::Colour(0x66112233u)},
        {"faint/50", juce::Colour(0x02102030u)},
        {"full/50", juce::Colour(0x80102030u)},
        // Mixes: 0 is the first colour, 1 the second; amounts are clamped.
        {"mix(red,blue,1)", blue},
        {"mix(blue,#FF0000,0.25)", blue.interpolatedWith(red, 0.25f)},
        {"mix(#FF0000,blue,2)", blue},
        {"mix(#FF0000,blue,-1)", red},
        {"mix(#FF0000,blue,+.5)", red.interpolatedWith(blue, 0.5f)},
        {"mix(mix(#FF0000,blue,0.5),accent,0.5)",
         red.interpolatedWith(blue, 0.5f).interpolatedWith(juce::Colour(0xCC112233u), 0.5f)},
        {"mix(accent/50,${HEX},0)", juce::Colour(0x66112233u)},
    };
    for (const auto& c : cases)
    {
        // Declared outside the macro so the result can be compared afterwards; a case that throws
        // is reported and the loop goes on to the next.
        juce::Colour parsed;
        EXPECT_NO_THROW(parsed = Parse(c.text)) << c.text;
        EXPECT_EQ(parsed.getARGB(), c.expected.getARGB()) << c.text;
    }
}

TEST_F(AColourTextTest, MalformedTextsThrowTheirMessages)
{
    // A message quotes the text as given, blanks included. "mixer" fails although a constant has
    // that name, because a text that starts with "mix" is read as a mix. The amount takes neither
    // a blank nor an exponent. A mix is split at its last two commas, so in
    // mix(red,mix(blue,green,0.5),0.5) the second colour is "0.5)", and that is what the message
    // names. A nested mix therefore works as the first colour, as the table of valid texts shows.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "Attribute color empty"},
        {"White", "Attribute color malformed White"},
        {" white", "Attribute color malformed  white"},
        {"#FFF", "Attribute color malformed #FFF"},
        {"1234567", "Attribute color malformed 1234567"},
        {"#GG0000", "Attribute color malformed #GG0000"},
        {"0x", "Attribute color malformed 0x"},
        {"nothing", "Attribute color malformed nothing"},
        // An unknown reference stays as written in the message.
        {"${NOPE}", "Attribute color malformed ${NOPE}"},
        {"${broken", "Brackets mismatch in string: ${broken"},
        // Alpha percentages.
        {"accent/50/2",
         "Attribute color malformed accent/50/2. Expecting color formated as COLOR_NAME/alpha_value."},
        {"accent/", "Attribute color malformed accent/. Expecting color formated as COLOR_NAME/alpha_value."},
        {"accent/nan",
         "Attribute color malformed accent/nan. Expecting color formated as COLOR_NAME/alpha_value."},
        {"blue/50", "blue is not a valid color constant name."},
        {"#FF0000/50", "#FF0000 is not a valid color constant name."},
        // Mixes: the form, then errors of the arguments unchanged, the second
        // colour first.
        {"mix(red,blue, 0.5)", "Attribute color malformed mix(red,blue, 0.5). Expecting color formated as "
                               "mix(colorA,colorB,amountOfB)."},
        {"mix(red,blue)", "Attribute color malformed mix(red,blue). Expecting color formated as "
                          "mix(colorA,colorB,amountOfB)."},
        {"mix(red,blue,1e-1)", "Attribute color malformed mix(red,blue,1e-1). Expecting color formated as "
                               "mix(colorA,colorB,amountOfB)."},
        {"mix(red,blue,0.5) ", "Attribute color malformed mix(red,blue,0.5) . Expecting color formated as "
                               "mix(colorA,colorB,amountOfB)."},
        {"mixer",
         "Attribute color malformed mixer. Expecting color formated as mix(colorA,colorB,amountOfB)."},
        {"mix(red,mix(blue,green,0.5),0.5)", "Attribute color malformed 0.5)"},
        {"mix(red,,0.5)", "Attribute color empty"},
        {"mix(,red,0.5)", "Attribute color empty"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf([&] { Parse(c.text); }), c.message) << c.text;

    // A percentage that is no number fails in the number conversion.
    EXPECT_THROW(Parse("accent/half"), std::invalid_argument);
    // A single plus sign is accepted, as in accent/ +50.0, but not one followed by a minus.
    EXPECT_THROW(Parse("accent/+-5"), std::invalid_argument);
    // Too large for single precision, which is an error, while the text inf converts and is
    // limited to 100.
    EXPECT_THROW(Parse("accent/1e99"), std::out_of_range);
}

// A parser that used stack space for each level of nesting could run out of it at this depth.
TEST_F(AColourTextTest, DeeplyNestedMixesAreRead)
{
    constexpr int kDepth = 20000;
    std::string text;
    // The opening parts run from the outermost mix inwards, so the closing parts added below
    // belong to the innermost mix first.
    for (int level = 0; level < kDepth; ++level)
        text += "mix(";
    text += "#000000";
    juce::Colour expected(0xFF000000u);
    for (int level = 0; level < kDepth; ++level)
    {
        text += ",#FFFFFF,0.0001)";
        // Applies the same steps in the same order, innermost first, so any rounding at a level
        // happens alike on both sides.
        expected = expected.interpolatedWith(juce::Colours::white, 0.0001f);
    }
    EXPECT_EQ(Parse(text).getARGB(), expected.getARGB());
}

TEST_F(AColourTextTest, PlainNameSyntaxReplacesBareConstantNames)
{
    // Switches the constants to the syntax in which a bare name is replaced. THEME becomes accent,
    // which is then looked up as a colour constant.
    constants.brackets = false;
    EXPECT_EQ(Parse("THEME").getARGB(), 0xCC112233u);
    EXPECT_EQ(Parse("HEX").getARGB(), 0xFF102030u);
    // Without bracket syntax "${" is plain text.
    EXPECT_EQ(ErrorOf([&] { Parse("${broken"); }), "Attribute color malformed ${broken");
}

TEST_F(AColourTextTest, HexAndAttributeReaders)
{
    // This reader accepts toolkit names besides hexadecimal digits but is given no constants, so
    // "accent" is malformed for it.
    EXPECT_EQ(AColour::GetColourFromHex("navy").getARGB(), juce::Colours::navy.getARGB());
    EXPECT_EQ(AColour::GetColourFromHex("#00FF00").getARGB(), 0xFF00FF00u);
    EXPECT_EQ(ErrorOf([] { AColour::GetColourFromHex("accent"); }), "Attribute color malformed accent");

    // A writable array, because the parser changes the text in place and its nodes point into it;
    // it has to live as long as the document.
    char text[] = R"(<root><w bg="accent/50" empty=""/><style fg="#102030" bg="blue"/></root>)";
    XmlDocument document;
    document.parse<0>(text);
    const XmlNode* widget = document.first_node()->first_node("w");
    const XmlNode* style = document.first_node()->first_node("style");

    // The node first, then its style.
    EXPECT_EQ(AColour::GetColourAttribute("bg", widget, style, constants, "W").getARGB(), 0x66112233u);
    EXPECT_EQ(AColour::GetColourAttribute("fg", widget, style, constants, "W").getARGB(), 0xFF102030u);
    // The attribute is on neither node; the message starts with the name passed as last argument.
    EXPECT_EQ(ErrorOf([&] { AColour::GetColourAttribute("line", widget, style, constants, "W"); }),
              "W: Attribute (line) required not defined");
    // An attribute that is present but empty does not count as undefined: it is parsed and fails
    // as an empty colour.
    EXPECT_EQ(ErrorOf([&] { AColour::GetColourAttribute("empty", widget, nullptr, constants, "W"); }),
              "Attribute color empty");
    EXPECT_EQ(ErrorOf([&] { AColour::GetColourFromAttribute(nullptr, constants); }),
              "Attribute color empty - should be tested before calling function");

    // The optional reader reports an undefined attribute as no value, where the required one above
    // throws.
    EXPECT_FALSE(AColour::GetOptionalColourAttribute("line", widget, style, constants).has_value());
    EXPECT_EQ(AColour::GetOptionalColourAttribute("fg", widget, style, constants)->getARGB(), 0xFF102030u);
}

TEST(AColourTableTest, BuiltInColoursAndOverrides)
{
    // The look and feel below asks the toolkit for its fonts.
    juce::ScopedJuceInitialiser_GUI juce;
    // Set up before the first lookup, so the errors logged by the unknown names below are
    // captured.
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    AColour& colours = *CSingleton<AColour>::GetInstance();
    EXPECT_EQ(colours.GetColour("popupmenu-bg").getARGB(), 0xFF2E3033u);
    EXPECT_EQ(colours.GetColour("scrollbar-bg").getARGB(), 0x00FFFFFFu);
    EXPECT_EQ(colours.GetColour("window-title-bg").getARGB(), 0xFF111015u);

    // Unknown names: red and one line per call; the table never grows.
    EXPECT_EQ(colours.GetColour("Window-bg").getARGB(), 0xFFFF0000u);
    EXPECT_EQ(colours.GetColour("Window-bg").getARGB(), 0xFFFF0000u);
    EXPECT_EQ(
        log.Matching("| gui         | error   | AColour:64 [GetColour] Colour Window-bg not found.").size(),
        2u);
    // SetColour replaces colours of names already in the table and refuses others, so the lookup
    // that follows still gives red.
    EXPECT_EQ(ErrorOf([&] { colours.SetColour("new-colour", juce::Colours::green); }),
              "Colour new-colour not defined.");
    EXPECT_EQ(colours.GetColour("new-colour").getARGB(), 0xFFFF0000u);

    // An override lasts until the look and feel goes with the table.
    colours.SetColour("window-bg", juce::Colours::green);
    EXPECT_EQ(colours.GetColour("window-bg"), juce::Colours::green);
    // Creates the look and feel so that destroying it on the next line takes the colour table
    // along.
    CSingleton<ALookAndFeel>::GetInstance();
    ALookAndFeel::DestroyInstance();
    EXPECT_FALSE(AColour::IsCreated());
    // Asking again builds a new table, in which the green override is gone and the default is
    // back.
    EXPECT_EQ(CSingleton<AColour>::GetInstance()->GetColour("window-bg").getARGB(), 0xFF27272Du);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
