/*
 * Tests the info bar and the pack toolbar against a real controller that runs its tasks on a
 * worker thread. Timer ticks and clicks are called by hand, so the steps can be counted exactly
 * and no message loop is needed. A held task keeps the controller busy for as long as a test looks
 * at the running state. A finished task still has to be completed, by a tick of the bar or by a
 * direct call, before the controller is idle again. Each controller is declared before its views
 * and so outlives them, as the bar's destructor needs.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "jucebrenviklib/src/toolkit/SoundDesign/BottomInfoBar.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/ToolbarSoundDesigner.h"
#include "jucebrenviklib/src/toolkit/SoundDesign/fixtures/SoundDesignViewRig.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"

namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::BarsTest
{
namespace
{

using Brenvik::testing::SoundDesignViewRig;

// The limit for every wait here, so a stuck task makes a test fail instead of hanging it.
constexpr std::chrono::seconds kBound{10};

// Counts the calls, which lets a test tell one announcement from several.
struct CountingObserver : ObserverSoundDesigner
{
    int32_t notified = 0;
    int32_t ended = 0;
    void Notify() override { ++notified; }
    void OnTaskEnded(const int32_t& /*tab*/) override { ++ended; }
};

// Holds a worker task until opened.
struct HeldTask
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    // The worker uses this object's mutex and flag, so the object has to live until the task is
    // over; the test waits for the task before it returns.
    void Start(SoundDesignerModeController& controller)
    {
        controller.RunTask(
            [this]()
            {
                std::unique_lock<std::mutex> lock(mutex);
                // The condition is checked before sleeping and after each wake-up, so it does not
                // matter whether Open comes before or after the wait begins.
                changed.wait_for(lock, kBound, [this]() { return open; });
            },
            true);
    }
    void Open()
    {
        // The flag changes under the mutex, so the change cannot slip in between the worker's
        // check and its sleep and be missed.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

PresetData PresetOf(const std::string& pack, const std::string& name)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = pack;
    preset.id.isFactory = true;
    // The same instrument id that the controllers in these tests are built with.
    preset.id.instrumentId = 51;
    preset.id.type = "Bass";
    preset.id.subtype = "Bass Line";
    return preset;
}

// Looks at one pixel row and counts exact matches only, so blended edge pixels do not add to a
// width.
int CountColour(const juce::Image& image, int y, juce::Colour colour)
{
    int count = 0;
    for (int x = 0; x < image.getWidth(); ++x)
    {
        if (image.getPixelAt(x, y) == colour)
            ++count;
    }
    return count;
}

TEST(SoundDesignBarsTest, TheProgressBarTakesThreeQuartersOfTheBarAtMost)
{
    struct Case
    {
        int width;
        double progress;
        int expected;
    };
    // The last two cases land on halves: 0.75 * 2 / 3 is 0.5 and goes down to 0, while 0.75 * 10 *
    // 0.2 is 1.5 and goes up to 2. Both pick the even neighbour.
    for (const Case& test : {Case{400, 0.5, 150}, Case{400, 2.0, 300}, Case{400, -0.5, 0}, Case{400, 0.0, 0},
                             Case{2, 1.0 / 3.0, 0}, Case{10, 0.2, 2}})
    {
        EXPECT_EQ(BottomInfoBar::ProgressWidth(test.width, test.progress), test.expected)
            << test.width << " " << test.progress;
    }

    SoundDesignViewRig rig;
    SoundDesignerModeController controller(rig.manager, 51, {});
    BottomInfoBar bar(controller);
    // Sized before the task starts, since the start divides the width that is there at that
    // moment.
    bar.setSize(400, 40);
    HeldTask task;
    task.Start(controller);
    // No tick has happened yet: starting the task alone shows the button and divides the bar.
    EXPECT_TRUE(bar.GetCancelButton().isVisible());
    EXPECT_EQ(bar.GetLabel().getBounds(), juce::Rectangle<int>(0, 0, 300, 40));
    EXPECT_EQ(bar.GetCancelButton().getBounds(), juce::Rectangle<int>(300, 0, 100, 40));
    controller.SetProgress(0.5);
    const juce::Image half = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
    // No tick is needed here either, because paint asks the controller for the progress. Row 1
    // lies above the centred text, and 400 * 0.75 * 0.5 gives 150 pixels.
    EXPECT_EQ(CountColour(half, 1, juce::Colour(BottomInfoBar::kProgressColour)), 150);
    controller.SetStatus("Validating Pack Night Pack", MessageKind::Info);
    // The status text, unlike the progress, reaches the label only with a tick.
    bar.timerCallback();
    EXPECT_EQ(bar.GetLabel().getText(), "Validating Pack Night Pack");
    const juce::Image running = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE(testing::MatchesApprovedPicture(running, "running"));

    // Cancel: the task stops at its next check, the fade starts next tick.
    bar.buttonClicked(&bar.GetCancelButton());
    // The worker is still held at this point, so the request can be seen before the task has
    // ended.
    EXPECT_EQ(controller.GetTaskState(), TaskState::CancelRequested);
    bar.timerCallback();
    EXPECT_FALSE(bar.GetCancelButton().isVisible());
    EXPECT_EQ(bar.GetLabel().getBounds(), juce::Rectangle<int>(0, 0, 400, 40));
    // Lets the worker go and waits for it, since it still uses objects of this test.
    task.Open();
    ASSERT_TRUE(controller.WaitForTask(kBound));
}

TEST(SoundDesignBarsTest, TheBarFollowsTheControllerAndFadesAfterTheTaskEnded)
{
    SoundDesignViewRig rig;
    SoundDesignerModeController controller(rig.manager, 51, {});
    CountingObserver observer;
    controller.AddObserver(&observer);
    BottomInfoBar bar(controller);
    bar.setSize(400, 40);
    EXPECT_EQ(bar.GetLabel().getText(), "Please select a Pack and press Validate");
    EXPECT_FALSE(bar.GetCancelButton().isVisible());

    for (int32_t kind = 0; kind < 5; ++kind)
    {
        bar.SetMessage(kind, "kind " + std::to_string(kind));
        EXPECT_EQ(bar.GetFlashColour(), BottomInfoBar::FlashColourOf(kind));
    }
    EXPECT_EQ(BottomInfoBar::FlashColourOf(0), juce::Colour(0xFFFF0000));
    EXPECT_EQ(BottomInfoBar::FlashColourOf(4), juce::Colour(0xFFDAA520));
    // The first number past the known kinds: text and colour of kind 4 must both stay.
    bar.SetMessage(5, "ignored");
    EXPECT_EQ(bar.GetLabel().getText(), "kind 4");
    EXPECT_EQ(bar.GetFlashColour(), BottomInfoBar::FlashColourOf(4));

    controller.RunTask(
        [&controller]() { controller.SetStatus("Night Pack is valid !", MessageKind::Success); }, true);
    // Waits for the work only. The end is not announced until the next tick completes the task.
    ASSERT_TRUE(controller.WaitForTask(kBound));
    EXPECT_TRUE(bar.isTimerRunning());
    bar.timerCallback();
    EXPECT_EQ(observer.ended, 1);
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);
    EXPECT_EQ(bar.GetLabel().getText(), "Night Pack is valid !");
    // The completing tick does not fade, so the green is still pure. The pixel near the corner is
    // clear of the text.
    const juce::Image flash = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(flash.getPixelAt(2, 2), juce::Colour(0xFF008000));
    int ticks = 0;
    // The upper limit ends the loop even if the timer never stops.
    while (bar.isTimerRunning() && ticks < 1000)
    {
        bar.timerCallback();
        ++ticks;
    }
    // Counts from the tick after the completing one: 100 steps of 0.0075 make 0.75, where the fade
    // jumps to its end.
    EXPECT_EQ(ticks, 100);
    // The further ticks must not announce the same task again.
    EXPECT_EQ(observer.ended, 1);
    EXPECT_FLOAT_EQ(bar.GetFade(), 1.0f);
    const juce::Image faded = bar.createComponentSnapshot(bar.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(faded.getPixelAt(2, 2), juce::Colour(0xFF000000));

    // A help text over a stopped bar stays until it is taken back.
    bar.ShowHelpText("Fixes the characteristics");
    EXPECT_EQ(bar.GetLabel().getText(), "Fixes the characteristics");
    bar.RestoreMessage();
    EXPECT_EQ(bar.GetLabel().getText(), "Night Pack is valid !");
    // The flash colour comes back as it was saved, although the faded bar paints black.
    EXPECT_EQ(bar.GetFlashColour(), juce::Colour(0xFF008000));
}

TEST(SoundDesignBarsTest, ThePackBoxListsThePacksThenTheResultListChoices)
{
    SoundDesignViewRig rig;
    // Written out of order and in mixed case, so the expected A, a, b shows that the box sorts the
    // names itself.
    rig.Write(PresetOf("b", "One"));
    rig.Write(PresetOf("A", "Two"));
    rig.Write(PresetOf("a", "Three"));
    SoundDesignerModeController controller(rig.manager, 51, {});
    ToolbarSoundDesigner toolbar(controller);
    toolbar.setSize(600, 30);
    EXPECT_EQ(toolbar.GetComboBox().getBounds(), juce::Rectangle<int>(0, 0, 300, 30));
    EXPECT_EQ(toolbar.GetValidateButton().getBounds(), juce::Rectangle<int>(300, 0, 300, 30));
    // Before the rig is started the list cannot be filled, and the box says so by throwing.
    EXPECT_THROW(toolbar.GetComboBox().FillPackList(), std::runtime_error);
    rig.Start();

    ComboBoxSoundDesigner& box = toolbar.GetComboBox();
    box.FillPackList();
    // Ids start at 1 because JUCE keeps 0 for no selection. The two fixed choices follow the
    // packs, so their ids shift with the number of packs: here 4 and 5.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "A"}, {2, "a"}, {3, "b"}, {4, "Full Result List"}, {5, "From Selection"}};
    // Stops the test on a wrong count, since the loop below reads that many items.
    ASSERT_EQ(box.getNumItems(), static_cast<int>(expected.size()));
    for (size_t k = 0; k < expected.size(); ++k)
    {
        EXPECT_EQ(box.getItemId(static_cast<int>(k)), expected[k].first);
        EXPECT_EQ(box.getItemText(static_cast<int>(k)).toStdString(), expected[k].second);
    }
    EXPECT_EQ(box.getText(), "");
    EXPECT_EQ(box.getTextWhenNothingSelected(), "Select Bank");

    CountingObserver observer;
    controller.AddObserver(&observer);
    // Outside the Validation page a choice starts nothing.
    controller.currentTab = 1;
    // Selected silently and then reported by hand, so the toolbar handles the choice exactly once,
    // as the observer's count confirms.
    box.setSelectedId(5, juce::dontSendNotification);
    toolbar.comboBoxChanged(&box);
    EXPECT_TRUE(controller.useResultList);
    EXPECT_TRUE(controller.selectionOnly);
    // For this choice the stored name is not the text in the box; selectionOnly marks it.
    EXPECT_EQ(controller.selectedPack, "Full Result List");
    EXPECT_EQ(controller.GetStatus().text, "No Preset in bank From Selection");
    EXPECT_EQ(controller.GetStatus().kind, MessageKind::Error);
    EXPECT_EQ(observer.notified, 1);
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);

    // Choosing an ordinary pack has to clear both flags left by the previous choice.
    box.setSelectedId(2, juce::dontSendNotification);
    toolbar.comboBoxChanged(&box);
    EXPECT_FALSE(controller.useResultList);
    EXPECT_FALSE(controller.selectionOnly);
    EXPECT_EQ(controller.selectedPack, "a");
    EXPECT_EQ(controller.GetStatus().text, "Selected Pack a");
    // The button, too, starts no task while another page is open.
    toolbar.buttonClicked(&toolbar.GetValidateButton());
    EXPECT_EQ(controller.GetTaskState(), TaskState::Idle);

    // On the Validation page the choice validates.
    controller.currentTab = 0;
    box.setSelectedId(3, juce::dontSendNotification);
    toolbar.comboBoxChanged(&box);
    // Compared with Idle and not with Running, because a quick worker may already have finished.
    EXPECT_NE(controller.GetTaskState(), TaskState::Idle);
    ASSERT_TRUE(controller.WaitForTask(kBound));
    // No info bar exists yet to complete the task in a tick, so the test does it.
    EXPECT_TRUE(controller.CompleteFinishedTask());
    EXPECT_EQ(controller.GetStatus().text, "b is not valid");

    BottomInfoBar bar(controller);
    juce::Component window;
    window.setSize(600, 70);
    window.addAndMakeVisible(toolbar);
    window.addAndMakeVisible(bar);
    toolbar.setBounds(0, 0, 600, 30);
    bar.setBounds(0, 30, 600, 40);
    // The bar was created after the status was set and never ticks here, so the message is handed
    // to it directly.
    bar.SetMessage(static_cast<int32_t>(controller.GetStatus().kind), controller.GetStatus().text);
    // The shared look carries what earlier tests of the process set.
    BaseLookAndFeel look("picture");
    box.setLookAndFeel(&look);
    const juce::Image picture =
        testing::OnBlack(window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f));
    // The look is destroyed before the toolbar, so the box has to let go of it first.
    box.setLookAndFeel(nullptr);
    EXPECT_TRUE(testing::MatchesApprovedPicture(picture, "toolbar_and_bar"));
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DozidOrurezOreravu::BarsTest
