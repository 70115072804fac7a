/*
 * Feeds small XML fragments to the manager and checks the layers, shortcuts, named actions and
 * focus moves that result. Most tests go through Build, which loads and then builds and returns
 * the error text, and through Walk, which follows the layers' idea of the focus by calling
 * focusGained directly, so no window is needed. Tests about real keyboard focus or visibility put
 * a component on the desktop and skip themselves without an X display. The last fixture builds an
 * entire view from a file and sends key presses to the focused widget.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/AccessibilityLayersManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "basictools/testing/LogCapture.h"
#include "basictools/xml/XMLUtils.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/ViewComp.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/EditableButton.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/SimpleFilledComponent.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::SmartComponent;
using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;

// Widgets registered by name in a build context, and a manager fed with
// the top-level "accessibilitylayer" elements of a fragment as the actions
// parser hands them over.
class AccessibilityLayersTest : public ::testing::Test
{
protected:
    // The widgets are registered before any loading, because the manager looks them up in
    // shared.mComponents while it reads the XML.
    AccessibilityLayersTest()
    {
        for (const char* name : {"a", "b", "c", "m", "p", "x", "y", "z", "k1", "k2"})
            Add(name);
        shared.mRootComponent = &root;
    }

    // widgets owns the component and shared.mComponents holds a raw pointer to it. Erasing a name
    // from widgets therefore leaves the table entry behind; tests that do so have finished
    // building by then.
    SmartComponent& Add(const std::string& name)
    {
        widgets[name] = std::make_unique<SmartComponent>(name);
        shared.mComponents[name] = widgets[name].get();
        return *widgets[name];
    }
    // Throws for a name that was not added, so a typing error in a test fails instead of
    // dereferencing null.
    SmartComponent* W(const std::string& name) { return widgets.at(name).get(); }

    void Load(const std::string& xml)
    {
        // The wrapping element gives the fragment a single XML root. Its children are passed with
        // an empty parent and index 0, which marks them as top-level declarations.
        const Fragment fragment("<actions>" + xml + "</actions>");
        for (const XmlNode* node = fragment.Node("actions")->first_node(); node != nullptr;
             node = node->next_sibling())
            manager->LoadAttributes(node, XMLUtils::GetAttributeString("title", node, nullptr), shared, {},
                                    0);
    }
    // The error text of loading and building; empty when both went through.
    std::string Build(const std::string& xml)
    {
        // Loading and building share one guarded call: when Load throws, BuildLayers does not run,
        // and the text returned is that of the first error.
        return ErrorOf(
            [&]
            {
                Load(xml);
                manager->BuildLayers(shared);
            });
    }

    // Tab (Shift+Tab) from widget through its layer's walk; the widget found
    // gains the focus as far as the layers know.
    std::string Step(const std::string& from, bool forward)
    {
        // The widget has to belong to a built layer, since its layer pointer is used unchecked.
        SmartComponent* next = W(from)->GetAccessibilityLayer()->GetNextFocusableItem(forward);
        if (next == nullptr)
            return "none";
        // Without a window no real focus moves, so the event is delivered by hand; the layers
        // update their current positions from it, and the next step relies on those.
        next->focusGained(juce::Component::focusChangedByTabKey);
        return next->getName().toStdString();
    }
    std::vector<std::string> Walk(const std::string& from, bool forward, int steps)
    {
        // Sets the starting position in the layers before the first step.
        W(from)->focusGained(juce::Component::focusChangedDirectly);
        std::vector<std::string> seen;
        std::string at = from;
        // Each step starts from the widget the previous one reached. "none" names no widget, so it
        // can only be the result of the last step; one more would throw in W.
        for (int i = 0; i < steps; ++i)
            seen.push_back(at = Step(at, forward));
        return seen;
    }
    // Lists the layer's own widgets in order, without those of its sub-layers.
    std::vector<std::string> Names(const AccessibilityLayer& layer) const
    {
        std::vector<std::string> names;
        for (const SmartComponent* child : layer.GetChildren())
            names.push_back(child->getName().toStdString());
        return names;
    }

    // Declared first, so destroyed last: the components below need JUCE to be initialised for as
    // long as they live.
    juce::ScopedJuceInitialiser_GUI juceInit;
    SmartComponent root{"Root"};
    std::map<std::string, std::unique_ptr<SmartComponent>> widgets;
    DeclarativeUI::SShared shared;
    // Declared last, so destroyed first, while the widgets its layers refer to and the shared
    // tables still exist.
    std::unique_ptr<AccessibilityLayersManager> manager = std::make_unique<AccessibilityLayersManager>();
};

// Root: m, then the sub-layers Pre (p) and L; L holds a, b, c and the
// sub-layers S0 (x, y) and S1 (z). Layers are declared at the top with their
// widgets and named again inside their parent.
constexpr const char* kAccessibilityLayersTree = R"(
    <accessibilitylayer title="Main Layer">
      <smartcomponent title="m"/>
      <accessibilitylayer title="Pre"/>
      <accessibilitylayer title="L">
        <accessibilitylayer title="S0"/>
        <accessibilitylayer title="S1"/>
      </accessibilitylayer>
    </accessibilitylayer>
    <accessibilitylayer title="Pre"><smartcomponent title="p"/></accessibilitylayer>
    <accessibilitylayer title="L">
      <smartcomponent title="a"/><smartcomponent title="b"/><smartcomponent title="c"/>
    </accessibilitylayer>
    <accessibilitylayer title="S1"><smartcomponent title="z"/></accessibilitylayer>
    <accessibilitylayer title="S0"><smartcomponent title="x"/><smartcomponent title="y"/></accessibilitylayer>)";

// Checks the built tree first, then the walk. The three walks share the layers' state, so their
// order matters: the second relies on the sub-layer index that the first leaves behind.
TEST_F(AccessibilityLayersTest, TabWalksWidgetsAndNestedLayersInDeclarationOrderAndWraps)
{
    ASSERT_EQ(Build(kAccessibilityLayersTree), "");
    AccessibilityLayer* main = manager->GetRootLayer();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->GetSubLayers().size(), 2u);
    EXPECT_EQ(main->GetSubLayers()[1]->GetName(), "L");
    // S0 comes first although its top-level declaration follows that of S1: the order comes from
    // the nested mentions inside L.
    EXPECT_EQ(Names(*main->GetSubLayers()[1]->GetSubLayers()[0]), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(W("a")->GetAccessibilityLayer(), main->GetSubLayers()[1]);
    // No test code asks for keyboard focus here; joining a layer switches it on.
    EXPECT_TRUE(W("a")->getWantsKeyboardFocus());

    // From the root's last widget, with its sub-layer index still 0, Tab
    // enters the second sub-layer; L's widgets come between its sub-layers.
    EXPECT_EQ(Walk("m", true, 7), (std::vector<std::string>{"a", "x", "y", "b", "c", "z", "m"}));
    // Back from the root's first widget once its sub-layer index is 1.
    EXPECT_EQ(Walk("m", false, 1), (std::vector<std::string>{"p"}));
    // Backward inside L the walk passes b and a directly, with no stop in S0 or S1.
    EXPECT_EQ(Walk("c", false, 2), (std::vector<std::string>{"b", "a"}));
}

// Covers the merge of two declarations of one name in both respects: the place comes from the
// nested mention, the widgets and a later keep-focus from the top-level one.
TEST_F(AccessibilityLayersTest, DeclarationsMergeAndOnlyTheRootAndNestedLayersAreBuilt)
{
    // "Lone" is declared only at the top: no layer. "Orphan" nests in it:
    // built, but linked to nothing. Nested order is the declaration's, not
    // the names'.
    ASSERT_EQ(Build(R"(
        <accessibilitylayer title="Main Layer" keep-focus="1">
          <accessibilitylayer title="Z"/><accessibilitylayer title="A"/>
        </accessibilitylayer>
        <accessibilitylayer title="A"><smartcomponent title="a"/></accessibilitylayer>
        <accessibilitylayer title="Z" keep-focus="true"><smartcomponent title="z"/></accessibilitylayer>
        <accessibilitylayer title="Lone"><smartcomponent title="m"/>
          <accessibilitylayer title="Orphan"><smartcomponent title="p"/></accessibilitylayer>
        </accessibilitylayer>)"),
              "");
    AccessibilityLayer* main = manager->GetRootLayer();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->GetKeepFocus());
    ASSERT_EQ(main->GetSubLayers().size(), 2u);
    EXPECT_EQ(main->GetSubLayers()[0]->GetName(), "Z");
    // The nested mention of Z has no keep-focus and the later top-level one has it; the merge
    // combines the two with a logical or.
    EXPECT_TRUE(main->GetSubLayers()[0]->GetKeepFocus());
    // A sorts before Z by name but was declared second, so its index is 1 and it comes second.
    EXPECT_EQ(main->GetSubLayers()[1]->GetIndex(), 1);
    EXPECT_EQ(Names(*main->GetSubLayers()[1]), (std::vector<std::string>{"a"}));
    EXPECT_EQ(manager->FindLayer("Lone"), nullptr);
    // Since Lone is not built, its widget m is attached to no layer.
    EXPECT_EQ(W("m")->GetAccessibilityLayer(), nullptr);
    ASSERT_NE(manager->FindLayer("Orphan"), nullptr);
    // The parent name is recorded, but FindLayer returns null for Lone, so the link is not made.
    // Orphan does not become the root either, as its parent name is not empty.
    EXPECT_EQ(manager->FindLayer("Orphan")->GetParent(), nullptr);
    EXPECT_EQ(manager->GetDescriptions().at("Orphan").parentName, "Lone");

    // A root without widgets gives the first or last widget as deep as needed.
    EXPECT_EQ(manager->GetBoundaryComponent(main, true), W("z"));
    // Going backward, the root has no widgets, its last sub-layer is A, and A's last widget is a.
    EXPECT_EQ(manager->GetBoundaryComponent(main, false), W("a"));
    EXPECT_EQ(manager->GetFirstOrLastComponent(true), W("z"));
}

TEST_F(AccessibilityLayersTest, BuiltLayersAreListedAmongTheNamedActionsAndLeaveThem)
{
    // An action already named like a layer keeps its entry.
    auto owned = std::make_unique<DeclarativeUI::ISmartComponentListener>("S1");
    // Ownership moves into the table on the next line; the raw pointer is kept to check later that
    // the entry is still the same object.
    DeclarativeUI::ISmartComponentListener* action = owned.get();
    shared.mActions.emplace("S1", std::move(owned));
    // Created before Build, so that it catches the message logged while the layers are entered.
    Brenvik::testing::LogCapture log({"common"}, kLogError);
    ASSERT_EQ(Build(kAccessibilityLayersTree), "");
    EXPECT_EQ(log.Matching("The layer S1 keeps the action of its name").size(), 1u);
    // The four layers whose names were free are listed; S1 is checked apart, because its entry is
    // the earlier action.
    for (const char* name : {"Main Layer", "Pre", "L", "S0"})
    {
        ASSERT_EQ(shared.mActions.count(name), 1u) << name;
        EXPECT_EQ(shared.mActions.at(name).get(), manager->FindLayer(name)) << name;
    }
    EXPECT_EQ(shared.mActions.at("S1").get(), action);

    manager->LeaveActionTable(shared);
    // The layer S1 exists, but the entry of that name points at the other action, so
    // LeaveActionTable passes over it and one entry is left.
    ASSERT_EQ(shared.mActions.size(), 1u);
    EXPECT_EQ(shared.mActions.at("S1").get(), action);
}

// Goes through the real builder instead of the fixture, to check that a layer listed as a named
// action is deleted exactly once.
TEST(AccessibilityBuiltViewTest, ABuiltViewsLayersAreNamedActionsWhileItsBuilderLives)
{
    juce::ScopedJuceInitialiser_GUI juceInit;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::ViewComp view{"View Component"};
    view.setBounds(0, 0, 100, 40);
    // Held by pointer so the test can destroy the builder before the view it was given.
    auto builder = std::make_unique<DeclarativeUI::UIBuilder>(nullptr, nullptr, &view, 0);
    builder->BuildUI(folder.Write("main.xml", R"(<rootnode syntax_version="2"><predefined-styles/>
        <components><component title="First" x="0" y="0" w="20" h="20"/></components>
        <actions>
          <accessibilitylayer title="Main Layer"><smartcomponent title="First"/></accessibilitylayer>
        </actions></rootnode>)"));
    ASSERT_EQ(builder->GetLastError(), "");
    // Refers into the builder, so it is valid only until the reset below.
    const DeclarativeUI::SShared& built = builder->GetShared();
    ASSERT_EQ(built.mActions.count("Main Layer"), 1u);
    EXPECT_EQ(built.mActions.at("Main Layer").get(), builder->GetAccessibilityLayersManager().GetRootLayer());
    // The manager alone deletes the layer (the leak and double-free checks
    // watch this).
    builder.reset();
}

// Top is declared only at the top and is not the root, so it is skipped; Inner is built without a
// parent link. The manager then has layers but no root to wrap to.
TEST_F(AccessibilityLayersTest, WithoutMainLayerNothingWrapsAndTheWalkGivesNone)
{
    ASSERT_EQ(Build(R"(<accessibilitylayer title="Top">
                         <accessibilitylayer title="Inner"><smartcomponent title="a"/></accessibilitylayer>
                       </accessibilitylayer>)"),
              "");
    EXPECT_EQ(manager->GetRootLayer(), nullptr);
    EXPECT_EQ(manager->GetFirstOrLastComponent(true), nullptr);
    EXPECT_EQ(manager->GetBoundaryComponent(nullptr, true), nullptr);
    // a is Inner's only widget, and with no parent and no root there is nowhere further to go.
    EXPECT_EQ(Walk("a", true, 1), (std::vector<std::string>{"none"}));
}

TEST_F(AccessibilityLayersTest, BadDeclarationsThrowTheirMessages)
{
    struct Case
    {
        const char* xml;
        const char* error;
    };
    // The first cases fail while loading: an unknown element, a missing title, and two shortcuts
    // that are equal once their last letter is lowered or that are both empty. The unknown widget,
    // the repeated widget and the cycle are found only by BuildLayers.
    const Case cases[] = {
        {R"(<accessibilitylayer title="Main Layer"><button title="a"/></accessibilitylayer>)",
         "[AccessibilityLayersManager] Unknown node button "},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent name="a"/></accessibilitylayer>)",
         "Attribute (title) required not defined"},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a" shortcut="Ctrl+A"/>
              <smartcomponent title="b" shortcut="Ctrl+a"/></accessibilitylayer>)",
         "[AccessibilityLayersManager] The shortcut Ctrl+a is already used "},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a" shortcut=""/>
              <smartcomponent title="b" shortcut=""/></accessibilitylayer>)",
         "[AccessibilityLayersManager] The shortcut  is already used "},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="ghost"/></accessibilitylayer>)",
         "[AccessibilityLayer] The component ghost, child of the accessibility layer Main Layer has not been "
         "found."},
        {R"(<accessibilitylayer title="Main Layer"><smartcomponent title="a"/><smartcomponent title="a"/>
            </accessibilitylayer>)",
         "[AccessibilityLayer] The component a is already a child of Main Layer"},
        // Each names the other as parent: every walk would be endless.
        {R"(<accessibilitylayer title="Main Layer"/>
            <accessibilitylayer title="P"><accessibilitylayer title="Q"/></accessibilitylayer>
            <accessibilitylayer title="Q"><accessibilitylayer title="P"/></accessibilitylayer>)",
         "is nested in itself"},
    };
    for (const Case& c : cases)
    {
        // A fresh manager for each case: descriptions and shortcuts recorded before a throw would
        // otherwise carry over into the next.
        manager = std::make_unique<AccessibilityLayersManager>();
        const std::string error = Build(c.xml);
        // Searches for the text instead of comparing all of it, since the last case leaves out
        // which layer the message names.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.xml << "\n-> " << error;
    }
}

TEST_F(AccessibilityLayersTest, ShortcutsAndAccessibleTextsAreGivenToTheWidgets)
{
    Brenvik::testing::LogCapture log({"common"}, kLogError);
    // Needed besides the plain widgets because the two simplefilled attributes apply only to this
    // type.
    auto list = std::make_unique<SimpleFilledComponent>("list");
    shared.mComponents["list"] = list.get();
    ASSERT_EQ(Build(R"(
        <accessibilitylayer title="Main Layer">
          <smartcomponent title="a" name="Cutoff" description="Filter cutoff" help="Drag it" shortcut="Ctrl+Shift+A"/>
          <smartcomponent title="b" shortcut="Ctrl++"/>
          <smartcomponent title="c"/>
          <smartcomponent title="list" simplefilled-arrow-keys-navigation="0" simplefilled-accessibility-title-end="!"/>
          <smartcomponent title="Root"/>
        </accessibilitylayer>)"),
              "");
    EXPECT_EQ(W("a")->getTitle(), "Cutoff");
    EXPECT_EQ(W("a")->getDescription(), "Filter cutoff");
    // The help text shows the shortcut as written, with the capital A, while the lookup key below
    // ends in a lower-case a.
    EXPECT_EQ(W("a")->getHelpText(), "Shortcut: Ctrl+Shift+A . Drag it");
    EXPECT_EQ(manager->FindShortcutComponent("Ctrl+Shift+a"), W("a"));
    // The lookup itself does not lower anything; callers pass the form a key press gives.
    EXPECT_EQ(manager->FindShortcutComponent("Ctrl+Shift+A"), nullptr);
    // An invalid token is logged; the shortcut stands all the same.
    EXPECT_EQ(manager->FindShortcutComponent("Ctrl++"), W("b"));
    // "Ctrl++" splits into "Ctrl" and two empty tokens, but the check stops at the first bad one,
    // so there is one message.
    EXPECT_EQ(log.Matching(" : invalid token while parsing Ctrl++ as a shorcut string").size(), 1u);
    EXPECT_EQ(log.Matching("invalid token while parsing Ctrl+Shift+A").size(), 0u);
    EXPECT_EQ(W("c")->getHelpText(), "");
    EXPECT_FALSE(list->GetArrowKeysNavigation());
    EXPECT_EQ(list->GetAccessibilityTitleEnd(), "!");
    // The root answers to its name without being registered.
    EXPECT_EQ(manager->GetRootLayer()->GetChildren().back(), &root);

    // A widget gone leaves the table.
    widgets.erase("a");
    // The entry is still in the table, but its safe pointer has become null.
    EXPECT_EQ(manager->FindShortcutComponent("Ctrl+Shift+a"), nullptr);
    // Taken out of the table before it is destroyed, so that no raw pointer to it remains.
    shared.mComponents.erase("list");
    list.reset();
}

// The strings made from key presses have to equal the declared keys character by character, so
// order and case are checked, as well as the refusal of key codes of 0 or less.
TEST(AccessibilityShortcutString, KeyPressesGiveTheDeclaredForm)
{
    Brenvik::testing::LogCapture log({"common"}, kLogError);
    using Keys = juce::ModifierKeys;
    struct Case
    {
        int modifiers;
        int keyCode;
        const char* shortcut;
    };
    // The first two rows give the modifiers in another order than the output: the text starts with
    // Ctrl, then Shift, then Alt. 'A' and 'M' come out in lower case, while '5' is unchanged.
    const Case cases[] = {
        {Keys::shiftModifier | Keys::ctrlModifier, 'A', "Ctrl+Shift+a"},
        {Keys::altModifier | Keys::shiftModifier | Keys::ctrlModifier, 'x', "Ctrl+Shift+Alt+x"},
        // Cmd is Ctrl here; mouse buttons add nothing.
        {Keys::commandModifier | Keys::leftButtonModifier, 'M', "Ctrl+m"},
        {0, '5', "5"},
        {Keys::ctrlModifier, 0, ""},
        {Keys::ctrlModifier, -3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccessibilityLayersManager::MakeShortcutString(c.modifiers, c.keyCode), c.shortcut)
            << c.keyCode;
    // The message starts with the key code, so the two refused codes can be counted separately.
    EXPECT_EQ(log.Matching("0 : Invalid key code, cannot create a shortcut string").size(), 1u);
    EXPECT_EQ(log.Matching("-3 : Invalid key code, cannot create a shortcut string").size(), 1u);
}

TEST_F(AccessibilityLayersTest, AddChildKeepsTheWalkOnItsWidgetAndRefusesBadPositions)
{
    ASSERT_EQ(Build(R"(<accessibilitylayer title="Main Layer">
                         <smartcomponent title="a"/><smartcomponent title="b"/></accessibilitylayer>)"),
              "");
    AccessibilityLayer& main = *manager->GetRootLayer();
    W("b")->focusGained(juce::Component::focusChangedDirectly);
    // The layer holds a and b, so focus on b means index 1.
    ASSERT_EQ(main.GetCurrentChildIndex(), 1);
    EXPECT_TRUE(main.AddChild(W("x"), 1));
    // Inserting x at 1 gives a, x, b. The index moves with b from 1 to 2; left at 1 it would point
    // at x.
    EXPECT_EQ(main.GetCurrentChildIndex(), 2) << "still on b";
    // Position 3 equals the current number of widgets and appends; this is the highest position
    // accepted.
    EXPECT_TRUE(main.AddChild(W("y"), 3));
    // The layer now has four widgets, so 5 lies past the append position. The refused calls leave
    // the list unchanged, as the names below show.
    EXPECT_FALSE(main.AddChild(W("z"), 5));
    EXPECT_FALSE(main.AddChild(W("z"), -1));
    EXPECT_FALSE(main.AddChild(nullptr, 0));
    EXPECT_EQ(Names(main), (std::vector<std::string>{"a", "x", "b", "y"}));
    EXPECT_EQ(W("y")->GetAccessibilityLayer(), &main);

    // A widget destroyed without the focus only leaves the layer; the
    // walk back from an index past the end stays inside the list.
    widgets.erase("y");
    widgets.erase("b");
    EXPECT_EQ(Names(main), (std::vector<std::string>{"a", "x"}));
    // The current index was 2, on b. With only a and x left, stepping back gives x at index 1.
    EXPECT_EQ(main.GetNextComponent(false), W("x"));

    // The manager goes first: no widget keeps pointing at its layers.
    manager.reset();
    EXPECT_EQ(W("a")->GetAccessibilityLayer(), nullptr);
    // Leaving the layer also takes back the wish for keyboard focus that joining it switched on.
    EXPECT_FALSE(W("a")->getWantsKeyboardFocus());
}

// Compares two lists: tiles has arrow-key navigation switched off in the XML and its item buttons
// enter the layer, while list keeps its setting and only appears itself.
TEST_F(AccessibilityLayersTest, TheItemsOfAListTheArrowsDoNotWalkJoinTheTabWalkBehindIt)
{
    auto tiles = std::make_unique<SimpleFilledComponent>("tiles");
    auto list = std::make_unique<SimpleFilledComponent>("list");
    shared.mComponents["tiles"] = tiles.get();
    shared.mComponents["list"] = list.get();
    ASSERT_EQ(Build(R"(<accessibilitylayer title="Main Layer">
                         <smartcomponent title="a"/>
                         <smartcomponent title="tiles" simplefilled-arrow-keys-navigation="0"/>
                         <smartcomponent title="list"/><smartcomponent title="b"/></accessibilitylayer>)"),
              "");
    tiles->SetItems({"x", "y"}, {});
    // Setting a longer list after the first checks that the items already in the layer are not
    // added twice: three buttons are expected, not five.
    tiles->SetItems({"x", "y", "z"}, {});
    list->SetItems({"x", "y"}, {});
    // The buttons stand directly behind tiles and before list, not at the end of the layer.
    EXPECT_EQ(Names(*manager->GetRootLayer()),
              (std::vector<std::string>{"a", "tiles", "tiles filters button 0", "tiles filters button 1",
                                        "tiles filters button 2", "list", "b"}));
    // Locals of a test body are destroyed before the fixture's members, so the manager and the raw
    // pointers are dropped here while both lists still exist.
    manager.reset();
    shared.mComponents.clear();
}

// Layers whose widgets show in a window, for what depends on showing.
class ShowingAccessibilityLayersTest : public AccessibilityLayersTest
{
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, but TearDown still runs.
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
            GTEST_SKIP() << "showing components need a window on an X display";
        WrapperLib::InstallX11ErrorHandler();
        host.setBounds(0, 0, 200, 100);
        for (const char* name : {"m", "k1", "k2"})
        {
            // A component counts as showing only if it and its parents are visible and the topmost
            // one is on the desktop, so the widgets go into host and host gets a window.
            host.addAndMakeVisible(*W(name));
            W(name)->setBounds(0, 0, 10, 10);
        }
        host.addToDesktop(0);
        host.setVisible(true);
    }
    void TearDown() override
    {
        host.removeFromDesktop();
        // Only detaches the widgets; the base fixture owns them and deletes them later.
        host.removeAllChildren();
    }

    SmartComponent host{"host"};
};

// K gets keep-focus from its nested mention and its widgets from the top-level declaration, so the
// test relies on the merge too.
TEST_F(ShowingAccessibilityLayersTest, KeepFocusWrapsInsideTheLayerWhileOneOfItsWidgetsShows)
{
    ASSERT_EQ(Build(R"(<accessibilitylayer title="Main Layer"><smartcomponent title="m"/>
                         <accessibilitylayer title="K" keep-focus="1"/></accessibilitylayer>
                       <accessibilitylayer title="K"><smartcomponent title="k1"/><smartcomponent title="k2"/>
                       </accessibilitylayer>)"),
              "");
    // Without keep-focus the step after k2 would leave K; here it returns to k1.
    EXPECT_EQ(Walk("k1", true, 3), (std::vector<std::string>{"k2", "k1", "k2"}));
    EXPECT_EQ(Walk("k1", false, 1), (std::vector<std::string>{"k2"}));
    // Both have to be hidden: as long as one of K's widgets shows, the layer keeps the focus.
    W("k1")->setVisible(false);
    W("k2")->setVisible(false);
    EXPECT_EQ(Walk("k2", true, 1), (std::vector<std::string>{"m"})) << "nothing shows: the walk leaves";
}

TEST_F(ShowingAccessibilityLayersTest, DestroyingTheFocusedWidgetMovesTheFocusOnFirst)
{
    ASSERT_EQ(Build(R"(<accessibilitylayer title="Main Layer">
                         <smartcomponent title="k1"/><smartcomponent title="k2"/><smartcomponent title="m"/>
                       </accessibilitylayer>)"),
              "");
    // This needs real focus, not a focusGained call, because the test is about JUCE's focus owner
    // when a widget is destroyed.
    W("k1")->grabKeyboardFocus();
    // Whether a window gets the keyboard depends on the X server, so its refusal skips the test
    // instead of failing it.
    if (!W("k1")->hasKeyboardFocus(false))
        GTEST_SKIP() << "the X server gives the window no keyboard focus";
    widgets.erase("k1");
    // k2 follows k1 in the layer, so it receives the focus, and k1 is gone from the layer
    // afterwards.
    EXPECT_TRUE(W("k2")->hasKeyboardFocus(false));
    EXPECT_EQ(Names(*manager->GetRootLayer()), (std::vector<std::string>{"k2", "m"}));
}

TEST_F(ShowingAccessibilityLayersTest, AnEmptiedListTheArrowsDoNotWalkPassesTheKeyboardOn)
{
    SimpleFilledComponent tiles("tiles");
    shared.mComponents["tiles"] = &tiles;
    host.addAndMakeVisible(tiles);
    tiles.setBounds(20, 0, 100, 20);
    ASSERT_EQ(Build(R"(<accessibilitylayer title="Main Layer">
                         <smartcomponent title="tiles" simplefilled-arrow-keys-navigation="0"/>
                         <smartcomponent title="m"/></accessibilitylayer>)"),
              "");
    tiles.SetItems({"x", "y"}, {});
    // The reference is read again after the list has been emptied, so SetItems has to hide surplus
    // buttons and keep them alive.
    EditableButton& last = *tiles.GetItemButtons().at(1);
    // JUCE gives keyboard focus only to a component that wants it, so this comes before the grab.
    last.setWantsKeyboardFocus(true);
    last.grabKeyboardFocus();
    if (!last.hasKeyboardFocus(false))
        GTEST_SKIP() << "the X server gives the window no keyboard focus";
    tiles.SetItems({}, {});
    EXPECT_FALSE(last.isVisible());
    // The focus passes to m, the next widget of the layer, and does not stay on a hidden button.
    EXPECT_TRUE(W("m")->hasKeyboardFocus(false));
    // tiles is a local and goes before the fixture's members, so the manager, the parent and the
    // table let go of it first.
    manager.reset();
    host.removeChildComponent(&tiles);
    shared.mComponents.erase("tiles");
}

// An editor built from a view file, its root in a window: key presses go to
// the focused widget as the toolkit delivers them.
class AccessibilityBuiltViewKeysTest : public ::testing::Test
{
protected:
    // Builds the view before it gets its window. Panel is declared like the layers in the other
    // tests: named empty inside the root, with its widgets in a declaration of its own.
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable("DISPLAY", "").isEmpty())
            GTEST_SKIP() << "keyboard focus needs a window on an X display";
        WrapperLib::InstallX11ErrorHandler();
        view.setBounds(0, 0, 300, 100);
        builder.BuildUI(folder.Write("main.xml", R"(<rootnode syntax_version="2"><predefined-styles/>
            <components>
              <component title="First" x="0" y="0" w="20" h="20"/>
              <component title="Second" x="30" y="0" w="20" h="20"/>
              <component title="Inner" x="60" y="0" w="20" h="20"/>
              <component title="Deep" x="90" y="0" w="20" h="20"/>
              <component title="Last" x="120" y="0" w="20" h="20"/>
            </components>
            <actions>
              <accessibilitylayer title="Main Layer">
                <smartcomponent title="First"/>
                <smartcomponent title="Second" shortcut="Ctrl+Shift+S"/>
                <accessibilitylayer title="Panel"/>
                <smartcomponent title="Last"/>
              </accessibilitylayer>
              <accessibilitylayer title="Panel">
                <smartcomponent title="Inner" shortcut="Ctrl+I"/><smartcomponent title="Deep"/>
              </accessibilitylayer>
            </actions></rootnode>)"));
        view.addToDesktop(0);
        view.setVisible(true);
    }
    void TearDown() override { view.removeFromDesktop(); }

    // Null when nothing has the focus and also when the focused component is no SmartComponent.
    SmartComponent* Focused() const
    {
        return dynamic_cast<SmartComponent*>(juce::Component::getCurrentlyFocusedComponent());
    }
    std::string FocusedName() const
    {
        return Focused() != nullptr ? Focused()->getName().toStdString() : "none";
    }
    // The key as the toolkit hands it to the focused widget.
    bool Press(const juce::KeyPress& key)
    {
        // Calls keyPressed directly, without a system event. False means that nothing was focused
        // or that the widget did not use the key.
        SmartComponent* focused = Focused();
        return focused != nullptr && focused->keyPressed(key);
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    DeclarativeUI::testing::ViewFolder folder;
    DeclarativeUI::ViewComp view{"View Component"};
    // Declared last, so the builder is destroyed before the view it filled and before JUCE shuts
    // down.
    DeclarativeUI::UIBuilder builder{nullptr, nullptr, &view, 0};
};

// Checks the entire path from a key press to a focus change: the widget's key handling, the
// layers' walk and the shortcut table, on a view built from XML.
TEST_F(AccessibilityBuiltViewKeysTest, TabShiftTabAndShortcutsMoveTheFocusThroughTheDeclaredLayers)
{
    ASSERT_EQ(builder.GetLastError(), "");
    AccessibilityLayersManager& manager = builder.GetAccessibilityLayersManager();
    ASSERT_NE(manager.GetRootLayer(), nullptr);
    SmartComponent* first = builder.FindComponent("First");
    first->grabKeyboardFocus();
    if (!first->hasKeyboardFocus(false))
        GTEST_SKIP() << "the X server gives the window no keyboard focus";

    const juce::KeyPress tab(juce::KeyPress::tabKey);
    const juce::KeyPress shiftTab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    const int ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    struct Step
    {
        juce::KeyPress key;
        const char* focused;
    };
    // The root's lone nested layer is reached by its widgets' shortcut, and
    // Tab leaves it for the root's widget after the last one focused there.
    const Step steps[] = {
        {tab, "Second"},
        {tab, "Last"},
        {tab, "First"},
        {shiftTab, "Last"},
        {shiftTab, "Second"},
        {juce::KeyPress('i', juce::ModifierKeys::ctrlModifier, 'i'), "Inner"},
        {tab, "Deep"},
        {tab, "Last"},
        {juce::KeyPress('S', ctrlShift, 'S'), "Second"},
    };
    for (const Step& step : steps)
    {
        // The result is checked besides the focus: the widget has to report the key as used.
        EXPECT_TRUE(Press(step.key)) << step.focused;
        EXPECT_EQ(FocusedName(), step.focused);
    }
    // Written Ctrl+Shift, so Shift alone reaches nothing.
    EXPECT_FALSE(Press(juce::KeyPress('S', juce::ModifierKeys::shiftModifier, 'S')));
    // An unused key leaves the focus where the last step put it.
    EXPECT_EQ(FocusedName(), "Second");
    // Second has no help attribute, so the text ends after the separator, with its trailing space.
    EXPECT_EQ(builder.FindComponent("Second")->getHelpText(), "Shortcut: Ctrl+Shift+S . ");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
