#include "basictools/xml/XMLWriter.h"

#include <gtest/gtest.h>
#include <utf8cpp/utf8.h>

#include "basictools/xml/XMLStringSource.h"

namespace Brenvik
{
namespace
{

std::string Print(const XmlNode* node, int flags = 0)
{
    std::string text;
    return PrintNode(text, node, flags, 0);
}

// An element whose only content is one attribute a with value.
std::string PrintAttribute(const std::string& value)
{
    XmlDocument document;
    XmlNode* element = document.allocate_node(rapidxml::node_element, "e");
    element->append_attribute(document.allocate_attribute("a", document.allocate_string(value.c_str())));
    return Print(element);
}

std::string PrintText(const std::string& value)
{
    XmlDocument document;
    XmlNode* element =
        document.allocate_node(rapidxml::node_element, "e", document.allocate_string(value.c_str()));
    return Print(element);
}

TEST(XMLWriterTest, AttributeQuotingAndEscaping)
{
    const struct
    {
        const char* value;
        const char* printed;
    } cases[] = {
        {"Cutoff & Res", "<e a=\"Cutoff &amp; Res\"/>\n"},
        {"x\ny '", "<e a=\"x&#10;y '\"/>\n"},
        {"say \"it's\"", "<e a='say \"it&apos;s\"'/>\n"},
        {"<a>\tb\r", "<e a=\"&lt;a&gt;\tb\r\"/>\n"},
        {"", "<e a=\"\"/>\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintAttribute(c.value), c.printed) << c.value;
}

TEST(XMLWriterTest, TextIsPureAscii)
{
    EXPECT_EQ(PrintText("5 < 6"), "<e>5 &lt; 6</e>\n");
    EXPECT_EQ(PrintText("it's \"x\""), "<e>it&apos;s &quot;x&quot;</e>\n");
    EXPECT_EQ(PrintText("caf\xC3\xA9"), "<e>caf&#xe9;</e>\n");
    EXPECT_EQ(PrintText("\xE2\x82\xAC \xF0\x9F\x8E\xB9"), "<e>&#x20ac; &#x1f3b9;</e>\n");
    EXPECT_EQ(PrintText("a\nb"), "<e>a&#10;b</e>\n");
}

TEST(XMLWriterTest, InvalidUtf8Throws)
{
    // A Latin-1 byte, a lone continuation byte, a cut sequence, an overlong form.
    for (const char* value : {"caf\xE9", "\x80", "\xE2\x82", "\xC0\xAF"})
    {
        EXPECT_THROW(PrintText(value), utf8::exception) << value;
        EXPECT_THROW(PrintAttribute(value), utf8::exception) << value;
    }
}

TEST(XMLWriterTest, Layout)
{
    auto source = MakeStringInputSource("<rootnode><label>Hello</label><empty/>"
                                        "<mixed>text<child a=\"1\"/></mixed></rootnode>",
                                        false);
    EXPECT_EQ(Print(source->GetRoot()), "<rootnode>\n"
                                        "\t<label>Hello</label>\n"
                                        "\t<empty/>\n"
                                        "\t<mixed>\n"
                                        "\t\ttext\n"
                                        "\t\t<child a=\"1\"/>\n"
                                        "\t</mixed>\n"
                                        "</rootnode>\n");
    EXPECT_EQ(Print(source->GetRoot(), kXmlPrintNoIndenting),
              "<rootnode><label>Hello</label><empty/><mixed>text<child a=\"1\"/></mixed></rootnode>");
}

TEST(XMLWriterTest, OtherNodeKinds)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE doc>\n<?style sheet?>\n<rootnode>"
                             "<!-- a & b --><![CDATA[<raw> & \xC3\xA9]]></rootnode>";
    auto source = MakeStringInputSource(text, true);
    EXPECT_EQ(Print(&source->GetDocument()), "<?xml version=\"1.0\"?>\n"
                                             "<!DOCTYPE doc>\n"
                                             "<?style sheet?>\n"
                                             "<rootnode>\n"
                                             "\t<!-- a & b -->\n"
                                             "\t<![CDATA[<raw> & \xC3\xA9]]>\n"
                                             "</rootnode>\n");
    EXPECT_EQ(Print(nullptr), "");
}

} // namespace
} // namespace Brenvik
