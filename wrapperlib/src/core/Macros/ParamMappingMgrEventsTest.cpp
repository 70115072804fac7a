/*
 * Drives the mapping manager by writing parameters on a shared rig, then reads back slots,
 * holders, base values and log lines. The source given with a write matters as much as its value,
 * since the manager reacts to some sources and leaves others alone. Work on the manager or
 * controller goes through OnMessageThread, and writes through the rig's helpers. A preset browser
 * exists only where a test installs one, and its host records slot requests instead of carrying
 * them out. Several tests put the manager in a known slot or clear a record before each case, so
 * that a result cannot be left over from the case before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/core/PresetBrowser/PresetBrowserController.h"
#include "wrapperlib/src/core/Macros/ParamMappingMgr.h"
#include "wrapperlib/src/core/Macros/fixtures/SelectionRig.h"

namespace Brenvik::WrapperLib
{
namespace
{

namespace M = fixture::Macro;
namespace S = fixture::Selection;

// One third as a float, rounded slightly upwards. A slot times this step is the tab value that
// shows the slot, so slot 1 gives 0.33333334 and slot 2 twice that.
constexpr float kTabStep = 0.33333334f;

using SlotRequests = std::vector<std::pair<uint32_t, uint32_t>>;

// Records the hardware's slot requests and declines them, as this
// product's browser does.
class SlotRequestHost : public JuceBrenvikLib::PresetBrowserHost
{
public:
    // The vector is kept by reference, so it has to outlive every later call of
    // SelectProcessorSlot.
    SlotRequestHost(JuceBrenvikLib::PresetBrowserController& browser, SlotRequests& requests)
        : PresetBrowserHost(browser.Folders(), browser.GetPresetManager()), mRequests(requests)
    {
    }
    bool SelectProcessorSlot(uint32_t fromSlot, uint32_t toSlot) override
    {
        // Returning false after recording leaves the current slot as it was, so a test that
        // repeats a press sees the same starting slot in the next pair.
        mRequests.emplace_back(fromSlot, toSlot);
        return false;
    }

private:
    SlotRequests& mRequests;
};

// A preset browser whose host records the slot requests.
class RecordingBrowser : public JuceBrenvikLib::PresetBrowserController
{
public:
    // The host is set in the constructor body because its own constructor reads the browser's
    // folders and preset manager, and takes a reference to requests. By then the base class and
    // the member are both built.
    explicit RecordingBrowser(PresetManager* presets) : PresetBrowserController("", presets, {})
    {
        SetHost(std::make_unique<SlotRequestHost>(*this, requests));
    }
    SlotRequests requests;
};

// Counts the notifications of one parameter.
class CountingListener : public IParamListener
{
public:
    // Value and source are ignored, so a press that writes 1 and a release that writes 0 count as
    // two.
    void OnParamChanged(uint32_t, const ParamValue&, ParamSource) override { ++count; }
    int count = 0;
};

// Adds to the rig a way to install the recording browser and a way to list the slots that an
// update loads.
class ParamMappingMgrEventsTest : public fixture::SelectionRigTest
{
protected:
    uint32_t Tab() const { return M::kControllerTab; }
    RecordingBrowser& InstallBrowser()
    {
        auto browser = std::make_unique<RecordingBrowser>(presets);
        // The reference is taken before the move, because presets owns the browser afterwards and
        // the local pointer is then null.
        RecordingBrowser& installed = *browser;
        presets->SetBrowserController(std::move(browser));
        return installed;
    }
    // The slots UpdateCurrentSlot loads, in order.
    std::vector<uint32_t> UpdateSlots(uint32_t loadedPart)
    {
        std::vector<uint32_t> loaded;
        OnMessageThread(
            [&] {
                // The callback notes the working slot at each load, so the result shows the order
                // as well as the choice of slots. An update that is refused gives an empty list.
                manager->UpdateCurrentSlot(loadedPart, [&] { loaded.push_back(manager->GetWorkingSlot()); });
            });
        return loaded;
    }
};

// Writes the controller name and the tab with different sources. Source 2 takes effect, while 4, 6
// and 8 must leave the slot alone, as must source 2 when mIgnoreSlotParams is set.
TEST_F(ParamMappingMgrEventsTest, ChangesThatTheSlotSelectionIgnores)
{
    struct Case
    {
        const char* label;
        uint32_t id;
        float value;
        int32_t source;
        bool ignoreSlotParams;
        uint32_t slotAfter;
    };
    // The controller name reloads the slots (slot 2 goes back to 0); the
    // tab at 0.7 selects slot 2 (from slot 0).
    const Case cases[] = {
        {"name, source 2", S::kControllerName, 0.3f, 2, false, 0},
        {"name, source 4", S::kControllerName, 0.4f, 4, false, 2},
        {"name, source 6", S::kControllerName, 0.5f, 6, false, 2},
        {"name, source 8", S::kControllerName, 0.6f, 8, false, 2},
        {"name while slot parameters are ignored", S::kControllerName, 0.7f, 2, true, 2},
        {"tab, source 2", M::kControllerTab, 0.7f, 2, false, 2},
        {"tab, source 4", M::kControllerTab, 0.7f, 4, false, 0},
        {"tab, source 6", M::kControllerTab, 0.7f, 6, false, 0},
        {"tab, source 8", M::kControllerTab, 0.7f, 8, false, 0},
        {"tab while slot parameters are ignored", M::kControllerTab, 0.7f, 2, true, 0},
    };
    for (const Case& c : cases)
    {
        // The starting slot is chosen so that a reaction shows: a name case starts in slot 2 and
        // would fall to 0, a tab case starts in slot 0 and would rise to 2.
        const bool isName = c.id == S::kControllerName;
        OnMessageThread(
            [&]
            {
                controller.SetParamValueFromSource(ParamSource::kMapping, M::kControllerTab,
                                                   ParamValue(0.0f));
                // Set after the tab is put back to 0, so the case starts in this slot whatever
                // that write did.
                manager->SetCurrentSlot(isName ? 2 : 0);
                // The flag covers just the write under test and is lowered again in the same call,
                // otherwise the following cases would be ignored too.
                manager->mIgnoreSlotParams = c.ignoreSlotParams;
                controller.SetParamValueFromSource(SourceOfCode(c.source), c.id, ParamValue(c.value));
                manager->mIgnoreSlotParams = false;
            });
        EXPECT_EQ(manager->GetCurrentSlot(), c.slotAfter) << c.label;
    }
}

TEST_F(ParamMappingMgrEventsTest, TheTabSelectsTheSlotOfItsThird)
{
    // 0.33 lies just below a third and 0.34 just above it. The end of the range, 1.0, still
    // belongs to slot 2 and does not open a fourth slot.
    const std::pair<float, uint32_t> cases[] = {{0.0f, 0}, {0.33f, 0}, {0.34f, 1}, {0.67f, 2}, {1.0f, 2}};
    for (const auto& [value, slot] : cases)
        EXPECT_EQ(ParamMappingMgr::SlotOfControllerTab(value), slot) << value;
    // Multiples of the step must read back as the slot they were made from, because the tab is
    // written as slot times step after a preset load.
    EXPECT_EQ(ParamMappingMgr::SlotOfControllerTab(kTabStep), 1u);
    EXPECT_EQ(ParamMappingMgr::SlotOfControllerTab(2.0f * kTabStep), 2u);
    // Values below the range and NaN both give slot 0. NaN needs a defined answer of its own,
    // since converting it to an integer is undefined in C++.
    EXPECT_EQ(ParamMappingMgr::SlotOfControllerTab(-0.5f), 0u);
    EXPECT_EQ(ParamMappingMgr::SlotOfControllerTab(std::numeric_limits<float>::quiet_NaN()), 0u);

    // A change of slot leaves assign mode and tells the browser.
    RecordingBrowser& browser = InstallBrowser();
    OnMessageThread([&] { manager->AssignMode().SetAssignModeParam(true); });
    // 0.5 lies in the middle third, so the current slot, the working slot and the browser's
    // selection must all become 1.
    Set(Tab(), 0.5f);
    EXPECT_EQ(manager->GetCurrentSlot(), 1u);
    EXPECT_EQ(manager->GetWorkingSlot(), 1u);
    EXPECT_EQ(browser.GetSelectedSlot(), 1);
    EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
    EXPECT_FLOAT_EQ(Value(S::kAssignModeOn), 0.0f);

    // The slot shown already: nothing at all.
    OnMessageThread([&] { manager->AssignMode().SetAssignModeParam(true); });
    // 0.6 is a new tab value in the same third as 0.5. Assign mode staying on shows that the slot
    // change was not run a second time.
    Set(Tab(), 0.6f);
    EXPECT_TRUE(manager->AssignMode().IsAssignModeOn());
    EXPECT_EQ(browser.GetSelectedSlot(), 1);
}

// The missing browser costs one warning and nothing else: the slot still changes to 2 and assign
// mode is still off at the end.
TEST_F(ParamMappingMgrEventsTest, ASlotChangeWithoutPresetBrowserIsLogged)
{
    const ::Brenvik::testing::LogCapture log({"gui"}, kLogWarning);
    ASSERT_EQ(presets->GetBrowserController(), nullptr);
    Set(Tab(), 1.0f);
    EXPECT_EQ(manager->GetCurrentSlot(), 2u);
    EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
    EXPECT_EQ(log.Matching("The preset Browser Controller hasn't been created yet").size(), 1u);
}

TEST_F(ParamMappingMgrEventsTest, TheSplitPointGestureHoldsTheMainSlot)
{
    Set(Tab(), 0.7f, ParamSource::kMidiLearned);
    EXPECT_FLOAT_EQ(Value(S::kSplitPointMode), 1.0f);
    EXPECT_TRUE(manager->IsPartTransferOn(0));
    EXPECT_EQ(manager->GetCurrentSlot(), 0u);
    Set(Tab(), 0.2f, ParamSource::kMidiLearned);
    EXPECT_FLOAT_EQ(Value(S::kSplitPointMode), 0.0f);
    EXPECT_FALSE(manager->IsPartTransferOn(0));
}

// Plays sequences of button events and checks the slot requests, the number of tab notifications
// and the split point mode. Buttons are counted from 0 in the events, so button 2 in a label is
// index 1 and asks for slot 1.
TEST_F(ParamMappingMgrEventsTest, HardwareSlotButtons)
{
    struct Event
    {
        uint32_t button;
        float value;
    };
    struct Case
    {
        const char* label;
        std::vector<Event> events;
        // Stands for a parameter edit made during the hold. The release must then not count as a
        // slot selection.
        bool editWhileHeld;
        std::vector<std::pair<uint32_t, uint32_t>> requests;
        int tabWrites;
        float splitPointMode;
    };
    // In the first case the press and the release each notify the tab, which makes two, and the
    // release asks to go from slot 0 to slot 1. With buttons 2 and 3 together the four events give
    // four notifications but no request, because a combination is not a selection. A release
    // without a press gives neither.
    const Case cases[] = {
        {"press and release button 2", {{1, 1.0f}, {1, 0.0f}}, false, {{0, 1}}, 2, 0.0f},
        {"press button 3", {{2, 1.0f}}, false, {}, 1, 1.0f},
        {"buttons 2 and 3 together", {{1, 1.0f}, {2, 1.0f}, {1, 0.0f}, {2, 0.0f}}, false, {}, 4, 0.0f},
        {"an edit while held", {{2, 1.0f}, {2, 0.0f}}, true, {}, 2, 0.0f},
        {"a release without press", {{1, 0.0f}}, false, {}, 0, 0.0f},
        {"neither pressed nor released", {{1, 0.5f}}, false, {}, 1, 0.0f},
        // The combination is over: the next press and release selects.
        {"button 2 again", {{1, 1.0f}, {1, 0.0f}}, false, {{0, 1}}, 2, 0.0f},
    };
    RecordingBrowser& browser = InstallBrowser();
    auto tabListener = std::make_unique<CountingListener>();
    // The parameter list is given a raw pointer, so the listener has to stay alive until the last
    // event has been sent.
    OnMessageThread([&] { controller.GetParameters().RegisterParamListener(Tab(), tabListener.get()); });
    for (const Case& c : cases)
    {
        browser.requests.clear();
        tabListener->count = 0;
        // Raised before the first event, so the press must leave it standing for the release to
        // find. The release then lowers it, which is checked further down.
        manager->mHardwareEditWhileHeld = c.editWhileHeld;
        for (const Event& event : c.events)
            Set(S::kTabSelect1 + event.button, event.value);
        EXPECT_EQ(browser.requests, c.requests) << c.label;
        EXPECT_EQ(tabListener->count, c.tabWrites) << c.label;
        EXPECT_FLOAT_EQ(Value(S::kSplitPointMode), c.splitPointMode) << c.label;
        EXPECT_FALSE(manager->mSlotButtonsCombined) << c.label;
        // Just the cases that end in a release can be checked for a clean end. The one that ends
        // on a press still holds button 3, and a value of 0.5 is no release.
        if (c.events.back().value == 0.0f)
        {
            EXPECT_FALSE(manager->mHardwareEditWhileHeld) << c.label;
            EXPECT_FALSE(manager->IsPartTransferOn(c.events.back().button)) << c.label;
        }
        // Lets go of whatever the case left held, such as button 3. This comes after the checks,
        // and any request or count it adds is dropped when the next case starts.
        for (uint32_t button = 0; button < 3; ++button)
            Set(S::kTabSelect1 + button, 0.0f);
    }
    OnMessageThread([&] { tabListener.reset(); });
}

// With assign mode on, a press starts neither the part transfer nor split point mode, and leaves a
// single notice in the log.
TEST_F(ParamMappingMgrEventsTest, ButtonsAreRefusedInAssignMode)
{
    const ::Brenvik::testing::LogCapture log({"gui"}, kLogNotice);
    OnMessageThread([&] { manager->AssignMode().SetAssignModeParam(true); });
    Set(S::kTabSelect1 + 1, 1.0f);
    EXPECT_FALSE(manager->IsPartTransferOn(1));
    EXPECT_FLOAT_EQ(Value(S::kSplitPointMode), 0.0f);
    EXPECT_EQ(log.Matching("Cannot process hw event to select slot : mapping in progress").size(), 1u);
}

// Two things end at different moments: the transfer round at the first release, the combination
// only when the last held button is let go.
TEST_F(ParamMappingMgrEventsTest, HeldButtonsCombineAndEndTheTransferRound)
{
    Set(S::kTabSelect1 + 1, 1.0f);
    Set(S::kTabSelect1 + 2, 1.0f);
    EXPECT_TRUE(manager->mSlotButtonsCombined);
    EXPECT_TRUE(manager->IsPartTransferOn(1));
    EXPECT_TRUE(manager->AddTransferredId(M::kCutoff));
    Set(S::kTabSelect1 + 1, 0.0f);
    // Still held: the combination lasts.
    EXPECT_TRUE(manager->mSlotButtonsCombined);
    // The release ended the round: the parameter toggles again.
    EXPECT_TRUE(manager->AddTransferredId(M::kCutoff));
    Set(S::kTabSelect1 + 2, 0.0f);
    EXPECT_FALSE(manager->mSlotButtonsCombined);
}

TEST_F(ParamMappingMgrEventsTest, AssignModeResetsMidiLearnAndShowsTheSelectors)
{
    fixture::SelectorRecord selector;
    std::vector<int>& defined = selector.paramDefined;
    OnMessageThread(
        [&]
        {
            // Starts as undefined, so that the calls recorded below come from assign mode being
            // switched.
            selector.defined = false;
            // The slot state stores the address of a local object. The list therefore has to be
            // emptied before the test returns.
            manager->GetSlotState(0).paramSelectors[static_cast<int32_t>(M::kMacro1)].push_back(&selector);
        });
    Set(S::kMidiAssign, 1.0f);
    Set(S::kMidiLearnTarget, 7.0f);
    Set(S::kAssignTarget, 5.0f);
    // Learning switched assign mode off once more.
    EXPECT_EQ(defined, (std::vector<int>{0, 0}));
    // Cleared before each step, so the next comparison covers the calls of that step alone.
    defined.clear();

    // Turning assign mode on undoes the three writes made above: MIDI assign goes back to 0 and
    // both targets to -1, the value for no target.
    Set(S::kAssignModeOn, 1.0f);
    EXPECT_TRUE(manager->AssignMode().IsAssignModeOn());
    EXPECT_FLOAT_EQ(Value(S::kMidiAssign), 0.0f);
    EXPECT_FLOAT_EQ(Value(S::kMidiLearnTarget), -1.0f);
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), -1.0f);
    // Macro 1's family lists the macro twice, once per mapping.
    EXPECT_EQ(defined, (std::vector<int>{1, 1}));

    defined.clear();
    Set(S::kAssignModeOn, 0.0f);
    EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
    EXPECT_EQ(defined, (std::vector<int>{0, 0}));

    // MIDI learn switches assign mode off.
    Set(S::kAssignModeOn, 1.0f);
    Set(S::kMidiAssign, 1.0f);
    EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
    EXPECT_FLOAT_EQ(Value(S::kAssignModeOn), 0.0f);

    // A data value switches nothing on.
    {
        const ::Brenvik::testing::LogCapture log({"internal"}, kLogError);
        OnMessageThread(
            [&] {
                // Calls the handler directly with a text value. Reading it as a float logs an
                // error, and assign mode, off at this point, has to stay off.
                manager->OnParamChanged(S::kAssignModeOn, ParamValue(std::string("abcd")),
                                        ParamSource::kController);
            });
        EXPECT_FALSE(manager->AssignMode().IsAssignModeOn());
        EXPECT_FALSE(log.Matching("GetFloat called on a ParamValue containing data.").empty());
    }
    // Removes the pointer to the local selector while it is still alive.
    OnMessageThread([&] { manager->GetSlotState(0).paramSelectors.clear(); });
}

// The source decides here. A controller write to the edited macro keeps the assign target at 5 and
// stores no base value, while a macro edit resets the target to -1 and stores one.
TEST_F(ParamMappingMgrEventsTest, TheEditedMacroResetsTheAssignTarget)
{
    const auto hasBaseValue = [&](uint32_t id)
    {
        for (const auto& [baseId, value] : manager->GetBaseValues())
        {
            if (baseId == id)
                return true;
        }
        return false;
    };
    Set(S::kAssignTarget, 5.0f);
    Set(M::kMacroEdited, 1.0f, ParamSource::kController);
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), 5.0f);
    EXPECT_FALSE(hasBaseValue(M::kMacroEdited));

    Set(M::kMacroEdited, 0.0f, ParamSource::kMacroEdit);
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), -1.0f);
    // Then handed to the value propagation like any edit.
    EXPECT_TRUE(hasBaseValue(M::kMacroEdited));
}

TEST_F(ParamMappingMgrEventsTest, AHolderWriteMovesTheFamilysDestination)
{
    // Lowered first, so finding it raised afterwards proves that the holder write raised it.
    manager->mMappingChanged.store(false);
    OnMessageThread(
        [&]
        {
            controller.SetParamValueFromSource(ParamSource::kController, M::kIds.Holder(1),
                                               ParamValue(fixture::HolderBytes(M::kLevel)));
        });
    EXPECT_EQ(manager->GetSlotState(0).families.at("Macro1_Mapped").destinationIds[1],
              static_cast<int32_t>(M::kLevel));
    EXPECT_TRUE(manager->mMappingChanged.load());
    // The mapping's own loads write with source 8: left to them.
    SetHolder(M::kIds.Holder(1), static_cast<int32_t>(M::kDrive));
    EXPECT_EQ(manager->GetSlotState(0).families.at("Macro1_Mapped").destinationIds[1],
              static_cast<int32_t>(M::kLevel));
}

TEST_F(ParamMappingMgrEventsTest, EditsOfMappedParametersKeepTheirBaseValues)
{
    // The cutoff has to be a mapped destination first, as the test is about edits of mapped
    // parameters.
    MapTo(M::kMacro1, 0, M::kCutoff);
    struct Case
    {
        int32_t source;
        bool propagated;
    };
    const Case cases[] = {{0, true},  {1, false}, {2, false}, {3, true},  {4, false}, {5, true},
                          {7, false}, {9, false}, {10, true}, {11, true}, {12, true}};
    for (const Case& c : cases)
    {
        // Emptied for each source, so an entry found afterwards can only come from the write that
        // follows.
        OnMessageThread([&] { manager->GetBaseValues().clear(); });
        // Gives each source its own value, from 0.125 for source 0 to 0.875 for source 12, so no
        // write repeats the value before it.
        Set(M::kCutoff, 0.125f + 0.0625f * static_cast<float>(c.source), SourceOfCode(c.source));
        bool found = false;
        for (const auto& [id, value] : manager->GetBaseValues())
            found = found || id == M::kCutoff;
        EXPECT_EQ(found, c.propagated) << "source " << c.source;
    }
}

TEST_F(ParamMappingMgrEventsTest, SlotsLoadedPerPresetKind)
{
    struct Case
    {
        const char* label;
        int32_t instrument;
        int32_t mode;
        int32_t part1;
        int32_t part2;
        uint32_t loadedPart;
        std::vector<uint32_t> slots;
        uint32_t current;
    };
    // With both parts filled, the part slots load first and slot 0 last, and slot 0 is shown. With
    // one part filled, only its slot loads and is shown. A loaded part that turns out empty leaves
    // just the other part's slot.
    const Case cases[] = {
        {"the product's own preset", 51, 0, 0, 0, 0, {0}, 0},
        {"a single part", 60, 0, 5, 0, 0, {1}, 1},
        {"a single part in slot 2", 60, 0, 0, 5, 0, {2}, 2},
        {"two parts", 60, 1, 5, 7, 0, {1, 2, 0}, 0},
        {"two parts of the other player", 1, 1, 5, 7, 0, {1, 2, 0}, 0},
        {"part 2 loaded empty", 60, 1, 5, 7, 2, {1}, 1},
        {"part 1 loaded empty", 60, 1, 5, 7, 1, {2}, 2},
        {"part 1 loaded", 60, 1, 5, 7, 1, {1, 2, 0}, 0},
    };
    for (const Case& c : cases)
    {
        JuceBrenvikLib::PresetData& preset = presets->GetCurrentPreset();
        preset.id.instrumentId = c.instrument;
        preset.id.mode = c.mode;
        preset.id.instrumentPart1 = c.part1;
        preset.id.instrumentPart2 = c.part2;
        preset.children.assign(2, JuceBrenvikLib::PresetDataId());
        // Part 1 counts as empty only when it is the loaded part and the case expects a single
        // slot. That separates the last two cases: both load part 1, but the first gets 0 here and
        // the second gets 5.
        preset.children[0].instrumentId = c.loadedPart == 1 && c.slots.size() == 1 ? 0 : c.part1;
        preset.children[1].instrumentId = c.loadedPart == 2 ? 0 : c.part2;
        OnMessageThread([&] { manager->SetCurrentSlot(2); });
        EXPECT_EQ(UpdateSlots(c.loadedPart), c.slots) << c.label;
        EXPECT_EQ(manager->GetCurrentSlot(), c.current) << c.label;
        EXPECT_EQ(manager->GetWorkingSlot(), c.current) << c.label;
        // The tab has to follow the slot that was chosen, for example 0.33333334 for slot 1.
        EXPECT_FLOAT_EQ(Value(Tab()), static_cast<float>(c.current) * kTabStep) << c.label;
        // Both flags must be down again after the update, whichever slots were loaded.
        EXPECT_FALSE(manager->mSlotUpdateInProgress) << c.label;
        EXPECT_FALSE(manager->mLoadingSlots) << c.label;
    }
}

TEST_F(ParamMappingMgrEventsTest, ARestoredPresetKeepsItsTab)
{
    JuceBrenvikLib::PresetData& preset = presets->GetCurrentPreset();
    preset.id.instrumentId = 60;
    preset.id.mode = 1;
    preset.id.instrumentPart1 = 5;
    preset.id.instrumentPart2 = 7;
    // The same two-part preset ends in slot 0 when loaded normally. Read from the host state it
    // still loads slots 1, 2 and 0, but then returns to slot 1, which the tab names.
    preset.id.readFromHostState = true;
    OnMessageThread(
        [&] { controller.SetParamValueFromSource(ParamSource::kMapping, Tab(), ParamValue(kTabStep)); });
    EXPECT_EQ(UpdateSlots(0), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(manager->GetCurrentSlot(), 1u);
    EXPECT_FLOAT_EQ(Value(Tab()), kTabStep);
}

TEST_F(ParamMappingMgrEventsTest, UpdatesWaitForReadinessAndTheMidiConfiguration)
{
    presets->GetCurrentPreset().id.instrumentId = 51;
    RecordingBrowser& browser = InstallBrowser();
    for (const bool ready : {false, true})
    {
        // The first pass is not ready and not suspended, the second is ready but suspended, so
        // each condition is shown to block the update by itself.
        manager->mReady = ready;
        manager->mSlotUpdateSuspended = ready;
        OnMessageThread([&] { manager->SetCurrentSlot(2); });
        EXPECT_TRUE(UpdateSlots(0).empty());
        EXPECT_EQ(manager->GetCurrentSlot(), 2u);
    }
    // With both obstacles gone the same call loads slot 0, and the browser is told of it.
    manager->mSlotUpdateSuspended = false;
    EXPECT_EQ(UpdateSlots(0), std::vector<uint32_t>{0});
    EXPECT_EQ(browser.GetSelectedSlot(), 0);
}

TEST_F(ParamMappingMgrEventsTest, AssignTargets)
{
    const auto select = [&](int32_t id, bool publish)
    {
        // Starts at a value that no check expects, so a -1 must have come from the call.
        int32_t target = -2;
        OnMessageThread([&] { target = manager->SelectAssignTarget(id, publish); });
        return target;
    };
    Set(S::kAssignTarget, 5.0f);
    EXPECT_EQ(select(-1, true), -1);
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), -1.0f);

    // The knob drives the level parameter, while both pads start with -1 in their holders and so
    // drive nothing.
    AddSingleSource(S::kKnob, S::kKnobHolder, static_cast<int32_t>(M::kLevel), "Knob_Mapped");
    AddSingleSource(S::kPad, S::kPadHolder, -1, "Pad_Mapped");
    AddSingleSource(S::kPad2, S::kPad2Holder, -1, "Pad2_Mapped");
    // Not single-mapping sources.
    EXPECT_EQ(select(static_cast<int32_t>(M::kMacro1), true), -1);
    EXPECT_EQ(select(static_cast<int32_t>(M::kCutoff), true), -1);
    {
        const ::Brenvik::testing::LogCapture log({"internal"}, kLogError);
        EXPECT_EQ(select(3000000, true), -1);
        EXPECT_FALSE(log.Matching("out of range slot id").empty());
    }
    // An assignable source is its own target.
    EXPECT_EQ(select(static_cast<int32_t>(S::kPad), true), static_cast<int32_t>(S::kPad));
    // Pad is returned as the target but drives nothing yet, so the published value is -1 and not
    // Pad's own id.
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), -1.0f);
    // A mapped one leads to what it drives.
    EXPECT_EQ(select(static_cast<int32_t>(S::kKnob), true), static_cast<int32_t>(M::kLevel));

    // A free one is bound to the free assignable source of the shown slot.
    SetHolder(S::kKnobHolder, -1);
    EXPECT_EQ(select(static_cast<int32_t>(S::kKnob), true), static_cast<int32_t>(S::kPad));
    EXPECT_EQ(Holder(S::kKnobHolder), static_cast<int32_t>(S::kPad));
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), -1.0f);
    // Pad drives something now: it is published.
    SetHolder(S::kPadHolder, static_cast<int32_t>(M::kDrive));
    EXPECT_EQ(select(static_cast<int32_t>(S::kPad), true), static_cast<int32_t>(S::kPad));
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), static_cast<float>(M::kDrive));
    // Macro 2 is refused, and with publishing off the refusal leaves the published target at the
    // drive parameter.
    EXPECT_EQ(select(static_cast<int32_t>(M::kMacro2), false), -1);
    EXPECT_FLOAT_EQ(Value(S::kAssignTarget), static_cast<float>(M::kDrive));
}

} // namespace
} // namespace Brenvik::WrapperLib
