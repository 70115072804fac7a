#include "jucebrenviklib/src/toolkit/widgets/sliders/views/SlidingKnob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using DeclarativeUI::testing::ErrorOf;

const juce::Colour kSlidingKnobTestRing(0xff404040u);
const juce::Colour kSlidingKnobTestThumb(0xffff8800u);
const juce::Colour kSlidingKnobTestLearn(0xffff00ffu);
// Degrees of the default travel on each side of twelve o'clock.
constexpr float kSlidingKnobTestHalfSweep = 153.0f;

class SlidingKnobTest : public ::testing::Test
{
protected:
    SlidingKnobTest() { mBuilder.model.params[0] = {"Cutoff", {}, 0.0f, 0.0f, 0, {}}; }

    // A 100 by 100 knob with the test's ring and thumb colours.
    std::unique_ptr<ISlider> Build(const std::string& attributes)
    {
        std::unique_ptr<ISlider> knob = mBuilder.Build("<slidingknob param='p0' " + attributes + "/>");
        knob->GetBackground().SetColour(kSlidingKnobTestRing);
        knob->GetForeground().SetColour(kSlidingKnobTestThumb);
        return knob;
    }
    static juce::Image Paint(ISlider& knob)
    {
        juce::Image image(juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
        juce::Graphics g(image);
        knob.DrawBackground(g);
        return image;
    }
    // The pixel in the middle of the ring band (radius 30 to 50) at an angle
    // in degrees from twelve o'clock, clockwise.
    static juce::Colour OnRing(const juce::Image& image, float degrees)
    {
        const float radians = degrees * juce::MathConstants<float>::pi / 180.0f;
        return image.getPixelAt(static_cast<int>(50.0f + 40.0f * std::sin(radians)),
                                static_cast<int>(50.0f - 40.0f * std::cos(radians)));
    }
    // The angle of a position along the default travel.
    static float Degrees(float position)
    {
        return 2.0f * kSlidingKnobTestHalfSweep * position - kSlidingKnobTestHalfSweep;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder mBuilder;
};

TEST_F(SlidingKnobTest, BadSettingsStopTheBuild)
{
    const struct
    {
        const char* attributes;
        const char* error;
    } cases[] = {
        {"thumb-position='Left'", "k: thumb-position unknown: 'Left'."},
        {"thumb-position=''", "k: thumb-position unknown: ''."},
        {"bipolar='1'", "k: SlidingKnob can't be bipolar."},
    };
    for (const auto& c : cases)
    {
        const std::string error = ErrorOf([&] { Build(c.attributes); });
        EXPECT_EQ(error.rfind(std::string(c.error) + "(", 0), 0u) << error;
    }

    const std::unique_ptr<ISlider> knob = Build("thumb-angle='0.3' thumb-position='right'");
    auto* sliding = dynamic_cast<SlidingKnob*>(knob.get());
    ASSERT_NE(sliding, nullptr);
    EXPECT_EQ(knob->GetViewName(), "slidingknob");
    EXPECT_FLOAT_EQ(sliding->GetThumbAngle(), 0.3f);
    EXPECT_EQ(sliding->GetThumbPosition(), ThumbPosition::Right);
    // The map parses the thumb position as the view file does.
    const DeclarativeUI::AttributesMap& map = knob->GetAttributesMap();
    EXPECT_EQ(static_cast<int>(map.GetEntry("thumb-position").parser("centered", "k")), 1);
    EXPECT_EQ(static_cast<int>(map.GetEntry("thumb-position").getter(*knob)), 3);
    EXPECT_FLOAT_EQ(static_cast<float>(map.GetEntry("thumb-angle").defaultValue), 0.15707964f);
}

TEST_F(SlidingKnobTest, ThumbStandsWhereItsPositionSays)
{
    // The default thumb is 0.0294 of the default travel; a wider one where
    // only a part of it shows.
    const float l = SlidingKnob::kDefaultThumbAngle / (2.0f * 2.670354f);
    const float w = 0.6f / (2.0f * 2.670354f);
    const struct
    {
        const char* attributes;
        float value;
        // Middle of the thumb as a travel position, and a position or angle
        // where the thumb must not show (NAN: none).
        float thumb;
        float ringAt;
        float clearDegrees;
    } cases[] = {
        {"", 0.0f, 0.5f * l, 3.0f * l, NAN},
        {"", 1.0f, 1.0f - 0.5f * l, 1.0f - 3.0f * l, NAN},
        {"thumb-position='left'", 0.5f, 0.5f - 0.5f * l, 0.5f + 0.5f * l, NAN},
        {"thumb-position='right'", 0.5f, 0.5f + 0.5f * l, 0.5f - 0.5f * l, NAN},
        // Only the half inside the travel shows; nothing past its start.
        {"thumb-position='centered' thumb-angle='0.6'", 0.0f, 0.25f * w, 3.0f * w,
         -kSlidingKnobTestHalfSweep - 5.0f},
        {"thumb-position='centered'", 0.5f, 0.5f, 0.5f + 2.0f * l, NAN},
        // Reversed: 0.25 shows as 0.75.
        {"reverse='1'", 0.25f, 0.75f - 0.75f * l + 0.5f * l, 0.25f, NAN},
    };
    for (const auto& c : cases)
    {
        mBuilder.model.params[0].value = c.value;
        const std::unique_ptr<ISlider> knob = Build(c.attributes);
        const juce::Image image = Paint(*knob);
        EXPECT_EQ(OnRing(image, Degrees(c.thumb)), kSlidingKnobTestThumb) << c.attributes << " " << c.value;
        EXPECT_EQ(OnRing(image, Degrees(c.ringAt)), kSlidingKnobTestRing) << c.attributes << " " << c.value;
        if (!std::isnan(c.clearDegrees))
        {
            EXPECT_EQ(OnRing(image, c.clearDegrees).getAlpha(), 0) << c.attributes << " " << c.value;
        }
    }

    // "right" at the end of the travel draws no thumb at all, and the soft
    // knob's own span is never drawn.
    mBuilder.model.params[0].value = 1.0f;
    const juce::Image end = Paint(*Build("thumb-position='right'"));
    int thumbPixels = 0;
    for (int y = 0; y < end.getHeight(); ++y)
        for (int x = 0; x < end.getWidth(); ++x)
            thumbPixels += end.getPixelAt(x, y) == kSlidingKnobTestThumb ? 1 : 0;
    EXPECT_EQ(thumbPixels, 0);
    EXPECT_EQ(OnRing(end, 0.0f), kSlidingKnobTestRing);
}

TEST_F(SlidingKnobTest, LearnRingShowsOnlyOnKnobsThatReact)
{
    // A knob in learn mode: the learn colour is the only thing that varies.
    class LearnKnob : public SlidingKnob
    {
    public:
        using SlidingKnob::SlidingKnob;
        juce::Colour GetDisplayedMidiOverlayColour() override { return kSlidingKnobTestLearn; }
    };
    const struct
    {
        bool enabled;
        bool react;
        bool learnRing;
    } cases[] = {{true, false, true}, {false, false, false}, {false, true, true}};
    for (const auto& c : cases)
    {
        LearnKnob knob("k", {}, &mBuilder.model, {0});
        knob.setSize(100, 100);
        knob.GetBackground().SetColour(kSlidingKnobTestRing);
        knob.setEnabled(c.enabled);
        knob.SetReactToMouseWhenDisabled(c.react);
        const juce::Image image = Paint(knob);
        EXPECT_EQ(OnRing(image, 90.0f), c.learnRing ? kSlidingKnobTestLearn : kSlidingKnobTestRing)
            << c.enabled << c.react;
    }
}

TEST_F(SlidingKnobTest, RingKeepsItsSizeWhileDragged)
{
    class DraggedKnob : public SlidingKnob
    {
    public:
        using SlidingKnob::SlidingKnob;
        bool IsDragInProgress() const override { return true; }
    };
    DraggedKnob knob("k", {}, &mBuilder.model, {0});
    knob.setSize(100, 100);
    knob.GetBackground().SetColour(kSlidingKnobTestRing);
    const DeclarativeUI::testing::Fragment fragment("<slidingknob hover-radius='0.5'/>");
    knob.SetSpecificAttributes(fragment.Node(), mBuilder.shared);
    const juce::Image image = Paint(knob);
    EXPECT_EQ(OnRing(image, 90.0f), kSlidingKnobTestRing);
    EXPECT_EQ(image.getPixelAt(50 + 20, 50).getAlpha(), 0);
}

// Sliding knobs as the editor shows them, for a person to look at.
TEST_F(SlidingKnobTest, SnapshotOfTypicalLooks)
{
    const int size = 100;
    const struct
    {
        float value;
        const char* attributes;
    } looks[] = {
        {0.0f, ""},
        {0.35f, "ring-thickness='0.15'"},
        {0.7f, "ring-thickness='0.15' thumb-angle='0.5' ring-rounded-corners='1'"},
        {1.0f, "thumb-position='centered' thumb-angle='0.4'"},
        {0.5f, "angle='3.14159' left-angle='3.14159' thumb-position='left' thumb-angle='0.6'"},
    };
    const juce::Colour panel(0xff24272cu);
    juce::Image sheet(juce::Image::ARGB, size * static_cast<int>(std::size(looks)), size, true);
    juce::Graphics sheetGraphics(sheet);
    sheetGraphics.fillAll(panel);
    int i = 0;
    for (const auto& look : looks)
    {
        mBuilder.model.params[0].value = look.value;
        const std::unique_ptr<ISlider> knob = Build(look.attributes);
        knob->GetBackground().SetColour(juce::Colour(0xff3a3e45u));
        knob->GetForeground().SetColour(juce::Colour(0xffff8a1eu));
        juce::Graphics::ScopedSaveState state(sheetGraphics);
        sheetGraphics.setOrigin(i++ * size, 0);
        knob->DrawBackground(sheetGraphics);
    }
    EXPECT_TRUE(testing::MatchesApprovedPicture(sheet, "looks"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
