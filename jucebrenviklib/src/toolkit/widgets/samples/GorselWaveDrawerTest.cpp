#include "jucebrenviklib/src/toolkit/widgets/samples/GorselWaveDrawer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/PointerWindowTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr uint32_t kFirstSlider = 200;

// A drawer "d" of 400 x 200 over G1..G8 with 20 x 10 slider pictures, in a
// window on the display and driven by the pointer.
class GorselWaveDrawerTest : public ButtonTesting::ButtonFixture
{
protected:
    GorselWaveDrawerTest()
    {
        for (uint32_t i = 0; i < 8; ++i)
            model.params[kFirstSlider + i] = {"G" + std::to_string(i + 1), {}, 1.0f, 0.3f, 0, {}};
        const auto paint = [](juce::Image& i) { i.clear(i.getBounds(), juce::Colour(0xFFE0A020u)); };
        WritePicture("knob.png", 20, 10, paint);
        for (int n = 1; n <= 9; ++n)
            WritePicture("knob" + std::to_string(n) + ".png", 20, 10, paint);
    }
    std::string BuildDrawer(const std::string& attributes, int params = 8)
    {
        root.ClearRecordedChildren();
        builder.GetShared().mComponents.clear();
        builder.SetLastError({});
        std::string children;
        for (int i = 0; i < params; ++i)
            children += "<multiple_params param=\"G" + std::to_string(i + 1) + "\"/>";
        const std::string error = Build(R"(<gorsel-wavedrawer title="d" x="0" y="0" w="400" h="200" )" +
                                        attributes + ">" + children + "</gorsel-wavedrawer>");
        drawer = Find<GorselWaveDrawer>("d");
        return error;
    }

    float Param(int i) { return model.params[kFirstSlider + static_cast<uint32_t>(i)].value; }
    juce::Rectangle<int> Slider(int i) { return drawer->GetSlider(i)->getBounds(); }

    void Stroke(const std::vector<juce::Point<float>>& points, juce::ModifierKeys held = {})
    {
        pointer.Stroke(points, held);
    }

    // Far enough apart that strokes make no double clicks unless asked.
    testing::PointerWindow pointer{root, false, 500};
    GorselWaveDrawer* drawer = nullptr;
};

TEST_F(GorselWaveDrawerTest, SlidersSitOnTheirSlantedTrackAtAnySize)
{
    ASSERT_EQ(BuildDrawer(R"(image="knob.png" nb-sliders="8")"), "");
    ASSERT_NE(drawer, nullptr);
    EXPECT_FALSE(drawer->IsInert());
    const int bases[] = {0, 49, 98, 147, 196, 245, 294, 343};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(drawer->GetBaseX(i), bases[i]) << i;
        EXPECT_EQ(Slider(i), juce::Rectangle<int>(bases[i], 0, 20, 10)) << i; // at 1: the top
    }
    // At 0 a slider sits at the bottom, 1.5 % further right.
    model.ChangeFromHost(kFirstSlider + 7, 0.0f);
    EXPECT_EQ(Slider(7), juce::Rectangle<int>(348, 190, 20, 10));
    model.ChangeFromHost(kFirstSlider + 3, 0.5f);
    const juce::Image shown = drawer->createComponentSnapshot(drawer->getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(shown, "row"));
    EXPECT_EQ(shown.getPixelAt(355, 195), juce::Colour(0xFFE0A020u));
    EXPECT_EQ(shown.getPixelAt(355, 5).getAlpha(), 0);

    // Twice as wide: each picture doubles and keeps its place.
    drawer->setSize(800, 400);
    EXPECT_EQ(drawer->GetSlider(7)->getTransform(), juce::AffineTransform::scale(2.0f));
    EXPECT_EQ(Slider(7), juce::Rectangle<int>(348, 190, 20, 10));
    const juce::Image wide = drawer->createComponentSnapshot(drawer->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(wide.getPixelAt(700, 390), juce::Colour(0xFFE0A020u));
    // An empty size lays nothing out.
    drawer->setSize(0, 0);
    EXPECT_EQ(Slider(7), juce::Rectangle<int>(348, 190, 20, 10));
}

TEST_F(GorselWaveDrawerTest, ThePointerSetsTheNearestSliderOrTheHeldOne)
{
    ASSERT_EQ(BuildDrawer(R"(image="knob.png" nb-sliders="8")"), "");
    model.calls.clear();
    // A press near slider 2 at a quarter height, dragged above the top.
    Stroke({{100, 50}, {110, -30}});
    EXPECT_NEAR(Param(2), 1.0f, 1e-6f);
    const std::vector<std::string> gestures = model.Gestures();
    ASSERT_FALSE(gestures.empty());
    EXPECT_EQ(gestures.front(), "begin 200");
    EXPECT_EQ(gestures.back(), "end 207");
    EXPECT_EQ(std::count_if(gestures.begin(), gestures.end(),
                            [](const std::string& g) { return g.rfind("begin", 0) == 0; }),
              8);

    // Without Command the drag moves on to the nearest slider ...
    Stroke({{100, 150}, {250, 100}});
    EXPECT_NEAR(Param(2), 0.25f, 1e-6f);
    EXPECT_NEAR(Param(5), 0.5f, 1e-6f);
    // ... with it, the slider the drag started on keeps the value.
    Stroke({{100, 100}, {250, 160}}, juce::ModifierKeys::commandModifier);
    EXPECT_NEAR(Param(2), 0.2f, 1e-6f);
    EXPECT_NEAR(Param(5), 0.5f, 1e-6f);
    // Once Command is released the next press goes to the nearest again.
    Stroke({{250, 40}});
    EXPECT_NEAR(Param(5), 0.8f, 1e-6f);
    EXPECT_EQ(drawer->GetSlider(5)->getY(), static_cast<int>(190.0f * (1.0f - 0.8f)));

    // A double click resets the nearest slider, with Shift every slider.
    pointer.stepMs = 20;
    Stroke({{250, 40}});
    Stroke({{250, 40}});
    EXPECT_NEAR(Param(5), 0.3f, 1e-6f);
    EXPECT_NEAR(Param(2), 0.2f, 1e-6f);
    pointer.ms += 1000;
    Stroke({{10, 40}}, juce::ModifierKeys::shiftModifier);
    Stroke({{10, 40}}, juce::ModifierKeys::shiftModifier);
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(Param(i), 0.3f, 1e-6f) << i;
}

TEST_F(GorselWaveDrawerTest, CountMismatchShowsHalfWayAndBadElementsAreRefused)
{
    ASSERT_EQ(BuildDrawer(R"(image="knob.png" nb-sliders="9")"), "");
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->IsInert());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Slider(i).getY(), 95) << i;
    model.calls.clear();
    Stroke({{100, 150}});
    model.ChangeFromHost(kFirstSlider, 0.0f);
    EXPECT_TRUE(model.Gestures().empty());
    EXPECT_EQ(Slider(0).getY(), 95);

    const std::pair<std::string, std::string> bad[] = {
        {R"(nb-sliders="8")", "Attribute (image) required not defined"},
        {R"(image="knob.png")", "Attribute (nb-sliders) required not defined"},
        {R"(image="knob.png" nb-sliders="0")", "gorsel-wavedrawer d: nb-sliders=\"0\" is outside 1..4096"},
        {R"(image="none.png" nb-sliders="8")", "Can't find image none.png[1] for gorsel-wavedrawer d"},
    };
    for (const auto& [attributes, message] : bad)
    {
        const std::string error = BuildDrawer(attributes);
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
