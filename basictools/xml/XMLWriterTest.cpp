/*
 * Checks the printed form of XML nodes and that the parser accepts it again. Some tests build
 * nodes by hand, which allows values a parser would not deliver, such as broken UTF-8; others
 * parse a string and print the result. The helpers wrap a value as an attribute or as element
 * text, because the two are escaped differently. Two tests feed the printed text back to the
 * parser, one comparing the values and one checking only that parsing succeeds.
 */
#include "basictools/xml/XMLWriter.h"

#include <gtest/gtest.h>

#include "basictools/xml/XMLParse.h"
#include "basictools/xml/XMLStringSource.h"

namespace Brenvik
{
namespace
{

std::string Print(const XmlNode* node, int flags = 0)
{
    std::string text;
    // PrintNode returns a reference to the local text; returning by value copies it before the
    // local is destroyed.
    return PrintNode(text, node, flags, 0);
}

// An element whose only content is one attribute a with value.
std::string PrintAttribute(const std::string& value)
{
    XmlDocument document;
    XmlNode* element = document.allocate_node(rapidxml::node_element, "e");
    // The string is copied up to its first NUL, so this helper cannot carry a value with a NUL
    // inside.
    element->append_attribute(document.allocate_attribute("a", document.allocate_string(value.c_str())));
    return Print(element);
}

std::string PrintText(const std::string& value)
{
    XmlDocument document;
    // The value sits on the element itself, with no data node below it, so this covers the branch
    // for an element without children.
    XmlNode* element =
        document.allocate_node(rapidxml::node_element, "e", document.allocate_string(value.c_str()));
    return Print(element);
}

TEST(XMLWriterTest, AttributeQuotingAndEscaping)
{
    // The delimiter depends on the value. With a double quote inside, as in say "it's", it becomes
    // the single quote, so the apostrophe turns into &apos; and the double quotes stay. In the
    // second case there is no double quote, so the apostrophe stays as it is. Tab and carriage
    // return are written raw, a line feed as &#10;.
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
    // Text has no delimiter, so both kinds of quote are escaped.
    EXPECT_EQ(PrintText("it's \"x\""), "<e>it&apos;s &quot;x&quot;</e>\n");
    // The two bytes C3 A9 decode to the single code point U+00E9, hence one reference and not one
    // for each byte.
    EXPECT_EQ(PrintText("caf\xC3\xA9"), "<e>caf&#xe9;</e>\n");
    EXPECT_EQ(PrintText("\xE2\x82\xAC \xF0\x9F\x8E\xB9"), "<e>&#x20ac; &#x1f3b9;</e>\n");
    EXPECT_EQ(PrintText("a\nb"), "<e>a&#10;b</e>\n");
}

// What the writer prints, the parser gives back: control characters (NUL
// included) as references, bytes that are not UTF-8 as U+FFFD.
TEST(XMLWriterTest, EveryValueReadsBackAsPrinted)
{
    const std::string replacement = "\xEF\xBF\xBD";
    // Invalid input yields one U+FFFD for each offending byte: the cut sequence E2 82 fails at E2,
    // the writer steps on by one byte, and 82 fails again, which makes two. The first value needs
    // an explicit length, since a plain literal would end at its NUL.
    const struct
    {
        std::string value;
        std::string readBack;
    } cases[] = {
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\x01\x08\x0B\x0C\x0E\x1F\x7F", "\x01\x08\x0B\x0C\x0E\x1F\x7F"},
        {"\t\r\n", "\t\r\n"},
        // A Latin-1 byte, a lone continuation byte, a cut sequence, an overlong form.
        {"caf\xE9", "caf" + replacement},
        {"\x80", replacement},
        {"\xE2\x82", replacement + replacement},
        {"\xC0\xAF x", replacement + replacement + " x"},
    };
    for (const auto& c : cases)
    {
        XmlDocument document;
        XmlNode* element = document.allocate_node(rapidxml::node_element, "e");
        // The same value goes through both escaping paths, as an attribute and as the text of a
        // child. The length is passed so that an embedded NUL does not cut it short.
        element->append_attribute(document.allocate_attribute("a", c.value.data(), 0, c.value.size()));
        element->append_node(
            document.allocate_node(rapidxml::node_element, "t", c.value.data(), 0, c.value.size()));
        const std::string printed = Print(element);
        // The explicit length of 5 puts NUL into the searched set. None of these bytes may appear
        // raw in the output.
        EXPECT_EQ(printed.find_first_of(std::string("\0\x01\x1F\x80\xE9", 5)), std::string::npos) << printed;

        auto source = MakeStringInputSource(printed, false);
        ASSERT_NE(source->GetRoot(), nullptr) << printed;
        EXPECT_EQ(ValueOf(source->GetRoot()->first_attribute("a")), c.readBack) << printed;
        EXPECT_EQ(ValueOf(source->GetRoot()->first_node("t")), c.readBack) << printed;
    }
}

// Comments, instructions and doctypes take no references: one that would
// not read back is left out, the rest of the document stays.
TEST(XMLWriterTest, VerbatimNodesThatWouldNotReadBack)
{
    // An empty printed string means the node is left out. A comment ending in "-" is dropped
    // because its end would read "--->". For the CDATA value "a ]]> b" the writer has "a ]]" when
    // it meets ">", so it closes the section, opens another and puts ">" there; the terminator
    // never appears inside one section.
    const struct
    {
        rapidxml::node_type type;
        const char* name;
        std::string value;
        const char* printed;
    } cases[] = {
        {rapidxml::node_pi, "style", "a ?> b", ""},
        {rapidxml::node_pi, "style", std::string("a\0", 2), ""},
        {rapidxml::node_pi, "st yle", "a", ""},
        {rapidxml::node_pi, "", "a", ""},
        {rapidxml::node_pi, "xml", "", "<?xml?>\n"},
        {rapidxml::node_pi, "style", "sheet", "<?style sheet?>\n"},
        {rapidxml::node_comment, nullptr, "a -- b", ""},
        {rapidxml::node_comment, nullptr, "a-", ""},
        {rapidxml::node_comment, nullptr, "\x01", ""},
        {rapidxml::node_comment, nullptr, "a - b", "<!--a - b-->\n"},
        {rapidxml::node_doctype, nullptr, "d\xFF", ""},
        // Outside every element no text may stand: CDATA that cannot be
        // written as it is stays CDATA, made writable.
        {rapidxml::node_cdata, nullptr, "a ]]> b", "<![CDATA[a ]]]]><![CDATA[> b]]>\n"},
        {rapidxml::node_cdata, nullptr, "\x02<", "<![CDATA[\xEF\xBF\xBD<]]>\n"},
        {rapidxml::node_cdata, nullptr, "caf\xE9", "<![CDATA[caf\xEF\xBF\xBD]]>\n"},
        {rapidxml::node_cdata, nullptr, "<raw>", "<![CDATA[<raw>]]>\n"},
    };
    for (const auto& c : cases)
    {
        XmlDocument document;
        XmlNode* node = document.allocate_node(c.type, c.name, c.value.data(), 0, c.value.size());
        // Being a direct child of the document, a CDATA node here takes the branch that repairs it
        // rather than the one that writes escaped text.
        document.append_node(node);
        document.append_node(document.allocate_node(rapidxml::node_element, "rootnode"));
        const std::string printed = Print(&document);
        EXPECT_EQ(printed, std::string(c.printed) + "<rootnode/>\n") << c.value;
        // What is written reads back.
        std::string text = printed;
        // Declared after text, so it is destroyed first: the parsed nodes may point into that
        // string.
        XmlDocument again;
        EXPECT_NO_THROW(ParseXmlText(again, text, false, "printed")) << printed;
    }
}

TEST(XMLWriterTest, Layout)
{
    auto source = MakeStringInputSource("<rootnode><label>Hello</label><empty/>"
                                        "<mixed>text<child a=\"1\"/></mixed></rootnode>",
                                        false);
    // A lone text child stays on the line of its element, as in label. In mixed, where text has a
    // sibling, each child gets its own line, which adds whitespace around the text.
    EXPECT_EQ(Print(source->GetRoot()), "<rootnode>\n"
                                        "\t<label>Hello</label>\n"
                                        "\t<empty/>\n"
                                        "\t<mixed>\n"
                                        "\t\ttext\n"
                                        "\t\t<child a=\"1\"/>\n"
                                        "\t</mixed>\n"
                                        "</rootnode>\n");
    // Without indenting the output equals the parsed string, with no line feed at the end.
    EXPECT_EQ(Print(source->GetRoot(), kXmlPrintNoIndenting),
              "<rootnode><label>Hello</label><empty/><mixed>text<child a=\"1\"/></mixed></rootnode>");
}

TEST(XMLWriterTest, OtherNodeKinds)
{
    const std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE doc>\n<?style sheet?>\n<rootnode>"
                             "<!-- a & b --><![CDATA[<raw> & \xC3\xA9]]></rootnode>";
    auto source = MakeStringInputSource(text, true);
    // The document node adds no level of its own, so its children start at depth 0. The "&" in the
    // comment and the two bytes of the non-ASCII character in the CDATA stay raw, because
    // references are not recognized there.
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
