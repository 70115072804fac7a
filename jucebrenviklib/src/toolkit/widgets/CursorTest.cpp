/*
 * Builds cursors from XML and checks their geometry, edits, painting and errors against a
 * recording model. BuildCursor empties the model's call list, so a test sees just the calls made
 * after building. Tests that need a starting position set the parameter's value before they build,
 * because Create reads it then. Mouse handlers are called directly with made-up events, and host
 * changes go through the model. Where a test builds several cursors, it clears the root between
 * them.
 */
#include "jucebrenviklib/src/toolkit/widgets/Cursor.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The parameter Five (7) has five steps: 0, 0.25, 0.5, 0.75, 1.
class CursorTest : public ButtonTesting::ButtonFixture
{
protected:
    // The builder keeps the first component of a name: each cursor of a
    // test has its own.
    Cursor* BuildCursor(const std::string& attributes, const std::string& children = "",
                        const std::string& title = "c")
    {
        // An empty string means the build raised no error. EXPECT does not stop the test, so
        // callers still check the returned pointer for null before using it.
        EXPECT_EQ(Build("<cursor title=\"" + title + R"(" x="10" y="20" )" + attributes + ">" + children +
                        "</cursor>"),
                  "");
        Cursor* cursor = Find<Cursor>(title);
        model.calls.clear();
        return cursor;
    }

    // Sends a drag with no press before it and no release after it: setting the value depends on
    // neither.
    void DragTo(Cursor& cursor, float x, float y) { cursor.mouseDrag(EventAt(cursor, x, y)); }

    static juce::Image Snapshot(Cursor& cursor)
    {
        // Scale 1 makes pixel coordinates equal to the cursor's own.
        return cursor.createComponentSnapshot(cursor.getLocalBounds(), true, 1.0f);
    }
};

TEST_F(CursorTest, DragSetsTheNearestStepInOneGesture)
{
    Cursor* cursor = BuildCursor(R"(w="100" h="40" param="Five" horizontal="1")");
    ASSERT_NE(cursor, nullptr);
    struct Step
    {
        float x;
        float value;
    };
    // 37 x 4 / 100 = 1.48 gives step 1; 40 gives 1.6, step 2.
    const Step steps[] = {{37.0f, 0.25f}, {40.0f, 0.5f}, {-20.0f, 0.0f}, {130.0f, 1.0f}, {70.0f, 0.75f}};
    for (const Step& step : steps)
    {
        // Each x leads to a step other than the one before, so each drag must write once and yield
        // its own begin, set and end.
        DragTo(*cursor, step.x, 20.0f);
        EXPECT_FLOAT_EQ(model.params[7].value, step.value) << step.x;
        // The drag itself does not move the line; this checks that the change comes back from the
        // model and reaches the position.
        EXPECT_FLOAT_EQ(cursor->GetPosition(), step.value) << step.x;
    }
    EXPECT_EQ(Calls(), (std::vector<std::string>{"begin 7", "set 7=0.25 n", "end 7", "begin 7", "set 7=0.5 n",
                                                 "end 7", "begin 7", "set 7=0 n", "end 7", "begin 7",
                                                 "set 7=1 n", "end 7", "begin 7", "set 7=0.75 n", "end 7"}));
    // The same step again, or a press without moving, writes nothing.
    model.calls.clear();
    // 76 x 4 / 100 = 3.04 is still step 3, the value 0.75 set last.
    DragTo(*cursor, 76.0f, 20.0f);
    cursor->mouseDown(EventAt(*cursor, 76.0f, 20.0f, juce::ModifierKeys::leftButtonModifier));
    cursor->mouseUp(EventAt(*cursor, 76.0f, 20.0f));
    EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(CursorTest, DragNeedsTwoStepsAndRoomToMove)
{
    // One item: nothing to choose. Margins filling the width: no line to
    // drag along.
    int built = 0;
    for (const std::string attributes : {R"(w="100" h="40" param="Single" horizontal="1")",
                                         R"(w="100" h="40" param="Five" horizontal="1" margin-left="60"
                                            margin-right="40")",
                                         R"(w="100" h="40" param="Switch" horizontal="1")"})
    {
        Cursor* cursor = BuildCursor(attributes, "", "c" + std::to_string(++built));
        ASSERT_NE(cursor, nullptr) << attributes;
        // For the filled margins the offset is 70 - 60 = 10 and the range 0, so without the early
        // return the step would come from 10 x 4 / 0.
        DragTo(*cursor, 70.0f, 10.0f);
        EXPECT_EQ(Calls(), std::vector<std::string>{}) << attributes;
        root.ClearRecordedChildren();
    }
}

TEST_F(CursorTest, VerticalLineSitsAboveTheBottomMargin)
{
    // Set before building, so the geometry below comes from the first reading of the value, with
    // no change notice involved.
    model.params[7].value = 0.75f;
    Cursor* cursor = BuildCursor(R"(w="60" h="120" param="Five" margin-top="10" margin-bottom="10"
                                    cursor-color="FF00FF00" upper-overlay-color="800000FF")");
    ASSERT_NE(cursor, nullptr);
    // (1 - 0.75) x 100 + 10 = 35: the line is centred there, the overlay
    // runs from it down to the bottom margin.
    EXPECT_EQ(cursor->GetLineBounds(), juce::Rectangle<float>(0.0f, 32.5f, 60.0f, 5.0f));
    // The bottom margin starts at 120 - 10 = 110, and 110 - 35 leaves a height of 75.
    EXPECT_EQ(cursor->GetOverlayBounds(), juce::Rectangle<float>(0.0f, 35.0f, 60.0f, 75.0f));
    const juce::Image image = Snapshot(*cursor);
    testing::SaveSnapshot(image, "vertical");
    // The rows are chosen one per zone: 34 in the line but above the overlay's start at 35, 20
    // above the line, 60 in the overlay, 115 inside the bottom margin.
    EXPECT_EQ(image.getPixelAt(30, 34), juce::Colour(0xFF00FF00u));
    EXPECT_EQ(image.getPixelAt(30, 20).getAlpha(), 0);
    // Alpha and blue get some slack, since a translucent colour is rounded when it is stored
    // premultiplied and read back.
    EXPECT_NEAR(image.getPixelAt(30, 60).getAlpha(), 0x80, 1);
    EXPECT_GE(image.getPixelAt(30, 60).getBlue(), 0xFD);
    EXPECT_EQ(image.getPixelAt(30, 115).getAlpha(), 0);

    // The value must leave 0.75 first, or the drag would find it unchanged and write nothing. The
    // drag then reverses the drawing: 110 - 35 = 75 of 100, 75 x 4 / 100 = step 3.
    model.ChangeFromHost(7, 0.0f);
    DragTo(*cursor, 30.0f, 35.0f);
    EXPECT_FLOAT_EQ(model.params[7].value, 0.75f);
    // Values beyond 0 .. 1 are drawn at the ends.
    for (const auto& [value, shown] : {std::pair{1.7f, 1.0f}, std::pair{-0.5f, 0.0f},
                                       std::pair{std::numeric_limits<float>::quiet_NaN(), 0.0f}})
    {
        model.ChangeFromHost(7, value);
        EXPECT_EQ(cursor->GetPosition(), shown) << value;
    }
    // The last value shown is 0, so the centre lies on the bottom margin: 1 x 100 + 10 = 110.
    EXPECT_EQ(cursor->GetLineBounds().getCentreY(), 110.0f);
}

TEST_F(CursorTest, ClampToEdgesKeepsTheLineInsideTheMargins)
{
    // The centre moves between 10 and 80. Clamped, it is kept 3 inside, from 13 to 77, so the left
    // edge runs from 10 to 74. Unclamped, half the line may enter a margin, giving 7 and 77. At
    // 0.5 the centre is 45 and both settings agree on 42.
    struct Case
    {
        const char* clamp;
        float value;
        float lineX;
    };
    // Margins 10 and 20 of 100, a line 6 wide.
    const Case cases[] = {
        {"1", 0.0f, 10.0f}, {"1", 1.0f, 74.0f}, {"1", 0.5f, 42.0f},
        {"0", 0.0f, 7.0f},  {"0", 1.0f, 77.0f}, {"0", 0.5f, 42.0f},
    };
    int built = 0;
    for (const Case& c : cases)
    {
        model.params[7].value = c.value;
        Cursor* cursor =
            BuildCursor(std::string(R"(w="100" h="40" param="Five" horizontal="1" margin-left="10"
                                                    margin-right="20" cursor-thickness="6"
                                                    selector-clamp-to-edges=")") +
                            c.clamp + "\"",
                        "", "c" + std::to_string(++built));
        ASSERT_NE(cursor, nullptr);
        EXPECT_FLOAT_EQ(cursor->GetLineBounds().getX(), c.lineX) << c.clamp << " " << c.value;
        // No overlay colour: nothing shows after the line.
        EXPECT_EQ(Snapshot(*cursor).getPixelAt(90, 20).getAlpha(), 0);
        // Removes this cursor before the next case builds its own.
        root.ClearRecordedChildren();
    }
}

TEST_F(CursorTest, SelectorFollowsTheLineAndDragsIt)
{
    model.params[7].value = 0.5f;
    Cursor* cursor = BuildCursor(R"(w="100" h="40" param="Five" horizontal="1" selector-hover-only="1")",
                                 R"(<smartcomponent title="c_CursorSelector" x="0" y="30" w="10" h="10"
                                        bg-color="FFFF0000"/>)");
    ASSERT_NE(cursor, nullptr);
    DeclarativeUI::SmartComponent* selector = cursor->GetSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_FALSE(selector->isVisible());
    // Centred on the line at 50, so x is 50 - 5 = 45; y stays at the 30 given in the XML.
    EXPECT_EQ(selector->getBounds(), juce::Rectangle<int>(45, 30, 10, 10));

    // The cursor takes the mouse on the line and the selector only.
    EXPECT_TRUE(cursor->hitTest(50, 5));
    // x 46 misses the line, which starts at 47.5, but falls on the selector.
    EXPECT_TRUE(cursor->hitTest(46, 38));
    EXPECT_FALSE(cursor->hitTest(20, 5));
    cursor->mouseEnter(EventAt(*cursor, 50.0f, 5.0f));
    EXPECT_TRUE(selector->isVisible());
    // The pointer leaves the line for the selector's place, so the selector must stay visible.
    cursor->mouseExit(EventAt(*cursor, 46.0f, 38.0f));
    EXPECT_TRUE(selector->isVisible());

    // These go to the selector, not the cursor; they can change the value just because the cursor
    // listens to its selector.
    selector->mouseDown(EventAt(*selector, 5.0f, 5.0f, juce::ModifierKeys::leftButtonModifier));
    selector->mouseDrag(EventAt(*selector, 28.0f, 5.0f));
    selector->mouseUp(EventAt(*selector, 28.0f, 5.0f));
    // 45 + 28 = 73 of 100: step 3.
    EXPECT_FLOAT_EQ(model.params[7].value, 0.75f);
    // The selector has moved along with the line: 0.75 x 100 = 75.
    EXPECT_EQ(selector->getBounds().getCentreX(), 75);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"begin 7", "set 7=0.75 n", "end 7"}));
    // With line and selector now around 75, x 20 is outside both and the hover ends.
    cursor->mouseExit(EventAt(*cursor, 20.0f, 5.0f));
    EXPECT_FALSE(selector->isVisible());
}

TEST_F(CursorTest, PointerGoesBackOnTheLineLevelWithThePress)
{
    model.params[7].value = 0.5f;
    Cursor* across = BuildCursor(R"(w="100" h="40" param="Five" horizontal="1")");
    ASSERT_NE(across, nullptr);
    // The line's centre is at 50 of the cursor, which sits at (10, 20).
    const juce::MouseEvent press = EventAt(*across, 30.0f, 12.6f);
    // x is 10 + 50, the line, whatever the event's own 30; y is 20 + 12.6 = 32.6, rounded to 33.
    EXPECT_EQ(across->GetPointerReturnPoint(press), juce::Point<int>(60, 33));
    root.ClearRecordedChildren();

    Cursor* upright = BuildCursor(R"(w="40" h="100" param="Five")", "", "upright");
    ASSERT_NE(upright, nullptr);
    // The axes swap: x is 10 + 12.6, rounded to 23, and y is 20 + 50 = 70, the line's centre.
    EXPECT_EQ(upright->GetPointerReturnPoint(EventAt(*upright, 12.6f, 80.0f)), juce::Point<int>(23, 70));
}

TEST_F(CursorTest, RefusesMarginsAcrossTheMotion)
{
    // Covers each of the four margins, with the direction given as "1", "true", "0" or left out;
    // 0.5 shows that a fraction is refused too.
    const std::pair<std::string, std::string> cases[] = {
        {R"(horizontal="1" margin-top="2")",
         "c: you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal"},
        {R"(horizontal="true" margin-bottom="1")",
         "c: you cannot use margin-top or margin-bottom attr if cursor drag direction is horizontal"},
        {R"(margin-left="3")",
         "c: you cannot use margin-left or margin-right attr if cursor drag direction is vertical"},
        {R"(horizontal="0" margin-right="0.5")",
         "c: you cannot use margin-left or margin-right attr if cursor drag direction is vertical"},
    };
    for (const auto& [attributes, message] : cases)
    {
        const std::string error =
            Build(R"(<cursor title="c" x="0" y="0" w="50" h="50" param="Five" )" + attributes + "/>");
        // The exception's text goes on with the method and a line number; the match stops before
        // the number, so edits that shift lines do not break it.
        EXPECT_NE(error.find(message + "(SetAttributes:"), std::string::npos) << error;
        // A refused cursor must not stay behind under its name, which also lets the next case use
        // "c" again.
        EXPECT_EQ(Find<Cursor>("c"), nullptr) << attributes;
    }
    // Zero margins on the other axis are accepted.
    // (The builder keeps the last error of the failures above.)
    Build(R"(<cursor title="zero" x="0" y="0" w="50" h="50" param="Five" horizontal="1" margin-top="0"/>)");
    EXPECT_NE(Find<Cursor>("zero"), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
