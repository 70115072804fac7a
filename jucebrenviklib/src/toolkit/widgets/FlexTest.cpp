/*
 * Builds flex containers from view XML and checks where their children land, what length they fit
 * themselves to, which errors they report and which children they still listen to. BuildFlex and
 * BuildFlexXml start over, build one container and keep its title, by which BoundsOf finds the
 * children, so a build has to come first. The resize animation is tested without XML, on a
 * subclass that fills in the animation's state by hand and then takes one step.
 */
#include "jucebrenviklib/src/toolkit/widgets/Flex.h"

#include <memory>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// Children A, B and C of 40x20 in a flex container named F, 150x60 unless
// told.
std::string FlexView(const std::string& element, const std::string& attributes,
                     const std::string& childExtra = "", const std::string& size = R"(w="150" h="60")",
                     const std::string& title = "F")
{
    std::string children;
    for (const char* name : {"A", "B", "C"})
        children += std::string(R"(<smartcomponent title=")") + name + R"(" x="0" y="0" w="40" h="20" )" +
                    childExtra + "/>";
    return "<" + element + R"( title=")" + title + R"(" x="0" y="0" )" + size + " " + attributes + ">" +
           children + "</" + element + ">";
}

// Remembers the title of the container last built through its two build methods, so that BoundsOf
// needs only a child's name.
class FlexTest : public ButtonTesting::ButtonFixture
{
protected:
    // Each build names its container anew, and starts over.
    Flex& BuildFlex(const std::string& element, const std::string& attributes,
                    const std::string& childExtra = "", const std::string& size = R"(w="150" h="60")")
    {
        StartOver();
        mTitle = "F" + std::to_string(++mBuilds);
        EXPECT_EQ(Build(FlexView(element, attributes, childExtra, size, mTitle)), "");
        auto* flex = dynamic_cast<Flex*>(root.GetChild(mTitle, false));
        EXPECT_NE(flex, nullptr);
        return *flex;
    }
    // The view must title its container F, because the lookup goes by that title.
    Flex& BuildFlexXml(const std::string& view)
    {
        StartOver();
        mTitle = "F";
        EXPECT_EQ(Build(view), "");
        auto* flex = dynamic_cast<Flex*>(root.GetChild(mTitle, false));
        EXPECT_NE(flex, nullptr);
        return *flex;
    }
    juce::Rectangle<int> BoundsOf(const std::string& name)
    {
        juce::Component* child = root.GetChild(mTitle, false)->GetChild(name, false);
        return child != nullptr ? child->getBounds() : juce::Rectangle<int>();
    }
    int mBuilds = 0;
    std::string mTitle;
};

TEST_F(FlexTest, PlacesItsChildrenInARowOrAColumn)
{
    struct Case
    {
        const char* element;
        const char* attributes;
        const char* size;
        juce::Point<int> a, b, c;
    };
    // The row takes 3 * 40 = 120, so flex-end moves it by the free 150 - 120 = 30. The column
    // takes 60, and centring puts half of 80 - 60 = 20 above it. At width 100 two children take 80
    // and a third would need 120, so C opens a second line at y 20.
    const Case cases[] = {
        {"flex-horizontal", "", R"(w="150" h="60")", {0, 0}, {40, 0}, {80, 0}},
        {"flex-horizontal",
         R"(horizontal-align="flex-end")",
         R"(w="150" h="60")",
         {30, 0},
         {70, 0},
         {110, 0}},
        {"flex-vertical", "", R"(w="150" h="60")", {0, 0}, {0, 20}, {0, 40}},
        {"flex-vertical", R"(vertical-align="center")", R"(w="150" h="80")", {0, 10}, {0, 30}, {0, 50}},
        {"flex-horizontal", R"(wrap="wrap")", R"(w="100" h="60")", {0, 0}, {40, 0}, {0, 20}},
    };
    for (const Case& c : cases)
    {
        BuildFlex(c.element, c.attributes, "", c.size);
        EXPECT_EQ(BoundsOf("A").getPosition(), c.a) << c.element << " " << c.attributes;
        EXPECT_EQ(BoundsOf("B").getPosition(), c.b) << c.element << " " << c.attributes;
        EXPECT_EQ(BoundsOf("C").getPosition(), c.c) << c.element << " " << c.attributes;
        EXPECT_EQ(BoundsOf("C").getWidth(), 40);
    }
}

TEST_F(FlexTest, AGrowingChildTakesTheRestAndHiddenChildrenNone)
{
    Flex& flex = BuildFlexXml(R"(<flex-horizontal title="F" x="0" y="0" w="200" h="30" bg-color="0xFF202020">
        <smartcomponent title="A" x="0" y="0" w="40" h="20" bg-color="0xFFC04040"/>
        <smartcomponent title="B" x="0" y="0" w="10" h="20" flex="1" bg-color="0xFF40C040"/>
        <smartcomponent title="C" x="0" y="0" w="40" h="20" flex-margin-left="5" bg-color="0xFF4040C0"/>
      </flex-horizontal>)");
    // 200 - 40 for A - 40 for C - 5 of margin leaves 115 for B. C starts at 40 + 115 + 5 = 160.
    EXPECT_EQ(BoundsOf("B"), juce::Rectangle<int>(40, 0, 115, 20));
    EXPECT_EQ(BoundsOf("C").getX(), 160);
    // Pixel coordinates match layout coordinates here: B covers x 40 to 154, the margin 155 to 159
    // and C 160 to 199.
    const juce::Image picture = flex.createComponentSnapshot(flex.getLocalBounds());
    JuceBrenvikLib::testing::WriteSnapshotPng(
        picture, (JuceBrenvikLib::testing::detail::BuildFolder() / "FlexRow.png").string(), 2);
    EXPECT_EQ(picture.getPixelAt(100, 10), juce::Colour(0xFF40C040u)) << "the growing child fills the middle";
    EXPECT_EQ(picture.getPixelAt(157, 10), juce::Colour(0xFF202020u)) << "the margin stays empty";
    EXPECT_EQ(picture.getPixelAt(180, 10), juce::Colour(0xFF4040C0u));
    // Hiding A has to trigger the layout by itself, as no UpdateLayout call follows. A's 40 pixels
    // go to B: 115 + 40 = 155.
    flex.GetChild("A", false)->setVisible(false);
    EXPECT_EQ(BoundsOf("B"), juce::Rectangle<int>(0, 0, 155, 20)) << "a hidden child takes no room";
    // A row that does not wrap has a single line, so its content grows in width.
    flex.SetWrap(juce::FlexBox::Wrap::noWrap);
    EXPECT_EQ(flex.GrowsInHeight(), false);
}

TEST_F(FlexTest, AdaptsItsLengthToTheContent)
{
    struct Case
    {
        const char* element;
        const char* attributes;
        const char* childExtra;
        juce::Point<int> size;
    };
    // Only the length along the growth axis changes from the given 100x60. Wrapped at 100, two
    // children fit a line, so three make two lines: 2 * 22 + 1 = 45 with the margin. Hidden
    // children leave just the extra one, unless ignore-visible-state counts them: 3 * 40 + 1 =
    // 121.
    const Case cases[] = {
        // The last item's right edge, its margin and one.
        {"flex-horizontal", R"(adapt-to-children-length="1")", R"(flex-margin-right="5")", {3 * 45 + 1, 60}},
        // Lines stack downwards: the lowest bottom edge, its margin and one.
        {"flex-horizontal",
         R"(adapt-to-children-length="1" wrap="wrap")",
         R"(flex-margin-bottom="2")",
         {100, 2 * 22 + 1}},
        {"flex-vertical", R"(adapt-to-children-length="1")", "", {100, 61}},
        // Reversed content is measured from its near edge, not the far end
        // of the measuring length.
        {"flex-horizontal", R"(adapt-to-children-length="1" reverse="1")", "", {121, 60}},
        {"flex-horizontal", R"(adapt-to-children-length="1" reverse="1" wrap="wrap")", "", {100, 2 * 20 + 1}},
        {"flex-horizontal", R"(adapt-to-children-length="1")", R"(hide="1")", {1, 60}},
        {"flex-horizontal",
         R"(adapt-to-children-length="1" ignore-visible-state="1")",
         R"(hide="1")",
         {121, 60}},
    };
    for (const Case& c : cases)
    {
        const Flex& flex = BuildFlex(c.element, c.attributes, c.childExtra, R"(w="100" h="60")");
        EXPECT_EQ(juce::Point<int>(flex.getWidth(), flex.getHeight()), c.size)
            << c.attributes << " " << c.childExtra;
        // The children must also end up inside the fitted length, which matters most for reversed
        // content, measured in a far longer space. Hidden children are exempt.
        for (const char* name : {"A", "B", "C"})
            EXPECT_TRUE(flex.getLocalBounds().contains(BoundsOf(name)) ||
                        !root.GetChild(mTitle, false)->GetChild(name, false)->isVisible())
                << c.attributes << " " << name;
    }
}

TEST_F(FlexTest, UnknownNamesAreBuildErrors)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(wrap="wrap-reverse")", "wrap: 'wrap-reverse' doesn't exist."},
        {R"(horizontal-align="middle")", "horizontal-align: 'middle' doesn't exist."},
        {R"(align-items="baseline")", "align-items: 'baseline' doesn't exist."},
    };
    // The builder keeps its last error.
    EXPECT_EQ(Build(FlexView("flex-horizontal", R"(wrap="wrapReverse")")), "");
    for (const auto& [attributes, message] : cases)
    {
        StartOver();
        const std::string error = Build(FlexView("flex-horizontal", attributes));
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

// A child let go of by name, unregistered or deleted is no longer listened
// to; clearing deletes each child unlistened, so no deletion lays out.
TEST_F(FlexTest, ChildrenLetGoOfAreNoLongerListenedTo)
{
    Flex& flex = BuildFlex("flex-horizontal", R"(adapt-to-children-length="1")");
    const auto listens = [&flex](SmartComponent& child) { return child.GetListeners().count(&flex) != 0; };
    SmartComponent* a = flex.GetChild("A", /*recursive=*/false);
    SmartComponent* b = flex.GetChild("B", /*recursive=*/false);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(listens(*a));
    // The test owns A from here on, so the raw pointer stays valid for the checks below.
    const std::unique_ptr<SmartComponent> released(flex.ReleaseChildByName("A"));
    ASSERT_EQ(released.get(), a);
    EXPECT_FALSE(listens(*a));
    // Without a parent, A could reach the container only through a listener when it is resized
    // below.
    flex.removeChildComponent(a);
    // Three children of 40 fitted: 121. A resize of the released child lays
    // nothing out (B and C alone would fit in 81).
    ASSERT_EQ(flex.getWidth(), 121);
    a->setSize(90, 20);
    EXPECT_EQ(flex.getWidth(), 121);

    // Clearing deletes B and C without a layout (which would fit none: 1).
    flex.ClearRecordedChildren();
    EXPECT_TRUE(flex.GetRecordedChildren().empty());
    EXPECT_EQ(flex.getWidth(), 121);
}

// Drives the animation record directly: the editor's root view decides
// whether a resize animates.
class SteppedFlex : public Flex
{
public:
    SteppedFlex() : Flex("Stepped") { setBounds(0, 0, 100, 40); }
    // Fills in the animation record but starts no timer, so the test takes each step itself.
    void Start(int target, int durationMs, Easing::EasingType easing)
    {
        mAnimating = true;
        mProgress = 0.0;
        mStartLength = getWidth();
        mTargetLength = target;
        // The delta is signed: from 100 to 37 it is -63 and mGrowing is false, from 100 to 180 it
        // is 80 and mGrowing is true.
        mDeltaLength = target - getWidth();
        mGrowing = target > getWidth();
        // Progress per millisecond: 200 ms gives 0.005. A duration of 0 would divide by zero, so a
        // speed of 0 stands for it.
        mSpeed = durationMs > 0 ? 1.0 / durationMs : 0.0;
        mEasingType = easing;
        mLastTickMs = 0;
    }
};

// The end length must not depend on the easing curve, so three curves shrink the container from
// 100 to 37. The run without a duration grows it to 180, which covers the other direction.
TEST(FlexAnimationTest, TheLastStepLandsOnTheTargetAndStops)
{
    // Declared first so that it is destroyed last, as JUCE components need the message manager it
    // sets up.
    juce::ScopedJuceInitialiser_GUI juce;
    for (const Easing::EasingType easing : {Easing::Linear, Easing::OutQuad, Easing::BounceEaseOut})
    {
        // A new container each round starts at 100 again; a reused one would already be at 37.
        SteppedFlex flex;
        // The steady clock is far past zero: one step completes.
        flex.Start(37, 200, easing);
        flex.AnimateResizeStep();
        EXPECT_EQ(flex.getWidth(), 37) << easing;
        EXPECT_FALSE(flex.IsAnimating());
    }
    SteppedFlex instant;
    instant.Start(180, 0, Easing::OutCubic);
    instant.AnimateResizeStep();
    EXPECT_EQ(instant.getWidth(), 180) << "no duration completes at once";
    EXPECT_FALSE(instant.IsAnimating());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
