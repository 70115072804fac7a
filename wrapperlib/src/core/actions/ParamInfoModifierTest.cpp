/*
 * Creates modifiers from XML on an ActionRig, then checks creation errors, the defaults stored in
 * the records and the effect of source changes on the destination. The first two tests look only
 * at what Create throws or stores; the other two move the source parameter and read the
 * destination's name, default and value. List serves as the discrete source and B as a source
 * without items. Steps within a test build on each other, because a record leaves untouched what
 * it does not specify.
 */
#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/core/actions/ParamInfoModifier.h"
#include "wrapperlib/src/core/actions/fixtures/ActionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Actions = fixture::Actions;
using fixture::ActionRig;

// The cast is unchecked, so pass only actions made by ParamInfoModifier::Create; an empty pointer
// must not get here either, as it is dereferenced.
const ParamInfoModifier& AsModifier(const std::unique_ptr<IParamAction>& action)
{
    return static_cast<const ParamInfoModifier&>(*action);
}

TEST(ParamInfoModifierTest, CreationErrors)
{
    ActionRig rig;
    // Each element breaks one rule and is otherwise complete up to that point, so the message
    // names the rule meant. Errors inside a child begin with the record's name, here x, once that
    // name has been read.
    const std::pair<std::string, std::string> cases[] = {
        {R"(<param_info_modifier dest="HostA"/>)",
         "param_info_modifier: Attribute (src) required not defined"},
        {R"(<param_info_modifier src="List"/>)",
         "param_info_modifier: Attribute (dest) required not defined"},
        {R"(<param_info_modifier src="Nope" dest="HostA"/>)",
         "[DISCRETE PARAM CONVERTER] Unknown param Nope"},
        {R"(<param_info_modifier src="List" dest="HostA"><other/></param_info_modifier>)",
         "[DISCRETE PARAM CONVERTER] Unknown node other"},
        {R"(<param_info_modifier src="List" dest="HostA"><child/></param_info_modifier>)",
         "Attribute (name) required not defined"},
        {R"(<param_info_modifier src="List" dest="HostA"><child name="x" defaultvalnorm="0" defaultvalmapped="1" mapping="linear" mapping-min="0" mapping-max="1"/></param_info_modifier>)",
         "Param x: can't have both defaultvalnorm and defaultvalmapped."},
        {R"(<param_info_modifier src="List" dest="HostA"><child name="x" defaultvalmapped="1"/></param_info_modifier>)",
         "Param x: can't defaultvalmapped without a mapping."},
        {R"(<param_info_modifier src="List" dest="HostA"><child name="x" mapping="linear"/></param_info_modifier>)",
         "x: Attribute (mapping-min) required not defined"},
        {R"(<param_info_modifier src="List" dest="HostA"><child name="x" defaultvalnorm="nan"/></param_info_modifier>)",
         "Param x: defaultvalnorm is not a number."},
    };
    rig.Run(
        [&]
        {
            for (const auto& [xml, message] : cases)
            {
                const std::string error = rig.ErrorOf(&ParamInfoModifier::Create, xml);
                // Compared as a prefix, so text after the expected message does not matter. If
                // nothing is thrown the error is empty, which does not start with the message, and
                // the case fails.
                EXPECT_EQ(error.rfind(message, 0), 0u) << xml << " threw " << error;
            }
        });
}

TEST(ParamInfoModifierTest, DefaultsAreNormalisedAndClamped)
{
    ActionRig rig;
    // Shows that a mapping limit may be given as the name of a numeric constant: with TOP = 10 the
    // mapped 5 becomes 0.5.
    rig.context.mNumericConstants = {{"TOP", 10.0}};
    struct Case
    {
        std::string attributes;
        float expected;
    };
    // Mapped values are clamped to the range before scaling: 15 in 0 to 10 gives 1, and -5 in the
    // downward range 10 to 0 stops at 0, its far end, which is also 1. Flipping comes after that:
    // 2.5 of 10 is 0.25 and becomes 0.75. The range from 3 to 3 has no width and yields 0.
    const Case cases[] = {
        {R"(defaultvalnorm="0.25")", 0.25f},
        {R"(defaultvalnorm="1.5")", 1.0f},
        {R"(mapping="linear" mapping-min="0" mapping-max="TOP" defaultvalmapped="5")", 0.5f},
        {R"(mapping="linear" mapping-min="0" mapping-max="10" defaultvalmapped="15")", 1.0f},
        {R"(mapping="linear" mapping-min="10" mapping-max="0" defaultvalmapped="-5")", 1.0f},
        {R"(mapping="linear" mapping-min="0" mapping-max="10" mapping-flipped="1" defaultvalmapped="2.5")",
         0.75f},
        {R"(mapping="linear" mapping-min="3" mapping-max="3" defaultvalmapped="7")", 0.0f},
    };
    rig.Run(
        [&]
        {
            for (const Case& test : cases)
            {
                auto modifier =
                    rig.Create(&ParamInfoModifier::Create,
                               R"(<param_info_modifier src="List" dest="HostA"><child name="x" )" +
                                   test.attributes + "/></param_info_modifier>");
                // This has to be an ASSERT: the next line dereferences the optional, which is
                // undefined when it is empty.
                ASSERT_TRUE(AsModifier(modifier).GetRecords().at(0).mDefault) << test.attributes;
                EXPECT_FLOAT_EQ(*AsModifier(modifier).GetRecords()[0].mDefault, test.expected)
                    << test.attributes;
            }
        });
}

TEST(ParamInfoModifierTest, SourceValueAppliesItsRecordToTheDestination)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            // The three records differ in what they leave out: the first has everything, the
            // second only a name and a default, the third just an empty name.
            auto modifier =
                rig.Create(&ParamInfoModifier::Create, R"(<param_info_modifier src="List" dest="HostA">
                <child name="Time" unit="ms" mapping="linear" mapping-min="0" mapping-max="100" defaultvalnorm="0.2" reset_on_change="false"/>
                <child name="Rate" defaultvalnorm="0.7"/>
                <child name=""/>
              </param_info_modifier>)");
            BaseParameter& dest = *rig.controller.GetParameters().GetParameter(Actions::kHostA);
            struct Step
            {
                float source;
                std::string name;
                float defaultValue;
                float value;
            };
            // The order matters. "Rate" comes first and changes the default but not the value, as
            // it has no reset. "Time" then resets the value to its default 0.2. The nameless
            // record brings back the parameter's own title and, having no default, keeps the 0.2
            // left by "Time".
            const Step steps[] = {
                {0.5f, "Rate", 0.7f, 0.0f},
                {0.49f, "Time", 0.2f, 0.2f},
                {1.0f, "HostA Title", 0.2f, 0.2f},
            };
            for (const Step& step : steps)
            {
                rig.Set(Actions::kList, step.source, ParamSource::kController);
                EXPECT_EQ(dest.GetName(), step.name) << step.source;
                EXPECT_FLOAT_EQ(dest.GetDefaultValue(), step.defaultValue) << step.source;
                EXPECT_FLOAT_EQ(rig.Value(Actions::kHostA), step.value) << step.source;
            }
            // Unit and mapping still come from "Time", although the nameless record was applied
            // after it.
            EXPECT_EQ(rig.controller.GetParamDescriptorById(Actions::kHostA).mUnit, "ms");
            EXPECT_FLOAT_EQ(rig.controller.GetParamDescriptorById(Actions::kHostA).mMapping.max, 100.0f);

            // The host hears the title changes; the same value applies again.
            EXPECT_GE(rig.host.Restarts().size(), 3u);
            // Moves the destination away from its default, so that the final 0.2 can only come
            // from a reset. The source is then set to 0 twice, and two controller writes show that
            // an unchanged value applies its record again.
            rig.Set(Actions::kHostA, 0.9f);
            rig.TakeWrites();
            rig.Set(Actions::kList, 0.0f, ParamSource::kController);
            rig.Set(Actions::kList, 0.0f, ParamSource::kController);
            EXPECT_EQ(rig.Count(Actions::kHostA, ParamSource::kController), 2u);
            EXPECT_FLOAT_EQ(rig.Value(Actions::kHostA), 0.2f);
        });
}

TEST(ParamInfoModifierTest, ValuesWithoutARecordAreIgnored)
{
    ActionRig rig;
    rig.Run(
        [&]
        {
            // List has three items but gets only two records here, so its last value, with index
            // 2, points past the end.
            auto modifier =
                rig.Create(&ParamInfoModifier::Create, R"(<param_info_modifier src="List" dest="HostA">
                <child name="First"/><child name="Second"/></param_info_modifier>)");
            auto continuous =
                rig.Create(&ParamInfoModifier::Create, R"(<param_info_modifier src="B" dest="HostB">
                <child name="Only"/></param_info_modifier>)");
            ::Brenvik::testing::LogCapture capture({"internal"});
            rig.Set(Actions::kList, 1.0f, ParamSource::kController); // record 2 of 2
            rig.Set(Actions::kB, 0.5f, ParamSource::kController);    // no items: (0 - 1) x 0.5 truncates to 0
            rig.Set(Actions::kB, 1.0f, ParamSource::kController);    // record -1
            EXPECT_EQ(rig.controller.GetParameters().GetParameter(Actions::kHostA)->GetName(), "HostA Title");
            // The name comes from the change to 0.5, which selects record 0; the later change to
            // 1.0 selects nothing and leaves it in place.
            EXPECT_EQ(rig.controller.GetParameters().GetParameter(Actions::kHostB)->GetName(), "Only");
            // One warning is List's missing third record, the other is B at 1.0. B at 0.5 found a
            // record and logs nothing.
            EXPECT_EQ(capture.Matching("no record for value").size(), 2u);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
