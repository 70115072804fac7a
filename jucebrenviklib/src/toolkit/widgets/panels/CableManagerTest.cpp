/*
 * Drives a cable manager with two inputs and three outputs through its parameters, real window
 * mouse events, pin menus and slots, and checks the patch it writes back. Most tests build the
 * same XML patch, then read the result from the model's values, from the cables' nodes and
 * colours, and from the recorded undo calls. The parameters hold the patch, so a value of 0.5
 * means item 1 of three, "Osc". Tests that drag or hide pins on screen must call ShowOnDesktop
 * after BuildPatch, since a window peer exists only from then on.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/CableManager.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/panels/CablePins.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Filter In is listed first in the patch and so sits at position 0, Amp In at position 1. Cables,
// menus and ids below count by position, not by these parameter ids.
constexpr uint32_t kFilterIn = 20;
constexpr uint32_t kAmpIn = 21;

// Two inputs fed by "None" (item 0, the none index), "Osc" or "Noise".
std::string PatchXml(const std::string& extra = "", const std::string& children = "")
{
    // Pin titles count from 1 while positions and item indexes count from 0: "patch In 1" is
    // position 0, "patch Out 3" is item 2. The extra text lands inside the manager's start tag,
    // the children ahead of the pins. Only In 1 has a bypass index, and neither input has a none
    // index, so both fall back on the manager's 0.
    return R"(<cablemanager title="patch" x="0" y="0" w="300" h="200" nb-inputs="2" nb-outputs="3"
                            none-index="0" bg-color="ff181818" )" +
           extra + R"(>
          <multiple_params param="Filter In"/><multiple_params param="Amp In"/>)" +
           children + R"(
          <cableinput title="patch In 1" x="40" y="150" w="20" h="20" param="Filter In" bypass-index="1"
                      bg-color="ff606060"/>
          <cableinput title="patch In 2" x="200" y="150" w="20" h="20" param="Amp In" bg-color="ff606060"/>
          <cableoutput title="patch Out 1" x="0" y="0" w="10" h="10" out-target="None"
                       cable-color="ff40c040"/>
          <cableoutput title="patch Out 2" x="60" y="20" w="20" h="20" out-target="Osc"
                       cable-color="ffe04020" bg-color="ffa0a0a0"/>
          <cableoutput title="patch Out 3" x="220" y="20" w="20" h="20" out-target="Noise"
                       cable-color="ff2090e0" bg-color="ffa0a0a0"/>
        </cablemanager>)";
}

// Takes the ramp from a real CableStyle, so that the tests compare whole ramps without repeating
// how a ramp is derived from its base colour.
std::array<juce::uint32, 256> RampOf(juce::uint32 colour)
{
    CableStyle style("reference");
    style.SetColours(juce::Colour(colour));
    return style.GetColourRamp();
}

// Owns the undo recorder and the synthetic mouse. A test builds the patch, shows it if it needs
// the mouse, and sets onCarried to look at the state between the last drag move and the release.
class CableManagerTest : public ::testing::Test, public testing::ViewActionFixture
{
protected:
    // The parameters must be in the model before a view that names them is built. Their three
    // items sit at 0, 0.5 and 1, which are the values the tests expect for None, Osc and Noise.
    CableManagerTest()
    {
        model.writable = true;
        model.parameters[kFilterIn] = {"Filter In", 0.0f, {"None", "Osc", "Noise"}, {}, false};
        model.parameters[kAmpIn] = {"Amp In", 0.0f, {"None", "Osc", "Noise"}, {}, false};
    }
    ~CableManagerTest() override
    {
        // Menus are windows of their own and are closed before the root leaves the desktop, so
        // that none stays open into the next test.
        juce::PopupMenu::dismissAllActiveMenus();
        root.removeFromDesktop();
    }

    // Null when the view holds no manager named "patch", so callers assert on the result before
    // using it.
    CableManager* BuildPatch(const std::string& extra = "", const std::string& children = "")
    {
        // Build returns the error text, empty on success. EXPECT is used because ASSERT cannot
        // stand in a function that returns a value.
        EXPECT_EQ(Build(PatchXml(extra, children), ""), "");
        auto* manager = dynamic_cast<CableManager*>(builder->FindComponent("patch"));
        if (manager != nullptr)
            manager->SetUndoHooks(&undo);
        return manager;
    }
    // The cables fade near the display's pointer: it is parked away first,
    // and the suite runs while no other test moves it.
    void ShowOnDesktop()
    {
        // Installed ahead of the pointer move and the window, which both talk to the display.
        WrapperLib::InstallX11ErrorHandler();
        testing::DesktopMouse::ParkPointer();
        // Gives the root the peer that Drag sends through. JUCE also reports a component as
        // showing only when its top-level parent is on the desktop and visible.
        root.addToDesktop(0);
        root.setVisible(true);
    }
    // Normalised value, read with at() so that an id the model lacks throws instead of adding an
    // entry.
    float Value(uint32_t id) { return model.parameters.at(id).value; }
    juce::Point<float> CentreOf(const std::string& pin)
    {
        juce::Component& component = Widget(pin);
        // Converted to the root's coordinates because the peer belongs to the root and takes its
        // positions relative to it.
        return root.getLocalPoint(&component, component.getLocalBounds().getCentre()).toFloat();
    }

    // A left-button drag through the window's peer, as the display sends it.
    void Drag(juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys button = {})
    {
        // Null until ShowOnDesktop has run. The assertion leaves only this helper, so the test
        // body goes on after a failure here.
        juce::ComponentPeer* peer = root.getPeer();
        ASSERT_NE(peer, nullptr);
        // An empty button argument means the plain left button.
        const juce::ModifierKeys held =
            button.getRawFlags() == 0 ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier) : button;
        const auto send = [&](juce::Point<float> at, juce::ModifierKeys mods)
        {
            // Each event gets a later time than the one before, across all drags of a test.
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                   juce::MouseInputSource::defaultPressure,
                                   juce::MouseInputSource::defaultOrientation, ++time);
        };
        // The toolkit takes the keys from its global state, the buttons
        // from the event.
        juce::ModifierKeys::currentModifiers = held.withoutMouseButtons();
        // A move without buttons first brings the pointer over the start point, so that the press
        // that follows is a fresh one on that pin.
        send(from, {});
        send(from, held);
        // Ten equal moves, the last exactly on the target. From (70, 30) to (210, 160) the pointer
        // goes 14 right and 13 down each time.
        for (int step = 1; step <= 10; ++step)
            send(from + (to - from) * (static_cast<float>(step) / 10.0f), held);
        // The button is still held here, so the callback sees the drag before anything is dropped.
        if (onCarried)
            onCarried();
        // No buttons at the target point: this is the release that drops the cable.
        send(to, {});
        // The modifiers are global state and would otherwise carry a held Ctrl into the next drag
        // or test.
        juce::ModifierKeys::currentModifiers = {};
    }

    testing::RecordingUndoPresetManager undo;
    juce::int64 time = 1000;
    // Runs while the cable is carried, before the release.
    std::function<void()> onCarried;
};

// Changes only the parameter and expects the cable to follow: shown or hidden, laid between the
// right centres, and coloured by the output.
TEST_F(CableManagerTest, ParametersDrawCablesBetweenThePinCentres)
{
    CableManager* manager = BuildPatch();
    ASSERT_NE(manager, nullptr);
    // The pins' borders are off; the cables take the input's width.
    EXPECT_FALSE(Widget("patch In 1").GetBorderEnabled());
    EXPECT_EQ(manager->GetCable(0)->GetStyle().GetThickness(), 20);

    struct Case
    {
        float value;
        bool shown;
        juce::Point<double> far;
        juce::uint32 colour;
    };
    // The far point and colour count only for shown cables. 0.2 lies nearer to item 0 than to item
    // 1 at 0.5, so it reads as None, and it comes after 1.0 so that a cable already drawn has to
    // vanish.
    const Case cases[] = {{0.0f, false, {}, 0},
                          {0.5f, true, {70, 30}, 0xffe04020u},
                          {1.0f, true, {230, 30}, 0xff2090e0u},
                          {0.2f, false, {}, 0}};
    for (const Case& c : cases)
    {
        model.Set(kFilterIn, c.value);
        Cable& cable = *manager->GetCable(0);
        EXPECT_EQ(cable.GetStyle().isVisible(), c.shown) << c.value;
        if (!c.shown)
            continue;
        // The first node is the input's end: In 1 at (40, 150) and 20 wide has its centre at (50,
        // 160). The last node is the output's, for Osc (60 + 10, 20 + 10).
        EXPECT_EQ(cable.GetNodes().front().x, 50.0);
        EXPECT_EQ(cable.GetNodes().front().y, 160.0);
        EXPECT_EQ(cable.GetNodes().back().x, c.far.x) << c.value;
        EXPECT_EQ(cable.GetNodes().back().y, c.far.y);
        EXPECT_EQ(cable.GetStyle().GetColourRamp(), RampOf(c.colour));
    }
    // Amp In was never touched and still holds None, so the changes to Filter In must not reach
    // the second cable.
    EXPECT_FALSE(manager->GetCable(1)->GetStyle().isVisible());

    // A hidden pin hides the cable; off the screen the patch stays.
    model.Set(kFilterIn, 1.0f);
    Widget("patch Out 3").setVisible(false);
    manager->UpdateCable(0);
    EXPECT_FALSE(manager->GetCable(0)->GetStyle().isVisible());
    EXPECT_EQ(Value(kFilterIn), 1.0f);
}

// Here the root is on the desktop, unlike in the test above, so hiding a pin changes the patch and
// not just the drawing.
TEST_F(CableManagerTest, HidingAShownPinUnplugsItUnlessTheControllerIsBusy)
{
    CableManager* manager = BuildPatch();
    ASSERT_NE(manager, nullptr);
    ShowOnDesktop();
    model.Set(kFilterIn, 1.0f);
    model.Set(kAmpIn, 1.0f);

    // Only Filter In is marked busy, yet neither input may lose its cable when the output that
    // feeds both is hidden.
    model.parameters[kFilterIn].busy = true;
    Widget("patch Out 3").setVisible(false);
    EXPECT_EQ(Value(kFilterIn), 1.0f);
    EXPECT_EQ(Value(kAmpIn), 1.0f);

    model.parameters[kFilterIn].busy = false;
    // The pin must be shown again first: hiding a component that is already hidden changes nothing
    // and notifies nobody.
    Widget("patch Out 3").setVisible(true);
    // An output takes every input plugged into it along.
    Widget("patch Out 3").setVisible(false);
    EXPECT_EQ(Value(kFilterIn), 0.0f);
    EXPECT_EQ(Value(kAmpIn), 0.0f);

    model.Set(kAmpIn, 0.5f);
    // Hiding an input unplugs that input, here from Osc at 0.5 back to None.
    Widget("patch In 2").setVisible(false);
    EXPECT_EQ(Value(kAmpIn), 0.0f);
}

// The drags build on each other: every one starts from the patch the one before it left, so their
// order matters.
TEST_F(CableManagerTest, MouseDragsPatchCablesEachOneUndoStep)
{
    CableManager* manager = BuildPatch();
    ASSERT_NE(manager, nullptr);
    ShowOnDesktop();
    std::vector<int> draggedY;
    testing::ConnectSignal<void(int)>(*manager, "ComponentDraggedY", [&](int y) { draggedY.push_back(y); });

    // Output to input: the carried cable has the output's colour, the inputs
    // show their borders.
    onCarried = [&]
    {
        // Assertions in this callback run while the button is held, before the drop writes any
        // parameter.
        EXPECT_EQ(manager->GetDragState(), CableManager::DragFromOutput);
        EXPECT_TRUE(manager->GetCurrentCable().GetStyle().isVisible());
        EXPECT_TRUE(Widget("patch In 2").GetBorderEnabled());
        EXPECT_FALSE(Widget("patch Out 2").GetBorderEnabled());
        EXPECT_EQ(manager->GetCurrentCable().GetStyle().GetColourRamp(), RampOf(0xffe04020u));
        const juce::Image carried = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
        testing::WriteSnapshotPng(carried,
                                  (testing::detail::BuildFolder() / "CableManagerTest.Carried.png").string());
        // The carried cable passes half way between Out 2 and the pointer.
        EXPECT_GT(carried.getPixelAt(140, 95).getBrightness(), 0.3f);
    };
    Drag(CentreOf("patch Out 2"), CentreOf("patch In 2"));
    onCarried = nullptr;
    // The pointer's height in the manager, from the output down to the input.
    ASSERT_EQ(draggedY.size(), 10u);
    // Out 2 has its centre at y 30 and In 2 at y 160. The first of ten moves is a tenth of those
    // 130 pixels down, so 43, and the last is 160.
    EXPECT_EQ(draggedY.front(), 43);
    EXPECT_EQ(draggedY.back(), 160);
    // The output dropped is item 1 of three, hence 0.5.
    EXPECT_EQ(Value(kAmpIn), 0.5f);
    EXPECT_EQ(manager->GetDragState(), CableManager::NoDrag);
    EXPECT_FALSE(manager->GetCurrentCable().GetStyle().isVisible());
    EXPECT_FALSE(Widget("patch In 2").GetBorderEnabled());
    EXPECT_TRUE(manager->GetCable(1)->GetStyle().isVisible());
    // One begin and one end for the whole drag, however many moves it took.
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin ", "end"}));

    // A plugged input's cable carried to the other input: the first input is
    // unplugged at once, the second takes the carried output.
    undo.undo.calls.clear();
    // Changes recorded in the drag's step are undone last first, as the
    // unplugging and the plugging of one drag must be.
    std::vector<std::string> undone;
    onCarried = [&]
    {
        EXPECT_EQ(manager->GetDragState(), CableManager::DragFromPluggedInput);
        // The value is None before the release, so the unplugging happens during the drag. It must
        // share an undo step with the plugging, which is why the step is already open here.
        EXPECT_EQ(Value(kAmpIn), 0.0f);
        EXPECT_TRUE(undo.undo.IsTransactionOpen());
        // Two extra changes are put into the drag's open step in the order the drag makes its own.
        // Their undo functions note their names, which shows the order in which the step is taken
        // back.
        for (const char* change : {"unplug", "plug"})
            undo.undo.AddLambdaChange([] { return true; },
                                      [&undone, change]
                                      {
                                          undone.emplace_back(change);
                                          return true;
                                      },
                                      change);
    };
    Drag(CentreOf("patch In 2"), CentreOf("patch In 1"));
    // Osc has moved over: Amp In stays at None and Filter In takes item 1, with both writes inside
    // a single step.
    EXPECT_EQ(Value(kAmpIn), 0.0f);
    EXPECT_EQ(Value(kFilterIn), 0.5f);
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin ", "end"}));
    EXPECT_FALSE(undo.undo.IsTransactionOpen());
    undo.undo.Undo();
    EXPECT_EQ(undone, (std::vector<std::string>{"plug", "unplug"}));

    // From a free input onto an output: carried in the none item's colours.
    onCarried = [&]
    {
        EXPECT_TRUE(Widget("patch Out 3").GetBorderEnabled());
        // This is the colour of Out 1, whose target is None. A free input has no connected output
        // to take a colour from.
        EXPECT_EQ(manager->GetCurrentCable().GetStyle().GetColourRamp(), RampOf(0xff40c040u));
    };
    Drag(CentreOf("patch In 2"), CentreOf("patch Out 3"));
    EXPECT_EQ(Value(kAmpIn), 1.0f);

    // Pulled off and let go in empty space: unplugged, nothing else written.
    onCarried = nullptr;
    // Filter In holds Osc from the earlier drag, and (150, 100) is inside the manager but on no
    // pin.
    Drag(CentreOf("patch In 1"), {150.0f, 100.0f});
    EXPECT_EQ(Value(kFilterIn), 0.0f);
    EXPECT_EQ(Value(kAmpIn), 1.0f);
    EXPECT_FALSE(manager->GetCable(0)->GetStyle().isVisible());

    // Both inputs on Noise after a settling tick: the long cable hangs below
    // the line between its plugs.
    model.Set(kFilterIn, 1.0f);
    // The tick is called by hand, so the picture does not depend on when the timer fires.
    manager->timerCallback();
    const juce::Image picture = manager->createComponentSnapshot(manager->getLocalBounds(), true, 1.0f);
    // The straight line from (50, 160) to (230, 30) has its middle at (140, 95), so the middle
    // node must hang more than 20 pixels below it.
    const CableNode& middle = manager->GetCable(0)->GetNodes()[20];
    EXPECT_GT(middle.y, 95.0 + 20.0);
    EXPECT_GT(picture.getPixelAt(static_cast<int>(middle.x), static_cast<int>(middle.y)).getBrightness(),
              0.3f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "Patched"));
}

// The release still arrives after the manager has gone, and must neither plug In 2 nor close the
// undo step a second time.
TEST_F(CableManagerTest, HidingTheManagerMidDragEndsTheDragAndItsUndoStep)
{
    CableManager* manager = BuildPatch();
    ASSERT_NE(manager, nullptr);
    ShowOnDesktop();
    model.Set(kFilterIn, 0.5f);
    onCarried = [&]
    {
        // Pulling a plugged cable has opened the step. Hiding the manager must close it at once,
        // not leave it to the release.
        ASSERT_TRUE(undo.undo.IsTransactionOpen());
        manager->setVisible(false);
        EXPECT_FALSE(undo.undo.IsTransactionOpen());
        EXPECT_EQ(manager->GetDragState(), CableManager::NoDrag);
        EXPECT_FALSE(manager->GetCurrentCable().GetStyle().isVisible());
    };
    Drag(CentreOf("patch In 1"), CentreOf("patch In 2"));
    // Pulled off before the view went: unplugged, nothing dropped.
    EXPECT_EQ(Value(kFilterIn), 0.0f);
    EXPECT_EQ(Value(kAmpIn), 0.0f);
    EXPECT_EQ(undo.undo.calls, (std::vector<std::string>{"begin ", "end"}));
}

// Tries both popup gestures, the right button and Ctrl with the left button. The same path with a
// plain left button would plug Osc into In 2.
TEST_F(CableManagerTest, PopupButtonsNeverStartADrag)
{
    CableManager* manager = BuildPatch();
    ASSERT_NE(manager, nullptr);
    ShowOnDesktop();
    for (const juce::ModifierKeys mods :
         {juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier),
          juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier)})
    {
        onCarried = [&] { EXPECT_EQ(manager->GetDragState(), CableManager::NoDrag); };
        Drag(CentreOf("patch Out 2"), CentreOf("patch In 2"), mods);
        EXPECT_EQ(Value(kAmpIn), 0.0f);
        // Closes whatever menu this round opened, so that the next round's events reach the pins.
        juce::PopupMenu::dismissAllActiveMenus();
    }
    EXPECT_TRUE(undo.undo.calls.empty());
}

// The menu's items as "id:text" (ticked "*", disabled "-"), sub-menus
// indented.
std::vector<std::string> CableMenuItems(const juce::PopupMenu& menu, const std::string& indent = "")
{
    std::vector<std::string> items;
    // The iterator stays on one level by default. Sub-menus are entered by the recursion below,
    // which is what gives their items the deeper indent.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (item.isSeparator)
        {
            items.push_back(indent + "--");
            continue;
        }
        // The tick comes before the disabled mark. Titles and sub-menu entries show id 0, the id
        // JUCE keeps for items that return no choice.
        items.push_back(indent + std::to_string(item.itemID) + ":" + item.text.toStdString() +
                        (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "-"));
        if (item.subMenu != nullptr)
            for (const std::string& inner : CableMenuItems(*item.subMenu, indent + "  "))
                items.push_back(inner);
    }
    return items;
}

TEST_F(CableManagerTest, PinMenusOfferTheirConnectionsAsOneUndoStepEach)
{
    // The display order sets the order of the entries: "1_0" lists Amp In before Filter In. The
    // last sub-menu has no title and must not appear in any menu.
    CableManager* manager = BuildPatch(
        "",
        R"(<input-submenu title="Inputs" display-order="1_0"/><output-submenu title="Sources" display-order="1_2"/>
               <output-submenu display-order="1"/>)");
    ASSERT_NE(manager, nullptr);
    using Items = std::vector<std::string>;

    // Unplugged at the manager's none index, with a bypass index: no
    // removal, the bypass offered.
    EXPECT_EQ(
        CableMenuItems(manager->BuildInputMenu(0)),
        (Items{"0:Filter In", "0:Sources", "  11:Osc", "  12:Noise", "--", "1:Bypass Default Connection"}));
    // Writes the pin's bypass index 1, so Filter In reads 0.5. The input then counts as connected,
    // and the menu offers removal in place of the bypass.
    manager->ApplyInputMenuChoice(0, CableManager::kBypassItemId);
    EXPECT_EQ(Value(kFilterIn), 0.5f);
    EXPECT_EQ(CableMenuItems(manager->BuildInputMenu(0)),
              (Items{"0:Filter In", "0:Sources*", "  11:Osc*", "  12:Noise", "--", "2:Remove Connection"}));
    // Connection ids are 10 plus the index: 12 is item 2, Noise, so the value becomes 1.
    manager->ApplyInputMenuChoice(0, 12);
    EXPECT_EQ(Value(kFilterIn), 1.0f);
    // The pin has no none index of its own: it is unplugged at the manager's.
    manager->ApplyInputMenuChoice(0, CableManager::kRemoveItemId);
    EXPECT_EQ(Value(kFilterIn), 0.0f);
    EXPECT_EQ(undo.undo.calls, (Items{"begin ", "end", "begin ", "end", "begin ", "end"}));

    // An output lists the inputs by parameter name; removal once connected.
    EXPECT_EQ(CableMenuItems(manager->BuildOutputMenu(2)),
              (Items{"0:Noise", "0:Inputs", "  11:Amp In", "  10:Filter In"}));
    // In an output's menu the offset is added to an input position, so 11 means Amp In and 10
    // Filter In. Both receive item 2, the output whose menu it is.
    manager->ApplyOutputMenuChoice(2, 11);
    manager->ApplyOutputMenuChoice(2, 10);
    EXPECT_EQ(Value(kAmpIn), 1.0f);
    EXPECT_EQ(CableMenuItems(manager->BuildOutputMenu(2)).back(), "2:Remove Connections");
    // Removal from an output unplugs every input it feeds, here both.
    manager->ApplyOutputMenuChoice(2, CableManager::kRemoveItemId);
    EXPECT_EQ(Value(kAmpIn), 0.0f);
    EXPECT_EQ(Value(kFilterIn), 0.0f);

    // Indexes past the pins do nothing.
    EXPECT_EQ(CableMenuItems(manager->BuildOutputMenu(7)), Items{});
    manager->ApplyInputMenuChoice(9, 11);
    manager->ApplyOutputMenuChoice(9, 10);
    EXPECT_EQ(Value(kFilterIn), 0.0f);
}

// The item slot counts through all sub-menus in display order, not by input position. A holds
// places 0 and 1 and B holds 2 and 3.
TEST_F(CableManagerTest, EnablingSlotsReachItemsAcrossSubMenus)
{
    CableManager* manager = BuildPatch(
        "", R"(<input-submenu title="A" display-order="0_1"/><input-submenu title="B" display-order="1_0"/>
               <input-submenu display-order="0"/><input-submenu title="no order"/>)");
    ASSERT_NE(manager, nullptr);
    // Four sub-menus are given, but the one without a title and the one without an order are
    // dropped and take no place in the count.
    ASSERT_EQ(manager->GetInputSubMenus().size(), 2u);
    // Place 3 is the second item of B. The calls with 4 and -1, and sub-menu 2 below, fall outside
    // the lists and must change nothing.
    testing::CallSlot(*manager, "SetInputMenuItemEnabled", 3, 0);
    testing::CallSlot(*manager, "SetInputMenuItemEnabled", 4, 0);
    testing::CallSlot(*manager, "SetInputMenuItemEnabled", -1, 0);
    testing::CallSlot(*manager, "SetInputSubMenuEnabled", 2, 0);
    testing::CallSlot(*manager, "SetInputSubMenuEnabled", 0, 0);
    const auto& menus = manager->GetInputSubMenus();
    EXPECT_FALSE(menus[0].enabled);
    EXPECT_TRUE(menus[1].enabled);
    EXPECT_EQ((std::vector<bool>{menus[0].items[0].enabled, menus[0].items[1].enabled,
                                 menus[1].items[0].enabled, menus[1].items[1].enabled}),
              (std::vector<bool>{true, true, true, false}));
    // A disabled sub-menu is still listed in the output's menu, but greyed.
    EXPECT_EQ(CableMenuItems(manager->BuildOutputMenu(1))[1], "0:A-");
}

// Each case breaks one thing in a one-input, one-output view and expects the build's error text to
// contain the given reason.
TEST_F(CableManagerTest, FaultsOfTheViewFailTheBuildWithTheirReason)
{
    const std::string pins =
        R"(<cableinput title="p In 1" x="0" y="0" w="10" h="10" param="Filter In"/>
           <cableoutput title="p Out 1" x="0" y="0" w="10" h="10" out-target="None"/>)";
    const auto manager = [&](const std::string& attributes, const std::string& children)
    {
        return R"(<cablemanager title="p" x="0" y="0" w="100" h="100" )" + attributes + ">" + children +
               "</cablemanager>";
    };
    const std::string one = R"(<multiple_params param="Filter In"/>)";
    const std::string counts = R"(nb-inputs="1" nb-outputs="1" none-index="0" )";
    // Orders 1 and 5 fail because the view has one input and one output, so the only input
    // position is 0 and 5 lies past even the parameter's three items. The pin cases leave out the
    // shared pins to supply their own.
    const std::pair<std::string, std::string> cases[] = {
        {manager(R"(nb-outputs="1" none-index="0")", one + pins),
         "Attribute (nb-inputs) required not defined"},
        {manager(R"(nb-inputs="2" nb-outputs="1" none-index="0")", one + pins),
         "does not match the number of parameters"},
        {manager(counts,
                 one + R"(<cableoutput title="p Out 1" x="0" y="0" w="10" h="10" out-target="None"/>)"),
         "Cable Manager - Cable input not found: p In 1"},
        {manager(counts, one + R"(<cableinput title="p In 1" x="0" y="0" w="10" h="10" param="Amp In"/>
                                  <cableoutput title="p Out 1" x="0" y="0" w="10" h="10" out-target="None"/>)"),
         "Param id for cable input: p In 1 not found in the cable manager param list"},
        {manager(counts, one + R"(<cableinput title="p In 1" x="0" y="0" w="10" h="10" param="Filter In"/>
                                  <cableoutput title="p Out 1" x="0" y="0" w="10" h="10" out-target="Noise"/>)"),
         "Target : Noise, for cable ouput: p Out 1 not found"},
        {manager(counts + R"(gravity="heavy")", one + pins), "gravity is not a number"},
        {manager(counts + R"(mass="inf")", one + pins), "mass is not a finite number"},
        {manager(counts + R"(finger_active="maybe")", one + pins), "finger_active"},
        {manager(counts, one + R"(<input-submenu title="t" display-order="0_0_0_0"/>)" + pins),
         "display-order 0_0_0_0 attribute on component p not well formed"},
        {manager(counts, one + R"(<input-submenu title="t" display-order="1"/>)" + pins),
         "out of order for indexParam 1"},
        {manager(counts, one + R"(<output-submenu title="t" display-order="5"/>)" + pins),
         "out of order for indexParam 5"},
        {manager(counts, R"(<multiple_params param="Cutoff"/>)" + pins), "should be discrete"},
    };
    // Searches for a part of the message, so the text around it may vary. The second Build runs
    // only when a check fails, to print the full message.
    for (const auto& [xml, reason] : cases)
        EXPECT_NE(Build(xml, "").find(reason), std::string::npos) << xml << "\n" << Build(xml, "");
}

// Every value differs from the others, so two settings read into each other's place would show.
TEST_F(CableManagerTest, RopeSettingsComeFromTheElement)
{
    CableManager* manager = BuildPatch(
        R"(gravity="250" air_damping="0.5" spring_strength="3" delta_time="0.02" finger_active="false"
                      finger_size="4" finger_strength="7" mass="0.25")");
    ASSERT_NE(manager, nullptr);
    const Physics& p = manager->GetPhysics();
    // The step time is compared with 0.02f widened to double, because it passes through float,
    // where 0.02 is not exact. The other numbers are exact in both types.
    EXPECT_EQ((std::vector<double>{p.gravity, p.airDamping, p.springStrength, p.deltaTime, p.fingerSize,
                                   p.fingerStrength, p.mass}),
              (std::vector<double>{250.0, 0.5, 3.0, static_cast<double>(0.02f), 4.0, 7.0, 0.25}));
    EXPECT_FALSE(p.fingerActive);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
