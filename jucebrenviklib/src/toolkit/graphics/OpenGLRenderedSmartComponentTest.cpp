/*
 * Checks layer painting, context forwarding, wheel scrolling and visible-area notices without
 * attaching an OpenGL context. Context callbacks and wheel events are called by hand, and the
 * results are read from software snapshots, counters and recorded events. In the wheel test, view
 * position and recorder count carry over from step to step, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "jucebrenviklib/src/toolkit/graphics/OpenGLRenderedSmartComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class OpenGLRenderedSmartComponentTest : public ::testing::Test
{
protected:
    // Google Test builds a new fixture for each test, so JUCE's GUI is up before the test body
    // starts and outlives the components that are local to it.
    juce::ScopedJuceInitialiser_GUI mJuce;
};

// A plain widget with a flat fill.
DeclarativeUI::SmartComponent* MakeRenderedTestFill(const std::string& name, juce::Rectangle<int> bounds,
                                                    juce::Colour colour)
{
    auto* widget = new DeclarativeUI::SmartComponent(name);
    widget->GetBackground().SetColour(colour);
    widget->setBounds(bounds);
    return widget;
}

// A layer over a sibling that fills the same area: the tree's own painting
// shows the layer, before and after the OpenGL context exists, since with a
// context the toolkit's OpenGL pass paints the same tree over the frame.
TEST_F(OpenGLRenderedSmartComponentTest, TheTreesPaintingShowsTheLayerInBothPaintings)
{
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 100, 60);
    root.GetBackground().SetColour(juce::Colours::black);
    DeclarativeUI::SmartComponent* below =
        MakeRenderedTestFill("below", {0, 0, 100, 60}, juce::Colours::green);
    root.addAndMakeVisible(below);
    root.RegisterChild(below);
    auto* layer = new OpenGLRenderedSmartComponent("layer");
    layer->setBounds(10, 10, 60, 40);
    layer->GetBackground().SetColour(juce::Colours::blue);
    // Added after the green sibling, so it is painted over it.
    root.addAndMakeVisible(layer);
    root.RegisterChild(layer);
    // Bounds are relative to the layer: its origin (10, 10) plus (10, 10) puts the red fill at
    // (20, 20) to (39, 29) in the root.
    DeclarativeUI::SmartComponent* child = MakeRenderedTestFill("red", {10, 10, 20, 10}, juce::Colours::red);
    layer->addAndMakeVisible(child);
    layer->RegisterChild(child);
    EXPECT_TRUE(layer->IsRenderedWithOpenGL());
    EXPECT_FALSE(layer->HasOpenGLContent());

    const auto expectLayerShown = [&](const char* when)
    {
        const juce::Image tree = root.createComponentSnapshot(root.getLocalBounds(), true, 1.0f);
        // The points pick out one fill each: (25, 25) lies in the red child, (15, 15) in the layer
        // but outside the child, and (80, 55) outside the layer, where the green sibling shows.
        EXPECT_EQ(tree.getPixelAt(25, 25).getARGB(), 0xffff0000u) << when;
        EXPECT_EQ(tree.getPixelAt(15, 15).getARGB(), 0xff0000ffu) << when;
        EXPECT_EQ(tree.getPixelAt(80, 55).getARGB(), 0xff008000u) << when;
        return tree;
    };
    expectLayerShown("software");
    layer->OpenGLContextCreated();
    const juce::Image withContext = expectLayerShown("with a context");
    layer->OpenGLContextClosing();
    expectLayerShown("after the context");
    // Compares the snapshot taken between the created and closing calls.
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(withContext, "layer-in-tree"));
}

TEST_F(OpenGLRenderedSmartComponentTest, AdapterForwardsTheContextOnlyOnTheFirstFrame)
{
    struct CountingLayer : OpenGLRenderedSmartComponent
    {
        using OpenGLRenderedSmartComponent::OpenGLRenderedSmartComponent;
        // Counts the call, then lets the base class handle it as usual.
        void OpenGLContextCreated() override
        {
            ++created;
            OpenGLRenderedSmartComponent::OpenGLContextCreated();
        }
        int created = 0;
    };
    BaseViewOpenGLAdapter adapter("adapter");
    auto* layer = new CountingLayer("layer");
    layer->setBounds(0, 0, 10, 10);
    // The adapter walks its child components, so the layer has to be one to be told.
    adapter.addAndMakeVisible(layer);
    adapter.RegisterChild(layer);
    adapter.RenderOpenGLContent();
    EXPECT_TRUE(adapter.IsContextNotified());
    EXPECT_EQ(layer->created, 1);
    adapter.RenderOpenGLContent();
    EXPECT_EQ(layer->created, 1);
}

// Serves as the parent that receives what a viewport passes on. It does not call the base handler,
// so events end here and each one is counted once.
class WheelRecorder : public juce::Component
{
public:
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel) override
    {
        received.push_back(wheel);
    }
    std::vector<juce::MouseWheelDetails> received;
};

juce::MouseEvent MakeWheelTestEvent(juce::Component& target, juce::ModifierKeys mods)
{
    const juce::Point<float> at(5.0f, 5.0f);
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f,
                            0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), at,
                            juce::Time::getCurrentTime(), 0, false);
}

juce::MouseWheelDetails MakeWheelDetails(float dx, float dy)
{
    // The empty braces zero the remaining fields, so only the two deltas differ between events.
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = dx;
    wheel.deltaY = dy;
    return wheel;
}

TEST_F(OpenGLRenderedSmartComponentTest, ViewportWheelScrollsWhatItCanAndPassesTheRestOn)
{
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(0.01f, 1), 1);
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(-0.01f, 1), -1);
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(0.0f, 16), 0);
    EXPECT_EQ(BrenvikViewport::WheelDeltaToPixels(0.5f, 16), 112);

    WheelRecorder parent;
    parent.setBounds(0, 0, 300, 300);
    BrenvikViewport viewport;
    viewport.setBounds(0, 0, 100, 100);
    parent.addAndMakeVisible(viewport);
    juce::Component content;
    content.setBounds(0, 0, 400, 100);
    // False leaves ownership with the test, as the content lives on the stack.
    viewport.setViewedComponent(&content, false);
    // Horizontal scrolling only.
    viewport.SetScrollBarsShown(false, false, false, true);
    // With a step of 1, a delta of 0.5 becomes 0.5 * 14 = 7 pixels.
    viewport.setSingleStepSizes(1, 1);
    // The content is 300 pixels wider than the view, so 50 leaves room to scroll both ways.
    viewport.setViewPosition(50, 0);

    // No axis can use this delta: vertical scrolling is off and the horizontal delta is 0. It
    // reaches the parent whole.
    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, {}), MakeWheelDetails(0.0f, 0.5f));
    EXPECT_EQ(viewport.getViewPositionX(), 50);
    ASSERT_EQ(parent.received.size(), 1u);
    EXPECT_FLOAT_EQ(parent.received[0].deltaY, 0.5f);

    // With Shift the vertical delta scrolls sideways and nothing goes on.
    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, juce::ModifierKeys::shiftModifier),
                            MakeWheelDetails(0.0f, 0.5f));
    // 50 - 7 = 43: a positive delta moves the view back towards the start.
    EXPECT_EQ(viewport.getViewPositionX(), 43);
    EXPECT_EQ(parent.received.size(), 1u);

    // A horizontal delta scrolls; its vertical part goes on alone.
    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, {}), MakeWheelDetails(-0.01f, 0.25f));
    // -0.01 * 14 = -0.14 is pushed to -1, and 43 - (-1) = 44.
    EXPECT_EQ(viewport.getViewPositionX(), 44);
    ASSERT_EQ(parent.received.size(), 2u);
    EXPECT_FLOAT_EQ(parent.received[1].deltaX, 0.0f);
    EXPECT_FLOAT_EQ(parent.received[1].deltaY, 0.25f);

    // Ctrl keeps the viewport out of it.
    viewport.mouseWheelMove(MakeWheelTestEvent(viewport, juce::ModifierKeys::ctrlModifier),
                            MakeWheelDetails(0.3f, 0.0f));
    // Without Ctrl, 0.3 * 14 = 4.2 would have scrolled by 4 pixels.
    EXPECT_EQ(viewport.getViewPositionX(), 44);
    EXPECT_EQ(parent.received.size(), 3u);

    // Bars shown as needed: a content that fits leaves the wheel to the
    // parent, a taller one takes it.
    BrenvikViewport fitting;
    fitting.setBounds(100, 0, 100, 100);
    parent.addAndMakeVisible(fitting);
    juce::Component chips;
    chips.setBounds(0, 0, 80, 100);
    fitting.setViewedComponent(&chips, false);
    fitting.SetScrollBarsShown(/*vertical=*/true, /*horizontal=*/true, /*verticalWithoutBar=*/false,
                               /*horizontalWithoutBar=*/false);
    fitting.setSingleStepSizes(1, 1);
    // The content is no larger than the view, so neither bar is visible and the parent gets its
    // fourth event.
    fitting.mouseWheelMove(MakeWheelTestEvent(fitting, {}), MakeWheelDetails(0.0f, -0.5f));
    EXPECT_EQ(parent.received.size(), 4u);
    // The viewport follows the size of its content, so the vertical bar is showing before the next
    // wheel event.
    chips.setSize(80, 400);
    fitting.mouseWheelMove(MakeWheelTestEvent(fitting, {}), MakeWheelDetails(0.0f, -0.5f));
    // The view starts at the top, where only a negative delta can move it: 0 - (-7) = 7.
    EXPECT_EQ(fitting.getViewPositionY(), 7);
    EXPECT_EQ(parent.received.size(), 4u);
}

TEST_F(OpenGLRenderedSmartComponentTest, ViewportTellsItsListenersOfTheVisibleArea)
{
    struct Listener : BrenvikViewport::IListener
    {
        void OnVisibleAreaChanged(const juce::Rectangle<int>& area) override { areas.push_back(area); }
        std::vector<juce::Rectangle<int>> areas;
    };
    // Declared before the viewport, so it outlives it; the viewport keeps only a raw pointer.
    Listener listener;
    BrenvikViewport viewport;
    viewport.AddListener(&listener);
    viewport.setBounds(0, 0, 50, 50);
    juce::Component content;
    content.setBounds(0, 0, 200, 200);
    viewport.setViewedComponent(&content, false);
    viewport.setViewPosition(0, 30);
    // Setting bounds and content may notify too, so only the last area is checked, not the number
    // of calls.
    ASSERT_FALSE(listener.areas.empty());
    EXPECT_EQ(listener.areas.back().getY(), 30);
    viewport.RemoveListener(&listener);
    const size_t heard = listener.areas.size();
    // This does change the visible area, so a listener still registered would hear of it.
    viewport.setViewPosition(0, 10);
    EXPECT_EQ(listener.areas.size(), heard);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
