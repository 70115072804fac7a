/*
 * Checks the lookups on a small parsed document whose names differ only in case or length, then
 * the exception thrown for a missing required item. The lookups return pointers into the parsed
 * document, so each test keeps its source in a variable while it uses them.
 */
#include "basictools/xml/XMLUtils.h"

#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/xml/XMLStringSource.h"

namespace Brenvik
{
namespace
{

TEST(XMLUtilsTest, FindChildNodeAndAttribute)
{
    auto source =
        MakeStringInputSource("<rootnode b=\"1\" bb=\"2\" B=\"3\">text<param/><Param/><param id=\"2\"/>"
                              "<paramx/></rootnode>",
                              false);
    const XmlNode* root = source->GetRoot();

    XMLUtils::FoundNode param = XMLUtils::FindChildNode(root, "param");
    ASSERT_TRUE(param);
    EXPECT_EQ(param.name, "param");
    // No attributes means this is the first param, not the one with an id.
    EXPECT_EQ(param.node->first_attribute(), nullptr);
    // Callers continue over the following siblings of the same name.
    const XmlNode* next = param.node->next_sibling(param.name.data(), param.name.size());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(ValueOf(next->first_attribute("id")), "2");
    // Neither Param, differing in case, nor paramx, which merely starts with the name, counts as a
    // sibling of that name.
    EXPECT_EQ(next->next_sibling(param.name.data(), param.name.size()), nullptr);

    // An empty name gives the first child of any kind, the text included.
    XMLUtils::FoundNode first = XMLUtils::FindChildNode(root, "");
    ASSERT_TRUE(first);
    EXPECT_EQ(first.node->type(), rapidxml::node_data);
    EXPECT_FALSE(XMLUtils::FindChildNode(root, "par"));
    EXPECT_FALSE(XMLUtils::FindChildNode(nullptr, "param"));

    XMLUtils::FoundAttribute b = XMLUtils::FindAttribute(root, "b");
    ASSERT_TRUE(b);
    EXPECT_EQ(ValueOf(b.attribute), "1");
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(ValueOf(XMLUtils::FindAttribute(root, "B").attribute), "3");
    EXPECT_EQ(NameOf(XMLUtils::FindAttribute(root, "").attribute), "b");
    EXPECT_FALSE(XMLUtils::FindAttribute(root, "c"));
    EXPECT_FALSE(XMLUtils::FindAttribute(nullptr, "b"));
}

TEST(XMLUtilsTest, RequireAttribute)
{
    auto source = MakeStringInputSource("<if constant=\"X\"/>", false);
    const XmlAttribute* present = source->GetRoot()->first_attribute();
    EXPECT_NO_THROW(XMLUtils::RequireAttribute(present, "loader.cpp", 5, "constant"));
    // A node is accepted as well as an attribute: the template looks only at whether the pointer
    // is null.
    EXPECT_NO_THROW(XMLUtils::RequireAttribute(source->GetRoot(), "loader.cpp", 5, "constant"));

    const struct
    {
        const char* context;
        // The exception adds the "(loader.cpp:5)" part from the file and line it is given; the
        // text before it comes from ThrowAttributeRequired.
        const char* message;
    } cases[] = {
        {"", "Attribute (constant) required not defined(loader.cpp:5)"},
        {"if", "if: Attribute (constant) required not defined(loader.cpp:5)"},
    };
    for (const auto& c : cases)
    {
        try
        {
            // The cast gives the null pointer a type; from a bare nullptr the template could not
            // deduce Item.
            XMLUtils::RequireAttribute(static_cast<const XmlAttribute*>(nullptr), "loader.cpp", 5, "constant",
                                       c.context);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << "no exception";
        }
        catch (const CException& error)
        {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

} // namespace
} // namespace Brenvik
