/*
 * Feeds short XML texts to the mapping loaders and checks what they build: conditions, destination
 * pages, macros and an instrument's presentation lists. Page tests go through a helper that parses
 * a text and loads it into the caller's record, while the condition, macro and instrument tests
 * call their loaders directly. Failures are checked in two ways, as thrown exceptions whose text
 * is searched and as captured log lines, because some malformed elements stop a load and others
 * are only reported. Several tests reuse one record or one pair of tables across loads, so their
 * steps depend on order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/Macros/ParamMappingInstrumentData.h"
#include "wrapperlib/src/model/Params/fixtures/ContentXmlFixture.h"

namespace Brenvik::WrapperLib
{
namespace
{

using testing::ErrorOf;
using testing::ParsedXml;
using Data = ParamMappingInstrumentData;

// Drops the loader's bool, so callers judge a load by the page and by data. Exceptions pass
// through, which is what lets ErrorOf wrap this call. The page outlives the parsed XML; that works
// because its records own their strings.
MappingPage LoadPage(const std::string& xml, Data& data)
{
    ParsedXml parsed(xml);
    MappingPage page;
    Data::LoadDefaultParams(parsed.root, page, data);
    return page;
}

// Starts each attribute with a space so the text can be glued straight after name="D". For
// example, (1, 2) gives env_step1 and env_step2, both "0.5"; a count of 0 gives an empty text.
std::string StepAttributes(int32_t first, int32_t count)
{
    std::string text;
    for (int32_t n = first; n < first + count; ++n)
        text += " env_step" + std::to_string(n) + "=\"0.5\"";
    return text;
}

TEST(ParamMappingInstrumentDataTest, ConditionAttributes)
{
    struct Case
    {
        const char* xml;
        // Expected return value. The row with "if" and "param" but no test is refused, yet its
        // ifParam is still expected to be filled: a false return does not mean an untouched
        // condition there.
        bool valid;
        float discrete;
        float value;
        const char* ifParam;
        // Without else_display_name, an else_param takes over display_name, hence "D" in the 0.25
        // row; "F" shows the explicit name being used.
        const char* elseDisplay;
    };
    const Case cases[] = {
        // Only the first test given counts.
        {R"(<c if="A" param="B" value="0.5" discrete_value="2"/>)", true, 2.0f, -1.0f, "A", ""},
        // -1 is a test, though it reads as "not given".
        {R"(<c if="A" param="B" value="-1"/>)", true, -1.0f, -1.0f, "A", ""},
        {R"(<c if="1" param="B"/>)", true, -1.0f, -1.0f, "1", ""},
        {R"(<c if="A" param="B"/>)", false, -1.0f, -1.0f, "A", ""},
        {R"(<c if="A" param="B" sample_active="whatever"/>)", true, -1.0f, -1.0f, "A", ""},
        {R"(<c param="B" value="1"/>)", false, -1.0f, -1.0f, "", ""},
        {R"(<c if="A" param="B" value="0.25" display_name="D" else_param="E"/>)", true, -1.0f, 0.25f, "A",
         "D"},
        {R"(<c if="A" param="B" value=" 0.75xyz" else_param="E" else_display_name="F"/>)", true, -1.0f, 0.75f,
         "A", "F"},
    };
    for (const Case& c : cases)
    {
        ParsedXml parsed(c.xml);
        // Declared inside the loop so that fields a row does not set still hold their defaults.
        // The fractions used (0.25, 0.5, 0.75) are exact in binary, so plain equality is enough.
        MappingCondition condition;
        EXPECT_EQ(Data::ParseCondition(parsed.root, condition, -1, -1), c.valid) << c.xml;
        EXPECT_EQ(condition.discreteValue, c.discrete) << c.xml;
        EXPECT_EQ(condition.value, c.value) << c.xml;
        EXPECT_EQ(condition.ifParam, c.ifParam) << c.xml;
        EXPECT_EQ(condition.elseDisplayName, c.elseDisplay) << c.xml;
    }

    // "and2_if" is read only under "and_if", and its tests land in their own fields.
    ParsedXml lone(R"(<c if="A" param="B" value="1" and2_if="C" and2_value="0.5"/>)");
    // Parsed into twice below. The later check that andValue is -1.0 therefore also needs the
    // first parse to have left that field alone.
    MappingCondition condition;
    ASSERT_TRUE(Data::ParseCondition(lone.root, condition, -1, -1));
    EXPECT_TRUE(condition.and2If.empty());
    EXPECT_EQ(condition.and2Value, -1.0f);
    ParsedXml both(
        R"(<c if="A" param="B" value="1" and_if="P" and_not_value="0" and2_if="CIDX" and2_value="0.5"/>)");
    // Index 3 turns "CIDX" into "C3"; the second index of -1 means there is no "IDX2" replacement.
    ASSERT_TRUE(Data::ParseCondition(both.root, condition, 3, -1));
    EXPECT_EQ(condition.andIf, "P");
    // Zero is a real test value here, distinct from the -1.0 that stands for "not given".
    EXPECT_EQ(condition.andNotValue, 0.0f);
    EXPECT_EQ(condition.andValue, -1.0f);
    EXPECT_EQ(condition.and2If, "C3");
    EXPECT_EQ(condition.and2Value, 0.5f);

    // A text with no leading number throws, unlike " 0.75xyz" above, where the leading blank and
    // the trailing letters are tolerated.
    ParsedXml bad(R"(<c if="A" param="B" value="high"/>)");
    EXPECT_THROW(Data::ParseCondition(bad.root, condition, -1, -1), std::invalid_argument);
}

TEST(ParamMappingInstrumentDataTest, ForExpansionInsideADestination)
{
    Data data;
    // With IDX = 1, idx2 is 1*2 = 2, so "OscIDX2_LevelIDX" becomes "Osc2_Level1"; with IDX = 2 it
    // becomes "Osc4_Level2". "IDX2" has to be replaced before "IDX", otherwise the first pass
    // would produce "Osc12_Level1".
    const MappingPage page = LoadPage(R"(<param><dest name="Dst">
        <for from="1" to="2" idx2="IDX*2"><condition if="OscIDX2_On" param="OscIDX2_LevelIDX" value="1"/></for>
        <for from="3" to="1"><condition if="1" param="Never"/></for>
      </dest></param>)",
                                      data);
    ASSERT_EQ(page.size(), 1u);
    // Both conditions come from the first loop. The range from 3 to 1 is empty and runs zero times
    // without an error.
    ASSERT_EQ(page[0].conditions.size(), 2u);
    EXPECT_EQ(page[0].conditions[0].param, "Osc2_Level1");
    EXPECT_EQ(page[0].conditions[0].ifParam, "Osc2_On");
    EXPECT_EQ(page[0].conditions[1].param, "Osc4_Level2");

    // Inside a destination a "for" lacking one of its bounds throws. Directly under the mapping
    // element the same mistake is only logged, as the presentation list test below expects.
    EXPECT_NE(ErrorOf([&] { LoadPage(R"(<p><dest name="D"><for from="1"/></dest></p>)", data); })
                  .find("For Node bad formed (from and to are mandatory)"),
              std::string::npos);
    // An index range up to the top of int is refused instead of running on.
    EXPECT_NE(
        ErrorOf([&] { LoadPage(R"(<p><dest name="D"><for from="0" to="2147483647"/></dest></p>)", data); })
            .find("For Node range too long"),
        std::string::npos);
}

TEST(ParamMappingInstrumentDataTest, EnvelopeStepsAreCappedAt31)
{
    Data data;
    // Steps are read up to the first missing number.
    MappingPage page =
        LoadPage(R"(<p><dest name="D" min="0.1" env_step1="a" env_step2="b" env_step4="d"/></p>)", data);
    ASSERT_EQ(page.size(), 1u);
    // The steps stay unevaluated texts, so "a" and "b" load although they are not numbers.
    // env_step4 is lost because env_step3 is missing.
    EXPECT_EQ(page[0].envelope.steps, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(page[0].envelope.min, "0.1");

    // 31 steps is the last count accepted and 32 the first refused, so the two loads pin both
    // sides of kMaxEnvelopeSteps.
    page = LoadPage("<p><dest name=\"D\"" + StepAttributes(1, 31) + "/></p>", data);
    EXPECT_EQ(page[0].envelope.steps.size(), 31u);
    const std::string tooMany = "Does not support more than 31 steps (e.g 32 points) on envelopes";
    EXPECT_NE(ErrorOf([&] { LoadPage("<p><dest name=\"D\"" + StepAttributes(1, 32) + "/></p>", data); })
                  .find(tooMany),
              std::string::npos);
    // A condition inherits the destination's steps and adds its own.
    EXPECT_NE(ErrorOf(
                  [&]
                  {
                      // Neither element breaks the limit alone; the inherited 25 plus the
                      // condition's own 10 make 35, which does.
                      LoadPage("<p><dest name=\"D\"" + StepAttributes(1, 25) +
                                   "><condition if=\"1\" param=\"X\"" + StepAttributes(1, 10) +
                                   "/></dest></p>",
                               data);
                  })
                  .find(tooMany),
              std::string::npos);
}

TEST(ParamMappingInstrumentDataTest, DestinationErrors)
{
    Data data;
    // "A" has a name and no steps, so it is continuous; the single step makes "B" discrete, and it
    // may not follow.
    EXPECT_NE(ErrorOf([&] { LoadPage(R"(<p><dest name="A"/><dest name="B" env_step1="0"/></p>)", data); })
                  .find("Cannot define a discrete parameter after a continuous parameter on mapping"),
              std::string::npos);
    // Discrete first, then continuous, is the expected order.
    EXPECT_EQ(LoadPage(R"(<p><dest name="B" env_step1="0"/><dest name="A"/></p>)", data).size(), 2u);

    const std::string selectable =
        ErrorOf([&] { LoadPage(R"(<p><dest name="A" selectable="yes"/></p>)", data); });
    // The message has to carry both the attribute's name and the rejected text, so that a bad
    // entry can be found in a large mapping.
    EXPECT_NE(selectable.find("selectable"), std::string::npos);
    EXPECT_NE(selectable.find("yes"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { LoadPage(R"(<p><dest name="A"><layout name="K"/></dest></p>)", data); })
                  .find("Attribute (param) required not defined"),
              std::string::npos);
    EXPECT_NE(ErrorOf([&] { LoadPage(R"(<p><dest display_name="A"/></p>)", data); })
                  .find("Attribute (name) required not defined"),
              std::string::npos);
}

TEST(ParamMappingInstrumentDataTest, PresentationListsOfAMappingElement)
{
    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    Data data;
    // A leftover entry from an earlier load. The exact link count checked below would be off by
    // one if loading appended instead of replacing.
    data.links.push_back({});
    const MappingPage page = LoadPage(R"(<param>
        <dest name="Cut" display_name="Cutoff" display_param_name="CutName" selectable="0">
          <condition if="Mode" param="Cut2" discrete_value="1" display_name="Cutoff 2" else_param="Cut3"/>
          <layout name="Keys" param="CutK"/>
        </dest>
        <dest name="Res" display_param_name="ResName"/>
        <link name="A" linked_param="B" linked_value="0.5"/>
        <link name="A" linked_param="B" linked_value="0.5" linked_if_value="0" linked_param2="C" linked_value2="0.25" linked_if_value2="1"/>
        <link name="A" linked_param="B"/>
        <names name="N" display_param_name="NN"/>
        <display param="P" display_name="PD"/>
        <for from="1" to="2">
          <display param="LvlIDX" display_name="Level" cond_param="ModeIDX" cond_discrete_value="3"/>
          <display param="Skipped" display_name="S"/>
          <bipolar name="PanIDX"/>
        </for>
        <for to="2"><bipolar name="Never"/></for>
        <bipolar name="Fine"/>
      </param>)",
                                      data);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_FALSE(page[0].selectable);
    EXPECT_EQ(page[0].layouts.size(), 1u);

    // Three link elements give two records: the one without linked_value adds none. The first two
    // share name, target and value but differ in their if-value and second target, so both are
    // kept.
    ASSERT_EQ(data.links.size(), 2u);
    EXPECT_EQ(data.links[0].linkedIfValue, -1.0f);
    EXPECT_EQ(data.links[0].linkedValue2, 1.0f);
    EXPECT_EQ(data.links[1].linkedParam2, "C");
    EXPECT_EQ(data.links[1].linkedIfValue2, 1.0f);

    // "names", then the pair derived from the destination with both names.
    ASSERT_EQ(data.paramNames.size(), 2u);
    // "Res" adds no pair, since it has a display_param_name but no display_name.
    EXPECT_EQ(data.paramNames[1].name, "Cut");
    EXPECT_EQ(data.paramNames[1].displayParamName, "CutName");

    struct Expected
    {
        const char* param;
        const char* name;
        const char* condParam;
        int32_t condValue;
    };
    // Order matters: direct "display" elements, then those expanded from loops, then entries
    // derived from destinations, where the condition's targets precede the destination itself.
    // Derived entries carry -1 as their condition value, while "P" keeps the default 0. "Skipped",
    // in the loop without a cond_param, yields nothing, and "Cut3" falls back to the condition's
    // display_name.
    const Expected displays[] = {
        {"P", "PD", "", 0},           {"Lvl1", "Level", "Mode1", 3}, {"Lvl2", "Level", "Mode2", 3},
        {"Cut2", "Cutoff 2", "", -1}, {"Cut3", "Cutoff 2", "", -1},  {"Cut", "Cutoff", "", -1},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same k.
    ASSERT_EQ(data.displays.size(), std::size(displays));
    for (size_t k = 0; k < std::size(displays); ++k)
    {
        EXPECT_EQ(data.displays[k].param, displays[k].param) << k;
        EXPECT_EQ(data.displays[k].displayName, displays[k].name) << k;
        EXPECT_EQ(data.displays[k].condParam, displays[k].condParam) << k;
        EXPECT_EQ(data.displays[k].condDiscreteValue, displays[k].condValue) << k;
    }
    // "Fine" comes first although it is written after the loops: direct elements are collected in
    // one pass and loop contents in a later one.
    EXPECT_EQ(data.bipolarParams, (std::vector<std::string>{"Fine", "Pan1", "Pan2"}));
    // The "for" without "from" is reported in both passes and loading goes on.
    EXPECT_EQ(log.Matching("For Node bad formed").size(), 2u);

    // The next element loaded replaces the lists.
    LoadPage(R"(<param><dest name="X"/></param>)", data);
    EXPECT_TRUE(data.links.empty());
    EXPECT_TRUE(data.bipolarParams.empty());
}

TEST(ParamMappingInstrumentDataTest, MacrosAndInstrumentPages)
{
    // Both tables have 105 entries and are kept on the heap rather than in the test's stack frame.
    // They are shared by the loads below, so later checks see what earlier steps left in slot 51.
    auto macros = std::make_unique<InstrumentMacroDefs>();
    auto data = std::make_unique<InstrumentDataArray>();
    ParsedXml macroXml(R"(<defaultmappingmacro name="m">
        <macro name="Bright" display_param_name="BrightName"><dest name="Cut"/><link name="A" linked_param="B" linked_value="1"/></macro>
        <macro><link name="C" linked_param="D" linked_value="0"/></macro>
        <other/>
      </defaultmappingmacro>)");
    Data::LoadMacros(macroXml.root, *macros, *data, 51);
    // The nameless macro counts as well, while the unknown "other" child is passed over.
    ASSERT_EQ((*macros)[51].size(), 2u);
    EXPECT_EQ((*macros)[51][0].name, "Bright");
    EXPECT_EQ((*macros)[51][0].dests.size(), 1u);
    EXPECT_TRUE((*macros)[51][1].dests.empty());
    // The record keeps the links of the last macro.
    ASSERT_EQ((*data)[51].links.size(), 1u);
    EXPECT_EQ((*data)[51].links[0].name, "C");
    Data::LoadMacros(nullptr, *macros, *data, 51);
    EXPECT_TRUE((*macros)[51].empty());
    // 105 is the first id past the table. The id is checked even when the element is null and
    // there is nothing to load, and a negative id is refused the same way.
    EXPECT_THROW(Data::LoadMacros(nullptr, *macros, *data, 105), std::out_of_range);
    EXPECT_THROW(Data::LoadMacros(nullptr, *macros, *data, -1), std::out_of_range);

    const ::Brenvik::testing::LogCapture log({"parameters"}, kLogError);
    std::vector<MappingPage> pages;
    // A versioned name that the plain names do not match still loads; macros
    // inside an instrument element leave its presentation data alone.
    ParsedXml instruments(R"(<param>
        <instrument name="Morv"><dest name="A"/><link name="L" linked_param="M" linked_value="1"/>
          <defaultmappingmacro><macro name="X"><dest name="Y"/><bipolar name="Z"/></macro></defaultmappingmacro>
        </instrument>
        <instrument name="Vasko V4"><dest name="B"/></instrument>
      </param>)");
    EXPECT_TRUE(Data::LoadInstrumentPages(instruments.root, pages, *macros, *data));
    // The page list always spans the whole table, so a page is found by instrument id: "Morv"
    // fills 51 and "Vasko V4" fills 72, with the others left empty.
    ASSERT_EQ(pages.size(), 105u);
    EXPECT_EQ(pages[51].size(), 1u);
    EXPECT_EQ(pages[72].size(), 1u);
    EXPECT_EQ((*macros)[51].size(), 1u);
    EXPECT_EQ((*data)[51].links.size(), 1u);
    // The bipolar "Z" belongs to the nested macro and must not reach the instrument's record,
    // unlike the direct LoadMacros call above, which leaves the macro's links there.
    EXPECT_TRUE((*data)[51].bipolarParams.empty());

    ParsedXml unknown(R"(<param><instrument name="Nobody"><dest name="A"/></instrument></param>)");
    EXPECT_FALSE(Data::LoadInstrumentPages(unknown.root, pages, *macros, *data));
    EXPECT_EQ(log.Matching("[XML] Mapping : bad instrument name found : Nobody").size(), 1u);

    // An empty element of the multi-instrument host ends the list quietly.
    ParsedXml host(R"(<param><instrument name="Halvec V"/><instrument name="Nobody"/></param>)");
    // Succeeds with no destination loaded, and the unknown "Nobody" after the host element does
    // not turn the result to false. The same empty element under "Morv" below fails and is logged.
    EXPECT_TRUE(Data::LoadInstrumentPages(host.root, pages, *macros, *data));
    ParsedXml empty(R"(<param><instrument name="Morv"/></param>)");
    EXPECT_FALSE(Data::LoadInstrumentPages(empty.root, pages, *macros, *data));
    EXPECT_EQ(log.Matching("[XML] Mapping : instrument Morv not found.").size(), 1u);
}

} // namespace
} // namespace Brenvik::WrapperLib
