/*
 * Checks the layout actions Positionner and RelativePositionner on small components whose bounds
 * are known. Each test writes an action as XML text, builds it through the action's own Create
 * with the shared state that the fixture fills, then drives it and compares the resulting bounds.
 * Layouts that follow a parameter are tested through a fake controller, steered by two numbers on
 * the generator. Faulty elements are checked by looking for a fragment of the thrown message.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/DeclarativeUI/IParameterControllerGenerator.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherTestShared.h"
#include "jucebrenviklib/src/toolkit/actions/layout/Positionner.h"
#include "jucebrenviklib/src/toolkit/actions/layout/RelativePositionner.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::FakeParameterController;
using DeclarativeUI::testing::Fragment;

// Parameter 1 is discrete with itemCount values at index; 2 is continuous.
class PositionnerGenerator : public DeclarativeUI::IParameterControllerGenerator
{
public:
    // The item list decides whether a parameter counts as discrete: id 1 gets itemCount entries,
    // while another id gets an empty list, which a controlled layout refuses.
    std::unique_ptr<IParameterController> CreateParameterController(uint32_t id, void*,
                                                                    IViewControlled*) override
    {
        std::vector<std::string> items;
        if (id == 1)
            items.resize(static_cast<size_t>(itemCount), "item");
        return std::make_unique<FakeParameterController>(id, "P", items, index, "");
    }
    void RebindParameterController(IParameterController&, uint32_t) override {}

    // Both are read when a controller is created, so a test sets them before it builds the
    // positionner.
    int itemCount = 2;
    int index = 0;
};

// A parent P of 400 x 200 with the children A (30 x 40 at 10, 20), B and R
// (the same size, elsewhere).
class PositionnerTest : public ::testing::Test
{
protected:
    // All three children start on the same bounds, and a test that needs them apart moves them
    // itself. The parent is entered in mComponents like the children, because the names in the XML
    // are looked up there.
    PositionnerTest()
    {
        parent.setBounds(0, 0, 400, 200);
        for (const char* name : {"A", "B", "R"})
        {
            auto* child = new SmartComponent(name);
            child->setBounds(10, 20, 30, 40);
            parent.addAndMakeVisible(child);
            parent.RegisterChild(child);
            shared.mComponents[name] = child;
        }
        shared.mComponents["P"] = &parent;
        shared.mGenerator = &generator;
        // A name other than "Mode" still resolves, to parameter 2, so "Cutoff" gets past the
        // lookup and is refused later for being continuous.
        shared.mResolveParameterId = [](const std::string&, const std::string& name, bool&)
        { return name == "Mode" ? 1u : 2u; };
    }

    // Action::Create hands over a plain pointer that the caller owns, hence the unique_ptr. The
    // parsed fragment ends with this call, so an action must not keep its node. The name "Pos"
    // appears in the expected error messages.
    template <typename Action> std::unique_ptr<Action> Create(const std::string& xml, const char* element)
    {
        const Fragment fragment(xml);
        return std::unique_ptr<Action>(
            static_cast<Action*>(Action::Create(fragment.Node(element), "Pos", shared)));
    }
    std::unique_ptr<Positionner> CreateLayouts(const std::string& xml)
    {
        return Create<Positionner>(xml, "positionner");
    }
    std::unique_ptr<RelativePositionner> CreateRelative(const std::string& xml)
    {
        return Create<RelativePositionner>(xml, "relative-positionner");
    }
    SmartComponent& Child(const char* name) { return *shared.mComponents[name]; }

    // Declared before the components, so JUCE is initialised before they are built and shut down
    // after they are destroyed.
    juce::ScopedJuceInitialiser_GUI juceInit;
    SmartComponent parent{"P"};
    PositionnerGenerator generator;
    testing::ActionsShared shared;
    // In layout "one", B has both x and center-x but no y, which fixes the attribute that wins and
    // the meaning of a missing one. The order names "one" twice, so indices 0 and 2 give the same
    // layout.
    const std::string kLayouts = R"(<positionner parent="P">
        <layout name="one"><component name="A" x="PW/2" y="PH/4"/><component name="B" center-x="100" x="5" hide="1"/></layout>
        <layout name="two"><component name="A" center-x="100" center-y="100"/></layout>
        <layouts><item name="one"/><item name="two"/><item name="one"/></layouts></positionner>)";
};

TEST_F(PositionnerTest, LayoutsScaleWithTheParentAndKeepSizes)
{
    auto positionner = CreateLayouts(kLayouts);
    // Creating the action publishes the parent's size as constants, so x="PW/2" is 200 and
    // y="PH/4" is 50.
    EXPECT_EQ(shared.mNumericConstants["PW"], 400.0);
    // The parent's own relayout scales the children; layouts keep their sizes.
    parent.setSize(300, 100);
    const juce::Rectangle<int> scaled = Child("A").getBounds();
    // Layout "two" at index 1: centred on 100 before scaling, 85 / 400.
    positionner->UseLayout(1);
    // Centring A (30 x 40) on 100, 100 puts its corner at 85, 80, or 0.2125 and 0.4 of the 400 x
    // 200 parent. In 300 x 100 that gives 63.75 and 40, and the fraction is cut off.
    EXPECT_EQ(Child("A").getBounds(), scaled.withPosition(63, 40));
    positionner->UseLayout(2);
    EXPECT_EQ(Child("A").getBounds(), scaled.withPosition(150, 25));
    // x wins over center-x: 5 / 400 of 300 is 3.75, cut to 3. Without a y, B keeps the fraction it
    // had at creation: 20 / 200 of 100 is 10.
    EXPECT_EQ(Child("B").getPosition(), juce::Point<int>(3, 10));
    EXPECT_FALSE(Child("B").isVisible());
    EXPECT_TRUE(Child("A").isVisible());

    // The order has three entries, so 3 is the first index past its end. Neither call may disturb
    // the layout in place.
    for (int index : {3, -1})
    {
        positionner->UseLayout(index);
        EXPECT_EQ(Child("A").getBounds(), scaled.withPosition(150, 25));
    }
    // The slot exists on request.
    SignalInfo info;
    ASSERT_TRUE(positionner->GetSlot("UseLayout", info));
    // The any_cast names the exact function type of the slot and throws if that type ever changes.
    boost::any_cast<std::function<void(int)>>(info.object)(1);
    EXPECT_EQ(Child("A").getX(), 63);
    EXPECT_FALSE(positionner->GetSlot("UseLayouts", info));
}

TEST_F(PositionnerTest, ControlledLayoutsFollowTheParameter)
{
    const std::string xml = R"(<positionner parent="P" param="Mode">
        <layout name="one"><component name="A" x="0" y="0"/></layout>
        <layout name="two"><component name="A" x="200" y="100"/></layout>
        <layouts><item name="one"/><item name="two"/></layouts></positionner>)";
    generator.index = 1;
    auto positionner = CreateLayouts(xml);
    // The param attribute is what makes Create return the controlled kind.
    ASSERT_NE(dynamic_cast<PositionnerControlled*>(positionner.get()), nullptr);
    positionner->onAllGUILoaded();
    EXPECT_EQ(Child("A").getPosition(), juce::Point<int>(200, 100));
    // A parent resize lays out again, at the new scale.
    parent.setSize(200, 100);
    // The stored position is half the parent's width and height, so a 200 x 100 parent gives 100,
    // 50.
    EXPECT_EQ(Child("A").getPosition(), juce::Point<int>(100, 50));
    SignalInfo info;
    EXPECT_FALSE(positionner->GetSlot("UseLayout", info));

    // Three parameter values now face an order of two entries.
    generator.itemCount = 3;
    EXPECT_NE(ErrorOf([&] { CreateLayouts(xml); }).find("[Positionner] Pos : expected 3 layouts children"),
              std::string::npos);
    std::string continuous = xml;
    continuous.replace(continuous.find("Mode"), 4, "Cutoff");
    EXPECT_NE(ErrorOf([&] { CreateLayouts(continuous); }).find(" : associated parameter should be discrete"),
              std::string::npos);
}

TEST_F(PositionnerTest, FaultyLayoutsAreRefused)
{
    const std::string order = R"(<layouts><item name="one"/></layouts>)";
    struct Case
    {
        std::string xml;
        const char* message;
    };
    // The elements without a parent, or with parent Z or B, have no layouts either. The messages
    // expected for them therefore also fix that the parent is checked before the layouts.
    const Case cases[] = {
        {R"(<positionner parent="P"><layout name="one"/><layouts><item name="one"/><item name="two"/></layouts></positionner>)",
         "[Positionner] Pos - layout two not found"},
        {R"(<positionner parent="P"><layout name="one"/><layout name="one"/>)" + order + "</positionner>",
         "[Positionner] Pos - layout one already found"},
        {R"(<positionner parent="P"><layout name="one"><component name="A"/><component name="A"/></layout>)" +
             order + "</positionner>",
         "[Positionner] Pos - layout one - component A already found"},
        {R"(<positionner parent="P"><layout name="one"><component name="Z"/></layout>)" + order +
             "</positionner>",
         "Component Z not found for Positionner Pos"},
        {R"(<positionner parent="Z"/>)", "Pos: Component Z not found."},
        {R"(<positionner/>)", "Attribute (parent) required not defined"},
        {R"(<positionner parent="P"><layout name="one"/></positionner>)",
         "Node (layouts) required not defined"},
        {R"(<positionner parent="B"/>)", "has no size"},
    };
    // A zero width is enough to count as having no size; the height stays 40.
    Child("B").setSize(0, 40);
    for (const Case& c : cases)
    {
        const std::string error = ErrorOf([&] { CreateLayouts(c.xml); });
        EXPECT_NE(error.find(c.message), std::string::npos) << c.xml << " -> " << error;
    }
}

TEST_F(PositionnerTest, RelativePlacementsFollowTheReference)
{
    Child("R").setBounds(100, 100, 50, 20);
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> expected;
    };
    // R spans x 100 to 150 and y 100 to 120. Top with offset 0.25 gives y = 100 - 40 + 10 = 70.
    // The offset "abc" counts as 0, so left gives x = 100 - 30 = 70. Right with -0.5 gives x = 150
    // - 15 = 135.
    const Case cases[] = {
        {R"(direction="top")", {10, 60, 30, 40}},
        {R"(direction="top" offset="0.25")", {10, 70, 30, 40}},
        {R"(direction="bottom" adapt_size="true")", {100, 120, 50, 40}},
        {R"(direction="left" offset="abc")", {70, 20, 30, 40}},
        {R"(direction="right" adapt_size="1" offset="-0.5")", {135, 100, 30, 20}},
    };
    for (const Case& c : cases)
    {
        // Each placement leaves some of A's bounds as they were, so A must start afresh or the
        // previous case would show through.
        Child("A").setBounds(10, 20, 30, 40);
        auto relative = CreateRelative(std::string(R"(<relative-positionner comp="A" reference_comp="R" )") +
                                       c.attributes + "/>");
        relative->Reposition();
        EXPECT_EQ(Child("A").getBounds(), c.expected) << c.attributes;
    }

    // It follows the reference without being asked.
    Child("A").setBounds(10, 20, 30, 40);
    auto relative =
        CreateRelative(R"(<relative-positionner comp="A" reference_comp="R" direction="bottom"/>)");
    Child("R").setTopLeftPosition(200, 0);
    EXPECT_EQ(Child("A").getPosition(), juce::Point<int>(10, 20));
    // A hidden reference hides the placed component, which stays where it is.
    Child("R").setVisible(false);
    EXPECT_FALSE(Child("A").isVisible());
    EXPECT_EQ(Child("A").getPosition(), juce::Point<int>(10, 20));
}

TEST_F(PositionnerTest, ConditionsChooseThePlacementAndDeletionDisables)
{
    Child("R").setBounds(100, 100, 50, 20);
    Child("B").setVisible(false);
    auto relative = CreateRelative(R"(<relative-positionner comp="A">
        <condition reference_comp="R" if_comp="B" direction="right"/>
        <condition reference_comp="R" direction="left"/></relative-positionner>)");
    SignalInfo info;
    ASSERT_TRUE(relative->GetSlot("reposition", info));
    boost::any_cast<std::function<void()>>(info.object)();
    // B is hidden, so the first placement is passed over and the second puts A at 100 - 30.
    EXPECT_EQ(Child("A").getX(), 70);
    // Showing the condition component repositions through its notification.
    Child("B").setVisible(true);
    // Now the first placement holds, and A starts at R's right edge, 150.
    EXPECT_EQ(Child("A").getX(), 150);

    // Destroys B, which one placement uses as its condition. That switches off the whole action:
    // neither R's move nor a direct Reposition shifts A, and the action has also left R's
    // listeners.
    parent.RemoveChild("B", false).reset();
    Child("R").setTopLeftPosition(300, 100);
    relative->Reposition();
    EXPECT_EQ(Child("A").getX(), 150);
    EXPECT_TRUE(Child("R").GetListeners().empty());
}

TEST_F(PositionnerTest, FaultyPlacementsAreRefused)
{
    struct Case
    {
        const char* xml;
        const char* message;
    };
    // Direction words are case-sensitive, hence "Top". The element without a reference has a valid
    // direction, so that the reference is what gets refused.
    const Case cases[] = {
        {R"(<relative-positionner comp="A"><condition reference_comp="R" adapt_size="yes"/></relative-positionner>)",
         "adapt_size"},
        {R"(<relative-positionner comp="A" reference_comp="R" direction="Top"/>)",
         "Direction Top unknown for Positionner Pos"},
        {R"(<relative-positionner comp="A" direction="top"/>)",
         "reference_comp is mandatory for repositionner Pos"},
        {R"(<relative-positionner comp="A" reference_comp="Z"/>)",
         "Component Z not found for Positionner Pos"},
        {R"(<relative-positionner comp="Z" reference_comp="R"/>)",
         "Component Z not found for Positionner Pos"},
        {R"(<relative-positionner reference_comp="R"/>)", "Attribute (comp) required not defined"},
    };
    for (const Case& c : cases)
    {
        const std::string error = ErrorOf([&] { CreateRelative(c.xml); });
        EXPECT_NE(error.find(c.message), std::string::npos) << c.xml << " -> " << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
