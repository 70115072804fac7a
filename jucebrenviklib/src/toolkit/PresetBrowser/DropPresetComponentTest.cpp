/*
 * Checks the drop element, and the drag source interface it relies on, by calling the drag
 * callbacks and fade steps directly instead of simulating a mouse. DraggingRows plays the dragging
 * view and DropLog turns emitted signals into strings, so a test can compare both their order and
 * their arguments. Work on components runs inside MessageThread::CallSync. The last test spreads
 * its steps over several such calls, because the effect it checks is posted and arrives only after
 * the current call has finished.
 */
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/GroupedComponents.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/DropPresetComponent.h"
#include "jucebrenviklib/src/toolkit/PresetBrowser/IPresetDragSource.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using WrapperLib::MessageThread;
using Details = juce::DragAndDropTarget::SourceDetails;

// A source that is both a component and an IPresetDragSource, as the element's dynamic_cast
// requires. The paths are public so that a test can change what is dragged between two callbacks.
class DraggingRows : public juce::Component, public IPresetDragSource
{
public:
    explicit DraggingRows(std::vector<std::string> paths) : mPaths(std::move(paths)) {}
    // Only the first path is handed to a drop; an empty list yields an empty path instead of
    // reading past the end.
    std::string GetDraggedPresetPath() override { return mPaths.empty() ? std::string() : mPaths[0]; }
    std::vector<DraggedPreset> GetDraggedPresets() override
    {
        std::vector<DraggedPreset> presets;
        // The preset data stays default-constructed, since these tests look only at paths and
        // counts.
        for (const std::string& path : mPaths)
            presets.push_back({PresetData{}, path});
        return presets;
    }
    size_t GetDraggedPresetCount() override { return mPaths.size(); }
    std::vector<std::string> mPaths;
};

// What the element's signals say, in order.
struct DropLog
{
    std::vector<std::string> lines;
    // Asking for each signal by name also makes the element create it; without this its pointers
    // stay null and nothing is emitted. The handlers capture this, so the log has to stay in place
    // while the element can still signal. A failed ASSERT leaves only this function, not the
    // calling test.
    void Watch(DeclarativeUI::SmartComponent& element)
    {
        SignalInfo info;
        for (const char* name : {"DragEnter", "DragExit"})
        {
            ASSERT_TRUE(element.GetSignal(name, info));
            // The cast throws when the stored pointer has another signal type, so it also checks
            // the type behind the name.
            boost::any_cast<boost::signals2::signal<void()>*>(info.object)
                ->connect([this, name] { lines.push_back(name); });
        }
        for (const char* name : {"DragIsOver", "DragEnteredOnDragOnly"})
        {
            ASSERT_TRUE(element.GetSignal(name, info));
            // The inner parentheses build a std::string first; name is a plain char pointer and
            // could not be added to a literal.
            boost::any_cast<boost::signals2::signal<void(int)>*>(info.object)
                ->connect([this, name](int value)
                          { lines.push_back(name + ("(" + std::to_string(value) + ")")); });
        }
        ASSERT_TRUE(element.GetSignal("SlotToLoad", info));
        boost::any_cast<boost::signals2::signal<void(const std::string&, int)>*>(info.object)
            ->connect([this](const std::string& path, int slot)
                      { lines.push_back("SlotToLoad(" + path + "," + std::to_string(slot) + ")"); });
    }
};

class DropPresetComponentTest : public ::testing::Test
{
protected:
    // Held for the length of each test, around all of its CallSync calls.
    MessageThread::ScopedUser mUser;
};

TEST_F(DropPresetComponentTest, OnePresetDroppedAsksForItsSlot)
{
    MessageThread::CallSync(
        [&]
        {
            DraggingRows one({"/p/Pads/Warm"});
            DraggingRows two({"/p/A", "/p/B"});
            juce::Label other;
            const juce::Colour red = juce::Colour(0xFFFF0000u);
            DropPresetComponent element("drop", 3, false, red);
            DropPresetComponent dragOnly("only", 0, true, red);
            DropLog log;
            DropLog onlyLog;
            log.Watch(element);
            onlyLog.Watch(dragOnly);

            // Neither a component that is no preset source nor a missing source may raise
            // interest.
            EXPECT_FALSE(element.isInterestedInDragSource(Details({}, &other, {})));
            EXPECT_FALSE(element.isInterestedInDragSource(Details({}, nullptr, {})));
            // Two presets do not fit one slot, so both the enter and the drop must pass without a
            // signal.
            element.itemDragEnter(Details({}, &two, {}));
            element.itemDropped(Details({}, &two, {}));
            EXPECT_TRUE(log.lines.empty());
            // The same pair is welcome in drag-only mode, but the drop that follows must add no
            // SlotToLoad to the log.
            dragOnly.itemDragEnter(Details({}, &two, {}));
            dragOnly.itemDropped(Details({}, &two, {}));
            EXPECT_EQ(onlyLog.lines,
                      (std::vector<std::string>{"DragEnter", "DragIsOver(1)", "DragEnteredOnDragOnly(1)"}));
            // Still the resting colour: a drag-only element signals the enter without
            // highlighting.
            EXPECT_EQ(dragOnly.GetShownColour(), juce::Colour(0x00FFFFFFu));

            Brenvik::testing::LogCapture capture({"gui"});
            element.itemDragEnter(Details({}, &one, {}));
            EXPECT_EQ(element.GetShownColour(), red);
            element.itemDropped(Details({}, &one, {}));
            // The log still starts empty at this enter, as the refused pair left nothing in it.
            // The list also shows that a drop sends no DragExit.
            EXPECT_EQ(log.lines,
                      (std::vector<std::string>{"DragEnter", "DragIsOver(1)", "SlotToLoad(/p/Pads/Warm,3)"}));
            EXPECT_EQ(capture.Matching("drop on slot 3 preset /p/Pads/Warm").size(), 1u);

            // Disabled, it neither reacts nor paints.
            log.lines.clear();
            element.DisableDropPreset(1);
            element.itemDragEnter(Details({}, &one, {}));
            element.itemDropped(Details({}, &one, {}));
            EXPECT_TRUE(log.lines.empty());
            // Zero switches drops back on, and the next enter has to signal as before.
            element.DisableDropPreset(0);
            element.itemDragEnter(Details({}, &one, {}));
            EXPECT_EQ(log.lines, (std::vector<std::string>{"DragEnter", "DragIsOver(1)"}));
            // A source that names no file is only logged.
            one.mPaths = {""};
            log.lines.clear();
            element.itemDropped(Details({}, &one, {}));
            EXPECT_TRUE(log.lines.empty());
        });
}

// Steps the fade by hand, so the result does not depend on real time.
TEST_F(DropPresetComponentTest, TheFlashFadesInTenSteps)
{
    MessageThread::CallSync(
        [&]
        {
            DropPresetComponent element("drop", 1, false, juce::Colour(0x80FF0000u));
            element.StartDraggingPreset();
            EXPECT_EQ(element.GetFadeInterval(), 10);
            std::vector<int> alphas;
            // Eleven calls cover steps 10 to 0. The timer is rearmed even after the last of them,
            // since the end is noticed only on the following call.
            for (int tick = 0; tick < 11; ++tick)
            {
                element.AdvanceFade();
                alphas.push_back(element.GetShownColour().getAlpha());
                EXPECT_EQ(element.GetShownColour().getRed(), 0xFF);
                EXPECT_EQ(element.GetFadeInterval(), 100);
            }
            // Each value is step / 10 * 128, rounded: step 9 gives 115.2 and so 115, step 1 gives
            // 12.8 and so 13.
            EXPECT_EQ(alphas, (std::vector<int>{128, 115, 102, 90, 77, 64, 51, 38, 26, 13, 0}));
            // The twelfth call finds the wrapped step counter, draws nothing and leaves the timer
            // stopped.
            element.AdvanceFade();
            EXPECT_EQ(element.GetFadeInterval(), 0);

            // An enter during the fade stops it at the full colour.
            DraggingRows one({"/p/A"});
            element.StartDraggingPreset();
            element.AdvanceFade();
            element.AdvanceFade();
            // Two steps have brought the alpha down to 115, so the full 0x80 expected below can
            // only come from the enter.
            element.itemDragEnter(Details({}, &one, {}));
            EXPECT_EQ(element.GetFadeInterval(), 0);
            EXPECT_EQ(element.GetShownColour(), juce::Colour(0x80FF0000u));
        });
}

TEST_F(DropPresetComponentTest, EnclosingMouseGroupsStayMarkedUnlessLeftAtTheOrigin)
{
    MessageThread::CallSync(
        [&]
        {
            DeclarativeUI::DropComponentMouseGroup group("group");
            auto* element = new DropPresetComponent("drop", 1, false, juce::Colours::red);
            // This sets the parent link that the element climbs to find its groups.
            group.addAndMakeVisible(element);
            group.RegisterChild(element);
            DraggingRows one({"/p/A"});
            // The third argument is the drag position. Leaving at (5, 5) must keep the mark, while
            // leaving at (0, 0) clears it.
            element->itemDragEnter(Details({}, &one, {5, 5}));
            EXPECT_TRUE(group.IsDragOver());
            element->itemDragExit(Details({}, &one, {5, 5}));
            EXPECT_TRUE(group.IsDragOver());
            element->itemDragExit(Details({}, &one, {0, 0}));
            EXPECT_FALSE(group.IsDragOver());
        });
}

TEST_F(DropPresetComponentTest, DragSourcesHandOverTheirPresetsAndEndOnce)
{
    // Both live outside the lambdas because they are used across several CallSync calls.
    std::unique_ptr<DraggingRows> rows;
    int ended = 0;
    MessageThread::CallSync(
        [&]
        {
            rows = std::make_unique<DraggingRows>(std::vector<std::string>{"/p/A", "/p/B"});
            // A list stored in mDraggedPresets takes precedence over the rows' own: the count is 1
            // although two paths are held.
            rows->mDraggedPresets = std::vector<DraggedPreset>{{PresetData{}, "/p/C"}};
            EXPECT_EQ(rows->CountDraggedPresets(), 1u);
            // Taking the presets also clears the stored list, so the next take falls back to the
            // two rows.
            EXPECT_EQ(rows->TakeDraggedPresets()[0].path, "/p/C");
            EXPECT_FALSE(rows->mDraggedPresets.has_value());
            EXPECT_EQ(rows->TakeDraggedPresets().size(), 2u);
            rows->mDragEndedCallback = [&ended] { ++ended; };
            // Two calls must lead to a single callback.
            rows->DragEnded();
            rows->DragEnded();
            // Posted: it runs after the handler that ended the drag.
            EXPECT_EQ(ended, 0);
        });
    // A second round on the message thread comes after the posted callback, so its effect is
    // visible here.
    MessageThread::CallSync(
        [&]
        {
            EXPECT_EQ(ended, 1);
            EXPECT_FALSE(rows->mDragEndedCallback);
            rows->mDragEndedCallback = [&ended] { ++ended; };
            // The source is destroyed while its callback is still pending; that callback must then
            // not run.
            rows->DragEnded();
            rows.reset();
        });
    // An empty round gives anything still posted the chance to run before the final count.
    MessageThread::CallSync([] {});
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
