/*
 * Builds shadow, glow, blur and custom-shape components from XML view text and checks their
 * settings, outlines and painted pixels. Most tests go the same way: Build parses the text and
 * returns an error string, empty on success, Find looks a component up by title, and SnapshotRoot
 * paints the root into an image whose pixels are measured. The toggle test instead makes a
 * Shadower and a Button by hand, to drive their states directly. Pixel positions are root
 * coordinates, so a child's place is its parent's offset plus its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/graphics/ALookAndFeel.h"
#include "jucebrenviklib/src/toolkit/graphics/BlurableComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/CustomShapedComponent.h"
#include "jucebrenviklib/src/toolkit/graphics/Glower.h"
#include "jucebrenviklib/src/toolkit/graphics/Shadower.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// The root is 200 by 120 pixels, the size of the back panel the tests lay under their components.
// The look and feel instance is destroyed after each test, so the next one does not inherit it.
class EffectComponentsTest : public testing::DialogViewTest
{
protected:
    EffectComponentsTest() : DialogViewTest(200, 120) {}
    ~EffectComponentsTest() override { ALookAndFeel::DestroyInstance(); }

    // The panel lies at 0,0 and fills the root, so coordinates in components are root coordinates
    // too. White gives the darkness checks a background that counts as 0. The return value is
    // Build's error text.
    std::string BuildOnWhite(const std::string& components)
    {
        return Build(R"(<panel title="back" x="0" y="0" w="200" h="120" bg-color="ffffffff">)" + components +
                     "</panel>");
    }
};

// Each case breaks one rule of a component, and the build must report it in its error text rather
// than succeed.
TEST_F(EffectComponentsTest, WrappersNeedExactlyOneChildAndTheirRequiredAttributes)
{
    // The two-point shape without closed-shape shows that a shape is closed unless told otherwise:
    // it fails for want of a third point, while the later cases pass closed-shape="0" and get past
    // that check with two.
    const struct
    {
        std::string xml;
        // A part of the expected error, not the whole: for a missing attribute its bare name is
        // enough, as with glow-color and y.
        std::string message;
    } cases[] = {
        {R"(<shadower title="s" x="0" y="0" w="40" h="40"><panel title="a" x="0" y="0" w="9" h="9"/>
              <panel title="b" x="0" y="0" w="9" h="9"/></shadower>)",
         "Shadower component s must have only one child."},
        {R"(<shadower title="s" x="0" y="0" w="40" h="40"/>)",
         "Shadower component s must have only one child."},
        {R"(<glower title="g" x="0" y="0" w="40" h="40" glow-thickness="2" glow-color="ffffffff"/>)",
         "Glower component g must have only one child."},
        {R"(<glower title="g" x="0" y="0" w="40" h="40" glow-thickness="2"><panel title="a" x="0" y="0" w="9" h="9"/></glower>)",
         "glow-color"},
        {R"(<custom-shaped-component title="c" x="0" y="0" w="40" h="40"><point x="0" y="0"/><point x="9" y="9"/></custom-shaped-component>)",
         "CustomShapedComponent c needs at least 2 points to be drawn, 3 points if closed"},
        {R"(<custom-shaped-component title="c" x="0" y="0" w="40" h="40" closed-shape="0" end-cap-style="round"><point x="0" y="0"/><point x="9" y="9"/></custom-shaped-component>)",
         "CustomShapedComponent c has invalid end-cap-style : round"},
        {R"(<custom-shaped-component title="c" x="0" y="0" w="40" h="40" closed-shape="0"><point x="0" y="0"/><point x="9"/></custom-shaped-component>)",
         "y"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Build(c.xml);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.xml << "\ngave: " << error;
    }
    // The end-cap style of a closed shape is not read.
    EXPECT_EQ(Build(R"(<custom-shaped-component title="c" x="0" y="0" w="40" h="40" end-cap-style="square x">
                         <point x="0" y="0"/><point x="9" y="9"/><point x="0" y="9"/></custom-shaped-component>)"),
              "");
}

// The lengths in the XML are pixels at the loaded size, kept as fractions of the component's
// height, so that a resize scales the shadow.
TEST_F(EffectComponentsTest, ShadowerScalesWithItsHeightAndFollowsItsChild)
{
    ASSERT_EQ(
        BuildOnWhite(
            R"(<shadower title="s" x="20" y="20" w="80" h="40" alpha="0.5" radius="4" off-x="2" off-y="1">
                                <panel title="child" x="10" y="10" w="40" h="20" bg-color="ffffffff"/>
                              </shadower>)"),
        "");
    // The cast lookup gives null for a missing title or another type, hence the assertion before
    // the pointer is used.
    auto* shadower = Find<Shadower>("s");
    ASSERT_NE(shadower, nullptr);
    // 127.5 rounds to the even 128.
    EXPECT_EQ(shadower->GetShadowColour(), juce::Colour(0x80000000u));
    // The height is 40 and the width 80: radius 4 / 40 = 0.1 and off-x 2 / 40 = 0.05. Dividing the
    // horizontal offset by the width would give 0.025 instead.
    EXPECT_FLOAT_EQ(shadower->GetSettings().radius, 0.1f);
    EXPECT_FLOAT_EQ(shadower->GetSettings().offsetX, 0.05f);
    EXPECT_EQ(shadower->GetShadowRadius(), 4);

    // The shadow is the child's box moved by 2,1, so it spans (32,31)-(72,51) before blurring.
    // Column 71 is past the child's right edge at 70 but still within that box.
    juce::Image image = SnapshotRoot("shadower");
    // Child at (30,30)-(70,50) in the root: shadow below and right of it.
    EXPECT_GT(Darkness(image, 71, 45), 30);
    EXPECT_GT(Darkness(image, 60, 51), 30);
    EXPECT_EQ(Darkness(image, 50, 40), 0);
    // Column 28 is four pixels left of the moved shadow's edge at 32, the full radius away, so
    // hardly any shadow may reach it.
    EXPECT_LT(Darkness(image, 28, 35), 8);

    // Twice the height doubles each length: 0.1 * 80 = 8 for the radius, 0.05 * 80 = 4 and 0.025 *
    // 80 = 2 for the offset.
    shadower->setSize(160, 80);
    EXPECT_EQ(shadower->GetShadowRadius(), 8);
    EXPECT_EQ(shadower->GetShadowOffset(), juce::Point<int>(4, 2));

    // A hidden child casts nothing.
    shadower->setSize(80, 40);
    Find("child")->setVisible(false);
    // The handler is called directly after setVisible, so the check does not depend on how the
    // change would be reported to the shadower.
    shadower->onSmartComponentShowingChanged(Find("child"), false);
    EXPECT_FALSE(shadower->IsShadowVisible());
    image = SnapshotRoot("shadower_hidden");
    EXPECT_EQ(Darkness(image, 71, 45), 0);
}

// Mode 0 casts the shadow in both toggle states, 1 only while the button is off and 2 only while
// it is on.
TEST_F(EffectComponentsTest, AroundAToggleButtonTheShadowFollowsItsToggleMode)
{
    const struct
    {
        int32_t mode;
        bool shownOff;
        bool shownOn;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases)
    {
        Shadower::Settings settings;
        settings.toggleMode = c.mode;
        Shadower shadower("s", settings);
        shadower.setBounds(0, 0, 40, 40);
        auto* button = new Button("b", /*toggleable=*/true);
        button->setBounds(5, 5, 20, 20);
        // The button is switched on before it is registered, so the shadower can learn this state
        // only by reading it from its child, not from a change.
        button->SetToggleState(true);
        shadower.addAndMakeVisible(button);
        shadower.RegisterChild(button);
        // The state at load counts before any change.
        shadower.UpdateAfterChildrenLoading();
        EXPECT_EQ(shadower.IsShadowVisible(), c.shownOn) << c.mode;
        // From here on no update is called by hand: toggling the registered button must reach the
        // shadower by itself.
        button->SetToggleState(false);
        EXPECT_EQ(shadower.IsShadowVisible(), c.shownOff) << c.mode;
        button->SetToggleState(true);
        EXPECT_EQ(shadower.IsShadowVisible(), c.shownOn) << c.mode;
        // Hidden, it casts nothing in any state.
        button->setVisible(false);
        shadower.onSmartComponentShowingChanged(button, /*showing=*/false);
        EXPECT_FALSE(shadower.IsShadowVisible()) << c.mode;
    }
}

// A black child on a black panel leaves the glow as the sole source of green, so the green channel
// measures its strength.
TEST_F(EffectComponentsTest, GlowerGlowsAroundItsChildsRoundedOutline)
{
    ASSERT_EQ(Build(R"(<panel title="back" x="0" y="0" w="200" h="120" bg-color="ff000000">
                         <glower title="g" x="20" y="20" w="120" h="80" glow-thickness="6" glow-color="ff00ff00">
                           <panel title="child" x="20" y="20" w="80" h="40" bg-color="ff000000"
                                  rounded-corners="1" rounded-corners-size="12"/>
                         </glower>
                       </panel>)"),
              "");
    auto* glower = Find<Glower>("g");
    ASSERT_NE(glower, nullptr);
    EXPECT_FLOAT_EQ(glower->GetGlowWidth(), 6.0f);
    const juce::Image image = SnapshotRoot("glower");
    // Child at (40,40)-(120,80), painted over the inner half: the line along
    // its edge, the glow fading outward from it.
    const auto green = [&image](int x, int y) { return static_cast<int>(image.getPixelAt(x, y).getGreen()); };
    // The child's top edge is at y 40, so row 39 is the first one outside it, and the rows 38 and
    // 36 lie further out where the glow must weaken.
    EXPECT_GT(green(80, 39), 100);
    EXPECT_GT(green(80, 38), 10);
    EXPECT_GT(green(80, 38), green(80, 36));
    // Fifteen pixels above the edge is well past the glow width of 6.
    EXPECT_LT(green(80, 25), 3);
    EXPECT_EQ(green(80, 50), 0);
    // The rounded corner keeps the line off the bounding box's corner.
    EXPECT_LT(green(39, 39), 20);
}

// Rounded corners can differ by state through the hover- and disable- attributes. A plain panel's
// outline must follow its present state, while a shape made of points must keep its own form.
TEST_F(EffectComponentsTest, TheOutlineIsTheCurrentStatesAndAShapedWidgetsOwn)
{
    ASSERT_EQ(BuildOnWhite(
                  R"(<panel title="p" x="0" y="0" w="60" h="40" rounded-corners="1" rounded-corners-size="0"
                                disable-rounded-corners="1" disable-rounded-corners-size="12"
                                hover-rounded-corners="1" hover-rounded-corners-size="12"/>
                              <custom-shaped-component title="c" x="100" y="0" w="100" h="50"
                                hover-rounded-corners="1" hover-rounded-corners-size="12">
                                <point x="0" y="0"/><point x="100" y="0"/><point x="0" y="50"/>
                              </custom-shaped-component>)"),
              "");
    auto* panel = Find<DeclarativeUI::SmartComponent>("p");
    auto* shape = Find<CustomShapedComponent>("c");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(shape, nullptr);
    // The corner pixel lies outside a rounded outline.
    EXPECT_TRUE(panel->GetShapePath().contains(0.5f, 0.5f));
    // The panel's normal corner size is 0 and its hover size 12. The point (0.5,0.5) is about 16.3
    // from the arc's centre at (12,12), so it drops out of the outline as soon as the hover size
    // applies.
    panel->SetSimulatedHover(/*pressed=*/true);
    EXPECT_FALSE(panel->GetShapePath().contains(0.5f, 0.5f));
    EXPECT_FALSE(panel->GetInnerShapePath().contains(0.5f, 0.5f));
    // Hover ends before the panel is disabled, so the rounding seen next comes from the disable-
    // attributes.
    panel->SetSimulatedHover(/*pressed=*/false);
    panel->setEnabled(false);
    EXPECT_FALSE(panel->GetShapePath().contains(0.5f, 0.5f));

    // Hovered or disabled, the shaped widget keeps its triangle.
    for (const bool disabled : {false, true})
    {
        SCOPED_TRACE(disabled ? "disabled" : "hovered");
        // One state at a time: the first pass hovers the enabled shape, the second disables it
        // with the hover taken off.
        shape->SetSimulatedHover(!disabled);
        shape->setEnabled(!disabled);
        // The triangle's long side runs from (100,0) to (0,50), so a point is inside while x/100 +
        // y/50 stays below 1. (10,5) gives 0.2 and (90,45) gives 1.8. The second point would lie
        // inside a box rounded by 12, so it tells the triangle from the hover outline.
        EXPECT_TRUE(shape->GetShapePath().contains(10.0f, 5.0f));
        EXPECT_FALSE(shape->GetShapePath().contains(90.0f, 45.0f));
        EXPECT_FALSE(shape->GetInnerShapePath().contains(90.0f, 45.0f));
    }
}

// Reads the path element by element, since the bounds alone would not show how a corner is cut.
TEST_F(EffectComponentsTest, CubicRoundedCornersCutEachCorner)
{
    ASSERT_EQ(Build(R"(<custom-shaped-component title="c" x="0" y="0" w="100" h="50" rounded-corners="1"
                          rounded-corners-size="10" cubic-rounded-corners="1">
                         <point x="0" y="0"/><point x="100" y="0"/><point x="100" y="50"/><point x="0" y="50"/>
                       </custom-shaped-component>)"),
              "");
    auto* shape = Find<CustomShapedComponent>("c");
    ASSERT_NE(shape, nullptr);
    std::vector<juce::Path::Iterator::PathElementType> kinds;
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it(shape->GetScaledPath()); it.next();)
    {
        kinds.push_back(it.elementType);
        // The first pair of a cubic element is its first control point, followed by the second
        // control point and the end. A closing element has no coordinates of its own, so what is
        // added for it at the end is not looked at.
        points.emplace_back(it.x1, it.y1);
        if (it.elementType == juce::Path::Iterator::cubicTo)
        {
            points.emplace_back(it.x2, it.y2);
            points.emplace_back(it.x3, it.y3);
        }
    }
    // The checks below index the first four points: the start, then both controls and the end of
    // the first corner's curve.
    ASSERT_GE(points.size(), 4u);
    // Starts 10 pixels before the first corner, controls 4.5 pixels from it.
    EXPECT_EQ(kinds.front(), juce::Path::Iterator::startNewSubPath);
    // The first corner is (0,0), reached along the left edge from (0,50). The path starts at
    // (0,10), its controls are (0,4.5) and (4.5,0), and the curve ends at (10,0) on the top edge.
    EXPECT_NEAR(points[0].x, 0.0f, 1e-3f);
    EXPECT_NEAR(points[0].y, 10.0f, 1e-3f);
    EXPECT_NEAR(points[1].y, 4.5f, 1e-3f);
    EXPECT_NEAR(points[2].x, 4.5f, 1e-3f);
    EXPECT_NEAR(points[3].x, 10.0f, 1e-3f);
    EXPECT_EQ(kinds.back(), juce::Path::Iterator::closePath);
    // Rescaled, not rebuilt, on a resize.
    shape->setSize(200, 50);
    // The points span 100 pixels at width 100, so at width 200 the path must span 200.
    EXPECT_NEAR(shape->GetScaledPath().getBounds().getWidth(), 200.0f, 1e-3f);
}

// Three shapes side by side: a filled triangle with a shadow, an open line with a border, and an
// open line without one.
TEST_F(EffectComponentsTest, CustomShapesPaintAndCastShadowsAlongTheirShape)
{
    ASSERT_EQ(BuildOnWhite(R"(
        <custom-shaped-component title="triangle" x="10" y="10" w="80" h="80" bg-color="ffff0000"
                                 fx1="drop-shadow" fx1-drop-shadow-radius="6" fx1-drop-shadow-offset="5,5">
          <point x="0" y="0"/><point x="80" y="0"/><point x="0" y="80"/>
        </custom-shaped-component>
        <custom-shaped-component title="line" x="100" y="10" w="90" h="80" closed-shape="0" end-cap-style="rounded"
                                 border="1" border-thickness="6" border-color="ff0000ff">
          <point x="10" y="10"/><point x="80" y="70"/>
        </custom-shaped-component>
        <custom-shaped-component title="bare" x="100" y="95" w="90" h="20" closed-shape="0"
                                 fx1="drop-shadow" fx1-drop-shadow-radius="6">
          <point x="0" y="10"/><point x="90" y="10"/>
        </custom-shaped-component>)"),
              "");
    const juce::Image image = SnapshotRoot("shapes");
    // Inside the triangle red, beyond its diagonal no fill.
    EXPECT_EQ(image.getPixelAt(20, 20), juce::Colour(0xffff0000u));
    // The diagonal is the line x + y = 100 in the root. (80,80) is far beyond it but inside the
    // component's box, so a fill of the whole box would leave no green here.
    const juce::Colour beyond = image.getPixelAt(80, 80);
    EXPECT_GT(beyond.getGreen(), 200);
    // The shadow follows the diagonal: dark just past it, not at the box's
    // far corner.
    EXPECT_GT(Darkness(image, 55, 55), 30);
    EXPECT_LT(Darkness(image, 88, 88), 10);
    // The open line is stroked in its border colour, with round caps.
    EXPECT_EQ(image.getPixelAt(145, 50), juce::Colour(0xff0000ffu));
    EXPECT_GT(image.getPixelAt(108, 18).getBlue(), 200);
    EXPECT_EQ(image.getPixelAt(160, 20), juce::Colour(0xffffffffu));
    // An open shape without a border has no outline: its shadow draws nothing.
    EXPECT_EQ(Find<CustomShapedComponent>("bare")->GetComponentOutline().kind,
              ComponentShape::Kind::Rectangle);
    // The kind alone does not tell an outline from none, as an unset one also reads as a
    // rectangle; IsSet does.
    EXPECT_FALSE(ComponentShape::IsSet(Find<CustomShapedComponent>("bare")->GetComponentOutline()));
    // The bare line lies at y 105, so a shadow of radius 6 along it would darken row 108.
    EXPECT_EQ(Darkness(image, 145, 108), 0);
}

// Compares pixels near the square's edges before, during and after blurring, and checks that
// visibility and mouse handling come back at the end.
TEST_F(EffectComponentsTest, BlurableComponentBlursItsChildrenAlongItsModeUntilEnded)
{
    // A black square on white: a vertical and a horizontal edge to look at.
    ASSERT_EQ(BuildOnWhite(R"(<blurable-component title="b" x="0" y="0" w="120" h="100">
                                <panel title="square" x="30" y="30" w="60" h="40" bg-color="ff000000"/>
                              </blurable-component>)"),
              "");
    auto* blurable = Find<BlurableComponent>("b");
    ASSERT_NE(blurable, nullptr);
    // Loading is still checked without a display; the pixel checks and the blur calls after this
    // point are skipped.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "snapshots need a display";
    const auto edges = [](const juce::Image& image)
    {
        // Across the left edge (x 30) on the middle row, across the top edge
        // (y 30) on the middle column.
        return std::vector<int>{Darkness(image, 26, 50), Darkness(image, 33, 50), Darkness(image, 60, 26),
                                Darkness(image, 60, 33)};
    };
    std::vector<int> sharp = edges(SnapshotRoot("blur_none"));
    // Columns 26 and 33 lie outside and inside the edge at 30, and rows likewise, so unblurred
    // they are pure white and pure black.
    EXPECT_EQ(sharp, (std::vector<int>{0, 255, 0, 255}));

    bool savedClicks = false;
    bool savedChildClicks = false;
    // Taken before the first blur, to compare with what EndBlur restores.
    blurable->getInterceptsMouseClicks(savedClicks, savedChildClicks);
    blurable->StartBlur(BlurableComponent::kHorizontal, 8.0f);
    // The child is hidden while the blur is on, yet the snapshot below must still show it blurred.
    EXPECT_FALSE(Find("square")->isVisible());
    // Both start as true, so the false expected below must come from the call.
    bool clicks = true;
    bool childClicks = true;
    blurable->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    EXPECT_FALSE(childClicks);
    std::vector<int> blurred = edges(SnapshotRoot("blur_x"));
    // Blurred across the vertical edge only.
    EXPECT_GT(blurred[0], 20);
    EXPECT_LT(blurred[1], 235);
    // Column 60 is 30 pixels from either side of the square, out of reach of a horizontal blur of
    // 8, so its top edge stays sharp.
    EXPECT_EQ(blurred[2], 0);
    EXPECT_EQ(blurred[3], 255);

    // Started again without an EndBlur between. The mouse flags restored at the end must still be
    // those from before the first start, not the false ones set while blurring.
    blurable->StartBlur(BlurableComponent::kBothDirections, 8.0f);
    blurred = edges(SnapshotRoot("blur_xy"));
    EXPECT_GT(blurred[0], 20);
    EXPECT_GT(blurred[2], 20);
    // A larger size reaches further.
    const int near = Darkness(SnapshotRoot("blur_xy"), 20, 50);
    // The size changes while the blur runs, with no restart. Column 20 is ten pixels outside the
    // edge, where the wider blur must leave more black.
    blurable->SetBlurSize(16.0f);
    EXPECT_GT(Darkness(SnapshotRoot("blur_xy_16"), 20, 50), near);

    blurable->EndBlur();
    EXPECT_TRUE(Find("square")->isVisible());
    blurable->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_EQ(clicks, savedClicks);
    EXPECT_EQ(childClicks, savedChildClicks);
    EXPECT_EQ(edges(SnapshotRoot("blur_none")), sharp);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
