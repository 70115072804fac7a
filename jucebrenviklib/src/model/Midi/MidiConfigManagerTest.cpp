/*
 * Exercises MIDI assignment configurations and the manager that stores them, through public calls
 * alone. Edits go in through the configuration or the manager, and the results are read back by
 * lookup, through registered listeners, or from the published table that a second thread reads.
 * The takeover tests feed controller values through ApplyTakeover and watch the pick-up state
 * survive or be reset. The threaded tests share one manager between the test's own thread, which
 * plays the message thread, and a spawned one that plays the audio thread.
 */
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace Brenvik::JuceBrenvikLib
{
namespace
{

// Serves two purposes: it pins the state of a newly constructed configuration, and it recognises
// the empty configuration that the manager hands back when a lookup finds nothing. A fresh
// configuration starts read-only, so code that wants it editable has to clear that flag itself.
void ExpectFresh(const MidiAssignmentConfig& config)
{
    EXPECT_EQ(config.GetName(), "");
    EXPECT_FALSE(config.IsModified());
    EXPECT_TRUE(config.IsReadOnly());
    EXPECT_FALSE(config.IsFactory());
    EXPECT_TRUE(config.GetCCAssignments().empty());
    EXPECT_TRUE(config.GetRpnAssignments(false).empty());
    EXPECT_TRUE(config.GetRpnAssignments(true).empty());
    // 1.0 is the standard library's default for unordered containers, so these three checks hold
    // as long as nothing tunes the maps on construction.
    EXPECT_FLOAT_EQ(config.GetCCAssignments().max_load_factor(), 1.0f);
    EXPECT_FLOAT_EQ(config.GetRpnAssignments(false).max_load_factor(), 1.0f);
    EXPECT_FLOAT_EQ(config.GetRpnAssignments(true).max_load_factor(), 1.0f);
}

// Puts a single assignment on channel 0 with default flags. Callers give each configuration its
// own controller and parameter, so a lookup result shows which configuration it came from.
MidiAssignmentConfig MakeConfig(const std::string& name, bool factory, int32_t cc, int32_t paramId)
{
    MidiAssignmentConfig config;
    config.SetName(name);
    config.SetFactory(factory);
    config.SetCCAssignment(cc, 0, paramId, {});
    return config;
}

TEST(MidiConfigManager, FreshManagerHoldsEmptyConfigurationsAndUnsetPickUpStates)
{
    const auto manager = std::make_unique<MidiConfigManager>();

    for (int32_t table = 0; table < MidiConfigManager::kTakeoverTableCount; ++table)
        for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
            for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
            {
                // ASSERT rather than EXPECT below, so a wrong initial value stops at the first
                // slot instead of reporting one failure for every slot of every table.
                const auto& state =
                    manager->GetTakeoverState(table, MidiConfigManager::GetControllerIndex(cc, channel));
                ASSERT_EQ(state.lastIncoming, -1.0f) << table << " " << channel << " " << cc;
                ASSERT_EQ(state.lastValue, -1.0f) << table << " " << channel << " " << cc;
                ASSERT_EQ(state.pickedUp, 0) << table << " " << channel << " " << cc;
            }
    // The highest controller on the highest channel must land on the last slot; a larger index
    // would run past the table.
    EXPECT_EQ(MidiConfigManager::GetControllerIndex(129, 15),
              MidiAssignmentConfig::kNbAssignableControllers - 1);
    // Two 4-byte floats take 8 bytes, which leaves 4 for pickedUp together with any padding.
    EXPECT_EQ(sizeof(MidiConfigManager::TakeoverState), 12u);

    ExpectFresh(manager->GetCurrentMidiConfig(false));
    ExpectFresh(manager->GetCurrentMidiConfig(true));
    // An id that was never added yields an empty configuration, not an error, so callers can read
    // the result without checking first.
    ExpectFresh(manager->GetMidiConfig({"Sabrel 3", true}));
    EXPECT_EQ(manager->GetCurrentMidiConfigName(), "");
    EXPECT_EQ(manager->GetCurrentFallbackMidiConfigName(), "");
    EXPECT_EQ(manager->GetMidiConfigCount(), 0);
    EXPECT_EQ(manager->GetControllerMidiConfigCount(), 0);
    // Runs one step past both ends of the valid range on purpose: -1 and kNbControllerFamilies
    // must give an empty name, not read outside the stored names.
    for (int32_t family = -1; family <= MidiConfigManager::kNbControllerFamilies; ++family)
        EXPECT_EQ(manager->GetRememberedMidiConfigName(family), "") << family;
    EXPECT_EQ(manager->GetDefaultMidiConfigId().name, "");
    EXPECT_FALSE(manager->GetDefaultMidiConfigId().factory);
    EXPECT_FALSE(manager->GetCurrentOverridesFallback());
    EXPECT_EQ(manager->GetGlobalTakeover(), 0);
    EXPECT_FALSE(manager->GetKnobModeOption());
    EXPECT_TRUE(manager->listeners.empty());
    EXPECT_FLOAT_EQ(manager->listeners.max_load_factor(), 1.0f);
}

TEST(MidiAssignmentConfig, ClearEmptiesNameAndAssignmentsButKeepsFlags)
{
    MidiAssignmentConfig config;
    ExpectFresh(config);
    config.SetName("Mine");
    config.SetCCAssignment(1, 0, 7, {});
    // The third argument picks one of the two RPN maps. One entry goes into each, so a Clear that
    // forgot either map would be caught.
    config.SetRpnAssignment(5, 2, false, 8, false, 0.0f, 1.0f, false, false);
    config.SetRpnAssignment(6, 3, true, 9, false, 0.0f, 1.0f, false, false);
    // Each flag is set to the opposite of its fresh value, so a Clear that reset any of them would
    // show up below.
    config.SetModified(true);
    config.SetReadOnly(false);
    config.SetFactory(true);
    // Has to be taken before Clear, since it proves that clearing the source leaves an earlier
    // copy intact.
    const MidiAssignmentConfig copy = config;

    config.Clear();

    EXPECT_EQ(config.GetName(), "");
    EXPECT_TRUE(config.GetCCAssignments().empty());
    EXPECT_TRUE(config.GetRpnAssignments(false).empty());
    EXPECT_TRUE(config.GetRpnAssignments(true).empty());
    // The parameter index goes too: a stale entry would report CC 1 as still driving 7.
    EXPECT_TRUE(config.GetParamAssignments(7, false).empty());
    EXPECT_TRUE(config.IsModified());
    EXPECT_FALSE(config.IsReadOnly());
    EXPECT_TRUE(config.IsFactory());
    // A copy keeps its own maps.
    EXPECT_EQ(copy.GetName(), "Mine");
    // Pairs are controller then channel: CC 1 on channel 0.
    EXPECT_EQ(copy.GetParamAssignments(7, false), (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    EXPECT_EQ(copy.GetRpnAssignments(true).size(), 1u);
}

// A parameter learned on a second controller leaves its first one unless
// one of the two is non-exclusive; an ignored controller keeps its entry
// but no longer counts as driving the parameter.
TEST(MidiAssignmentConfig, ASecondControllerTakesTheParameterFromItsExclusiveOne)
{
    struct Case
    {
        const char* first;
        MidiAssignmentConfig::CCFlags flags;
        std::vector<std::pair<int32_t, int32_t>> drivers;
        // Parameter still stored for CC 1 after CC 2 has learned it; -2 stands for no entry left.
        int32_t firstEntryParam;
    };
    MidiAssignmentConfig::CCFlags open;
    open.nonExclusive = true;
    MidiAssignmentConfig::CCFlags ignored;
    ignored.ignore = true;
    const std::vector<Case> cases = {
        {"exclusive", {}, {{2, 0}}, -2},
        {"non-exclusive", open, {{1, 0}, {2, 0}}, 7},
        {"ignored", ignored, {{2, 0}}, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.first);
        MidiAssignmentConfig config;
        config.SetCCAssignment(1, 0, 7, c.flags);
        config.SetCCAssignment(2, 0, 7, {});
        auto drivers = config.GetParamAssignments(7, /*onlyNonExclusive=*/false);
        // GetParamAssignments promises no order here, and comparing vectors depends on it. This
        // matters for the non-exclusive case, which expects both CC 1 and CC 2.
        std::sort(drivers.begin(), drivers.end());
        EXPECT_EQ(drivers, c.drivers);
        const MidiCCAssignment* first = config.FindCCAssignment(1, 0);
        EXPECT_EQ(first != nullptr ? first->paramId : -2, c.firstEntryParam);
        ASSERT_NE(config.FindCCAssignment(2, 0), nullptr);
        EXPECT_EQ(config.FindCCAssignment(2, 0)->paramId, 7);
    }
}

TEST(MidiConfigManager, ConfigurationListsMatchNameAndFactoryFlag)
{
    MidiConfigManager manager;
    MidiAssignmentConfig user = MakeConfig("Dorvel", false, 1, 10);
    MidiAssignmentConfig factory = MakeConfig("Dorvel", true, 2, 20);
    MidiAssignmentConfig controller = MakeConfig("Sabrel", true, 3, 30);
    // Set so that the flag visibly drops when AddMidiConfig takes the configuration.
    user.SetModified(true);
    manager.AddMidiConfig({"Dorvel", false}, user, false);
    manager.AddMidiConfig({"Dorvel", true}, factory, false);
    manager.AddMidiConfig({"Sabrel", true}, controller, true);
    // The argument is marked stored.
    EXPECT_FALSE(user.IsModified());

    struct Case
    {
        MidiConfigId id;
        bool found;
        int32_t cc;
        int32_t paramId;
    };
    // The same name exists as user and as factory entry, and each must return its own assignment.
    // "Dorv" guards against prefix matches, and the empty name must not match anything even though
    // an empty configuration has that name.
    const Case cases[] = {
        {{"Dorvel", false}, true, 1, 10}, {{"Dorvel", true}, true, 2, 20},
        {{"Sabrel", true}, false, -1, 0}, // in the controller list only
        {{"Dorv", false}, false, -1, 0},  {{"", false}, false, -1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id.name + (c.id.factory ? " factory" : " user"));
        EXPECT_EQ(manager.HasMidiConfig(c.id), c.found);
        const MidiAssignmentConfig& config = manager.GetMidiConfig(c.id);
        if (c.found)
        {
            EXPECT_EQ(config.GetName(), c.id.name);
            EXPECT_EQ(config.GetCCAssignments().size(), 1u);
            EXPECT_EQ(config.GetAssignmentInfo(c.cc, 0).paramId, c.paramId);
        }
        else
        {
            ExpectFresh(config);
        }
    }
    EXPECT_EQ(manager.GetMidiConfigCount(), 2);
    EXPECT_EQ(manager.GetControllerMidiConfigCount(), 1);

    // Adding an id again replaces its entry.
    MidiAssignmentConfig replacement = MakeConfig("Dorvel", false, 4, 40);
    manager.AddMidiConfig({"Dorvel", false}, replacement, false);
    EXPECT_EQ(manager.GetMidiConfigCount(), 2);
    EXPECT_EQ(manager.GetMidiConfig({"Dorvel", false}).GetAssignmentInfo(4, 0).paramId, 40);
    // CC 1 came from the first version, so finding it here would mean the new configuration was
    // merged into the old one. The factory entry of the same name, checked next, must stay
    // untouched.
    EXPECT_FALSE(manager.GetMidiConfig({"Dorvel", false}).GetAssignmentInfo(1, 0).found);
    EXPECT_EQ(manager.GetMidiConfig({"Dorvel", true}).GetAssignmentInfo(2, 0).paramId, 20);
}

// Joins the manager's listeners on construction and leaves on destruction, so the manager has to
// be declared first and outlive it.
class RecordingListener : public MidiConfigManager::IListener
{
public:
    explicit RecordingListener(MidiConfigManager& manager, bool leaveOnChange = false)
        : mManager(manager), mLeaveOnChange(leaveOnChange)
    {
        mManager.listeners.insert(this);
    }
    // Erasing by key does nothing when the listener has already left during a notification.
    ~RecordingListener() override { mManager.listeners.erase(this); }

    void OnMidiConfigChanged() override {}
    void OnMidiLearnParamSelected(int32_t, bool) override {}
    void OnMidiAssignmentChanged(int32_t paramId, int32_t cc, int32_t channel, bool fallback, float,
                                 float) override
    {
        // Laid out as parameter, controller, channel, fallback; the bool becomes 1 or 0 to fit the
        // integer array.
        changes.push_back({paramId, cc, channel, fallback ? 1 : 0});
        // Leaves from inside the callback, while the manager is still notifying, so the manager
        // has to cope with its listener set changing under it.
        if (mLeaveOnChange)
            mManager.listeners.erase(this);
    }
    void OnMidiAssignmentRangeChanged(int32_t, int32_t, bool, float, float) override {}
    void OnMidiAssignmentRelativeChanged(int32_t, bool) override {}
    void OnMidiConfigReserved() override {}
    void OnFallbackConfigLoaded() override {}

    std::vector<std::array<int32_t, 4>> changes;

private:
    MidiConfigManager& mManager;
    bool mLeaveOnChange;
};

TEST(MidiConfigManager, AssignmentChangesReachEveryListener)
{
    MidiConfigManager manager;
    // The set gives no calling order, so the staying listener must receive both changes whether it
    // is called before or after the one that leaves.
    RecordingListener leaving(manager, true);
    RecordingListener staying(manager);

    ASSERT_TRUE(manager.SetMIDICCAssigned(7, 1, 2, true, false));
    // Controller -1 unlearns parameter 7. Listeners are told which controller was released, CC 1
    // on channel 2, with parameter -1; the channel 0 passed here is not what they receive.
    ASSERT_TRUE(manager.SetMIDICCAssigned(7, -1, 0, true, false));

    using Changes = std::vector<std::array<int32_t, 4>>;
    EXPECT_EQ(leaving.changes, (Changes{{7, 1, 2, 1}}));
    EXPECT_EQ(staying.changes, (Changes{{7, 1, 2, 1}, {-1, 1, 2, 1}}));
}

// Takes the direct lookup as the reference and compares it with the published copy for every
// controller and channel. A failed ASSERT returns from this helper only, so the calling test goes
// on with its next step.
void ExpectPublishedMatchesLookups(const MidiConfigManager& manager, const char* step)
{
    for (int32_t channel = 0; channel < MidiAssignmentConfig::kNbChannels; ++channel)
        for (int32_t cc = 0; cc < MidiAssignmentConfig::kNbControllersPerChannel; ++cc)
        {
            const MidiAssignmentInfo expected = manager.GetAssignment(cc, channel, true);
            const MidiAssignmentInfo published = manager.GetPublishedAssignment(cc, channel);
            ASSERT_EQ(published.found, expected.found) << step << " cc " << cc << " channel " << channel;
            ASSERT_EQ(published.paramId, expected.paramId) << step << " cc " << cc << " channel " << channel;
            ASSERT_EQ(published.takeover, expected.takeover) << step << " cc " << cc;
            ASSERT_EQ(published.relative, expected.relative) << step << " cc " << cc;
            ASSERT_FLOAT_EQ(published.min, expected.min) << step << " cc " << cc;
            ASSERT_FLOAT_EQ(published.max, expected.max) << step << " cc " << cc;
        }
}

// The audio thread reads a published copy; every edit path must refresh it.
TEST(MidiConfigManager, PublishedAssignmentsFollowEveryEdit)
{
    MidiConfigManager manager;
    MidiAssignmentConfig user = MakeConfig("Mine", false, 3, 30);
    manager.AddMidiConfig({"Mine", false}, user, false);
    MidiAssignmentConfig controller = MakeConfig("Pads", true, 4, 40);
    manager.AddMidiConfig({"Pads", true}, controller, true);

    // The order matters, because steps build on each other: range and relative edit the CC 20
    // assignment on channel 2 that learn created, unlearn removes it, and delete names the
    // configuration that the state step loaded.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"select",
         [&] {
             manager.SetCurrentMidiConfigName({"Mine", false});
         }},
        {"learn", [&] { manager.SetMIDICCAssigned(7, 20, 2, false, true); }},
        {"range", [&] { manager.SetAssignmentRange(20, 2, false, 0.25f, 0.5f); }},
        {"relative", [&] { manager.SetAssignmentIsRelative(true, 20, 2, false); }},
        {"takeover", [&] { manager.SetTakeoverForController(kTakeoverHook, 3); }},
        {"global takeover", [&] { manager.SetGlobalTakeover(kTakeoverScale); }},
        {"fallback", [&] { manager.SetCurrentFallbackMidiConfigName("Pads", 4); }},
        {"current overrides", [&] { manager.SetCurrentOverridesFallback(true); }},
        {"unlearn", [&] { manager.SetMIDICCAssigned(7, -1, 0, false, true); }},
        {"state",
         [&]
         {
             // A second manager produces the saved state, so loading it brings in a configuration
             // the tested manager has never held.
             MidiConfigManager other;
             MidiAssignmentConfig saved = MakeConfig("Saved", false, 9, 90);
             other.AddMidiConfig({"Saved", false}, saved, false);
             other.SetCurrentMidiConfigName({"Saved", false});
             ASSERT_TRUE(manager.SetCurrentMIDIConfigFromXml(other.GetCurrentMIDIConfigXml()));
         }},
        {"delete",
         [&] {
             manager.DeleteMidiConfig({"Saved", false});
         }},
    };
    ExpectPublishedMatchesLookups(manager, "fresh");
    for (const auto& [name, step] : steps)
    {
        step();
        ExpectPublishedMatchesLookups(manager, name);
    }
    // Nothing but the fallback configuration assigns CC 4, so this shows that it still applies
    // after the current one is deleted, and that the comparisons above did not merely match empty
    // tables.
    EXPECT_EQ(manager.GetPublishedAssignment(4, 0).paramId, 40);
    // One step outside each end of the valid ranges, controllers 0 to 129 and channels 0 to 15.
    for (const auto& [cc, channel] :
         std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {130, 0}, {0, -1}, {0, 16}})
        EXPECT_FALSE(manager.GetPublishedAssignment(cc, channel).found) << cc << " " << channel;
}

// Learning replaces the table while the audio thread reads it; a freed table
// read here fails under the address sanitizer.
TEST(MidiConfigManager, PublishedAssignmentsStayReadableWhileLearning)
{
    MidiConfigManager manager;
    MidiAssignmentConfig user = MakeConfig("Mine", false, 3, 30);
    manager.AddMidiConfig({"Mine", false}, user, false);
    manager.SetCurrentMidiConfigName({"Mine", false});
    std::atomic<bool> stop{false};
    std::atomic<int32_t> unexpected{0};
    // The reader only counts mismatches, and the test checks the count after the join. Keep ASSERT
    // out of the stretch up to that join: an early return would destroy a joinable thread, which
    // terminates the program.
    std::thread audio(
        [&]
        {
            while (!stop.load())
            {
                const MidiAssignmentInfo info = manager.GetPublishedAssignment(20, 0);
                if (info.found && info.paramId != 7)
                    unexpected.fetch_add(1);
            }
        });
    for (int32_t round = 0; round < 300; ++round)
    {
        // CC 20 alternates between parameter 7 and unassigned, so the reader may see either state
        // but no other parameter.
        manager.SetMIDICCAssigned(7, 20, 0, false, true);
        manager.SetMIDICCAssigned(7, -1, 0, false, true);
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(unexpected.load(), 0);
}

// The audio thread owns its pick-up table: the message thread's resets reach
// it at its next use of the controller.
TEST(MidiConfigManager, AudioPickUpStatesTakeTheMessageThreadsResets)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    // Brings the controller to picked up: the parameter sits at 0.5, the controller first reports
    // 0.1 below it and then 0.7 above it, and that crossing makes the second call return true. The
    // value is passed by reference, so it is set back to 0.5 between the calls.
    const auto pickUp = [&]
    {
        float value = 0.5f;
        manager->ApplyTakeover(1, 7, 0, kTakeoverHook, value, 0.1f);
        value = 0.5f;
        EXPECT_TRUE(manager->ApplyTakeover(1, 7, 0, kTakeoverHook, value, 0.7f));
        EXPECT_EQ(manager->GetTakeoverState(1, 7).pickedUp, 1);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> resets = {
        {"all", [&] { manager->ResetTakeoverStates(); }},
        {"learning the controller", [&] { manager->SetMIDICCAssigned(3, 7, 0, false, false); }},
    };
    // Each pass picks up again first, so no case relies on what the previous reset left behind.
    for (const auto& [name, reset] : resets)
    {
        pickUp();
        reset();
        // The read already shows the reset, although ApplyTakeover has not run since.
        EXPECT_EQ(manager->GetTakeoverState(1, 7).pickedUp, 0) << name;
        // Picked up, the value the controller left would apply at once.
        float value = 0.7f;
        EXPECT_FALSE(manager->ApplyTakeover(1, 7, 0, kTakeoverHook, value, 0.2f)) << name;
        EXPECT_FLOAT_EQ(value, 0.7f) << name;
    }
}

// The audio thread asks for both tables to start over when the transport
// starts; it never writes the message thread's table itself.
TEST(MidiConfigManager, AResetAskedForOnAnotherThreadReachesBothTablesAtTheirNextUse)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    for (const int32_t table : {0, 1})
    {
        SCOPED_TRACE(table);
        float value = 0.5f;
        manager->ApplyTakeover(table, 7, 0, kTakeoverHook, value, 0.1f);
        value = 0.5f;
        ASSERT_TRUE(manager->ApplyTakeover(table, 7, 0, kTakeoverHook, value, 0.7f));
        ASSERT_EQ(manager->GetTakeoverState(table, 7).pickedUp, 1);

        // Joined at once, so the request is complete before the state is read and the result does
        // not depend on timing.
        std::thread([&] { manager->RequestTakeoverReset(); }).join();
        EXPECT_EQ(manager->GetTakeoverState(table, 7).pickedUp, 0);
        // Not picked up any more: the controller's far value waits.
        value = 0.7f;
        EXPECT_FALSE(manager->ApplyTakeover(table, 7, 0, kTakeoverHook, value, 0.2f));
        EXPECT_FLOAT_EQ(value, 0.7f);
        // A rejected value is still remembered, which lets a later one be recognised as crossing
        // the parameter.
        EXPECT_FLOAT_EQ(manager->GetTakeoverState(table, 7).lastIncoming, 0.2f);
    }

    // Asked for while the message thread uses its table (the sanitizer's
    // case): the asking thread writes no entry.
    std::atomic<bool> stop{false};
    std::thread audio(
        [&]
        {
            while (!stop.load())
                manager->RequestTakeoverReset();
        });
    for (int32_t round = 0; round < 2000; ++round)
    {
        float value = 0.5f;
        // The result is not checked, because a reset may arrive between any two rounds; the loop
        // exists to make both threads overlap.
        manager->ApplyTakeover(0, 7, 0, kTakeoverHook, value, 0.6f);
    }
    stop.store(true);
    audio.join();
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
