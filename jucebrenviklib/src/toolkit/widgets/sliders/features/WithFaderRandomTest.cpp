#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithFaderRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "basictools/CException.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"
#include "jucebrenviklib/src/toolkit/actions/ViewActionTestSupport.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr juce::uint32 kRandomFaderTestGreen = 0xff00ff00u;
constexpr juce::uint32 kRandomFaderTestRed = 0xffff0000u;
constexpr juce::uint32 kRandomFaderTestBlue = 0xff0000ffu;

// The random fader with its offset rule open to the tests.
class RandomFaderProbe : public SliderOf<ISlider, RandomFader>
{
public:
    using SliderComposer::SliderComposer;
    using WithFaderRandom::GetGeneratedOffset;
    using WithFaderRandom::mAmount;
    using WithFaderRandom::mDeviation;
    using WithFaderRandom::mTriangle;
};

// A vertical slider 20 x 110 with a 10 px handle: the handle at value v
// covers rows 100 * (1 - v) to 100 * (1 - v) + 9. Parameter 3 is shown, 4
// is the amount, 5 the deviation and 6 the lock.
class WithFaderRandomTest : public ::testing::Test
{
protected:
    WithFaderRandomTest()
    {
        builder.model.params[3] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
        builder.model.params[4] = {"Amount", {}, 0.0f, 0.0f, 0, {}};
        builder.model.params[5] = {"Deviation", {}, 0.5f, 0.0f, 0, {}};
        builder.model.params[6] = {"Lock", {}, 0.0f, 0.0f, 0, {}};
    }

    static std::string Element(const std::string& attributes)
    {
        return R"(<slider param="p3" type="randomfader" fader-size="10" )" + attributes +
               R"(><multiple_params param="p4" title="rand-amount"/>
                  <multiple_params param="p5" title="deviation"/>
                  <multiple_params param="p6" title="rand-lock"/></slider>)";
    }

    std::unique_ptr<ISlider> Build(const std::string& attributes)
    {
        return builder.Build(Element(attributes), 20, 110);
    }

    // Amount and deviation as their parameters report them.
    void Randomise(float amount, float deviation)
    {
        builder.model.ChangeFromHost(4, amount);
        builder.model.ChangeFromHost(5, deviation * 0.5f + 0.5f);
    }

    static juce::Image Paint(ISlider& slider) { return SliderTesting::PaintSlider(slider); }
    static std::string Rows(const juce::Image& image, juce::uint32 colour)
    {
        return SliderTesting::PaintedRows(image, 10, colour);
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
};

TEST_F(WithFaderRandomTest, RangeAndMarkerSurroundTheHandle)
{
    auto slider = Build(R"(fader-color="ff00ff00" rand-color="ffff0000")");
    // Nothing to show until the amount reports.
    EXPECT_EQ(Rows(Paint(*slider), kRandomFaderTestRed), "");
    Randomise(0.2f, 0.5f);
    const juce::Image image = Paint(*slider);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "random-fader-range"));
    // Range 0.3..0.7: rows 30..79; the handle at 0.5 over it; the marker
    // at 0.5 + 0.5 * 0.2 = 0.6, 2 px at the centre of the handle there.
    EXPECT_EQ(Rows(image, kRandomFaderTestGreen), "50-59");
    EXPECT_EQ(Rows(image, kRandomFaderTestRed), "30-43,46-49,60-79");
    // The marker takes the fader colour at alpha 0x4c, here over the range.
    const juce::Colour expected =
        juce::Colour(kRandomFaderTestRed)
            .overlaidWith(juce::Colour(kRandomFaderTestGreen).withAlpha(juce::uint8(0x4c)));
    for (const int row : {44, 45})
    {
        const juce::Colour marker = image.getPixelAt(10, row);
        EXPECT_NEAR(marker.getRed(), expected.getRed(), 2) << row;
        EXPECT_NEAR(marker.getGreen(), expected.getGreen(), 2) << row;
    }

    // The slot hides the range but not the marker; locked, only the handle
    // shows.
    Brenvik::JuceBrenvikLib::testing::CallSlot(*slider, "ShowRandomBackground", 0);
    const juce::Image hidden = Paint(*slider);
    EXPECT_EQ(Rows(hidden, kRandomFaderTestRed), "");
    EXPECT_EQ(hidden.getPixelAt(10, 44).getAlpha(), 0x4c);
    builder.model.ChangeFromHost(6, 1.0f);
    const juce::Image locked = Paint(*slider);
    EXPECT_EQ(locked.getPixelAt(10, 44).getAlpha(), 0);
    EXPECT_EQ(Rows(locked, kRandomFaderTestGreen), "50-59");

    // Without a random colour there is only the handle.
    auto plain = Build(R"(fader-color="ff00ff00")");
    Randomise(0.2f, 0.5f);
    const juce::Image bare = Paint(*plain);
    EXPECT_EQ(Rows(bare, kRandomFaderTestGreen), "50-59");
    EXPECT_EQ(Rows(bare, 0x00000000u), "0-49,60-109");
}

TEST_F(WithFaderRandomTest, MarkerShowsTheGeneratedValue)
{
    struct Case
    {
        const char* attributes;
        float value;
        float amount;
        float deviation;
        bool steps;
        const char* rows;
    };
    // The marker of value v covers rows 100 * (1 - v) + 4 and + 5.
    const Case cases[] = {
        {"", 0.5f, 0.2f, 0.5f, false, "44-45"},
        // Unscaled, the deviation alone moves it, up to the end.
        {R"(scaled-rand-amount="false")", 0.5f, 0.2f, 0.5f, false, "4-5"},
        {R"(scaled-rand-amount="false")", 0.5f, 0.2f, -0.25f, false, "79-80"},
        {"", 0.9f, 0.5f, 1.0f, false, "4-5"},
        // 5 steps: 0.45 + 0.1 = 0.55 is step 2 of 0..4, drawn at 0.5.
        {"", 0.45f, 0.2f, 0.5f, true, "54-55"},
        // The triangle's mode is the value itself.
        {R"(triangle-random="true")", 0.5f, 0.2f, 0.0f, false, "54-55"},
    };
    for (const Case& c : cases)
    {
        builder.model.params[3].items =
            c.steps ? std::vector<std::string>{"a", "b", "c", "d", "e"} : std::vector<std::string>{};
        builder.model.params[3].value = c.value;
        auto slider =
            Build(std::string(R"(rand-color="ffff0000" rand-fader-color="ff0000ff" )") + c.attributes);
        Randomise(c.amount, c.deviation);
        EXPECT_EQ(Rows(Paint(*slider), kRandomFaderTestBlue), c.rows) << c.attributes << " " << c.value;
    }
}

TEST_F(WithFaderRandomTest, TriangleMapsTheDeviationOntoTheRange)
{
    auto slider = builder.BuildWith(&MakeSlider<RandomFaderProbe>, Element(R"(triangle-random="true")"));
    auto& probe = dynamic_cast<RandomFaderProbe&>(*slider);
    ASSERT_TRUE(probe.mTriangle);
    struct Case
    {
        float value;
        float deviation;
        float offset;
    };
    // Amount 0.2: the range is [-value, 1 - value] * 0.2 about the value.
    const Case cases[] = {
        {0.5f, 0.0f, 0.0f},   {0.5f, 1.0f, 0.1f},
        {0.5f, -1.0f, -0.1f}, {0.0f, 0.0f, 0.2f - std::sqrt(0.5f * 0.2f * 0.2f)},
        {1.0f, 1.0f, 0.0f},
    };
    probe.mAmount = 0.2f;
    for (const Case& c : cases)
    {
        probe.mDeviation = c.deviation;
        EXPECT_NEAR(probe.GetGeneratedOffset(c.value), c.offset, 1e-6f) << c.value << " " << c.deviation;
    }
    // No amount, no range: no offset, and never a NaN.
    probe.mAmount = 0.0f;
    probe.mDeviation = 0.3f;
    EXPECT_EQ(probe.GetGeneratedOffset(0.5f), 0.0f);
}

TEST_F(WithFaderRandomTest, ReadsItsAttributesButMapsNone)
{
    auto slider = builder.BuildWith(&MakeSlider<RandomFaderProbe>,
                                    Element(R"(rand-default-value="0.3" fader-color="ff00ff00")"));
    auto& probe = dynamic_cast<RandomFaderProbe&>(*slider);
    EXPECT_FLOAT_EQ(probe.mAmount, 0.3f);
    // The fader's checks still hold.
    EXPECT_THROW(builder.Build(R"(<slider param="p3" type="randomfader"/>)"), CException);

    const DeclarativeUI::AttributesMap& map = slider->GetAttributesMap();
    EXPECT_EQ(static_cast<const std::string&>(map.GetEntry("type").getter(*slider)), "randomfader");
    EXPECT_EQ(map.FindEntry("fader-size"), nullptr);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
