/*
 * Checks the group link against a model of four parameters, built from XML and driven as in use:
 * groups are set through the slot and values through the model. Each test changes one parameter
 * and reads what the others became. The changes within a test build on each other, so the expected
 * numbers depend on their order.
 */
#include "jucebrenviklib/src/toolkit/actions/ViewLinkedGroup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Members A, B, C and D (ids 40 to 43).
class ViewLinkedGroupTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ViewLinkedGroupTest()
    {
        model.writable = true;
        const std::vector<float> values{0.5f, 0.8f, 0.1f, 0.2f};
        for (uint32_t i = 0; i < 4; ++i)
            model.parameters[40 + i] = {std::string(1, static_cast<char>('A' + i)), values[i], {}, {}};
    }
    // The modifiers are a static of JUCE, so a key left held here would suspend the links of later
    // tests.
    ~ViewLinkedGroupTest() override { juce::ModifierKeys::currentModifiers = {}; }

    // A comes from the param attribute and B, C and D from the nested elements, so groups[i]
    // belongs to the member with id 40 + i. Members beyond the end of groups stay at 0.
    ViewLinkedGroup& Link(const std::string& attributes, const std::vector<int>& groups)
    {
        EXPECT_EQ(Build({}, R"(<view_linked_group title="l" param="A" )" + attributes +
                                R"(><multiple_params param="B"/><multiple_params param="C"/>
                                   <multiple_params param="D"/></view_linked_group>)"),
                  "");
        ViewLinkedGroup& link = Get<ViewLinkedGroup>("l");
        for (size_t i = 0; i < groups.size(); ++i)
            testing::CallSlot(link, "ChangeGroupValue", static_cast<int>(i), groups[i]);
        return link;
    }
    float Value(uint32_t id) { return model.parameters.at(id).value; }
};

TEST_F(ViewLinkedGroupTest, CopyModeGivesTheGroupOneValue)
{
    Link({}, {2, 2, 2, 0});
    model.Set(40, 0.7f);
    EXPECT_FLOAT_EQ(Value(41), 0.7f);
    EXPECT_FLOAT_EQ(Value(42), 0.7f);
    EXPECT_FLOAT_EQ(Value(43), 0.2f);
    // Any member can lead: C, a follower a moment ago, now sets A and B.
    model.Set(42, 0.0f);
    EXPECT_FLOAT_EQ(Value(40), 0.0f);
    EXPECT_FLOAT_EQ(Value(41), 0.0f);
    // A member of no group neither leads nor follows.
    model.Set(43, 0.9f);
    EXPECT_FLOAT_EQ(Value(40), 0.0f);
}

TEST_F(ViewLinkedGroupTest, OffsetModeKeepsDistancesAcrossTheEnds)
{
    ViewLinkedGroup& link = Link(R"(mode="offset")", {1, 1, 0, 0});
    EXPECT_EQ(link.GetMode(), ViewLinkedGroup::Offset);
    // A rises by 0.2, so B goes from 0.8 to exactly 1.0.
    model.Set(40, 0.7f);
    EXPECT_FLOAT_EQ(Value(41), 1.0f);
    model.Set(40, 0.5f);
    EXPECT_FLOAT_EQ(Value(41), 0.8f);
    // A rises by 0.4 and B's position reaches 1.2, while the parameter stops at 1.0.
    model.Set(40, 0.9f);
    EXPECT_FLOAT_EQ(Value(41), 1.0f);
    EXPECT_FLOAT_EQ(link.GetMembers()[1].position, 1.2f);
    // A falls by 0.3, taken from 1.2 and not from the clamped 1.0.
    model.Set(40, 0.6f);
    EXPECT_FLOAT_EQ(Value(41), 0.9f);
}

TEST_F(ViewLinkedGroupTest, LinksAreSuspendedBySlotOrHeldKey)
{
    ViewLinkedGroup& link = Link(R"(mode="offset" suspend-link="shift")", {1, 1, 0, 0});
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::shiftModifier);
    // With Shift held, A moves from 0.5 to 0.6 and B stays at 0.8.
    model.Set(40, 0.6f);
    EXPECT_FLOAT_EQ(Value(41), 0.8f);
    // The leader's position followed it all the same.
    EXPECT_FLOAT_EQ(link.GetMembers()[0].position, 0.6f);
    juce::ModifierKeys::currentModifiers = {};
    // Only the last step of 0.1 is passed on; measured from 0.5, B would have reached 1.0.
    model.Set(40, 0.7f);
    EXPECT_FLOAT_EQ(Value(41), 0.9f);

    testing::CallSlot(link, "SuspendLinks", 1);
    model.Set(40, 0.5f);
    EXPECT_FLOAT_EQ(Value(41), 0.9f);
    // Only values above 0 suspend, so -1 switches the links on again.
    testing::CallSlot(link, "SuspendLinks", -1);
    // A's suspended move from 0.7 to 0.5 was recorded, so this is a rise of 0.1 and takes B from
    // 0.9 to 1.0.
    model.Set(40, 0.6f);
    EXPECT_FLOAT_EQ(Value(41), 1.0f);

    // Member indexes outside the list change nothing.
    testing::CallSlot(link, "ChangeGroupValue", -1, 2);
    // The four members have indexes 0 to 3, so 4 is the first one past the end.
    testing::CallSlot(link, "ChangeGroupValue", 4, 2);
    EXPECT_EQ(link.GetMembers()[3].group, 0u);
    // Texts other than the known ones keep the defaults.
    EXPECT_EQ(Link(R"(mode="Offset" suspend-link="Shift")", {}).GetMode(), ViewLinkedGroup::Copy);
    EXPECT_EQ(Get<ViewLinkedGroup>("l").GetSuspendKey(), ViewLinkedGroup::NoKey);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
