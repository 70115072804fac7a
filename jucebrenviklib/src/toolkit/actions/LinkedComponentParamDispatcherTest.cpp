/*
 * Checks the dispatcher through its declared element and its named slots, as a view would drive
 * it. The fixture holds three parameters; its helpers build a dispatcher titled "d", give member 1
 * the master role with member 2 linked, and move the master. Value() changes the model directly,
 * while model.Set stands for an edit that is reported back, and the offset checks depend on that
 * difference.
 */
#include "jucebrenviklib/src/toolkit/actions/LinkedComponentParamDispatcher.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Osc1Level .. Osc3Level at ids 50 .. 52; writes reach the model and are
// reported back to the dispatcher, as the controllers do.
class LinkedComponentParamDispatcherTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    LinkedComponentParamDispatcherTest()
    {
        for (uint32_t k = 0; k < 3; ++k)
            model.parameters[50 + k] = {"Osc" + std::to_string(k + 1) + "Level", 0.0f, {}, {}, false};
        model.writable = true;
    }

    std::string BuildDispatcher(const std::string& attributes)
    {
        // The title is the name Dispatcher() looks the object up by, so the two must stay equal.
        return Build("", R"(<linkedcompparamdispatcher title="d" )" + attributes + "/>");
    }
    std::string BuildFamily(const std::string& options)
    {
        return BuildDispatcher(R"(param_prefix="Osc" params_count="3" param_suffix="Level" )" + options);
    }
    LinkedComponentParamDispatcher& Dispatcher() { return Get<LinkedComponentParamDispatcher>("d"); }
    float& Value(uint32_t id) { return model.parameters.at(id).value; }
    // Member 1 master at 0.5, member 2 linked at 0.2.
    void LinkSecondToFirst()
    {
        Value(50) = 0.5f;
        Value(51) = 0.2f;
        // The slot takes list position and status, so 0, 3 makes id 50 the master. It has to come
        // first: the link below measures 0.5 - 0.2 = 0.3 against the stored master value.
        testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 0, 3);
        testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 1, 1);
    }
    void MoveMaster(float value)
    {
        // The model gets the value before the slot is called, as the slot receives the new value
        // but does not write the master itself.
        Value(50) = value;
        testing::CallSlot(Dispatcher(), "lcpdParamChanged", 50, value);
    }
};

TEST_F(LinkedComponentParamDispatcherTest, MembersAreNamedByPrefixNumberAndSuffix)
{
    ASSERT_EQ(BuildFamily(""), "");
    std::vector<int32_t> ids;
    for (const ParamControllerEntry& entry : Dispatcher().GetEntries())
        ids.push_back(entry.paramId);
    EXPECT_EQ(ids, (std::vector<int32_t>{50, 51, 52}));

    // Text that is no number reads as 0, so both counts build a dispatcher without members instead
    // of failing.
    for (const char* count : {"0", "many"})
    {
        ASSERT_EQ(BuildDispatcher(std::string(R"(param_prefix="Osc" params_count=")") + count + "\""), "")
            << count;
        EXPECT_TRUE(Dispatcher().GetEntries().empty()) << count;
    }
}

TEST_F(LinkedComponentParamDispatcherTest, DeclarationFaultsNameTheMissingAttribute)
{
    // Build returns the fault text, or an empty string on success, so each case searches the text
    // for the message. The prefix is checked before the count.
    EXPECT_NE(BuildDispatcher(R"(params_count="3")")
                  .find("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute param_prefix"),
              std::string::npos);
    EXPECT_NE(BuildDispatcher(R"(param_prefix="Osc")")
                  .find("[LINKED COMPONENT PARAM DISPATCHER] Missing attribute params_count"),
              std::string::npos);
    // 100000 is above kMaxMembers, and the fault is raised before a single member name is
    // resolved.
    EXPECT_NE(BuildDispatcher(R"(param_prefix="Osc" params_count="100000")").find("params_count 100000"),
              std::string::npos);
}

TEST_F(LinkedComponentParamDispatcherTest, FollowersCopyKeepTheirOffsetOrMoveAlong)
{
    struct Case
    {
        const char* options;
        float follower;
    };
    // With the master going from 0.5 to 0.7, keep-diff gives 0.7 - 0.3 = 0.4 and the relative move
    // gives 0.2 + 0.2 = 0.4. They agree here because nothing is clamped; the next two tests tell
    // them apart.
    const Case cases[] = {
        {R"(keep_diff="1")", 0.4f},
        {"", 0.4f},
        {R"(absolute_link="1")", 0.7f},
        {R"(absolute_link="1" keep_diff="1")", 0.7f},
        // Only the number 1 switches an option on.
        {R"(absolute_link="true")", 0.4f},
    };
    for (const Case& c : cases)
    {
        // Each case builds the element again, so roles and offsets start empty and the offset of
        // 0.3 is measured afresh.
        ASSERT_EQ(BuildFamily(c.options), "") << c.options;
        LinkSecondToFirst();
        EXPECT_FLOAT_EQ(Dispatcher().GetFollowers().at(51), 0.3f) << c.options;
        MoveMaster(0.7f);
        EXPECT_FLOAT_EQ(Value(51), c.follower) << c.options;
        // Member 3 was not linked and must stay where it was.
        EXPECT_FLOAT_EQ(Value(52), 0.0f) << c.options;
    }
}

TEST_F(LinkedComponentParamDispatcherTest, AClampedFollowerKeepsTheDistanceItReached)
{
    ASSERT_EQ(BuildFamily(R"(keep_diff="1")"), "");
    // The offset starts at 0.9 - 0.95 = -0.05. Moving the master to 1.0 asks for 1.05, which is
    // clamped to 1.0, and the reported write stores the new offset 0.0. The master's return to 0.9
    // therefore takes the follower to 0.9 and not back to 0.95.
    Value(50) = 0.9f;
    Value(51) = 0.95f;
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 0, 3);
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 1, 1);
    MoveMaster(1.0f);
    EXPECT_FLOAT_EQ(Value(51), 1.0f);
    EXPECT_FLOAT_EQ(Dispatcher().GetFollowers().at(51), 0.0f);
    MoveMaster(0.9f);
    EXPECT_FLOAT_EQ(Value(51), 0.9f);

    // A follower edited by hand keeps its new distance.
    model.Set(51, 0.5f);
    // The edit made the offset 0.9 - 0.5 = 0.4, so the master at 0.8 leads to 0.4.
    MoveMaster(0.8f);
    EXPECT_FLOAT_EQ(Value(51), 0.4f);
}

TEST_F(LinkedComponentParamDispatcherTest, RelativeFollowersLoseTheirDistanceAgainstTheLimits)
{
    ASSERT_EQ(BuildFamily(""), "");
    LinkSecondToFirst();
    // Starting from 0.9, a step of +0.2 is clamped to 1.0, the next +0.2 changes nothing, and -0.1
    // gives 0.9. The part cut off at the limit is not remembered.
    Value(51) = 0.9f;
    MoveMaster(0.7f);
    EXPECT_FLOAT_EQ(Value(51), 1.0f);
    MoveMaster(0.9f);
    EXPECT_FLOAT_EQ(Value(51), 1.0f);
    MoveMaster(0.8f);
    EXPECT_FLOAT_EQ(Value(51), 0.9f);
}

TEST_F(LinkedComponentParamDispatcherTest, RolesChangeOnlyThroughKnownStatuses)
{
    ASSERT_EQ(BuildFamily(R"(keep_diff="1")"), "");
    // No master yet: nothing moves.
    testing::CallSlot(Dispatcher(), "lcpdParamChanged", 50, 0.7f);
    EXPECT_EQ(Dispatcher().GetMasterId(), -1);
    EXPECT_FLOAT_EQ(Dispatcher().GetMasterValue(), -1.0f);

    LinkSecondToFirst();
    // Linking again keeps the first offset; status 2 does nothing.
    Value(51) = 0.0f;
    // A new measurement would store 0.5 - 0.0 = 0.5; the 0.3 expected below shows that the first
    // offset stays.
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 1, 1);
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 2, 2);
    EXPECT_EQ(Dispatcher().GetFollowers(), (std::unordered_map<int32_t, float>{{51, 0.3f}}));
    // A position outside the list is logged and changes nothing.
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 7, 3);
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", -1, 0);
    EXPECT_EQ(Dispatcher().GetMasterId(), 50);
    EXPECT_EQ(Dispatcher().GetFollowers().size(), 1u);
    // Moves of any other parameter are ignored.
    testing::CallSlot(Dispatcher(), "lcpdParamChanged", 51, 0.9f);
    EXPECT_FLOAT_EQ(Dispatcher().GetMasterValue(), 0.5f);

    // A follower made master stops following; the old master does not
    // become a follower.
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 1, 3);
    EXPECT_EQ(Dispatcher().GetMasterId(), 51);
    EXPECT_TRUE(Dispatcher().GetFollowers().empty());
    // Unlinking a member that does not follow is accepted and has no effect.
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 2, 0);
    EXPECT_TRUE(Dispatcher().GetFollowers().empty());
}

TEST_F(LinkedComponentParamDispatcherTest, SignalModeEmitsOnlyForFollowersThatMustMove)
{
    ASSERT_EQ(BuildFamily(R"(update-mode="signal" absolute_link="1")"), "");
    std::vector<std::pair<int, float>> emitted;
    testing::ConnectSignal<void(int, float)>(Dispatcher(), "lcpd_updateparam",
                                             [&](int id, float value) { emitted.emplace_back(id, value); });
    LinkSecondToFirst();
    // Member 3 already stands at the value the master will reach, so no signal may be emitted for
    // it.
    Value(52) = 0.7f;
    testing::CallSlot(Dispatcher(), "LinkedComponentParamDispatcherStatus", 2, 1);
    MoveMaster(0.7f);
    EXPECT_EQ(emitted, (std::vector<std::pair<int, float>>{{51, 0.7f}}));
    // In signal mode the dispatcher leaves the parameter to whoever receives the signal, so the
    // model still holds 0.2.
    EXPECT_FLOAT_EQ(Value(51), 0.2f);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
