/*
 * Pins how element attributes become browser settings: the defaults, the precedence of element
 * over style, which texts expand constants, and the refusal of unusable input. Each test parses a
 * small XML fragment, hands it to ReadBrowserSettings with its own constants context, and compares
 * fields or looks for the attribute's name in the error text.
 */
#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserSettings.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using XmlFixtures::ErrorOf;
using XmlFixtures::Fragment;

TEST(MCBBrowserSettingsTest, ABareElementTakesTheDefaults)
{
    ConstantsContext shared;
    const Fragment fragment("<MCBFileBrowser/>");
    // A null style stands for an element without a predefined style and must be accepted.
    const MCBBrowserSettings settings = ReadBrowserSettings(fragment.Node(), nullptr, shared);
    EXPECT_TRUE(settings.preSelection && settings.selectOnClick && settings.closeOnClick &&
                settings.closeOnDoubleClick && settings.closeOnReturn && settings.closeOnEscape &&
                settings.notifyParamChange && settings.usesFactoryUserPath && settings.defaultIsFactory);
    EXPECT_FALSE(settings.useBrowsingRotation);
    EXPECT_EQ(settings.animationDurationMs, 250u);
    EXPECT_EQ(settings.easing, "InQuad");
    EXPECT_TRUE(settings.itemTemplate.empty() && settings.dummyItem.empty());
    EXPECT_TRUE(settings.dataFiles.reorderFile.empty() && settings.dataFiles.unlistedCategory.empty());
}

TEST(MCBBrowserSettingsTest, AttributesComeFromTheElementThenItsStyleWithConstantsWhereExpanded)
{
    ConstantsContext shared;
    shared.mStringConstants["ITEM"] = "RowTemplate";
    shared.mStringConstants["ORDER"] = "order.txt";
    shared.mNumericConstants.emplace("SLIDE", 120.0);
    // The fragment sets pre-selection to opposite values on the element and the style, so the
    // outcome shows which one wins. ORDER is given to two attributes, one expanded and one not, to
    // compare both readers on the same text. The "1" in the style also checks that a boolean may
    // be written as a number.
    const Fragment fragment(R"(<MCBFileBrowser pre-selection="false" item-template="ITEM" reorder-file="ORDER"
            regroup-and-rename-file="ORDER" animation-duration-ms="SLIDE" easing="OutCubic"
            dummy-item="None//None" merge-similar-node-delimiter="_" reorder-unlisted-content="top.txt"
            unlisted-content-category="Other"/>
        <style use-browsing-rotation="1" close-on-escape="false" pre-selection="true" list-template="Column"/>)");
    // The fragment holds two sibling elements, so each is fetched by its name.
    const MCBBrowserSettings settings =
        ReadBrowserSettings(fragment.Node("MCBFileBrowser"), fragment.Node("style"), shared);
    EXPECT_FALSE(settings.preSelection);
    EXPECT_TRUE(settings.useBrowsingRotation);
    EXPECT_FALSE(settings.closeOnEscape);
    EXPECT_EQ(settings.itemTemplate, "RowTemplate");
    EXPECT_EQ(settings.listTemplate, "Column");
    EXPECT_EQ(settings.dataFiles.reorderFile, "order.txt");
    // Only some texts are expanded.
    EXPECT_EQ(settings.dataFiles.regroupFile, "ORDER");
    EXPECT_EQ(settings.animationDurationMs, 120u);
    EXPECT_EQ(settings.easing, "OutCubic");
    EXPECT_EQ(settings.dummyItem, "None//None");
    EXPECT_EQ(settings.dataFiles.mergeDelimiter, "_");
    EXPECT_EQ(settings.dataFiles.unlistedListFile, "top.txt");
    EXPECT_EQ(settings.dataFiles.unlistedCategory, "Other");
}

TEST(MCBBrowserSettingsTest, BadElementsAreRefusedWithTheirReason)
{
    ConstantsContext shared;
    // The list is named without its category, the one combination that makes the category
    // mandatory.
    const Fragment unlisted(R"(<b reorder-unlisted-content="top.txt"/>)");
    EXPECT_NE(ErrorOf([&] { ReadBrowserSettings(unlisted.Node(), nullptr, shared); })
                  .find("unlisted-content-category"),
              std::string::npos);
    // The duration is unsigned, so a negative number has to be refused instead of wrapping to a
    // huge value.
    const Fragment negative(R"(<b animation-duration-ms="-5"/>)");
    EXPECT_NE(
        ErrorOf([&] { ReadBrowserSettings(negative.Node(), nullptr, shared); }).find("animation-duration-ms"),
        std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
