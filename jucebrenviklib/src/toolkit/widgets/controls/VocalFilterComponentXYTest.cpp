/*
 * Checks a two-parameter pad with a round drag area by building it from XML and working it as a
 * user or host would. The fixture holds a recording parameter model, a view builder and a
 * simulated mouse. Each test calls Build first, which fills the shared pad pointer, and shows the
 * root before working the pad. Values then travel both ways: drags and slots on the pad are read
 * back from the model, while host changes to the model are read back from the pad's dot or its
 * pixels.
 */
#include "jucebrenviklib/src/toolkit/widgets/controls/VocalFilterComponentXY.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/DesktopMouseTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/controls/DiscreteControllerTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kVocalH = 10;
constexpr uint32_t kVocalV = 11;
constexpr uint32_t kVocalChild = 12;
constexpr juce::uint32 kVocalBlue = 0xFF40C0FFu;

// A 200 x 200 pad on the display, over H (10) and V (11), with a knob
// child bound to K (12).
class VocalFilterTest : public ::testing::Test
{
protected:
    VocalFilterTest()
    {
        root.setBounds(0, 0, 200, 200);
        // The third entry is the starting value and the fourth the default. H and V start at 0.5,
        // the centre, and a reset takes them to 0.25 and 0.75.
        model.params[kVocalH] = {"H", {}, 0.5f, 0.25f, 0, {}};
        model.params[kVocalV] = {"V", {}, 0.5f, 0.75f, 0, {}};
        model.params[kVocalChild] = {"K", {}, 0.9f, 0.1f, 0, {}};
    }
    // The body runs before the members are destroyed, so the builder and the model still exist
    // while the children are cleared.
    ~VocalFilterTest() override { root.ClearRecordedChildren(); }

    // Returns the builder's last error, which is empty after a good build. It can be called again
    // within a test: the old view is cleared first, while the model keeps its current values.
    std::string
    Build(const std::string& attributes = "fg-color=\"0xff40c0ff\"",
          const std::string& params = R"(<multiple_params param="H"/><multiple_params param="V"/>)")
    {
        const std::string main = folder.Write(
            "main.xml", R"(<rootnode syntax_version="2"><components><vocalfilter title="pad" x="0" y="0" )"
                        R"(w="200" h="200" )" +
                            attributes + ">" + params +
                            R"(<knob title="K" x="10" y="10" w="50" h="50" param="K"/></vocalfilter>)"
                            "</components></rootnode>");
        // Reset before the build, so that a failed build leaves null here and not a pointer into
        // the old view.
        pad = nullptr;
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        builder.BuildUI(main);
        // A component of another type also gives null, which is why the tests assert on pad before
        // they use it.
        pad = dynamic_cast<VocalFilterComponentXY*>(builder.FindComponent("pad"));
        return builder.GetLastError();
    }
    float Value(uint32_t id) const { return model.params.at(id).value; }
    juce::Image Picture() { return pad->createComponentSnapshot(pad->getLocalBounds(), true, 1.0f); }
    // Allows 3 steps per channel, alpha included, for blending and rounding. The channels are
    // promoted to int, so the differences may be negative before std::abs.
    static bool Near(juce::Colour a, juce::Colour b)
    {
        return std::abs(a.getRed() - b.getRed()) <= 3 && std::abs(a.getGreen() - b.getGreen()) <= 3 &&
               std::abs(a.getBlue() - b.getBlue()) <= 3 && std::abs(a.getAlpha() - b.getAlpha()) <= 3;
    }

    // The declaration order matters: JUCE starts first and ends last, and root and model exist
    // before the builder and the mouse that refer to them.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    SliderTesting::DiscreteGestureControllerGenerator model;
    DeclarativeUI::SmartComponent root{"root"};
    SliderTesting::ModelViewBuilder builder{root, model};
    VocalFilterComponentXY* pad = nullptr;
    testing::DesktopMouse mouse{root};
};

TEST_F(VocalFilterTest, DragsMoveTheDotInsideTheDiscAndWriteBothParameters)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(pad, nullptr);
    mouse.Show();
    struct Case
    {
        juce::Point<float> to;
        float h, v;
    };
    // The corner of the square that touches the circle at 45 degrees: 200 / sqrt(8) is 70.71, or
    // 100 / sqrt(2). The coordinate is 170.71, so H is 0.854 and V, counted upwards, 0.146.
    const float diagonal = 100.0f + 200.0f / std::sqrt(8.0f);
    const Case cases[] = {
        {{200.0f, 100.0f}, 1.0f, 0.5f},                                  // on the circle
        {{150.0f, 50.0f}, 0.75f, 0.75f},                                 // inside
        {{400.0f, 100.0f}, 1.0f, 0.5f},                                  // pulled onto the edge
        {{300.0f, 300.0f}, diagonal / 200.0f, 1.0f - diagonal / 200.0f}, // towards the mouse
        {{100.0f, -500.0f}, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        // Cleared for each case, so that calls[0] is the first gesture of this drag.
        model.calls.clear();
        // Each drag starts at the centre wherever the dot is. After the first case the dot is at
        // the right edge, so reaching 0.75 in the second shows that it takes the pointer's place
        // instead of adding the drag's offset.
        mouse.Drag({100.0f, 100.0f}, c.to);
        EXPECT_NEAR(Value(kVocalH), c.h, 1e-5f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(Value(kVocalV), c.v, 1e-5f) << c.to.x << "," << c.to.y;
        EXPECT_NEAR(pad->GetDotX(), c.h, 1e-5f);
        // The dot's Y counts downwards while V counts upwards, hence 1 - V.
        EXPECT_NEAR(pad->GetDotY(), 1.0f - c.v, 1e-5f);
        const std::vector<std::string> calls = model.Gestures();
        // Stops the test before the indexing below if a drag recorded too few calls.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[0], "begin 10");
        EXPECT_EQ(calls[1], "begin 11");
        EXPECT_EQ(calls.back(), "end 11");
    }
    // A press alone moves nothing.
    model.calls.clear();
    // As a drag target x = 20 would give H 0.1. The exact list shows both gestures opened and
    // closed with nothing between them.
    mouse.Click({20.0f, 100.0f});
    EXPECT_EQ(model.Gestures(), (std::vector<std::string>{"begin 10", "begin 11", "end 10", "end 11"}));
}

TEST_F(VocalFilterTest, TheRingRunsThroughTheDotAndTheColourIsTheForeground)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(pad, nullptr);
    mouse.Show();
    // The pad draws no background of its own.
    const juce::Colour background(0x00000000u);
    const juce::Colour blue(kVocalBlue);
    // At the very centre only the dot shows.
    juce::Image picture = Picture();
    EXPECT_FALSE(Near(picture.getPixelAt(100, 100), background));
    // With the dot in the centre the ring's radius is 0, so 30 pixels above it nothing is drawn.
    EXPECT_TRUE(Near(picture.getPixelAt(100, 70), background)) << "no ring";

    // Dot at (1, 0.5): drawn at 176, 88, its centre 88 pixels from the middle.
    model.ChangeFromHost(kVocalH, 1.0f);
    picture = Picture();
    // The ring has the dot's distance as its radius, 88, so it crosses the axes at 100 - 88 = 12.
    // The pixel at y = 5 lies 95 from the middle and is outside.
    EXPECT_TRUE(Near(picture.getPixelAt(12, 100), blue)) << "the ring's far side";
    EXPECT_TRUE(Near(picture.getPixelAt(100, 12), blue)) << "the ring's top";
    EXPECT_TRUE(Near(picture.getPixelAt(100, 5), background)) << "outside the ring";
    EXPECT_FALSE(Near(picture.getPixelAt(188, 100), background)) << "the dot";
    // About 57 pixels from the middle, well inside the radius of 88.
    EXPECT_FALSE(Near(picture.getPixelAt(60, 140), background)) << "the disc's fill";
    juce::Image shown(juce::Image::ARGB, 200, 200, true);
    {
        juce::Graphics g(shown);
        // The snapshot is transparent around the ring, so it is laid over an opaque colour before
        // it is compared.
        g.fillAll(juce::Colour(0xFF101820u));
        g.drawImageAt(picture, 0, 0);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(shown, "right"));

    // Without a foreground colour anywhere nothing shows.
    ASSERT_EQ(Build(""), "");
    picture = Picture();
    for (const juce::Point<int> at :
         {juce::Point<int>(12, 100), juce::Point<int>(188, 100), juce::Point<int>(60, 140)})
        EXPECT_TRUE(Near(picture.getPixelAt(at.x, at.y), background))
            << at.x << "," << at.y << " " << picture.getPixelAt(at.x, at.y).toDisplayString(true);
}

TEST_F(VocalFilterTest, InitCurrentXYMovesOnlyAPadAtTheCentreOutsidePresetLoads)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(pad, nullptr);
    mouse.Show();
    bool loading = true;
    // The lambda holds a reference to loading, so changing the flag below changes the pad's next
    // answer.
    pad->SetPresetLoadingQuery([&loading] { return loading; });
    SignalInfo info;
    ASSERT_TRUE(pad->GetSlot("initcurrentxy", info));
    // The cast needs exactly this function type; boost::any_cast throws for another one.
    const auto init = boost::any_cast<std::function<void()>>(info.object);

    init();
    EXPECT_FLOAT_EQ(Value(kVocalH), 0.5f) << "a preset is loading";
    loading = false;
    init();
    // From the centre the dot moves 0.1 to the right and 0.1 down, so V falls to 0.4 while the
    // dot's Y rises to 0.6.
    EXPECT_FLOAT_EQ(Value(kVocalH), 0.6f);
    EXPECT_FLOAT_EQ(Value(kVocalV), 0.4f);
    EXPECT_FLOAT_EQ(pad->GetDotY(), 0.6f);
    model.ChangeFromHost(kVocalH, 0.3f);
    model.calls.clear();
    init();
    EXPECT_TRUE(model.Gestures().empty()) << "off the centre nothing moves";
}

TEST_F(VocalFilterTest, ChildrenFollowTheSizeAndResetReachesThem)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(pad, nullptr);
    // Changes while the panel is hidden show once it is on screen again.
    mouse.Show();
    root.setVisible(false);
    model.ChangeFromHost(kVocalH, 0.25f);
    EXPECT_FLOAT_EQ(pad->GetDotX(), 0.5f);
    root.setVisible(true);
    EXPECT_FLOAT_EQ(pad->GetDotX(), 0.25f);

    EXPECT_EQ(pad->GetReferenceHeight(), 200);
    pad->setSize(400, 300);
    pad->UpdateChildrenBounds();
    juce::Component* knob = builder.FindComponent("K");
    ASSERT_NE(knob, nullptr);
    // The width doubles (200 to 400) and the height grows by 1.5 (200 to 300), so the 50 x 50 knob
    // becomes 100 x 75. Its offset of 10, 10 is not scaled. The draw scale follows the height: 300
    // / 200.
    EXPECT_EQ(knob->getBounds(), juce::Rectangle<int>(10, 10, 100, 75));
    EXPECT_FLOAT_EQ(pad->GetDrawScale(), 1.5f);

    // H already stands at its default here; V going from 0.5 to 0.75 and the knob from 0.9 to 0.1
    // show the reset at work.
    pad->ResetAllParams(false);
    EXPECT_FLOAT_EQ(Value(kVocalH), 0.25f);
    EXPECT_FLOAT_EQ(Value(kVocalV), 0.75f);
    EXPECT_FLOAT_EQ(Value(kVocalChild), 0.1f);

    // One parameter is not enough.
    EXPECT_NE(Build("", R"(<multiple_params param="H"/>)").find("two parameters are required"),
              std::string::npos);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
