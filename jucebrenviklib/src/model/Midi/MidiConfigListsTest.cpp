#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/Midi/MidiConfigManager.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{
namespace lists_test
{

MidiAssignmentConfig NamedConfig(const std::string& name, bool factory, int32_t cc = 1, int32_t paramId = 7)
{
    MidiAssignmentConfig config;
    config.SetName(name);
    config.SetFactory(factory);
    config.SetCCAssignment(cc, 0, paramId, {});
    return config;
}

void Add(MidiConfigManager& manager, const std::string& name, bool factory, bool controllerList = false)
{
    MidiAssignmentConfig config = NamedConfig(name, factory);
    manager.AddMidiConfig({name, factory}, config, controllerList);
}

struct RecordingListener : MidiConfigManager::IListener
{
    void OnMidiConfigChanged() override { events.push_back("config"); }
    void OnMidiLearnParamSelected(int32_t, bool) override { events.push_back("selected"); }
    void OnMidiAssignmentChanged(int32_t, int32_t, int32_t, bool, float, float) override
    {
        events.push_back("assignment");
    }
    void OnMidiAssignmentRangeChanged(int32_t, int32_t, bool, float, float) override
    {
        events.push_back("range");
    }
    void OnMidiAssignmentRelativeChanged(int32_t, bool) override { events.push_back("relative"); }
    void OnMidiConfigReserved() override {}
    void OnFallbackConfigLoaded() override { events.push_back("fallback"); }
    std::vector<std::string> events;
};

TEST(MidiConfigLists, EditedFactoryConfigBecomesUserConfigOfAFreeName)
{
    struct Case
    {
        std::vector<std::string> users;
        std::string expected;
    };
    std::vector<std::string> many{"Dorvel"};
    for (int n = 1; n <= 100; ++n)
        many.push_back("Dorvel_" + std::to_string(n));
    const std::vector<Case> cases = {
        {{}, "Dorvel"},
        {{"Dorvel", "Dorvel_1"}, "Dorvel_2"},
        // Past 99 the search goes on rather than overwrite "Dorvel_99".
        {many, "Dorvel_101"},
    };
    for (const Case& c : cases)
    {
        const auto manager = std::make_unique<MidiConfigManager>();
        Add(*manager, "Dorvel", true);
        for (const std::string& user : c.users)
            Add(*manager, user, false);
        manager->SetCurrentMidiConfigName({"Dorvel", true});
        manager->SetConfigModified(false);
        manager->SetConfigModified(false);

        EXPECT_EQ(manager->GetCurrentMidiConfigName(), c.expected);
        const MidiAssignmentConfig& current = manager->GetCurrentMidiConfig(false);
        EXPECT_EQ(current.GetName(), c.expected);
        EXPECT_FALSE(current.IsFactory());
        EXPECT_TRUE(current.IsModified());

        manager->StoreCurrentConfig(false);
        EXPECT_EQ(manager->GetMidiConfigCount(), static_cast<int32_t>(c.users.size()) + 2);
        EXPECT_EQ(manager->GetMidiConfig({c.expected, false}).FindCCAssignment(1, 0)->paramId, 7);
    }
}

TEST(MidiConfigLists, RenamedLongNameStaysWithinTheNameLimit)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    const std::string name(127, 'a');
    Add(*manager, name, true);
    Add(*manager, name, false);
    manager->SetCurrentMidiConfigName({name, true});
    manager->SetConfigModified(false);

    const std::string& renamed = manager->GetCurrentMidiConfigName();
    EXPECT_EQ(renamed, name.substr(0, 125) + "_1");
    EXPECT_EQ(manager->GetCurrentMidiConfig(false).GetName(), renamed);
}

TEST(MidiConfigLists, DeletingTheCurrentConfigSelectsEmptyAndForgetsTheFirstFamilyOnly)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    Add(*manager, "Empty", true);
    Add(*manager, "Mine", false);
    manager->SetRememberedMidiConfigName(3, "Mine");
    manager->SetRememberedMidiConfigName(5, "Mine");
    manager->SetCurrentMidiConfigName({"Mine", false});

    manager->DeleteMidiConfig({"Mine", false});

    EXPECT_EQ(manager->GetCurrentMidiConfigName(), "Empty");
    EXPECT_TRUE(manager->GetCurrentMidiConfig(false).IsFactory());
    EXPECT_EQ(manager->GetRememberedMidiConfigName(3), "");
    EXPECT_EQ(manager->GetRememberedMidiConfigName(5), "Mine");
    EXPECT_EQ(manager->GetMidiConfigNames(false), std::vector<std::string>{});
    EXPECT_EQ(manager->GetMidiConfigNames(true), std::vector<std::string>{"Empty"});

    // A factory id leaves the remembered names alone.
    manager->DeleteMidiConfig({"Mine", true});
    EXPECT_EQ(manager->GetRememberedMidiConfigName(5), "Mine");
}

TEST(MidiConfigLists, MissingIdFallsBackToTheFirstConfigButKeepsTheName)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    manager->SetCurrentMidiConfigName({"Nothing", false});
    EXPECT_EQ(manager->GetCurrentMidiConfigName(), "Nothing");
    EXPECT_EQ(manager->GetCurrentMidiConfig(false).GetName(), "");

    Add(*manager, "Generic", true);
    Add(*manager, "Mine", false);
    manager->SetCurrentMidiConfigName({"Gone", false});
    EXPECT_EQ(manager->GetCurrentMidiConfigName(), "Gone");
    EXPECT_EQ(manager->GetCurrentMidiConfig(false).GetName(), "Generic");

    // Edited and stored, it goes under the name it is looked up by: stored
    // again, it replaces that copy instead of adding one more, and "Mine"
    // stays as it was.
    const auto users = std::make_unique<MidiConfigManager>();
    Add(*users, "Mine", /*factory=*/false);
    users->SetCurrentMidiConfigName({"Gone", false});
    EXPECT_EQ(users->GetCurrentMidiConfig(false).GetName(), "Mine");
    for (int store = 0; store < 2; ++store)
    {
        users->GetCurrentMidiConfig(false).SetCCAssignment(store + 2, 0, 8 + store, {});
        users->SetConfigModified(false);
        users->StoreCurrentConfig(false);
    }
    EXPECT_EQ(users->GetMidiConfigNames(false), (std::vector<std::string>{"Mine", "Gone"}));
    EXPECT_EQ(users->GetMidiConfig({"Mine", false}).FindCCAssignment(2, 0), nullptr);
    EXPECT_NE(users->GetMidiConfig({"Gone", false}).FindCCAssignment(3, 0), nullptr);
}

TEST(MidiConfigLists, FallbackConfigFollowsTheControllerListAndTellsListenersOnChange)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    RecordingListener listener;
    manager->listeners.insert(&listener);
    Add(*manager, "Dorvel mk3", true, true);
    EXPECT_TRUE(manager->HasFallbackMidiConfig("Dorvel mk3", 10));
    EXPECT_FALSE(manager->HasFallbackMidiConfig("Dorvel", 6));

    const std::string name = "Dorvel mk3";
    manager->SetCurrentFallbackMidiConfigName(name.c_str(), name.size());
    EXPECT_EQ(manager->GetCurrentFallbackMidiConfigName(), name);
    EXPECT_EQ(manager->GetCurrentMidiConfig(true).FindCCAssignment(1, 0)->paramId, 7);

    // Picked-up state survives choosing the same controller again.
    float value = 0.5f;
    manager->ApplyTakeover(0, 1, 0, kTakeoverHook, value, 0.5f);
    ASSERT_EQ(manager->GetTakeoverState(0, 1).pickedUp, 1);
    manager->SetCurrentFallbackMidiConfigName(name.c_str(), name.size());
    EXPECT_EQ(manager->GetTakeoverState(0, 1).pickedUp, 1);
    EXPECT_EQ(listener.events, std::vector<std::string>{"fallback"});

    // An edit of the fallback config is stored back when the controller goes.
    manager->SetMIDICCAssigned(9, 2, 0, true, false);
    manager->SetCurrentFallbackMidiConfigName("Foo", 3);
    EXPECT_EQ(manager->GetCurrentFallbackMidiConfigName(), "");
    EXPECT_EQ(manager->GetCurrentMidiConfig(true).GetCCAssignments().size(), 0u);
    EXPECT_EQ(manager->GetTakeoverState(0, 1).pickedUp, 0);
    manager->SetCurrentFallbackMidiConfigName(name.c_str(), name.size());
    EXPECT_EQ(manager->GetCurrentMidiConfig(true).FindCCAssignment(2, 0)->paramId, 9);
    EXPECT_EQ(manager->GetControllerMidiConfigCount(), 1);
    manager->listeners.erase(&listener);
}

TEST(MidiConfigLists, StoringTheFallbackConfigReplacesItsControllerEntry)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    Add(*manager, "Sabrel 3", true, true);
    manager->SetCurrentFallbackMidiConfigName("Sabrel 3", 8);
    manager->SetMIDICCAssigned(11, 4, 0, true, false);

    manager->StoreCurrentConfig(true);
    manager->StoreCurrentConfig(true);

    EXPECT_EQ(manager->GetControllerMidiConfigCount(), 1);
    EXPECT_FALSE(manager->GetCurrentMidiConfig(true).IsModified());
}

TEST(MidiConfigLists, ControllerNameSelectsRememberedOrDefaultKindConfig)
{
    struct Case
    {
        std::string controller;
        std::string expected;
        bool logged;
    };
    const std::vector<Case> cases = {
        {"Sabrel 3", "Sabrel 3", false},
        {"Dorvel mkII", "Dorvel", false},
        {"Generic 9 Knobs", "Generic", false},
        {"Foo", "Generic", true},
        {"Wendrix", "Mine", false},
    };
    for (const Case& c : cases)
    {
        const auto manager = std::make_unique<MidiConfigManager>();
        for (const char* name : {"Generic", "Sabrel 3", "Dorvel"})
            Add(*manager, name, true);
        Add(*manager, "Mine", false);
        manager->SetRememberedMidiConfigName(MidiConfigManager::GetMidiControllerFamily("Wendrix"), "Mine");
        RecordingListener listener;
        manager->listeners.insert(&listener);
        testing::LogCapture log({"midi"});

        manager->SelectConfigForController(c.controller);

        EXPECT_EQ(manager->GetCurrentMidiConfigName(), c.expected) << c.controller;
        EXPECT_EQ(manager->GetCurrentMidiConfig(false).GetName(), c.expected) << c.controller;
        EXPECT_EQ(listener.events, std::vector<std::string>{"config"});
        EXPECT_EQ(log.Matching("Unknown midi controller name required " + c.controller).size(),
                  c.logged ? 1u : 0u);
        manager->listeners.erase(&listener);
    }
    EXPECT_TRUE(MidiConfigManager::IsGenericControllerName("Generic MIDI Controller"));
    EXPECT_FALSE(MidiConfigManager::IsGenericControllerName("Generic"));
    EXPECT_EQ(MidiConfigManager::GetMidiControllerFamily("Hestrand"), 15);
}

TEST(MidiConfigLists, EditableMergeTouchesOnlyEditableEntries)
{
    std::vector<MidiAssignmentConfig> list(1);
    MidiAssignmentConfig& stored = list[0];
    stored.SetName("Dorvel");
    stored.SetFactory(true);
    stored.SetCCAssignment(1, 0, 10, {});
    stored.SetCCAssignment(2, 0, 20, {});
    stored.SetCCAssignment(3, 0, 30, {});
    stored.GetCCAssignments()[1].editable = true;
    stored.GetCCAssignments()[3].editable = true;
    stored.GetCCAssignments()[3].takeover = kTakeoverKnob;

    MidiAssignmentConfig edited;
    edited.SetCCAssignment(1, 0, 11, {});
    edited.SetCCAssignment(2, 0, 21, {});
    edited.SetAssignmentRange(1, 0, 0.5f, 1.0f);
    edited.SetModified(true);

    EXPECT_EQ(MidiConfigManager::UpdateEditableAssignmentsInList({"Dorvel", false}, edited, list), -1);
    EXPECT_TRUE(edited.IsModified());
    EXPECT_EQ(MidiConfigManager::UpdateEditableAssignmentsInList({"Dorvel", true}, edited, list), 0);
    EXPECT_FALSE(edited.IsModified());

    const auto& entries = stored.GetCCAssignments();
    EXPECT_EQ(entries.at(1).paramId, 11);
    EXPECT_EQ(entries.at(1).min, 64);
    EXPECT_EQ(entries.at(1).isRelative, 1);
    EXPECT_EQ(entries.at(2).paramId, 20);
    EXPECT_EQ(entries.at(3).paramId, -1);
    EXPECT_EQ(entries.at(3).max, 127);
    EXPECT_EQ(entries.at(3).isRelative, 0);
    EXPECT_EQ(entries.at(3).takeover, kTakeoverKnob);
}

TEST(MidiConfigLists, FlagSettersAndNotificationsReachTheRightConfig)
{
    const auto manager = std::make_unique<MidiConfigManager>();
    RecordingListener listener;
    manager->listeners.insert(&listener);
    manager->SetMIDICCAssigned(5, 74, 2, false, false);
    manager->SetMIDICCAssigned(6, 74, 3, false, false);
    listener.events.clear();

    EXPECT_FALSE(manager->SetAssignmentEditable(true, 75, 2, false));
    EXPECT_TRUE(manager->SetAssignmentEditable(true, 74, 2, false));
    manager->SetAssignmentNonExclusive(true, 74, 2, false);
    manager->SetAssignmentRange(74, 2, false, 0.0f, 0.5f);
    manager->SetAssignmentIsRelative(true, 75, 2, false);
    manager->SetTakeoverForController(kTakeoverKnob, 74);
    manager->NotifyMidiConfigChanged();

    const MidiAssignmentConfig& config = manager->GetCurrentMidiConfig(false);
    const MidiCCAssignment* entry = config.FindCCAssignment(74, 2);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->editable);
    EXPECT_TRUE(entry->nonExclusive);
    EXPECT_EQ(entry->max, 64);
    EXPECT_EQ(entry->takeover, kTakeoverKnob);
    EXPECT_EQ(config.FindCCAssignment(74, 3)->takeover, kTakeoverKnob);
    EXPECT_FALSE(config.FindCCAssignment(74, 3)->editable);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"range", "relative", "config"}));
    manager->listeners.erase(&listener);
}

TEST(MidiConfigLists, ControllerIndexRefusesNegativeNumbersAndGlobalTakeoverStaysInRange)
{
    testing::LogCapture log({"internal"});
    EXPECT_THROW(MidiConfigManager::GetControllerIndex(-1, 5), std::logic_error);
    EXPECT_THROW(MidiConfigManager::GetControllerIndex(3, -1), std::logic_error);
    EXPECT_EQ(MidiConfigManager::GetControllerIndex(129, 15), 2079);

    const auto manager = std::make_unique<MidiConfigManager>();
    manager->SetGlobalTakeover(kTakeoverGlobal);
    EXPECT_EQ(manager->GetGlobalTakeover(), kTakeoverNone);
    manager->SetGlobalTakeover(kTakeoverScale);
    EXPECT_EQ(manager->GetGlobalTakeover(), kTakeoverScale);
}

} // namespace lists_test
} // namespace
} // namespace Brenvik::JuceBrenvikLib
