/*
 * Builds lists from XML, drives them with synthetic mouse events, key codes, slots or size
 * changes, and checks the rows, selection, signals, pixels and layout that result. BuildList keeps
 * the newest list in mList and records two of its signals in emitted, so ClickRow and Selected act
 * on whichever list was built last. Row indices are zero-based while row names count from 1, so
 * index 2 is L_Item_3.
 */
#include "jucebrenviklib/src/widgets/SCList.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// These repeat the bg-color and default active-color in BuildList's XML; change them together or
// the pixel checks fail.
constexpr juce::uint32 kSCListRowFill = 0xFF303030u;
constexpr juce::uint32 kSCListActiveFill = 0xFF3060C0u;

class SCListTest : public ButtonTesting::ButtonFixture
{
protected:
    // A list L of rows L_Item_1..n, 20 high, row 3 with a Clean child.
    SCList& BuildList(int rows, const std::string& attributes = R"(active-color="0xFF3060C0")")
    {
        // A test may build several lists, so the children recorded so far go first; otherwise the
        // lookup of L below could find an older list.
        root.ClearRecordedChildren();
        root.setSize(400, 600);
        std::string children;
        for (int n = 1; n <= rows; ++n)
        {
            const std::string name = "L_Item_" + std::to_string(n);
            children +=
                R"(<smartcomponent title=")" + name + R"(" x="0" y=")" + std::to_string((n - 1) * 20) +
                R"(" w="100" h="20" bg-color="0xFF303030">)" +
                (n == 3 ? R"(<smartcomponent title="L_Item_3_Clean" x="80" y="2" w="16" h="16"/>)" : "") +
                "</smartcomponent>";
        }
        // Short lists stay 200 high and long ones grow to hold their rows: 6 rows need 120 and get
        // 200, 25 rows get 500.
        EXPECT_EQ(Build(R"(<sclist title="L" x="0" y="0" w="100" h=")" +
                        std::to_string(std::max(200, rows * 20)) + "\" " + attributes + ">" + children +
                        "</sclist>"),
                  "");
        // The builder's names still hold earlier builds.
        mList = dynamic_cast<SCList*>(root.GetChild("L", false));
        EXPECT_NE(mList, nullptr);
        // Both signals land in one vector: activating index 3 adds "L 3", a clean request for
        // index 2 adds "clean 2".
        ButtonTesting::ButtonSignal<void(const std::string&, int)>(*mList, "SCList_LastActive")
            .connect([this](const std::string& list, int index)
                     { emitted.push_back(list + " " + std::to_string(index)); });
        ButtonTesting::ButtonSignal<void(const std::string&, int)>(*mList, "SCList_CleanItem")
            .connect([this](const std::string&, int index)
                     { emitted.push_back("clean " + std::to_string(index)); });
        return *mList;
    }
    void ClickRow(int index, juce::ModifierKeys mods = {})
    {
        SmartComponent& row = *mList->GetRows()[static_cast<size_t>(index)];
        row.mouseDown(EventAt(row, 5.0f, 5.0f, mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
        row.mouseUp(EventAt(row, 5.0f, 5.0f, mods));
    }
    std::vector<int> Selected() const
    {
        std::vector<int> selected;
        // Negative entries are dropped and the rest sorted, so tests compare which rows are
        // selected, not the order they were picked in.
        for (int index : mList->GetSelection())
            if (index >= 0)
                selected.push_back(index);
        std::sort(selected.begin(), selected.end());
        return selected;
    }

    SCList* mList = nullptr;
    std::vector<std::string> emitted;
};

// In JUCE commandModifier is the Command key on macOS and Ctrl on Windows and Linux.
const juce::ModifierKeys kSCListShift(juce::ModifierKeys::shiftModifier);
const juce::ModifierKeys kSCListCommand(juce::ModifierKeys::commandModifier);

TEST_F(SCListTest, FindsItsNumberedRowsUpToTheFirstGap)
{
    // L_Item_3 is absent, so the search ends after two rows and L_Item_4 is not counted as one.
    ASSERT_EQ(Build(R"(<sclist title="L" x="0" y="0" w="100" h="100">
        <smartcomponent title="L_Item_1" x="0" y="0" w="100" h="20"/>
        <smartcomponent title="L_Item_2" x="0" y="20" w="100" h="20"/>
        <smartcomponent title="L_Item_4" x="0" y="40" w="100" h="20"/>
      </sclist>)"),
              "");
    auto* list = Find<SCList>("L");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetRows().size(), 2u);
    EXPECT_EQ(list->GetRows()[1]->getName(), "L_Item_2");
}

TEST_F(SCListTest, ClicksSelectRowsAsShiftAndCommandSay)
{
    struct Click
    {
        int row;
        juce::ModifierKeys mods;
    };
    struct Case
    {
        const char* what;
        const char* attributes;
        std::vector<Click> clicks;
        std::vector<int> selected;
        int active;
        std::vector<std::string> lastEmitted;
    };
    // A Shift range keeps its starting row active: 5, then Shift on 2, selects 2 to 5 with 5
    // active. Removing the active row passes activity to one still selected: with 1 and 4
    // selected, Command on 4 leaves 1 active. Emptying the selection gives -1 and no signal; a
    // refused removal changes nothing and is silent too.
    const Case cases[] = {
        {"Shift with no active row is a plain click", "", {{3, kSCListShift}}, {3}, 3, {"L 3"}},
        {"Shift from active 5 to 2", "", {{5, {}}, {2, kSCListShift}}, {2, 3, 4, 5}, 5, {"L 5"}},
        {"Command adds and activates", "", {{1, {}}, {4, kSCListCommand}}, {1, 4}, 4, {"L 4"}},
        {"Command removes the active row", "", {{1, {}}, {4, kSCListCommand}, {4, kSCListCommand}}, {1}, 1, {"L 1"}},
        {"Command removing the last row empties", "", {{1, {}}, {1, kSCListCommand}}, {}, -1, {}},
        {"no empty selection", R"(allow-empty-selection="0")", {{1, {}}, {1, kSCListCommand}}, {1}, 1, {}},
        {"order mode adds only", R"(multi-select-order="1")", {{1, {}}, {4, kSCListCommand}}, {1, 4}, 1, {"L 1"}},
        {"order mode removing the active row",
         R"(multi-select-order="1")",
         {{1, {}}, {4, kSCListCommand}, {1, kSCListCommand}},
         {4},
         4,
         {"L 4"}},
        {"single selection",
         R"(allow-multiple-selection="0")",
         {{1, {}}, {4, kSCListShift}, {5, kSCListCommand}},
         {5},
         5,
         {"L 5"}},
    };
    for (const Case& c : cases)
    {
        // The space at the end of the raw string keeps the colour attribute apart from the one
        // appended to it.
        BuildList(6, std::string(R"(active-color="0xFF3060C0" )") + c.attributes);
        for (const Click& click : c.clicks)
        {
            emitted.clear();
            ClickRow(click.row, click.mods);
        }
        EXPECT_EQ(Selected(), c.selected) << c.what;
        EXPECT_EQ(mList->GetActiveIndex(), c.active) << c.what;
        EXPECT_EQ(emitted, c.lastEmitted) << c.what;
    }
}

TEST_F(SCListTest, SelectedRowsShowTheActiveFillAndGetTheirOwnBack)
{
    SCList& list = BuildList(6);
    ClickRow(4);
    ClickRow(1, kSCListShift);
    const juce::Image picture = list.createComponentSnapshot(list.getLocalBounds());
    JuceBrenvikLib::testing::WriteSnapshotPng(
        picture, (JuceBrenvikLib::testing::detail::BuildFolder() / "SCListSelection.png").string(), 2);
    // The sampled point is halfway down each row and left of the Clean child, which starts at x
    // 80.
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(picture.getPixelAt(50, row * 20 + 10),
                  juce::Colour(row >= 1 && row <= 4 ? kSCListActiveFill : kSCListRowFill))
            << "row " << row;

    // A click on the Clean child speaks for its row and leaves the selection.
    emitted.clear();
    SmartComponent& clean = *list.GetRows()[2]->GetChild("L_Item_3_Clean", false);
    clean.mouseDown(EventAt(clean, 2.0f, 2.0f, juce::ModifierKeys::leftButtonModifier));
    clean.mouseUp(EventAt(clean, 2.0f, 2.0f));
    // The exact match also shows that SCList_LastActive stayed silent.
    EXPECT_EQ(emitted, std::vector<std::string>{"clean 2"});
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3, 4}));

    ClickRow(0);
    const juce::Image after = list.createComponentSnapshot(list.getLocalBounds());
    EXPECT_EQ(after.getPixelAt(50, 10), juce::Colour(kSCListActiveFill));
    // y 50 lies in index 2, which was selected until the plain click on index 0 replaced the
    // selection.
    EXPECT_EQ(after.getPixelAt(50, 50), juce::Colour(kSCListRowFill)) << "a deselected row gets its fill back";

    // Without an active colour no fill changes.
    SCList& plain = BuildList(3, R"(active-color="0x00000000")");
    ClickRow(1);
    EXPECT_EQ(plain.createComponentSnapshot(plain.getLocalBounds()).getPixelAt(50, 30),
              juce::Colour(kSCListRowFill));
}

TEST_F(SCListTest, ArrowAndPageKeysMoveTheActiveRow)
{
    struct Case
    {
        int rows;
        int active;
        int key;
        int expected;
    };
    // Moves stop at the ends: Up with no active row lands on 0, Down on the last of six rows stays
    // at 5, and Page Up from 1 stops at 0.
    const Case cases[] = {
        {6, -1, juce::KeyPress::upKey, 0},      {6, 5, juce::KeyPress::downKey, 5},
        {6, 2, juce::KeyPress::downKey, 3},     {25, 4, juce::KeyPress::pageDownKey, 7},
        {25, 1, juce::KeyPress::pageUpKey, 0},  {0, -1, juce::KeyPress::downKey, -1},
        {0, -1, juce::KeyPress::pageUpKey, -1},
    };
    for (const Case& c : cases)
    {
        SCList& list = BuildList(c.rows);
        if (c.active >= 0)
            ClickRow(c.active);
        emitted.clear();
        // A navigation key counts as handled and emits the active index even when the row cannot
        // move; an empty list emits "L -1".
        EXPECT_TRUE(list.Navigate(c.key));
        EXPECT_EQ(list.GetActiveIndex(), c.expected) << c.rows << " rows, key " << c.key;
        EXPECT_EQ(emitted, std::vector<std::string>{"L " + std::to_string(c.expected)});
    }
    EXPECT_FALSE(mList->Navigate(juce::KeyPress::returnKey));
}

TEST_F(SCListTest, ItsOwnSignalWiredBackToItsSlotEnds)
{
    SCList& list = BuildList(4);
    auto slot = ButtonTesting::ButtonSlot<void(int)>(list, "SCList_UpdateLastActive");
    // The click's signal calls the slot, which sets the active row and could signal again; without
    // the list's guard this would recurse. slot is captured by reference, so the signal must not
    // fire after the test body ends.
    ButtonTesting::ButtonSignal<void(const std::string&, int)>(list, "SCList_LastActive")
        .connect([&slot](const std::string&, int index) { slot(index); });
    ClickRow(2);
    EXPECT_EQ(list.GetActiveIndex(), 2);
    slot(3);
    EXPECT_EQ(Selected(), std::vector<int>{3});
}

TEST_F(SCListTest, FittingRestacksTheVisibleRowsBelowAResizedOne)
{
    SCList& list = BuildList(4, R"(fit-on-child-resize="1")");
    list.GetRows()[2]->setVisible(false);
    EXPECT_EQ(list.GetVisibleRowCount(), 3);
    // Growing index 1 from 20 to 50 moves index 3 from y 60 to 70 and brings the list's height
    // from 200 to 90.
    list.GetRows()[1]->setSize(100, 50);
    EXPECT_EQ(list.GetRows()[3]->getY(), 20 + 50) << "the hidden row is skipped";
    EXPECT_EQ(list.getHeight(), 20 + 50 + 20);
    list.setSize(160, list.getHeight());
    EXPECT_EQ(list.GetRows()[0]->getWidth(), 160);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
