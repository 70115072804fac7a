/*
 * Exercises the attribute readers on small XML fragments, from lookup order and sibling searches
 * to numeric limits, booleans and constant substitution. Each test parses its own fragments, and
 * ErrorOf turns an expected failure into text that can be compared. Where rfind(text, 0) must
 * equal 0, only the start of the message is checked, because further text follows the opening
 * bracket. A comparison with the empty string asks only that some error occurred.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "basictools/CException.h"
#include "basictools/xml/XMLParse.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/fixtures/XmlFixtures.h"

namespace Brenvik::XMLUtils
{
namespace
{

using Context = JuceBrenvikLib::ConstantsContext;
using JuceBrenvikLib::NumericConstants;

using JuceBrenvikLib::XmlFixtures::ErrorOf;
using JuceBrenvikLib::XmlFixtures::Fragment;

TEST(XMLAttributeReadersTest, LookupFallsBackToTheStyleOneLevelDeep)
{
    // The attribute hover-colorx is a near miss for hover-color, and predefined-style on the style
    // points to a third element that the lookup must not reach.
    const Fragment xml(R"(<node a="node" hover-color="red" hover-colorx="no"/>
                          <style a="style" b="style" predefined-style="deeper"/>
                          <deeper c="deeper"/>
                          <bare/>)");
    const XmlNode* node = xml.Node("node");
    const XmlNode* style = xml.Node("style");

    EXPECT_EQ(ValueOf(GetAttribute("a", node, style)), "node");
    EXPECT_EQ(ValueOf(GetAttribute("b", node, style)), "style");
    // Only <deeper> has c. A null result shows that the style's own predefined-style is not
    // followed.
    EXPECT_EQ(GetAttribute("c", node, style), nullptr);
    EXPECT_EQ(GetAttribute("b", node, nullptr), nullptr);
    EXPECT_EQ(NameOf(GetAttribute("", node, style)), "a");
    // <bare> has no attributes, so even the search for the first attribute moves on to the style,
    // whose first one is also called a.
    EXPECT_EQ(NameOf(GetAttribute("", xml.Node("bare"), style)), "a");
    EXPECT_EQ(ValueOf(GetPrefixedAttribute("color", "hover-", node, style)), "red");
    // "hover-colo" is only the beginning of "hover-color", and a partial match must not count.
    EXPECT_EQ(GetPrefixedAttribute("colo", "hover-", node, style), nullptr);
    EXPECT_EQ(GetAttributeString("b", node, style, "x"), "style");
    EXPECT_EQ(GetAttributeString("z", node, style, "x"), "x");

    // The style does have an a, yet a null node throws before the style is consulted.
    EXPECT_EQ(ErrorOf([&] { GetAttribute("a", nullptr, style); })
                  .rfind("Node null when accessing to attribute a(", 0),
              0u);
    EXPECT_EQ(ErrorOf([&] { GetPrefixedAttribute("color", "hover-", nullptr, style); })
                  .rfind("Node null when accessing to attribute hover-color(", 0),
              0u);

    EXPECT_FALSE(HasAttributeStartingWith("hover-", nullptr, nullptr));
    // The element with the hover attributes is passed as the style here, which shows that a null
    // node does not stop the search of the other one.
    EXPECT_TRUE(HasAttributeStartingWith("hover-", nullptr, node));
    EXPECT_TRUE(HasAttributeStartingWith("predef", node, style));
    EXPECT_FALSE(HasAttributeStartingWith("disable-", node, style));
    // The empty prefix fits any name, so the answer depends only on whether either element has an
    // attribute at all. The style has some; the next check leaves it out and gets false.
    EXPECT_TRUE(HasAttributeStartingWith("", xml.Node("bare"), style));
    EXPECT_FALSE(HasAttributeStartingWith("", xml.Node("bare"), nullptr));
}

TEST(XMLAttributeReadersTest, SearchesVisitTheNamedChildrenAndAttributesInOrder)
{
    // A <b> stands between the <a> elements and a y between the two x attributes, so each search
    // has to step over a sibling of another name. The repeated x relies on the parser keeping
    // duplicate attributes.
    const Fragment xml(R"(<root><a i="1"/><b i="2"/><a i="3"/><a i="4"/></root>
                          <attrs x="1" y="2" x="3"/>)");
    std::string seen;
    for (FoundNode child = FindChildNode(xml.Node("root"), "a"); child; Advance(child))
        seen += ValueOf(child.node->first_attribute("i"));
    // The digits are the i values in visiting order, so this one string proves both the selection
    // and the order.
    EXPECT_EQ(seen, "134");
    int count = 0;
    // An empty name sets no filter, so <b> is counted along with the three <a>.
    for (FoundNode child = FindChildNode(xml.Node("root"), {}); child; Advance(child))
        ++count;
    EXPECT_EQ(count, 4);

    seen.clear();
    for (FoundAttribute attribute = FindAttribute(xml.Node("attrs"), "x"); attribute; Advance(attribute))
        seen += ValueOf(attribute.attribute);
    EXPECT_EQ(seen, "13");
}

TEST(XMLAttributeReadersTest, NumericReadsEvaluateTruncateAndCheckTheMaximum)
{
    const Fragment xml(R"(<n a="2.9" b="-2.9" c="3*4" d="10" e="" f="WIDTH/2" g="0/0"/>)");
    const XmlNode* node = xml.Node("n");
    const NumericConstants constants{{"WIDTH", 100.0}};

    // Fractions are cut towards zero: 2.9 gives 2 and, on the next line, -2.9 gives -2 and not -3.
    EXPECT_EQ(GetOptionalAttributeWithMax<int32_t>("a", node, nullptr, 0, INT_MAX), 2);
    EXPECT_EQ(GetOptionalAttributeWithMax<int32_t>("b", node, nullptr, 0, INT_MAX), -2);
    EXPECT_EQ(GetOptionalAttributeWithMax<int32_t>("c", node, nullptr, 0, INT_MAX), 12);
    // The maximum itself is still allowed.
    EXPECT_EQ(GetOptionalAttributeWithMax<int32_t>("d", node, nullptr, 0, 10), 10);
    // The limit applies to the evaluated result, so the message shows 12 and not the text "3*4".
    EXPECT_EQ(ErrorOf([&] { GetOptionalAttributeWithMax<int32_t>("c", node, nullptr, 0, 10); })
                  .rfind("attribute c too big: 12 (max 10)(", 0),
              0u);
    // An absent attribute gives the default as it was passed.
    EXPECT_EQ(GetOptionalAttributeWithMax<int32_t>("z", node, nullptr, 99, 10), 99);
    // Without a context argument the call picks the overload that returns an optional, for which
    // absence is no error.
    EXPECT_FALSE(GetAttributeWithMax<float>("z", node, nullptr, constants, FLT_MAX).has_value());
    EXPECT_FALSE(GetAttributeDouble("z", node, nullptr).has_value());
    EXPECT_DOUBLE_EQ(*GetAttributeDouble("c", node, nullptr), 12.0);

    // An empty value is an error, not zero; names need a table.
    EXPECT_NE(ErrorOf([&] { GetOptionalAttributeWithMax<int32_t>("e", node, nullptr, 0, INT_MAX); }), "");
    // WIDTH is 100 in the table passed here, so WIDTH/2 gives 50. The next check reads the same
    // attribute through the overload without a table and must fail on the name.
    EXPECT_EQ(GetOptionalAttributeWithMax<uint32_t>("f", node, nullptr, 0u, constants, UINT_MAX), 50u);
    EXPECT_NE(ErrorOf([&] { GetOptionalAttributeWithMax<int32_t>("f", node, nullptr, 0, INT_MAX); })
                  .find("Unknown constant: WIDTH"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { GetAttributeDouble("f", node, nullptr); }).find("Unknown constant: WIDTH"),
              std::string::npos);
    // The largest float itself is no overflow.
    const Fragment largest(R"(<n v="340282346638528859811704183484516925440"/>)");
    // CheckedConvert turns a value into infinity only from half a float step above FLT_MAX. This
    // value equals FLT_MAX, so it is converted normally and passes the inclusive maximum.
    EXPECT_EQ(GetOptionalAttributeWithMax<float>("v", largest.Node("n"), nullptr, 0.f, FLT_MAX), FLT_MAX);
    // 0/0 never reaches a conversion.
    EXPECT_NE(ErrorOf([&] { GetOptionalAttributeWithMax<int32_t>("g", node, nullptr, 0, INT_MAX); }), "");
}

TEST(XMLAttributeReadersTest, ValuesATypeCannotHoldAreTooBig)
{
    struct Case
    {
        const char* value;
        const char* expected;
        // Each case reads with a different type, so the results are returned as strings to give
        // all readers one signature. The lambdas capture nothing, which is what lets them convert
        // to a plain function pointer.
        std::string (*read)(const XmlNode*);
    };
    const Case cases[] = {
        {"1.5", "attribute v too big: 1.500000 (max 1.000000)",
         [](const XmlNode* n)
         { return std::to_string(GetOptionalAttributeWithMax<float>("v", n, nullptr, 0.f, 1.f)); }},
        // Beyond the range of float: infinity, above even the largest float.
        {"1000000000000000000000000000000000000000",
         "attribute v too big: inf (max 340282346638528859811704183484516925440.000000)",
         [](const XmlNode* n)
         { return std::to_string(GetOptionalAttributeWithMax<float>("v", n, nullptr, 0.f, FLT_MAX)); }},
        {"12.5", "attribute v too big: 12.500000 (max 12.000000)",
         [](const XmlNode* n)
         { return std::to_string(GetOptionalAttributeWithMax<double>("v", n, nullptr, 0.0, 12.0)); }},
        {"-1", "attribute v too big: -1 (max 4294967295)",
         [](const XmlNode* n)
         { return std::to_string(GetOptionalAttributeWithMax<uint32_t>("v", n, nullptr, 0u, UINT_MAX)); }},
        {"300", "attribute v too big: 300 (max 255)",
         [](const XmlNode* n) {
             // The range check has to come before the cast: 300 would wrap to 300 - 256 = 44 in a
             // uint8_t and then pass the maximum of 255.
             return std::to_string(
                 GetOptionalAttributeWithMax<uint8_t>("v", n, nullptr, uint8_t{0}, uint8_t{255}));
         }},
        {"3000000000", "attribute v too big: 3000000000 (max 2147483647)",
         [](const XmlNode* n)
         { return std::to_string(GetOptionalAttributeWithMax<int32_t>("v", n, nullptr, 0, INT_MAX)); }},
        {"-3000000000", "attribute v too big: -3000000000 (max 2147483647)",
         [](const XmlNode* n)
         { return std::to_string(GetOptionalAttributeWithMax<int32_t>("v", n, nullptr, 0, INT_MAX)); }},
        {"100000000000000000000", "attribute v too big: 100000000000000000000 (max 18446744073709551615)",
         [](const XmlNode* n) {
             // As a double, the upper bound for uint64_t is 2 to the power 64. The value lies
             // above it and is printed from the double in full, without an exponent.
             return std::to_string(
                 GetOptionalAttributeWithMax<uint64_t>("v", n, nullptr, uint64_t{0}, UINT64_MAX));
         }},
    };
    for (const Case& c : cases)
    {
        const Fragment xml(std::string("<n v=\"") + c.value + "\"/>");
        // The string returned by read is dropped, since only the error matters. A read that
        // succeeds leaves no message to match, so the comparison below fails.
        const std::string error = ErrorOf([&] { c.read(xml.Node("n")); });
        // The expected text contains a bracket of its own in "(max". The inner find locates that
        // one and the outer find the next, where the appended part begins, so the comparison
        // covers the whole message before it.
        EXPECT_EQ(error.substr(0, error.find('(', error.find("(max") + 1)), c.expected) << c.value;
    }
}

TEST(XMLAttributeReadersTest, RequiredReadsNameTheAttributeAfterTheirContext)
{
    const Fragment xml(R"(<if value="12"/>)");
    const XmlNode* node = xml.Node("if");
    const NumericConstants constants;

    // The value equals its maximum of 12, so the context is passed but not used.
    EXPECT_EQ(GetAttributeWithMax<int32_t>("value", node, nullptr, constants, 12, "if"), 12);
    EXPECT_EQ(ErrorOf([&] { GetAttributeWithMax<int32_t>("constant", node, nullptr, constants, 1, "if"); })
                  .rfind("if: Attribute (constant) required not defined(", 0),
              0u);
    // An empty context must take its colon and space with it, so the message starts directly with
    // "Attribute".
    EXPECT_EQ(ErrorOf([&] { GetAttributeWithMax<double>("constant", node, nullptr, constants, 1.0, ""); })
                  .rfind("Attribute (constant) required not defined(", 0),
              0u);
    EXPECT_EQ(
        ErrorOf([&] { GetAttributeWithMax<uint64_t>("value", node, nullptr, constants, uint64_t{5}, "if"); })
            .rfind("if: attribute value too big: 12 (max 5)(", 0),
        0u);
}

TEST(XMLAttributeReadersTest, BooleansReadStrictTextsOrNumericConstants)
{
    const Fragment xml(R"(<knob a="1" b="true" c="0" d="false" e="${FLAG}" f="yes" g="HALF"/>)");
    const XmlNode* node = xml.Node("knob");
    // HALF is 0.4, which rounds to 0 and therefore reads as false, although it is neither 0 nor 1
    // itself.
    const NumericConstants numeric{{"__HOSTED__", 1.0}, {"HALF", 0.4}};
    // Constants named like the strict texts must not change them.
    const StringConstantMap strings{{"1", "0"}, {"true", "false"}, {"0", "1"}, {"FLAG", "__HOSTED__"}};

    struct Case
    {
        const char* attribute;
        bool expected;
    };
    // Case e takes two steps: "${FLAG}" becomes "__HOSTED__" by string substitution, and the
    // numeric table gives 1.0 for that name, so it is true.
    for (const Case& c : {Case{"a", true}, Case{"b", true}, Case{"c", false}, Case{"d", false},
                          Case{"e", true}, Case{"g", false}})
        EXPECT_EQ(
            xml_tools::GetMappedAttribute(node->first_attribute(c.attribute), "knob", numeric, strings, true),
            c.expected)
            << c.attribute;
    EXPECT_EQ(ErrorOf([&] { xml_tools::GetMappedAttribute(nullptr, "knob", numeric, strings, true); })
                  .rfind("Attribute empty for node knob(", 0),
              0u);
    // "yes" is neither one of the four literals nor a known constant, and the error names both the
    // attribute and its node.
    EXPECT_NE(
        ErrorOf(
            [&]
            { xml_tools::GetMappedAttribute(node->first_attribute("f"), "knob", numeric, strings, true); })
            .find("Invalid argument for attribute f in node knob: required one of 0, false, 1, true instead "
                  "of : "
                  "yes"),
        std::string::npos);

    // z is absent and gets the default true. The next check passes the same default for g, which
    // is present, so its own value false must win.
    EXPECT_TRUE(GetAttributeBool("z", node, nullptr, true, numeric));
    EXPECT_FALSE(GetAttributeBool("g", node, nullptr, true, numeric));
    // No string substitution here, and the attribute names the node too.
    EXPECT_NE(ErrorOf([&] { GetAttributeBool("e", node, nullptr, false, numeric); })
                  .find("Invalid argument for attribute e in node e: "),
              std::string::npos);
}

TEST(XMLAttributeReadersTest, TextReadsReplaceConstantNamesInTheContextMode)
{
    Context shared;
    shared.mStringConstants = {{"SIZE", "20"}, {"SEP", ";"}};
    shared.mNumericConstants = {{"WIDTH", 100.0}};
    const Fragment xml(R"(<n hover-label="${SIZE}px" sum="${SIZE}+WIDTH"/>)");
    const XmlNode* node = xml.Node("n");

    // The mode has to be set before the reads, which expect the "${NAME}" form to be replaced.
    shared.SetSyntaxVersion(2);
    EXPECT_EQ(GetAttributeWithConstants(shared, "label", "hover-", node, nullptr, "${NONE}"), "20px");
    // Without the prefix no attribute is called label, so the default comes back with its
    // placeholder untouched. That differs from an attribute's own text, which is substituted.
    EXPECT_EQ(GetAttributeWithConstants(shared, "label", "", node, nullptr, "${NONE}"), "${NONE}");
    EXPECT_DOUBLE_EQ(EvaluateWithConstants(shared, "${SIZE}+WIDTH"), 120.0);
    // A null node throws here too; the default does not cover it.
    EXPECT_NE(ErrorOf([&] { GetAttributeWithConstants(shared, "old", "", nullptr, nullptr); }), "");
}

} // namespace
} // namespace Brenvik::XMLUtils
