/*
 * Feeds BuildWidgetPreviewXml with and without a widget, then walks the children of the components
 * node in the XML it returns. The first child is either a fixed message or the widget's own node,
 * and the bottom bar follows as its next sibling in both cases.
 */
#include "jucebrenviklib/src/basics/WidgetPreviewXml.h"

#include <gtest/gtest.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/Utils/fixtures/XmlFixtures.h"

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
    // No further sibling is allowed, so the message and the bar make up the whole view.
    EXPECT_EQ(bar->next_sibling(), nullptr);
}

TEST(WidgetPreviewXmlTest, AWidgetTakesThePlaceOfTheMessage)
{
    // The widget goes in as ready XML text, so its element name must come out unchanged as the
    // first node.
    const XmlFixtures::Fragment xml(BuildWidgetPreviewXml(std::string(R"(<knob title="k"/>)")));
    const XmlNode* first = xml.Node("components")->first_node();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NameOf(first), "knob");
    EXPECT_EQ(ValueOf(first->next_sibling()->first_attribute("title")), "Toolbar_bottom_BG");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
