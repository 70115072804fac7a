/*
 * Exercises the editor root on the message thread against a fake view that records calls. A
 * subclass with a settable room replaces the screen's influence where heights must be predictable,
 * while the pure height rule is tested through a table of inputs. Checks are either called
 * directly or, for the event-driven case, awaited by sending further messages until none is
 * pending. Expected values follow from the smaller of room and requested height, with the NKS mode
 * adding its own minimum.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilder.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"
#include "wrapperlib/src/editor/GUI/JucedViewComp.h"
#include "wrapperlib/src/model/Params/HostApplication.h"

namespace Brenvik::WrapperLib
{
namespace
{

using JuceBrenvikLib::DeclarativeUI::UIBuilder;

// An editor view that records what the root asks of it.
struct FakeView : juce::Component, IJucedBaseView, JuceBrenvikLib::DeclarativeUI::IBaseView
{
    // The fake is its own base view component, so its bounds and visibility are what the root
    // reads and sets.
    juce::Component& GetBaseViewComponent() override { return *this; }
    void SetGuiLoaded(bool) override {}
    bool IsOpenGLRenderingAllowed() override { return true; }
    void SetOpenGLVersion(const std::string&) override {}
    void OnScaleChanged() override { ++scaleChanges; }

    void ShowAboutPanel() override { ++aboutCalls; }
    // This one function overrides the key handler of both juce::Component and IJucedBaseView, so a
    // key from either side lands in the same list.
    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.push_back(key);
        return true;
    }
    bool IsStandaloneHostView() const override { return standalone; }
    void NotifyStandaloneHost(int32_t notification, const void* data, size_t size) override
    {
        notifications.push_back(notification);
        // The audio settings request is expected to carry no data, so the fake checks this at the
        // call itself.
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
    }
    BaseController* GetController() const override { return controller; }
    UIBuilder* GetUIBuilder() const override { return builder; }
    // Stored in call order, which lets a test see that the flag was raised and then lowered again.
    void SetRootResizeInProgress(bool inProgress) override { resizeFlags.push_back(inProgress); }

    int aboutCalls = 0;
    int scaleChanges = 0;
    std::vector<bool> resizeFlags;
    std::vector<juce::KeyPress> keys;
    bool standalone = false;
    std::vector<int32_t> notifications;
    // Null by default: the root then counts as outside the NKS mode and its zoom slots have no
    // effect. Tests that need either set a builder.
    UIBuilder* builder = nullptr;
    BaseController* controller = nullptr;
};

// A root with a fixed room on screen, as a display would give it.
class RootWithRoom : public JucedViewComp
{
public:
    // CheckSize reaches this through the virtual call, so the real display does not influence the
    // limit. Changing the field does not start a check.
    int32_t GetMaxHeight() override { return room; }
    int32_t room = 1250;
};

using Room = JucedViewComp::HeightRoom;

// The room an editor view leaves below its top on a 1400 high display.
Room ShownRoom(int viewTop)
{
    // The drawing scale stays at 1, so the floor is 1150. A view top of 150 leaves 1400 - 150 =
    // 1250, above the floor, while 600 leaves 800, below it.
    Room room;
    room.shownInEditor = true;
    room.userArea = juce::Rectangle<int>(0, 0, 1920, 1400);
    room.viewTop = viewTop;
    return room;
}

void CallSlot(JucedViewComp& root, const std::string& name)
{
    JuceBrenvikLib::SignalInfo info;
    // A failed ASSERT leaves this helper but not the calling test, so the name is printed to show
    // which slot was missing.
    ASSERT_TRUE(root.GetSlot(name, info)) << name;
    // The cast needs the exact stored type: a slot registered with another signature makes
    // any_cast throw instead of being called.
    boost::any_cast<std::function<void()>>(info.object)();
}

// Each test runs on the plug-in's message thread, as the editor does.
class JucedViewCompTest : public ::testing::Test
{
protected:
    // As a fixture member it exists before the test body starts and until after it ends, so it
    // covers every CallSync in a test.
    MessageThread::ScopedUser mUser;
};

TEST_F(JucedViewCompTest, RegistersTheEditorSignalsAndSlots)
{
    MessageThread::CallSync(
        []
        {
            JucedViewComp root;
            root.RegisterSignalsAndSlots();
            EXPECT_EQ(root.getName(), "JUCED_VIEW_COMP");
            const std::pair<const char*, JuceBrenvikLib::SignalType> signals[] = {
                {"CurrentGuiVariation", JuceBrenvikLib::e_void_string},
                {"CurrentGuiBuildInvalid", JuceBrenvikLib::e_void_void},
                {"CurrentSlotEdited", JuceBrenvikLib::e_void_int},
                {"SlotLoaded", JuceBrenvikLib::e_void_void},
                {"KeyPressedEchap", JuceBrenvikLib::e_void_void},
                {"SetAudioSettingsEnabled", JuceBrenvikLib::e_void_int},
                {"GuiLoaded", JuceBrenvikLib::e_void_void},
                {"CanOptimizeSize", JuceBrenvikLib::e_void_int},
                {"BaseViewLoaded", JuceBrenvikLib::e_void_void},
                {"UpOrDownArrowKeyPressed", JuceBrenvikLib::e_void_int},
                {"LeftOrRightArrowKeyPressed", JuceBrenvikLib::e_void_int},
            };
            // Besides the root view's own "GuiWillRebuild" and
            // "SetOpenGLRendering".
            EXPECT_EQ(root.mSignals.size(), std::size(signals) + 1);
            // Comparing the type as well as the name catches a signal registered under the right
            // name with the wrong signature.
            for (const auto& [name, type] : signals)
                EXPECT_EQ(root.GetSignalType(name), type) << name;
            // The seven slots listed below plus one that belongs to the root view itself.
            EXPECT_EQ(root.mSlots.size(), 8u);

            // Without an editor view every slot does nothing.
            for (const char* name : {"OpenAudioSettings", "OpenAbout", "OptimizeSize", "Automap",
                                     "FocusSearchBar", "ZoomIn", "ZoomOut"})
            {
                EXPECT_EQ(root.GetSlotType(name), JuceBrenvikLib::e_void_void) << name;
                // OptimizeSize is the one slot here that runs a size check without a view. The
                // root has no size and no requested height, so the limit equals its height of zero
                // and nothing changes.
                CallSlot(root, name);
            }
        });
}

TEST_F(JucedViewCompTest, ArrowKeysEmitTheirSignalAndAreConsumed)
{
    struct Case
    {
        int key;
        juce::ModifierKeys modifiers;
        int upDown;
        int leftRight;
    };
    // In the last two columns -1 means that the signal must stay silent. Modifiers differ between
    // the rows to show that they do not affect the result.
    const Case cases[] = {
        {juce::KeyPress::upKey, {}, 1, -1},
        {juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0, -1},
        {juce::KeyPress::leftKey, {}, -1, 0},
        {juce::KeyPress::rightKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, -1, 1},
    };
    MessageThread::CallSync(
        [&]
        {
            JucedViewComp root;
            root.RegisterSignalsAndSlots();
            std::vector<int> upDown;
            std::vector<int> leftRight;
            root.mUpOrDownArrowKeyPressed.connect([&](int v) { upDown.push_back(v); });
            root.mLeftOrRightArrowKeyPressed.connect([&](int v) { leftRight.push_back(v); });
            for (const Case& c : cases)
            {
                upDown.clear();
                leftRight.clear();
                EXPECT_TRUE(root.keyPressed(juce::KeyPress(c.key, c.modifiers, 0))) << c.key;
                // Comparing the whole list also catches a signal sent twice, not just a wrong
                // value.
                EXPECT_EQ(upDown, c.upDown < 0 ? std::vector<int>{} : std::vector<int>{c.upDown}) << c.key;
                EXPECT_EQ(leftRight, c.leftRight < 0 ? std::vector<int>{} : std::vector<int>{c.leftRight})
                    << c.key;
            }

            // Other keys go to the component's own handling, which leaves them.
            upDown.clear();
            leftRight.clear();
            EXPECT_FALSE(root.keyPressed(juce::KeyPress('a')));
            EXPECT_TRUE(upDown.empty());
            EXPECT_TRUE(leftRight.empty());

            // A throwing receiver does not reach the toolkit.
            root.mUpOrDownArrowKeyPressed.connect([](int) { throw std::runtime_error("bad slot"); });
            // The earlier receiver is still connected and runs before the throwing one. The
            // exception is logged inside keyPressed, which then returns true as usual.
            EXPECT_TRUE(root.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
        });
}

// Outside an NKS host no timer checks the size: each change that can move
// the check's result runs it once, on a later message (a check that resizes
// the root asks for one more).
TEST_F(JucedViewCompTest, TheSizeCheckRunsOnEachChangeAndRestsBetween)
{
    // The view is declared before the root, so the root is destroyed first and can still remove
    // itself as the view's listener.
    struct Rig
    {
        FakeView view;
        RootWithRoom root;
        std::vector<int> can;
        int loaded = 0;
    };
    // The rig must outlive single messages, because the checks run between them. It is created and
    // destroyed inside CallSync so that its components live and die on the message thread.
    std::unique_ptr<Rig> rig;
    MessageThread::CallSync(
        [&]
        {
            rig = std::make_unique<Rig>();
            rig->root.RegisterSignalsAndSlots();
            rig->root.mBaseViewLoaded.connect([&] { ++rig->loaded; });
            rig->root.mCanOptimizeSize.connect([&](int v) { rig->can.push_back(v); });
            rig->view.setBounds(0, 0, 1000, 600);
            rig->view.addAndMakeVisible(rig->root);
            rig->root.setBounds(0, 0, 1000, 600);
            // Larger than the room of 1250, so at first the room sets the limit.
            rig->root.SetRequestedHeight(1300);
            rig->root.CreateSizeUpdaterTimer(&rig->view);
            // The view has no builder and constant repainting is off, so the trigger is chosen and
            // no timer exists.
            EXPECT_EQ(rig->root.GetSizeUpdater(), nullptr);
            EXPECT_EQ(rig->root.GetJucedBaseView(), &rig->view);
            EXPECT_EQ(rig->loaded, 1);
        });
    // The list holds the values sent since the start, not just those of this step, so an unwanted
    // extra signal shows up in later steps too.
    struct Step
    {
        const char* what;
        std::function<void(Rig&)> change;
        std::vector<int> can;
        int height;
    };
    // The signal compares the limit with the height. At first 1250 > 600 sends 1. Setting the room
    // to 600 starts no check, so 0 comes with the parent's move. A room of 900 sends 1 again; the
    // optimise request then grows the root to 900, and the check caused by that resize sends 0. At
    // height 500 the limit of 900 sends 1, and a room of 400 sends 0 but leaves the height alone,
    // as nothing asked for a resize.
    const Step steps[] = {
        {"attached: the first check", [](Rig&) {}, {1}, 600},
        {"nothing changed: no check", [](Rig& r) { r.root.room = 600; }, {1}, 600},
        {"the parent moved", [](Rig& r) { r.view.setTopLeftPosition(10, 20); }, {1, 0}, 600},
        {"the room grew; a display change asks",
         [](Rig& r)
         {
             r.root.room = 900;
             r.root.RequestSizeCheck();
         },
         {1, 0, 1},
         600},
        {"an optimise request", [](Rig& r) { r.root.SetOptimizeRequested(true); }, {1, 0, 1, 0}, 900},
        {"the root resized", [](Rig& r) { r.root.setSize(1000, 500); }, {1, 0, 1, 0, 1}, 500},
        {"a layout",
         [](Rig& r)
         {
             r.root.room = 400;
             r.root.UpdateChildrenBounds();
         },
         {1, 0, 1, 0, 1, 0},
         500},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // The change gets a message of its own, so the check it asks for can run only after the
        // change is complete.
        MessageThread::CallSync([&] { step.change(*rig); });
        bool pending = true;
        // Each round sends one more message, which gives a queued check its turn before the state
        // is read again. The bound of ten turns a check that keeps asking for another into a
        // failure rather than an endless loop.
        for (int message = 0; message < 10 && pending; ++message)
            MessageThread::CallSync(
                [&]
                {
                    ASSERT_NE(rig->root.GetSizeCheckTrigger(), nullptr);
                    pending = rig->root.GetSizeCheckTrigger()->IsPending();
                });
        EXPECT_FALSE(pending);
        MessageThread::CallSync(
            [&]
            {
                EXPECT_EQ(rig->can, step.can);
                EXPECT_EQ(rig->root.getHeight(), step.height);
            });
    }
    MessageThread::CallSync(
        [&]
        {
            // Detaching removes the trigger as well as the view, and the loaded signal is not sent
            // again.
            rig->root.CreateSizeUpdaterTimer(nullptr);
            EXPECT_EQ(rig->root.GetSizeUpdater(), nullptr);
            EXPECT_EQ(rig->root.GetSizeCheckTrigger(), nullptr);
            EXPECT_EQ(rig->root.GetJucedBaseView(), nullptr);
            EXPECT_EQ(rig->loaded, 1);
            rig.reset();
        });
}

TEST_F(JucedViewCompTest, OptimizeSizeGrowsToTheRoomLeft)
{
    MessageThread::CallSync(
        []
        {
            // No view is attached, so there is neither timer nor trigger; checks run directly from
            // the slot or from CheckSize.
            RootWithRoom root;
            root.RegisterSignalsAndSlots();
            std::vector<int> can;
            root.mCanOptimizeSize.connect([&](int v) { can.push_back(v); });
            root.setBounds(0, 0, 1000, 600);
            // No height asked yet: the root keeps its own.
            CallSlot(root, "OptimizeSize");
            // With no requested height the root's own 600 is the limit. It is not greater than the
            // height, so no signal is sent either.
            EXPECT_EQ(root.getHeight(), 600);
            EXPECT_TRUE(can.empty());

            root.SetRequestedHeight(1300);
            CallSlot(root, "OptimizeSize");
            // The smaller of the room, 1250, and the requested 1300.
            EXPECT_EQ(root.getHeight(), 1250);
            EXPECT_FALSE(root.IsOptimizeRequested());
            // The check compares before it resizes, so it still saw 1250 > 600. The matching 0 has
            // to wait for the next check.
            EXPECT_EQ(can, std::vector<int>{1});
            // Full height: nothing left to optimise, reported once.
            root.CheckSize();
            root.CheckSize();
            // Two checks at full height send a single 0, because the signal goes out on a change
            // of state.
            EXPECT_EQ(can, (std::vector<int>{1, 0}));

            // A request below the room is applied as asked.
            root.SetRequestedHeight(700);
            CallSlot(root, "OptimizeSize");
            // The root shrinks from 1250 here: an optimise request sets the height to the limit in
            // either direction.
            EXPECT_EQ(root.getHeight(), 700);
        });
}

TEST_F(JucedViewCompTest, SlotsActOnTheEditorView)
{
    MessageThread::CallSync(
        []
        {
            UIBuilder builder(nullptr, nullptr, nullptr, 0);
            builder.Resolutions().SetResolutions({{"90%", "90/", 900, 540}, {"100%", "100/", 1000, 600}});
            // Starts at the lower of the two resolutions, so one step up and one step down can
            // both be seen.
            builder.SetResolution("90%");
            FakeView view;
            JucedViewComp root;
            root.RegisterSignalsAndSlots();
            root.CreateSizeUpdaterTimer(&view);

            CallSlot(root, "OpenAbout");
            EXPECT_EQ(view.aboutCalls, 1);

            CallSlot(root, "FocusSearchBar");
            ASSERT_EQ(view.keys.size(), 1u);
            EXPECT_EQ(view.keys[0].getKeyCode(), 'f');
            // The exact comparison of flags also rules out further modifiers.
            EXPECT_EQ(view.keys[0].getModifiers().getRawFlags(), juce::ModifierKeys::ctrlModifier);
            EXPECT_EQ(view.keys[0].getTextCharacter(), 'f');

            // Only the stand-alone host's view opens its audio settings.
            CallSlot(root, "OpenAudioSettings");
            EXPECT_TRUE(view.notifications.empty());
            view.standalone = true;
            CallSlot(root, "OpenAudioSettings");
            EXPECT_EQ(view.notifications, std::vector<int32_t>{0});

            // Zooming needs the view's builder and stops at the ends.
            CallSlot(root, "ZoomIn");
            // The fake returns no builder yet, so the slot leaves the resolution as it was.
            EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "90%");
            view.builder = &builder;
            CallSlot(root, "ZoomIn");
            EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "100%");
            CallSlot(root, "ZoomIn");
            EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "100%");
            CallSlot(root, "ZoomOut");
            CallSlot(root, "ZoomOut");
            EXPECT_EQ(builder.Resolutions().GetCurrentResolution(), "90%");
        });
}

TEST_F(JucedViewCompTest, AllowedHeightFollowsTheRoomAndTheHost)
{
    struct Case
    {
        const char* what;
        Room room;
        int32_t expected;
    };
    // A view top of 900 would leave 500 and fall back to the floor. The whole display gives 1400
    // instead, so the result shows that the view's position was ignored.
    Room logic = ShownRoom(900);
    logic.wholeDisplayHost = true;
    // 1400 - 600 leaves 800, less the margin of 13 gives 787. Without the mode the floor would
    // raise it to 1150.
    Room nks = ShownRoom(600);
    nks.nksHost = true;
    // 1400 - 1200 - 13 = 187. The minimum of 500 belongs to CheckSize and is not applied by this
    // rule.
    Room nksLittle = ShownRoom(1200);
    nksLittle.nksHost = true;
    Room noDisplay = ShownRoom(0);
    noDisplay.userArea.reset();
    // The room left is 500, and the floor is halved to 575, which is still the larger.
    Room halfScale = ShownRoom(900);
    halfScale.drawingScale = 0.5f;
    // A default room is not shown in an editor, so the available height counts: 1300 - 22 = 1278.
    Room hidden;
    hidden.availableHeight = 1300;
    Room hiddenLittle;
    hiddenLittle.availableHeight = 900;
    // The available height stays at INT_MAX, which must come back whole, without the deduction.
    Room hiddenNoDisplay;
    const Case cases[] = {
        {"room below the view", ShownRoom(150), 1250},
        {"floor", ShownRoom(600), 1150},
        {"whole display", logic, 1400},
        {"nks host: margin, no floor", nks, 787},
        {"nks host, little room", nksLittle, 187},
        {"no display", noDisplay, INT_MAX},
        {"floor follows the drawing scale", halfScale, 575},
        {"not shown: available less the margin", hidden, 1278},
        {"not shown: floor", hiddenLittle, 1150},
        {"not shown, no display", hiddenNoDisplay, INT_MAX},
    };
    // The rule is a static function of its input, so these cases need no component and run outside
    // the message thread.
    for (const Case& c : cases)
        EXPECT_EQ(JucedViewComp::MaxHeightFor(c.room), c.expected) << c.what;
}

TEST_F(JucedViewCompTest, NksHostKeepsTheRootWithinTheAllowedHeight)
{
    MessageThread::CallSync(
        []
        {
            UIBuilder builder(nullptr, nullptr, nullptr, 0);
            // Set before the view is attached, because attaching decides between timer and
            // trigger.
            builder.GetShared().mNksHost = true;
            FakeView view;
            view.builder = &builder;
            RootWithRoom root;
            root.RegisterSignalsAndSlots();
            root.setBounds(0, 0, 1000, 600);
            root.SetRequestedHeight(1300);

            // The checks start after the size has settled.
            root.CreateSizeUpdaterTimer(&view);
            // An ASSERT rather than an EXPECT, since the following lines dereference the timer.
            ASSERT_NE(root.GetSizeUpdater(), nullptr);
            EXPECT_TRUE(root.GetSizeUpdater()->isTimerRunning(SizeUpdaterTimer::kSettleTimer));
            EXPECT_FALSE(root.GetSizeUpdater()->isTimerRunning(SizeUpdaterTimer::kCheckTimer));
            // Called by hand to avoid waiting a second. This block occupies the message thread, so
            // no real tick can come in between.
            root.GetSizeUpdater()->timerCallback(SizeUpdaterTimer::kSettleTimer);
            EXPECT_TRUE(root.GetSizeUpdater()->isTimerRunning(SizeUpdaterTimer::kCheckTimer));
            // A re-layout suspends them again.
            root.setBounds(0, 0, 1000, 610);
            // The new height makes the root lay out its children, which stops the checks and
            // starts the delay again.
            EXPECT_TRUE(root.GetSizeUpdater()->isTimerRunning(SizeUpdaterTimer::kSettleTimer));
            EXPECT_FALSE(root.GetSizeUpdater()->isTimerRunning(SizeUpdaterTimer::kCheckTimer));

            // Little room: the root still gets 500.
            root.room = 300;
            // Called directly, so the checks held back by the settle delay do not matter here.
            root.CheckSize();
            EXPECT_EQ(root.getHeight(), 500);
            root.room = 900;
            root.CheckSize();
            // The requested 1300 is cut to the room of 900, which is above the minimum of 500.
            EXPECT_EQ(root.getHeight(), 900);
            root.room = 2000;
            root.CheckSize();
            // The room is now larger than the request, so the request decides.
            EXPECT_EQ(root.getHeight(), 1300);
        });
}

TEST_F(JucedViewCompTest, RootSizeReachesTheEditorViewAndSplashImages)
{
    MessageThread::CallSync(
        []
        {
            FakeView view;
            RootWithRoom root;
            root.RegisterSignalsAndSlots();
            root.CreateSizeUpdaterTimer(&view);
            // Attaching a view also makes it the root's parent.
            EXPECT_EQ(root.getParentComponent(), &view);
            // Drops whatever attaching recorded, so the list covers the single resize below.
            view.resizeFlags.clear();
            root.SetSize(1000, 1300);
            // The requested 1300 is limited to the room of 1250, and the view must then take the
            // limited size, not the requested one.
            EXPECT_EQ(root.getHeight(), 1250);
            EXPECT_EQ(view.getBounds(), juce::Rectangle<int>(0, 0, 1000, 1250));
            // One resize raises the flag once and lowers it once, in that order.
            EXPECT_EQ(view.resizeFlags, (std::vector<bool>{true, false}));

            std::vector<std::string> splash;
            root.mCurrentGuiVariation.connect([&](const std::string& path) { splash.push_back(path); });
            root.ShowSplashImage("Keys");
            root.ShowSplashImage("");
            EXPECT_EQ(splash, (std::vector<std::string>{"images/instrument_splash/Keys.jpg", ""}));
            root.CreateSizeUpdaterTimer(nullptr);
        });
}

// The editor may take the display's whole height in Logic alone: not in the
// Pro Tools family, nor in Logic's sibling MainStage.
TEST_F(JucedViewCompTest, WholeDisplayHeightGoesByTheDetectedHost)
{
    // Reference counted: the release at the end gives up this test's own reference. A failed
    // ASSERT in the block below leaves just that block, so the release still runs.
    auto* controller = new fixture::TestController();
    MessageThread::CallSync(
        [controller]
        {
            // Under an NKS host no floor hides the room the display gives.
            UIBuilder builder(nullptr, nullptr, nullptr, 0);
            builder.GetShared().mNksHost = true;
            FakeView view;
            view.builder = &builder;
            view.controller = controller;
            // The top of 300 is what separates the two expected heights, since one counts from the
            // view's top and the other does not.
            view.setBounds(0, 300, 1000, 600);
            // An invisible view would send GetMaxHeight down its other branch, which looks at
            // neither the host nor the user area.
            view.setVisible(true);
            JucedViewComp root;
            root.setBounds(0, 0, 1000, 600);
            root.CreateSizeUpdaterTimer(&view);
            // The same lookup by the root's screen position as in GetMaxHeight, so both use the
            // same display.
            const juce::Displays::Display* display =
                juce::Desktop::getInstance().getDisplays().getDisplayForPoint(root.getScreenPosition());
            ASSERT_NE(display, nullptr);
            // With a user area from 0 to 1400, for example, this is 1387 and the next value 1087.
            const int32_t whole = display->userArea.getHeight() - JucedViewComp::kNksHostMargin;
            const int32_t below = display->userArea.getBottom() - 300 - JucedViewComp::kNksHostMargin;
            // The two values would be equal if the user area itself began at 300, and the cases
            // below could then prove nothing.
            ASSERT_NE(whole, below);

            const std::pair<HostApplicationKind, bool> cases[] = {
                {HostApplicationKind::kAppleLogic, true},
                {HostApplicationKind::kProTools, false},
                {HostApplicationKind::kMainStage, false},
                {HostApplicationKind::kUnknownHost, false},
            };
            for (const auto& [host, wholeDisplay] : cases)
            {
                // GetMaxHeight asks the controller on each call, so a new host takes effect
                // without attaching the view again.
                controller->SetDetectedHost(host);
                EXPECT_EQ(root.GetMaxHeight(), wholeDisplay ? whole : below)
                    << HostApplicationNames[ToCode(host)];
            }
            root.CreateSizeUpdaterTimer(nullptr);
        });
    controller->release();
}

} // namespace
} // namespace Brenvik::WrapperLib
