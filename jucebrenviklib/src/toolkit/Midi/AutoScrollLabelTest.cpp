/*
 * Drives the label by calling timerCallback directly, so that one call stands for one timer period
 * and no test has to wait for real time. Labels are built from small XML fragments through Create,
 * then sized and given a text, and the offset is read back after a number of ticks. Expected
 * distances come from the label's own measured width, because the font decides how wide a text is.
 */
#include "jucebrenviklib/src/toolkit/Midi/AutoScrollLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class AutoScrollLabelTest : public ::testing::Test
{
protected:
    // Declared before shared, so JUCE is initialised first and shut down last.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::SShared shared;
};

TEST_F(AutoScrollLabelTest, OutOfRangeTimesAreLoggedAndKeepTheirValue)
{
    // 5 lies below the lowest period of 10 and 2500 above the highest delay of 2000, so one value
    // fails at each end of a range.
    const DeclarativeUI::testing::Fragment fragment(
        R"(<autoscroll-label scroll-period="5" scroll-delay="2500" reverse-scroll="false"/>)");
    // The capture must exist before Create, which reads the attributes and logs the warnings.
    Brenvik::testing::LogCapture log({"GUI"});
    std::unique_ptr<AutoScrollLabel> label(AutoScrollLabel::Create(fragment.Node(), "bar", shared));
    EXPECT_EQ(label->GetScrollPeriod(), 60.0f);
    EXPECT_EQ(label->GetScrollDelay(), 500.0f);
    EXPECT_EQ(
        log.Matching("Scroll Period for component : bar is out of range. Using default value of 60").size(),
        1u);
    EXPECT_EQ(
        log.Matching("Scroll Delay for component : bar is out of range. Using default value of 500").size(),
        1u);
}

TEST_F(AutoScrollLabelTest, OnlyATextWiderThanTheLabelSlidesAndReturnsToItsStart)
{
    const DeclarativeUI::testing::Fragment fragment(
        R"(<autoscroll-label scroll-period="10" scroll-delay="100"/>)");
    std::unique_ptr<AutoScrollLabel> label(AutoScrollLabel::Create(fragment.Node(), "bar", shared));
    label->setBounds(0, 0, 60, 20);
    label->SetText("ok");
    EXPECT_FALSE(label->NeedsScroll());
    label->StartScrolling();
    EXPECT_FALSE(label->isTimerRunning());

    label->SetText("A description far wider than the label");
    ASSERT_TRUE(label->NeedsScroll());
    label->StartScrolling();
    ASSERT_TRUE(label->isTimerRunning());
    EXPECT_EQ(label->getTimerInterval(), 10);
    // The offset at the far end, a negative number: the label's width minus that of the padded
    // text.
    const float distance = 60.0f - label->GetTextWidth();
    float lowest = 0.0f;
    // It rests 100 ms, then moves one pixel per tick to the end, and back.
    for (int tick = 0; tick < 10; ++tick)
        label->timerCallback();
    // The tenth call still works with 90 ms elapsed, which is below the delay of 100, so the text
    // has not moved.
    EXPECT_EQ(label->GetScrollOffset(), 0.0f);
    for (int tick = 0; tick < 2000; ++tick)
    {
        label->timerCallback();
        lowest = std::min(lowest, label->GetScrollOffset());
    }
    EXPECT_NEAR(lowest, distance, 1.0f);
    label->ResetScrolling();
    EXPECT_EQ(label->GetScrollOffset(), 0.0f);
    EXPECT_FALSE(label->isTimerRunning());
}

TEST_F(AutoScrollLabelTest, TheWidthOfThePaddedTextDecidesTheOverflowAtEachResize)
{
    const DeclarativeUI::testing::Fragment fragment(R"(<autoscroll-label/>)");
    std::unique_ptr<AutoScrollLabel> label(AutoScrollLabel::Create(fragment.Node(), "bar", shared));
    label->setBounds(0, 0, 200, 20);
    label->SetText("Kick 01");
    // The label's own font, so that both sides of the comparison measure with the same one.
    const juce::Font font = label->GetTextPart().GetFont();
    const float padded = font.getStringWidthFloat(" Kick 01 ");
    EXPECT_FLOAT_EQ(label->GetTextWidth(), padded);
    EXPECT_GT(padded, font.getStringWidthFloat("Kick 01"));
    EXPECT_FALSE(label->NeedsScroll());

    // Without a change of text: one pixel less than the padded text
    // overflows, its own width does not.
    const int fits = static_cast<int>(std::ceil(padded));
    // The expected answer differs from the one before at each step, so a flag left over from the
    // previous size would fail. If the padded text measured 50.3, fits would be 51: a label of 50
    // overflows and one of 51 does not.
    for (const auto& [width, overflows] : {std::pair{fits - 1, true}, std::pair{fits, false},
                                           std::pair{fits - 1, true}, std::pair{300, false}})
    {
        // No text is set inside the loop, so the new answer has to come from the measurement that
        // a resize makes.
        label->setSize(width, 20);
        EXPECT_EQ(label->NeedsScroll(), overflows) << width;
    }
    // Either text entry measures; an empty text still measures its two
    // spaces.
    label->setSize(fits, 20);
    label->SetDrawableText("Kick 01 and more");
    EXPECT_TRUE(label->NeedsScroll());
    label->SetText("");
    EXPECT_FLOAT_EQ(label->GetTextWidth(), font.getStringWidthFloat("  "));
}

// Sliding once stays at the end; sliding back and forth returns to the
// start after resting at the end.
TEST_F(AutoScrollLabelTest, ReverseScrollDecidesWhetherTheTextSlidesBack)
{
    // The same label and text run twice, and reverse-scroll is the one attribute that differs, so
    // it alone explains a different end position.
    for (const bool reverse : {false, true})
    {
        const DeclarativeUI::testing::Fragment fragment(
            std::string(R"(<autoscroll-label scroll-period="10" scroll-delay="100" reverse-scroll=")") +
            (reverse ? "1" : "0") + "\"/>");
        std::unique_ptr<AutoScrollLabel> label(AutoScrollLabel::Create(fragment.Node(), "bar", shared));
        label->setBounds(0, 0, 60, 20);
        label->SetText("A description far wider than the label");
        label->StartScrolling();
        const float distance = 60.0f - label->GetTextWidth();
        bool reachedEnd = false;
        bool backAtStart = false;
        for (int tick = 0; tick < 2000; ++tick)
        {
            label->timerCallback();
            reachedEnd = reachedEnd || label->GetScrollOffset() <= distance + 0.5f;
            // The offset is also 0 during the rest before the first slide, so a return counts only
            // after the end was reached.
            backAtStart = backAtStart || (reachedEnd && label->GetScrollOffset() == 0.0f);
        }
        EXPECT_TRUE(reachedEnd) << reverse;
        EXPECT_EQ(backAtStart, reverse);
        if (!reverse)
        {
            // After the end the elapsed time keeps growing, but the clamp in timerCallback holds
            // the text there.
            EXPECT_NEAR(label->GetScrollOffset(), distance, 0.5f);
        }
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
