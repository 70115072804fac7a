/*
 * Checks the spinner's step size, its wrapped angle, when its timer runs and which attributes it
 * refuses. Most tests build it from XML with BuildSpinner and call timerCallback by hand, so the
 * number of ticks is exact and no message loop is needed. Show puts the root in a window, which
 * the timer tests need because a spinner without one does not count as showing.
 */
#include "jucebrenviklib/src/toolkit/widgets/text/Spinner.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/graphics/DrawableTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/ButtonTestSupport.h"
#include "wrapperlib/src/core/GUI/X11Threading.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr float kTurn = 6.2831855f;

class SpinnerTest : public ButtonTesting::ButtonFixture
{
protected:
    // The root belongs to the base fixture and is destroyed after this body, so its window is
    // taken down here first.
    ~SpinnerTest() override
    {
        if (root.isOnDesktop())
            root.removeFromDesktop();
    }

    // Expects a build without error; tests of bad attributes call Build themselves to read the
    // message.
    Spinner* BuildSpinner(const std::string& attributes)
    {
        EXPECT_EQ(Build(R"(<spinner title="s" x="10" y="10" w="40" h="40" text="A" text-color="FFFFFFFF"
                                bg-color="FF000000" )" +
                        attributes + "/>"),
                  "");
        return Find<Spinner>("s");
    }

    // A window for the root, so that the spinner is showing.
    void Show()
    {
        WrapperLib::InstallX11ErrorHandler();
        root.addToDesktop(0);
        root.setVisible(true);
    }
};

TEST(SpinnerStepTest, OneTurnPerPeriodAtFiftyTicksASecond)
{
    // This test runs without the fixture, so it sets JUCE up itself before making components.
    juce::ScopedJuceInitialiser_GUI toolkit;
    for (const float period : {1.0f, 0.5f, 2.5f, 1e-3f})
    {
        const Spinner spinner("s", period);
        // A tick is 0.02 s, so a period of 0.5 s gives 0.04 turns per tick. At 0.001 s it is 20
        // whole turns, as the step itself is not wrapped.
        EXPECT_FLOAT_EQ(spinner.GetStep(), static_cast<float>(kTurn * 0.02 / period)) << period;
    }
    for (const float period : {0.0f, -1.0f, std::nanf("")})
        EXPECT_NE(testing::ErrorOf([&] { Spinner("s", period); }).find("period must be above 0"),
                  std::string::npos)
            << period;
}

TEST_F(SpinnerTest, TicksTurnTheTextWithinOneTurn)
{
    Spinner* spinner = BuildSpinner(R"(period="1")");
    ASSERT_NE(spinner, nullptr);
    EXPECT_FLOAT_EQ(spinner->GetStep(), kTurn / 50.0f);
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 0.0f);
    float largest = 0.0f;
    // Goes past tick 50, where the first turn ends, so that the wrap is exercised.
    for (int tick = 1; tick <= 75; ++tick)
    {
        spinner->timerCallback();
        const float angle = spinner->GetAngle();
        largest = std::max(largest, angle);
        ASSERT_GE(angle, 0.0f) << tick;
        ASSERT_LT(angle, kTurn) << tick;
        if (tick == 10)
        {
            EXPECT_NEAR(angle, 10.0f * kTurn / 50.0f, 1e-5f);
        }
    }
    // 75 ticks are a turn and a half.
    EXPECT_NEAR(spinner->GetAngle(), kTurn / 2.0f, 1e-4f);
    // Tick 49 stands at 0.98 of a turn, which shows that the angle wraps at the full turn and not
    // earlier.
    EXPECT_GT(largest, kTurn * 0.97f);
    EXPECT_EQ(spinner->GetTextPart().GetRotationPivot(), TextDrawable::Rotation::Centre);
    testing::SaveSnapshot(spinner->createComponentSnapshot(spinner->getLocalBounds(), true, 1.0f),
                          "half_turn");
}

TEST_F(SpinnerTest, TimerRunsWhileSpinningAndShowing)
{
    // The period is written as a product to show that the attribute accepts an expression; it
    // comes to 1 second.
    Spinner* spinner = BuildSpinner(R"(period="2 * 0.5")");
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->IsSpinning());
    // The spinner is switched on, but the root has no window yet.
    EXPECT_FALSE(spinner->isTimerRunning());
    Show();
    EXPECT_TRUE(spinner->isTimerRunning());

    for (int tick = 0; tick < 5; ++tick)
        spinner->timerCallback();
    const float turned = spinner->GetAngle();
    EXPECT_GT(turned, 0.0f);
    // Hidden: the timer stops where it is; shown again it goes on.
    spinner->setVisible(false);
    EXPECT_FALSE(spinner->isTimerRunning());
    EXPECT_FLOAT_EQ(spinner->GetAngle(), turned);
    spinner->setVisible(true);
    EXPECT_TRUE(spinner->isTimerRunning());
    // Hiding the parent leaves the spinner's own visible flag set, so this goes through
    // ShowingChanged instead of visibilityChanged.
    root.setVisible(false);
    EXPECT_FALSE(spinner->isTimerRunning());
    root.setVisible(true);
    EXPECT_TRUE(spinner->isTimerRunning());

    // Stopping puts the text upright; starting again turns from 0.
    const auto setSpinning = ButtonTesting::ButtonSlot<void(int)>(*spinner, "SetSpinning");
    setSpinning(0);
    EXPECT_FALSE(spinner->isTimerRunning());
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 0.0f);
    // Showing it again must not start a spinner that was switched off.
    spinner->setVisible(false);
    spinner->setVisible(true);
    EXPECT_FALSE(spinner->isTimerRunning());
    // Any value other than 0 switches it on, not just 1.
    setSpinning(7);
    EXPECT_TRUE(spinner->isTimerRunning());
    spinner->timerCallback();
    // One step exactly, because switching off had put the angle back to 0.
    EXPECT_FLOAT_EQ(spinner->GetAngle(), spinner->GetStep());
}

TEST_F(SpinnerTest, NotSpinningFromTheStartStaysStillWhenShown)
{
    Spinner* spinner = BuildSpinner(R"(period="1" spinning="false")");
    ASSERT_NE(spinner, nullptr);
    Show();
    EXPECT_FALSE(spinner->IsSpinning());
    EXPECT_FALSE(spinner->isTimerRunning());
    EXPECT_FLOAT_EQ(spinner->GetAngle(), 0.0f);
}

TEST_F(SpinnerTest, RefusesABadPeriodOrSpinningWord)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", "Attribute (period) required not defined"},
        {R"(period="0")", "period must be above 0"},
        {R"(period="1" spinning="yes")",
         "Invalid argument for attribute spinning in node spinner: required one of 0, false, 1, true"},
    };
    for (const auto& [attributes, message] : cases)
    {
        const std::string error =
            Build(R"(<spinner title="s" x="0" y="0" w="20" h="20" )" + attributes + "/>");
        EXPECT_NE(error.find(message), std::string::npos) << error;
        // After a refused attribute no spinner may be left behind under that name.
        EXPECT_EQ(Find<Spinner>("s"), nullptr) << attributes;
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
