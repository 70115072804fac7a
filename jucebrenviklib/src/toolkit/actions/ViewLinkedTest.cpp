/*
 * Exercises the link that ties a list of parameters together, in its plain and its controlled
 * form. Most tests build an element from XML, change one parameter through the model and compare
 * the whole list. They cover the modes, what happens when the link is switched on or off, the
 * conditions that hold propagation back, and the errors a faulty element reports. Positions in the
 * link follow the order of the names given to BuildLink, and slots and attributes refer to
 * parameters by those positions.
 */
#include "jucebrenviklib/src/toolkit/actions/ViewLinked.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The texts serve to make a parameter discrete; the tests depend on their count.
std::vector<std::string> Items(int count)
{
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i)
        items.push_back("i" + std::to_string(i));
    return items;
}

// A, B, C: continuous with defaults 0.1, 0.2, 0.3; D1, D2: 22 items;
// Link: the control of a controlled link.
class ViewLinkedTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    ViewLinkedTest()
    {
        model.parameters[20] = {"A", 0.0f, {}, {}, false, 0.1f};
        model.parameters[21] = {"B", 0.0f, {}, {}, false, 0.2f};
        model.parameters[22] = {"C", 0.0f, {}, {}, false, 0.3f};
        // With 22 items the indexes run from 0 to 21, which gives the rounding case that the
        // discrete test needs.
        model.parameters[30] = {"D1", 0.0f, Items(22), {}, false};
        model.parameters[31] = {"D2", 0.0f, Items(22), {}, false};
        model.parameters[40] = {"Link", 0.0f, {}, {}, false};
        model.writable = true;
    }

    // Builds a link of the named parameters with the extra attributes.
    std::string BuildLink(const std::string& attributes, const std::vector<std::string>& names,
                          const std::string& element = "view_linked")
    {
        // One nested element per name, in order, so the first name is position 0 of the link.
        std::string params;
        for (const std::string& name : names)
            params += "<multiple_params param=\"" + name + "\"/>";
        // Returns the error text of the build, which is empty on success; tests of faults search
        // it for the expected message.
        return Build("", "<" + element + " title=\"l\" " + attributes + ">" + params + "</" + element + ">");
    }
    // Assigns the stored values directly and not through model.Set, so a starting state can be
    // laid down without the link reacting. It reaches ids from 20 upwards: A, B and C.
    void SetValues(const std::vector<float>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            model.parameters.at(20 + static_cast<uint32_t>(i)).value = values[i];
    }
    std::vector<float> Values(size_t count)
    {
        std::vector<float> values;
        for (size_t i = 0; i < count; ++i)
            values.push_back(model.parameters.at(20 + static_cast<uint32_t>(i)).value);
        return values;
    }
    ViewLinked& Link() { return Get<ViewLinked>("l"); }
};

TEST_F(ViewLinkedTest, NotifiedModeCopiesTheValueToActivePositions)
{
    ASSERT_EQ(BuildLink("", {"A", "B", "C"}), "");
    EXPECT_EQ(Link().GetMode(), ViewLinked::Notified);
    // The change comes from the middle of the list and spreads both ways.
    model.Set(21, 0.4f);
    EXPECT_EQ(Values(3), (std::vector<float>{0.4f, 0.4f, 0.4f}));

    // An inactive position keeps its value and its changes are not passed on.
    testing::CallSlot(Link(), "Parameter_NotifyIdx", 2, 0);
    // Position 2, which is C, was switched off by the slot call, so only B follows A.
    model.Set(20, 0.6f);
    EXPECT_EQ(Values(3), (std::vector<float>{0.6f, 0.6f, 0.4f}));
    model.Set(22, 0.9f);
    EXPECT_EQ(Values(3), (std::vector<float>{0.6f, 0.6f, 0.9f}));
}

TEST_F(ViewLinkedTest, IncreasingModeKeepsTheListInOrder)
{
    ASSERT_EQ(BuildLink(R"(mode="increasing")", {"A", "B", "C"}), "");
    SetValues({0.2f, 0.5f, 0.8f});
    // B rises above C, so C is lifted from 0.8 to 0.9; A is already lower and stays.
    model.Set(21, 0.9f);
    EXPECT_EQ(Values(3), (std::vector<float>{0.2f, 0.9f, 0.9f}));
    SetValues({0.2f, 0.5f, 0.8f});
    // The other direction: B falls below A, so A is pulled down to 0.1 while C stays at 0.8.
    model.Set(21, 0.1f);
    EXPECT_EQ(Values(3), (std::vector<float>{0.1f, 0.1f, 0.8f}));
}

TEST_F(ViewLinkedTest, DiscreteIncreasingModeWritesValuesThatReadBackAsTheItem)
{
    ASSERT_EQ(BuildLink(R"(mode="discrete-increasing")", {"D1", "D2"}), "");
    // Item 13 of 22, written as 13/22, would read back as item 12.
    model.Set(30, 13.0f / 21.0f);
    const float written = model.parameters.at(31).value;
    // Reads the value back by scaling with the item count and cutting off the fraction. The value
    // set, 13/21, gives 13.6 and so item 13.
    EXPECT_EQ(static_cast<int>(written * 22.0f), 13) << written;
    // The later parameter is never lowered.
    model.Set(30, 0.0f);
    EXPECT_FLOAT_EQ(model.parameters.at(31).value, written);

    // A has no items, so the build is refused. The message is matched exactly as it is spelled.
    EXPECT_NE(BuildLink(R"(mode="discrete-increasing")", {"D1", "A"})
                  .find("Trying to use the discrete inscreasing mode with non discrete parameters"),
              std::string::npos);
}

TEST_F(ViewLinkedTest, SwitchingOnSynchronisesByAffinity)
{
    struct Case
    {
        const char* affinity;
        std::vector<float> on;
    };
    // Each case starts from A = 0.3 and B = 0.7 and lists what both hold once the link is on. For
    // "reset", A's default 0.1 is copied to B, then B's default 0.2 is copied to A.
    const Case cases[] = {
        {R"(link-affinity="max")", {0.7f, 0.7f}},
        {R"(link-affinity="min")", {0.3f, 0.3f}},
        {"", {0.3f, 0.3f}},
        // Each reset is propagated in turn: the last parameter's default wins.
        {R"(link-affinity="reset")", {0.2f, 0.2f}},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(BuildLink(std::string(R"(start-as-unlinked="true" )") + c.affinity, {"A", "B"}), "");
        EXPECT_FALSE(Link().IsActive());
        SetValues({0.3f, 0.7f});
        // Nothing is propagated while the link is off.
        model.Set(20, 0.3f);
        // Checked before switching on, so that the later result can come only from the switch.
        EXPECT_EQ(Values(2), (std::vector<float>{0.3f, 0.7f})) << c.affinity;
        testing::CallSlot(Link(), "ToggleLinkedViewActive", 1);
        EXPECT_EQ(Values(2), c.on) << c.affinity;
    }
    // "reset" also resets when switching off.
    SetValues({0.5f, 0.6f});
    // The link is still the one from the last case, so "reset" must stay last in the table. Here
    // each parameter keeps its own default, with no copying between them.
    testing::CallSlot(Link(), "ToggleLinkedViewActive", 0);
    EXPECT_EQ(Values(2), (std::vector<float>{0.1f, 0.2f}));
}

TEST_F(ViewLinkedTest, ChosenPositionsAreResetWhenUnlinked)
{
    // Two parameters have positions 0 and 1, so the 2 in the list is out of range and the build
    // fails.
    EXPECT_NE(BuildLink(R"(rst-on-unlink="0;2")", {"A", "B"})
                  .find("[ViewLinked] Resettable idx bigger than param list size."),
              std::string::npos);
    ASSERT_EQ(BuildLink(R"(rst-on-unlink="1")", {"A", "B"}), "");
    SetValues({0.5f, 0.6f});
    // Only position 1 is listed: B returns to its default 0.2 and A keeps 0.5.
    Link().SetActive(0);
    EXPECT_EQ(Values(2), (std::vector<float>{0.5f, 0.2f}));
}

TEST_F(ViewLinkedTest, NothingIsPropagatedDuringAPresetLoad)
{
    // An empty view is built first because the link below takes its generator from the builder's
    // shared state.
    ASSERT_EQ(Build("", ""), "");
    // Declared before the link, so it is destroyed after it.
    testing::LoadingPresetManager presetManager;
    // Constructed directly and not from XML, so that the test can hand in its own preset manager.
    ViewLinked link("l", &presetManager, builder->GetShared().mGenerator, {20, 21}, ViewLinked::Notified);
    presetManager.loading = true;
    model.Set(20, 0.5f);
    EXPECT_EQ(Values(2), (std::vector<float>{0.5f, 0.0f}));
    presetManager.loading = false;
    // The change missed during loading is not made up for when loading ends; B follows only at
    // this next change.
    model.Set(20, 0.6f);
    EXPECT_EQ(Values(2), (std::vector<float>{0.6f, 0.6f}));
}

TEST_F(ViewLinkedTest, ConditionalLinkIsSuspendedByItsOwnIndex)
{
    ASSERT_EQ(BuildLink(R"(ignore-updates-condition="1" idx="3")", {"A", "B"}), "");
    std::vector<int> emitted;
    SignalInfo info;
    ASSERT_TRUE(Link().GetSignal("IsLinkedAlready", info));
    // The cast must name the exact signal type, since boost::any_cast throws on any other.
    boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
        ->connect([&](int i) { emitted.push_back(i); });

    // The first argument is the index addressed and the second switches the suspension on. Index 3
    // is this link's own, so B does not follow.
    testing::CallSlot(Link(), "CheckLink", 3, 1);
    model.Set(20, 0.5f);
    EXPECT_EQ(Values(2), (std::vector<float>{0.5f, 0.0f}));
    testing::CallSlot(Link(), "CheckLink", 3, 0);
    // Addressed to index 2, so this link ignores it and the next change is passed on.
    testing::CallSlot(Link(), "CheckLink", 2, 1);
    model.Set(20, 0.6f);
    EXPECT_EQ(Values(2), (std::vector<float>{0.6f, 0.6f}));

    Link().SetActive(0);
    Link().SetActive(0);
    Link().SetActive(1);
    // Over the whole test the signal is heard twice, each time with the link's own index, even
    // though SetActive is called three times.
    EXPECT_EQ(emitted, (std::vector<int>{3, 3}));

    // Other values need no index and change nothing.
    ASSERT_EQ(BuildLink(R"(ignore-updates-condition="2")", {"A", "B"}), "");
    // A condition of 2 builds without an idx but leaves the link unconditional, while 1 without an
    // idx is an error.
    EXPECT_FALSE(Link().IsConditional());
    EXPECT_NE(BuildLink(R"(ignore-updates-condition="1")", {"A", "B"}).find("but no idx is set"),
              std::string::npos);
}

TEST_F(ViewLinkedTest, ControlledLinkFollowsItsControlParameter)
{
    // Without a param attribute there is no control parameter, and the build fails.
    EXPECT_NE(
        BuildLink("", {"A", "B"}, "view_linked_controlled").find("ViewLinkedControlled requires a paramId"),
        std::string::npos);
    ASSERT_EQ(BuildLink(R"(param="Link")", {"A", "B"}, "view_linked_controlled"), "");
    auto& link = Get<ViewLinkedControlled>("l");
    EXPECT_EQ(link.GetControlParamId(), 40);
    // The param attribute supplies only the control; the linked list holds the nested parameters.
    EXPECT_EQ(link.GetLinkedParamIds(), (std::vector<uint32_t>{20, 21}));

    // Writing 0 to the control switches the link off, so the change of A that follows stays with
    // A.
    model.Set(40, 0.0f);
    EXPECT_FALSE(link.IsActive());
    model.Set(20, 0.5f);
    EXPECT_EQ(Values(2), (std::vector<float>{0.5f, 0.0f}));
    // Switching on propagates the first parameter.
    model.Set(40, 1.0f);
    EXPECT_TRUE(link.IsActive());
    // B takes A's 0.5 at the switch itself, without a further change of A.
    EXPECT_EQ(Values(2), (std::vector<float>{0.5f, 0.5f}));
    // The control parameter is not linked.
    EXPECT_FLOAT_EQ(model.parameters.at(40).value, 1.0f);
}

TEST_F(ViewLinkedTest, FaultsOfTheElementFailTheView)
{
    struct Case
    {
        const char* attributes;
        const char* error;
    };
    // Each row pairs one faulty attribute with a piece of the error it must produce.
    const Case cases[] = {
        {R"(mode="decreasing")", "Unknown mode decreasing for ViewLinked"},
        {R"(link-affinity="first")", "Unknown affinity first for ViewLinked"},
        {R"(link-affinity="")", "Unknown affinity  for ViewLinked"},
        {R"(start-as-unlinked="yes")", "start-as-unlinked"},
    };
    for (const Case& c : cases)
    {
        const std::string error = BuildLink(c.attributes, {"A", "B"});
        // Searches for the piece within the text, so the build may add its own words around it.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << " -> " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
