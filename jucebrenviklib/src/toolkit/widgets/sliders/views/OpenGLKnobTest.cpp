/*
 * Checks the knob at three levels: the value-to-travel function, the band list built from a
 * travel, and a widget built from XML and painted in software. The first two need no window or
 * OpenGL, since both are plain functions of their arguments. Bands are looked up by inner radius
 * and centre height, so a change to those fractions in the drawing code has to be repeated here.
 * The widget test goes on to learn mode on the same knob, so its steps depend on their order.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/views/OpenGLKnob.h"

#include <cmath>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kKnobTestPi = 3.14159265358979f;
constexpr float kKnobTestStart = 2.0f * kKnobTestPi / 3.0f;

// Returns the first band that fits, or null. Body and gap share an inner radius, so asking for
// theirs gives the body, which is added first. The result points into the picture's own vector, so
// the picture must outlive it and stay unchanged.
const OpenGLKnobBand* FindKnobBand(const OpenGLKnobPicture& picture, float innerFraction, float width,
                                   float centreY = 0.53515625f)
{
    for (const OpenGLKnobBand& band : picture.bands)
        if (std::abs(band.innerRadius - innerFraction * width) < 1e-4f &&
            std::abs(band.centre.y - centreY * width) < 1e-4f)
            return &band;
    return nullptr;
}

TEST(OpenGLKnobTest, TravelFollowsStepsAndReversal)
{
    struct Case
    {
        float value;
        int32_t steps;
        int32_t items;
        bool reversed;
        float travel;
    };
    // With 3 steps, 0.5 falls on index 1 and shows 1 / 2, 0.2 gives 0.6 and so index 0, and 1.0 is
    // capped at index 2, the full travel. One step, no items and NaN all end at 0.
    const Case cases[] = {
        {0.3f, 0, 0, false, 0.3f}, {0.3f, 0, 0, true, 0.7f},  {0.5f, 3, 3, false, 0.5f},
        {0.2f, 3, 3, false, 0.0f}, {1.0f, 3, 3, false, 1.0f}, {0.9f, 1, 3, false, 0.0f},
        {0.9f, 4, 0, false, 0.0f}, {NAN, 0, 0, false, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(OpenGLKnobTravel(c.value, c.steps, c.items, c.reversed), c.travel)
            << c.value << " " << c.steps << " " << c.items;
}

TEST(OpenGLKnobTest, PictureOfTheEdgeValues)
{
    // At 64 the fractions used here turn into exact floats, such as 0.29296875 * 64 = 18.75.
    const float w = 64.0f;
    SOpenGLSliderAttribute look{juce::Colour(0xff30a0ffu), false};
    const juce::Colour none(0x00000000u);

    // Value 0: no value band, the pointer from the start on.
    OpenGLKnobPicture zero = MakeOpenGLKnobPicture(w, 0.0f, look, none, false);
    // 0.29296875 is the inner radius of the fading part of the value band, which stands for the
    // whole band in these checks.
    EXPECT_EQ(FindKnobBand(zero, 0.29296875f, w), nullptr);
    const OpenGLKnobBand* pointer = FindKnobBand(zero, 0.25390625f, w);
    ASSERT_NE(pointer, nullptr);
    EXPECT_FLOAT_EQ(pointer->startAngle, kKnobTestStart);
    EXPECT_NEAR(pointer->endAngle, kKnobTestStart + 0.12566371f, 1e-5f);
    EXPECT_EQ(pointer->segments, 2);

    // Value 1: the wedge ends at the end of the travel.
    const OpenGLKnobPicture full = MakeOpenGLKnobPicture(w, 1.0f, look, none, false);
    pointer = FindKnobBand(full, 0.25390625f, w);
    ASSERT_NE(pointer, nullptr);
    // The travel ends at 2π/3 + 5π/3 = 7π/3; here the whole wedge lies before that angle.
    EXPECT_NEAR(pointer->startAngle, 7.0f * kKnobTestPi / 3.0f - 0.12566371f, 1e-5f);
    EXPECT_NEAR(pointer->endAngle, 7.0f * kKnobTestPi / 3.0f, 1e-5f);

    // Three steps at the middle item: the band ends half way.
    const OpenGLKnobPicture stepped =
        MakeOpenGLKnobPicture(w, OpenGLKnobTravel(0.5f, 3, 3, false), look, none, false);
    const OpenGLKnobBand* band = FindKnobBand(stepped, 0.29296875f, w);
    ASSERT_NE(band, nullptr);
    // Half of the 5π/3 span is 5π/6, which puts the end at the top of the knob.
    EXPECT_NEAR(band->endAngle, kKnobTestStart + 5.0f * kKnobTestPi / 6.0f, 1e-5f);

    // Bipolar at the middle: the centre dot and the pointer, no band.
    look.bipolar = true;
    const OpenGLKnobPicture middle = MakeOpenGLKnobPicture(w, 0.5f, look, none, false);
    EXPECT_EQ(FindKnobBand(middle, 0.29296875f, w), nullptr);
    // The top dot has a centre height of its own, so the default one would not find it.
    EXPECT_NE(FindKnobBand(middle, 0.03125f, w, 0.0390625f), nullptr);
    EXPECT_NE(FindKnobBand(middle, 0.25390625f, w), nullptr);
    const OpenGLKnobPicture quarter = MakeOpenGLKnobPicture(w, 0.25f, look, none, false);
    band = FindKnobBand(quarter, 0.29296875f, w);
    ASSERT_NE(band, nullptr);
    // Below the middle the band runs up to the top, so the top is its end and the value angle its
    // start.
    EXPECT_NEAR(band->endAngle, 1.5f * kKnobTestPi, 1e-5f);

    // A red learn overlay: the body is half way to opaque red.
    const OpenGLKnobPicture tinted =
        MakeOpenGLKnobPicture(w, 0.0f, look, juce::Colours::red.withAlpha(0.5f), true);
    // The body ring is the first band added. The overlay's alpha of 0.5 does not weaken the tint,
    // so opaque red is the colour to compare with.
    EXPECT_EQ(tinted.bands.front().innerColour,
              juce::Colour(0xff252525u).interpolatedWith(juce::Colours::red, 0.5f));
    EXPECT_TRUE(tinted.frame);
}

using OpenGLKnobWidgetTest = ButtonTesting::ButtonFixture;

TEST_F(OpenGLKnobWidgetTest, BuildsFromXmlAndPaintsWithoutOpenGL)
{
    model.params[4].value = 0.75f;
    // An empty string from Build means success. The bipolar text "1-1" shows that the attribute is
    // evaluated: it comes to 0 and the flag stays false.
    ASSERT_EQ(Build(R"(<opengl_knob title="k" x="0" y="0" w="64" h="64" param="Switch" disc_color="FF30A0FF"
                                    bipolar="1-1"/>)"),
              "");
    auto* knob = Find<OpenGLSlider>("k");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->discColour, juce::Colour(0xff30a0ffu));
    EXPECT_FALSE(knob->bipolar);
    // Both builds must report an error: the first has an unfinished expression, the second names
    // no parameter.
    EXPECT_NE(Build(R"(<opengl_knob title="bad" x="0" y="0" w="9" h="9" param="Switch" bipolar="1+"/>)"), "");
    EXPECT_NE(Build(R"(<opengl_knob title="none" x="0" y="0" w="9" h="9"/>)"), "");

    // Each call paints anew, so later calls show the state set in between. Scale 1 keeps pixel
    // positions equal to widget coordinates.
    const auto snapshot = [&](float scale)
    { return knob->createComponentSnapshot(knob->getLocalBounds(), true, scale); };
    // Left of the centre, inside the body ring but inside no band.
    const int x = static_cast<int>(0.28f * 64);
    // The pixel is (17, 34), about 14.5 from the centre at (32, 34.25). The body ring starts at
    // 12.5 and the pointer at 16.25, so only the body colour can show there.
    const int y = static_cast<int>(0.535f * 64);
    EXPECT_EQ(snapshot(1.0f).getPixelAt(x, y), juce::Colour(0xff252525u));
    // The value band (0.75) passes the top of the knob.
    EXPECT_EQ(snapshot(1.0f).getPixelAt(32, 12), juce::Colour(0xff30a0ffu));
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(snapshot(4.0f), "OpenGLKnob"));

    knob->GetMidiAssignable(-1).SetLearnModeOn(true);
    knob->GetMidiAssignable(-1).SetAssignment(1, 0);
    const juce::Colour tinted = snapshot(1.0f).getPixelAt(x, y);
    // Halfway from 0x25 to red: (37 + 255) / 2 = 146, or 0x92, and green falls to about 18, or
    // 0x12. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(tinted.getRed(), 0x92, 1);
    EXPECT_NEAR(tinted.getGreen(), 0x12, 1);
    // GetPicture reads the stored state, which the snapshot above has refreshed by painting; asked
    // before it, the frame could still be the old one.
    EXPECT_TRUE(knob->GetPicture().frame);
    EXPECT_TRUE(Brenvik::JuceBrenvikLib::testing::MatchesApprovedPicture(snapshot(4.0f), "learn"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
