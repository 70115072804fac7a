/*
 * Tests the fades of a slider built from XML, on a clock that moves only when a test moves it. A
 * parameter change or the force slot starts a fade, then RunFor advances the clock and calls the
 * timer callback by hand. The tests read the alpha, the timer's interval and the visibility
 * afterwards, so their results do not depend on real time.
 */
#include "jucebrenviklib/src/toolkit/widgets/sliders/features/WithAutoFade.h"

#include <gtest/gtest.h>

#include "jucebrenviklib/src/model/actions/Signals.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/ISliderTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/sliders/SliderTags.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Read by the probe's clock and moved by RunFor. The fixture sets it back to 0, so no test
// inherits the time of another.
int64_t gAutoFadeTestNowNs = 0;

// The autofade slider on a clock the test moves.
class AutoFadeProbe : public SliderOf<ISlider, AutoFade>
{
public:
    AutoFadeProbe(const std::string& name, const ISliderAttribute& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator, const std::vector<uint32_t>& ids)
        : SliderComposer(name, attributes, generator, ids)
    {
        // The timer copies the clock when it is made, so the clock has to be set before
        // SetAttributes runs.
        SetClock([] { return gAutoFadeTestNowNs; });
    }
};

class WithAutoFadeTest : public ::testing::Test
{
protected:
    WithAutoFadeTest()
    {
        gAutoFadeTestNowNs = 0;
        builder.model.params[3] = {"Cutoff", {}, 0.5f, 0.0f, 0, {}};
        builder.model.params[4] = {"Other", {}, 0.5f, 0.0f, 0, {}};
    }

    // Each call replaces the slider, which ends references from an earlier call. The second
    // parameter lets a test send notices for one other than p3.
    AutoFadeProbe& Build(const std::string& attributes = "")
    {
        slider = builder.BuildWith(&MakeSlider<AutoFadeProbe>,
                                   R"(<slider param="p3" type="autofade" )" + attributes +
                                       R"(><multiple_params param="p4" title="o"/></slider>)");
        return dynamic_cast<AutoFadeProbe&>(*slider);
    }

    // Moves the clock in timer ticks of the current period until ms have
    // passed, ticking on the way; the alpha after each tick.
    std::vector<float> RunFor(AutoFadeProbe& probe, int64_t ms)
    {
        std::vector<float> alphas;
        const int64_t end = gAutoFadeTestNowNs + ms * 1000000;
        while (probe.GetFadeTimer()->isTimerRunning())
        {
            // Read anew for each tick, because the callback switches between the fade interval and
            // the idle time.
            const int64_t step = probe.GetFadeTimer()->getTimerInterval() * int64_t{1000000};
            if (gAutoFadeTestNowNs + step > end)
                break;
            gAutoFadeTestNowNs += step;
            probe.GetFadeTimer()->timerCallback();
            alphas.push_back(probe.getAlpha());
        }
        // Time left over after the last whole tick still passes, but the next call counts a full
        // period from here.
        gAutoFadeTestNowNs = end;
        return alphas;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    SliderTesting::XmlSliderBuilder builder;
    std::unique_ptr<ISlider> slider;
};

TEST_F(WithAutoFadeTest, AChangeFadesInWaitsAndFadesOut)
{
    AutoFadeProbe& probe = Build();
    // The first notice, at construction, fades nothing in.
    EXPECT_EQ(probe.getAlpha(), 0.0f);
    EXPECT_FALSE(probe.GetFadeTimer()->isTimerRunning());

    builder.model.ChangeFromHost(3, 0.7f);
    ASSERT_TRUE(probe.GetFadeTimer()->isTimerRunning());
    // Six ticks of 17 ms: the first has 17 of 100 ms behind it, alpha 0.17, and the sixth, at 102
    // ms, passes the end and sets 1.
    std::vector<float> alphas = RunFor(probe, 102);
    ASSERT_EQ(alphas.size(), 6u);
    // The toolkit keeps alpha in 8 bits.
    EXPECT_NEAR(alphas[0], 0.17f, 1.0f / 255.0f);
    EXPECT_EQ(alphas.back(), 1.0f);
    EXPECT_EQ(probe.GetFadeTimer()->getTimerInterval(), 100);
    // One idle period, then about 100 ms of fade-out and the timer stops.
    alphas = RunFor(probe, 100 + 102);
    EXPECT_EQ(alphas.back(), 0.0f);
    EXPECT_FALSE(probe.GetFadeTimer()->isTimerRunning());

    // The same value again, or another parameter, is no activity.
    builder.model.ChangeFromHost(3, 0.7f);
    builder.model.ChangeFromHost(4, 0.2f);
    // This is a new value of the shown parameter, but the notice before it was for 4, so it does
    // not count.
    builder.model.ChangeFromHost(3, 0.9f);
    EXPECT_FALSE(probe.GetFadeTimer()->isTimerRunning());
}

TEST_F(WithAutoFadeTest, ActivityDuringAFadeOutFadesBackInFromItsAlpha)
{
    AutoFadeProbe& probe = Build(R"(fade-in-time-ms="300" fade-out-time-ms="100" hide-when-transparent="1")");
    builder.model.ChangeFromHost(3, 0.7f);
    RunFor(probe, 306);
    EXPECT_EQ(probe.getAlpha(), 1.0f);
    // The idle time took the fade-in time.
    EXPECT_EQ(probe.GetFadeTimer()->getTimerInterval(), 300);
    // The tick at 300 ms only starts the fade-out. The five after it reach 85 of its 100 ms,
    // leaving an alpha of about 0.15.
    RunFor(probe, 300 + 17 * 5);
    ASSERT_TRUE(probe.GetFadeTimer()->IsFadingOut());
    const float reached = probe.getAlpha();
    EXPECT_NEAR(reached, 1.0f - 85.0f / 100.0f, 0.01f);
    builder.model.ChangeFromHost(3, 0.1f);
    EXPECT_TRUE(probe.GetFadeTimer()->IsFadingIn());
    // The fade-in was dated back by about 45 ms, so this tick sees about 62 of 300 ms, an alpha
    // near 0.21.
    RunFor(probe, 17);
    EXPECT_NEAR(probe.getAlpha(), reached + 17.0f / 300.0f, 0.02f);
    // Faded out for good, the slider is hidden.
    RunFor(probe, 2000);
    EXPECT_EQ(probe.getAlpha(), 0.0f);
    EXPECT_FALSE(probe.isVisible());
}

TEST_F(WithAutoFadeTest, HideWhenTransparentIsANumber)
{
    const struct
    {
        const char* value;
        bool hidden;
    } cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0.5", false}, {"0", false}};
    for (const auto& c : cases)
    {
        AutoFadeProbe& probe =
            Build(std::string(R"(fade-in-time-ms="0" fade-out-time-ms="0" idle-time-ms="100")") +
                  " hide-when-transparent=\"" + c.value + "\"");
        probe.setVisible(true);
        builder.model.ChangeFromHost(3, 0.7f);
        builder.model.ChangeFromHost(3, 0.2f);
        // With fades of no time, the tick at 17 ms shows the slider, the one at 117 ms starts the
        // fade-out and the one at 134 ms ends it.
        RunFor(probe, 2000);
        EXPECT_EQ(probe.getAlpha(), 0.0f) << c.value;
        EXPECT_EQ(probe.isVisible(), !c.hidden) << c.value;
    }
}

TEST_F(WithAutoFadeTest, ForcingKeepsTheSliderShown)
{
    AutoFadeProbe& probe = Build(R"(fade-in-time-ms="0" fade-out-time-ms="0")");
    SignalInfo info;
    ASSERT_TRUE(probe.GetSlot("SetForceFadeIn", info));
    // The cast succeeds only for the exact function type the slot was registered with.
    const auto force = boost::any_cast<std::function<void(int)>>(info.object);
    force(1);
    RunFor(probe, 17);
    // A fade of no time completes at its first tick.
    EXPECT_EQ(probe.getAlpha(), 1.0f);
    // The idle time falls back to the fade-in's 0, and the timer holds it to 1 ms, so the idle
    // check runs 5000 times here and the force flag must stop each one.
    RunFor(probe, 5000);
    EXPECT_EQ(probe.getAlpha(), 1.0f);
    force(0);
    RunFor(probe, 5000);
    EXPECT_EQ(probe.getAlpha(), 0.0f);
    EXPECT_FALSE(probe.GetFadeTimer()->isTimerRunning());
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
