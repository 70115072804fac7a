/*
 * Exercises a zoomable container end to end, mostly from a small XML view built through the
 * fixture and partly from components assembled by hand. Mouse handlers, timer callbacks and clicks
 * are called directly with made-up events, so no test waits for real time. Slots and signals are
 * fetched by name and signature, and results are read back from the content's bounds and the
 * viewport's position, which mirror each other with opposite signs. The later tests put a
 * self-sizing result list inside the container and check that the two agree on height, width and
 * scroll position.
 */
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/SilentOpenGLCalls.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ISRows.h"
#include "jucebrenviklib/src/toolkit/widgets/text/ResultList.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using ButtonTesting::ButtonSignal;
using ButtonTesting::ButtonSlot;

// A 200x100 container over a 400x300 content of four coloured quarters.
std::string ZoomableView(const std::string& attributes, const std::string& extra = "")
{
    return R"(<zoomablecomponent title="Zoom" x="0" y="0" w="200" h="100" attached_comp="Content" )" +
           attributes +
           R"(><smartcomponent title="Content" x="0" y="0" w="400" h="300" check-bounds="0" bg-color="0xFF203040">
                <smartcomponent title="TL" x="0" y="0" w="200" h="150" bg-color="0xFFC04040"/>
                <smartcomponent title="BR" x="200" y="150" w="200" h="150" bg-color="0xFF40C040"/>
              </smartcomponent>)" +
           extra + "</zoomablecomponent>";
}

// A container named "Zoom" over the child named attached, owned by root.
ZoomableComponent* AddZoomable(DeclarativeUI::SmartComponent& root, const std::string& attached, bool zooming,
                               juce::Rectangle<int> bounds)
{
    // The result is not ready for use yet: the caller still has to add and register the attached
    // child and then call UpdateAfterChildrenLoading, which moves that child into the viewport and
    // throws when it is not there.
    auto* zoomable =
        new ZoomableComponent("Zoom", attached, zooming, /*stretchWidth=*/false, /*buttonCombos=*/true,
                              /*useKeyboard=*/true);
    zoomable->setBounds(bounds);
    root.addAndMakeVisible(zoomable);
    // Becoming a JUCE child and becoming a recorded child are separate steps, and the code needs
    // both.
    root.RegisterChild(zoomable);
    return zoomable;
}

// Builds a container from XML and feeds it synthetic mouse events. Drag leaves the button pressed,
// so a test can look at the state in mid-drag and must call mouseUp itself to end it.
class ZoomableComponentTest : public ButtonTesting::ButtonFixture
{
protected:
    ZoomableComponent& BuildZoomable(const std::string& attributes, const std::string& extra = "")
    {
        StartOver();
        const std::string error = Build(ZoomableView(attributes, extra));
        // EXPECT is used here because gtest's ASSERT macros return without a value, which a
        // function returning a reference cannot do.
        EXPECT_EQ(error, "");
        auto* zoomable = dynamic_cast<ZoomableComponent*>(root.GetChild("Zoom", false));
        EXPECT_NE(zoomable, nullptr);
        return *zoomable;
    }
    static juce::Point<int> View(ZoomableComponent& z) { return z.GetViewport().getViewPosition(); }
    static juce::MouseEvent ZoomEvent(ZoomableComponent& z, juce::Point<float> at, juce::Point<float> down,
                                      juce::ModifierKeys mods)
    {
        // Both positions are relative to z, which is event component and originator alike. The
        // click count stays 1 and the times stay 0, even for double clicks, since the tests call
        // the matching handler directly.
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f,
                                0.0f, 0.0f, &z, &z, juce::Time(0), down, juce::Time(0), 1, false);
    }
    // A press at down, a drag to at, with mods throughout.
    static void Drag(ZoomableComponent& z, juce::Point<float> down, juce::Point<float> at,
                     juce::ModifierKeys mods)
    {
        z.mouseDown(ZoomEvent(z, down, down, mods));
        z.mouseDrag(ZoomEvent(z, at, down, mods));
    }
};

TEST_F(ZoomableComponentTest, BuildErrorsNameTheFault)
{
    const std::string content = R"(<smartcomponent title="Content" x="0" y="0" w="10" h="10"/>)";
    const auto zoomable = [&](const std::string& attributes, const std::string& children)
    {
        return R"(<zoomablecomponent title="Zoom" x="0" y="0" w="50" h="50" )" + attributes + ">" + children +
               "</zoomablecomponent>";
    };
    struct Case
    {
        std::string view;
        const char* message;
    };
    // Apart from the last, each case breaks one rule on an otherwise complete container, so the
    // message can only come from that rule. "Top" fails because the edge names are case-sensitive,
    // and the last case puts a header directly under the root, where no zoomable parent exists.
    const Case cases[] = {
        {zoomable("", content), "Attribute (attached_comp) required not defined"},
        {zoomable(R"(attached_comp="Content" controller_comp="Other")", content),
         "Zoomable Zoom uses deprecated attribute controller_comp"},
        {zoomable(R"(attached_comp="Content" adapt-to-children-height="1" adapt-to-children-width="true")",
                  content),
         "Zoom : A zoomable comp can't adapt to children both width and height."},
        {zoomable(R"(attached_comp="Missing")", content),
         "ZoomableComponent Zoom : undefined attached_comp Missing"},
        {zoomable(R"(attached_comp="Content")",
                  content + R"(<zoomableheader title="Head" x="0" y="0" w="50" h="10"/>)"),
         "Head : A zoomable header must have fixed-edge attribute."},
        {zoomable(R"(attached_comp="Content")",
                  content + R"(<zoomableheader title="Head" x="0" y="0" w="50" h="10" fixed-edge="Top"/>)"),
         R"(Head : zoomable header fixed-edge attribute should be one of "top", "bottom", "left", "right".)"},
        {R"(<zoomableheader title="Head" x="0" y="0" w="50" h="10" fixed-edge="top"/>)",
         "Parent of ZoomableHeader should be a ZoomableComponent"},
    };
    for (const Case& c : cases)
    {
        StartOver();
        const std::string error = Build(c.view);
        // Searching for the message instead of comparing lets the builder add text around it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\n" << error;
    }
}

TEST_F(ZoomableComponentTest, SlotsMoveTheViewAndTheContentStaysFindable)
{
    // Without bars the view is the full 200x100, so the scroll range is 400 - 200 = 200 across and
    // 300 - 100 = 200 down. The positions expected below rest on these numbers.
    ZoomableComponent& zoomable = BuildZoomable(R"(show-scrollbar="0")");
    DeclarativeUI::SmartComponent* content = zoomable.GetContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(zoomable.GetChild("Content", false), content) << "still a recorded child";
    // In the JUCE tree the content now hangs below the viewport, not directly below the container,
    // which is why the lookup above depends on the recorded children.
    EXPECT_EQ(content->getParentComponent(),
              zoomable.GetViewport().getViewedComponent()->getParentComponent());
    EXPECT_EQ(zoomable.GetViewport().getBounds(), juce::Rectangle<int>(0, 0, 200, 100));

    ButtonSlot<void()>(zoomable, "ScrollToBottomRight")();
    EXPECT_EQ(View(zoomable), juce::Point<int>(200, 200));
    juce::Image picture = zoomable.createComponentSnapshot(zoomable.getLocalBounds());
    testing::WriteSnapshotPng(picture, (testing::detail::BuildFolder() / "ZoomableBottomRight.png").string(),
                              2);
    // With the view at (200, 200), widget pixel (100, 50) is content pixel (300, 250), which lies
    // inside BR.
    EXPECT_EQ(picture.getPixelAt(100, 50), juce::Colour(0xFF40C040u)) << "the lower-right quarter shows";

    // Proportions are clamped to 0..1 and then multiplied by the range of 200: 2.0 counts as 1 and
    // gives 200, -1.0 counts as 0, and 0.25 gives 50. NaN ends up at 0 instead of reaching the
    // integer conversion.
    const std::pair<std::pair<double, double>, juce::Point<int>> proportions[] = {
        {{2.0, -1.0}, {200, 0}},
        {{0.5, 0.5}, {100, 100}},
        {{0.0, 1.0}, {0, 200}},
        {{std::nan(""), 0.25}, {0, 50}}};
    for (const auto& [args, expected] : proportions)
    {
        ButtonSlot<void(double, double)>(zoomable, "ScrollToProportion")(args.first, args.second);
        EXPECT_EQ(View(zoomable), expected) << args.first << ", " << args.second;
    }
    ButtonSlot<void()>(zoomable, "ScrollToTopLeft")();
    EXPECT_EQ(View(zoomable), juce::Point<int>(0, 0));
    juce::MouseWheelDetails wheel{};
    // A negative deltaY scrolls down. The step is small enough that pixel (100, 50) still falls
    // into TL afterwards.
    wheel.deltaY = -0.1f;
    zoomable.mouseWheelMove(ZoomEvent(zoomable, {10.0f, 10.0f}, {10.0f, 10.0f}, {}), wheel);
    EXPECT_GT(View(zoomable).y, 0) << "a wheel beside the content scrolls the view";
    EXPECT_EQ(zoomable.createComponentSnapshot(zoomable.getLocalBounds()).getPixelAt(100, 50),
              juce::Colour(0xFFC04040u));
}

TEST_F(ZoomableComponentTest, DragsScrollOrZoomByTheirKeys)
{
    const juce::ModifierKeys command =
        juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys plain = juce::ModifierKeys::leftButtonModifier;
    const juce::ModifierKeys commandShift = command.withFlags(juce::ModifierKeys::shiftModifier);
    struct Case
    {
        const char* attributes;
        juce::ModifierKeys mods;
        float toY;
        juce::Rectangle<int> content;
        int viewX;
    };
    // Each drag starts at (100, 50) with the view at x 20 and ends at x 80.
    // A horizontal zoom stretches by dy / widget height around x 100 of the
    // widget, a vertical one by dy / content height around y 50.
    const Case cases[] = {
        {"", plain, 60.0f, {-40, 0, 400, 300}, 40},
        {"", command, 60.0f, {-32, 0, 440, 300}, 32},
        {"", commandShift, 80.0f, {-20, -5, 400, 330}, 20},
        {R"(button-combos="0")", plain, 60.0f, {-52, 0, 440, 300}, 52},
        {R"(zooming="0")", command, 60.0f, {-40, 0, 400, 300}, 40},
        {R"(scroll-x-on-drag="0")", plain, 60.0f, {-20, 0, 400, 300}, 20},
    };
    // Traced from content x -20: the plain drag moves it by 80 - 100 = -20 to -40. The Command
    // drag has dy 10, so the ratio is 10 / 100 = 0.1; the anchor lies 100 + 20 = 120 into the
    // content, which moves by -12 to -32 and widens to 440. With Shift, 30 / 300 = 0.1 gives
    // height 330 and y -5. Without button combos one drag does both, -20 - 12 - 20 = -52, with the
    // zoom anchored at the place before the scroll.
    for (const Case& c : cases)
    {
        // Each round builds another container titled "Zoom" under the same root, and BuildZoomable
        // finds it by that name, so the earlier records are dropped first.
        root.ClearRecordedChildren();
        ZoomableComponent& zoomable = BuildZoomable(c.attributes);
        // A start away from 0 makes the content's offset count in the anchor; at 0 an anchor taken
        // in widget coordinates would give the same result.
        zoomable.GetViewport().setViewPosition(20, 0);
        Drag(zoomable, {100.0f, 50.0f}, {80.0f, c.toY}, c.mods);
        EXPECT_EQ(zoomable.GetContent()->getBounds(), c.content)
            << c.attributes << " " << c.mods.getRawFlags();
        EXPECT_EQ(View(zoomable).x, c.viewX) << c.attributes << " " << c.mods.getRawFlags();
        zoomable.mouseUp(ZoomEvent(zoomable, {80.0f, c.toY}, {100.0f, 50.0f}, c.mods));
        EXPECT_FALSE(zoomable.IsZoomDragActive());
    }
}

TEST_F(ZoomableComponentTest, ZoomingOutStopsAtTheWidgetAndCommandDoubleClickFits)
{
    ZoomableComponent& zoomable = BuildZoomable("");
    const juce::ModifierKeys command =
        juce::ModifierKeys::commandModifier | juce::ModifierKeys::leftButtonModifier;
    // dy is -90 over a height of 100, so the plain ratio of -0.9 would leave 400 * 0.1 = 40
    // pixels; the width stops at the widget's 200 instead.
    Drag(zoomable, {0.0f, 90.0f}, {0.0f, 0.0f}, command);
    EXPECT_EQ(zoomable.GetContent()->getWidth(), 200) << "never narrower than the widget";
    zoomable.mouseUp(ZoomEvent(zoomable, {0.0f, 0.0f}, {0.0f, 90.0f}, command));

    // An offset, oversized content makes the fit visible in position and size. The fit takes the
    // widget's size on both axes and does not keep the content's aspect.
    zoomable.GetContent()->setBounds(-30, -40, 900, 700);
    zoomable.mouseDoubleClick(ZoomEvent(zoomable, {10.0f, 10.0f}, {10.0f, 10.0f}, {}));
    EXPECT_EQ(zoomable.GetContent()->getWidth(), 900) << "a plain double click leaves the zoom";
    zoomable.mouseDoubleClick(ZoomEvent(zoomable, {10.0f, 10.0f}, {10.0f, 10.0f}, command));
    EXPECT_EQ(zoomable.GetContent()->getBounds(), juce::Rectangle<int>(0, 0, 200, 100));
}

TEST_F(ZoomableComponentTest, ZoomButtonsStretchAroundTheClick)
{
    const std::string buttons = R"(<button title="h_zoom_in" x="0" y="80" w="20" h="20"/>
                                   <button title="h_zoom_out" x="20" y="80" w="20" h="20"/>)";
    ZoomableComponent& zoomable = BuildZoomable("", buttons);
    auto* zoomIn = Find<Button>("h_zoom_in");
    auto* zoomOut = Find<Button>("h_zoom_out");
    ASSERT_NE(zoomIn, nullptr);
    ASSERT_NE(zoomOut, nullptr);
    // JUCE draws later children in front. The viewport covers the area where the buttons lie, so a
    // button placed before it would be hidden and get no clicks.
    EXPECT_EQ(zoomable.getIndexOfChildComponent(zoomOut), zoomable.getNumChildComponents() - 1)
        << "the buttons stay above the view";
    // a = 10 - 0: x moves by trunc(10 * 0.1) = 1.
    zoomable.onSmartComponentClicked(zoomIn, EventAt(*zoomIn, 10.0f, 10.0f));
    EXPECT_EQ(zoomable.GetContent()->getBounds(), juce::Rectangle<int>(-1, 0, 440, 300));
    // The anchor uses the click's x within the button itself: this button starts at x 20, yet 10
    // is what counts. The width becomes 440 * 0.9 = 396, so zooming in and then out does not
    // return to 400.
    zoomable.onSmartComponentClicked(zoomOut, EventAt(*zoomOut, 10.0f, 10.0f));
    // a = 10 + 1: x moves back by trunc(11 * -0.1) = -1.
    EXPECT_EQ(zoomable.GetContent()->getBounds(), juce::Rectangle<int>(0, 0, 396, 300));
    zoomable.onSmartComponentClicked(zoomable.GetContent(), EventAt(*zoomOut, 10.0f, 10.0f));
    EXPECT_EQ(zoomable.GetContent()->getWidth(), 396) << "other components are ignored";
}

TEST_F(ZoomableComponentTest, ResizeKeepsTheProportionOrTheEnd)
{
    // Bars of 10 px: a 190 x 90 view over 400 x 300.
    ZoomableComponent& zoomable = BuildZoomable(R"(scrollbar-width="10")");
    // The range is 400 - 190 = 210 and 300 - 90 = 210, so 105 is half of it. The proportion is
    // negative because it is taken from the content's position, -105 / 210. After the resize the
    // view is 290x190, the range 110, and half of that is 55.
    zoomable.GetViewport().setViewPosition(105, 105);
    EXPECT_FLOAT_EQ(zoomable.GetProportionX(), -0.5f);
    EXPECT_FLOAT_EQ(zoomable.GetProportionY(), -0.5f);
    zoomable.setSize(300, 200);
    EXPECT_EQ(View(zoomable), juce::Point<int>(55, 55)) << "half of the new range";
    EXPECT_EQ(zoomable.GetContent()->getBounds().getWidth(), 400) << "the content keeps its size";
    EXPECT_EQ(zoomable.GetViewport().getScrollBarThickness(), 10);

    root.ClearRecordedChildren();
    ZoomableComponent& atEnd = BuildZoomable(R"(show-scrollbar="0" force-scroll-to-end="1")");
    // The view was at the start, so keeping the proportion would leave it at (0, 0). Forcing the
    // end gives 400 - 250 = 150 and 300 - 120 = 180.
    atEnd.setSize(250, 120);
    EXPECT_EQ(View(atEnd), juce::Point<int>(150, 180));

    root.ClearRecordedChildren();
    ZoomableComponent& same = BuildZoomable(R"(show-scrollbar="0")");
    // Content exactly as large as the widget leaves a range of 0 on both axes, where the
    // proportion has to be 0 and not 0 / 0.
    same.GetContent()->setSize(200, 100);
    same.setSize(200, 100);
    EXPECT_EQ(View(same), juce::Point<int>(0, 0)) << "no range gives no division by zero";
    EXPECT_FLOAT_EQ(same.GetProportionX(), 0.0f);
}

TEST_F(ZoomableComponentTest, IsScrollingStartsOnEachMoveAndStopsOnce)
{
    ZoomableComponent& zoomable = BuildZoomable("");
    std::vector<int> emitted;
    // Connecting after the build keeps moves made while the view is set up out of the list.
    ButtonSignal<void(int)>(zoomable, "IsScrolling").connect([&](int v) { emitted.push_back(v); });
    zoomable.GetViewport().setViewPosition(10, 0);
    zoomable.GetViewport().setViewPosition(20, 0);
    EXPECT_EQ(emitted, (std::vector<int>{1, 1}));
    EXPECT_TRUE(zoomable.isTimerRunning(ZoomableComponent::kScrollingTimer));
    EXPECT_EQ(zoomable.getTimerInterval(ZoomableComponent::kScrollingTimer), 500);
    // The first call emits 0 and stops the timer. The second stands for a late callback and must
    // not emit another 0.
    zoomable.timerCallback(ZoomableComponent::kScrollingTimer);
    zoomable.timerCallback(ZoomableComponent::kScrollingTimer);
    EXPECT_EQ(emitted, (std::vector<int>{1, 1, 0}));
    EXPECT_FALSE(zoomable.isTimerRunning(ZoomableComponent::kScrollingTimer));

    root.ClearRecordedChildren();
    emitted.clear();
    ZoomableComponent& hidden = BuildZoomable(R"(show-scrollbar="false")");
    ButtonSignal<void(int)>(hidden, "IsScrolling").connect([&](int v) { emitted.push_back(v); });
    hidden.GetViewport().setViewPosition(30, 30);
    EXPECT_TRUE(emitted.empty()) << "without bars the visible area keeps the widget's size";
}

TEST_F(ZoomableComponentTest, ADraggedChildAtAnEdgeScrollsInSteps)
{
    ZoomableComponent& zoomable = BuildZoomable(R"(show-scrollbar="0")");
    const auto dragged = ButtonSlot<void(int)>(zoomable, "ChildDraggedY");
    dragged(50);
    EXPECT_FALSE(zoomable.isTimerRunning(ZoomableComponent::kAutoScrollTimer)) << "the middle does nothing";
    // At 95 of 100 the pointer is near the bottom edge, which sets the step but does not move the
    // view yet. The first tick comes after 500 ms, moves by 10 and shortens the interval to 20 ms
    // for the following ones.
    dragged(95);
    EXPECT_EQ(zoomable.GetAutoScrollStep(), 10);
    EXPECT_EQ(zoomable.getTimerInterval(ZoomableComponent::kAutoScrollTimer), 500);
    zoomable.timerCallback(ZoomableComponent::kAutoScrollTimer);
    EXPECT_EQ(View(zoomable).y, 10);
    EXPECT_EQ(zoomable.getTimerInterval(ZoomableComponent::kAutoScrollTimer), 20);
    // 200 is the end of the range, so the next tick cannot move the view and stops the timer.
    zoomable.GetViewport().setViewPosition(0, 200);
    zoomable.timerCallback(ZoomableComponent::kAutoScrollTimer);
    EXPECT_FALSE(zoomable.isTimerRunning(ZoomableComponent::kAutoScrollTimer)) << "the end stops it";
    // This report is at the bottom edge too, yet it clears the step instead of starting a new
    // scroll. Only then can the report at 9 start one upwards, whose first tick goes from 200 to
    // 190.
    dragged(96);
    EXPECT_EQ(zoomable.GetAutoScrollStep(), 0) << "any report while scrolling stops";
    dragged(9);
    EXPECT_EQ(zoomable.GetAutoScrollStep(), -10);
    zoomable.timerCallback(ZoomableComponent::kAutoScrollTimer);
    EXPECT_EQ(View(zoomable).y, 190);
    zoomable.mouseUp(ZoomEvent(zoomable, {0.0f, 0.0f}, {0.0f, 0.0f}, {}));
    EXPECT_FALSE(zoomable.isTimerRunning(ZoomableComponent::kAutoScrollTimer));
    EXPECT_EQ(zoomable.GetAutoScrollStep(), 0);

    // Without content the slot does nothing.
    ZoomableComponent bare("Bare", "Missing", /*zooming=*/true, /*stretchWidth=*/false, /*buttonCombos=*/true,
                           /*useKeyboard=*/true);
    // This container never gets its content, and UpdateAfterChildrenLoading is not called because
    // it would throw. The report at y 0 would otherwise count as the top edge.
    bare.setSize(200, 100);
    ButtonSlot<void(int)>(bare, "ChildDraggedY")(0);
    EXPECT_EQ(bare.GetAutoScrollStep(), 0);
    EXPECT_FALSE(bare.isTimerRunning(ZoomableComponent::kAutoScrollTimer));
}

// Counts its OpenGL frames.
class OpenGLContent : public DeclarativeUI::SmartComponent
{
public:
    // The flag makes the OpenGL pass call RenderOpenGLContent for this component.
    explicit OpenGLContent(const std::string& name) : SmartComponent(name) { mRenderedWithOpenGL = true; }
    void RenderOpenGLContent() override { ++frames; }
    int frames = 0;
};

// Keeps the viewports the walk sets.
class ViewportRecorder : public DeclarativeUI::testing::SilentOpenGLCalls
{
public:
    void SetViewport(juce::Rectangle<int> area) override { viewports.push_back(area); }
    std::vector<juce::Rectangle<int>> viewports;
};

TEST_F(ZoomableComponentTest, TheOpenGLPassDrawsTheContentWhereTheViewShowsIt)
{
    // This local root hides the fixture's member of the same name; its height of 200 enters the
    // expected viewport below.
    DeclarativeUI::SmartComponent root("Root");
    root.setBounds(0, 0, 300, 200);
    ZoomableComponent* zoomable = AddZoomable(root, "Content", /*zooming=*/true, {10, 10, 200, 100});
    auto* content = new OpenGLContent("Content");
    content->setBounds(0, 0, 400, 300);
    zoomable->addAndMakeVisible(content);
    zoomable->RegisterChild(content);
    zoomable->UpdateAfterChildrenLoading();
    // The first two flags hide the bars, so the view keeps the full 200x100; the last two still
    // allow scrolling without them.
    zoomable->GetViewport().setScrollBarsShown(false, false, true, true);
    zoomable->GetViewport().setViewPosition(100, 50);

    ViewportRecorder gl;
    DeclarativeUI::RenderContext context;
    context.openGL = &gl;
    context.root = &root;
    // The tree is built by hand, so the context is given to each component that takes part in the
    // pass.
    for (DeclarativeUI::SmartComponent* c :
         std::initializer_list<DeclarativeUI::SmartComponent*>{&root, zoomable, content})
        c->SetRenderContext(&context);
    root.RenderOpenGL({0, 0});
    EXPECT_EQ(content->frames, 1);
    // At (10 - 100, 10 - 50) in the root, 300 high: rows from 200 - 260.
    ASSERT_FALSE(gl.viewports.empty());
    // OpenGL counts y from the bottom. The content's top is at 10 - 50 = -40 and its lower edge at
    // -40 + 300 = 260, hence 200 - 260 = -60. The area keeps the full content size and may start
    // at negative coordinates, since shrinking it to the view would squeeze the picture.
    EXPECT_EQ(gl.viewports.front(), juce::Rectangle<int>(-90, -60, 400, 300));
    EXPECT_TRUE(context.viewportStack.empty());

    content->setVisible(false);
    root.RenderOpenGL({0, 0});
    EXPECT_EQ(content->frames, 1);
}

TEST_F(ZoomableComponentTest, AdaptsItsHeightToTheContentWithinItsMaximum)
{
    struct Case
    {
        const char* attributes;
        int contentHeight;
        juce::Point<int> size;
    };
    // The adapted side is the smaller of content and maximum: 120 fits below 250, 400 is cut to
    // 250. Without a max-height the maximum is 0, so the height becomes 0. In the width case the
    // content's 400 is cut to 300 and the height stays 100, whatever the content's height.
    const Case cases[] = {
        {R"(adapt-to-children-height="1" max-height="250")", 120, {200, 120}},
        {R"(adapt-to-children-height="1" max-height="250")", 400, {200, 250}},
        {R"(adapt-to-children-height="1")", 120, {200, 0}},
        {R"(adapt-to-children-width="1" max-width="300")", 120, {300, 100}},
    };
    for (const Case& c : cases)
    {
        root.ClearRecordedChildren();
        ZoomableComponent& zoomable = BuildZoomable(c.attributes);
        zoomable.GetContent()->setSize(zoomable.GetContent()->getWidth(), c.contentHeight);
        zoomable.AdaptToChildren();
        EXPECT_EQ(juce::Point<int>(zoomable.getWidth(), zoomable.getHeight()), c.size) << c.attributes;
        // JUCE reports no resize for an unchanged size, so two different heights make sure that at
        // least one real relayout reaches the container.
        root.setSize(400, 301);
        root.setSize(400, 300);
        EXPECT_EQ(juce::Point<int>(zoomable.getWidth(), zoomable.getHeight()), c.size)
            << c.attributes << ": the parent's relayout keeps the adapted size";
    }
}

TEST_F(ZoomableComponentTest, HeadersStayOnTheirEdgeAndFollowTheOtherAxis)
{
    // The headers are as long as the content, 400 and 300, and so larger than the container.
    const std::string headers =
        R"(<zoomableheader title="Top" x="0" y="0" w="400" h="20" check-bounds="0" fixed-edge="top" bg-color="0xFF808080"/>
           <zoomableheader title="Left" x="0" y="0" w="30" h="300" check-bounds="0" fixed-edge="left"/>)";
    ZoomableComponent& zoomable = BuildZoomable(R"(scrollbar-width="8" v-scrollbar-autohide="0")", headers);
    auto* top = Find<ZoomableHeader>("Top");
    auto* left = Find<ZoomableHeader>("Left");
    ASSERT_NE(top, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(top->getParentComponent(), &zoomable.GetViewport());
    EXPECT_EQ(top->GetZoomable(), &zoomable);
    zoomable.GetViewport().setViewPosition(50, 60);
    // A header takes the negated view position along its free axis only: x -50 for the top one, y
    // -60 for the left one.
    EXPECT_EQ(top->getBounds(), juce::Rectangle<int>(-50, 0, 400, 20));
    EXPECT_EQ(left->getBounds(), juce::Rectangle<int>(0, -60, 30, 300));
    const juce::ScrollBar& bar = zoomable.GetViewport().getVerticalScrollBar();
    EXPECT_EQ(bar.getY(), 20) << "the vertical bar starts below the top header";
    EXPECT_EQ(bar.getWidth(), 8);
    const juce::ScrollBar& horizontal = zoomable.GetViewport().getHorizontalScrollBar();
    EXPECT_EQ(horizontal.getX(), 30) << "the horizontal bar starts right of the left header";

    zoomable.GetViewport().setScrollBarsShown(true, true);
    // The second flag moves the horizontal bar to the top, where its 8 pixels push the header
    // down. Headers are placed when the visible area changes, so the view is moved afterwards to
    // bring that about.
    zoomable.GetViewport().setScrollBarPosition(true, false);
    zoomable.GetViewport().setViewPosition(0, 0);
    zoomable.GetViewport().setViewPosition(10, 10);
    EXPECT_EQ(top->getY(), 8) << "below a horizontal bar at the top";
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// A result list of numbered rows, shown by a zoomable container.
class ZoomableTestList : public ResultList, public ISRows
{
public:
    // The base receives this object as its row source before mRows is set, so the row count is
    // valid only once construction has finished.
    explicit ZoomableTestList(int rows) : ResultList("List", Infos(), *this, ""), mRows(rows) {}
    // Static, because it supplies a base constructor argument before the object exists. The row
    // height of 20 underlies all pixel numbers in the test below.
    static SResultListInfos Infos()
    {
        SResultListInfos infos;
        infos.fontSize = 12.0f;
        infos.rowHeight = 20.0f;
        infos.bgActiveColour = juce::Colour(0xFFF0A040u);
        return infos;
    }
    int GetRowCount() const override { return mRows; }
    // The list is one row taller than its data, so rows past the end can be asked for and read as
    // empty.
    std::string GetCellText(int row, int) const override { return row < mRows ? std::to_string(row) : ""; }
    void AddColumn()
    {
        mColumns.emplace_back();
        mColumns.back().widthRatio = 1.0f;
    }
    // Changing mRows alone leaves the height as it was; the test calls this afterwards to have the
    // list measured again.
    void OnRowsChanged() override { UpdateChildrenBounds(); }
    int mRows;
};

TEST(ZoomableResultListTest, TheContainerScrollsATallListWithoutRowComponents)
{
    // Declared first so that it is destroyed last, after the components that need JUCE running.
    juce::ScopedJuceInitialiser_GUI juce;
    DeclarativeUI::SmartComponent root("root");
    root.setBounds(0, 0, 300, 300);
    ZoomableComponent* zoomable = AddZoomable(root, "List", /*zooming=*/false, {0, 0, 200, 300});
    auto* list = new ZoomableTestList(10000);
    list->AddColumn();
    list->setBounds(0, 0, 200, 100);
    zoomable->addAndMakeVisible(list);
    zoomable->RegisterChild(list);
    list->UpdateAfterChildrenLoading();
    zoomable->UpdateAfterChildrenLoading();

    ASSERT_EQ(list->GetZoomable(), zoomable);
    EXPECT_EQ(list->getHeight(), 20 * 10001) << "every row and the trailing one";
    EXPECT_EQ(list->getNumChildComponents(), 0);
    BrenvikViewport& viewport = zoomable->GetViewport();
    // The range reaches one row past the last visible one: in a view 300 high, 299 / 20 = 14 is
    // the last row showing, and 15 is returned.
    EXPECT_EQ(list->GetVisibleRows(),
              (std::pair<int, int>(0, (zoomable->GetViewport().getViewHeight() - 1) / 20 + 1)));

    list->SetSelection({500}, true);
    const int view = viewport.getViewPositionY();
    // Row 500 covers 10000 to 10020, so the view has to start at 9940 or above and end at 10020 or
    // below.
    EXPECT_LE(view, 500 * 20 - 3 * 20) << "the row sits three rows inside the view";
    EXPECT_GE(view + viewport.getViewHeight(), 500 * 20 + 20);
    EXPECT_EQ(list->GetScrollY(), 0) << "the list does not scroll itself";
    const auto [first, last] = list->GetVisibleRows();
    EXPECT_EQ(first, view / 20 - 1);
    EXPECT_LE(last, (view + viewport.getViewHeight() - 1) / 20 + 1);
    zoomable->SetScrollBarWidth(6);
    zoomable->SetScrollBarColour(juce::Colour(0x99A0A4ACu));
    EXPECT_EQ(list->getWidth(), 200 - 6) << "the rows end where the bar begins";
    EXPECT_EQ(viewport.getHorizontalScrollBar().isVisible(), false);
    const juce::Image picture = zoomable->createComponentSnapshot(zoomable->getLocalBounds());
    testing::WriteSnapshotPng(picture, (testing::detail::BuildFolder() / "ZoomableResultList.png").string(),
                              2);
    EXPECT_TRUE(viewport.getVerticalScrollBar().isVisible());
    // x 197 lies in the bar, which covers 194 to 200. The view's position is scaled to the 300
    // pixel track and 2 pixels are added to land inside the thumb: a view at 9900 gives 300 * 9900
    // / 200020 = 14, so row 16 is read.
    EXPECT_NE(picture.getPixelAt(197, 2 + 300 * view / list->getHeight()).getAlpha(), 0)
        << "the thumb stands where the view is";
    // The list hands the request to its container: the viewport moves, while the list's own offset
    // was 0 all along.
    list->SetScrollY(0);
    EXPECT_EQ(viewport.getViewPositionY(), 0);

    // Three rows and the trailing one need 4 * 20 = 80 pixels, less than the view's 300, so the
    // vertical bar goes away and its 6 pixels return to the rows.
    list->mRows = 3;
    list->OnRowsChanged();
    EXPECT_EQ(list->getHeight(), 80);
    EXPECT_EQ(list->getWidth(), 200) << "without the bar the rows take the whole width";
    zoomable->setBounds(0, 0, 150, 300);
    EXPECT_EQ(list->getWidth(), 150);
    // 101 * 20 = 2020 pixels exceed the view again, so the bar comes back and the width drops to
    // 144.
    list->mRows = 100;
    list->OnRowsChanged();
    EXPECT_EQ(list->getWidth(), 150 - 6);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
