#include "jucebrenviklib/src/model/basics/TutorialKeys.h"

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(TutorialKeysTest, KindNamesAndNumbersGoBothWaysExactly)
{
    for (int32_t kind = 0; kind < static_cast<int32_t>(TutorialTextKindNames.size()); ++kind)
    {
        const std::optional<std::string_view> name = TutorialTextKindName(kind);
        ASSERT_TRUE(name.has_value()) << kind;
        EXPECT_EQ(TutorialTextKindByName(*name), kind);
        EXPECT_EQ(TutorialTextKindByPosition(kind), kind);
    }
    EXPECT_EQ(TutorialTextKindByName("above-header"), 10);
    EXPECT_EQ(TutorialTextKindByName("body"), 2);
    for (const std::string_view unknown : {"Title", "title ", "", "tip"})
        EXPECT_FALSE(TutorialTextKindByName(unknown).has_value()) << unknown;
    for (const int32_t outside : {-1, 11})
    {
        EXPECT_FALSE(TutorialTextKindName(outside).has_value());
        EXPECT_FALSE(TutorialTextKindByPosition(outside).has_value());
    }
}

TEST(TutorialKeysTest, AWriterSkipsAndLogsWhatHasNoName)
{
    testing::LogCapture log({"gui"}, kLogError);
    EXPECT_EQ(TutorialTextKindNameToWrite(3), "header2");
    EXPECT_FALSE(TutorialTextKindNameToWrite(11).has_value());
    EXPECT_EQ(log.Matching("[StepController::WriteComponentsAndListeners] Style not found : 11").size(), 1u);
    EXPECT_EQ(SwitchStateNameToWrite(SwitchStateByName("SwitchOn").value()), "SwitchOn");
    EXPECT_FALSE(SwitchStateNameToWrite(0).has_value());
    EXPECT_EQ(log.Matching("[StepController::WriteComponentsAndListeners] Slot not found : 0").size(), 1u);
}

TEST(TutorialKeysTest, SwitchStatesAndConditions)
{
    EXPECT_EQ(SwitchStateByName("SwitchOn"), kSwitchOn);
    EXPECT_EQ(SwitchStateByName("SwitchOff"), kSwitchOff);
    EXPECT_FALSE(SwitchStateByName("switchon").has_value());
    EXPECT_EQ(SwitchStateName(kSwitchOff), "SwitchOff");
    EXPECT_EQ(TutorialCondKind("next"), 0);
    EXPECT_EQ(TutorialCondKind(""), 1);
    EXPECT_FALSE(TutorialCondKind("Next").has_value());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
