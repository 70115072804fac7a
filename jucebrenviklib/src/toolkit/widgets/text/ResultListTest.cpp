/*
 * Drives a result list with made-up mouse events, key presses and direct timer calls, and checks
 * what it drags, how it scrolls and which pixels it paints. The two test lists are also their own
 * row source, so a test sets up the rows and reads the results on one object. Painting waits for
 * UpdateAfterChildrenLoading, whereas some drag tests run on lists that never got that call.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ISRows.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Rows "Row n" / "Col n", 20 px high in a 400 px list, that record the
// drags they are asked to start and the clicks they report.
class DragTestList : public ResultList, public ISRows, public ResultList::IListener
{
public:
    // ResultList is the first base, so it is constructed before ISRows and mRows. Its constructor
    // may keep the reference to the rows it is given here, but must not ask for rows yet.
    explicit DragTestList(int rows) : ResultList("List", Infos(), *this, ""), mRows(rows)
    {
        SetDragEnabled(true);
        AddListener(static_cast<ResultList::IListener*>(this));
    }
    // Static because the base initialiser calls it before the members of this class exist.
    static SResultListInfos Infos()
    {
        SResultListInfos infos;
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        infos.bgActiveColour = juce::Colour(0xFF3060C0u);
        infos.textActiveColour = juce::Colours::white;
        return infos;
    }
    int GetRowCount() const override { return mRows; }
    std::string GetCellText(int row, int column) const override
    {
        // Rows from mRows on have an empty text: with 3 rows, row 2 gives "Row 2" and row 3 gives
        // nothing.
        return row < mRows ? (column == 0 ? "Row " : "Col ") + std::to_string(row) : "";
    }
    // Records the request instead of starting a real drag, so that a test can compare container,
    // image and offset afterwards.
    void StartDragging(juce::DragAndDropContainer* container, const juce::Image& image,
                       juce::Point<int> offset) override
    {
        starts.push_back({container, image, offset});
    }
    void OnRowClicked(int row, int kind) override { clicks.emplace_back(row, kind); }
    // Set mRows before calling this, so that the new layout sees the new count. The hovered row is
    // cleared because its index may now stand for another row, or for none.
    void OnRowsChanged() override
    {
        mHoveredRow = -1;
        LayOutNewRows();
        repaint();
    }
    // The ratio is a share of the list's width, so the bounds are updated once it is set: 0.05 of
    // 200 px makes a column of 10 px.
    void AddColumn(float widthRatio)
    {
        mColumns.emplace_back();
        mColumns.back().widthRatio = widthRatio;
        UpdateChildrenBounds();
    }

    struct Start
    {
        // Not owned; the tests compare its address and nothing else.
        juce::DragAndDropContainer* container;
        juce::Image image;
        juce::Point<int> offset;
    };
    std::vector<Start> starts;
    std::vector<std::pair<int, int>> clicks;
    // Public so that a test can change the count and then call OnRowsChanged.
    int mRows;
};

// Both a component and a drag container, because a list starts a drag only when it has such a
// parent.
class DragTestContainer : public juce::Component, public juce::DragAndDropContainer
{
};

// The drag distance is the way from down to at, both relative to list. Passing the same point
// twice gives an event without movement, which the marquee test uses for its move and exit.
juce::MouseEvent ListDragEvent(juce::Component& list, juce::Point<float> at, juce::Point<float> down,
                               juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &list, &list, juce::Time(1000), down, juce::Time(1000), 1, true);
}

TEST(ResultListDragTest, SevenPixelsDragTheSelectionAndLeaveItAsItWas)
{
    // Declared first so that it is destroyed last: JUCE has to be running for as long as the
    // components below exist.
    juce::ScopedJuceInitialiser_GUI juce;
    DragTestContainer container;
    container.setSize(400, 400);
    DragTestList list(30);
    list.setBounds(0, 0, 400, 200);
    container.addAndMakeVisible(list);
    list.UpdateAfterChildrenLoading();
    list.SetSelection({2, 1}, false);
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;

    list.mouseDrag(ListDragEvent(list, {10.0f, 56.0f}, {10.0f, 50.0f}, left));
    EXPECT_TRUE(list.starts.empty()) << "6 pixels start nothing";

    // The press at y = 50 falls in row 50 / 20 = 2, which is selected. Command toggles that row
    // out of {2, 1} for the drag, so row 1 alone is left to be dragged.
    list.mouseDrag(ListDragEvent(list, {10.0f, 57.0f}, {10.0f, 50.0f},
                                 left.withFlags(juce::ModifierKeys::commandModifier)));
    ASSERT_EQ(list.starts.size(), 1u);
    EXPECT_EQ(list.starts[0].container, &container);
    EXPECT_EQ(list.GetDraggedRows(), std::vector<int>{1}) << "Command took the row under the pointer out";
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{2, 1})) << "the selection is as before the drag";
    EXPECT_EQ(list.starts[0].image.getHeight(), 20);
    EXPECT_EQ(list.starts[0].image.getWidth(), 400 - 10);
    // The mouse-down row 2 is not dragged: the image hangs above the pointer.
    EXPECT_EQ(list.starts[0].offset, juce::Point<int>(-10, 10 - 20));
    // The button is still down, so this is the same drag although the pointer is now 40 pixels
    // away.
    list.mouseDrag(ListDragEvent(list, {10.0f, 90.0f}, {10.0f, 50.0f}, left));
    EXPECT_EQ(list.starts.size(), 1u) << "one start per drag";
    list.mouseUp(ListDragEvent(list, {10.0f, 90.0f}, {10.0f, 50.0f}, {}));
    EXPECT_TRUE(list.clicks.empty()) << "the mouse-up ends the drag, it is no click";

    // The mouse-up above ended the first drag, so a new press may start another. Row 100 / 20 = 5
    // is not in the selection and takes its place for this drag.
    list.mouseDrag(ListDragEvent(list, {10.0f, 110.0f}, {10.0f, 100.0f}, left));
    ASSERT_EQ(list.starts.size(), 2u);
    EXPECT_EQ(list.GetDraggedRows(), std::vector<int>{5}) << "an unselected row drags alone";
    // The press is at the very top of row 5, while the first one was halfway down row 2. Both
    // expect -10, so the offset does not depend on the place within the row.
    EXPECT_EQ(list.starts[1].offset.y, 10 - 20);
    EXPECT_EQ(list.GetSelection(), (std::vector<int>{2, 1}));

    DragTestList many(40);
    many.setBounds(0, 0, 400, 200);
    container.addAndMakeVisible(many);
    std::vector<int> all(40);
    for (int i = 0; i < 40; ++i)
        all[static_cast<size_t>(i)] = i;
    many.SetSelection(all, false);
    // The press at y = 60 falls in row 3, so four rows reach down to its lower edge and the offset
    // is 10 - 80 = -70. The cap of 25 rows shortens the image to 500 pixels but not the list of
    // dragged rows.
    many.mouseDrag(ListDragEvent(many, {10.0f, 70.0f}, {10.0f, 60.0f}, left));
    ASSERT_EQ(many.starts.size(), 1u);
    EXPECT_EQ(many.starts[0].offset.y, 10 - 4 * 20) << "the mouse-down row 3 is the fourth dragged row";
    EXPECT_EQ(many.starts[0].image.getHeight(), 25 * 20) << "at most 25 rows show";
    EXPECT_EQ(many.GetDraggedRows().size(), 40u);
}

TEST(ResultListDragTest, NoContainerOrNoRowStartsNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DragTestList alone(3);
    alone.setBounds(0, 0, 400, 200);
    const juce::ModifierKeys left = juce::ModifierKeys::leftButtonModifier;
    // 25 pixels from a press on row 0 is far enough, so the lack of a container is what stops this
    // drag.
    alone.mouseDrag(ListDragEvent(alone, {10.0f, 30.0f}, {10.0f, 5.0f}, left));
    EXPECT_TRUE(alone.starts.empty());
    DragTestContainer container;
    container.addAndMakeVisible(alone);
    // Now there is a container, but the three rows end at y = 60 and the press is at 130.
    alone.mouseDrag(ListDragEvent(alone, {10.0f, 150.0f}, {10.0f, 130.0f}, left));
    EXPECT_TRUE(alone.starts.empty()) << "below the rows";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib
{
namespace
{

TEST(ResultListMarqueeTest, ALongTextOnTheHoveredRowWaitsScrollsWaitsAndJumpsBack)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DragTestList list(3);
    list.SetMarqueeEnabled(true);
    list.setBounds(0, 0, 200, 100);
    list.UpdateAfterChildrenLoading();
    // A column of 10 px: "Row 0" does not fit.
    list.AddColumn(0.05f);
    const juce::ModifierKeys none;
    list.mouseMove(ListDragEvent(list, {5.0f, 5.0f}, {5.0f, 5.0f}, none));
    EXPECT_EQ(list.GetMarqueeRow(), 0);
    // Negative: the offset runs from 0 down to this value as the text moves left.
    const int overflow = list.GetMarqueeOverflow();
    ASSERT_LT(overflow, 0);
    EXPECT_TRUE(list.isTimerRunning(ResultList::kMarqueeTimer));
    EXPECT_EQ(list.getTimerInterval(ResultList::kMarqueeTimer), 30);
    // 20 ms for each pixel. The 1000 ms added below are the two waits, one before and one after
    // the scroll.
    const float duration = -overflow * 20.0f;
    std::vector<int> offsets;
    // An overflow of -20 gives 1400 ms, or 46 whole ticks of 30 ms. The three extra ticks carry
    // the loop past the end, so that the jump back is recorded.
    const int ticks = static_cast<int>((1000.0f + duration) / 30.0f) + 3;
    for (int tick = 0; tick < ticks; ++tick)
    {
        // Called directly, without a message loop, so the marquee has to advance by ticks and not
        // by the clock.
        list.timerCallback(ResultList::kMarqueeTimer);
        offsets.push_back(list.GetMarqueeOffsets().at(0));
    }
    EXPECT_EQ(offsets.front(), 0) << "it stands first";
    EXPECT_EQ(offsets[500 / 30], 0);
    EXPECT_EQ(*std::min_element(offsets.begin(), offsets.end()), overflow) << "its end comes into view";
    // The last three samples are left out because the jump back to 0 would break the falling
    // order.
    EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.begin() + ticks - 3, std::greater<int>()));
    EXPECT_EQ(offsets.back(), 0) << "and it jumps back";

    list.mouseExit(ListDragEvent(list, {5.0f, 5.0f}, {5.0f, 5.0f}, none));
    EXPECT_FALSE(list.isTimerRunning(ResultList::kMarqueeTimer));
    EXPECT_EQ(list.GetMarqueeOffsets().at(0), 0);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A resize brings the first selected row back into view, or the top when
// nothing is selected; laying out new rows leaves the view alone.
TEST(ResultListLayoutTest, AResizeKeepsTheSelectionInViewAndNewRowsDoNotScroll)
{
    juce::ScopedJuceInitialiser_GUI juce;
    DragTestList list(30);
    list.setBounds(0, 0, 400, 200);
    list.UpdateAfterChildrenLoading();
    list.SetSelection({25, 3}, /*scrollTo=*/false);
    ASSERT_EQ(list.GetScrollY(), 0);

    // Row 25 comes first in the selection, though not in the list. It lies at 500 to 520, so the
    // view has to scroll; row 3 would have been visible at 0 already.
    list.setSize(380, 200);
    const int h = list.GetRowHeight();
    EXPECT_GE(25 * h, list.GetScrollY()) << "row 25 is in view";
    EXPECT_LE(26 * h, list.GetScrollY() + list.getHeight());

    // The view is still far down the list here, so the two checks below tell keeping the view from
    // going to the top.
    list.SetSelection({}, /*scrollTo=*/false);
    const int scrolled = list.GetScrollY();
    list.mRows = 31;
    list.OnRowsChanged();
    EXPECT_EQ(list.GetScrollY(), scrolled) << "new rows keep the view";
    // The width has to differ from the current 380, as JUCE reports a resize only when the size
    // changes.
    list.setSize(400, 200);
    EXPECT_EQ(list.GetScrollY(), 0) << "with nothing selected a resize shows the top";
}

// An arrow moves the view by at most one and a half rows, so that the list
// glides after the selection; a wrap crosses the whole list at once.
TEST(ResultListLayoutTest, ArrowsScrollByARowAndAHalfAndWrapsAcrossTheList)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Down from row 0 selects row 1, far above a view at 400, which moves 30 pixels to 370. Up
    // from row 20 moves a view at 0 to 30 in the same way. Up from row 0 wraps to row 29 and goes
    // straight to the end, 31 * 20 - 200 = 420.
    struct Case
    {
        int selected;
        int scrollY;
        int key;
        int expectedScrollY;
    };
    // 30 rows of 20 px and one trailing row in a 200 px list: at most 420.
    const Case cases[] = {
        {0, 400, juce::KeyPress::downKey, 370},
        {20, 0, juce::KeyPress::upKey, 30},
        {0, 0, juce::KeyPress::upKey, 420},
        {29, 420, juce::KeyPress::downKey, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected);
        DragTestList list(30);
        list.setBounds(0, 0, 400, 200);
        list.UpdateAfterChildrenLoading();
        list.SetSelection({c.selected}, /*scrollTo=*/false);
        list.SetScrollY(c.scrollY);
        // Makes sure that the starting position was not clamped, or the expected step would be
        // measured from elsewhere.
        ASSERT_EQ(list.GetScrollY(), c.scrollY);
        EXPECT_TRUE(list.keyPressed(juce::KeyPress(c.key)));
        EXPECT_EQ(list.GetScrollY(), c.expectedScrollY);
    }
}

// Rows "Row n" in one column of a 200 x 100 list, 20 px high, white text on
// a clear ground; row 1 is not clickable.
class PaintTestList : public ResultList, public ISRows
{
public:
    explicit PaintTestList(float paddingX, const std::string& icon = "", int justification = 33)
        : ResultList("Paint", Infos(paddingX, icon), *this, "")
    {
        SetTextColour(juce::Colours::white);
        mColumns.emplace_back();
        mColumns.back().widthRatio = 1.0f;
        mColumns.back().justification = justification;
        setBounds(0, 0, 200, 100);
    }
    static SResultListInfos Infos(float paddingX, const std::string& icon)
    {
        SResultListInfos infos;
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        infos.paddingX = paddingX;
        infos.bgActiveColour = juce::Colour(0xFFFF0000u);
        infos.textActiveColour = juce::Colours::white;
        infos.nonClickableIcon = icon;
        return infos;
    }
    int GetRowCount() const override { return 3; }
    std::string GetCellText(int row, int) const override
    {
        return row >= 0 && row < 3 ? "Row " + std::to_string(row) : "";
    }
    bool IsRowClickable(int row) const override { return row != 1; }
    void OnRowsChanged() override {}

    // The rightmost column painted in row's band, -1 when none.
    static int RightmostInk(const juce::Image& image, int row)
    {
        // Scanning from the right makes the first hit the answer. Two pixels are skipped at the
        // top and bottom of the band to leave out the separators, which reach the right edge and
        // would hide where the text ends. The ground must be clear and the list unscrolled.
        for (int x = image.getWidth() - 1; x >= 0; --x)
            for (int y = row * 20 + 2; y < row * 20 + 18; ++y)
                if (image.getPixelAt(x, y).getAlpha() > 0)
                    return x;
        return -1;
    }
};

// Rows are drawn from the left margin on and their separators run to the
// right edge; nothing is drawn before the list is ready.
TEST(ResultListPaintTest, RowsStartAtTheMarginAndSeparatorsReachTheRightEdge)
{
    juce::ScopedJuceInitialiser_GUI juce;
    PaintTestList grounded(0.0f);
    grounded.SetBackgroundColour(juce::Colours::black);
    EXPECT_EQ(grounded.CreateSnapshot().getPixelAt(100, 50).getAlpha(), 0) << "not ready";
    grounded.UpdateAfterChildrenLoading();
    EXPECT_EQ(grounded.CreateSnapshot().getPixelAt(100, 50).getARGB(), 0xFF000000u) << "ready";

    PaintTestList list(0.1f);
    list.UpdateAfterChildrenLoading();
    list.UpdateChildrenBounds();
    list.SetSelection({0}, /*scrollTo=*/false);
    const juce::Image image = list.CreateSnapshot();
    // p = 20: the selected row's fill starts there.
    EXPECT_EQ(image.getPixelAt(5, 2).getAlpha(), 0);
    // x = 150 lies beyond the short text, so the plain fill shows.
    EXPECT_EQ(image.getPixelAt(150, 2).getARGB(), 0xFFFF0000u);
    // Row 1's separator, in the text colour at a tenth, from p to the edge.
    EXPECT_EQ(image.getPixelAt(5, 39).getAlpha(), 0);
    // A tenth of 255 rounds to 26, which is 0x1A. Row 1 covers y = 20 to 39, so its separator is
    // on its last line.
    EXPECT_EQ(image.getPixelAt(25, 39).getARGB(), 0x1AFFFFFFu);
    EXPECT_EQ(image.getPixelAt(199, 39).getARGB(), 0x1AFFFFFFu);
}

// A row that is not clickable leaves a row height of column 0 free, and its
// icon, when there is one, ends half a row height short of the column's end.
TEST(ResultListPaintTest, RowsThatAreNotClickableShowTheirIconAndAShorterText)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // The column is 200 pixels wide and a row 20 high. Right-aligned text ends near 200 in row 0
    // but near 180 in row 1, which gives up a row height. The icon of row 1 ends near 200 - 10 =
    // 190, and clickable row 2 shows its short text without an icon.
    const struct
    {
        const char* icon;
        int justification;
        int row;
        int from;
        int to;
    } cases[] = {
        {"", juce::Justification::centredRight, 0, 190, 199},
        {"", juce::Justification::centredRight, 1, 170, 180},
        {"X", juce::Justification::centredLeft, 1, 180, 190},
        {"X", juce::Justification::centredLeft, 2, 20, 60},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.icon) + " row " + std::to_string(c.row));
        PaintTestList list(0.0f, c.icon, c.justification);
        list.UpdateAfterChildrenLoading();
        list.UpdateChildrenBounds();
        const int ink = PaintTestList::RightmostInk(list.CreateSnapshot(), c.row);
        // An unpainted row gives -1 and fails here, since from is at least 20.
        EXPECT_GE(ink, c.from);
        EXPECT_LE(ink, c.to);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
