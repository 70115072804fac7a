/*
 * Builds rows and grids from XML against a fake parameter model, sends them mouse events and
 * checks three things: the values written to the model, the pixels painted and the highlight
 * state. Parameter "Switch" appears as number 4 in the model, and each write is logged there as
 * text. Most geometry uses rows 180 wide and 20 high with nine columns, which makes the spacing a
 * round 20. Tests that name cell pictures must write them before building, as a row with a missing
 * picture is refused.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/MatrixLine.h"

#include <limits>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Opaque and distinct, so one pixel tells an on cell, an off cell and an undrawn one (alpha 0)
// apart.
constexpr juce::uint32 kMatrixOn = 0xFF20C040u;
constexpr juce::uint32 kMatrixOff = 0xFF404040u;

// Counts the presses a row reports.
class MatrixPressSpy : public DeclarativeUI::ISmartComponentListener
{
public:
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
        ++presses;
    }
    int presses = 0;
};

class MatrixLineTest : public ButtonTesting::ButtonFixture
{
protected:
    // cellOn.png and cellOff.png, 20 x 20; the off cell's right column red
    // shows whether a cell was squeezed or clipped.
    void WriteCells()
    {
        WritePicture("cellOn.png", 20, 20,
                     [](juce::Image& image) { image.clear(image.getBounds(), juce::Colour(kMatrixOn)); });
        WritePicture("cellOff.png", 20, 20,
                     [](juce::Image& image)
                     {
                         image.clear(image.getBounds(), juce::Colour(kMatrixOff));
                         // One pixel wide, at the right edge of the picture; it is the first thing
                         // clipping would lose.
                         image.clear({19, 0, 1, 20}, juce::Colours::red);
                     });
    }

    static juce::Image Snapshot(juce::Component& c)
    {
        // Scale 1 makes image pixels match the component's own coordinates.
        return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    }
};

TEST_F(MatrixLineTest, CellsShowTheBitsOfTheMaskedColumnsAndPressesToggleThem)
{
    WriteCells();
    // The first row gets its pictures through the shared prefix, the second by their full names.
    ASSERT_EQ(Build(R"(<matrixline title="all" x="0" y="0" w="180" h="20" param="Switch" nb-column="9"
                                   mask="0x1FF" img-path="cell"/>
                       <matrixline title="low" x="0" y="30" w="180" h="20" param="Switch" nb-column="8"
                                   mask="0x0F" img-on="cellOn.png" img-off="cellOff.png"/>)"),
              "");
    auto* all = Find<MatrixLine>("all");
    auto* low = Find<MatrixLine>("low");
    ASSERT_NE(all, nullptr);
    ASSERT_NE(low, nullptr);
    EXPECT_NE(all->GetImagePath(MatrixLine::kImageOnKey).find("cellOn.png"), std::string::npos);
    EXPECT_EQ(all->GetColumnMask(), 0x1FFu);
    // (180 - 2 * 10) / 8 = 20.
    EXPECT_FLOAT_EQ(all->GetColumnSpacing(), 20.0f);

    model.ChangeFromHost(4, 5.0f); // columns 0 and 2
    // The probes sit at the cell centres 10, 30, 50 and on. The value 5 is binary 101, so columns
    // 0 and 2 are on.
    const juce::Image shown = Snapshot(*all);
    for (int column = 0; column < 9; ++column)
        EXPECT_EQ(shown.getPixelAt(column * 20 + 10, 10).getARGB(),
                  column == 0 || column == 2 ? kMatrixOn : kMatrixOff)
            << column;
    EXPECT_TRUE(testing::MatchesApprovedPicture(shown, "bits"));

    // (20 / 4 + 24) / 20 falls on column 1; pressing again clears it.
    model.calls.clear();
    all->mouseDown(EventAt(*all, 24.0f, 10.0f, juce::ModifierKeys::leftButtonModifier));
    all->mouseDown(EventAt(*all, 24.0f, 10.0f, juce::ModifierKeys::leftButtonModifier));
    // Column 1 is bit 2: 5 ^ 2 = 7, then 7 ^ 2 = 5. Columns 0 and 2 are untouched.
    EXPECT_EQ(model.calls, (std::vector<std::string>{"set 4=7 n", "set 4=5 n"}));
    model.ChangeFromHost(4, 0.0f);
    all->mouseDown(EventAt(*all, 24.0f, 10.0f, juce::ModifierKeys::leftButtonModifier));
    // Pressing from 0 sets just that bit, so the value is 2.
    EXPECT_FLOAT_EQ(model.params[4].value, 2.0f);

    // Columns outside the mask are neither drawn nor written, but the press
    // still reaches the listeners.
    MatrixPressSpy spy;
    low->AddListener(&spy);
    model.ChangeFromHost(4, 0.0f);
    model.calls.clear();
    // Eight columns make the spacing 160 / 7, about 22.9.
    const float spacing = low->GetColumnSpacing();
    // (5 + 114) / 22.9 is about 5.2, so column 5, which the mask 0x0F leaves out.
    low->mouseDown(EventAt(*low, 5.0f * spacing, 10.0f, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(model.calls.empty());
    EXPECT_EQ(spy.presses, 1);
    low->mouseDown(EventAt(*low, 3.0f * spacing, 10.0f, juce::ModifierKeys::leftButtonModifier));
    // Column 3 is within the mask and its bit is 8.
    EXPECT_EQ(model.calls, std::vector<std::string>{"set 4=8 n"});
    const juce::Image masked = Snapshot(*low);
    // The press above left the value at 8, so cell 3 shows the on picture; masked column 5 stays
    // transparent.
    EXPECT_EQ(masked.getPixelAt(static_cast<int>(3.0f * spacing) + 10, 10).getARGB(), kMatrixOn);
    EXPECT_EQ(masked.getPixelAt(static_cast<int>(5.0f * spacing) + 10, 10).getAlpha(), 0);

    // A disabled row ignores presses entirely.
    low->setEnabled(false);
    model.calls.clear();
    low->mouseDown(EventAt(*low, 0.0f, 10.0f, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE(model.calls.empty());
    // Still the two presses from before: a disabled row does not tell its listeners either.
    EXPECT_EQ(spy.presses, 2);
    // The spy is a local and goes away before the fixture's row does, so it must be taken off the
    // list.
    low->RemoveListener(&spy);
}

TEST_F(MatrixLineTest, ValuesOutsideTheBitFieldAndPressesOutsideTheRowAreSafe)
{
    WriteCells();
    // 21 high: the last cell starts at 160 and is squeezed into 20 pixels.
    ASSERT_EQ(Build(R"(<matrixline title="m" x="0" y="0" w="180" h="21" param="Switch" nb-column="9"
                                   mask="511" img-path="cell"/>)"),
              "");
    auto* line = Find<MatrixLine>("m");
    ASSERT_NE(line, nullptr);
    // NaN reads as no bits set, so each cell shows the off picture.
    model.ChangeFromHost(4, std::numeric_limits<float>::quiet_NaN());
    const juce::Image off = Snapshot(*line);
    EXPECT_EQ(off.getPixelAt(170, 10).getARGB(), kMatrixOff);
    // Drawn at its full 21 pixels, the cell would put its red edge at about 180, outside the row,
    // and grey would show here.
    EXPECT_EQ(off.getPixelAt(179, 10).getRed(), 255) << "the last cell is squeezed, not clipped";

    // (5 - 40) / 20 is negative and (5 + 400) / 20 = 20.25 is past column 8, so neither hits a
    // column.
    for (const float x : {-40.0f, 400.0f})
    {
        model.calls.clear();
        line->mouseDown(EventAt(*line, x, 10.0f, juce::ModifierKeys::leftButtonModifier));
        EXPECT_TRUE(model.calls.empty()) << x;
    }
    model.ChangeFromHost(4, -3.0f);
    model.calls.clear();
    line->mouseDown(EventAt(*line, 0.0f, 10.0f, juce::ModifierKeys::leftButtonModifier));
    // The value -3 reads as 0, and x = 0 falls on column 0, so the press writes 1 and not a
    // changed negative number.
    EXPECT_EQ(model.calls, std::vector<std::string>{"set 4=1 n"});
}

TEST_F(MatrixLineTest, AttributesAreReadOrRejected)
{
    WriteCells();
    struct Case
    {
        const char* attributes;
        const char* error; // part of the build error; empty: builds
        uint32_t mask;
        const char* warning; // part of a logged line; empty: none
    };
    // 0xFFFF cut to four columns leaves 0xF, "010" is octal 8, and without nb-column all 24 bits
    // remain. Both "abc" and a missing mask end as 0, but just the first one warns. "many" counts
    // as 0 columns and is refused like 1 and 25.
    const Case cases[] = {
        {R"(nb-column="4" mask="0xFFFF")", "", 0xFu, ""},
        {R"(nb-column="8" mask="010")", "", 010u, ""},
        {R"(mask="0xFFFFFFFF")", "", 0xFFFFFFu, ""},
        {R"(nb-column="8" mask="abc")", "", 0u, "unknown mask :abc"},
        {R"(nb-column="8")", "", 0u, ""},
        {R"(nb-column="1" mask="1")", "nb-column must be between 2 and 24", 0u, ""},
        {R"(nb-column="25" mask="1")", "nb-column must be between 2 and 24", 0u, ""},
        {R"(nb-column="many" mask="1")", "nb-column must be between 2 and 24", 0u, ""},
        {R"(mask="1" mouse-to-parent="maybe")", "mouse-to-parent", 0u, ""},
        {R"(mask="1" img-on="missing.png")", "Can't find image missing.png for matrixline m", 0u, ""},
        {R"(mask="1" img-path="cell" img-off="gone.png")", "Can't find image gone.png for matrixline m", 0u,
         ""},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // Drops the previous case's row, so each build starts from an empty root.
        root.ClearRecordedChildren();
        const std::string name = "m" + std::to_string(index++);
        // Opened before the build and new for each case, so a warning cannot carry over to the
        // next one.
        Brenvik::testing::LogCapture log({"description"}, kLogWarning);
        const std::string error =
            Build("<matrixline title=\"" + name + "\" x=\"0\" y=\"0\" w=\"180\" h=\"20\" param=\"Switch\" " +
                  c.attributes + "/>");
        if (*c.error != '\0')
        {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.attributes << ": " << error;
            // A refused element leaves no row to look at.
            continue;
        }
        ASSERT_EQ(error, "") << c.attributes;
        auto* line = Find<MatrixLine>(name);
        ASSERT_NE(line, nullptr) << c.attributes;
        EXPECT_EQ(line->GetColumnMask(), c.mask) << c.attributes;
        bool warned = false;
        for (const std::string& text : log.Lines())
            warned = warned || (*c.warning != '\0' && text.find(c.warning) != std::string::npos);
        EXPECT_EQ(warned, *c.warning != '\0') << c.attributes;
    }
    // There is no param attribute here, so the message about the required parameter is expected.
    ASSERT_NE(Build(R"(<matrixline title="none" x="0" y="0" w="180" h="20" mask="1"/>)").find("parameter"),
              std::string::npos);
}

TEST_F(MatrixLineTest, HighlightFollowsThePointerOverItsRows)
{
    WriteCells();
    // The rows name no pictures, so they paint no cells and the snapshots show the grid alone. Row
    // r2 opts out of reporting to its parent; the second container has no rows.
    ASSERT_EQ(Build(R"(<matrixhighlight title="grid" x="0" y="0" w="180" h="300" columns="9"
                                        color="FF808080" hl-color="FFFF0000">
                         <matrixline title="r0" x="0" y="0" w="180" h="20" param="Switch" nb-column="9" mask="0x1FF"/>
                         <matrixline title="r1" x="0" y="20" w="180" h="20" param="Switch" nb-column="9" mask="0x1FF"/>
                         <matrixline title="r2" x="0" y="40" w="180" h="20" param="Switch" nb-column="9" mask="0x1FF"
                                     mouse-to-parent="false"/>
                       </matrixhighlight>
                       <matrixhighlight title="empty" x="200" y="0" w="100" h="100" columns="9" color="FF808080"/>)"),
              "");
    auto* grid = Find<MatrixHighlight>("grid");
    auto* r1 = Find<MatrixLine>("r1");
    auto* r2 = Find<MatrixLine>("r2");
    auto* empty = Find<MatrixHighlight>("empty");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(r1, nullptr);
    ASSERT_NE(r2, nullptr);
    ASSERT_NE(empty, nullptr);
    // First row's left edge 0, plus half its height 10, plus i * 20.
    EXPECT_EQ(grid->GetColumnX(), (std::vector<int32_t>{10, 30, 50, 70, 90, 110, 130, 150, 170}));
    EXPECT_EQ(grid->GetRowY(), (std::vector<int32_t>{0, 20, 40}));
    // Reporting to the parent is the default, so r1 registered the grid by itself after loading.
    EXPECT_EQ(r1->GetListeners().count(grid), 1u);
    EXPECT_TRUE(r2->GetListeners().empty());

    // x = 40 is within 10 of both 30 and 50: the first wins.
    const auto move = [&](MatrixLine& row, float x) { row.mouseMove(EventAt(row, x, 10.0f)); };
    r1->mouseEnter(EventAt(*r1, 40.0f, 10.0f));
    move(*r1, 40.0f);
    EXPECT_EQ(grid->GetHighlightedColumn(), 1);
    EXPECT_EQ(grid->GetHighlightedRowY(), 20);
    // 41 is 11 away from the centre at 30, over the limit of 10, and 9 away from the one at 50.
    move(*r1, 41.0f);
    EXPECT_EQ(grid->GetHighlightedColumn(), 2);
    EXPECT_TRUE(grid->IsMatrixHovered());

    // The red lines cross at column 2 of row 1; the grey grid runs through
    // the other centres down to the last row's centre and no further.
    const juce::Image hovered = Snapshot(*grid);
    // Highlight lines are 0.01 * 300 = 3 pixels thick and cover these pixels fully, so the colour
    // can be compared exactly.
    EXPECT_EQ(hovered.getPixelAt(50, 5).getARGB(), 0xFFFF0000u);
    EXPECT_EQ(hovered.getPixelAt(120, 30).getARGB(), 0xFFFF0000u);
    // Grid lines are 1.5 pixels thick and may cover a pixel in part, hence a lower bound instead
    // of an exact colour.
    EXPECT_GT(hovered.getPixelAt(70, 5).getGreen(), 100);
    EXPECT_GT(hovered.getPixelAt(120, 50).getGreen(), 100);
    // The column lines stop at y = 50, the centre of the last row.
    EXPECT_EQ(hovered.getPixelAt(70, 100).getAlpha(), 0);
    EXPECT_TRUE(testing::MatchesApprovedPicture(hovered, "hovered"));

    // Leaving hides the highlight lines but keeps where they were.
    r1->mouseExit(EventAt(*r1, 41.0f, 10.0f));
    EXPECT_FALSE(grid->IsMatrixHovered());
    EXPECT_EQ(grid->GetHighlightedColumn(), 2);
    const juce::Image left = Snapshot(*grid);
    // Grey from the thin grid line is still there, so red is low but not 0.
    EXPECT_LT(left.getPixelAt(50, 5).getRed(), 200);
    EXPECT_EQ(left.getPixelAt(120, 30).getRed(), left.getPixelAt(120, 30).getGreen())
        << "only the grey row line";

    // A row that does not report the pointer never moves the highlight.
    r2->mouseEnter(EventAt(*r2, 90.0f, 10.0f));
    // r2 has no listeners, so the grid hears neither the enter nor the move and keeps column 2 and
    // row 20.
    move(*r2, 90.0f);
    EXPECT_EQ(grid->GetHighlightedColumn(), 2);
    EXPECT_EQ(grid->GetHighlightedRowY(), 20);
    EXPECT_FALSE(grid->IsMatrixHovered());

    // Without rows nothing is drawn, not even a background.
    const juce::Image blank = Snapshot(*empty);
    // A step of 7 samples the whole area without visiting each pixel.
    for (int y = 0; y < 100; y += 7)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(blank.getPixelAt(x, y).getAlpha(), 0) << x << "," << y;
}

TEST_F(MatrixLineTest, HighlightTakesRowsAwayFromItsLeftEdgeAndRejectsOneColumn)
{
    ASSERT_EQ(Build(R"(<matrixhighlight title="grid" x="0" y="0" w="220" h="100" columns="9">
                         <matrixline title="r" x="20" y="10" w="180" h="20" param="Switch" nb-column="9" mask="1"/>
                       </matrixhighlight>)"),
              "");
    auto* grid = Find<MatrixHighlight>("grid");
    auto* row = Find<MatrixLine>("r");
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(row, nullptr);
    // The row starts at x = 20 and its first centre is 10 further in.
    EXPECT_EQ(grid->GetColumnX().front(), 30);
    // x = 10 in the row is its first cell's centre, x = 30 in the grid.
    row->mouseMove(EventAt(*row, 10.0f, 10.0f));
    // There was no enter event before this move: the place is tracked even while the matrix is not
    // hovered.
    EXPECT_EQ(grid->GetHighlightedColumn(), 0);
    // The row's top edge in the grid, not the pointer's y, which would be 20.
    EXPECT_EQ(grid->GetHighlightedRowY(), 10);

    // One column would make the spacing divide by zero, -2 is negative and 30 is past the 24 bits;
    // 0 would be accepted.
    for (const char* columns : {"1", "-2", "30"})
    {
        root.ClearRecordedChildren();
        EXPECT_NE(Build(std::string(R"(<matrixhighlight title="bad)") + columns +
                        R"(" x="0" y="0" w="20" h="20" columns=")" + columns + "\"/>")
                      .find("columns must be 0 or between 2 and 24"),
                  std::string::npos)
            << columns;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
