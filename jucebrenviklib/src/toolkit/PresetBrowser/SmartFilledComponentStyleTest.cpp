/*
 * Tests how SmartFilledComponentStyle reads its XML: the defaults, the precedence of element over
 * predefined style, the conversions and the errors. Each test parses a small fragment, registers
 * constants or styles in a fresh StyleContext where it needs them, and then builds the style,
 * which does all its reading in the constructor. Whatever the reading depends on therefore has to
 * be in the context before that point.
 */
#include "jucebrenviklib/src/toolkit/PresetBrowser/SmartFilledComponentStyle.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SShared;
using XmlFixtures::ErrorOf;
using XmlFixtures::Fragment;

// Made anew for each style under test, so constants and predefined styles of one case cannot reach
// the next.
struct StyleContext : SShared
{
    StyleContext() { SetSyntaxVersion(2); }
};

// The height is given because the constructor refuses an element without one; the other members
// must come out as declared.
TEST(SmartFilledComponentStyleTest, OnlyTheItemHeightGivesTheDefaults)
{
    StyleContext shared;
    const Fragment xml(R"(<simplefilledcomponent item-h="24"/>)");
    const SmartFilledComponentStyle style(xml.Node("simplefilledcomponent"), shared);
    const juce::Colour unset(kButtonUnsetArgb);
    EXPECT_EQ(style.itemHeight, 24);
    EXPECT_EQ(style.elemByRow, 0);
    EXPECT_EQ(style.maxRows, 0);
    EXPECT_EQ(style.notMatching, NotMatchingMode::Obscure);
    EXPECT_EQ(style.imageType, "png");
    EXPECT_FLOAT_EQ(style.highlightAlpha, 0.6f);
    EXPECT_TRUE(style.closeOnClick);
    EXPECT_TRUE(style.multipleSelection);
    EXPECT_TRUE(style.multipleSelectionUsingCommand);
    EXPECT_FALSE(style.lastElement);
    EXPECT_EQ(style.titleJustification, 36);
    EXPECT_FLOAT_EQ(style.titleFontSizeRatio, 1.0f);
    EXPECT_EQ(style.charsBeforeEllipsis, 0);
    // A colour that is not in the XML has to keep the unset mark, since views tell "not set" by
    // that value.
    for (const juce::Colour colour :
         {style.itemActiveColour, style.textColourHover, style.textColourActive, style.borderColourActive,
          style.borderHoverColour, style.itemHoverColour, style.hoverActiveColour, style.itemBgColour,
          style.itemDisableColour, style.itemBgDisableColour, style.itemBorderDisableColour,
          style.titleTextColour, style.titleTextSelectedColour, style.separatorColour})
        EXPECT_EQ(colour, unset);
}

// Each source supplies something the other lacks, and padding is in both. The height 30, "hide"
// and "jpg" can only come from the style, while padding must be the element's 2 and not the
// style's 4.
TEST(SmartFilledComponentStyleTest, TheElementWinsOverItsStyleWhichFillsTheRest)
{
    StyleContext shared;
    shared.mNumericConstants["COLS"] = 3.0;
    shared.mStringConstants["FOLDER"] = "images/types/";
    const Fragment xml(R"(<style item-h="30" padding="4" not-matching="hide" image-type="jpg"/>
        <list predefined-style="Filters" padding="2" elem-by-row="COLS * 2 + 0.7" image-path="${FOLDER}"
              item-active-color="FF112233" nb-char-before-ellipsize="12abc" title-justification="l"
              highlight-alpha="0.25" item-rounded-corners-size="6" multiple-selection="0"/>)");
    // Registered under the name the element uses, before the constructor looks it up.
    shared.mPredefinedStyles["Filters"] = xml.Node("style");
    const SmartFilledComponentStyle style(xml.Node("list"), shared);
    EXPECT_EQ(style.itemHeight, 30);
    EXPECT_EQ(style.padding, 2);
    // COLS * 2 + 0.7 is 6.7 with COLS = 3; the fraction is cut, not rounded to 7.
    EXPECT_EQ(style.elemByRow, 6);
    EXPECT_EQ(style.notMatching, NotMatchingMode::Hide);
    EXPECT_EQ(style.imageType, "jpg");
    EXPECT_EQ(style.imagePath, "images/types/");
    EXPECT_EQ(style.itemActiveColour, juce::Colour(0xFF112233u));
    // The digits before the first letter count, the rest is ignored.
    EXPECT_EQ(style.charsBeforeEllipsis, 12);
    EXPECT_EQ(style.titleJustification, juce::Justification::centredLeft);
    EXPECT_FLOAT_EQ(style.highlightAlpha, 0.25f);
    EXPECT_EQ(style.itemRoundedCornersSize, 6);
    EXPECT_FALSE(style.multipleSelection);
}

// The numbers lie on both sides of the limit, which is above 0, and 0.5 would fail if it were cut
// to an integer first. The words "Hide" and "none" are not recognised and leave Obscure.
TEST(SmartFilledComponentStyleTest, NumberFlagsAndModeWords)
{
    struct Case
    {
        const char* attributes;
        bool lastElement;
        NotMatchingMode mode;
    };
    const Case cases[] = {
        {R"(last-element="0.5" not-matching="show")", true, NotMatchingMode::Show},
        {R"(last-element="0" not-matching="Hide")", false, NotMatchingMode::Obscure},
        {R"(last-element="-1" not-matching="none")", false, NotMatchingMode::Obscure},
        {R"(last-element="2" not-matching="hide")", true, NotMatchingMode::Hide},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attributes);
        StyleContext shared;
        const Fragment xml(std::string("<l item-h=\"20\" ") + c.attributes + "/>");
        const SmartFilledComponentStyle style(xml.Node("l"), shared);
        EXPECT_EQ(style.lastElement, c.lastElement);
        EXPECT_EQ(style.notMatching, c.mode);
    }
}

TEST(SmartFilledComponentStyleTest, BadElementsAreRefusedWithTheReadersErrors)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // The third value exceeds INT32_MAX, 2147483647. The last case expects no particular wording:
    // an empty text is found at position 0 of any string, so there only the check for a non-empty
    // error counts.
    const Case cases[] = {
        {R"(<l padding="2"/>)", "Attribute (item-h) required not defined"},
        {R"(<l item-h="20" predefined-style="Missing"/>)", "Style Missing not existing"},
        {R"(<l item-h="20" item-border-thickness="3000000000"/>)", "too big"},
        {R"(<l item-h="20" item-active-color="notacolour"/>)", "malformed"},
        {R"(<l item-h="20" elem-by-row="2 +"/>)", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        StyleContext shared;
        const Fragment xml(c.xml);
        const std::string error = ErrorOf([&] { SmartFilledComponentStyle style(xml.Node("l"), shared); });
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

// The required height is accepted from the predefined style alone, as the element here has no
// attribute but the reference to it.
TEST(SmartFilledComponentStyleTest, TheItemHeightMayComeFromTheStyle)
{
    StyleContext shared;
    const Fragment xml(R"(<style item-h="18"/><l predefined-style="S"/>)");
    shared.mPredefinedStyles["S"] = xml.Node("style");
    EXPECT_EQ(SmartFilledComponentStyle(xml.Node("l"), shared).itemHeight, 18);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
