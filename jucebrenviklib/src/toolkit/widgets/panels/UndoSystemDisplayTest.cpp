/*
 * Runs the undo display and its history list against a real undo history on a hand-driven clock.
 * The fixture writes a view to a file, builds it and finds the widgets D and L in it. Tests record
 * steps through the rig, click buttons or rows with made-up mouse events, and compare the rig's
 * value, the selection and the tooltips. Moves of the history are queued, so RunTurns has to come
 * between a click and the checks of its effect.
 */
#include "jucebrenviklib/src/toolkit/widgets/panels/UndoSystemDisplay.h"

#include <deque>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/graphics/SnapshotTestSupport.h"
#include "jucebrenviklib/src/toolkit/widgets/buttons/Button.h"
#include "jucebrenviklib/src/toolkit/widgets/samples/ZoomableComponent.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/Undo/IUndoSystemGetter.h"
#include "wrapperlib/src/core/VST3/Undo/UndoSystem.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Scale of the test clock. Each step moves the clock by 1000 times this, which is 10^9, and the
// clock starts at 10^11, beyond 32 bits, so the constant and the clock are both int64_t.
constexpr int64_t kUndoTestMs = 1000000;

// The controller's side: a real undo history on a test clock, its queued
// steps run by RunTurn, reached through the preset manager as in the
// plug-in.
class UndoHistoryRig : public IUndoSystemGetter
{
public:
    // Both lambdas capture this: one reads now whenever the history asks for the time, the other
    // parks a task in tasks and reports it as accepted. Nothing parked here runs before RunTurns
    // is called.
    UndoHistoryRig()
        : undo([this] { return now; },
               [this](std::function<void()> task)
               {
                   tasks.push_back(std::move(task));
                   return true;
               })
    {
    }
    void AddUndoSystemListener(IUndoSystem::Listener* listener) override { undo.AddListener(listener); }
    void RemoveUndoSystemListener(IUndoSystem::Listener* listener) override { undo.RemoveListener(listener); }
    IUndoSystem& GetUndoSystem() override { return undo; }

    // One named step that moves value from before to after.
    void Step(const std::string& name, int before, int after, const std::string& change = "change")
    {
        // The first lambda carries the step forward to after, the second takes it back to before.
        // Value is also set directly once the transaction has ended, so it holds after whether or
        // not recording the change runs the first lambda.
        undo.BeginTransaction(name, true);
        undo.AddLambdaChange(
            [this, after]
            {
                value = after;
                return true;
            },
            [this, before]
            {
                value = before;
                return true;
            },
            change);
        undo.EndTransaction(false);
        value = after;
        now += 1000 * kUndoTestMs;
    }
    void RunTurns()
    {
        // Tasks may queue further tasks while they run. Swapping the queue out first keeps the
        // loop's iterators valid, and the new tasks run in the next round. The loop ends only when
        // a round adds nothing, so a task that always queued another would hang the test.
        while (!tasks.empty())
        {
            std::deque<std::function<void()>> turn;
            turn.swap(tasks);
            for (auto& task : turn)
                task();
        }
        now += 1000 * kUndoTestMs;
    }

    // The clock, the value and the queue are declared before undo, so they exist when it is
    // constructed and outlive it. The lambdas given to undo depend on that order.
    int64_t now = 100000 * kUndoTestMs;
    int value = 0;
    std::deque<std::function<void()>> tasks;
    WrapperLib::UndoSystem undo;
};

// Hands the widgets their way to the history. It doesn't own the getter, which must outlive it; a
// null getter stands for a plug-in with no undo history.
class UndoPresetManager : public WrapperLib::PresetManager
{
public:
    explicit UndoPresetManager(IUndoSystemGetter* getter) : PresetManager(nullptr), mGetter(getter) {}
    IUndoSystemGetter* GetUndoSystemGetter() override { return mGetter; }

private:
    IUndoSystemGetter* mGetter;
};

// The list's style attributes, shared by the views that contain a list. The row height of 20 is
// what the scrolling and height tests below calculate with.
const char* const kUndoListStyle =
    R"(font="DejaVu Sans" fontsize="12" fontsize-title="12" scrollbar-width="6" row-height="20"
       title-color="0xFFFFFFFF" header-color="0xFF202020" bar-color="0xFF808080"
       bg-hover-color="0xFF404040" bg-active-color="0xFF3060C0" text-hover-color="0xFFFFFFFF"
       text-active-color="0xFFFFFFFF" text-color-grey="0xFFA0A0A0" text-color="0xFFC0C0C0")";

class UndoSystemDisplayTest : public ::testing::Test
{
protected:
    UndoSystemDisplayTest() { root.setBounds(0, 0, 400, 300); }

    // A display D with its three buttons and a list L of 200 x 100 in a
    // zoomable container, both over the rig's history.
    std::string Build(const std::string& displayAttributes = "", const std::string& listAttributes = "",
                      IUndoSystemGetter* getter = nullptr)
    {
        // The recorded children of an earlier build go first, so that a test can build twice. The
        // rig is left alone, so a second build shows the history recorded so far. A null getter
        // means the rig here, which is why a view without any history can't be built through this
        // method.
        root.ClearRecordedChildren();
        manager = std::make_unique<UndoPresetManager>(getter != nullptr ? getter : &rig);
        builder = std::make_unique<DeclarativeUI::UIBuilder>(manager.get(), nullptr, &root, 0);
        const std::string view = R"(<undosystemdisplay title="D" x="0" y="0" w="120" h="30" )" +
                                 displayAttributes + R"(>
                 <button title="Undo" x="0" y="0" w="30" h="30" monostable="1"/>
                 <button title="Redo" x="40" y="0" w="30" h="30" monostable="1"/>
                 <button title="ShowHistory" x="80" y="0" w="30" h="30" monostable="1"/>
               </undosystemdisplay>
               <zoomablecomponent title="Zoom" x="0" y="40" w="200" h="100" attached_comp="L">
                 <undosystemdisplaylist title="L" x="0" y="0" w="200" h="100" )" +
                                 kUndoListStyle + " " + listAttributes + R"(/>
               </zoomablecomponent>)";
        const std::string main = folder.Write("main.xml", "<rootnode syntax_version=\"2\"><components>" +
                                                              view + "</components></rootnode>");
        builder->BuildUI(main);
        // Both pointers are borrowed from the built view and are replaced by the next Build. They
        // become null when the view has no such widget, so tests assert on them or on an empty
        // error text before using them.
        display = dynamic_cast<UndoSystemDisplay*>(builder->FindComponent("D"));
        list = dynamic_cast<UndoSystemDisplayList*>(builder->FindComponent("L"));
        return builder->GetLastError();
    }
    // Requires a successful Build and an existing child button of that name, because the result of
    // the cast is dereferenced unchecked.
    Button& ButtonOf(const char* name) { return *dynamic_cast<Button*>(display->GetChild(name, false)); }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list->GetRowCount(); ++i)
            rows.push_back(list->GetCellText(i, 0));
        return rows;
    }
    // A press and release; events far apart in time are no double click.
    void ClickAt(juce::Component& target, float x, float y, juce::ModifierKeys mods = {})
    {
        mClockMs += 1000;
        const auto event = [&](juce::ModifierKeys keys)
        {
            return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y}, keys, 0.0f,
                                    0.0f, 0.0f, 0.0f, 0.0f, &target, &target, juce::Time(mClockMs), {x, y},
                                    juce::Time(mClockMs), 1, false);
        };
        // The button flag is set for the press only; on release the modifiers alone remain. Both
        // events share one position and one time, so they form a click without a drag.
        target.mouseDown(event(mods.withFlags(juce::ModifierKeys::leftButtonModifier)));
        target.mouseUp(event(mods));
    }
    void ClickRow(int row, juce::ModifierKeys mods = {})
    {
        // Aims 5 pixels below the top of the row: row 3 at 20 pixels gives y = 65, inside 60 to
        // 79. The event goes straight to the list in its own coordinates, so the scroll position
        // of the container doesn't matter.
        ClickAt(*list, 20.0f, static_cast<float>(row * list->GetRowHeight() + 5), mods);
        rig.RunTurns();
    }

    // The order of these members matters, as they are destroyed from the bottom up: the builder
    // first, then root, then the manager and the rig they point to, and JUCE itself last.
    juce::ScopedJuceInitialiser_GUI mJuce;
    DeclarativeUI::testing::ViewFolder folder;
    UndoHistoryRig rig;
    std::unique_ptr<UndoPresetManager> manager;
    DeclarativeUI::SmartComponent root{"root"};
    std::unique_ptr<DeclarativeUI::UIBuilder> builder;
    UndoSystemDisplay* display = nullptr;
    UndoSystemDisplayList* list = nullptr;
    int64_t mClockMs = 1000;
};

TEST_F(UndoSystemDisplayTest, AnEmptyHistoryShowsTheInitialStateAndDisablesTheButtons)
{
    ASSERT_EQ(Build(), "");
    ASSERT_NE(display, nullptr);
    ASSERT_NE(list, nullptr);
    // The list has a row for the state before any step, so it isn't empty even here, and that row
    // is the selected one. With no step to name, the tooltips are the bare words.
    EXPECT_EQ(Rows(), std::vector<std::string>{"Initial State"});
    EXPECT_EQ(list->GetSelection(), std::vector<int>{0});
    EXPECT_FALSE(ButtonOf("Undo").isEnabled());
    EXPECT_FALSE(ButtonOf("Redo").isEnabled());
    EXPECT_EQ(ButtonOf("Undo").GetTooltipText(), "Undo");
    EXPECT_EQ(ButtonOf("Redo").GetTooltipText(), "Redo");
}

TEST_F(UndoSystemDisplayTest, TheButtonsFollowAndMoveTheHistory)
{
    ASSERT_EQ(Build(), "");
    rig.Step("Cutoff", 0, 1);
    rig.Step("Resonance", 1, 2);
    rig.Step("Drive", 2, 3);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Initial State", "Cutoff", "Resonance", "Drive"}));
    EXPECT_EQ(ButtonOf("Undo").GetTooltipText(), "Undo \"Drive\"");
    EXPECT_FALSE(ButtonOf("Redo").isEnabled());

    // Two undo clicks from state 3 lead to state 1. Undo then names the step that led there,
    // "Cutoff", and Redo the one just taken back, "Resonance". Turns are run after each click so
    // that the second one meets a finished move.
    for (int i = 0; i < 2; ++i)
    {
        ClickAt(ButtonOf("Undo"), 5.0f, 5.0f);
        rig.RunTurns();
    }
    EXPECT_EQ(rig.value, 1);
    EXPECT_EQ(list->GetSelection(), std::vector<int>{1});
    EXPECT_EQ(ButtonOf("Undo").GetTooltipText(), "Undo \"Cutoff\"");
    EXPECT_EQ(ButtonOf("Redo").GetTooltipText(), "Redo \"Resonance\"");
    EXPECT_TRUE(ButtonOf("Redo").isEnabled());
    EXPECT_FALSE(ButtonOf("Undo").GetToggleState());

    ClickAt(ButtonOf("Redo"), 5.0f, 5.0f);
    rig.RunTurns();
    EXPECT_EQ(rig.value, 2);
    ClickAt(ButtonOf("ShowHistory"), 5.0f, 5.0f);
    rig.RunTurns();
    EXPECT_EQ(rig.value, 2) << "the history button moves nothing";
}

TEST_F(UndoSystemDisplayTest, ClickingARowMovesTheHistoryToItsState)
{
    ASSERT_EQ(Build(), "");
    rig.Step("Cutoff", 0, 1);
    rig.Step("Resonance", 1, 2);
    rig.Step("Drive", 2, 3);

    struct Case
    {
        int row;
        juce::ModifierKeys mods;
        int value;
        int selected;
    };
    // The cases share one history and run in order, each starting where the one before left it.
    // Step k leaves value k, so one number serves as expected value and as transaction number. Row
    // 0 takes back three steps at once, row 3 repeats them, and clicking row 1 twice changes
    // nothing the second time.
    const Case cases[] = {
        {0, {}, 0, 0},
        {3, {}, 3, 3},
        {1, {}, 1, 1},
        {1, {}, 1, 1},
        // A second row joined by Shift or Command moves nothing.
        {2, juce::ModifierKeys::shiftModifier, 1, 1},
        {3, juce::ModifierKeys::commandModifier, 1, 1},
    };
    for (const Case& c : cases)
    {
        ClickRow(c.row, c.mods);
        EXPECT_EQ(rig.value, c.value) << "row " << c.row;
        EXPECT_EQ(rig.undo.GetCurrentTransactionNumber(), c.value) << "row " << c.row;
        // With a modifier the list may hold more than one selected row, so only the history is
        // checked for those cases.
        if (c.mods.getRawFlags() == 0)
        {
            EXPECT_EQ(list->GetSelection(), std::vector<int>{c.selected}) << "row " << c.row;
        }
    }
}

TEST_F(UndoSystemDisplayTest, RowsNameTheirStepsAndFadeFromTheOldest)
{
    ASSERT_EQ(Build(), "");
    rig.Step("First", 0, 1);
    // A transaction without a name of its own: its row shows the names of its changes joined by "
    // | ". It isn't recorded through Step, so the clock is moved on by hand afterwards.
    rig.undo.BeginTransaction("", true);
    rig.undo.AddLambdaChange([] { return true; }, [] { return true; }, "Cutoff");
    rig.undo.AddLambdaChange([] { return true; }, [] { return true; }, "Drive");
    rig.undo.EndTransaction(false);
    rig.now += 1000 * kUndoTestMs;
    rig.Step("Last", 1, 2);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Initial State", "First", "Cutoff | Drive", "Last"}));
    EXPECT_EQ(list->GetCellText(99, 0), "");

    // The text of the oldest row at 60 % of the brightness, the newest whole.
    const juce::Colour grey(0xFFC0C0C0u);
    juce::Colour oldest = grey;
    juce::Colour newest = grey;
    juce::Colour second = grey;
    list->AdjustRowColours(0, oldest, second);
    list->AdjustRowColours(list->GetRowCount() - 1, newest, second);
    // The grey has a brightness of 192 / 255, about 0.753, so row 0 should come out near 0.452.
    // The tolerance of 0.01 is about 2.5 of 255 levels, enough for rounding to 8-bit channels.
    EXPECT_NEAR(oldest.getBrightness(), grey.getBrightness() * 0.6f, 0.01f);
    EXPECT_NEAR(newest.getBrightness(), grey.getBrightness(), 0.01f);
    EXPECT_EQ(second, grey);

    // The picture is written for a person to look at; no check compares it.
    const juce::Image picture = list->createComponentSnapshot(list->getLocalBounds());
    JuceBrenvikLib::testing::WriteSnapshotPng(
        picture, (JuceBrenvikLib::testing::detail::BuildFolder() / "UndoHistoryList.png").string(), 2);

    // The rebuilt list still shows the rig's three steps. With the gradient off, even the oldest
    // row must keep its colour exactly.
    ASSERT_EQ(Build("", R"(text-gradient="0")"), "");
    juce::Colour kept = grey;
    list->AdjustRowColours(0, kept, second);
    EXPECT_EQ(kept, grey);
}

TEST_F(UndoSystemDisplayTest, TheListScrollsTheCurrentStateToTheThirdRow)
{
    ASSERT_EQ(Build(), "");
    // Eight steps make 9 rows, 180 pixels in a view of 100, so the view can scroll by up to 80.
    // State 5 in the third visible row means rows 3 and 4 above it and an offset of 3 * 20 = 60,
    // which is within that limit.
    for (int i = 0; i < 8; ++i)
        rig.Step("Step " + std::to_string(i + 1), i, i + 1);
    rig.undo.GoToTransaction(5);
    rig.RunTurns();
    ASSERT_NE(list->GetZoomable(), nullptr);
    EXPECT_EQ(list->GetZoomable()->GetViewport().getViewPositionY(), 3 * list->GetRowHeight());
}

// A list in a container keeps its rows' height whether the container's
// scroll bar shows or not: rows sized by the width the bar leaves could
// make the bar come and go with them without end.
TEST_F(UndoSystemDisplayTest, RowsAreAsHighWithTheScrollBarAsWithout)
{
    // Two steps give 3 rows, 60 pixels, which fit into 100 without a scroll bar. The rig keeps its
    // history between the passes, so the second pass adds its 12 steps after the first two, and
    // the bar must show.
    for (const int steps : {2, 12})
    {
        SCOPED_TRACE(steps);
        ASSERT_EQ(Build(), "");
        for (int i = 0; i < steps; ++i)
            rig.Step("Step " + std::to_string(i + 1), i, i + 1);
        rig.RunTurns();
        ASSERT_NE(list->GetZoomable(), nullptr);
        const BrenvikViewport& viewport = list->GetZoomable()->GetViewport();
        ASSERT_EQ(viewport.getViewWidth() < viewport.getWidth(), steps == 12) << "the scroll bar";
        EXPECT_EQ(list->GetRowHeight(), 20);
        EXPECT_EQ(list->getHeight(), list->GetRowCount() * 20);
    }
}

TEST_F(UndoSystemDisplayTest, LongTooltipsAreCutOnACharacterBoundary)
{
    struct Case
    {
        std::string text;
        size_t maximum;
        std::string expected;
    };
    // For a maximum of 10 the loop below keeps 7 bytes, which with the three dots makes 10 again.
    // Text of 9 bytes stays whole, while text of exactly 10 is already cut. A maximum of 0 turns
    // cutting off, whatever number of bytes to keep is passed.
    const Case cases[] = {
        {"Undo \"0123456789abcd\"", 10, "Undo \"0..."},
        {"Undo \"01\"", 10, "Undo \"01\""},
        {"Undo \"012\"", 10, "Undo \"0..."},
        // A two-byte character across the cut is left out whole.
        {"Undo \xC3\xA9t\xC3\xA9 long", 10, "Undo \xC3\xA9..."},
        {"Undo \"0123456789abcd\"", 0, "Undo \"0123456789abcd\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortenUndoTooltip(c.text, c.maximum,
                                     std::max<size_t>(c.maximum > 3 ? c.maximum - 3 : 0, 3), "..."),
                  c.expected)
            << c.text;

    // The same sums through the view attribute: 7 bytes are kept, the word, the space, the quote
    // and the "C", followed by the dots.
    ASSERT_EQ(Build(R"(tooltip-max-length="10")"), "");
    rig.Step("Cutoff and more", 0, 1);
    EXPECT_EQ(ButtonOf("Undo").GetTooltipText(), "Undo \"C...");
}

TEST_F(UndoSystemDisplayTest, WithoutAHistoryOrItsButtonsTheWidgetsStayInactiveOrFail)
{
    // No undo history: nothing registers, nothing moves.
    root.ClearRecordedChildren();
    // Set up by hand because Build would replace the null getter with the rig. The display has no
    // child buttons at all here and the build still succeeds, so missing buttons count as an error
    // only when there is a history.
    manager = std::make_unique<UndoPresetManager>(nullptr);
    builder = std::make_unique<DeclarativeUI::UIBuilder>(manager.get(), nullptr, &root, 0);
    const std::string lone = folder.Write("lone.xml", std::string(R"(<rootnode syntax_version="2"><components>
            <undosystemdisplay title="D" x="0" y="0" w="120" h="30"/>
            <undosystemdisplaylist title="L" x="0" y="40" w="200" h="100" )") +
                                                          kUndoListStyle + "/></components></rootnode>");
    builder->BuildUI(lone);
    EXPECT_EQ(builder->GetLastError(), "");

    // The rig takes a step while the widgets are alive but not connected to it.
    rig.Step("Cutoff", 0, 1);
    EXPECT_EQ(rig.value, 1);

    // A history but a missing button: a build error naming it.
    root.ClearRecordedChildren();
    manager = std::make_unique<UndoPresetManager>(&rig);
    builder = std::make_unique<DeclarativeUI::UIBuilder>(manager.get(), nullptr, &root, 0);
    const std::string missing = folder.Write("missing.xml", R"(<rootnode syntax_version="2"><components>
            <undosystemdisplay title="D" x="0" y="0" w="120" h="30">
              <button title="Undo" x="0" y="0" w="30" h="30"/><button title="Redo" x="40" y="0" w="30" h="30"/>
            </undosystemdisplay></components></rootnode>)");
    builder->BuildUI(missing);
    // Searches for the message within the error text, so anything the builder puts around it
    // doesn't matter.
    EXPECT_NE(builder->GetLastError().find("D: needs a button child 'ShowHistory'"), std::string::npos)
        << builder->GetLastError();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
