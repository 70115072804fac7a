/*
 * Drives MouseBoundsScroll with made-up mouse events and direct calls of its timer callback, so no
 * test waits for real time. PointEditor stands for an envelope editor: a drag of its point is
 * recorded and passed on to the listeners, which is how the scroller hears of it. The first
 * fixture sets up a zoomed ruler in a window and turns editor positions into drags. The second
 * builds widgets from XML to check what Create accepts and which errors it reports.
 */
#include "jucebrenviklib/src/toolkit/actions/layout/MouseBoundsScroll.h"

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/IMouseBoundsScrollComp.h"
#include "jucebrenviklib/src/toolkit/widgets/envelopes/DraggablePoint.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/TimeRuler.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// An editor as wide as the ruler whose one point, 10 pixels wide, follows
// its drags and tells the editor's listeners, as the envelope editors do.
class PointEditor : public DeclarativeUI::SmartComponent,
                    public DraggablePoint::Owner,
                    public IMouseBoundsScrollComp
{
public:
    PointEditor() : SmartComponent("env")
    {
        // As wide as the ruler is after its zoom, so an x in the editor is the same x on the
        // ruler.
        setBounds(0, 0, 1600, 40);
        point = std::make_unique<DraggablePoint>("pt", this, 0, juce::Point<int>(300, 20), 10);
        addAndMakeVisible(*point);
    }

    // One point, at index 0; any other index, such as -1, gives null.
    DraggablePoint* GetDraggedComponent(int32_t index) override { return index == 0 ? point.get() : nullptr; }

    void PointDragged(DraggablePoint& dragged, int32_t index, juce::Point<int> centre,
                      const juce::MouseEvent& e) override
    {
        dragged.setCentrePosition(centre);
        // Recorded before the listeners are told, because the scroller reads the dragged position
        // and the last event from the editor as soon as it is called.
        RecordDrag(centre.x, index, e);
        ++drags;
        for (DeclarativeUI::ISmartComponentListener* listener : GetListeners())
            listener->onSmartComponentMouseDrag(this, e);
    }

    std::unique_ptr<DraggablePoint> point;
    int drags = 0;
};

// A ruler 400 pixels wide in its window, zoomed four times, scrolled to x,
// and the editor.
class MouseBoundsScrollTest : public ::testing::Test
{
protected:
    MouseBoundsScrollTest()
    {
        window.setBounds(0, 0, 400, 100);
        window.addAndMakeVisible(ruler);
        ruler.setBounds(0, 0, 400, 40);
        ruler.UpdateAfterChildrenLoading();
        // A zoom of 0.25 shows a quarter of the ruler, which makes it 1600 wide in the window of
        // 400. Its x can then run from 0 down to 400 - 1600 = -1200.
        testing::CallSlot(ruler, "NewZoom", 0.25, 0.0);
        // The editor is passed twice: once as the widget to listen to and once as the source of
        // the dragged point.
        scroll = std::make_unique<MouseBoundsScroll>("scroll", editor, editor, ruler);
    }

    void ScrollRulerTo(int x) { ruler.setTopLeftPosition(x, 0); }

    // The point pressed at its centre and dragged to editor x. As the
    // toolkit does, both positions of an event are in the point's current
    // frame, the press staying where it was in the editor.
    void DragPointTo(int x)
    {
        DraggablePoint& point = *editor.point;
        if (!pressed)
        {
            // Kept in editor coordinates, which do not change when the point moves.
            pressDown = point.getBounds().getCentre();
            const juce::Point<float> down = (pressDown - point.getPosition()).toFloat();
            point.mouseDown(Event(point, down, down));
            pressed = true;
        }
        // Worked out anew for each drag, since the point may have moved since the last one. Both
        // positions lose the same offset, so their distance is right wherever the point is:
        // pressed at 300 and dragged to 794, it is 494.
        const juce::Point<float> down = (pressDown - point.getPosition()).toFloat();
        // The height of the press is kept, so the drag is purely horizontal.
        const juce::Point<float> at(static_cast<float>(x - point.getX()), down.y);
        point.mouseDrag(Event(point, at, down));
    }

    static juce::MouseEvent Event(juce::Component& target, juce::Point<float> at, juce::Point<float> down)
    {
        return SliderTesting::SliderTestEvent(target, at.x, at.y, juce::ModifierKeys::leftButtonModifier, 0,
                                              down);
    }

    // Declared first and so destroyed last: the components and the timer need JUCE running for
    // their whole life. For the same reason scroll comes after the editor and the ruler, and is
    // destroyed while both still exist.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component window;
    TimeRuler ruler{"ruler", 20, 10.0f, 1.0f};
    PointEditor editor;
    std::unique_ptr<MouseBoundsScroll> scroll;
    bool pressed = false;
    juce::Point<int> pressDown;
};

TEST_F(MouseBoundsScrollTest, APointPastTheLeftEdgeScrollsByItsDistanceAndHalfItsSize)
{
    ScrollRulerTo(-800);
    const int half = static_cast<int>(editor.point->GetDrawnDiameter() / 2.0f);
    ASSERT_EQ(half, 5) << "a point 10 pixels wide";
    // 5 pixels left of the window: editor x 795 at ruler x -800.
    DragPointTo(795);
    EXPECT_EQ(ruler.getX(), -800 + 5 + half) << "the drag runs one step at once";
    EXPECT_TRUE(scroll->isTimerRunning());
    EXPECT_EQ(ruler.GetScrollOffset(), 5 + half);

    // At the edge now, the point waits for the mouse to go further; then
    // every tick scrolls on and moves the point with the view, as long as
    // the mouse is held.
    scroll->timerCallback();
    // The point sits at 795 - 790 = 5, exactly half its size from the edge, so the amount is 0.
    EXPECT_EQ(ruler.getX(), -790);
    DragPointTo(794);
    // One pixel further left puts the point at 794 - 790 = 4, one short of the margin, so the
    // ruler moves by 1.
    EXPECT_EQ(ruler.getX(), -789);
    const int pointX = editor.point->getX();
    for (int tick = 0; tick < 3; ++tick)
        scroll->timerCallback();
    // Each tick first takes the point 1 to the left in the editor, which leaves it at 4 in the
    // window again, and then scrolls by 1. Three ticks lead from -789 to -786.
    EXPECT_EQ(ruler.getX(), -786);
    EXPECT_EQ(editor.point->getX(), pointX - 3) << "the point stays under the mouse over the scrolled view";

    scroll->onSmartComponentMouseUp(&editor, Event(editor, {}, {}));
    EXPECT_FALSE(scroll->isTimerRunning()) << "the release stops the scrolling at once";
}

TEST_F(MouseBoundsScrollTest, TheRulerNeverLeavesTheWindow)
{
    struct Case
    {
        int rulerX;
        int pointX;
        int expectedX;
        const char* what;
    };
    // Without limits the ruler moves by what is missing to the margin of 5 at either edge. At -800
    // a point at 1300 is at 500 in the window, and 395 - 500 = -105 leads to -905. A point at 1200
    // is at 400 and gives -5, and one at 1000 is at 200, between 5 and 395, and gives 0.
    const Case cases[] = {
        {0, 2, 0, "at the start the left edge scrolls nothing"},
        {-3, -50, 0, "held at x 0"},
        {-800, 1300, -905, "past the right edge by 100"},
        {-1150, 1600, -1200, "held where the right ends meet"},
        {-800, 1200, -805, "a little past the right edge"},
        {-800, 1000, -800, "inside the window nothing moves"},
    };
    for (const Case& c : cases)
    {
        // Ends the previous drag and its timer, so each case starts with a first drag that runs
        // its step and starts the timer afresh.
        scroll->onSmartComponentMouseUp(&editor, Event(editor, {}, {}));
        // Makes the next drag press the point again, at the place where the previous case left it.
        pressed = false;
        ScrollRulerTo(c.rulerX);
        DragPointTo(c.pointX);
        EXPECT_EQ(ruler.getX(), c.expectedX) << c.what;
        EXPECT_LE(ruler.getX(), 0) << c.what;
        EXPECT_GE(ruler.getX(), 400 - ruler.getWidth()) << c.what;
    }
}

TEST_F(MouseBoundsScrollTest, NothingHappensOnceTheEditorOrTheRulerIsGone)
{
    ScrollRulerTo(-800);
    DragPointTo(795);
    // Calls the notification by hand while the editor is still alive, so what follows tests the
    // scroller's own state and not a dangling widget.
    scroll->onSmartComponentDeleted(&editor);
    EXPECT_FALSE(scroll->isTimerRunning());
    const int x = ruler.getX();
    scroll->timerCallback();
    // After the deletion a late tick and a late drag both return before they touch the ruler.
    scroll->onSmartComponentMouseDrag(&editor, Event(editor, {}, {}));
    EXPECT_EQ(ruler.getX(), x);
}

class MouseBoundsScrollCreateTest : public ::testing::Test, public testing::ViewActionFixture
{
};

TEST_F(MouseBoundsScrollCreateTest, CreationNamesWhatIsMissingOrOfAnotherKind)
{
    ASSERT_EQ(Build(R"(<timeruler title="ruler" x="0" y="0" w="400" h="40" max_time="10" ruler_height="20"/>
                       <component title="panel" x="0" y="50" w="40" h="40"/>)",
                    ""),
              "");
    PointEditor editor;
    // The map holds a plain pointer to this local editor, so the entry has to be erased before the
    // test ends.
    builder->GetShared().mComponents["env"] = &editor;
    // The cases follow the order of the checks in Create. Those about the ruler need a valid "env"
    // first, or the error about the dragged widget would come before theirs.
    const std::pair<const char*, const char*> cases[] = {
        {R"(time-ruler="ruler")", "Attribute (dragged-comp) required not defined"},
        {R"(dragged-comp="later" time-ruler="ruler")",
         "Dragged Comp later not found for MouseBoundsScroll s"},
        {R"(dragged-comp="panel" time-ruler="ruler")", "Dragged Comp panel is not a IMouseDragAutoComp "},
        {R"(dragged-comp="env")", "Attribute (time-ruler) required not defined"},
        {R"(dragged-comp="env" time-ruler="nope")", "TimeRuler nope not found for MouseBoundsScroll s"},
        {R"(dragged-comp="env" time-ruler="panel")", "TimerRuler panel is not a TimeRuler "},
    };
    for (const auto& [attributes, error] : cases)
    {
        XmlDocument document;
        std::string text = std::string("<mouseboundsscroll title=\"s\" ") + attributes + "/>";
        // The parser writes into the text and its nodes point there, so the text must be writable
        // and stay alive while the nodes are used.
        document.parse<0>(text.data());
        // The delete matters when Create does not throw: the case then fails without leaking the
        // action.
        const std::string what = DeclarativeUI::testing::ErrorOf(
            [&] { delete MouseBoundsScroll::Create(document.first_node(), "s", builder->GetShared()); });
        // Finding the error at position 0 means that the message starts with it; text after it is
        // allowed.
        EXPECT_EQ(what.rfind(error, 0), 0u) << attributes << " -> " << what;
    }
    XmlDocument document;
    std::string text = R"(<mouseboundsscroll title="s" dragged-comp="env" time-ruler="ruler"/>)";
    document.parse<0>(text.data());
    std::unique_ptr<MouseBoundsScroll> built(
        MouseBoundsScroll::Create(document.first_node(), "s", builder->GetShared()));
    // The constructor has registered the action, and exactly once.
    EXPECT_EQ(editor.GetListeners().count(built.get()), 1u);
    built.reset();
    EXPECT_TRUE(editor.GetListeners().empty()) << "the action leaves the editor when it goes";
    builder->GetShared().mComponents.erase("env");
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
