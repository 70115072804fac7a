/*
 * Feeds small XML fragments to a UIBuilder and checks the actions it creates, the signal
 * connections it wires and the errors it throws. ActionsBuilder puts components straight into the
 * builder's shared tables and supplies probe actions through its product hook, so no real widget
 * tree is needed. Build returns the thrown text, empty on success, and the tests then fire signals
 * and look at component widths or at the list of recorded slot calls. ConnectionsOf reads the
 * wiring itself where firing would not tell who is connected. The last test goes through BuildUI
 * with view files on disk.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnectorXML.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/ClickAndDragSelector.h"
#include "jucebrenviklib/src/toolkit/actions/MouseDispatcher.h"
#include "jucebrenviklib/src/toolkit/actions/MultiComponentListener.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::ErrorOf;
using testing::Fragment;
using Calls = std::vector<std::string>;

// With a start position of 0, rfind can only match at the very beginning, so this is a prefix
// test. It lets a test pin the start of a message and leave open whatever follows it.
bool Begins(const std::string& text, const std::string& prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Sends on "Out" and takes "SetWidth" (int) like a component; counts the
// live instances and its late initialisations.
class ProbeAction : public ISmartComponentListener, public Signals, public Slots
{
public:
    ProbeAction(const std::string& title, Calls& calls) : ISmartComponentListener(title)
    {
        // The count is shared by the whole test program, so a test that checks it relies on
        // earlier builders having destroyed their probes.
        ++sLive;
        // The address of the member is registered, so a probe must stay where it was built for as
        // long as the registration is used.
        RegisterSignal<void(int)>("Out", e_void_int, &out);
        // The title is captured by value, as the parameter is gone when the slot runs, and the
        // call list by reference. A value of 40 sent to the probe "p" is recorded as "p(40)". The
        // slot records and sends nothing on, so a received value never leaves again through "Out".
        RegisterSlot<void(int)>(
            "SetWidth", e_void_int,
            std::function<void(int)>([&calls, title](int value)
                                     { calls.push_back(title + "(" + std::to_string(value) + ")"); }));
    }
    ~ProbeAction() override { --sLive; }
    void onAllGUILoaded() override { ++loaded; }

    boost::signals2::signal<void(int)> out;
    int32_t loaded = 0;
    inline static int32_t sLive = 0;
};

// Receives only, and on a slot no component has.
class ReceiverAction : public ISmartComponentListener, public Slots
{
public:
    // Takes no title, yet the tests address it as "r": it is found by the title attribute of its
    // element, not by anything passed to this constructor.
    ReceiverAction()
    {
        RegisterSlot<void()>("Other", e_void_void, std::function<void()>([] {}));
    }
};

// Builds components from the "name" of each child of "components", and
// through its product hook the actions "probe", "receiver", "listener" (no
// signals nor slots) and "nothing" (none made).
class ActionsBuilder : public UIBuilder
{
public:
    // Slot 0 is the main editor; any other number makes the builder behave as a processor slot's
    // editor. The first three arguments stay null, which the tutorial player test depends on.
    explicit ActionsBuilder(int32_t slot = 0) : UIBuilder(nullptr, nullptr, nullptr, slot) {}

    // Enters the component by name without attaching it to any parent or root. The vector owns it
    // and the table holds a bare pointer. The returned reference stays good when the vector grows,
    // since only the owning pointers move.
    SmartComponent& Add(const std::string& name)
    {
        components.push_back(std::make_unique<SmartComponent>(name));
        GetShared().mComponents[name] = components.back().get();
        return *components.back();
    }

    // The text of what building the actions element of xml threw; empty
    // when it built.
    std::string Build(const std::string& xml)
    {
        // The parsed document lives only until this call returns, so nothing built here may go on
        // using its nodes. A test can call Build several times on one builder, and what earlier
        // calls registered is still there.
        const Fragment fragment(xml);
        return ErrorOf([&] { BuildActionsNode(fragment.Node("actions")); });
    }

    ProbeAction& Probe(const std::string& title)
    {
        // An unknown title throws from at and an action of another type throws from the reference
        // cast, so a wrong lookup ends the test instead of giving a null to use.
        return dynamic_cast<ProbeAction&>(*GetShared().mActions.at(title));
    }

    // The hook gets the element untyped and must cast it back to XmlNode. The new object is handed
    // to the builder, which keeps it among its actions.
    ISmartComponentListener* CreateProductAction(const void* element, const std::string& title) override
    {
        const std::string_view name = NameOf(static_cast<const XmlNode*>(element));
        if (name == "probe")
            return new ProbeAction(title, calls);
        if (name == "receiver")
            return new ReceiverAction();
        if (name == "listener")
            return new ISmartComponentListener(title);
        // Null means that the tag is not known here; the builder then reports "Node not existing",
        // just as for a tag nobody has heard of.
        return nullptr;
    }

    // The probes write here through a reference. The base class holds the actions and is destroyed
    // after this list, so a probe's destructor must not record a call.
    Calls calls;
    // Go before the actions, as the tree goes before its builder.
    std::vector<std::unique_ptr<SmartComponent>> components;

protected:
    // Replaces the real widget building by a flat list: each child's "name" becomes one component,
    // whatever its tag, and parent and depth are ignored. Only BuildUI needs it, as the other
    // tests call Add themselves.
    bool BuildComponentsNode(const XmlNode* element, SmartComponent*, int32_t) override
    {
        for (const XmlNode* child = element->first_node(); child != nullptr; child = child->next_sibling())
            Add(XMLUtils::GetAttributeString("name", child, nullptr));
        return true;
    }
};

// "source.signal->target.slot" for every connection made from the named
// objects.
std::set<std::string> ConnectionsOf(ActionsBuilder& builder, const std::vector<std::string>& names)
{
    std::map<const void*, std::string> byAddress;
    for (const std::string& name : names)
    {
        // An object's signals and slots are separate base parts with addresses of their own, so
        // both are entered under the one name: a connection's source is looked up by the first and
        // its target by the second.
        byAddress[builder.GetShared().GetSignals(name)] = name;
        byAddress[builder.GetShared().GetSlots(name)] = name;
    }
    std::set<std::string> result;
    for (const std::string& name : names)
    {
        // Every listed name must be able to send, because the result of GetSignals is used
        // unchecked. A target that was not listed gets an empty name and shows as
        // "a.WidthChanged->.SetWidth", so a stray connection still makes the comparison fail.
        for (const auto& [key, connection] : builder.GetShared().GetSignals(name)->mConnections)
            result.insert(byAddress[key.source] + "." + key.signalName + "->" + byAddress[key.target] + "." +
                          key.slotName);
    }
    return result;
}

class UIBuilderActionsTest : public ::testing::Test
{
protected:
    // Components need JUCE's GUI set up. As a fixture member it exists before the test body starts
    // and outlives the builders declared there.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

// Covers the four directions a connection can take: component to action, action to component,
// component to component, and an action to itself.
TEST_F(UIBuilderActionsTest, ConnectionsBetweenComponentsAndActionsAreMadeAndUndone)
{
    ActionsBuilder builder;
    SmartComponent& a = builder.Add("a");
    SmartComponent& b = builder.Add("b");
    SmartComponent& c = builder.Add("c");
    ASSERT_EQ(builder.Build(R"x(<actions>
        <probe title="p"/>
        <connect src="a" signal="WidthChanged" dest="p" slot="SetWidth"/>
        <connect src="p" signal="Out" dest="b" slot="SetWidth"/>
        <connect src="a" signal="WidthChanged" dest="c" slot="SetWidth(5)"/>
        <connect src="p" signal="Out" dest="p" slot="SetWidth"/>
    </actions>)x"),
              "");
    ProbeAction& p = builder.Probe("p");

    a.SetWidth(40);
    // The width 40 reaches "p" through the first connection. The component "c" hears the same
    // signal but takes the 5 written in "SetWidth(5)" instead of the value sent.
    EXPECT_EQ(builder.calls, (Calls{"p(40)"}));
    EXPECT_EQ(c.getWidth(), 5);
    // One emission has two receivers: "b" takes the width 25 and "p", connected to itself, records
    // "p(25)".
    p.out(25);
    EXPECT_EQ(b.getWidth(), 25);
    EXPECT_EQ(builder.calls, (Calls{"p(40)", "p(25)"}));

    // Undone by the same names.
    EXPECT_TRUE(SignalConnector(a, p).Disconnect("WidthChanged", "SetWidth"));
    EXPECT_TRUE(SignalConnector(p, b).Disconnect("Out", "SetWidth"));
    // With a to p undone, 41 leaves no record. With p to b undone, "b" stays at 25, while the
    // connection of "p" to itself was not touched and still records 26.
    a.SetWidth(41);
    p.out(26);
    EXPECT_EQ(b.getWidth(), 25);
    EXPECT_EQ(builder.calls, (Calls{"p(40)", "p(25)", "p(26)"}));
    // Times are kept by tag, so the four connect elements share one entry.
    EXPECT_EQ(builder.Times().Actions().count("connect"), 1u);
}

// Titles are shared between components and actions: a new action may take neither a component's
// name nor that of an earlier action, even one of another kind.
TEST_F(UIBuilderActionsTest, AnActionIsRegisteredOnceUnderItsTitle)
{
    ActionsBuilder builder;
    builder.Add("a");
    ASSERT_EQ(builder.Build(R"x(<actions><probe title="p"/><listener title="l"/></actions>)x"), "");

    const std::pair<const char*, const char*> refused[] = {
        {R"x(<probe title="a"/>)x", "Name already used for component a."},
        {R"x(<probe title="p"/>)x", "ComponentListener p already found."},
        {R"x(<listener title="p"/>)x", "ComponentListener p already found."},
        {R"x(<frobnicate title="t"/>)x", "Actions - Node not existing frobnicate title = t"},
        {R"x(<nothing title="t"/>)x", "Actions - Node not existing nothing title = t"},
        // The title is required before the name is looked up.
        {R"x(<frobnicate/>)x", "Attribute (title) required not defined"},
        // Driven components are looked up first.
        {R"x(<animation title="t"/>)x", "Attribute (component) required not defined"},
        {R"x(<knob-mover title="t" component="zz"/>)x", "Widget (zz) not found on node knob-mover"},
    };
    // Each row is built by the same builder, after "p" and "l" exist, so a row that left something
    // behind would show in the counts below.
    for (const auto& [element, message] : refused)
    {
        const std::string error = builder.Build(std::string("<actions>") + element + "</actions>");
        EXPECT_TRUE(Begins(error, message)) << element << ": " << error;
    }
    // The refused actions are gone; the first ones stay.
    EXPECT_EQ(ProbeAction::sLive, 1);
    // The two are "p" and "l" from the first build. Since a listener also asked for the title "p",
    // the cast below shows that the probe still holds it.
    EXPECT_EQ(builder.GetShared().mActions.size(), 2u);
    EXPECT_NE(dynamic_cast<ProbeAction*>(builder.GetShared().mActions.at("p").get()), nullptr);
}

// The tutorial player needs the builder's preset manager; without one it is
// logged and left out, and the view still builds.
TEST_F(UIBuilderActionsTest, ActionsThatCannotBeMadeAreLoggedAndSkipped)
{
    ActionsBuilder builder;
    builder.Add("a");
    // Recording makes the builder collect the tags it meets in mUsedComponents, which is compared
    // at the end.
    builder.GetShared().mRecord = true;
    // Must exist before the build, as it can only catch the warnings logged during its lifetime.
    Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    EXPECT_EQ(builder.Build(R"x(<actions>
        <tuto_action title="d"/>
        <actions><tuto_action title="t"/></actions>
        <accessibilitylayer title="al"/>
    </actions>)x"),
              "");
    EXPECT_TRUE(builder.GetShared().mActions.empty());
    EXPECT_EQ(log.Matching("the tutorial player d is not built").size(), 1u);
    EXPECT_EQ(log.Matching("the tutorial player t is not built").size(), 1u);
    // Nested groups are built; a layer is neither registered nor timed.
    std::set<std::string> timed;
    // Only the tags are compared, since the durations differ from run to run. Both tutorial
    // players fall under one tag, and the nested actions element gets no entry of its own.
    for (const auto& [name, microseconds] : builder.Times().Actions())
        timed.insert(name);
    EXPECT_EQ(timed, (std::set<std::string>{"tuto_action"}));
    EXPECT_EQ(builder.GetShared().mUsedComponents,
              (std::set<std::string>{"accessibilitylayer", "tuto_action"}));
}

// Action classes that exist are made from their element and registered.
TEST_F(UIBuilderActionsTest, BuiltActionClassesAreMadeFromTheirElements)
{
    ActionsBuilder builder;
    builder.Add("a");
    builder.Add("b");
    EXPECT_EQ(builder.Build(R"x(<actions>
        <multicomponentlistener title="m"><smartcomponent title="a"/><smartcomponent title="b"/></multicomponentlistener>
        <mouse_dispatcher title="md" mask-name="a"><smartcomponent title="b" event_type="right_click"/></mouse_dispatcher>
        <click_and_drag_selector title="cd" parent-name="a"/>
    </actions>)x"),
              "");
    ASSERT_EQ(builder.GetShared().mActions.count("m"), 1u);
    EXPECT_NE(
        dynamic_cast<JuceBrenvikLib::MultiComponentListener*>(builder.GetShared().mActions.at("m").get()),
        nullptr);
    const auto* mouse =
        dynamic_cast<JuceBrenvikLib::MouseDispatcher*>(builder.GetShared().mActions.at("md").get());
    ASSERT_NE(mouse, nullptr);
    // The one target is "b", from the child element; the component given as mask-name does not
    // count as a target.
    EXPECT_EQ(mouse->GetTargets().size(), 1u);
    EXPECT_NE(
        dynamic_cast<JuceBrenvikLib::ClickAndDragSelector*>(builder.GetShared().mActions.at("cd").get()),
        nullptr);
}

// Walks through the ways a connection can be refused and pins the wording, which has to tell the
// view's writer which end is wrong.
TEST_F(UIBuilderActionsTest, ARefusedConnectionNamesItsEnds)
{
    ActionsBuilder builder;
    builder.Add("a");
    ASSERT_EQ(builder.Build(R"x(<actions>
        <probe title="p"/><listener title="l"/><receiver title="r"/>
    </actions>)x"),
              "");

    // Half a pair, such as src without signal, is refused for the missing half. A row with neither
    // passes that check and fails only when connecting, so its message shows an empty signal and
    // an empty source. For multi_connect the messages carry its tag in brackets.
    const std::pair<const char*, const char*> refused[] = {
        {R"x(<connect signal="Out" dest="a" slot="SetWidth"/>)x",
         "connect: can't have attribute signal without attribute src."},
        {R"x(<connect src="p" dest="a" slot="SetWidth"/>)x",
         "connect: can't have attribute src without attribute signal."},
        {R"x(<connect src="zz" signal="Out" dest="a" slot="SetWidth"/>)x",
         "'zz' not found in components and actions."},
        {R"x(<connect src="l" signal="Out" dest="a" slot="SetWidth"/>)x", "Action 'l' can't send signals."},
        {R"x(<connect src="r" signal="Out" dest="a" slot="SetWidth"/>)x", "Action 'r' can't send signals."},
        {R"x(<connect src="p" signal="Out" dest="l" slot="SetWidth"/>)x",
         "Action 'l' can't receive signals."},
        {R"x(<connect src="p" signal="Out" dest="zz" slot="SetWidth"/>)x",
         "'zz' not found in components and actions."},
        {R"x(<connect src="p" signal="Out" dest="a" slot="Nope"/>)x",
         "Cannot connect signal Out from component  (p) to slot Nope for component (a)"},
        {R"x(<connect dest="a" slot="SetWidth"/>)x",
         "Cannot connect signal  from component  () to slot SetWidth for component (a)"},
        {R"x(<connect src="p" signal="Out" dest="a"/>)x", "Attribute (slot) required not defined"},
        {R"x(<connect src="p" signal="Out" slot="SetWidth"/>)x", "Attribute (dest) required not defined"},
        {R"x(<multi_connect slot="SetWidth"><src name="p"/><dest name="a"/></multi_connect>)x",
         "Attribute (signal) required not defined"},
        {R"x(<multi_connect signal="Out" slot="SetWidth"><src name="p"/><target name="a"/></multi_connect>)x",
         "[multi_connect] Unknown node target, or missing name attribute"},
        {R"x(<multi_connect signal="Out" slot="SetWidth"><src name="p"/><dest/></multi_connect>)x",
         "[multi_connect] Unknown node dest, or missing name attribute"},
        {R"x(<multi_connect signal="Out" slot="SetWidth"><src name="p"/></multi_connect>)x",
         "[multi_connect] Missing sources or destinations"},
        {R"x(<multi_connect signal="Out" slot="SetWidth"><src name="l"/><dest name="a"/></multi_connect>)x",
         "[multi_connect] Connector src (l) not found on component or listener"},
        {R"x(<multi_connect signal="Out" slot="Nope"><src name="p"/><dest name="a"/></multi_connect>)x",
         "[multi_connect] Cannot connect signal Out from component  (p) to slot Nope for component (a)"},
        {R"x(<signal_dispatcher title="d1" slot_transfered="SignalAllVoid"><target title="l" slot="Other"/>
            </signal_dispatcher>)x",
         R"(The SignalDispatcher target component "l" has no slots.)"},
        {R"x(<signal_dispatcher title="d2" slot_transfered="SignalAllVoid"><target title="zz" slot="Other"/>
            </signal_dispatcher>)x",
         R"(The SignalDispatcher target component "zz" has not been found.)"},
    };
    // All rows share one builder. The dispatchers are titled d1, d2 and later d3, so none of them
    // can be refused for a title that is already taken.
    for (const auto& [element, message] : refused)
    {
        const std::string error = builder.Build(std::string("<actions>") + element + "</actions>");
        EXPECT_TRUE(Begins(error, message)) << element << ": " << error;
    }
    // An action that only receives is a dispatcher's target like a component.
    EXPECT_EQ(builder.Build(R"x(<actions><signal_dispatcher title="d3" slot_transfered="SignalAllVoid">
        <target title="r" slot="Other"/><target title="a" slot="SetWidth(1)"/></signal_dispatcher></actions>)x"),
              "");
}

TEST_F(UIBuilderActionsTest, TheEndsOfAConverterAreReadInPairs)
{
    ActionsBuilder builder;
    builder.Add("a");
    SShared& shared = builder.GetShared();
    // Returns the slots that the node's dest and slot attributes lead to and puts the text of any
    // exception in error. After a throw the pointer is still null, so null with an empty error
    // means that the node names no slot at all.
    const auto slotOf = [&](const char* xml, std::string& error)
    {
        const Fragment fragment(xml);
        std::string slot;
        std::string destination;
        Slots* found = nullptr;
        error = ErrorOf(
            [&] {
                found = XMLUtils::GetSlotFromNode(shared, fragment.document.first_node(), slot, destination);
            });
        return found;
    };
    std::string error;
    // Neither attribute is given: the pair is optional, so this is no error. One without the other
    // is, as the last two cases show.
    EXPECT_EQ(slotOf(R"x(<conv/>)x", error), nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(slotOf(R"x(<conv dest="a" slot="SetWidth"/>)x", error), shared.mComponents.at("a"));
    slotOf(R"x(<conv dest="a"/>)x", error);
    EXPECT_TRUE(Begins(error, "conv: can't have attribute dest without attribute slot.")) << error;
    slotOf(R"x(<conv slot="SetWidth"/>)x", error);
    EXPECT_TRUE(Begins(error, "conv: can't have attribute slot without attribute dest.")) << error;
}

// Shows how components and actions differ under a broadcast: a matching action without the slot is
// passed over, while a matching component without it makes the build fail.
TEST_F(UIBuilderActionsTest, ABroadcastReachesEveryMatchingName)
{
    // Three of the four component names contain "knob". So do three action titles, but only
    // "pknob" has a "SetWidth" slot: "rknob" takes "Other" alone and "lknob" has no slots.
    const auto setUp = [](ActionsBuilder& builder)
    {
        for (const char* name : {"knobA", "bigknob", "knob", "fader"})
            builder.Add(name);
        return builder.Build(R"x(<actions>
            <probe title="s"/><probe title="pknob"/><receiver title="rknob"/><listener title="lknob"/>
        </actions>)x");
    };
    const auto widths = [](ActionsBuilder& builder)
    {
        std::map<std::string, int> result;
        for (const auto& component : builder.components)
            result[component->getName().toStdString()] = component->getWidth();
        return result;
    };

    // The destination anywhere in the name; actions only with that slot.
    ActionsBuilder named;
    ASSERT_EQ(setUp(named), "");
    ASSERT_EQ(named.Build(R"x(<actions>
        <connect src="s" signal="Out" dest="knob" slot="SetWidth" subname="true"/>
    </actions>)x"),
              "");
    // Thirty reaches knobA, bigknob and knob but not fader, which keeps its width of 0. Among the
    // actions only "pknob" records it.
    named.Probe("s").out(30);
    EXPECT_EQ(widths(named),
              (std::map<std::string, int>{{"bigknob", 30}, {"fader", 0}, {"knob", 30}, {"knobA", 30}}));
    EXPECT_EQ(named.calls, (Calls{"pknob(30)"}));

    // "*" reaches everything, the source itself included; so does an empty
    // name with "subname".
    for (const char* destination : {R"x(dest="*")x", R"x(dest="" subname="1")x"})
    {
        // A new builder for each spelling, so that connections made by the first cannot pass for
        // those of the second.
        ActionsBuilder all;
        ASSERT_EQ(setUp(all), "");
        ASSERT_EQ(all.Build(std::string(R"x(<actions><connect src="s" signal="Out" slot="SetWidth" )x") +
                            destination + "/></actions>"),
                  "");
        all.Probe("s").out(7);
        EXPECT_EQ(widths(all),
                  (std::map<std::string, int>{{"bigknob", 7}, {"fader", 7}, {"knob", 7}, {"knobA", 7}}))
            << destination;
        // Compared as a set, because the order in which the actions are reached does not matter
        // here.
        const std::set<std::string> called(all.calls.begin(), all.calls.end());
        EXPECT_EQ(called, (std::set<std::string>{"pknob(7)", "s(7)"})) << destination;
    }

    // Every matching component must take the slot.
    ActionsBuilder refusing;
    ASSERT_EQ(setUp(refusing), "");
    const std::string error =
        refusing.Build(R"x(<actions><connect src="s" signal="Out" dest="*" slot="Other"/></actions>)x");
    // The prefix stops at the opening bracket, so the test does not depend on which component is
    // tried first.
    EXPECT_TRUE(Begins(error, "Cannot connect signal Out from component  (s) to slot Other for component ("))
        << error;
}

// Two sources and two destinations give four pairs; self_connection="false" drops a to a, which
// leaves three.
TEST_F(UIBuilderActionsTest, MultiConnectJoinsEverySourceToEveryDestination)
{
    ActionsBuilder builder;
    for (const char* name : {"a", "b", "c"})
        builder.Add(name);
    ASSERT_EQ(builder.Build(R"x(<actions>
        <multi_connect signal="WidthChanged" slot="SetWidth" self_connection="false">
            <src name="a"/><src name="b"/><dest name="a"/><dest name="c"/>
        </multi_connect>
    </actions>)x"),
              "");
    EXPECT_EQ(ConnectionsOf(builder, {"a", "b", "c"}),
              (std::set<std::string>{"a.WidthChanged->c.SetWidth", "b.WidthChanged->a.SetWidth",
                                     "b.WidthChanged->c.SetWidth"}));
}

// Builds the same actions for slot 1 and for the main editor and compares the connections made.
TEST_F(UIBuilderActionsTest, ASlotViewSkipsConnectionsFromMainEditorOnlyComponents)
{
    const char* actions = R"x(<actions>
        <connect src="Tutorial" signal="WidthChanged" dest="b" slot="SetWidth"/>
        <multi_connect signal="WidthChanged" slot="SetWidth">
            <src name="ProjectSavePopup"/><src name="a"/><dest name="b"/>
        </multi_connect>
    </actions>)x";

    ActionsBuilder slot(1);
    for (const char* name : {"a", "b"})
        slot.Add(name);
    // Tutorial and ProjectSavePopup were not added here. An unknown source is normally an error,
    // so an empty result shows that both elements were left out before their names were looked up.
    ASSERT_EQ(slot.Build(actions), "");
    // The multi_connect goes as a whole: "a" exists and is a source too, yet a to b is not made
    // either.
    EXPECT_TRUE(ConnectionsOf(slot, {"a", "b"}).empty());
    // The skipped connect is still timed.
    EXPECT_EQ(slot.Times().Actions().count("connect"), 1u);

    // The main editor connects them.
    ActionsBuilder main;
    for (const char* name : {"a", "b", "Tutorial", "ProjectSavePopup"})
        main.Add(name);
    ASSERT_EQ(main.Build(actions), "");
    EXPECT_EQ(
        ConnectionsOf(main, {"a", "b", "Tutorial", "ProjectSavePopup"}),
        (std::set<std::string>{"Tutorial.WidthChanged->b.SetWidth",
                               "ProjectSavePopup.WidthChanged->b.SetWidth", "a.WidthChanged->b.SetWidth"}));
}

// Runs whole view files through BuildUI to check the order: components first, then the actions
// that refer to them, then the call that tells each action that the GUI is loaded.
TEST_F(UIBuilderActionsTest, TheBuildCreatesWiresAndStartsItsActions)
{
    testing::ViewFolder folder;
    const std::string view = folder.Write("view.xml", R"x(<rootnode>
        <components><c name="a"/><c name="b"/></components>
        <actions>
            <probe title="p"/>
            <connect src="p" signal="Out" dest="b" slot="SetWidth"/>
            <sliding_tabbed_group title="tabs"/>
        </actions>
    </rootnode>)x");

    // A slot other than 0 together with the instrument name passed to BuildUI is what turns the
    // sliding group into a plain one.
    ActionsBuilder builder(1);
    ASSERT_TRUE(builder.BuildUI(view, "Keldra V")) << builder.GetLastError();
    ProbeAction& p = builder.Probe("p");
    EXPECT_EQ(p.loaded, 1);
    p.out(12);
    // Index 1 is "b", the second child of the components element.
    EXPECT_EQ(builder.components[1]->getWidth(), 12);
    // This instrument's slot view builds sliding groups as plain ones.
    EXPECT_EQ(builder.Times().Actions().count("tabbed_group"), 1u);
    EXPECT_EQ(builder.Times().Actions().count("sliding_tabbed_group"), 0u);

    // A failing action ends the build; what was made before it stays.
    const std::string failing = folder.Write("failing.xml", R"x(<rootnode>
        <components/>
        <actions><probe title="q"/><frobnicate title="x"/></actions>
    </rootnode>)x");
    ActionsBuilder failed;
    EXPECT_FALSE(failed.BuildUI(failing));
    // The file's path stands between the prefix and the cause, so the two parts of the message are
    // checked separately.
    EXPECT_TRUE(Begins(failed.GetLastError(), "[XML] Error on parse file ")) << failed.GetLastError();
    EXPECT_NE(failed.GetLastError().find(" : Actions - Node not existing frobnicate title = x"),
              std::string::npos)
        << failed.GetLastError();
    // The probe was made before the failing element and can still be looked up, but it was never
    // told that the GUI had loaded.
    EXPECT_EQ(failed.Probe("q").loaded, 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
