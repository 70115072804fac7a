/*
 * Tests the plain status displays, built from XML elements, without any parameter binding.
 * Progress reaches them in two ways: through the "SetProgress" slot, where the display keeps the
 * value itself, or through StartProgress with the address of an atomic that someone else writes
 * and the display polls. The tests check the text, the two timers and the drawn pixels, and call
 * timer callbacks directly instead of waiting.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/RenderContext.h"
#include "jucebrenviklib/src/toolkit/dialogs/DialogTestFixture.h"
#include "jucebrenviklib/src/toolkit/dialogs/StatusBar.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

class StatusBarTest : public testing::DialogViewTest
{
protected:
    static void SetProgress(IStatusBar& bar, double value)
    {
        // Goes through the named slot, the way a signal connection would. The any_cast needs
        // exactly std::function<void(double)> and throws for any other type. A failed ASSERT_TRUE
        // leaves this helper, not the calling test.
        SignalInfo slot;
        ASSERT_TRUE(bar.GetSlot("SetProgress", slot));
        boost::any_cast<std::function<void(double)>>(slot.object)(value);
    }
};

TEST_F(StatusBarTest, ProgressTextFollowsTheValueAndTheStatus)
{
    struct Case
    {
        const char* attributes;
        const char* status;
        double value;
        const char* text;
        bool polls;
    };
    // 0.426 is rounded to 43 %, and 1.0 still counts as a known progress. -1.0 and 1.5 lie outside
    // 0 to 1: they give no percentage, yet the poll timer runs although the value is the bar's
    // own. With concatenation, the status comes first and an unknown progress leaves "Loading: "
    // with nothing after it.
    const Case cases[] = {
        {"", "", 0.426, "43%", false},
        {"", "", 1.0, "100%", false},
        {"", "", -1.0, "", true},
        {"", "", 1.5, "", true},
        {R"(concatenate-percent-and-status="1")", "Loading", 0.426, "Loading: 43%", true},
        {R"(concatenate-percent-and-status="1")", "Loading", -1.0, "Loading: ", true},
        {R"(concatenate-percent-and-status="1")", "", 0.5, "50%", false},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(Build(std::string("<progressbar title=\"bar\" x=\"0\" y=\"0\" w=\"100\" h=\"10\" ") +
                        c.attributes + "/>"),
                  "");
        auto* bar = Find<ProgressBar>("bar");
        ASSERT_NE(bar, nullptr);
        // An empty status selects the slot; any other status goes through StartProgress, and that
        // branch skips the poll check at the end of the loop.
        if (*c.status == 0)
        {
            SetProgress(*bar, c.value);
        }
        else
        {
            // A bound bar follows a value of its own with its status text.
            std::atomic<double> followed{c.value};
            bar->SetStatusText(c.status);
            bar->StartProgress(&followed, true, c.status);
            EXPECT_EQ(bar->GetText(), c.text) << c.attributes << " " << c.value;
            // The bar holds the address of followed, which dies at the end of this block, so the
            // progress has to end first.
            bar->EndProgress();
            continue;
        }
        EXPECT_EQ(bar->GetText(), c.text) << c.value;
        EXPECT_EQ(bar->isTimerRunning(IStatusBar::kPollTimer), c.polls) << c.value;
        EXPECT_TRUE(bar->IsInProgress());
    }
}

TEST_F(StatusBarTest, PollingTakesTheFollowedValueAndStopsWhileHidden)
{
    ASSERT_EQ(Build(R"(<progressbar title="bar" x="0" y="0" w="100" h="10"/>)"), "");
    auto* bar = Find<ProgressBar>("bar");
    std::atomic<double> followed{0.1};
    bar->StartProgress(&followed, true, "");
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kPollTimer)) << "someone else writes the value";
    // Writing the atomic notifies nobody; the text changes when the poll callback next reads it.
    followed = 0.25;
    bar->timerCallback(IStatusBar::kPollTimer);
    EXPECT_EQ(bar->GetText(), "25%");

    bar->setVisible(false);
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollTimer));
    bar->setVisible(true);
    EXPECT_TRUE(bar->isTimerRunning(IStatusBar::kPollTimer));

    // The end timer finishes the progress as a whole: polling stops with it, and the bar's own
    // value goes back to 0.
    bar->timerCallback(IStatusBar::kEndTimer);
    EXPECT_FALSE(bar->IsInProgress());
    EXPECT_FALSE(bar->isTimerRunning(IStatusBar::kPollTimer));
    EXPECT_EQ(bar->GetOwnProgress().load(), 0.0);
}

TEST_F(StatusBarTest, FilledSpanOfKnownAndUnknownProgress)
{
    struct Case
    {
        double value;
        int64_t ms;
        float x0;
        float x1;
    };
    // The spans for unknown progress fit a block 40 wide that travels from -40 to 100 in 2000 ms
    // and is cut off at the edges. At 1000 ms it starts at -40 + 140 x 0.5 = 30 and ends at 70.
    // 2500 ms is 500 ms into the next pass: -5 to 35, cut to 0 to 35. Any value outside 0 to 1
    // moves the same way, so 2.0 behaves like -1.0.
    const Case cases[] = {
        {0.426, 0, 0.0f, 42.6f},    {1.0, 0, 0.0f, 100.0f},       {-1.0, 0, 0.0f, 0.0f},
        {-1.0, 1000, 30.0f, 70.0f}, {-1.0, 1999, 99.93f, 100.0f}, {2.0, 2500, 0.0f, 35.0f},
    };
    for (const Case& c : cases)
    {
        const juce::Range<float> span = ProgressBar::FilledSpan(c.value, 100.0f, c.ms);
        EXPECT_NEAR(span.getStart(), c.x0, 0.01f) << c.value << " at " << c.ms;
        EXPECT_NEAR(span.getEnd(), c.x1, 0.01f) << c.value << " at " << c.ms;
    }
}

TEST_F(StatusBarTest, ProgressBarFillsItsShareAndFullHideDrawsNothingWhenIdle)
{
    ASSERT_EQ(Build(R"(<progressbar title="bar" x="0" y="0" w="200" h="20" full-hide="1"
                                     bg-color="0xFF202020" fg-color="0xFF00C000" text-color="0xFFFFFFFF"/>)"),
              "");
    auto* bar = Find<ProgressBar>("bar");
    // A single pixel that is not fully transparent counts as drawn, so with full-hide not even the
    // background may show.
    const auto isEmpty = [](const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() != 0)
                    return false;
        return true;
    };
    EXPECT_TRUE(isEmpty(bar->createComponentSnapshot(bar->getLocalBounds()))) << "before the first start";

    SetProgress(*bar, 0.426);
    const juce::Image running = bar->createComponentSnapshot(bar->getLocalBounds());
    WritePng(running, "progressbar");
    EXPECT_EQ(running.getPixelAt(2, 2), juce::Colour(0xFF00C000u));
    EXPECT_EQ(running.getPixelAt(83, 2), juce::Colour(0xFF00C000u)) << "42.6 % of 200 is 85.2";
    // The probes at 83 and 88 keep a few pixels away from the edge at 85.2, where the colours may
    // blend.
    EXPECT_EQ(running.getPixelAt(88, 2), juce::Colour(0xFF202020u));
    EXPECT_EQ(running.getPixelAt(198, 18), juce::Colour(0xFF202020u));

    bar->EndProgress();
    EXPECT_TRUE(isEmpty(bar->createComponentSnapshot(bar->getLocalBounds()))) << "after the end";
}

TEST_F(StatusBarTest, CircularBarStrokesAScaledArc)
{
    ASSERT_EQ(Build(R"(<circularstatusbar title="arc" x="0" y="0" w="40" h="40" radius="10" thickness="2"
                                          fg-color="0xFFFF0000"/>)"),
              "");
    auto* arc = Find<CircularStatusBar>("arc");
    DeclarativeUI::RenderContext context;
    context.uiScale = 1.5f;
    arc->SetRenderContext(&context);
    SetProgress(*arc, 0.25);
    const juce::Image image = arc->createComponentSnapshot(arc->getLocalBounds());
    // context is a local, so the display must let go of it before the test ends.
    arc->SetRenderContext(nullptr);
    WritePng(image, "circular");
    const auto red = [&](int x, int y) { return image.getPixelAt(x, y).getRed() > 200; };
    // Radius 15, stroke 3 around (20, 20), from twelve to three o'clock.
    EXPECT_TRUE(red(20 + 10, 20 - 10)) << "half way, 15 x 0.707 from the centre";
    // The stroke covers distances of 13.5 to 16.5 from the centre. The middle of this pixel is
    // about 14.6 away, close to twelve o'clock.
    EXPECT_TRUE(red(21, 5));
    EXPECT_TRUE(red(35, 19));
    // As far from the centre as the first probe, but in the opposite quarter, which a progress of
    // 0.25 does not reach.
    EXPECT_FALSE(red(20 - 10, 20 + 10)) << "the rest of the circle";
    // About 17.6 from the centre and so outside the stroke; the next probe, at about 11.6, is
    // inside it.
    EXPECT_FALSE(red(21, 2)) << "beyond half the stroke";
    EXPECT_FALSE(red(21, 8));
}

TEST_F(StatusBarTest, ToolkitBarIsReplacedOnRestart)
{
    ASSERT_EQ(Build(R"(<statusbar title="bar" x="0" y="0" w="100" h="12"/>)"), "");
    auto* bar = Find<StatusBar>("bar");
    bar->SetCloseOnHide(true);
    SetProgress(*bar, 0.5);
    juce::ProgressBar* first = bar->GetToolkitBar();
    ASSERT_NE(first, nullptr);
    // The strip leaves one pixel free at the top, at the bottom and on the right of the 100 x 12
    // component.
    EXPECT_EQ(first->getBounds(), juce::Rectangle<int>(0, 1, 99, 10));
    // A second start ends the first progress before it begins anew. With close-on-hide that end
    // hides the component, and one child afterwards shows that the old strip was removed.
    SetProgress(*bar, 0.7);
    EXPECT_NE(bar->GetToolkitBar(), nullptr);
    EXPECT_EQ(bar->getNumChildComponents(), 1);
    EXPECT_FALSE(bar->isVisible()) << "close-on-hide closes it on the way";
    bar->EndProgress();
    EXPECT_FALSE(bar->IsInProgress());
    EXPECT_EQ(bar->getNumChildComponents(), 0);
}

// The element leaves out radius, and the build error has to name the attribute.
TEST_F(StatusBarTest, CircularBarNeedsItsRadius)
{
    const std::string error =
        Build(R"(<circularstatusbar title="arc" x="0" y="0" w="40" h="40" thickness="2"/>)");
    EXPECT_NE(error.find("radius"), std::string::npos) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
