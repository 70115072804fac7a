/*
 * The tests load small XML trees through LoadMappedParams and check what GetMappedParamDefs then
 * holds. The first covers a well-formed tree, where repeated and nested blocks multiply their
 * params and slot ids choose the page. The second covers refusals, which come back either as a
 * false result or as an error text that ErrorOf returns, and then checks what survives a refusal
 * halfway through a tree. Each load that must not see earlier definitions gets its own
 * MappingConfig.
 */
#include <gtest/gtest.h>

#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Macros/MappingConfig.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::ErrorOf;
using testing::ParsedXml;

// The instrument whose macro definitions the files' macro blocks fill.
constexpr int32_t kConfigInstrument = 38;

// Osc with nbblock 2 gives Osc1_ and Osc2_ with indexes 0 and 1. Env with nbblock 1 gets no
// number, and its empty param name leaves just "Env". In the nested blocks the index is the inner
// one, so Outer2_Inner1_Name has index 0 again. Never, with nbblock 0, gives nothing, and its
// param without attributes raises no error.
TEST(MappingConfigTest, FileStructureBecomesDefinitions)
{
    MappingConfig mapping;
    ParsedXml xml(R"(<rootnode>
        <block name="Osc" nbblock="2"><param name="Level" dest_slot="current"><dest name="L"/><dest name="M"/></param></block>
        <block name="Env" nbblock="1"><param name="" dest_slot="any" default_mapping="false"><dest name="E"/></param></block>
        <block name="Outer" nbblock="2"><block name="Inner" nbblock="2">
          <param name="Name" dest_slot="2" prefix_slot1="P1_"><dest name="N"/></param></block></block>
        <param name="Slots" dest_slot="current"><slot id="0"><dest name="S0"/></slot><slot id="2"><dest name="S2"/></slot></param>
        <block name="Never" nbblock="0"><param/></block>
        <unknown name="skipped"><param/></unknown>
      </rootnode>)");
    ASSERT_TRUE(mapping.LoadMappedParams(xml.root, "", 0, kConfigInstrument));

    struct Expected
    {
        const char* name;
        int32_t kind;
        int32_t index;
        // "current" is stored as -1 and "any" as -2; a number in the file is stored as it stands.
        int32_t destSlot;
        bool defaultMapping;
        size_t pages;
    };
    const Expected expected[] = {
        {"Osc1_Level", MappingKind::Dest, 0, -1, true, 1},
        {"Osc2_Level", MappingKind::Dest, 1, -1, true, 1},
        {"Env", MappingKind::Dest, 0, -2, false, 1},
        {"Outer1_Inner1_Name", MappingKind::Dest, 0, 2, true, 1},
        {"Outer1_Inner2_Name", MappingKind::Dest, 1, 2, true, 1},
        {"Outer2_Inner1_Name", MappingKind::Dest, 0, 2, true, 1},
        {"Outer2_Inner2_Name", MappingKind::Dest, 1, 2, true, 1},
        {"Slots", MappingKind::Slot, -1, -1, true, 3},
    };
    const auto& defs = mapping.GetMappedParamDefs();
    // A fatal check, because the loop below indexes expected by the position in defs.
    ASSERT_EQ(defs.size(), std::size(expected));
    for (size_t k = 0; k < defs.size(); ++k)
    {
        EXPECT_EQ(defs[k].name, expected[k].name) << k;
        EXPECT_EQ(defs[k].kind, expected[k].kind) << k;
        EXPECT_EQ(defs[k].index, expected[k].index) << k;
        EXPECT_EQ(defs[k].destSlot, expected[k].destSlot) << k;
        EXPECT_EQ(defs[k].defaultMapping, expected[k].defaultMapping) << k;
        EXPECT_EQ(defs[k].pages.size(), expected[k].pages) << k;
    }
    EXPECT_EQ(defs[0].pages[0].size(), 2u);
    // The digit in the attribute name is the index itself: prefix_slot1 fills entry 1.
    EXPECT_EQ(defs[3].slotPrefixes[1], "P1_");
    // Slot ids 0 and 2 make three pages; id 1, which the file leaves out, stays as an empty page
    // between them.
    EXPECT_TRUE(defs[7].pages[1].empty());
    EXPECT_EQ(defs[7].pages[2].at(0).name, "S2");
}

TEST(MappingConfigTest, FileStructureErrors)
{
    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    struct Case
    {
        const char* xml;
        const char* error; // empty: false is returned
    };
    // An unknown element is skipped when it has a name, as in the test above, but fails here
    // without one. The slot id 4000000000 does not fit in 32 bits, while 100000 does and is
    // refused by the range check instead.
    const Case cases[] = {
        {R"(<r><param name="A" dest_slot="any"><instrument name="Morv"/><slot id="0"/></param></r>)", ""},
        {R"(<r><param name="A" dest_slot="any"/></r>)", ""},
        {R"(<r><param dest_slot="any"><dest name="D"/></param></r>)",
         "Attribute (name) required not defined"},
        {R"(<r><defaultmappingmacro><macro/></defaultmappingmacro></r>)",
         "Attribute (name) required not defined"},
        {R"(<r><unknown/></r>)", "Attribute (name) required not defined"},
        {R"(<r><block name="B"/></r>)", "Attribute (nbblock) required not defined"},
        {R"(<r><param name="A"><dest name="D"/></param></r>)", "Attribute (dest_slot) required not defined"},
        {R"(<r><param name="A" dest_slot="any"><slot/></param></r>)", "Attribute (id) required not defined"},
        {R"(<r><param name="A" dest_slot="any" default_mapping="maybe"><dest name="D"/></param></r>)",
         "maybe"},
        // Sizes from the file are bounded.
        {R"(<r><block name="B" nbblock="-1"/></r>)", "nbblock out of range"},
        {R"(<r><block name="B" nbblock="100000"/></r>)", "nbblock out of range"},
        {R"(<r><param name="A" dest_slot="any"><slot id="4000000000"/></param></r>)", "id"},
        {R"(<r><param name="A" dest_slot="any"><slot id="100000"><dest name="D"/></slot></param></r>)",
         "id out of range"},
    };
    for (const Case& c : cases)
    {
        MappingConfig mapping;
        ParsedXml xml(c.xml);
        // Starts as true, so that a load that ends in an error cannot pass for one that returned
        // false.
        bool result = true;
        const std::string error =
            ErrorOf([&] { result = mapping.LoadMappedParams(xml.root, "", 0, kConfigInstrument); });
        // An empty text would be found in any error, so these rows check the result instead.
        if (std::string(c.error).empty())
            EXPECT_FALSE(result) << c.xml;
        else
            EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << " gave " << error;
    }

    // A failing param keeps the definitions read before it; those after it
    // are not read.
    MappingConfig mapping;
    ParsedXml mixed(R"(<r><param name="A" dest_slot="any"><dest name="D"/></param>
        <param name="B" dest_slot="any"><instrument name="Morv"/><slot id="0"/></param>
        <param name="C" dest_slot="any"><dest name="D"/></param></r>)");
    EXPECT_FALSE(mapping.LoadMappedParams(mixed.root, "", 0, kConfigInstrument));
    ASSERT_EQ(mapping.GetMappedParamDefs().size(), 1u);
    EXPECT_EQ(mapping.GetMappedParamDefs()[0].name, "A");

    // Nesting is bounded too.
    std::string deep = "<r>";
    // With nbblock 1 at each level the repetition stays at one, so depth alone can stop this load.
    for (int k = 0; k < 20; ++k)
        deep += "<block name=\"B\" nbblock=\"1\">";
    for (int k = 0; k < 20; ++k)
        deep += "</block>";
    deep += "</r>";
    ParsedXml nested(deep);
    EXPECT_NE(ErrorOf([&] { mapping.LoadMappedParams(nested.root, "", 0, kConfigInstrument); })
                  .find("nested deeper"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::WrapperLib
