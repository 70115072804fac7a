/*
 * Builds small views from XML text and checks the rows a dynalist makes from its template: names,
 * copied looks, wiring, places and the fitted height. BuildList supplies one standard list whose
 * attributes and template size vary by test, and the slots are called by name. The last test
 * builds broken views of its own and compares the error text. Expected sizes are written as sums
 * of gap and row height, so a change to the template's size changes them too.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/DynaList.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

class DynaListTest : public ButtonTesting::ButtonFixture
{
protected:
    // A list L over a template T (rows of the given height) holding a
    // button Btn, whose toggle disables its own row.
    DynaList& BuildList(const std::string& attributes, const std::string& templateSize = R"(w="30" h="20")")
    {
        // Cleared before the old view is dropped, so that the fixture does not keep a pointer to a
        // list that is gone.
        mList = nullptr;
        StartOver();
        // The parts stand apart on purpose of the pixel checks: the button covers x 2 to 12, Dot
        // 14 to 24 and Mark 26 to 30, all from y 2 to 12. The template is the connection's
        // destination, so toggling a button acts on the row around it.
        const std::string view = R"(<dynalist title="L" x="0" y="0" w="110" h="40" template-comp="T" )" +
                                 attributes + R"(>
              <signals><connect src="Btn" signal="ToggleStateChanged" dest="T" slot="SetDisabled"/></signals>
              <smartcomponent title="T" x="0" y="0" )" +
                                 templateSize + R"( bg-color="0xFF3060C0">
                <graphics><drawable title="Mark" x="26" y="2" w="4" h="10" bg-color="0xFF20A020"/></graphics>
                <button title="Btn" x="2" y="2" w="10" h="10"/>
                <smartcomponent title="Dot" x="14" y="2" w="10" h="10" bg-color="0xFFE0E0E0"/>
              </smartcomponent>
            </dynalist>)";
        // An empty string from Build means that no error was reported.
        EXPECT_EQ(Build(view), "");
        mList = Find<DynaList>("L");
        EXPECT_NE(mList, nullptr);
        return *mList;
    }
    std::vector<std::string> RowNames() const
    {
        std::vector<std::string> names;
        for (SmartComponent* row : mList->GetRows())
            names.push_back(row->getName().toStdString());
        return names;
    }
    std::vector<juce::Point<int>> RowPositions() const
    {
        std::vector<juce::Point<int>> positions;
        for (SmartComponent* row : mList->GetRows())
            positions.push_back(row->getPosition());
        return positions;
    }
    // Goes through the registered slot and not the method, so the slot's own checks and its
    // catching of errors are tested too.
    static void Call(DynaList& list, const std::string& slot, int count)
    {
        ButtonTesting::ButtonSlot<void(int)>(list, slot)(count);
    }
    static void Call(DynaList& list, const std::string& slot)
    {
        ButtonTesting::ButtonSlot<void()>(list, slot)();
    }

    DynaList* mList = nullptr;
};

TEST_F(DynaListTest, CopiesTheTemplateIntoNamedRowsAndWiresEachRow)
{
    DynaList& list = BuildList(R"(initial-nb-elem="3" padding="4")", R"(w="110" h="20")");
    // The row number comes before the template's name, counted from 0.
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"0T", "1T", "2T"}));
    ASSERT_NE(list.GetTemplate(), nullptr);
    EXPECT_FALSE(list.GetTemplate()->isVisible()) << "the template stays hidden";
    // The prefix is given to the children as well, so the button of row 2 is 2Btn.
    SmartComponent* button = list.GetRows()[2]->GetChild("2Btn", false);
    ASSERT_NE(dynamic_cast<Button*>(button), nullptr) << "a button is copied as a button";

    // The row's own connection: its button disables its row and no other.
    Click(*button);
    EXPECT_FALSE(list.GetRows()[2]->isEnabled());
    EXPECT_TRUE(list.GetRows()[1]->isEnabled());

    // Rows take the list's width, are spaced and fit the list's height.
    EXPECT_EQ(list.GetRows()[0]->getWidth(), 110);
    // Comes to 76, well above the declared height of 40: the list grows to fit its rows.
    EXPECT_EQ(list.getHeight(), 4 + 3 * (4 + 20));
    const juce::Image picture = list.createComponentSnapshot(list.getLocalBounds());
    // The picture is written for looking at; the checks below read single pixels instead.
    JuceBrenvikLib::testing::WriteSnapshotPng(
        picture, (JuceBrenvikLib::testing::detail::BuildFolder() / "DynaListRows.png").string(), 2);
    // Row 1 was not clicked, so it is still enabled. The point at x 60 lies on the bare
    // background, x 18 inside Dot and x 28 inside Mark, which is a drawable and not a child
    // component.
    const int y = list.GetRows()[1]->getY();
    EXPECT_EQ(picture.getPixelAt(60, y + 10), juce::Colour(0xFF3060C0u))
        << "the copy keeps the template's look";
    EXPECT_EQ(picture.getPixelAt(18, y + 6), juce::Colour(0xFFE0E0E0u));
    EXPECT_EQ(picture.getPixelAt(28, y + 6), juce::Colour(0xFF20A020u)) << "and its drawn extras";
}

TEST_F(DynaListTest, SlotsAddAndRemoveRowsAtTheBack)
{
    DynaList& list = BuildList(R"(initial-nb-elem="3" padding="4")");
    Call(list, "Resize", 5);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"0T", "1T", "2T", "3T", "4T"}));
    // Five rows of 20, each with its gap of 4, and the gap on top: 124.
    EXPECT_EQ(list.getHeight(), 4 + 5 * 24);
    // Shrinking removes rows from the back, so row 0 is the one that stays.
    Call(list, "Resize", 1);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"0T"}));
    EXPECT_EQ(list.GetChild("1T", false), nullptr) << "removed rows are deleted";
    Call(list, "EmplaceBack");
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"0T", "1T"})) << "the freed number is reused";
    // The new row is wired too.
    Click(*list.GetRows()[1]->GetChild("1Btn", false));
    EXPECT_FALSE(list.GetRows()[1]->isEnabled());

    // Two rows are left, so the third call meets an empty list and must change nothing.
    Call(list, "DeleteBack");
    Call(list, "DeleteBack");
    Call(list, "DeleteBack");
    EXPECT_TRUE(list.GetRows().empty());
    EXPECT_EQ(list.getHeight(), 4) << "an empty list is the spacing high";

    // Counts that cannot be rows change nothing.
    Call(list, "Resize", 2);
    // Stopped in the slot itself, before the count becomes unsigned.
    Call(list, "Resize", -1);
    // One above the limit gets past the slot and is refused by ResizeRows. Were it cut to the
    // limit instead, 4096 rows would be made.
    Call(list, "Resize", static_cast<int>(DynaList::kMaxRows) + 1);
    EXPECT_EQ(list.GetRows().size(), 2u);
}

TEST_F(DynaListTest, HiddenRowsTakeNoRoom)
{
    DynaList& list = BuildList(R"(initial-nb-elem="3" padding="4")");
    // Taken before anything is hidden, to compare with the place after the layout.
    const int before = list.GetRows()[2]->getY();
    list.GetRows()[1]->setVisible(false);
    // Hiding a row is enough to start the layout; the two left give 4 + 48 = 52.
    EXPECT_EQ(list.getHeight(), 4 + 2 * 24);
    // Only a bound is checked, at least one row height, because the flex layout shares out the
    // free height and sets the exact places.
    EXPECT_LE(list.GetRows()[2]->getY(), before - 20) << "the rows after the hidden one move up";
    list.GetRows()[0]->setVisible(false);
    list.GetRows()[2]->setVisible(false);
    // With every row hidden only the gap on top is left, the same height as for a list without
    // rows.
    EXPECT_EQ(list.getHeight(), 4);
}

TEST_F(DynaListTest, AGridWrapsItsRowsAndClosesGapsOfHiddenOnes)
{
    DynaList& list = BuildList(R"(display="grid" initial-nb-elem="4" padding="5")");
    // Each step is 30 + 5, so x runs 5, 40, 75. A fourth row at 110 would end at 140, past the
    // width of 110, so it starts the second line at y 5 + 20 + 5 = 30.
    EXPECT_EQ(RowPositions(), (std::vector<juce::Point<int>>{{5, 5}, {40, 5}, {75, 5}, {5, 30}}));
    EXPECT_EQ(list.GetRows()[0]->getWidth(), 30) << "grid rows keep the template's size";
    // The gap, the last row's y of 30 and its height of 20 make 55.
    EXPECT_EQ(list.getHeight(), 5 + 30 + 20);
    // Both later rows move up one place, and the last returns to the first line, where 75 + 30 =
    // 105 still fits.
    list.GetRows()[1]->setVisible(false);
    EXPECT_EQ(list.GetRows()[2]->getPosition(), juce::Point<int>(40, 5));
    EXPECT_EQ(list.GetRows()[3]->getPosition(), juce::Point<int>(75, 5));
}

TEST_F(DynaListTest, ReadsItsDisplayAndRefusesBadDeclarations)
{
    // Any display but "grid" is the vertical list.
    for (const char* display : {"Grid", "columns", "vertical"})
    {
        // Each turn builds a new view, so the reference holds only until the next turn.
        DynaList& list = BuildList(std::string(R"(initial-nb-elem="2" display=")") + display + "\"");
        EXPECT_EQ(list.display, DynaListDisplay::Vertical) << display;
        // In a grid the second row would stand to the right of the first, since two rows of 30 fit
        // in 110.
        EXPECT_EQ(list.GetRows()[1]->getX(), 0) << display;
    }

    struct Case
    {
        const char* view;
        const char* error;
    };
    // The view lacking dest fails without any rows, because connections are read with the element.
    // The two with the unknown name Nope ask for one row, because ends are looked up only when a
    // row is made; the error then shows the name with its row prefix, 0Nope.
    const Case cases[] = {
        {R"(<dynalist title="L" x="0" y="0" w="100" h="10"><smartcomponent title="T" x="0" y="0" w="10" h="10"/></dynalist>)",
         "L: Attribute (template-comp) required not defined"},
        {R"(<dynalist title="L" x="0" y="0" w="100" h="10" template-comp="T">
              <smartcomponent title="P" x="0" y="0" w="10" h="10"><smartcomponent title="T" x="0" y="0" w="10" h="10"/></smartcomponent>
            </dynalist>)",
         "L: can't find template_comp 'T'. Must be a direct child of L."},
        {R"(<dynalist title="L" x="0" y="0" w="100" h="10" template-comp="T">
              <signals><connect src="T" signal="MouseClick" slot="SetDisabled"/></signals>
              <smartcomponent title="T" x="0" y="0" w="10" h="10"/></dynalist>)",
         "connect: Attribute (dest) required not defined"},
        {R"(<dynalist title="L" x="0" y="0" w="100" h="10" template-comp="T" initial-nb-elem="1">
              <signals><connect src="Nope" signal="MouseClick" dest="T" slot="SetDisabled"/></signals>
              <smartcomponent title="T" x="0" y="0" w="10" h="10"/></dynalist>)",
         "L: can't find signal src 0Nope"},
        {R"(<dynalist title="L" x="0" y="0" w="100" h="10" template-comp="T" initial-nb-elem="1">
              <signals><connect src="T" signal="MouseClick" dest="Nope" slot="SetDisabled"/></signals>
              <smartcomponent title="T" x="0" y="0" w="10" h="10"/></dynalist>)",
         "L: can't find signal dest 0Nope"},
        {R"(<dynalist title="L" x="0" y="0" w="100" h="10" template-comp="T" initial-nb-elem="1000000000000">
              <smartcomponent title="T" x="0" y="0" w="10" h="10"/></dynalist>)",
         "initial-nb-elem above"},
    };
    for (const Case& c : cases)
    {
        StartOver();
        const std::string error = Build(c.view);
        // Looks for a part of the message, so text before or after it does not matter. An empty
        // result, meaning no error, fails here as well.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
