/*
 * Drives a navigator over a small fixed tree with keys, clicks, commands, random draws and
 * deletions, and compares the outcome with exact texts. NavigationRig builds the tree, then
 * connects the navigator to a Targets object that appends signals, parameter writes and close
 * requests to one string. A test acts, reads that string with Take, which also empties it, and
 * reads the columns with Marks. The order of calls therefore matters: an event that was not taken
 * shows up in the next Take.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "basictools/files/fixtures/TempFolder.h"

#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBBrowserTree.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBNavigator.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/MCBTreeNode.h"
#include "jucebrenviklib/src/model/MultiColumnBrowser/fixtures/TreeText.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Key = MCBNavigator::Key;

// A browser over a fixed tree whose signals, parameter writes and close
// requests are written down in order.
struct NavigationRig
{
    explicit NavigationRig(const std::string& tree, const std::string& start = "Bass/b1",
                           MCBBrowserSettings settings = {})
    {
        // The settings must be in place before Rebuild: the None/Empty entry of the dummy test is
        // not in kTree's text and comes in through settings.dummyItem.
        browser.settings = settings;
        TreeText::Source source(tree, start);
        browser.Rebuild(source, "/nowhere");
        // The navigator starts without columns, and this call derives them from the selected
        // node's path. With kTree and Bass/b1, Marks then gives 3:0:0 3:0:0.
        navigator.RefreshColumns();
    }

    // Columns as "rows:selected:pre-selected" joined by " ".
    std::string Marks() const
    {
        // In 3:0:1 2:-1:0 the first column has three rows with row 0 selected and row 1
        // pre-selected, and the second has two rows, none selected, with row 0 pre-selected.
        // Without columns the text is empty.
        std::string text;
        for (const MCBColumnState& column : navigator.Columns())
            text += (text.empty() ? "" : " ") + std::to_string(column.rowCount) + ":" +
                    std::to_string(column.selectedRow) + ":" + std::to_string(column.preSelectedRow);
        return text;
    }
    std::string Take()
    {
        std::string taken;
        // Swapping with an empty string hands out the events and clears them in one go, so the
        // next expectation sees only what happened since.
        std::swap(taken, events);
        return taken;
    }

    // Writes what the navigation reports into events.
    struct Targets final : IMCBNavigatorTargets
    {
        explicit Targets(std::string& written) : events(written) {}
        void EmitSignal(std::string_view name, const std::string& value) override
        {
            events += std::string(name) + "=" + value + ";";
        }
        void WriteParameter(int parameter, const std::string& text) override
        {
            // A parameter shows up by its number. In the expectations below, a pre-selected leaf
            // writes its path to 1 and its name to 3, and a chosen leaf writes them to 0 and 2.
            events += std::to_string(parameter) + "=" + text + ";";
        }
        void CloseBrowser() override { events += "close;"; }
        // These two reports leave no trace in events, so the expected strings say nothing about
        // them.
        void OnLeafChosen(MCBTreeNode&) override {}
        void OnCategoryChosen(MCBTreeNode&) override {}
        std::string& events;
    };

    // Members are built in this order and destroyed in reverse: events exists before targets
    // refers to it, and browser and targets exist before navigator does, and each outlives its
    // user.
    MCBBrowserTree browser;
    std::string events;
    Targets targets{events};
    MCBNavigator navigator{browser, targets};
};

// Column 0 has three rows in these tests; column 1 has three, two or one, depending on whether
// Bass, Keys or Pads is open.
const char* const kTree = "Bass{b1,b2,b3},Keys{k1,k2},Pads{p1}";

TEST(MCBNavigatorTest, ArrowsMoveThePreSelectionAndReturnMakesTheChoice)
{
    NavigationRig rig(kTree);
    EXPECT_EQ(rig.Marks(), "3:0:0 3:0:0");
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Down));
    EXPECT_EQ(rig.Take(), "1=Bassb2;3=b2;");
    // Only the pre-selected row moves to b2; the selected row stays on b1 until Return.
    EXPECT_EQ(rig.Marks(), "3:0:0 3:0:1");
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Return));
    // The order counts: first the four signals, then the parameters, then the close request.
    // Parent and first column give the same name because the tree has only two levels.
    EXPECT_EQ(rig.Take(), "ParentItemNameChanged=Bass;FirstColumnItemNameChanged=Bass;ItemNameChanged=b2;"
                          "ItemPathChanged=Bassb2;0=Bassb2;2=b2;close;");
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "b2");

    // Past the last row the walk goes on in the next category.
    rig.navigator.KeyPressed(Key::Down);
    rig.Take();
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Down));
    EXPECT_EQ(rig.Take(), "1=Keysk1;3=k1;");
    // The selected b2 lies in Bass, so column 0 keeps row 0 selected, while column 1 now lists
    // Keys and has no selected row.
    EXPECT_EQ(rig.Marks(), "3:0:1 2:-1:0");
    EXPECT_EQ(rig.browser.activeColumn, 1u);
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Up));
    EXPECT_EQ(rig.Take(), "1=Bassb3;3=b3;");
    // With Bass shown again, the selected b2 gets its mark back in row 1 beside the pre-selected
    // b3 in row 2.
    EXPECT_EQ(rig.Marks(), "3:0:0 3:1:2");
}

TEST(MCBNavigatorTest, RotationWrapsInsideTheCategory)
{
    MCBBrowserSettings settings;
    settings.useBrowsingRotation = true;
    NavigationRig rig(kTree, "Bass/b3", settings);
    EXPECT_TRUE(rig.navigator.Navigate(1, {.preSelect = true}));
    EXPECT_EQ(rig.browser.preSelectedNode->GetName(), "b1");
    // This step starts from the selected b3, not from the pre-selected b1, and so wraps to b1
    // instead of reaching b2.
    EXPECT_TRUE(rig.navigator.Navigate(1, {}));
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "b1");
    EXPECT_EQ(rig.Marks(), "3:0:0 3:0:0");
}

TEST(MCBNavigatorTest, LeftAndRightMoveBetweenColumns)
{
    NavigationRig rig(kTree, "Keys/k2");
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Left));
    EXPECT_EQ(rig.browser.preSelectedNode->GetName(), "Keys");
    EXPECT_EQ(rig.browser.activeColumn, 0u);
    // Pre-selecting a category writes no parameter and sends no signal.
    EXPECT_EQ(rig.Take(), "");
    // The selection lies below the category: its row stays marked.
    EXPECT_EQ(rig.Marks(), "3:1:1 2:1:1");
    EXPECT_FALSE(rig.navigator.KeyPressed(Key::Left));
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Right));
    // Right enters at the first row, k1, and not at k2, from where Left had come.
    EXPECT_EQ(rig.browser.preSelectedNode->GetName(), "k1");
    EXPECT_EQ(rig.Take(), "1=Keysk1;3=k1;");
    EXPECT_FALSE(rig.navigator.KeyPressed(Key::Right));
}

TEST(MCBNavigatorTest, ReturnAndEscapeCloseAsConfigured)
{
    NavigationRig rig(kTree);
    rig.navigator.KeyPressed(Key::Left);
    rig.Take();
    // No pre-selected entry: nothing is chosen, yet the browser closes.
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Return));
    EXPECT_EQ(rig.Take(), "close;");
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Escape));
    EXPECT_EQ(rig.Take(), "close;");
    EXPECT_FALSE(rig.navigator.KeyPressed(Key::Other));

    MCBBrowserSettings settings;
    settings.closeOnEscape = false;
    settings.closeOnReturn = false;
    NavigationRig open(kTree, "Bass/b1", settings);
    // An Escape that does not close counts as unused, while Return below is still used, because it
    // makes the choice.
    EXPECT_FALSE(open.navigator.KeyPressed(Key::Escape));
    EXPECT_TRUE(open.navigator.KeyPressed(Key::Return));
    // The choice itself still writes signals and parameters, so only the absence of a close
    // request is checked.
    EXPECT_EQ(open.Take().find("close"), std::string::npos);
}

TEST(MCBNavigatorTest, ClicksSelectEntriesAndOpenCategories)
{
    NavigationRig rig(kTree);
    EXPECT_TRUE(rig.navigator.OnItemClicked(1, 2));
    EXPECT_EQ(rig.Take(), "ParentItemNameChanged=Bass;FirstColumnItemNameChanged=Bass;ItemNameChanged=b3;"
                          "ItemPathChanged=Bassb3;0=Bassb3;2=b3;close;");
    EXPECT_TRUE(rig.navigator.OnItemClicked(0, 1));
    EXPECT_EQ(rig.Take(), "");
    EXPECT_EQ(rig.browser.preSelectedNode->GetName(), "Keys");
    // The new column shows the category's rows, none marked.
    EXPECT_EQ(rig.Marks(), "3:0:1 2:-1:-1");
    // Keys has two rows and only two columns are shown, so row 7 and column 5 hit nothing and
    // report nothing.
    EXPECT_FALSE(rig.navigator.OnItemClicked(1, 7));
    EXPECT_FALSE(rig.navigator.OnItemClicked(5, 0));
    EXPECT_EQ(rig.Take(), "");

    MCBBrowserSettings settings;
    settings.closeOnClick = false;
    settings.selectOnClick = false;
    NavigationRig cursor(kTree, "Bass/b1", settings);
    // With selectOnClick off, a click only pre-selects: the parameters 1 and 3 are written and b1
    // stays selected.
    EXPECT_TRUE(cursor.navigator.OnItemClicked(1, 1));
    EXPECT_EQ(cursor.Take(), "1=Bassb2;3=b2;");
    EXPECT_EQ(cursor.browser.selectedNode->GetName(), "b1");
}

TEST(MCBNavigatorTest, ADummyEntryWritesEmptyTextsButSignalsItsName)
{
    MCBBrowserSettings settings;
    settings.dummyItem = "None//Empty";
    NavigationRig rig(kTree, "None/Empty", settings);
    rig.navigator.ValidateReference();
    // No close request follows, although closeOnReturn keeps its default: closing belongs to the
    // Return key, not to ValidateReference.
    EXPECT_EQ(rig.Take(), "ParentItemNameChanged=None;FirstColumnItemNameChanged=None;ItemNameChanged=Empty;"
                          "ItemPathChanged=;0=;2=;");
}

TEST(MCBNavigatorTest, WithoutPreSelectionArrowsMoveTheSelection)
{
    MCBBrowserSettings settings;
    settings.preSelection = false;
    // This suppresses the writes to 0 and 2 that a choice otherwise makes; the signals still go
    // out.
    settings.notifyParamChange = false;
    NavigationRig rig(kTree, "Bass/b1", settings);
    EXPECT_TRUE(rig.navigator.KeyPressed(Key::Down));
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "b2");
    EXPECT_EQ(rig.Take(), "ParentItemNameChanged=Bass;FirstColumnItemNameChanged=Bass;ItemNameChanged=b2;"
                          "ItemPathChanged=Bassb2;");
    // Both marks move together, so the pre-selected row follows the selection even with
    // pre-selection off.
    EXPECT_EQ(rig.Marks(), "3:0:0 3:1:1");
}

TEST(MCBNavigatorTest, CommandsStepValidateAndGoBack)
{
    NavigationRig rig(kTree, "Bass/b3");
    // On screen with select-on-click on, Next moves the selection itself.
    EXPECT_TRUE(rig.navigator.Next(true));
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "k1");
    EXPECT_EQ(rig.Take(), "ParentItemNameChanged=Keys;FirstColumnItemNameChanged=Keys;ItemNameChanged=k1;"
                          "ItemPathChanged=Keysk1;0=Keysk1;2=k1;");
    EXPECT_TRUE(rig.navigator.Previous(true));
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "b3");
    rig.Take();
    // Unlike Next above, this moves only the pre-selection, from b3 into the next category.
    EXPECT_TRUE(rig.navigator.NavigateToNext());
    EXPECT_EQ(rig.Take(), "1=Keysk1;3=k1;");
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "b3");

    rig.navigator.Back();
    EXPECT_EQ(rig.browser.preSelectedNode->GetName(), "Keys");
    // The first Validate enters the category Keys and pre-selects k1; only the second one, now on
    // a leaf, changes the selection.
    rig.navigator.Validate();
    EXPECT_EQ(rig.browser.preSelectedNode->GetName(), "k1");
    EXPECT_EQ(rig.Take(), "1=Keysk1;3=k1;");
    rig.navigator.Validate();
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "k1");
    EXPECT_NE(rig.Take().find("ItemNameChanged=k1;"), std::string::npos);
    // Going backward from the first row of Keys lands on the last row of Bass.
    EXPECT_TRUE(rig.navigator.NavigateToPrevious());
    EXPECT_EQ(rig.browser.preSelectedNode->GetName(), "b3");
}

TEST(MCBNavigatorTest, RandomChoicesStayInTheRestrictedCategories)
{
    testing::TempFolder resources;
    const std::string restriction = resources.Write("random.txt", "Keys;Pads\n");
    NavigationRig rig(kTree, "Keys/k1");
    // A fixed seed makes rand() repeat the same draws on each run with the same library.
    std::srand(5);
    for (int draw = 0; draw < 50; ++draw)
    {
        rig.navigator.SelectRandom(restriction);
        const std::string top(rig.browser.selectedNode->parent->GetName());
        EXPECT_TRUE(top == "Keys" || top == "Pads") << top;
        // A random choice moves both nodes, so no older pre-selection stays behind.
        EXPECT_EQ(rig.browser.preSelectedNode, rig.browser.selectedNode);
    }
    rig.Take();
    while (rig.browser.selectedNode->GetName() != "p1")
        rig.navigator.SelectRandom(restriction);
    // Pads is row 2 of the first column, and its single entry p1 is row 0 of the second.
    EXPECT_EQ(rig.Marks(), "3:2:2 1:0:0");
    EXPECT_NE(rig.Take().find("ItemNameChanged=p1;ItemPathChanged=Padsp1;0=Padsp1;2=p1;"), std::string::npos);
}

TEST(MCBNavigatorTest, ConfirmedDeletionsFindTheirNodeAgain)
{
    NavigationRig rig(kTree, "Bass/b2");
    const auto refuse = [](MCBTreeNode&) { return false; };
    const auto accept = [](MCBTreeNode&) { return true; };
    // The path holds child positions from the root down: child 0 is Bass, and its child 1 is b2.
    EXPECT_FALSE(rig.navigator.DeleteConfirmed({0, 1}, "b2", refuse));
    EXPECT_EQ(TreeText::Write(*rig.browser.root), "Bass{b1,b2,b3},Keys{k1,k2},Pads{p1}");
    // A rebuild moved another node to that place.
    EXPECT_FALSE(rig.navigator.DeleteConfirmed({0, 1}, "b9", accept));
    EXPECT_FALSE(rig.navigator.DeleteConfirmed({0, 7}, "b2", accept));

    rig.Take();
    EXPECT_TRUE(rig.navigator.DeleteConfirmed({0, 1}, "b2", accept));
    EXPECT_EQ(TreeText::Write(*rig.browser.root), "Bass{b1,b3},Keys{k1,k2},Pads{p1}");
    // The entry that followed b2 takes over the selection and moves up to row 1 of the two that
    // remain.
    EXPECT_EQ(rig.browser.selectedNode->GetName(), "b3");
    EXPECT_EQ(rig.browser.preSelectedNode, rig.browser.selectedNode);
    EXPECT_EQ(rig.Marks(), "3:0:0 2:1:1");

    EXPECT_TRUE(rig.navigator.DeleteConfirmed({0}, "Bass", accept));
    EXPECT_EQ(TreeText::Write(*rig.browser.root), "Keys{k1,k2},Pads{p1}");
    // The selected b3 went with its category, so neither node is left and no column is shown.
    EXPECT_EQ(rig.browser.selectedNode, nullptr);
    EXPECT_EQ(rig.browser.preSelectedNode, nullptr);
    EXPECT_EQ(rig.Marks(), "");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
