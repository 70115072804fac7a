/*
 * Tests the registry through a listener that records what it hears and can run a callback in the
 * middle of a notification. The cases cover registration and delivery, the two banks, removal and
 * destruction during a call, clearing, and slots without a group. Many also capture the "internal"
 * log, because a failed removal shows up only there: an empty capture means that every removal
 * found its registration or met a closed registry.
 */
#include "wrapperlib/src/model/Params/ParamListenerRegistry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "wrapperlib/src/model/Params/ParamIds.h"

namespace Brenvik::WrapperLib
{
namespace
{

using Bank = ParamListenerRegistry::Bank;

// One received call, with the value already unpacked to a float so that tests can compare it
// directly.
struct Heard
{
    uint32_t id;
    float value;
    ParamSource origin;
};

class RecordingListener : public IParamListener
{
public:
    void OnParamChanged(uint32_t id, const ParamValue& value, ParamSource origin) override
    {
        // Recorded before the callback runs, so a call counts even if the callback then removes
        // this listener.
        heard.push_back({id, value.GetFloat(), origin});
        if (onChange)
            onChange();
    }

    std::vector<Heard> heard;
    std::function<void()> onChange;
};

TEST(ParamListenerRegistryTest, ListenersOfAnIdentifierHearEachChangeOnceWithItsOrigin)
{
    ParamListenerRegistry registry;
    RecordingListener first;
    RecordingListener second;
    RecordingListener other;
    EXPECT_TRUE(registry.AddListener(7, &first));
    EXPECT_FALSE(registry.AddListener(7, &first)); // once per identifier
    EXPECT_TRUE(registry.AddListener(7, &second));
    // Same slot and table position as 7, but bit 31 makes it a different key, so the change to 7
    // below must not reach this listener.
    EXPECT_TRUE(registry.AddListener(kInternalParamFlag | 7, &other));
    EXPECT_EQ(first.FindListenerRegistry(7), &registry);
    EXPECT_EQ(first.FindListenerRegistry(8), nullptr);

    // 0.25 has an exact float representation, which lets the value be compared with EXPECT_EQ.
    registry.NotifyListeners(7, ParamValue(0.25f), ParamSource::kMidiLearned);
    ASSERT_EQ(first.heard.size(), 1u);
    EXPECT_EQ(first.heard[0].id, 7u);
    EXPECT_EQ(first.heard[0].value, 0.25f);
    EXPECT_EQ(first.heard[0].origin, ParamSource::kMidiLearned);
    EXPECT_EQ(second.heard.size(), 1u);
    EXPECT_TRUE(other.heard.empty());

    registry.NotifyListeners(8, ParamValue(0.5f), ParamSource::kMidiLearned); // nobody listens
    EXPECT_EQ(first.heard.size(), 1u);
}

TEST(ParamListenerRegistryTest, SecondaryBankWaitsForTheMerge)
{
    ParamListenerRegistry registry;
    RecordingListener pending;
    // 1000004 / 1000000 = 1, so merging slot 0 must leave this registration waiting and merging
    // slot 1 must release it.
    const uint32_t id = 1000004; // slot 1
    registry.AddListener(id, &pending, Bank::kSecondary);
    registry.NotifyListeners(id, ParamValue(1.0f), ParamSource::kHost);
    EXPECT_TRUE(pending.heard.empty());

    registry.MergePendingListeners(0); // another slot
    registry.NotifyListeners(id, ParamValue(1.0f), ParamSource::kHost);
    EXPECT_TRUE(pending.heard.empty());

    registry.MergePendingListeners(1);
    EXPECT_FALSE(registry.HasListener(id, &pending, Bank::kSecondary));
    registry.NotifyListeners(id, ParamValue(1.0f), ParamSource::kHost);
    EXPECT_EQ(pending.heard.size(), 1u);
}

TEST(ParamListenerRegistryTest, RemovalFromEitherBankAndUnknownRemovals)
{
    ParamListenerRegistry registry;
    RecordingListener primary;
    RecordingListener secondary;
    registry.AddListener(3, &primary);
    registry.AddListener(3, &secondary, Bank::kSecondary);
    Brenvik::testing::LogCapture capture({"internal"});

    // The same call serves both banks: the caller does not say where the listener was registered.
    registry.RemoveListener(3, &primary);
    registry.RemoveListener(3, &secondary);
    EXPECT_FALSE(registry.HasListener(3, &primary));
    EXPECT_FALSE(registry.HasListener(3, &secondary, Bank::kSecondary));
    EXPECT_EQ(primary.FindListenerRegistry(3), nullptr);
    EXPECT_TRUE(capture.Lines().empty());

    // This registration is already gone, so the call must log one warning and change nothing else.
    registry.RemoveListener(3, &primary);
    ASSERT_EQ(capture.Lines().size(), 1u);
    // The logged text continues with a source line number, so the parts before and after it are
    // matched separately.
    EXPECT_NE(capture.Lines()[0].find("Param 3:could not find listener to remove BaseParameter:"),
              std::string::npos)
        << capture.Lines()[0];
    EXPECT_NE(capture.Lines()[0].find(" [RemoveListener] "), std::string::npos);
    EXPECT_NE(capture.Lines()[0].find("warning"), std::string::npos);
}

TEST(ParamListenerRegistryTest, AListenerLeavingDuringANotificationDoesNotStopTheOthers)
{
    ParamListenerRegistry registry;
    RecordingListener before;
    RecordingListener leaving;
    RecordingListener after;
    for (RecordingListener* listener : {&before, &leaving, &after})
        registry.AddListener(1, listener);
    // Removes the listener from the very set whose members are being notified. The second round
    // then shows that the removal lasted, with counts of 2, 1 and 2.
    leaving.onChange = [&] { registry.RemoveListener(1, &leaving); };

    registry.NotifyListeners(1, ParamValue(0.5f), ParamSource::kController);
    EXPECT_EQ(before.heard.size(), 1u);
    EXPECT_EQ(leaving.heard.size(), 1u);
    EXPECT_EQ(after.heard.size(), 1u);

    registry.NotifyListeners(1, ParamValue(0.5f), ParamSource::kController);
    EXPECT_EQ(before.heard.size(), 2u);
    EXPECT_EQ(leaving.heard.size(), 1u);
    EXPECT_EQ(after.heard.size(), 2u);
}

TEST(ParamListenerRegistryTest, AListenerDestroyedDuringANotificationIsNotCalled)
{
    // The set is hashed by pointer, so the calling order is not known in advance. Both listeners
    // are therefore armed to destroy the other, and the test accepts either survivor.
    ParamListenerRegistry registry;
    auto first = std::make_unique<RecordingListener>();
    auto second = std::make_unique<RecordingListener>();
    registry.AddListener(1, first.get());
    registry.AddListener(1, second.get());
    // Whichever is called first destroys the other.
    first->onChange = [&] { second.reset(); };
    second->onChange = [&] { first.reset(); };

    // The destroyed listener's pointer is still in the snapshot; the HasListener check, which
    // compares the pointer without following it, is what keeps it from being called.
    registry.NotifyListeners(1, ParamValue(0.5f), ParamSource::kController);
    // Exactly one of the two must be gone. With neither destroyed, or both, the two sides would be
    // equal.
    ASSERT_TRUE((first == nullptr) != (second == nullptr));
    RecordingListener& survivor = first != nullptr ? *first : *second;
    EXPECT_EQ(survivor.heard.size(), 1u);
}

TEST(ParamListenerRegistryTest, DestroyedListenersLeaveEveryRegistry)
{
    ParamListenerRegistry first;
    ParamListenerRegistry second;
    // Declared outside the inner block so that it still captures what the listener's destructor
    // logs.
    Brenvik::testing::LogCapture capture({"internal"});
    {
        RecordingListener listener;
        first.AddListener(1, &listener);
        // Slot 2, so the destructor has to leave two different groups of the same registry.
        first.AddListener(2000001, &listener);
        second.AddListener(1, &listener, Bank::kSecondary);
    }
    EXPECT_TRUE(capture.Lines().empty());
    // A registration left behind would make these calls go through a pointer to the destroyed
    // listener.
    for (uint32_t id : {1u, 2000001u})
        first.NotifyListeners(id, ParamValue(0.0f), ParamSource::kHost);
    second.MergePendingListeners(0);
    second.NotifyListeners(1, ParamValue(0.0f), ParamSource::kHost);
}

TEST(ParamListenerRegistryTest, ClearingOneGroupKeepsTheListenersOtherRegistrations)
{
    ParamListenerRegistry registry;
    Brenvik::testing::LogCapture capture({"internal"});
    {
        RecordingListener listener;
        registry.AddListener(5, &listener);       // slot 0
        registry.AddListener(1000005, &listener); // slot 1
        // Only identifier 1000005 may be forgotten. If the listener lost its entry for 5 as well,
        // its destructor would not leave slot 0, and the last notification would reach a destroyed
        // object.
        registry.ClearGroup(1, Bank::kPrimary);
        EXPECT_FALSE(registry.HasListener(1000005, &listener));
        EXPECT_EQ(listener.FindListenerRegistry(1000005), nullptr);
        EXPECT_EQ(listener.FindListenerRegistry(5), &registry);
        registry.NotifyListeners(1000005, ParamValue(1.0f), ParamSource::kHost);
        EXPECT_TRUE(listener.heard.empty());
    }
    // The destroyed listener left slot 0 too: nothing dangles.
    EXPECT_FALSE(registry.HasListener(5, nullptr));
    registry.NotifyListeners(5, ParamValue(1.0f), ParamSource::kHost);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(ParamListenerRegistryTest, ClearClosesTheRegistry)
{
    Brenvik::testing::LogCapture capture({"internal"});
    // Declared before the registry's block, so the registry is destroyed first and has to detach
    // this listener itself.
    RecordingListener outlivesRegistry;
    {
        ParamListenerRegistry registry;
        RecordingListener listener;
        registry.AddListener(1, &listener);
        // Clear has to empty the secondary bank too, here in slot 1.
        registry.AddListener(1000001, &outlivesRegistry, Bank::kSecondary);
        registry.Clear();
        EXPECT_TRUE(registry.IsClosed());
        EXPECT_EQ(listener.FindListenerRegistry(1), nullptr);
        registry.NotifyListeners(1, ParamValue(1.0f), ParamSource::kHost);
        EXPECT_TRUE(listener.heard.empty());
        registry.RemoveListener(1, &listener); // closed: silent
        // Clear does not stop new registrations: this one enters slot 0 and gives the registry's
        // destructor something to detach.
        registry.AddListener(2, &outlivesRegistry);
    }
    // The registry's destruction detached what registered after Clear.
    EXPECT_EQ(outlivesRegistry.FindListenerRegistry(2), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST(ParamListenerRegistryTest, IdentifiersBeyondTheThirdSlotHaveNoGroup)
{
    ParamListenerRegistry registry;
    RecordingListener listener;
    Brenvik::testing::LogCapture capture({"internal"});
    // 3000000 / 1000000 = 3, one past the last slot, 2. The refusal comes before the listener
    // notes the registry, so its own map stays empty.
    EXPECT_FALSE(registry.AddListener(3000000, &listener));
    EXPECT_EQ(listener.FindListenerRegistry(3000000), nullptr);
    EXPECT_EQ(capture.Matching("Param 3000000: no listener group for this identifier").size(), 1u);
    // Notifying, clearing and merging check the same bound and return without touching a group.
    registry.NotifyListeners(3000000, ParamValue(1.0f), ParamSource::kHost);
    registry.ClearGroup(3, Bank::kPrimary);
    registry.MergePendingListeners(3);
    EXPECT_TRUE(listener.heard.empty());
}

} // namespace
} // namespace Brenvik::WrapperLib
