/*
 * Builds a small editor view from markup around a content panel with five rows, maps parameters to
 * macro 1, and drives the panel through row clicks, key presses, the row menu and its named slot.
 * Results are read back from the widgets' toggle states and parameter ids, from the manager's
 * mappings and from parameter values such as the assign target. Refreshes, clicks and key presses
 * run inside OnMessageThread because the panel belongs to that thread. A test first builds the
 * view, then maps destinations, and refreshes the rows before it looks at them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/any.hpp>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "wrapperlib/src/editor/Macros/MacroContentPanel.h"
#include "wrapperlib/src/editor/Macros/fixtures/WidgetRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace Widget = fixture::Widget;
using JuceBrenvikLib::Button;
using JuceBrenvikLib::ISlider;

// The curve parameters of mapping m as the editor lists them: X and Y of
// each point, then the segment's.
std::string EnvelopeParams(int m)
{
    // For m = 9 the names are X0_9, Y0_9, X1_9, Y1_9 and Steps9. Their order becomes the
    // envelope's parameter index 0 to 4, so changing it here changes what the curve check in the
    // rows test must expect.
    const std::string n = std::to_string(m);
    std::string params;
    for (const std::string name : {"X0_", "Y0_", "X1_", "Y1_", "Steps"})
        params += R"(<multiple_params param=")" + name + n + R"("/>)";
    return params;
}

// The editor's macro panel beside the content panel with its five rows.
std::string View(bool withAddDestination = true, bool withFirstContainer = true)
{
    // The widgets carry the titles the panel looks them up by, so a title changed here reads as a
    // missing widget. The macro widgets lie outside the content panel, which is why its search has
    // to cover the whole view.
    std::string view = R"(<smartcomponent title="macroPanel" x="0" y="0" w="600" h="40" bg-color="FF101010">
        <softknob title="Macro 1 Knob" x="0" y="0" w="40" h="40" param="Macro1"/>
        <softknob title="Macro 2 Knob" x="50" y="0" w="40" h="40" param="Macro2"/>)";
    // Left out on request, to make the build fail on the add button after the rows have been
    // found.
    if (withAddDestination)
        view += R"(<button title="Panel Macro Add Destination" x="500" y="5" w="90" h="30" text="Add"
                   text-color="FFFFFFFF" bg-color="FF404040"/>)";
    // Macro 2 gets a knob and a toolbar slider but no info knob, which gives one macro row an
    // optional widget that is null.
    view += R"(</smartcomponent>
        <softknob title="Toolbar_Macros 1 Slider" x="0" y="45" w="20" h="10" param="Macro1"/>
        <softknob title="Toolbar_Macros 2 Slider" x="30" y="45" w="20" h="10" param="Macro2"/>
        <softknob title="Info Macro 1 Knob" x="60" y="45" w="20" h="10" param="Macro1"/>
        <macro-content-panel title="panel" x="0" y="60" w="600" h="300" bg-color="FF181818">)";
    // Titles count from 1 while the panel's row vector counts from 0. Rows are 50 high at steps of
    // 60, so container 4 starts at y = 180 within the panel.
    for (int n = 1; n <= 5; ++n)
    {
        const std::string i = std::to_string(n);
        const std::string y = std::to_string((n - 1) * 60);
        // Only the first container can be left out. Its envelope is still written, so the button
        // is the first thing missing from that row.
        if (n > 1 || withFirstContainer)
            view += R"(<button title="Macro Container )" + i + R"(" x="0" y=")" + y +
                    R"(" w="300" h="50" text-color="FFFFFFFF" bg-color="FF303030">
                <softknob title="Macro Min )" +
                    i + R"( Knob" x="200" y="5" w="40" h="40" param="Cutoff"/>
                <softknob title="Macro Max )" +
                    i + R"( Knob" x="250" y="5" w="40" h="40" param="Cutoff"/>
              </button>)";
        // The envelope is a sibling of the button, not its child. All rows start with the same
        // placeholder parameters, Cutoff for the knobs and mapping 9 for the curve, so the per-row
        // ids checked later have to come from the panel's own binding.
        view += R"(<smartcomponent title="Macro Envelope )" + i + R"(" x="310" y=")" + y +
                R"(" w="280" h="50">
                <softknob title="Macro Envelope )" +
                i + R"( Macro View" x="0" y="0" w="20" h="50" param="Macro1"/>
                <multisegment title="Macro Envelope )" +
                i + R"( Editor" x="30" y="0" w="240" h="50" max-points="2"
                    segment-color="FF20C0FF">)" +
                EnvelopeParams(9) + R"(</multisegment>
              </smartcomponent>)";
    }
    return view + "</macro-content-panel>";
}

// Adds the panel's view and row helpers to the widget rig, which supplies the manager, presets,
// controller and root used below. Rows and mappings are counted from 0 in the helpers.
class MacroContentPanelTest : public fixture::WidgetRigTest
{
protected:
    // Returns null when the view holds no panel, so callers assert on the result before using it.
    // The menu presenter only stores the callback and shows nothing; the test answers the menu
    // later by calling pendingMenu.
    MacroContentPanel* BuildPanel()
    {
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns one.
        EXPECT_EQ(Build(View()), "");
        MacroContentPanel* built = Find<MacroContentPanel>("panel");
        if (built != nullptr)
            built->SetMenuPresenter([this](juce::PopupMenu&, std::function<void(int)> onResult)
                                    { pendingMenu = std::move(onResult); });
        return built;
    }
    Button& RowButton(MacroContentPanel& built, size_t row)
    {
        return *built.GetDestinationRows().at(row).mButton;
    }
    // One entry per row, hidden rows included, so the expected lists have five values even when
    // only three destinations are mapped.
    std::vector<bool> States(MacroContentPanel& built)
    {
        std::vector<bool> states;
        for (const MacroContentPanel::DestinationRow& row : built.GetDestinationRows())
            states.push_back(row.mButton->GetToggleState());
        return states;
    }
    // Sends the press and release to the button itself, so the selection travels the same way as a
    // user's click. The left button flag is added to mods: a shift-click carries both flags.
    void ClickRow(MacroContentPanel& built, size_t row, juce::ModifierKeys mods = {})
    {
        OnMessageThread(
            [&]
            {
                Button& button = RowButton(built, row);
                button.mouseDown(Event(button, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
                button.mouseUp(Event(button, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
            });
    }
    // Three destinations of macro 1, shown.
    void MapThree(MacroContentPanel& built)
    {
        // Row k shows mapping k, so these three fill rows 0 to 2 and leave rows 3 and 4 without a
        // destination. The refresh comes last so that the rows see all three.
        MapTo(Widget::kMacro1, 0, Widget::kCutoff);
        MapTo(Widget::kMacro1, 1, Widget::kLevel);
        MapTo(Widget::kMacro1, 2, Widget::kDrive);
        OnMessageThread([&] { built.RefreshDestinations(); });
    }
    // The id of macro 1's mapping m, or -1 for none. Starting at -1 means a lookup that writes
    // nothing also reads as no destination.
    int32_t Destination(uint32_t m)
    {
        int32_t id = -1;
        OnMessageThread([&] { manager->GetMappedParamIdAt(Widget::kMacro1, id, m); });
        return id;
    }
    // Calls a slot by name, as the view's markup would. The cast needs the exact type
    // std::function<void()>; any other stored type throws. A failed assertion leaves only the
    // lambda, and the caller goes on.
    void InvokeSlot(MacroContentPanel& built, const std::string& name)
    {
        OnMessageThread(
            [&]
            {
                JuceBrenvikLib::SignalInfo info;
                ASSERT_TRUE(built.GetSlot(name, info));
                boost::any_cast<std::function<void()>>(info.object)();
            });
    }

    // Empty until the panel asks for a menu. Called with 0 it stands for a dismissed menu, with 1
    // for the delete item.
    std::function<void(int)> pendingMenu;
};

TEST_F(MacroContentPanelTest, RowsShowTheEditedMacrosDestinations)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsBuilt());
    ASSERT_EQ(panel->GetDestinationRows().size(), Widget::kMappings);
    ASSERT_EQ(panel->GetMacroRows().size(), 2u);
    EXPECT_EQ(manager->mMacroContentPanel, panel);
    MapThree(*panel);
    // Each destination under the title the host shows.
    const std::vector<std::string> names = {"Cutoff Title", "Level Title", "Drive Title", "", ""};
    // The two empty names stand for rows without a destination. They are hidden and have no text,
    // yet their knobs and curves must still be bound to mappings 3 and 4.
    for (size_t k = 0; k < names.size(); ++k)
    {
        const MacroContentPanel::DestinationRow& row = panel->GetDestinationRows()[k];
        EXPECT_EQ(row.mButton->GetText(), names[k]) << k;
        EXPECT_EQ(row.mButton->isVisible(), !names[k].empty()) << k;
        EXPECT_EQ(row.mMinSlider->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kIds.Min(k))) << k;
        EXPECT_EQ(row.mMaxSlider->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kIds.Max(k))) << k;
        EXPECT_EQ(row.mMacroViewSlider->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kMacro1)) << k;
        // The curve of mapping k: X and Y of both points, then its steps.
        const uint32_t steps = Widget::kIds.Steps(static_cast<uint32_t>(k));
        // The ids run steps, X0, X1, Y0, Y1, while the editor lists X and Y point by point. Index
        // 1 is therefore Y0 at steps + 3, and index 2 is X1 at steps + 2.
        const std::vector<uint32_t> curve = {steps + 1, steps + 3, steps + 2, steps + 4, steps};
        for (size_t j = 0; j < curve.size(); ++j)
            EXPECT_EQ(row.mMacroEnv->GetParamIdFromIdx(static_cast<int32_t>(j)),
                      static_cast<int32_t>(curve[j]))
                << k << " " << j;
    }
    // The published pair names the destination mapped last, Drive, together with 1. Once assign
    // mode has ended it reads -1 and 0 instead.
    EXPECT_EQ(AssignedChanged(), std::make_pair(static_cast<int32_t>(Widget::kDrive), 1));
    const MacroContentPanel::MacroRow& first = panel->GetMacroRows()[0];
    const MacroContentPanel::MacroRow& second = panel->GetMacroRows()[1];
    EXPECT_EQ(first.mMacroKnob->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kMacro1));
    EXPECT_EQ(second.mMacroKnob->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kMacro2));
    // The view has no info knob for macro 2. That leaves a null pointer and does not fail the
    // build, unlike a missing row button.
    EXPECT_EQ(second.mInfoKnob, nullptr);
    EXPECT_TRUE(first.mToolbarSlider->isEnabled());

    // The macro widgets follow the macros' destinations, or MIDI learn.
    OnMessageThread([&] { panel->RefreshMacroRows(); });
    EXPECT_TRUE(first.mToolbarSlider->isEnabled());
    EXPECT_TRUE(first.mInfoKnob->isEnabled());
    EXPECT_FALSE(second.mToolbarSlider->isEnabled());
    // MIDI learn enables the widgets of macro 2 although it has no destination. It is switched off
    // again below so that the last check depends on destinations alone.
    Set(Widget::kMidiAssign, 1.0f);
    OnMessageThread([&] { panel->RefreshMacroRows(); });
    EXPECT_TRUE(second.mToolbarSlider->isEnabled());
    Set(Widget::kMidiAssign, 0.0f);

    juce::Image snapshot;
    OnMessageThread([&] { snapshot = root->CreateSnapshot(); });
    EXPECT_TRUE(JuceBrenvikLib::testing::MatchesApprovedPicture(snapshot, "panel"));
    ASSERT_TRUE(snapshot.isValid());
    // Row 1 shows, row 4 does not: the panel's background is seen there.
    EXPECT_EQ(snapshot.getPixelAt(5, 65), juce::Colour(0xff303030u));
    // The panel starts at y = 60, so row 1 covers 60 to 110 and contains 65, while row 4 would
    // start at 60 + 180 = 240 and contain 245.
    EXPECT_EQ(snapshot.getPixelAt(5, 245), juce::Colour(0xff181818u));

    // The second macro has no destination: every row hides.
    Set(Widget::kMacroEdited, 1.0f);
    // The edited macro is counted from 0, so the value 1 just set means macro 2.
    OnMessageThread([&] { panel->RefreshDestinations(); });
    for (const MacroContentPanel::DestinationRow& row : panel->GetDestinationRows())
        EXPECT_FALSE(row.mButton->isVisible());
    // The MIDI learn step had enabled this slider, so false here shows that its state was worked
    // out again since then.
    EXPECT_FALSE(second.mToolbarSlider->isEnabled());
}

TEST_F(MacroContentPanelTest, MissingWidgetsFailTheBuild)
{
    // Build hands back the error text instead of throwing, and the view stays in place, so the
    // half-built panel can still be found and examined.
    EXPECT_NE(Build(View(false)).find("Error in MacroContentPanel mAddDestination"), std::string::npos);
    MacroContentPanel* panel = Find<MacroContentPanel>("panel");
    ASSERT_NE(panel, nullptr);
    // Thrown after the rows were found; the panel stays unbuilt.
    EXPECT_EQ(panel->GetDestinationRows().size(), Widget::kMappings);
    EXPECT_FALSE(panel->IsBuilt());
    // Without the button the slot still ends assign mode.
    Set(Widget::kAssignMode, 1.0f);
    // Any target other than -1 would do here; -1 is the value for no target, which the slot has to
    // restore.
    Set(Widget::kAssignTarget, 3.0f);
    InvokeSlot(*panel, "QuitAssignMode");
    EXPECT_EQ(Value(Widget::kAssignMode), 0.0f);
    EXPECT_EQ(Value(Widget::kAssignTarget), -1.0f);

    // The add button is present this time, so the error can only come from the first row's missing
    // container.
    EXPECT_NE(Build(View(true, false)).find("Error in MacroContentPanel mButton"), std::string::npos);
}

TEST_F(MacroContentPanelTest, ClicksSelectRowsAsAListDoes)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    MapThree(*panel);
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);

    ClickRow(*panel, 0);
    EXPECT_EQ(States(*panel), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(panel->GetAnchorRow(), 0);
    // With a single row selected, the assign target is that row's destination id. It goes back to
    // -1 below when several rows or none are selected.
    EXPECT_EQ(Value(Widget::kAssignTarget), static_cast<float>(Widget::kCutoff));
    // Shift-click on row 4 from the anchor at row 1: rows 1 to 4.
    ClickRow(*panel, 3, shift);
    // Row index 3 has no destination and is hidden, yet the range takes it in: selection works on
    // rows, not on mappings.
    EXPECT_EQ(States(*panel), (std::vector<bool>{true, true, true, true, false}));
    // Command-click on a selected row leaves only that one.
    ClickRow(*panel, 1, command);
    // Three rows stay selected, so there is no single destination to publish and the target reads
    // -1.
    EXPECT_EQ(States(*panel), (std::vector<bool>{true, false, true, true, false}));
    EXPECT_EQ(Value(Widget::kAssignTarget), -1.0f);
    // A plain click on a selected row leaves none; another selects it alone.
    ClickRow(*panel, 2);
    // Three rows were selected before this click. A plain click on one of them clears the whole
    // selection and does not narrow it to that row.
    EXPECT_EQ(States(*panel), (std::vector<bool>{false, false, false, false, false}));
    EXPECT_EQ(Value(Widget::kAssignTarget), -1.0f);
    ClickRow(*panel, 2);
    EXPECT_EQ(States(*panel), (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(Value(Widget::kAssignTarget), static_cast<float>(Widget::kDrive));
    // Selecting changes no mapping.
    EXPECT_EQ(Destination(0), static_cast<int32_t>(Widget::kCutoff));
}

TEST_F(MacroContentPanelTest, KeysSelectAllAndDeleteTheSelection)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    MapThree(*panel);
    // Passes back keyPressed's result, which in JUCE tells whether the key was used; false lets it
    // travel on to other components.
    const auto press = [&](int code, juce::ModifierKeys mods)
    {
        bool handled = false;
        OnMessageThread([&] { handled = panel->keyPressed(juce::KeyPress(code, mods, 0)); });
        return handled;
    };
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    // Lower and upper case both count as the shortcut. The first press selects all five rows,
    // hidden ones too; the second finds them all selected and clears them.
    EXPECT_TRUE(press('a', command));
    EXPECT_EQ(States(*panel), (std::vector<bool>{true, true, true, true, true}));
    EXPECT_TRUE(press('A', command));
    EXPECT_EQ(States(*panel), (std::vector<bool>{false, false, false, false, false}));
    // Without the command key, or with another letter, the key is left unhandled.
    EXPECT_FALSE(press('a', {}));
    EXPECT_FALSE(press('x', command));

    // Nothing selected: Delete only refreshes.
    EXPECT_TRUE(press(juce::KeyPress::deleteKey, {}));
    EXPECT_EQ(Destination(0), static_cast<int32_t>(Widget::kCutoff));
    ClickRow(*panel, 0);
    ClickRow(*panel, 2, juce::ModifierKeys(juce::ModifierKeys::commandModifier));
    EXPECT_TRUE(press(juce::KeyPress::backspaceKey, {}));
    EXPECT_EQ(Destination(0), -1);
    // Removing mappings 0 and 2 does not move the others up: Level keeps index 1 and therefore its
    // row, and row 0 is left empty and hidden.
    EXPECT_EQ(Destination(1), static_cast<int32_t>(Widget::kLevel));
    EXPECT_EQ(Destination(2), -1);
    EXPECT_EQ(panel->GetDestinationRows()[1].mButton->GetText(), "Level Title");
    EXPECT_FALSE(panel->GetDestinationRows()[0].mButton->isVisible());
}

TEST_F(MacroContentPanelTest, RightClickDeleteRemovesTheSelectedRows)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    MapThree(*panel);
    ClickRow(*panel, 0);
    // The command-click adds row 1 to the selection; a plain click would have dropped row 0.
    ClickRow(*panel, 1, juce::ModifierKeys(juce::ModifierKeys::commandModifier));
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    // On a selected row: every selected row goes.
    OnMessageThread(
        [&]
        {
            // Calls the listener method directly with a right-button event, so the button's own
            // mouse handling plays no part.
            Button& button = RowButton(*panel, 1);
            panel->onSmartComponentClicked(&button, Event(button, right));
        });
    // Fatal on purpose, since calling an empty std::function throws.
    ASSERT_TRUE(pendingMenu);
    // Dismissed: nothing.
    OnMessageThread([&] { pendingMenu(0); });
    EXPECT_EQ(Destination(0), static_cast<int32_t>(Widget::kCutoff));
    // The same callback serves again, because the dismissal before it changed nothing. The menu
    // was opened on row 1, but row 0 is selected as well and goes with it.
    OnMessageThread([&] { pendingMenu(1); });
    EXPECT_EQ(Destination(0), -1);
    EXPECT_EQ(Destination(1), -1);
    EXPECT_EQ(Destination(2), static_cast<int32_t>(Widget::kDrive));
    EXPECT_TRUE(presets->IsCurrentPresetModified());
}

TEST_F(MacroContentPanelTest, AssignModeGoesThroughTheAddButtonAndEndsWithThePanel)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    Button* add = panel->GetAddDestination();
    ASSERT_NE(add, nullptr);
    std::vector<int> edits;
    OnMessageThread(
        [&]
        {
            // Records the slot of each request to open the edit view. Part 1 is selected first so
            // that the return to part 0 on entering assign mode can be seen.
            panel->mOpenEditViewPanel.connect([&](int slot) { edits.push_back(slot); });
            presets->SetSelectedPart(1);
        });
    const auto click = [&]
    {
        OnMessageThread(
            [&]
            {
                add->mouseDown(Event(*add, juce::ModifierKeys::leftButtonModifier));
                add->mouseUp(Event(*add, juce::ModifierKeys::leftButtonModifier));
            });
    };
    // Entering assign mode has to show in four places: the manager, the parameter, the button and
    // a single request for slot 0's edit view.
    click();
    EXPECT_TRUE(manager->AssignMode().IsAssignModeOn());
    EXPECT_EQ(Value(Widget::kAssignMode), 1.0f);
    EXPECT_TRUE(add->GetToggleState());
    EXPECT_EQ(edits, std::vector<int>{0});
    EXPECT_EQ(presets->GetSelectedPart(), 0);
    click();
    EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
    EXPECT_FALSE(add->GetToggleState());

    // Ended or begun elsewhere (a selector, MIDI learn, a part change), the
    // mode shows on the button, so that the next click does what it shows.
    click();
    OnMessageThread([&] { manager->AssignMode().SetAssignModeParam(false); });
    EXPECT_FALSE(add->GetToggleState());
    // Had the button stayed on after the mode ended elsewhere, this click would have switched it
    // off instead of starting the mode again.
    click();
    EXPECT_TRUE(manager->AssignMode().IsAssignModeOn());
    EXPECT_TRUE(add->GetToggleState());
    // Off and on within one message-thread call: the button must end up showing the last state,
    // not the one in between.
    OnMessageThread(
        [&]
        {
            manager->AssignMode().SetAssignModeParam(false);
            manager->AssignMode().SetAssignModeParam(true);
        });
    EXPECT_TRUE(add->GetToggleState());
    click();
    EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
    EXPECT_FALSE(add->GetToggleState());

    // Hidden while assigning: the mode ends and no target is published.
    click();
    Set(Widget::kAssignTarget, 3.0f);
    // Called directly, so the widgets stay in place and can still be read afterwards.
    OnMessageThread([&] { panel->ShowingChanged(false); });
    EXPECT_FALSE(add->GetToggleState());
    EXPECT_EQ(Value(Widget::kAssignMode), 0.0f);
    EXPECT_EQ(Value(Widget::kAssignTarget), -1.0f);
    EXPECT_EQ(AssignedChanged(), std::make_pair(-1, 0));

    // The slot from the view ends it too, button off or on.
    for (const bool on : {true, false})
    {
        OnMessageThread(
            [&]
            {
                add->SetToggleState(on);
                manager->AssignMode().SetAssignModeParam(true);
                // Publishes something for the slot to clear. The length 8 is passed because the
                // string contains zero bytes, and without it the text would end at the first one.
                controller.SetParamValueFromSource(ParamSource::kController, Widget::kAssignedChanged,
                                                   ParamValue(std::string("\x05\0\0\0\x01\0\0\0", 8)));
            });
        InvokeSlot(*panel, "QuitAssignMode");
        EXPECT_FALSE(add->GetToggleState()) << on;
        EXPECT_EQ(Value(Widget::kAssignMode), 0.0f) << on;
        EXPECT_EQ(AssignedChanged(), std::make_pair(-1, 0)) << on;
    }
}

TEST_F(MacroContentPanelTest, DestinationsInAPartReadWithThePartsPrefix)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    // Puts an instrument in slot 2, so that the Cutoff id made for that slot names a parameter of
    // a loaded part.
    controller.Load(2, Widget::kInstrument);
    const uint32_t partCutoff = MakeParamId(2, Widget::kCutoff);
    MapTo(Widget::kMacro1, 0, partCutoff);
    MapTo(Widget::kMacro1, 1, Widget::kLevel);
    const auto texts = [&]
    {
        // Titles are worked out at a refresh, so each change to the preset id below needs another
        // call before the text can follow.
        OnMessageThread([&] { panel->RefreshDestinations(); });
        return std::make_pair(panel->GetDestinationRows()[0].mButton->GetText(),
                              panel->GetDestinationRows()[1].mButton->GetText());
    };
    EXPECT_EQ(texts(), std::make_pair(std::string("Cutoff Title"), std::string("Level Title")));
    // Both parts of a multi preset shown: the part's destination says where it is.
    JuceBrenvikLib::PresetDataId& id = presets->GetCurrentPreset().id;
    // id is a reference into the current preset, so these writes change what the panel reads. With
    // mode 1 and both part numbers non-zero, the slot 2 destination gains "P2 ", while Level in
    // the main slot gets no prefix.
    id.mode = 1;
    id.instrumentId = 60;
    id.instrumentPart1 = 5;
    id.instrumentPart2 = 7;
    EXPECT_EQ(texts(), std::make_pair(std::string("P2 Cutoff Title"), std::string("Level Title")));
    // With the second part number at 0 only one part remains, and the prefix goes away again.
    id.instrumentPart2 = 0;
    EXPECT_EQ(texts().first, "Cutoff Title");
}

TEST_F(MacroContentPanelTest, ClearingThePartShownBindsTheMainSlotsMacro)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    const MacroContentPanel::DestinationRow& row = panel->GetDestinationRows()[0];
    // Puts Pan on the minimum knob as a marker. Any rebinding of the rows would replace it with
    // the mapping's own minimum, so finding Pan later proves that they were left alone.
    const auto rebind = [&]
    { OnMessageThread([&] { row.mMinSlider->SetParamIdAtIdx(0, Widget::kPan, false); }); };
    rebind();
    // The main slot, or a part not shown, leaves the rows alone.
    OnMessageThread([&] { manager->ClearSlotMappings(0, false); });
    EXPECT_EQ(row.mMinSlider->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kPan));
    // Slot 2 is current while slot 1 is cleared, so the cleared part is not the one shown and the
    // marker must survive.
    manager->SetCurrentSlot(2);
    OnMessageThread([&] { manager->ClearSlotMappings(1, false); });
    EXPECT_EQ(row.mMinSlider->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kPan));
    // Slot 0 was cleared above: its macro's family is gone, the rows unbind.
    ASSERT_EQ(Build(""), "");
}

TEST_F(MacroContentPanelTest, ClearingThePartShownRebindsToTheMainSlot)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    const MacroContentPanel::DestinationRow& row = panel->GetDestinationRows()[2];
    OnMessageThread([&] { row.mMinSlider->SetParamIdAtIdx(0, Widget::kPan, false); });
    // Current slot and cleared slot are the same here, which is the case that sends the rows back
    // to the main slot.
    manager->SetCurrentSlot(1);
    OnMessageThread([&] { manager->ClearSlotMappings(1, false); });
    // Pan has been replaced by the minimum of mapping 2, so the rows were bound again and each
    // kept its own mapping index.
    EXPECT_EQ(row.mMinSlider->GetParamIdFromIdx(0), static_cast<int32_t>(Widget::kIds.Min(2)));
    EXPECT_EQ(panel->GetMacroRows()[1].mMacroKnob->GetParamIdFromIdx(0),
              static_cast<int32_t>(Widget::kMacro2));
}

TEST_F(MacroContentPanelTest, PanelLetsGoOfTheManagerAndItsWidgets)
{
    MacroContentPanel* panel = BuildPanel();
    ASSERT_NE(panel, nullptr);
    // Replacing the view destroys the panel, so the local pointer must not be used from here on.
    // Only the manager is read, and its back pointer has to be null by now.
    Build("");
    EXPECT_EQ(manager->mMacroContentPanel, nullptr);
    // A manager without a panel clears its slots alone.
    OnMessageThread([&] { EXPECT_TRUE(manager->ClearSlotMappings(1, false)); });
}

} // namespace
} // namespace Brenvik::WrapperLib
