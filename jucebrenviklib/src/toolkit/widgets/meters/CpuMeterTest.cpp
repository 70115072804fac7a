/*
 * Checks the load meter from the bare conversion up to its pixels. PercentOf is tested on its own;
 * the fixture tests build the element from XML, push values through the fake model and look at the
 * emitted texts, a snapshot and the error for a missing parameter.
 */
#include "jucebrenviklib/src/toolkit/widgets/meters/CpuMeter.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class CpuMeterTest : public ButtonTesting::ButtonFixture
{
protected:
    CpuMeter& BuildMeter()
    {
        // The meter is bound to "Switch", which the tests below drive as id 4.
        EXPECT_EQ(Build(R"(<cpumeter title="cpu" x="0" y="0" w="60" h="20" param="Switch"
                              bg-color="FF203040" text-color="FFFFFFFF"/>)"),
                  "");
        CpuMeter* meter = Find<CpuMeter>("cpu");
        // An ASSERT macro returns void and cannot be used in a function that returns a reference,
        // so a missing meter ends the test by exception.
        if (meter == nullptr)
            throw std::runtime_error("no meter");
        return *meter;
    }
};

TEST(CpuMeterPercentTest, LoadBecomesAWholePercentage)
{
    // The fraction is dropped, not rounded: 99.9 gives 99 and -0.4 gives 0. NaN and infinity cover
    // the two inputs a plain cast could not convert.
    const std::pair<float, int32_t> cases[] = {
        {0.999f, 99},
        {1.0f, 100},
        {1.5f, 150},
        {0.0f, 0},
        {0.371f, 37},
        {-0.004f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 1000000000},
    };
    for (const auto& [value, percent] : cases)
        EXPECT_EQ(CpuMeter::PercentOf(value), percent) << value;
}

TEST_F(CpuMeterTest, TextFollowsThePercentageAndIgnoresUnchangedOnes)
{
    CpuMeter& meter = BuildMeter();
    EXPECT_EQ(meter.GetText(), "");
    EXPECT_FALSE(meter.GetShownPercentage().has_value());
    std::vector<std::string> texts;
    // Connected before the first change, so the initial "0%" is recorded too.
    SignalOf<void(const std::string&)>(meter, "TextChanged")
        .connect([&](const std::string& t) { texts.push_back(t); });

    // The first value sets the text even when it is 0.
    model.ChangeFromHost(4, 0.0f);
    // 0.004 is still 0 percent and 0.379 still 37, so seven changes give five texts.
    model.ChangeFromHost(4, 0.004f);
    model.ChangeFromHost(4, 0.371f);
    model.ChangeFromHost(4, 0.379f);
    model.ChangeFromHost(4, 0.999f);
    model.ChangeFromHost(4, 1.0f);
    model.ChangeFromHost(4, 1.25f);
    EXPECT_EQ(texts, (std::vector<std::string>{"0%", "37%", "99%", "100%", "125%"}));
    EXPECT_EQ(meter.GetText(), "125%");
}

TEST_F(CpuMeterTest, PaintsAPlainRectangleWithTheText)
{
    CpuMeter& meter = BuildMeter();
    // 0.42f lies slightly below 0.42, but its product with 100 rounds to 42 in single precision,
    // so the text is "42%".
    model.ChangeFromHost(4, 0.42f);
    const juce::Image image = meter.createComponentSnapshot(meter.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(image, "42"));
    // Square corners in the fill colour, and white text pixels in the middle.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{59, 0}, std::pair{0, 19}, std::pair{59, 19}})
        EXPECT_EQ(image.getPixelAt(x, y).getARGB(), 0xFF203040u) << x << "," << y;
    // The fill's brightness is about 0.25 (0x40 of 255), so only text pixels pass 0.8. The low
    // bound of 10 shows that text is there without fixing its glyphs.
    int light = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 15; x < 45; ++x)
            light += image.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(light, 10);
}

TEST_F(CpuMeterTest, RefusedWithoutAParameter)
{
    // The same element without param: the exception thrown in Create comes back as Build's error
    // text.
    const std::string error = Build(R"(<cpumeter title="cpu" x="0" y="0" w="60" h="20"/>)");
    EXPECT_NE(error.find("cpumeter cpu: a parameter is required (param)"), std::string::npos) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
