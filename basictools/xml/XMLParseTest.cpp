#include "basictools/xml/XMLParse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/xml/fixtures/XmlParseComparison.h"

namespace Brenvik
{
namespace
{

using ::testing::HasSubstr;
using testing::ParseWithRapidXml;
using testing::ParseWithReader;

void ExpectSameAsParser(std::string_view text, bool fullFlags)
{
    const testing::XmlParseOutcome ours = ParseWithReader(text, fullFlags);
    const testing::XmlParseOutcome parser = ParseWithRapidXml(text, fullFlags);
    const std::string context = "full " + std::to_string(fullFlags) + ": " + std::string(text);
    EXPECT_EQ(ours.parsed, parser.parsed) << context;
    EXPECT_EQ(ours.error, parser.error) << context;
    EXPECT_EQ(ours.where, parser.where) << context;
    EXPECT_EQ(ours.tree, parser.tree) << context;
    EXPECT_EQ(ours.buffer, parser.buffer) << context;
}

// Every program file goes through the reader, so it must read what the
// parser reads, rewrite the text as it does and fail where it fails.
TEST(XMLParseTest, ReadsAsTheParserReads)
{
    const std::string_view texts[] = {
        "",
        " \n\t\r",
        "\xEF\xBB\xBF<a/>",
        "\xEF\xBB<a/>",
        "x",
        "<",
        "<>",
        "< a/>",
        "<a",
        "<a>",
        "<a/ >",
        "<a/>tail",
        "<a></b>",
        "<a></a  >",
        "<a></a x>",
        "</a>",
        "<a></>",
        "<a><b></a>",
        "<a>x</a><b>y</b>",
        "<a b='1' c = \"2\" d\t=\n'x\"y' e=\"x'y\"/>",
        "<a b/>",
        "<a b=/>",
        "<a b='1/>",
        "<a b=\"1\"c='2'/>",
        "<a =\"1\"/>",
        "<a b='>' c=\"<\"/>",
        "<a>&amp;&apos;&quot;&gt;&lt;&am;&amp &#65;&#x42;&#x;&#;&#1a;</a>",
        "<a>&#xZ;</a>",
        "<a>&#65</a>",
        "<a>&#0;x<b/>y</a>",
        "<a v='&#x10FFFF;'/>",
        "<a v='&#x110000;'/>",
        "<a v='&#99999999999999999999999999;'/>",
        "<a>&#128;&#2048;&#65536;&#x7FF;&#xFFFF;</a>",
        " <a>text <b>inner</b> tail &amp; </a> ",
        "<a>text",
        "<a>text<",
        "<a>&",
        "<a>&a",
        "<a b='&q'/>",
        "<?xml version='1.0' encoding=\"utf-8\"?><a/>",
        "<?XmL\tv='1'?><a/>",
        "<?xml?><a/>",
        "<?xml v='1'>",
        "<?pi some data?><a/>",
        "<?"
        "?>",
        "<?pi",
        "<?pi?>",
        "<!-- c --><a><!--in--></a>",
        "<!-- open",
        "<!-x><a/>",
        "<![CDATA[ <a> ]]><a><![CDATA[x]]></a>",
        "<![CDATA[open",
        "<![CDAT[x]><a/>",
        "<![x>",
        "<!",
        "<!DOCTYPE a [ <!ELEMENT a (#PCDATA)> [nested] ]><a/>",
        "<!DOCTYPE a [ open",
        "<!DOCTYPEa><a/>",
        "<!DOCTYPE a><a/>",
        "<!DOCTYPE a",
        "<a\"b></a\"b>",
        "<a\">x</a\">",
        "<a><![>x</a>",
        std::string_view("<a>\0b</a>", 9),
        std::string_view("<a b='\0'/>", 10),
    };
    for (const std::string_view text : texts)
    {
        ExpectSameAsParser(text, false);
        ExpectSameAsParser(text, true);
    }
}

std::string Nested(size_t depth, std::string_view open, std::string_view close)
{
    std::string text;
    for (size_t i = 0; i < depth; ++i)
        text += open;
    for (size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

// Markup that a separate count of start tags skipped otherwise than the
// parser (a quote in a name, "<![" that is no CDATA) once let nesting past
// the bound, where the parser then ran out of stack. The reader counts the
// levels it opens itself.
TEST(XMLParseTest, NestingIsBoundedWhateverMarkupSurroundsIt)
{
    const struct
    {
        std::string_view open;
        std::string_view close;
        // Where, in open, the name of the element the parser opens first.
        size_t name;
    } levels[] = {
        {"<a>", "</a>", 1},
        {"<a\">", "</a\">", 1},
        {"<![><a>", "</a>", 5},
        {"<!--<b>--><a>", "</a>", 11},
        {"<![CDATA[<b>]]><a>", "</a>", 16},
        {"<?p <b>?><a>", "</a>", 10},
        {"<!DOCTYPE d [<b>]><a>", "</a>", 19},
        {"<a b='>' c=\"'\">", "</a>", 1},
        {"<a/><a>", "</a>", 1},
    };
    for (const auto& level : levels)
    {
        const std::string deepest = Nested(kMaxXmlNestingDepth, level.open, level.close);
        const std::string deeper = Nested(kMaxXmlNestingDepth + 1, level.open, level.close);
        for (const bool fullFlags : {false, true})
        {
            const std::string context = std::string(level.open) + " full " + std::to_string(fullFlags);
            // At the bound the parser itself is safe to compare with.
            ExpectSameAsParser(deepest, fullFlags);
            EXPECT_TRUE(ParseWithReader(deepest, fullFlags).parsed) << context;
            const testing::XmlParseOutcome refused = ParseWithReader(deeper, fullFlags);
            EXPECT_EQ(refused.error, kXmlNestingError) << context;
            // At the name of the first element below the bound.
            EXPECT_EQ(refused.where,
                      static_cast<std::ptrdiff_t>(kMaxXmlNestingDepth * level.open.size() + level.name))
                << context;
        }
    }
}

TEST(XMLParseTest, DeepTextIsOneClearErrorNamingItsSource)
{
    // 100 000 levels, 300 KB of start tags: once a stack overflow.
    std::string text = Nested(100000, "<a\">", "");
    XmlDocument document;
    try
    {
        ParseXmlText(document, text, false, "/home/u/.config/prefs.xml");
        ADD_FAILURE() << "no error";
    }
    catch (const CException& error)
    {
        EXPECT_THAT(error.what(),
                    HasSubstr("Failed to parse file: /home/u/.config/prefs.xml\nwith message: \"" +
                              std::string(kXmlNestingError) + "\""));
    }
    EXPECT_EQ(document.first_node(), nullptr);
}

} // namespace
} // namespace Brenvik
