/*
 * Checks the debug window's panels: first the row handling they share through
 * DebugComponentEditor, then the log level editor, the mover and the parameter editor. A test
 * typically attaches a component or fills rows, calls a handler with a made-up event and reads the
 * result from the component, its layout entry, the rows or the logger's settings. Text changes are
 * announced through the message queue, so they are counted only after PumpMessages. The logger's
 * configuration and the parameter table are shared by the whole process, so what a test leaves
 * there can reach the next one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/IViewControlled.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicPresetManager.h"
#include "jucebrenviklib/src/toolkit/Preset/BasicUIBuilder.h"
#include "jucebrenviklib/src/toolkit/debug/gui/ComponentAttributeEditor.h"
#include "jucebrenviklib/src/toolkit/debug/gui/LogLevelEditor.h"
#include "jucebrenviklib/src/toolkit/debug/gui/SmartComponentMover.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace juce
{
// The toolkit's own message dispatch, for waiting on posted messages without
// a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace Brenvik::JuceBrenvikLib::Debug
{
namespace
{

using DeclarativeUI::SmartComponent;

// A panel that counts its refills and the change notifications of its rows.
class CountingPanel : public DebugComponentEditor
{
public:
    // The second "x" is deliberate: it lets a test show that a lookup by name stops at the first
    // match.
    CountingPanel() : DebugComponentEditor("Counting")
    {
        AddAttributeEditor("x");
        AddAttributeEditor("y");
        AddAttributeEditor("x");
    }
    // The rows belong to the base class and outlive this part of the object. Unhooking the
    // listener here keeps a field from calling an override whose class is already destroyed.
    ~CountingPanel() override
    {
        for (const auto& row : GetRows())
            row->GetField().removeListener(this);
    }
    void UpdateFromComponent() override { ++refills; }
    void textEditorTextChanged(juce::TextEditor&) override { ++changes; }

    int refills = 0;
    int changes = 0;
};

// Stdout for one scope: the logger prints its level messages there.
class StdoutCapture
{
public:
    // Swapping the buffer returns the old one, which is kept for the destructor.
    StdoutCapture() : saved(std::cout.rdbuf(sink.rdbuf())) {}
    // Must run before sink is destroyed, or std::cout would be left writing to a dead buffer.
    ~StdoutCapture() { std::cout.rdbuf(saved); }
    std::string Text() const { return sink.str(); }

private:
    // Has to stay above saved: members are built in declaration order, and the initialiser of
    // saved already uses this stream's buffer.
    std::ostringstream sink;
    std::streambuf* saved;
};

// A left press at (5, 5) of target, or a drag from there to (5 + dx, 5 + dy).
// The text fields tell their listeners of changes through the message queue.
void PumpMessages()
{
    // Stops at an empty queue. The limit of 1000 keeps messages that post further messages from
    // hanging the test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}

// The mouse-down position stays at (5, 5) while the current one moves, so a handler sees (dx, dy)
// as the distance dragged.
juce::MouseEvent PressOn(juce::Component& target, bool shift = false, int dx = 0, int dy = 0)
{
    const juce::ModifierKeys mods(juce::ModifierKeys::leftButtonModifier |
                                  (shift ? juce::ModifierKeys::shiftModifier : 0));
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(),
                            {5.0f + static_cast<float>(dx), 5.0f + static_cast<float>(dy)}, mods, 0.0f, 0.0f,
                            0.0f, 0.0f, 0.0f, &target, &target, juce::Time(1), {5.0f, 5.0f}, juce::Time(1), 1,
                            false);
}

// The name must be that of an existing row, since the lookup returns null for others and the
// result is not checked here.
std::string Row(DebugComponentEditor& panel, const std::string& name)
{
    return panel.FindAttributeEditor(name)->GetField().getText().toStdString();
}

// A parent of 200 by 100 that owns a 50 by 20 child at (10, 10).
struct MoverRig
{
    // The child gets its bounds before it is registered and attached, so both the layout entry and
    // the mover's rows start from (10, 10, 50, 20).
    MoverRig()
    {
        parent.setBounds(0, 0, 200, 100);
        child = new SmartComponent("child");
        child->setBounds(10, 10, 50, 20);
        parent.addAndMakeVisible(child);
        parent.RegisterChild(child);
        mover.setBounds(0, 0, 500, 250);
        mover.AttachComponent(child);
    }
    // Valid because the rig registers exactly one child; front() on an empty list would be
    // undefined.
    const SmartComponent::RecordedChild& Entry() const { return parent.GetRecordedChildren().front(); }

    SmartComponent parent{"parent"};
    SmartComponent* child = nullptr;
    // Declared after parent, so it is destroyed first, while the child it listens to is still
    // alive.
    SmartComponentMover mover{"Component Mover"};
};

// A widget bound to entries of the basic parameter table.
class BoundWidget : public SmartComponent, public IViewControlled
{
public:
    // SmartComponent comes first in the base list, so it is already constructed when
    // IViewControlled receives this.
    BoundWidget(DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SmartComponent("knob"), IViewControlled(generator, ids, this)
    {
    }
    void ParamChanged(uint32_t) override {}
};

// The panels are components: they need the toolkit's message manager.
class DebugPanels : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F(DebugPanels, RowsReadTheirTextAsAWholeNumberExpression)
{
    CountingPanel panel;
    // Fractions are cut towards zero, so -7.9 gives -7 and not -8. An empty text counts as 0, and
    // results beyond 32 bits stop at the nearest limit instead of wrapping.
    const struct
    {
        const char* text;
        int32_t value;
    } cases[] = {{"120", 120},
                 {"100+20", 120},
                 {"7.9", 7},
                 {"-7.9", -7},
                 {"", 0},
                 {"(3+1)*2", 8},
                 {"9999999999", INT32_MAX},
                 {"-9999999999", INT32_MIN}};
    for (const auto& c : cases)
    {
        panel.SetAttributeText("y", c.text);
        EXPECT_EQ(panel.GetAttributeValue("y"), c.value) << c.text;
    }
    // A row that does not exist reads as 0, unlike a malformed text in an existing row, which
    // throws.
    EXPECT_EQ(panel.GetAttributeValue("none"), 0);
    panel.SetAttributeText("y", "12)");
    try
    {
        panel.GetAttributeValue("y");
        ADD_FAILURE() << "no error for a text that is no expression";
    }
    catch (const CException& e)
    {
        EXPECT_NE(std::string(e.what()).find("Unknown character or missing operator"), std::string::npos)
            << e.what();
    }
}

TEST_F(DebugPanels, RowsAreFoundByFirstNameAndWritingOneNotifiesWithoutApplying)
{
    CountingPanel panel;
    ASSERT_EQ(panel.GetRows().size(), 3u);
    EXPECT_EQ(panel.FindAttributeEditor("x"), panel.GetRows()[0].get());
    // Names are matched with their case.
    EXPECT_EQ(panel.FindAttributeEditor("X"), nullptr);
    panel.SetAttributeText("x", "5");
    // The change notification is still queued here, so without the pump the count would be 0.
    PumpMessages();
    EXPECT_EQ(panel.changes, 1);
    EXPECT_EQ(panel.GetRows()[0]->GetField().getText(), "5");
    EXPECT_TRUE(panel.GetRows()[2]->GetField().getText().isEmpty());
    // Writing to an unknown row does nothing: no error and no notification, so the count stays at
    // 1.
    panel.SetAttributeText("missing", "5");
    PumpMessages();
    EXPECT_EQ(panel.changes, 1);
    EXPECT_EQ(panel.refills, 0);

    // The row: its name in a 100 by 40 label, then a 250 by 20 field.
    ComponentAttributeEditor& row = *panel.GetRows()[1];
    EXPECT_EQ(row.getName(), "y");
    EXPECT_EQ(row.GetLabel().getName(), "y_label");
    EXPECT_EQ(row.GetLabel().getBounds(), juce::Rectangle<int>(0, 0, 100, 40));
    // The 20 high field is centred in the 40 high row: (40 - 20) / 2 = 10.
    EXPECT_EQ(row.GetField().getBounds(), juce::Rectangle<int>(100, 10, 250, 20));
}

TEST_F(DebugPanels, APanelListensToItsComponentAndForgetsItWhenItGoes)
{
    CountingPanel panel;
    auto first = std::make_unique<SmartComponent>("first");
    SmartComponent second("second");
    panel.AttachComponent(first.get());
    EXPECT_EQ(panel.refills, 1);
    EXPECT_EQ(first->GetListeners().count(&panel), 1u);
    panel.AttachComponent(&second);
    // Attaching to another component must end the listening on the old one, or its later events
    // would still reach the panel.
    EXPECT_EQ(first->GetListeners().count(&panel), 0u);
    EXPECT_EQ(second.GetListeners().count(&panel), 1u);
    panel.AttachComponent(first.get());
    // Destroyed while attached: the panel must drop its pointer through the deletion notice.
    first.reset();
    EXPECT_EQ(panel.GetAttachedComponent(), nullptr);
    // Three attachments and one deletion make four refills.
    EXPECT_EQ(panel.refills, 4);
    // Detaching refills the rows even though nothing is attached any more.
    panel.DetachComponent();
    EXPECT_EQ(panel.refills, 5);
    EXPECT_EQ(second.GetListeners().count(&panel), 0u);
}

TEST_F(DebugPanels, TheLogLevelEditorSetsACategoryThresholdOnThePress)
{
    // An unknown level is reported but still stores a threshold, here 4. Level names are matched
    // with their case, so "Debug" is unknown. A category not seen before simply gets a new entry.
    const struct
    {
        const char* category;
        const char* level;
        int32_t threshold;
        const char* printed;
    } cases[] = {
        {"gui", "debug", 0, "[LOG] Setting category gui to level debug"},
        {"gui", "Debug", 4, "Log level Debug not existing."},
        {"a_category_no_code_uses", "info", 1,
         "[LOG] Setting category a_category_no_code_uses to level info"},
    };
    for (const auto& c : cases)
    {
        Brenvik::testing::LogCapture log;
        LogLevelEditor editor("Log Level Editor");
        // The false argument suppresses the change notification, so the press is the only trigger
        // in this test.
        editor.GetCategoryRow().GetField().setText(c.category, false);
        editor.GetLevelRow().GetField().setText(c.level, false);
        // Starts after the fields are filled, so the captured text begins with what the press
        // prints.
        StdoutCapture out;
        Button& button = editor.GetUpdateButton();
        // The press alone applies it: no release follows.
        button.mouseDown(PressOn(button));
        const auto& categories = CLog::GetInstance()->GetConfig().categories;
        const auto found = categories.find(c.category);
        ASSERT_NE(found, categories.end()) << c.category << " " << c.level;
        EXPECT_EQ(found->second, c.threshold) << c.level;
        EXPECT_NE(out.Text().find(c.printed), std::string::npos) << out.Text();
    }
}

TEST_F(DebugPanels, TheLogLevelEditorIgnoresEmptyFieldsAndOtherPresses)
{
    Brenvik::testing::LogCapture log;
    LogLevelEditor editor("Log Level Editor");
    // Three presses that must change nothing: one with an empty category, one with an empty level,
    // and one with both filled that comes from the title instead of the button.
    editor.GetLevelRow().GetField().setText("debug", false);
    Button& button = editor.GetUpdateButton();
    button.mouseDown(PressOn(button));
    editor.GetCategoryRow().GetField().setText("gui", false);
    editor.GetLevelRow().GetField().setText("", false);
    button.mouseDown(PressOn(button));
    editor.GetLevelRow().GetField().setText("debug", false);
    editor.onSmartComponentMouseDown(&editor.GetTitle(), PressOn(editor.GetTitle()));
    EXPECT_TRUE(CLog::GetInstance()->GetConfig().categories.empty());
}

TEST_F(DebugPanels, TheLogLevelEditorLaysOutItsTitleRowsAndButton)
{
    LogLevelEditor editor("Log Level Editor");
    editor.setBounds(0, 0, 500, 180);
    EXPECT_EQ(editor.GetTitle().getName(), "Log Level Editor_inTitle");
    // The parts stack without gaps: title to y 50, rows to 90 and 130, button to 170. The fields
    // start 100 into rows at x 50, so the button at x 150 with width 250 lines up beneath them.
    EXPECT_EQ(editor.GetTitle().getBounds(), juce::Rectangle<int>(25, 0, 500, 50));
    EXPECT_EQ(editor.GetCategoryRow().getBounds(), juce::Rectangle<int>(50, 50, 500, 40));
    EXPECT_EQ(editor.GetLevelRow().getBounds(), juce::Rectangle<int>(50, 90, 500, 40));
    EXPECT_EQ(editor.GetUpdateButton().getBounds(), juce::Rectangle<int>(150, 130, 250, 40));
    EXPECT_EQ(editor.GetUpdateButton().getName(), "UpdateButton");
    editor.GetCategoryRow().GetField().setText("gui", false);
    editor.GetLevelRow().GetField().setText("debug", false);
    const juce::Image picture =
        testing::OnBlack(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f));
    // The button's off fill is the popup menu's background.
    EXPECT_EQ(picture.getPixelAt(160, 150).getARGB(), 0xFF2E3033u);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "log-level-editor"));
}

TEST_F(DebugPanels, TheMoverShowsAndMovesTheComponentWithinItsParent)
{
    MoverRig rig;
    EXPECT_EQ(rig.mover.GetTitle().getName(), "Component Mover_title");
    const std::vector<std::string> shown = {Row(rig.mover, "title"), Row(rig.mover, "x"), Row(rig.mover, "y"),
                                            Row(rig.mover, "w"), Row(rig.mover, "h")};
    EXPECT_EQ(shown, (std::vector<std::string>{"child", "10", "10", "50", "20"}));

    // Shift-drags stop at the parent's edges; the layout entry follows.
    const struct
    {
        int dx, dy;
        juce::Point<int> at;
    } drags[] = {{500, 500, {150, 80}}, {-500, -500, {0, 0}}, {20, 5, {30, 15}}};
    // From (10, 10) a drag of 500 would reach 510 on both axes. It stops at 200 - 50 = 150 and 100
    // - 20 = 80, which keeps the whole child inside. The drag by -500 stops at 0.
    for (const auto& drag : drags)
    {
        // Puts the child back so that each drag is measured from the same place; the press then
        // comes before the drag, as it would from a real mouse.
        rig.child->setTopLeftPosition(10, 10);
        rig.mover.onSmartComponentMouseDown(rig.child, PressOn(*rig.child, true));
        rig.mover.onSmartComponentMouseDrag(rig.child, PressOn(*rig.child, true, drag.dx, drag.dy));
        EXPECT_EQ(rig.child->getPosition(), drag.at) << drag.dx;
        EXPECT_EQ(Row(rig.mover, "x"), std::to_string(drag.at.x));
        // Relative values are fractions of the parent's size: x 150 gives 150 / 200 = 0.75. The
        // width is untouched by a move, so relW stays at 50 / 200 = 0.25.
        EXPECT_DOUBLE_EQ(rig.Entry().relX, drag.at.x / 200.0);
        EXPECT_DOUBLE_EQ(rig.Entry().relY, drag.at.y / 100.0);
        EXPECT_DOUBLE_EQ(rig.Entry().absX, drag.at.x);
        EXPECT_DOUBLE_EQ(rig.Entry().relW, 0.25);
    }
    // Without Shift nothing moves.
    rig.mover.onSmartComponentMouseDrag(rig.child, PressOn(*rig.child, false, 40, 0));
    EXPECT_EQ(rig.child->getPosition(), juce::Point<int>(30, 15));
    // Wider than its parent: placed at 0.
    rig.child->setBounds(30, 15, 300, 20);
    // The right-hand limit would be 200 - 300 = -100 here, below the left-hand limit of 0, and 0
    // has to win.
    rig.mover.onSmartComponentMouseDown(rig.child, PressOn(*rig.child, true));
    rig.mover.onSmartComponentMouseDrag(rig.child, PressOn(*rig.child, true, 10, 0));
    EXPECT_EQ(rig.child->getX(), 0);
}

TEST_F(DebugPanels, TheMoverStepsWithArrowKeysAndAppliesTypedBounds)
{
    MoverRig rig;
    // Right edge at 150 + 50 = 200 and top at 0, so the first two keys push against the parent's
    // edges.
    rig.child->setTopLeftPosition(150, 0);
    const struct
    {
        int key;
        juce::Point<int> at;
    } steps[] = {{juce::KeyPress::rightKey, {150, 0}},
                 {juce::KeyPress::upKey, {150, 0}},
                 {juce::KeyPress::leftKey, {149, 0}},
                 {juce::KeyPress::downKey, {149, 1}}};
    for (const auto& step : steps)
    {
        // An arrow key counts as handled even when the edge keeps the child from moving.
        EXPECT_TRUE(rig.mover.keyPressed(juce::KeyPress(step.key)));
        EXPECT_EQ(rig.child->getPosition(), step.at) << step.key;
    }
    EXPECT_DOUBLE_EQ(rig.Entry().absY, 1.0);
    EXPECT_FALSE(rig.mover.keyPressed(juce::KeyPress('a')));
    // The rows keep the position of the last refresh.
    EXPECT_EQ(Row(rig.mover, "x"), "10");

    // Return in any row applies x, y, w and h, never the title.
    rig.mover.SetAttributeText("title", "renamed");
    rig.mover.SetAttributeText("x", "5*2");
    rig.mover.SetAttributeText("w", "0");
    rig.mover.SetAttributeText("h", "");
    rig.mover.textEditorReturnKeyPressed(rig.mover.FindAttributeEditor("title")->GetField());
    // The y row was not typed into: it still holds the 10 of the last refresh, so the child jumps
    // from y 1 back to 10. "5*2" gives x 10, and both "0" and the empty text give a size of 0.
    EXPECT_EQ(rig.child->getBounds(), juce::Rectangle<int>(10, 10, 0, 0));
    EXPECT_EQ(rig.child->getName(), "child");
    rig.mover.UpdateFromComponent();
    EXPECT_EQ(Row(rig.mover, "w"), "0");

    // A text that is no expression is logged and changes nothing.
    Brenvik::testing::LogCapture log({"gui"}, kLogError);
    rig.mover.SetAttributeText("x", "12)");
    rig.mover.textEditorReturnKeyPressed(rig.mover.FindAttributeEditor("x")->GetField());
    // One bad row stops the whole update, so the child never ends up with only some of the new
    // bounds.
    EXPECT_EQ(rig.child->getBounds(), juce::Rectangle<int>(10, 10, 0, 0));
    EXPECT_EQ(log.Matching("Unknown character or missing operator").size(), 1u);

    rig.mover.DetachComponent();
    EXPECT_EQ(Row(rig.mover, "title"), "");
    // With nothing attached even an arrow key is left unhandled.
    EXPECT_FALSE(rig.mover.keyPressed(juce::KeyPress(juce::KeyPress::leftKey)));
}

TEST_F(DebugPanels, TheParamEditorShowsTheParameterAndRemembersTheFirstTypedName)
{
    // A reference to the shared table itself, not a copy, so the entry set below is what the
    // widget finds.
    auto& table = BasicParametersDescriptors::GetInstance()->GetEntries();
    BasicParamEntry cutoff;
    cutoff.name = "Cutoff";
    cutoff.displayName = "Filter Cutoff";
    cutoff.value = 0.5f;
    table = {{3, cutoff}};
    juce::Component root;
    {
        // The inner scope destroys the editor, the widgets and the builder before the table they
        // refer to is cleared.
        BasicUIBuilder builder(&root);
        // The id 3 is the key of the entry above, which ties the widget to "Cutoff".
        BoundWidget knob(&builder, {3});
        SmartComponent plain("plain");
        SmartComponentParamEditor editor("Component Param Editor");
        editor.setBounds(0, 0, 500, 170);
        EXPECT_EQ(editor.GetTitle().getName(), "Component Param Editor_title");

        editor.AttachComponent(&knob);
        EXPECT_EQ(Row(editor, "param"), "Cutoff");
        EXPECT_EQ(Row(editor, "val"), "0.5000");
        EXPECT_EQ(Row(editor, "display_name"), knob.GetParamDisplayName());
        juce::TextEditor& field = editor.FindAttributeEditor("display_name")->GetField();
        field.setText("My Cut", false);
        // Return stores the typed name under the current parameter, "Cutoff".
        editor.textEditorReturnKeyPressed(field);

        // Another widget empties the rows and keeps the parameter's name.
        editor.AttachComponent(&plain);
        EXPECT_EQ(Row(editor, "param"), "");
        EXPECT_EQ(editor.GetCurrentParamName(), "Cutoff");
        field.setText("Second", false);
        // Losing focus also submits the text, and the current parameter is still "Cutoff". A name
        // is already stored for it, so "Second" is dropped.
        editor.textEditorFocusLost(field);
        editor.AttachComponent(&knob);
        EXPECT_EQ(Row(editor, "display_name"), "My Cut");
        EXPECT_EQ(editor.GetDisplayNames(), (std::map<std::string, std::string>{{"Cutoff", "My Cut"}}));
        editor.DetachComponent();
    }
    // Empties the shared table so that later tests do not find this entry.
    table.clear();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::Debug
