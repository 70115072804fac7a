/*
 * Checks how knob XML becomes ids, names and tooltip settings, and how
 * IViewControlledWithParamList places titled ids at named positions. The fixture supplies an
 * SShared whose resolver knows a few fixed names; a test adds the constants and styles it needs,
 * then reads fragments through Read or ErrorReading. The SShared lives for a whole test, so what
 * one read leaves in its constants is there for the next. Error texts are compared by prefix only.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ParametersAttributes.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/basics/WidgetRoleLists.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlledWithParamList.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;

// Stands both for a name the resolver does not know and for a position with nothing bound.
constexpr uint32_t kNoParamIdx = 0xFFFFFFFFu;

class ParametersAttributesTest : public ::testing::Test
{
protected:
    ParametersAttributesTest()
    {
        // The component name is ignored. The flag is written for known names alone, so an unknown
        // one leaves the caller's value as it was.
        shared.mResolveParameterId = [](const std::string&, const std::string& name,
                                        bool& internal) -> uint32_t
        {
            // Osc exists for 2 to 4 only, so a range that goes further fails at "Osc 5". Hidden
            // has the top bit set, which marks it as internal below.
            const std::map<std::string, uint32_t> ids{{"A", 1},
                                                      {"B", 2},
                                                      {"C", 3},
                                                      {"Osc 2", 102},
                                                      {"Osc 3", 103},
                                                      {"Osc 4", 104},
                                                      {"Hidden", 0x80000005u}};
            const auto found = ids.find(name);
            if (found == ids.end())
                return kNoParamIdx;
            internal = (found->second & 0x80000000u) != 0;
            return found->second;
        };
        // Strict is the default here, so an unknown name throws; the test of numeric names
        // switches it off.
        shared.mStrict = true;
    }

    ParametersAttributes Read(const Fragment& xml)
    {
        return GetParametersAttributes(xml.Node("knob"), "knob", shared, "param");
    }
    std::string ErrorReading(const Fragment& xml)
    {
        return ErrorOf([&] { Read(xml); });
    }

    // Declared before shared, so it is constructed first and destroyed last.
    juce::ScopedJuceInitialiser_GUI mJuce;
    SShared shared;
};

TEST_F(ParametersAttributesTest, AMultiParamRangeBindsOneEntryPerIndex)
{
    // The range requires this key to exist as a string constant and then sets it to each index in
    // turn.
    shared.mStringConstants["PARAM_IDX"] = "";
    const ParametersAttributes range =
        Read(Fragment(R"(<knob multi-param="Osc PARAM_IDX" param-idx-min="2" param-idx-max="4"/>)"));
    EXPECT_EQ(range.ids, (std::vector<uint32_t>{102, 103, 104}));
    EXPECT_EQ(range.names, (std::vector<std::string>{"Osc 2", "Osc 3", "Osc 4"}));
    // Without a param attribute the first entry of the range is the default.
    EXPECT_EQ(range.id, 102);
    EXPECT_EQ(shared.mNumericConstants.at("PARAM_MIN"), 2.0);
    EXPECT_EQ(shared.mNumericConstants.at("PARAM_MAX"), 4.0);

    // Each maximum lies below the minimum of 5. "Osc 5" is unknown to the resolver, so a single
    // pass of the loop would throw instead of giving an empty list.
    for (const char* maximum : {"4", "3", "-7"})
    {
        const ParametersAttributes none = Read(
            Fragment(std::string(R"(<knob multi-param="Osc PARAM_IDX" param-idx-min="5" param-idx-max=")") +
                     maximum + R"("/>)"));
        EXPECT_TRUE(none.ids.empty()) << maximum;
    }
}

TEST_F(ParametersAttributesTest, AMultiParamRangeNeedsItsBoundsAndConstant)
{
    shared.mStringConstants["PARAM_IDX"] = "";
    // The last case resolves 2, 3 and 4 before it fails at 5; the one before it fails on its
    // count, before any name is resolved.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<knob multi-param="Osc PARAM_IDX" param-idx-min="2"/>)",
         "Attribute (param-idx-max) required not defined"},
        {R"(<knob multi-param="Osc PARAM_IDX" param-idx-max="2"/>)",
         "Attribute (param-idx-min) required not defined"},
        // Refused before a single controller would be made.
        {R"(<knob multi-param="Osc PARAM_IDX" param-idx-min="0" param-idx-max="2147483647"/>)",
         "Component knob : multi-param range 0..2147483647 binds more than 4096 parameters"},
        {R"(<knob multi-param="Osc PARAM_IDX" param-idx-min="2" param-idx-max="9"/>)",
         "Param id not found Osc 5"},
    };
    // rfind with position 0 matches only at the start, so text that follows the expected message
    // does not matter.
    for (const auto& [xml, error] : cases)
        EXPECT_EQ(ErrorReading(Fragment(xml)).rfind(error, 0), 0u) << xml;

    // The constant is demanded even though this multi-param text does not use it.
    shared.mStringConstants.clear();
    EXPECT_EQ(ErrorReading(Fragment(R"(<knob multi-param="Osc 2" param-idx-min="2" param-idx-max="2"/>)"))
                  .rfind("PARAM_IDX need to be defined as string when using multi-param", 0),
              0u);
}

TEST_F(ParametersAttributesTest, TheDefaultParameterIsTheNamedOneElseTheFirstEntry)
{
    // The default parameter is kept apart from the list: C gives id 3 but does not appear in ids.
    const ParametersAttributes named =
        Read(Fragment(R"(<knob param="C"><multiple_params param="A"/><multiple_params param="B"/></knob>)"));
    EXPECT_EQ(named.ids, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(named.id, 3);
    EXPECT_EQ(named.name, "C");

    // The group stands before A, so its entry B comes first in the list and supplies the default
    // id.
    const ParametersAttributes first = Read(Fragment(
        R"(<knob><params><multiple_params param="B"/></params><multiple_params param="A"/></knob>)"));
    EXPECT_EQ(first.ids, (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(first.id, 2);
    EXPECT_TRUE(first.name.empty());

    const ParametersAttributes internal = Read(Fragment(R"(<knob param="Hidden"/>)"));
    EXPECT_EQ(internal.id, static_cast<int32_t>(0x80000005u));
    EXPECT_TRUE(internal.isInternal);
    // A widget takes an internal parameter, whose id reads as negative.
    EXPECT_EQ(RequireFirstParamId(internal, "knob"), 0x80000005u);
    // The id is negative as int32_t, yet it must win over A: a check for ids below 0 instead of -1
    // would pick 1 here.
    EXPECT_EQ(RequireFirstParamId(
                  Read(Fragment(R"(<knob param="Hidden"><multiple_params param="A"/></knob>)")), "knob"),
              0x80000005u);
    EXPECT_EQ(ErrorOf([&] { RequireFirstParamId(Read(Fragment(R"(<knob/>)")), "knob"); })
                  .rfind("knob: a parameter is required (param)", 0),
              0u);

    // Reading an element without parameters is no error; only RequireFirstParamId insists on one.
    EXPECT_EQ(Read(Fragment(R"(<knob/>)")).id, -1);
}

TEST_F(ParametersAttributesTest, TitlesOverrideTheStyleButMayNotRepeat)
{
    Fragment style(R"(<style><multiple_params param="A" title="X"/><multiple_params param="B" title="Y"/>
                      <multiple_params param="C" title="Y"/></style>)");
    shared.mPredefinedStyles["S"] = style.Node("style");

    const ParametersAttributes overridden =
        Read(Fragment(R"(<knob predefined-style="S"><multiple_params param="A" title="Y"/></knob>)"));
    // Repeated titles inside the style replace silently.
    EXPECT_EQ(overridden.names, (std::vector<std::string>{"X", "Y"}));
    // The style gives X = 1 and Y = 2, then its second Y makes that 3. The element's Y finally
    // sets it to 1, which leaves {1, 1}.
    EXPECT_EQ(overridden.ids, (std::vector<uint32_t>{1, 1}));

    // In the first case the element's first Y may replace the style's, and it is the second Y
    // within the element that throws. In the third, the untitled A leaves one id without a name,
    // so a title can no longer be paired.
    const std::pair<const char*, const char*> cases[] = {
        {R"(<knob predefined-style="S"><multiple_params param="A" title="Y"/><multiple_params param="B" title="Y"/></knob>)",
         "Component knob : There are multiple_params nodes sharing the same title, this seems to be a typo."},
        {R"(<knob><multiple_params param="A" title="X"/><multiple_params param="B" title="X"/></knob>)",
         "Component knob : There are multiple_params nodes sharing the same title, this seems to be a typo."},
        {R"(<knob><multiple_params param="A"/><multiple_params param="B" title="Y"/></knob>)",
         "Component knob : You cannot add multiple_params with a title after multiple_params without title."},
        {R"(<knob><multiple_params title="Y"/></knob>)", "Attribute (param) required not defined"},
    };
    for (const auto& [xml, error] : cases)
        EXPECT_EQ(ErrorReading(Fragment(xml)).rfind(error, 0), 0u) << xml;

    // The reverse order is allowed: an untitled entry may follow a titled one, and names then ends
    // earlier than ids.
    const ParametersAttributes mixed =
        Read(Fragment(R"(<knob><multiple_params param="A" title="X"/><multiple_params param="B"/></knob>)"));
    EXPECT_EQ(mixed.ids, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(mixed.names, (std::vector<std::string>{"X"}));
}

TEST_F(ParametersAttributesTest, AStyleThatNamesItselfThroughAGroupIsRefused)
{
    // The group inside the style names the same style, so each level opens another. The knob is
    // depth 0, and the call at depth 33 throws.
    Fragment style(R"(<style><params predefined-style="Loop"/></style>)");
    shared.mPredefinedStyles["Loop"] = style.Node("style");
    EXPECT_EQ(ErrorReading(Fragment(R"(<knob predefined-style="Loop"/>)"))
                  .rfind("Component knob : params groups nest deeper than 32 levels", 0),
              0u);
}

TEST_F(ParametersAttributesTest, TooltipSettingsComeFromTheElementOrItsStyle)
{
    Fragment style(R"(<style param-tooltip-popup="true" param-tooltip-desc="0"/>)");
    shared.mPredefinedStyles["S"] = style.Node("style");
    shared.mNumericConstants["ON"] = 1.0;

    const ParametersAttributes defaults = Read(Fragment(R"(<knob/>)"));
    EXPECT_TRUE(defaults.paramTooltip);
    EXPECT_EQ(defaults.paramTooltipPopup, 2);
    EXPECT_TRUE(defaults.paramTooltipDesc);

    // Any integer above 0 turns param-tooltip on, so "2" counts as true; the other two settings
    // come from the style.
    const ParametersAttributes styled = Read(Fragment(R"(<knob predefined-style="S" param-tooltip="2"/>)"));
    EXPECT_TRUE(styled.paramTooltip);
    EXPECT_EQ(styled.paramTooltipPopup, 1);
    EXPECT_FALSE(styled.paramTooltipDesc);

    // "param-tooltip" is an integer: the word true reads as 0.
    EXPECT_FALSE(Read(Fragment(R"(<knob param-tooltip="true"/>)")).paramTooltip);
    // A boolean setting may name a numeric constant; ON is 1.0 and reads as true. A word that is
    // neither a boolean nor a constant is an error.
    EXPECT_EQ(Read(Fragment(R"(<knob param-tooltip-popup="ON"/>)")).paramTooltipPopup, 1);
    EXPECT_FALSE(ErrorReading(Fragment(R"(<knob param-tooltip-popup="maybe"/>)")).empty());
}

TEST_F(ParametersAttributesTest, WithoutStrictNamesANumberNamesItsId)
{
    shared.mStrict = false;
    bool internal = false;
    // The resolver is asked first, and the text is read as a number only when it does not know the
    // name.
    EXPECT_EQ(GetParameterId("knob", shared, "B", internal), 2);
    EXPECT_EQ(GetParameterId("knob", shared, "42", internal), 42);
    EXPECT_EQ(GetParameterId("knob", shared, "12abc", internal), 12);
    EXPECT_EQ(GetParameterId("knob", shared, "Nope", internal), -1);
    // Too large for int32_t, so it gives -1 rather than a cut-off value.
    EXPECT_EQ(GetParameterId("knob", shared, "99999999999", internal), -1);

    // The same "42" that gave an id above is refused under strict names.
    shared.mStrict = true;
    EXPECT_EQ(
        ErrorOf([&] { GetParameterId("knob", shared, "42", internal); }).rfind("Param id not found 42", 0),
        0u);
    // The null attribute is rejected before the node is looked at, so a null node does no harm
    // here.
    EXPECT_EQ(ErrorOf([&] { GetParameterIdFromNode(nullptr, "knob", nullptr, shared); })
                  .rfind("No parameter attribute for node knob", 0),
              0u);
}

TEST_F(ParametersAttributesTest, TitledEntriesFillTheNamedPositions)
{
    using List = IViewControlledWithParamList;
    const std::vector<std::string> supported{"X", "Y"};
    // Names pair with ids by index: Y takes 5 and goes to position 1. The ids 6 and 7 have no
    // title and are left out, and position 0 stays unbound.
    EXPECT_EQ(List::GetParamIdsFromNames(nullptr, 2, supported, {5, 6, 7}, {"Y"}),
              (std::vector<uint32_t>{kNoParamIdx, 5}));
    // A later entry for the same position wins.
    EXPECT_EQ(List::GetParamIdsFromNames(nullptr, 2, supported, {5, 6}, {"X", "X"}),
              (std::vector<uint32_t>{6, kNoParamIdx}));

    // The error starts with the component's name, here "pad".
    SmartComponent pad("pad");
    EXPECT_EQ(ErrorOf([&] { List::GetParamIdsFromNames(&pad, 2, supported, {5}, {"Z"}); })
                  .rfind("pad : unsupported parameter Z", 0),
              0u);
    // Three positions but only two supported names: the mismatch throws even with no entries to
    // place.
    EXPECT_EQ(ErrorOf([&] { List::GetParamIdsFromNames(nullptr, 3, supported, {}, {}); })
                  .rfind("IViewControlledWithParamList : param count and param name incompatible", 0),
              0u);
}

TEST_F(ParametersAttributesTest, WidgetRoleListsBindTheirRolesByExactName)
{
    using List = IViewControlledWithParamList;
    // Titles must match a role letter for letter. "CurentPosition" is the role's key as the list
    // spells it and fills position 1; another spelling throws.
    const std::vector<std::string>& pianoRoll = WidgetRoleLists::FreePianoRollRoles();
    SmartComponent roll("roll");
    EXPECT_EQ(List::GetParamIdsFromNames(&roll, pianoRoll.size(), pianoRoll, {9}, {"CurentPosition"}),
              (std::vector<uint32_t>{kNoParamIdx, 9, kNoParamIdx, kNoParamIdx, kNoParamIdx, kNoParamIdx}));
    EXPECT_EQ(
        ErrorOf([&]
                { List::GetParamIdsFromNames(&roll, pianoRoll.size(), pianoRoll, {9}, {"CurrentPosition"}); })
            .rfind("roll : unsupported parameter CurrentPosition", 0),
        0u);
    const std::vector<std::string>& velocity = WidgetRoleLists::FreeVelocityRollRoles();
    EXPECT_EQ(List::GetParamIdsFromNames(&roll, velocity.size(), velocity, {4}, {"CurentPosition"})[1], 4u);

    // Only the first role is required of a chord selector: the others stay unbound.
    const std::vector<std::string>& chords = WidgetRoleLists::ChordSelectorRoles();
    // ChordNote1 sits at position 3, after roles that this call leaves unbound.
    const std::vector<uint32_t> onlyNote =
        List::GetParamIdsFromNames(&roll, chords.size(), chords, {3}, {"ChordNote1"});
    EXPECT_EQ(onlyNote[0], kNoParamIdx);
    EXPECT_EQ(onlyNote[3], 3u);
    const std::vector<uint32_t> bound =
        List::GetParamIdsFromNames(&roll, chords.size(), chords, {7}, {"ChordNote25"});
    // ChordNote25 is the last chord role, so its id lands at the end of the result.
    EXPECT_EQ(bound.back(), 7u);

    const std::vector<std::string>& functionData = WidgetRoleLists::ParamDataFunctionEditorRoles();
    // Fixes function-data at position 13; a change in the order of the roles would show here.
    EXPECT_EQ(
        List::GetParamIdsFromNames(&roll, functionData.size(), functionData, {2}, {"function-data"})[13], 2u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
