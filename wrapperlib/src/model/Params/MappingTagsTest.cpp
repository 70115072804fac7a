/*
 * Runs tables of tags and of XML attribute strings through the parsing functions and compares the
 * resulting mappings or error texts. Tag tests call ParsePotardMappingTag directly, while
 * attribute tests parse a small param element and go through ReadMappingAttributes with constants
 * and tables set up in a local state object. Each loop streams the failing tag or attributes, so a
 * broken row can be told from the others.
 */
#include "wrapperlib/src/model/Params/MappingTags.h"

#include <gtest/gtest.h>

#include <string>

#include "basictools/CException.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using MappingTools::PotardMapping;
using testing::ErrorOf;
using testing::InfoWithDescriptors;
using testing::ParsedXml;

// Has to match the message in ReadTagNumber character for character, including the spaces where
// its literals join.
const std::string kNotWellFormedTail =
    " - Expected: Type(Order,Center), where order is a float and type can be X,InvX,Exp,BipolarExp,BipolarX";

TEST(MappingTagsTest, TagsSelectKindAndArguments)
{
    struct Case
    {
        const char* tag;
        int32_t kind;
        float order;
        float center;
    };
    // Kinds follow the mapping holder's numbering, not the tag codes.
    const Case cases[] = {
        {"linear", 1, 1.0f, 0.5f},
        {"reverse", 2, 1.0f, 0.5f},
        {"X", 3, 1.0f, 0.5f},
        {"X(2)", 3, 2.0f, 0.5f},
        {"X(1,2,3)", 3, 1.0f, 3.0f},
        {"X(2]", 3, 2.0f, 0.5f},
        {"InvX(3)", 4, 3.0f, 0.5f},
        {"Exp(2)", 5, 2.0f, 0.5f},
        {"BipolarExp(3)", 6, 3.0f, 0.5f},
        {"BipolarX(2)", 7, 2.0f, 0.5f},
        {"BipolarVariableCenterInvPow(3,0.25)", 8, 3.0f, 0.25f},
        {"PotA(7)", 5, 1.0f, 0.5f},
        {"EnveloppeTime", 9, 1.0f, 0.5f},
        {"MixerTime", 10, 1.0f, 0.5f},
        {"VuMeter", 11, 1.0f, 0.5f},
        {"Harmonic(4)", 12, 4.0f, 0.5f},
        {"PiecewiseLinear(0.3)", 13, 0.3f, 0.5f},
        {"Inverse(1,10)", 14, 1.0f, 10.0f},
        {"StToFreq(440,49)", 15, 440.0f, 49.0f},
    };
    for (const Case& c : cases)
    {
        // Precision and range differ from each other and from the usual -1, 0 and 1, so a swapped
        // or dropped argument shows up.
        const PotardMapping mapping = ParsePotardMappingTag(c.tag, 3, -2.0f, 5.0f);
        EXPECT_EQ(mapping.GetKind(), c.kind) << c.tag;
        EXPECT_EQ(mapping.min, -2.0f) << c.tag;
        EXPECT_EQ(mapping.max, 5.0f) << c.tag;
        EXPECT_EQ(mapping.precision, 3) << c.tag;
        EXPECT_EQ(mapping.precisionFineTune, 3) << c.tag;
        EXPECT_FALSE(mapping.flipped) << c.tag;
        // Starting from 0 shows that the call below writes both outputs, since no row expects 0.
        float order = 0.0f;
        float center = 0.0f;
        // ParseMappingOrderAndCenter knows nothing of type names and would read 7 from "PotA(7)",
        // where the row lists the 1 that the tag parser uses.
        if (std::string(c.tag).rfind("PotA", 0) != 0)
        {
            ParseMappingOrderAndCenter(c.tag, order, center);
            EXPECT_FLOAT_EQ(order, c.order) << c.tag;
            EXPECT_FLOAT_EQ(center, c.center) << c.tag;
        }
    }
    // The loop reads the order separately from the mapping; this checks that it also reaches the
    // curve.
    EXPECT_FLOAT_EQ(ParsePotardMappingTag("X(2)", -1, 0.0f, 1.0f).GetMapping().GetFirstParameter(), 2.0f);
    // IsAbsolute decides whether the attribute path demands mapping-min and mapping-max, so one
    // curve of each sort is checked.
    EXPECT_TRUE(ParsePotardMappingTag("Harmonic(4)", -1, 0.0f, 1.0f).IsAbsolute());
    EXPECT_FALSE(ParsePotardMappingTag("X(2)", -1, 0.0f, 1.0f).IsAbsolute());
}

TEST(MappingTagsTest, MalformedAndUnknownTagsFail)
{
    // "X(" and "X()" leave no argument text, "X(,1)" has an empty order, and "X(2" loses its 2 as
    // the closing character. Searching backwards from position 0 makes this a prefix test, so text
    // after the expected part is accepted.
    for (const char* tag : {"X(", "X()", "X(,1)", "Foo(a)", "X(2"})
        EXPECT_EQ(ErrorOf([&] { ParsePotardMappingTag(tag, -1, 0.0f, 1.0f); })
                      .rfind(std::string("Not well formed mapping tag ") + tag + kNotWellFormedTail, 0),
                  0u)
            << tag;
    // The arguments here are readable or absent, so the failure comes from the name lookup, which
    // also rejects wrong case and an empty name.
    for (const char* tag : {"Foo(2)", "x(2)", "Linear", ""})
        EXPECT_EQ(ErrorOf([&] { ParsePotardMappingTag(tag, -1, 0.0f, 1.0f); })
                      .rfind(std::string("Potard Mapping not found ") + tag + "(", 0),
                  0u)
            << tag;
    // Its defaults give the range 1 to 0.5, which the inverse mapping refuses.
    EXPECT_FALSE(ErrorOf([] { ParsePotardMappingTag("Inverse", -1, 0.0f, 1.0f); }).empty());
}

TEST(MappingTagsTest, AttributesBuildRangeTableAndPrecision)
{
    InfoWithDescriptors state;
    // Lets the rows use expressions as limits: "TOP*2" must give 20.
    state.info.mArithmeticConstants["TOP"] = 10.0;
    // The first and last points are the 0 and 100 that the table rows expect as their range.
    state.descriptors.AddCustomMappingTable("Curve", {0.0f, 10.0f, 100.0f});

    struct Case
    {
        const char* attributes;
        int32_t kind;
        float min;
        float max;
        int32_t precision;
        int32_t fineTune;
        bool flipped;
    };
    // The "Harmonic(4)" row gives no range and still succeeds because its curve is absolute. The
    // last row shows fine-tune being ignored without mapping-precision.
    const Case cases[] = {
        {R"~(mapping-min="0" mapping-max="TOP")~", 1, 0.0f, 10.0f, -1, -1, false},
        {R"~(mapping="Harmonic(4)")~", 12, 0.0f, 1.0f, -1, -1, false},
        {R"~(mapping="X(2)" mapping-min="1" mapping-max="TOP*2" mapping-flipped="true")~", 3, 1.0f, 20.0f, -1,
         -1, true},
        {R"~(mapping-table="Curve")~", 16, 0.0f, 100.0f, -1, -1, false},
        {R"~(mapping-table="Curve" mapping-precision="2")~", 16, 0.0f, 100.0f, 2, 2, false},
        {R"~(mapping-table="Curve" mapping-precision="2" mapping-precision-finetune="-1")~", 16, 0.0f, 100.0f,
         2, 2, false},
        {R"~(mapping-table="Curve" mapping-precision="2" mapping-precision-finetune="4")~", 16, 0.0f, 100.0f,
         2, 4, false},
        {R"~(mapping-table="Curve" mapping-precision-finetune="4")~", 16, 0.0f, 100.0f, -1, -1, false},
    };
    for (const Case& c : cases)
    {
        ParsedXml xml(std::string("<param ") + c.attributes + "/>");
        const std::optional<PotardMapping> mapping = ReadMappingAttributes(xml.root, "P", state.info);
        // Has to be an ASSERT, as the lines after it dereference the optional.
        ASSERT_TRUE(mapping.has_value()) << c.attributes;
        EXPECT_EQ(mapping->GetKind(), c.kind) << c.attributes;
        EXPECT_EQ(mapping->min, c.min) << c.attributes;
        EXPECT_EQ(mapping->max, c.max) << c.attributes;
        EXPECT_EQ(mapping->precision, c.precision) << c.attributes;
        EXPECT_EQ(mapping->precisionFineTune, c.fineTune) << c.attributes;
        EXPECT_EQ(mapping->flipped, c.flipped) << c.attributes;
    }
    ParsedXml table(R"~(<param mapping-table="Curve"/>)~");
    // The three points sit at 0, 0.5 and 1, so 0.75 lies halfway between 10 and 100: 10 + 0.5 * 90
    // = 55.
    EXPECT_FLOAT_EQ(ReadMappingAttributes(table.root, "P", state.info)->ToPlain(0.75f), 55.0f);

    ParsedXml none(R"~(<param mapping-precision="2" mapping-flipped="1"/>)~");
    EXPECT_FALSE(ReadMappingAttributes(none.root, "P", state.info).has_value());
}

TEST(MappingTagsTest, AttributeErrors)
{
    // Left without tables or constants, so "T" and "nope" cannot be resolved.
    InfoWithDescriptors state;
    struct Case
    {
        const char* attributes;
        std::string error;
    };
    // The row with both a range and table "T" expects the incompatibility message, which shows
    // that this check comes before the table lookup.
    const Case cases[] = {
        {R"~(mapping="X(2)")~", "Cutoff: Attribute (mapping-min) required not defined"},
        {R"~(mapping="X(2)" mapping-min="0")~", "Cutoff: Attribute (mapping-max) required not defined"},
        {R"~(mapping-min="0" mapping-max="1" mapping-table="T")~",
         "mapping-table is not compatible with mapping, mapping-min, and mapping-max."},
        {R"~(mapping-table="T")~", "mapping-table 'T' not found."},
        {R"~(mapping-min="0" mapping-max="1" mapping-flipped="yes")~",
         "Invalid argument for attribute mapping-flipped in node param"},
        {R"~(mapping-min="0" mapping-max="nope")~", "Unknown constant"},
    };
    for (const Case& c : cases)
    {
        ParsedXml xml(std::string("<param ") + c.attributes + "/>");
        // "Cutoff" is the context named in the required-attribute errors, whereas the flip error
        // names the element, param.
        const std::string error = ErrorOf([&] { ReadMappingAttributes(xml.root, "Cutoff", state.info); });
        // Looks for the text anywhere in the message, so whatever surrounds it is not tested.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << " gave " << error;
    }
}

} // namespace
} // namespace Brenvik::WrapperLib
