/*
 * Runs a controller browser inside a test controller whose MIDI output ends in a fake port, so the
 * tests can check both the hooks a browser calls and the bytes a device would receive.
 * BrowserFixture loads a small instrument, ties its display parameter to a display action and
 * selects the controller, while StatesBrowser logs its calls in order. Work runs on the message
 * thread through Run, and Sent flushes pending output and returns just the new messages. Browsers
 * keep a reference to the fixture's hardware manager and so must not outlive it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/any.hpp>

#include "basictools/CException.h"
#include "basictools/files/Resources.h"
#include "basictools/files/fixtures/TempFolder.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserHost.h"
#include "wrapperlib/src/core/GUI/MessageThread.h"
#include "wrapperlib/src/core/Midi/Controllers/ControllerEvent.h"
#include "wrapperlib/src/core/Midi/Controllers/MidiControllerBrowser.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreen.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexScreenKinds.h"
#include "wrapperlib/src/core/Midi/Controllers/SysexUIBuilder.h"
#include "wrapperlib/src/core/Midi/OutputHWManager.h"
#include "wrapperlib/src/core/Midi/fixtures/FakeMidiPorts.h"
#include "wrapperlib/src/core/VST3/Parameters/InternalParamIds.h"
#include "wrapperlib/src/core/VST3/Presets/PresetManager.h"
#include "wrapperlib/src/core/VST3/fixtures/TestInstrument.h"

namespace Brenvik::WrapperLib
{
namespace
{

constexpr int32_t kBrowserInstrument = 7231;
// Length of the display parameter's value and so the limit of a payload: the test below sends 40 +
// 9 = 49 characters and expects 40 to arrive.
constexpr size_t kBrowserDisplaySize = 40;

// A browser with states 0 to 5 that records its hooks; a hook may be told
// to fail.
class StatesBrowser : public MidiControllerBrowser
{
public:
    using MidiControllerBrowser::MidiControllerBrowser;
    int32_t GetState() const override { return static_cast<int32_t>(state); }
    void SetState(int64_t next, bool fromHistory) override
    {
        // Logged before the range check, so a refused state still leaves its "set" entry but no
        // leave or enter entry after it.
        calls.push_back("set " + std::to_string(next) + (fromHistory ? " back" : ""));
        if (next < 0 || next >= GetStateCount())
            return;
        const int64_t old = state;
        // The new state is stored before ChangeState runs, so GetState already answers with it
        // inside the hooks, and a hook that throws cannot leave the old number behind.
        state = next;
        ChangeState(old, next, fromHistory);
    }
    int32_t GetStateCount() const override { return 6; }
    void OnLeaveState(int64_t old, int64_t next, bool) override
    {
        // The entry is written before the throw, so a failing hook can still be seen in the log.
        calls.push_back("leave " + std::to_string(old) + ">" + std::to_string(next));
        if (failHooks)
            throw std::runtime_error("no browser");
    }
    void OnEnterState(int64_t next) override { calls.push_back("enter " + std::to_string(next)); }
    void ClearDisplay(bool force) override { calls.push_back(force ? "clear forced" : "clear"); }

    // Public so that a test can place the browser in a state without going through SetState, which
    // would also fill the history.
    int64_t state = 0;
    bool failHooks = false;
    std::vector<std::string> calls;
};

// A controller named "Dorvel mk3" on the fake port whose screen payloads go
// through a display action on "Hardware Display".
class BrowserFixture
{
public:
    BrowserFixture()
    {
        fixture::InstrumentBuilder builder(kBrowserInstrument);
        // The parameters are added just when the builder for this instrument id is still empty, so
        // a later fixture with the same id does not add them twice.
        if (builder.IsEmpty())
        {
            builder.AddVst("Cutoff", 0.25f);
            builder.AddInternalData("Hardware Display", std::string(kBrowserDisplaySize, '\0'),
                                    kDoesNotSetModified);
            builder.AddInternal("HardwareSendSoftConnect");
        }
        Run(
            [&]
            {
                // The order of these steps matters: the instrument is loaded before its display
                // parameter is looked up, and the port names are in place before the controller is
                // selected by them.
                controller.Load(0, kBrowserInstrument);
                ports->portNames = {"Keys"};
                controller.GetHardwareControls().SetOutputMidiManager(std::make_unique<OutputMidiManager>(
                    &controller, MidiRPN::kUnsigned,
                    std::make_unique<testing::FakeMidiOutputPortFactory>(ports), false));
                // The names have to agree with the code around them: "Keys" is the fake port's
                // name, "Dorvel mk3" is what FindController is asked for, and the action's param
                // is the one name the resolver below knows.
                folder.Write(
                    "map.xml",
                    R"(<rootnode><defaultcontroller name="Dorvel mk3"/><controller name="Dorvel mk3" midiname="Keys" patchid_global="5">
  <action type="lcd" version="2" param="Hardware Display"/></controller></rootnode>)");
                const std::optional<uint32_t> display =
                    controller.GetParameters().GetReservedInternalParamId(9, 0);
                OutputMidiManager& output = *controller.GetHardwareControls().FindOutputMidiManager();
                output.LoadMIDIControllersFromFile(folder / "map.xml",
                                                   [display](const std::string& name) -> int64_t {
                                                       return name == "Hardware Display" && display ? *display
                                                                                                    : -1;
                                                   });
                output.RegisterParamListeners(controller.GetParameters().GetListenerRegistry());
                controller.GetHardwareControls().CreateOutputHWManager();
                std::string input;
                std::string outputName;
                // A failed ASSERT returns from this lambda alone, so the fixture would still
                // finish construction and the test body would still run.
                ASSERT_EQ(output.SetCurrentController(output.FindController("Dorvel mk3"), ports->portNames,
                                                      input, outputName),
                          1);
                // Takes the messages that the setup itself caused, so the first Sent of a test
                // starts from a clean count.
                Sent();
            });
    }
    ~BrowserFixture()
    {
        // Teardown runs on the message thread too, and releases the hardware manager before the
        // output manager that was created ahead of it.
        Run(
            [&]
            {
                controller.GetHardwareControls().ReleaseOutputHWManager();
                controller.GetHardwareControls().SetOutputMidiManager(nullptr);
            });
    }
    BrowserFixture(const BrowserFixture&) = delete;
    BrowserFixture& operator=(const BrowserFixture&) = delete;

    // Dereferences without a check, so it may be called only between CreateOutputHWManager in the
    // constructor and the release of that manager.
    OutputHWManager& Hw() { return *controller.GetHardwareControls().GetOutputHWManager(); }
    // The messages the port received since the last call; the output
    // manager's pending sends go first, on the message thread, where its
    // timer also runs.
    std::vector<std::vector<uint8_t>> Sent()
    {
        std::vector<std::vector<uint8_t>> fresh;
        Run(
            [&]
            {
                // Plays the timer by hand until it stops itself. The limit of 64 ticks keeps a
                // timer that does not stop from hanging the test.
                for (int tick = 0;
                     tick < 64 && controller.GetHardwareControls().FindOutputMidiManager()->IsTimerRunning();
                     ++tick)
                    controller.GetHardwareControls().FindOutputMidiManager()->TimerCallback();
                const std::vector<std::vector<uint8_t>> all = ports->Messages();
                // The port log is read whole each time and cut at mSeen. If the setup left 3
                // messages and a test causes one more, the copy starts at index 3 and mSeen
                // becomes 4.
                fresh.assign(all.begin() + static_cast<std::ptrdiff_t>(mSeen), all.end());
                mSeen = all.size();
            });
        return fresh;
    }
    // Callers capture locals by reference and read the results right after, so the work must be
    // finished when this returns. It is also nested, as Sent is called from inside Run, so it has
    // to work when already on the message thread.
    template <typename Work> void Run(Work&& work) { MessageThread::CallSync(work); }

    struct Controller : fixture::TestController
    {
    };

    Brenvik::testing::TempFolder folder;
    // Shared with the port factory, which is handed to the output manager; the fixture keeps its
    // own pointer to set the ports up and read their log.
    std::shared_ptr<testing::FakePortLog> ports = std::make_shared<testing::FakePortLog>();
    // Passing false makes the pointer take over the reference that new created instead of adding a
    // second one, which would keep the controller alive for good. The plain reference below must
    // stay declared after it, since members are initialised in order.
    Steinberg::IPtr<Controller> owned{new Controller, false};
    Controller& controller = *owned;

private:
    size_t mSeen = 0;
};

std::vector<uint8_t> BrowserDisplayMessage(const std::string& payload)
{
    return testing::DisplayTextMessage(payload);
}

// Fetches a slot by the name a screen file would use. Sig must be exactly the stored function
// type, or any_cast throws; an unknown name throws too, so a misspelt slot ends the test instead
// of calling nothing.
template <typename Sig> std::function<Sig> BrowserSlot(SysexComponent& component, const std::string& name)
{
    JuceBrenvikLib::SignalInfo info;
    if (!component.GetSlot(name, info))
        throw std::runtime_error("no slot " + name);
    return boost::any_cast<std::function<Sig>>(info.object);
}

TEST(MidiControllerBrowser, StatesKeepABackHistoryThatStateZeroClears)
{
    BrowserFixture fixture;
    fixture.Run(
        [&]
        {
            // Without a controller browser the manager's filter refresh does nothing.
            EXPECT_NO_THROW(fixture.Hw().RefreshBrowserFilters());
            StatesBrowser browser("Browser", fixture.Hw());
            int refreshes = 0;
            browser.refreshFilters.connect([&] { ++refreshes; });
            // The same call as before, but now a browser has registered itself with the manager by
            // being constructed, so its signal fires once.
            fixture.Hw().RefreshBrowserFilters();
            EXPECT_EQ(refreshes, 1);
            EXPECT_EQ(fixture.Hw().GetControllerBrowser(), &browser);
            std::vector<int> emitted;
            browser.stateChangedSignal.connect([&](int state) { emitted.push_back(state); });
            JuceBrenvikLib::SignalInfo info;
            for (const char* signal :
                 {"StateChanged", "LikeChanged", "ShowSlotControls", "ControlledSlotChanged",
                  "ControlledSlotColorChanged", "HotswappedSlotChanged", "LoadedPresetName",
                  "IsCurrentPresetHighlighted", "PresetMultiChanged", "LikedModeChanged", "RefreshFilters",
                  "SetTextForAddOrReplaceSlot", "SetTextAddPartButton"})
                EXPECT_TRUE(browser.GetSignal(signal, info)) << signal;

            // Calls ChangeState directly, past SetState, so an empty log proves that neither hook
            // ran.
            browser.ChangeState(2, 2, false);
            EXPECT_TRUE(browser.calls.empty());
            EXPECT_TRUE(emitted.empty());

            const auto change = BrowserSlot<void(int)>(browser, "ChangeState");
            const auto back = BrowserSlot<void()>(browser, "UndoState");
            // Each move records the state it leaves: 0 to 1 stores 0, 1 to 4 stores 1 and 4 to 5
            // stores 4. The current state, 5, is not in the history itself.
            for (const int state : {1, 4, 5})
                change(state);
            EXPECT_EQ(browser.History(), (std::deque<int64_t>{0, 1, 4}));
            browser.calls.clear();
            // Going back takes 4, 1 and 0 from the end of the history. These moves must not be
            // recorded again: if 5 to 4 stored 5, the second step back would return to 5 instead
            // of reaching 1.
            back();
            back();
            back();
            EXPECT_EQ(browser.calls, (std::vector<std::string>{"set 4 back", "leave 5>4", "enter 4",
                                                               "set 1 back", "leave 4>1", "enter 1",
                                                               "set 0 back", "leave 1>0", "enter 0"}));
            // Collected since the signal was connected: three changes forward, then three back.
            // The change from 2 to 2 added nothing.
            EXPECT_EQ(emitted, (std::vector<int>{1, 4, 5, 4, 1, 0}));
            EXPECT_TRUE(browser.History().empty());
            // At home the back key shows the loaded preset again.
            EXPECT_TRUE(browser.UndoState());

            // States 1 and 2 fill the history through the normal path, and the move to 0 then
            // empties it, so home does not lead back into old screens.
            for (const int state : {1, 2, 0})
                change(state);
            EXPECT_TRUE(browser.History().empty());
            change(3);
            // Only the move from 0 to 3 is recorded; a change to the same state must not add an
            // entry, or the back key would seem to do nothing once.
            browser.ChangeState(3, 3, false);
            ASSERT_EQ(browser.History().size(), 1U);
            browser.calls.clear();
            change(-1);
            EXPECT_EQ(browser.calls, std::vector<std::string>{"set -1"});

            // A failing hook is logged; the change still completes.
            browser.failHooks = true;
            // The browser is in state 3 with 0 in its history. The leave hook now throws, yet the
            // signal must still be emitted and the changing flag reset.
            emitted.clear();
            EXPECT_NO_THROW(browser.SetState(5, false));
            EXPECT_EQ(emitted, std::vector<int>{5});
            EXPECT_FALSE(browser.IsChangingState());
            browser.failHooks = false;
            // The change whose hook failed was recorded like any other, so the history was 0, 3:
            // the first step back lands on 3 and the second on 0.
            EXPECT_TRUE(browser.UndoState());
            EXPECT_EQ(browser.state, 3);
            EXPECT_TRUE(browser.UndoState());
            EXPECT_EQ(browser.state, 0);
            // Set by hand so that the history stays empty in a state other than home. There back
            // reports false and moves nowhere, whereas at home it reported true.
            browser.state = 2;
            EXPECT_FALSE(browser.UndoState()) << "nothing to go back to";
            EXPECT_EQ(browser.state, 2);
        });
}

TEST(MidiControllerBrowser, BackAtHomeHandsASilentDeviceBack)
{
    BrowserFixture fixture;
    fixture.Run(
        [&]
        {
            StatesBrowser browser("Browser", fixture.Hw());
            fixture.ports->canSpeak = false;
            fixture.controller.mHostName = "Other Host";
            // Makes sure no browsed preset is being shown, so the back press below cannot be taken
            // for a return to the loaded preset.
            ASSERT_FALSE(fixture.Hw().IsHighlightedPresetShown());
            // The port log already holds calls from the setup; counting starts behind them so that
            // exactly one disconnect must come from the back press.
            const size_t before = fixture.ports->Calls().size();
            EXPECT_TRUE(browser.UndoState());
            const std::vector<std::string> calls = fixture.ports->Calls();
            EXPECT_EQ(std::count(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                                 "soft disconnect 0"),
                      1);
            // The id lookup takes the position of a name in the reserved list, so the position is
            // searched for here rather than written as a number.
            const auto& names = InternalParamIds::GetReservedInternalNames();
            const auto found = std::find(names.begin(), names.end(), "HardwareSendSoftConnect");
            const std::optional<uint32_t> connect =
                fixture.controller.GetParameters().GetReservedInternalParamId(
                    static_cast<int32_t>(found - names.begin()), 0);
            // Must be fatal: the optional is dereferenced on the next step, which is undefined
            // when it is empty.
            ASSERT_TRUE(connect.has_value());
            EXPECT_FLOAT_EQ(
                fixture.controller.GetParameters().GetParamInterface(*connect).GetValue().GetFloat(), 0.0f);
        });
}

TEST(MidiControllerBrowser, HotswapWaitsForTheControllerAndNeedsTheBrowserController)
{
    BrowserFixture fixture;
    fixture.Run(
        [&]
        {
            StatesBrowser browser("Browser", fixture.Hw());
            const auto hotswap = BrowserSlot<void(int)>(browser, "SetHotswappedSlot");
            // Before the controller is initialised the slot returns quietly. Afterwards it goes on
            // to the preset browser controller, which this fixture does not set up, and throws.
            fixture.controller.mInitialised = false;
            EXPECT_NO_THROW(hotswap(1));
            fixture.controller.mInitialised = true;
            EXPECT_THROW(hotswap(1), std::runtime_error);
        });
}

// A browser host that browses one part of a two-part sound.
class PartBrowsingHost : public JuceBrenvikLib::PresetBrowserHost
{
public:
    using PresetBrowserHost::PresetBrowserHost;
    // Answers from a plain field, so a case can pick the mode without really adding or replacing a
    // part.
    int32_t GetMultiPartMode() const override { return mode; }
    int32_t mode = 0;
};

TEST(MidiControllerBrowser, TheAddPartLabelIsToldOnlyWhileAPartIsBrowsed)
{
    BrowserFixture fixture;
    fixture.Run(
        [&]
        {
            fixture.controller.mPresetManager = std::make_unique<PresetManager>(&fixture.controller);
            // Built from the outside in: the browser controller needs the preset manager, and the
            // host needs the folders of that browser controller.
            fixture.controller.mPresetManager->SetBrowserController(
                std::make_unique<JuceBrenvikLib::PresetBrowserController>(
                    "db", fixture.controller.mPresetManager.get(), std::vector<std::string>{}));
            JuceBrenvikLib::PresetBrowserController& browserController =
                *fixture.controller.mPresetManager->GetBrowserController();
            auto ownedHost = std::make_unique<PartBrowsingHost>(browserController.Folders(),
                                                                fixture.controller.mPresetManager.get());
            // Taken before ownership moves on. Moving the unique_ptr does not move the object, so
            // the reference stays valid while the browser controller keeps the host.
            PartBrowsingHost& host = *ownedHost;
            browserController.SetHost(std::move(ownedHost));
            // Refers to the manager's own current preset, so the assignments in the loop change
            // the loaded preset in place.
            JuceBrenvikLib::PresetDataId& loaded = fixture.controller.mPresetManager->GetCurrentPreset().id;

            {
                StatesBrowser browser("Browser", fixture.Hw());
                std::vector<std::string> told;
                browser.textAddPartButton.connect([&](const std::string& text) { told.push_back(text); });
                struct Case
                {
                    int32_t mode;
                    int32_t instrument;
                    int32_t part2;
                    std::vector<std::string> told;
                };
                // Mode 0 means no part is being browsed, so nothing is told. In modes 1 and 2 the
                // label depends on the preset: 60 with part 4 gives "PART 2", 60 with part 0 gives
                // "ADD P2", and 12 gives "ADD P2" even with a part number, as it is not a two-part
                // sound.
                for (const Case& c : {Case{0, 60, 4, {}}, Case{1, 60, 4, {"PART 2"}},
                                      Case{2, 60, 0, {"ADD P2"}}, Case{1, 12, 4, {"ADD P2"}}})
                {
                    SCOPED_TRACE(c.mode);
                    host.mode = c.mode;
                    loaded.instrumentId = c.instrument;
                    loaded.instrumentPart2 = c.part2;
                    // Emptied for each case, so the expected list covers one call and a case that
                    // tells nothing cannot hide behind an earlier text.
                    told.clear();
                    browser.UpdateAddPartButtonText();
                    EXPECT_EQ(told, c.told);
                }
            }
            // The browser's block has ended by now, so nothing refers to the manager any more. The
            // fixture's destructor calls this release again, so it must accept having nothing left
            // to release.
            fixture.controller.GetHardwareControls().ReleaseOutputHWManager();
            fixture.controller.mPresetManager.reset();
        });
}

TEST(MidiControllerBrowser, PayloadsFromAnyDepthReachTheControllerOnceAndCut)
{
    BrowserFixture fixture;
    fixture.Run(
        [&]
        {
            SysexComponent root("Dorvel mk3");
            // AddChild returns the base type; the cast is valid because the child was created as a
            // StatesBrowser in the same expression.
            auto& browser = static_cast<StatesBrowser&>(
                root.AddChild(std::make_unique<StatesBrowser>("Browser", fixture.Hw())));
            SysexComponent& screen = browser.AddChild(std::make_unique<SysexComponent>("Screen"));
            SysexComponent& button = screen.AddChild(std::make_unique<SysexComponent>("Button"));
            std::vector<std::string> seen;
            browser.sysexOutput.connect([&](const std::string& payload) { seen.push_back(payload); });

            // The length is given because the payload holds a zero byte, where a plain C string
            // would end after "Hi". The seven bytes also include the top bit set, and all of them
            // must come through unchanged.
            const std::string payload("\x01\x02Hi\0\x7F\x80", 7);
            // Sent two levels below the browser: it passes through the screen, is reported once by
            // the browser and goes from there to the display parameter.
            button.SendToParent(payload);
            EXPECT_EQ(seen, std::vector<std::string>{payload});
            EXPECT_EQ(fixture.Sent(), std::vector<std::vector<uint8_t>>{BrowserDisplayMessage(payload)});
            screen.SendToParent(std::string(kBrowserDisplaySize + 9, 'q'));
            EXPECT_EQ(fixture.Sent(), std::vector<std::vector<uint8_t>>{
                                          BrowserDisplayMessage(std::string(kBrowserDisplaySize, 'q'))});

            // Soft connect clears and redraws the whole tree; other kinds pass.
            browser.Activate();
            ControllerEvent event;
            event.kind = ControllerEvent::kEncoderTurn;
            EXPECT_FALSE(SysexComponent::DispatchEvent(root, event));
            event.kind = ControllerEvent::kSoftConnect;
            EXPECT_TRUE(SysexComponent::DispatchEvent(root, event));
            // A single entry for two events: the encoder turn left no trace, and the soft connect
            // cleared with force.
            EXPECT_EQ(browser.calls, std::vector<std::string>{"clear forced"});
        });
}

TEST(MidiControllerBrowser, TheManagerBuildsTheScreensOfItsControllerAndDrawsThemThroughTheBrowser)
{
    BrowserFixture fixture;
    // The resources folder belongs to a process-wide object, so the old path is kept and put back
    // at the end; otherwise later tests would look in a deleted temporary folder.
    const std::string savedResources = Resources::GetInstance()->GetResourcesFolder();
    Resources::GetInstance()->SetResourcesFolder(fixture.folder.Path());
    // The file is found by controller name plus "-generated.xml". Its element names must match the
    // kinds registered below, and each title becomes the name of the component.
    fixture.folder.Write("controllers/browser/Dorvel mk3-generated.xml",
                         R"(<rootnode><syxcomponents>
  <test_browser title="Browser"><drawing title="Screen" text="Hello"/></test_browser>
</syxcomponents></rootnode>)");
    fixture.folder.Write(
        "controllers/browser/Bare-generated.xml",
        R"(<rootnode><syxcomponents><syxcomponent title="Alone"/></syxcomponents></rootnode>)");
    fixture.Run(
        [&]
        {
            OutputHWManager& hw = fixture.Hw();
            struct Drawing : SysexComponent
            {
                using SysexComponent::SysexComponent;
                // The text comes from the element's attribute, so the payload is the byte 5
                // followed by "Hello", six bytes in all.
                void DisplayImpl() override { SendToParent("\x05" + text); }
            };
            // Kinds have to be registered before the build, which looks up a factory for each
            // element name.
            hw.GetSysexScreenKinds().RegisterComponent(
                "test_browser", [&hw](const XmlNode&, const std::string& name, SysexShared&)
                { return std::make_unique<StatesBrowser>(name, hw); });
            hw.GetSysexScreenKinds().RegisterComponent(
                "drawing", [](const XmlNode&, const std::string& name, SysexShared&)
                { return std::make_unique<Drawing>(name); });

            EXPECT_TRUE(hw.BuildSysexBrowser("Dorvel mk3", false));
            ASSERT_NE(hw.GetControllerBrowser(), nullptr);
            EXPECT_EQ(hw.GetControllerBrowser()->name, "Browser");
            EXPECT_EQ(hw.GetSysexScreenTree().Root()->name, "Dorvel mk3");
            // Drops whatever the build itself sent, so the next check sees nothing but the redraw
            // caused by the timer call.
            fixture.Sent();
            // The manager redraws the tree when its temporary display ends.
            hw.timerCallback(OutputHWManager::kDisplayTimer);
            EXPECT_EQ(fixture.Sent(), std::vector<std::vector<uint8_t>>{BrowserDisplayMessage("\x05Hello")});

            MidiControllerBrowser* first = hw.GetControllerBrowser();
            EXPECT_TRUE(hw.BuildSysexBrowser("Dorvel mk3", false));
            EXPECT_EQ(hw.GetControllerBrowser(), first) << "the same controller is not built again";
            // The call with the flag set is checked by root name and by the presence of a browser,
            // not against the earlier pointer, which may no longer be valid after a rebuild.
            EXPECT_TRUE(hw.BuildSysexBrowser("", true));
            EXPECT_EQ(hw.GetSysexScreenTree().Root()->name, "Dorvel mk3");
            EXPECT_NE(hw.GetControllerBrowser(), nullptr);

            // A tree without a browser is refused whole, and the previous tree is dropped with it,
            // so both the browser and the root are gone.
            EXPECT_FALSE(hw.BuildSysexBrowser("Bare", false)) << "a tree without a browser";
            EXPECT_EQ(hw.GetControllerBrowser(), nullptr);
            EXPECT_EQ(hw.GetSysexScreenTree().Root(), nullptr);
            // A true result does not mean that there is a browser: a controller without a file
            // also succeeds, so callers have to ask GetControllerBrowser.
            EXPECT_TRUE(hw.BuildSysexBrowser("Unknown", false)) << "no file: no tree";
            EXPECT_EQ(hw.GetControllerBrowser(), nullptr);
            fixture.Sent();
            hw.timerCallback(OutputHWManager::kDisplayTimer);
            // Other messages may still be sent at this point, so each one is compared with the old
            // drawing instead of expecting silence.
            for (const std::vector<uint8_t>& message : fixture.Sent())
                EXPECT_NE(message, BrowserDisplayMessage("\x05Hello")) << "a dropped tree was drawn";
        });
    Resources::GetInstance()->SetResourcesFolder(savedResources);
}

TEST(MidiControllerBrowser, ScreensNeedTheBrowserAndAnswerTheirThreeSlots)
{
    BrowserFixture fixture;
    fixture.Run(
        [&]
        {
            struct CountingScreen : SysexScreen
            {
                using SysexScreen::SysexScreen;
                // Overridden to record only, so a content update does not draw by itself and the
                // draw count below stays separate from it.
                void UpdateScreenContent(bool display) override { updates.push_back(display); }
                void DisplayImpl() override { ++draws; }
                std::vector<bool> updates;
                int draws = 0;
            };
            try
            {
                // Checked with try and catch rather than EXPECT_THROW because the text of the
                // error matters as well as its type.
                CountingScreen orphan("Orphan", fixture.Hw());
                ADD_FAILURE() << "a screen without a browser was built";
            }
            catch (const CException& error)
            {
                EXPECT_NE(std::string(error.what()).find("[SYXML] Controller browser not initialized "),
                          std::string::npos);
            }

            StatesBrowser browser("Browser", fixture.Hw());
            // The screen is constructed before AddChild runs, so it cannot get its browser from
            // its parent; it takes the manager's current one, which is why the browser has to
            // exist first.
            CountingScreen& screen = static_cast<CountingScreen&>(
                browser.AddChild(std::make_unique<CountingScreen>("Home", fixture.Hw())));
            EXPECT_EQ(screen.browser, &browser);
            screen.Activate();
            BrowserSlot<void()>(screen, "UpdateScreenContent")();
            BrowserSlot<void()>(screen, "UpdateScreenContentAndDisplay")();
            EXPECT_EQ(screen.updates, (std::vector<bool>{false, true}));
            BrowserSlot<void()>(screen, "DisplayScreen")();
            // Counts every draw since construction, so the single one came from the DisplayScreen
            // slot and not from activation or the two updates.
            EXPECT_EQ(screen.draws, 1);
        });
}

} // namespace
} // namespace Brenvik::WrapperLib
