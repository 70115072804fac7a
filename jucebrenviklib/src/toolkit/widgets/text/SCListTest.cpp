/*
 * Tests the list through views built from XML text, driving it with synthetic clicks, direct key
 * calls and resizes. Build creates the view, finds the list and connects recorders to its two
 * signals, so a test calls it first and then compares selection, fill colours and the recorded
 * indexes. A test may call Build again for other attributes, which replaces the list and empties
 * the recorders. Row indexes in the tests count from 0, while the names in the XML count from 1.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/SCList.h"

#include <string>
#include <utility>
#include <vector>

#include <boost/any.hpp>
#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The fill equals the bg-color that Build writes for each row, and the active colour equals the
// default active-color attribute; change them together.
constexpr juce::uint32 kRowListFill = 0xff101010u;
constexpr juce::uint32 kRowListActive = 0xff00ff00u;

// A list "L" of rows L_Item_1 .. L_Item_n, 20 pixels high, stacked; row 2
// carries its Clean child, and a stray L_Item_<n + 2> is no row.
class SCListTest : public ::testing::Test
{
protected:
    SCListTest() { root.setBounds(0, 0, 400, 800); }

    // Returns the builder's last error, empty on success. After a failed build list can be null,
    // so tests assert on the result before using it.
    std::string Build(int rows, const std::string& attributes = R"(active-color="ff00ff00")")
    {
        std::string children;
        for (int n = 1; n <= rows; ++n)
        {
            const std::string name = "L_Item_" + std::to_string(n);
            children +=
                "<smartcomponent title=\"" + name + "\" x=\"0\" y=\"" + std::to_string(20 * (n - 1)) +
                "\" w=\"100\" h=\"20\" bg-color=\"ff101010\">" +
                (n == 2 ? "<smartcomponent title=\"L_Item_2_Clean\" x=\"80\" y=\"0\" w=\"20\" h=\"20\"/>"
                        : "") +
                "</smartcomponent>";
        }
        // Number rows + 1 is left out, so this child lies behind a gap and shows that the search
        // for rows stops there.
        children += "<smartcomponent title=\"L_Item_" + std::to_string(rows + 2) +
                    "\" x=\"0\" y=\"0\" w=\"10\" h=\"10\"/>";
        const std::string main = folder.Write(
            "main.xml",
            "<rootnode syntax_version=\"2\"><components><sclist title=\"L\" x=\"0\" y=\"0\" w=\"100\" "
            "h=\"" +
                std::to_string(20 * (rows + 2)) + "\" check-bounds=\"0\" " + attributes + ">" + children +
                "</sclist></components></rootnode>");
        // What an earlier Build in the same test left behind is removed first, so that neither the
        // lookup of "L" nor the returned error can come from it.
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        list = dynamic_cast<SCList*>(builder.FindComponent("L"));
        lastActive.clear();
        cleaned.clear();
        if (list != nullptr)
        {
            // Connected after the build, so the recorders hold only what the test itself causes.
            Signal("SCList_LastActive")
                .connect([this](const std::string& name, int i) { lastActive.emplace_back(name, i); });
            Signal("SCList_CleanItem").connect([this](const std::string&, int i) { cleaned.push_back(i); });
        }
        return builder.GetLastError();
    }

    // The signal is stored as a pointer inside a boost::any, so the cast must name the exact
    // signature; at and any_cast throw on a wrong name or type.
    boost::signals2::signal<void(const std::string&, int)>& Signal(const char* name)
    {
        return *boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(
            list->mSignals.at(name).object);
    }

    // Sends a press and a release to the target itself, with the left button added to the given
    // modifiers, so no hit test decides who receives the click.
    void Click(DeclarativeUI::SmartComponent& target, juce::ModifierKeys mods = {})
    {
        const juce::ModifierKeys pressed = mods.withFlags(juce::ModifierKeys::leftButtonModifier);
        target.mouseDown(SliderTesting::SliderTestEvent(target, 5, 5, pressed, 1, {5.0f, 5.0f}));
        target.mouseUp(SliderTesting::SliderTestEvent(target, 5, 5, pressed, 2, {5.0f, 5.0f}));
    }
    void ClickRow(int index, juce::ModifierKeys mods = {})
    {
        Click(*list->GetRows().at(static_cast<size_t>(index)), mods);
    }
    juce::uint32 Fill(int index) const
    {
        return list->GetRows().at(static_cast<size_t>(index))->GetBackground().GetColour().getARGB();
    }
    // Checks the list name in each recorded signal on the way, so tests need to compare only the
    // indexes.
    std::vector<int> LastActive() const
    {
        std::vector<int> indexes;
        for (const auto& [name, index] : lastActive)
        {
            EXPECT_EQ(name, "L");
            indexes.push_back(index);
        }
        return indexes;
    }

    // Declared before the components, so that JUCE is set up before they are built and shut down
    // after they are gone.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    SCList* list = nullptr;
    std::vector<std::pair<std::string, int>> lastActive;
    std::vector<int> cleaned;
};

TEST_F(SCListTest, RowsAreTheNumberedChildrenUpToTheFirstGap)
{
    ASSERT_EQ(Build(6), "");
    // Item 7 is missing, so L_Item_8 is not taken as a row.
    ASSERT_EQ(list->GetRows().size(), 6u);
    EXPECT_EQ(list->GetRows()[5]->getName(), "L_Item_6");
    EXPECT_EQ(list->GetVisibleRowCount(), 6);
    EXPECT_TRUE(list->getWantsKeyboardFocus());
    // A word that is no boolean makes the build fail with an error naming the attribute.
    EXPECT_NE(Build(2, R"(allow-empty-selection="maybe")").find("allow-empty-selection"), std::string::npos);
}

TEST_F(SCListTest, ClicksSelectRangesAndToggles)
{
    ASSERT_EQ(Build(6), "");
    const juce::ModifierKeys shift(juce::ModifierKeys::shiftModifier);
    const juce::ModifierKeys command(juce::ModifierKeys::commandModifier);
    // Without an active row Shift acts as a plain click.
    ClickRow(3, shift);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{3});
    EXPECT_EQ(Fill(3), kRowListActive);
    // From active 5, Shift on 2 selects 2 to 5 and tells 5 once.
    ClickRow(5);
    // Drops the signals of the two set-up clicks, so that the range's single signal stands alone.
    lastActive.clear();
    ClickRow(2, shift);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(list->GetActiveIndex(), 5);
    EXPECT_EQ(LastActive(), std::vector<int>{5});
    EXPECT_EQ(Fill(3), kRowListActive);
    // Command toggles: off the active row, the last selected becomes active.
    ClickRow(5, command);
    EXPECT_EQ(list->GetActiveIndex(), 4);
    EXPECT_EQ(Fill(5), kRowListFill);
    // Row 0 was not selected, so in the default mode the toggle goes through SetActive: the
    // selection becomes 2, 3, 4, 0 with 0 active.
    ClickRow(0, command);
    EXPECT_EQ(list->GetActiveIndex(), 0);
    // The Clean child reports its row and leaves the selection.
    const std::vector<int> before = list->GetSelection();
    Click(*list->GetCleanChild(*list->GetRows()[1]));
    EXPECT_EQ(cleaned, std::vector<int>{1});
    EXPECT_EQ(list->GetSelection(), before);
    // A plain click starts again; the other rows get their fill back.
    ClickRow(1);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
    // Row 2 was painted by the Shift range and is repainted when the plain click clears the
    // selection.
    EXPECT_EQ(Fill(2), kRowListFill);

    // Without an empty selection the last row stays; in order mode a toggle
    // adds silently and tells the unchanged index.
    ASSERT_EQ(Build(6, R"(active-color="ff00ff00" allow-empty-selection="0" multi-select-order="1")"), "");
    ClickRow(2);
    // Row 2 is the whole selection here, so the toggle that would empty it is ignored.
    ClickRow(2, command);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{2});
    lastActive.clear();
    ClickRow(4, command);
    EXPECT_EQ(list->GetSelection(), (std::vector<int>{2, 4}));
    // Selected but not painted, because in order mode the row does not pass through SetActive.
    EXPECT_EQ(Fill(4), kRowListFill);
    EXPECT_EQ(LastActive(), std::vector<int>{2});
}

TEST_F(SCListTest, KeysMoveTheActiveRow)
{
    // With 25 rows a page is ceil(2.5) = 3 rows, so page down from 4 gives 7, and page up from 1
    // stops at 0 instead of -2.
    ASSERT_EQ(Build(25), "");
    const struct
    {
        int key;
        int from;
        int to;
    } cases[] = {
        {juce::KeyPress::upKey, -1, 0},      {juce::KeyPress::downKey, 24, 24},
        {juce::KeyPress::pageDownKey, 4, 7}, {juce::KeyPress::pageUpKey, 1, 0},
        {juce::KeyPress::downKey, 3, 4},     {juce::KeyPress::upKey, 3, 2},
    };
    for (const auto& c : cases)
    {
        // Also resets the active index to -1, which is the starting point for the case whose from
        // is -1.
        list->ClearSelection();
        if (c.from >= 0)
            list->SetActive(c.from, false);
        lastActive.clear();
        EXPECT_TRUE(list->HandleNavigationKey(c.key));
        EXPECT_EQ(list->GetActiveIndex(), c.to) << c.key << " from " << c.from;
        EXPECT_EQ(LastActive(), std::vector<int>{c.to});
    }
    EXPECT_FALSE(list->HandleNavigationKey(juce::KeyPress::leftKey));
    // Without rows every key gives -1.
    ASSERT_EQ(Build(0), "");
    EXPECT_TRUE(list->HandleNavigationKey(juce::KeyPress::downKey));
    EXPECT_EQ(LastActive(), std::vector<int>{-1});
}

TEST_F(SCListTest, FitOnChildResizeRestacksVisibleRows)
{
    ASSERT_EQ(Build(4, R"(fit-on-child-resize="1")"), "");
    const auto& rows = list->GetRows();
    // Hidden before the resize, so the restack has a row to pass over.
    rows[2]->setVisible(false);
    EXPECT_EQ(list->GetVisibleRowCount(), 3);
    // Row 1 starts at 20 and now ends at 70. Row 2 is skipped and keeps its 40, row 3 moves from
    // 60 to 70, and the list ends at 90.
    rows[1]->setSize(100, 50);
    EXPECT_EQ(rows[3]->getY(), 70); // row 2, hidden, is skipped
    EXPECT_EQ(rows[2]->getY(), 40);
    EXPECT_EQ(list->getHeight(), 90);
    // Changes the width only; the rows take it over while keeping their heights.
    list->setSize(60, list->getHeight());
    EXPECT_EQ(rows[0]->getWidth(), 60);
    // A list connected to its own slot does not call itself without end.
    auto slot = boost::any_cast<std::function<void(int)>>(list->mSlots.at("SCList_UpdateLastActive").object);
    // The connection refers to the local slot, so the signal must not fire after this test body
    // ends.
    Signal("SCList_LastActive").connect([&slot](const std::string&, int i) { slot(i); });
    // SetActive(1, true) fires the signal, which calls the slot again; that inner call returns at
    // once and the index stays 1.
    slot(1);
    EXPECT_EQ(list->GetActiveIndex(), 1);
}

// The lines the lists log, each with its category, level and place.
TEST_F(SCListTest, LogLinesNameTheirCategoryLevelAndPlace)
{
    ASSERT_EQ(Build(3), "");
    struct Case
    {
        std::function<void()> cause;
        LogLevel level;
        std::string line;
    };
    // The order matters, as each key starts from the row the previous case left: 0, 0, 1, 2, 1.
    // With 3 rows a page is one row.
    const std::vector<Case> cases = {
        {[&] { list->HandleNavigationKey(juce::KeyPress::upKey); }, kLogNotice,
         "Upkey pressed on SCList L, current idx = 0"},
        {[&] { list->HandleNavigationKey(juce::KeyPress::downKey); }, kLogNotice,
         "Downkey pressed on SCList L, current idx = 1"},
        {[&] { list->HandleNavigationKey(juce::KeyPress::pageDownKey); }, kLogNotice,
         "pageDownKey pressed on SCList L, current idx = 2"},
        {[&] { list->HandleNavigationKey(juce::KeyPress::pageUpKey); }, kLogNotice,
         "pageUpKey pressed on SCList L, current idx = 1"},
        {[&] { list->ReorganizeToFit(5); }, kLogError,
         "SCList.cpp:@ [ReorganizeToFit] SCList: ReorganizeToFit called with invalid index 5 (size = 3)"},
    };
    // Gives the first case a known start, so the up key stays at row 0.
    list->SetActive(0, /*notify=*/false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Created before the cause runs and anew for each case, so that a case is matched against
        // its own lines.
        Brenvik::testing::LogCapture log({"gui"}, c.level);
        c.cause();
        const std::vector<std::string> found = log.MatchingPlaced("| " + c.line);
        ASSERT_EQ(found.size(), 1u) << (log.Lines().empty() ? std::string("nothing logged")
                                                            : log.Lines().back());
        EXPECT_EQ(Brenvik::testing::LogCapture::Split(found.front()).category, "gui");
        EXPECT_EQ(Brenvik::testing::LogCapture::Split(found.front()).level,
                  c.level == kLogNotice ? "notice" : "error");
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
