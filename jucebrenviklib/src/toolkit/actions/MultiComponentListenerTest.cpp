/*
 * These tests check which positions MultiComponentListener sends as its components are shown,
 * hidden and deleted. The fixture puts visible children A, B and C under a parent, builds the
 * listener from XML and connects its signal to a recorder that writes each call as text. Tests
 * then change visibility and compare the text, for example "e_void_int(1)" when B is the first
 * visible.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SignalConnectorTestNode.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/MultiComponentListener.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcherTestShared.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Calls = std::vector<std::string>;
using DeclarativeUI::SmartComponent;
using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;
using DeclarativeUI::testing::TestNode;

// A parent P with the children A, B and C, all visible, and a listener over
// A, B and C whose signal is recorded.
class MultiComponentListenerTest : public ::testing::Test
{
protected:
    MultiComponentListenerTest()
    {
        for (const char* name : {"A", "B", "C"})
        {
            auto* child = new SmartComponent(name);
            // The children are made visible before a listener exists, so this set-up leaves no
            // calls in the record.
            parent.RegisterChild(child);
            child->setVisible(true);
            shared.mComponents[name] = child;
        }
        // "Other" is known as an action but not as a component, which the refusal test uses to
        // show that a title must name a component.
        shared.actions["Other"] = {&recorder, &recorder};
    }

    std::unique_ptr<MultiComponentListener> Create(const std::string& xml)
    {
        const Fragment fragment(xml);
        std::unique_ptr<MultiComponentListener> listener(
            MultiComponentListener::Create(fragment.Node("multicomponentlistener"), "L", shared));
        EXPECT_TRUE(
            DeclarativeUI::SignalConnector(*listener, recorder).Connect("sendfirstvisible", "e_void_int"));
        return listener;
    }
    SmartComponent& Child(const char* name) { return *shared.mComponents[name]; }

    // JUCE starts before the first component is built, and the call list is declared before the
    // recorder that writes to it.
    juce::ScopedJuceInitialiser_GUI juceInit;
    SmartComponent parent{"P"};
    Calls calls;
    TestNode recorder{calls};
    testing::ActionsShared shared;
    const std::string kAll = R"(<multicomponentlistener><smartcomponent title="A"/><smartcomponent title="B"/>
        <smartcomponent title="C"/></multicomponentlistener>)";
};

TEST_F(MultiComponentListenerTest, SignalsTheFirstVisibleOnEveryChange)
{
    auto listener = Create(kAll);
    // Hiding A makes B first, which gives 1. Hiding C changes nothing in front of it, yet 1 is
    // sent again. Showing A gives 0.
    Child("A").setVisible(false);
    Child("C").setVisible(false);
    Child("A").setVisible(true);
    EXPECT_EQ(calls, (Calls{"e_void_int(1)", "e_void_int(1)", "e_void_int(0)"}));

    // A hidden parent does not hide the children's own flags.
    calls.clear();
    // How many calls this makes is left open; what counts is that there is at least one and that
    // each still names A.
    parent.setVisible(false);
    EXPECT_FALSE(calls.empty());
    for (const std::string& call : calls)
        EXPECT_EQ(call, "e_void_int(0)");

    // C is hidden already: once B goes too there is nothing to tell.
    calls.clear();
    // Hiding A leaves B first and sends 1. Hiding B leaves none visible, so no second call
    // follows.
    Child("A").setVisible(false);
    Child("B").setVisible(false);
    EXPECT_EQ(calls, (Calls{"e_void_int(1)"}));
}

TEST_F(MultiComponentListenerTest, ADeletedComponentSilencesItForGood)
{
    auto listener = Create(kAll);
    // Taking B out of the parent and resetting the returned pointer destroys it. Only A is used
    // after this, as B's entry in the component table is not to be touched.
    parent.RemoveChild("B", false).reset();
    EXPECT_TRUE(listener->GetComponents().empty());
    Child("A").setVisible(false);
    Child("A").setVisible(true);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(Child("A").GetListeners().empty());
}

TEST_F(MultiComponentListenerTest, FaultyDescriptionsAreRefused)
{
    struct Case
    {
        const char* children;
        const char* message;
    };
    const Case cases[] = {
        {"<component title=\"A\"/>", "[MultiComponentListener] Unknown node component"},
        {"<smartcomponent title=\"Other\"/>", "The component Other has not been found."},
        {"<smartcomponent/>", "Attribute (title) required not defined"},
    };
    for (const Case& c : cases)
    {
        const std::string xml =
            std::string("<multicomponentlistener>") + c.children + "</multicomponentlistener>";
        const Fragment fragment(xml);
        // The delete frees the listener should a faulty description be accepted, so a failing row
        // doesn't leak.
        const std::string error = ErrorOf(
            [&]
            { delete MultiComponentListener::Create(fragment.Node("multicomponentlistener"), "L", shared); });
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Nothing stays registered after a refusal.
    EXPECT_TRUE(Child("A").GetListeners().empty());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
