#include "jucebrenviklib/src/model/basics/WidgetPreviewXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(WidgetPreviewXmlTest, WithoutAWidgetTheViewShowsOneCentredMessage)
{
    const XmlFixtures::Fragment xml(BuildWidgetPreviewXml(std::nullopt));
    const XmlNode* root = xml.Node("components");
    ASSERT_NE(root, nullptr);
    const XmlNode* message = root->first_node();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(ValueOf(message->first_attribute("title")), "message");
    EXPECT_EQ(ValueOf(message->first_attribute("text")), NoWidgetText);
    EXPECT_EQ(ValueOf(message->first_attribute("center-x")), "PW/2");
    EXPECT_EQ(ValueOf(message->first_attribute("h")), "20");
    EXPECT_EQ(ValueOf(message->first_attribute("text-color")), "BABABA");
    // Then only the hidden bottom bar.
    const XmlNode* bar = message->next_sibling();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ValueOf(bar->first_attribute("hide")), "1");
    EXPECT_EQ(bar->next_sibling(), nullptr);
}

TEST(WidgetPreviewXmlTest, AWidgetTakesThePlaceOfTheMessage)
{
    const XmlFixtures::Fragment xml(BuildWidgetPreviewXml(std::string(R"(<knob title="k"/>)")));
    const XmlNode* first = xml.Node("components")->first_node();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NameOf(first), "knob");
    EXPECT_EQ(ValueOf(first->next_sibling()->first_attribute("title")), "Toolbar_bottom_BG");
}

TEST(WidgetPreviewXmlTest, StylesGiveTheirAttributesThenTheirParentsAndCyclesEnd)
{
    const std::vector<std::string> styles = {
        R"(<predefined-style title="A:B" w="10" text-color="FF0000"/>)",
        R"(<predefined-style title="B" h="PH" x="PXE"/>)",
        R"(<predefined-style title="C:D"/>)",
        R"(<predefined-style title="D:C" font-size="9"/>)",
        R"(<predefined-style title="A" hide="0"/>)",
    };
    const struct
    {
        const char* name;
        const char* attributes;
    } cases[] = {
        {"A", R"( w="10" text-color="FF0000" h="PH" x="PXE" hide="0")"},
        {"B", R"( h="PH" x="PXE")"},
        {"C", R"( font-size="9")"},
        {"D", R"( font-size="9")"},
        {"Z", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeStyleAttributes(c.name, styles), c.attributes) << c.name;
}

TEST(WidgetPreviewXmlTest, ThePreviewedElementEndsItsTagWithCheckBoundsAndInlinesItsStyles)
{
    const std::vector<std::string> styles = {R"(<predefined-style title="A:B" w="10"/>)",
                                             R"(<predefined-style title="B" h="FILL"/>)",
                                             R"(<predefined-style title="S" predefined-style="S"/>)"};
    const struct
    {
        const char* element;
        const char* expected;
    } cases[] = {
        {R"(<button title="b" predefined-style="A"/>)",
         R"(<button title="b"  w="10" h="FILL" check-bounds="0"/>)"},
        {R"(<group title="g" predefined-style="B"><x/></group>)",
         R"(<group title="g"  h="FILL" check-bounds="0"><x/></group>)"},
        {R"(<a title="s" predefined-style="S"/>)",
         R"(<a title="s"  predefined-style="S" check-bounds="0"/>)"},
        {"no tag end", "no tag end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPreviewElement(c.element, styles), c.expected) << c.element;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
