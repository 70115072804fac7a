/*
 * Exercises the signal and slot tables directly, without a connector: registration, creation on
 * demand, failed lookups, and what happens to connections when either end is destroyed. Widget
 * supplies the hooks that the lookups call and counts those calls, while captured log lines show
 * which failure branch ran. Connections are made by hand on the boost signals, so the tests can
 * tell a record in a table from the connection it refers to.
 */
#include <gtest/gtest.h>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/actions/Signals.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using IntSignal = boost::signals2::signal<void(int)>;

// An object with one built-in signal and one built-in slot, made on the
// first request by name; counts the hook calls.
class Widget : public Signals, public Slots
{
public:
    int signalHookCalls = 0;
    int slotHookCalls = 0;
    int clicks = 0;
    IntSignal valueChanged;
    // A hook that claims to create a name without registering it.
    bool lyingHook = false;

protected:
    bool RegisterSignalImpl(const std::string& name) override
    {
        ++signalHookCalls;
        // Returning true without registering drives the lookup into its second, error-level
        // failure branch.
        if (lyingHook)
            return true;
        if (name != "valueChanged")
            return false;
        // The table receives the address of a member, so the signal is owned by the widget and not
        // by its table.
        RegisterSignal<void(int)>(name, e_void_int, &valueChanged);
        return true;
    }
    bool RegisterSlotImpl(const std::string& name) override
    {
        ++slotHookCalls;
        if (lyingHook)
            return true;
        if (name != "click")
            return false;
        // Capturing this is sound here because the function sits in the table of the same object;
        // a copy handed out by GetSlot still refers to the widget.
        RegisterSlot<void()>(name, e_void_void, std::function<void()>([this] { ++clicks; }));
        return true;
    }
};

TEST(SignalsTest, DuplicateRegistrationKeepsTheFirstAndWarns)
{
    Brenvik::testing::LogCapture log({"internal"});
    Signals signals;
    IntSignal first;
    IntSignal second;
    signals.RegisterSignal<void(int)>("changed", e_void_int, &first);
    // The second call must return without touching the entry, or the pointer compared below would
    // be that of second.
    signals.RegisterSignal<void(int)>("changed", e_void_int, &second);

    SignalInfo info;
    ASSERT_TRUE(signals.GetSignal("changed", info));
    EXPECT_EQ(boost::any_cast<IntSignal*>(info.object), &first);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("[RegisterSignal] signal is registered for the second time : changed"),
              std::string::npos);
    std::string line = log.Lines()[0];
    // Trailing newlines go first, so that the check on the end of the line looks at the text
    // itself.
    while (!line.empty() && line.back() == '\n')
        line.pop_back();
    // The name has 7 characters; comparing the last 7 shows that nothing follows it in the
    // message.
    EXPECT_EQ(line.substr(line.size() - 7), "changed");

    log.Clear();
    Slots slots;
    int calls = 0;
    // The increments differ so that the sum names the function that ran: 1 for the first, 100 for
    // the second.
    slots.RegisterSlot<void()>("run", e_void_void, std::function<void()>([&] { calls += 1; }));
    slots.RegisterSlot<void()>("run", e_void_void, std::function<void()>([&] { calls += 100; }));
    ASSERT_TRUE(slots.GetSlot("run", info));
    boost::any_cast<std::function<void()>>(info.object)();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.Matching("[RegisterSlot] slot is registered for the second time : run").size(), 1u);
}

TEST(SignalsTest, NamesAreCaseSensitiveAndTablesSeparate)
{
    Widget widget;
    IntSignal lower;
    IntSignal upper;
    // Three entries that differ in case or in table alone: two signals and one slot. The same name
    // "select" has to give e_void_int from one table and e_void_string from the other.
    widget.RegisterSignal<void(int)>("select", e_void_int, &lower);
    widget.RegisterSignal<void(int)>("Select", e_void_int, &upper);
    widget.RegisterSlot<void(const std::string&)>(
        "select", e_void_string, std::function<void(const std::string&)>([](const std::string&) {}));

    EXPECT_EQ(widget.mSignals.size(), 2u);
    EXPECT_EQ(widget.mSlots.size(), 1u);
    SignalInfo info;
    ASSERT_TRUE(widget.GetSignal("Select", info));
    EXPECT_EQ(boost::any_cast<IntSignal*>(info.object), &upper);
    EXPECT_EQ(info.name, "Select");
    EXPECT_EQ(widget.GetSignalType("select"), e_void_int);
    EXPECT_EQ(widget.GetSlotType("select"), e_void_string);
}

TEST(SignalsTest, BuiltInsAreCreatedOnceOnFirstLookup)
{
    Widget widget;
    SignalInfo info;
    ASSERT_TRUE(widget.GetSlot("click", info));
    EXPECT_EQ(widget.slotHookCalls, 1);
    EXPECT_EQ(info.type, e_void_void);
    // The function taken from the record is a copy, yet it counts on the widget itself through the
    // captured pointer.
    boost::any_cast<std::function<void()>>(info.object)();
    EXPECT_EQ(widget.clicks, 1);
    // The second lookup finds the entry that the first one made, so the hook count stays at 1.
    ASSERT_TRUE(widget.GetSlot("click", info));
    EXPECT_EQ(widget.slotHookCalls, 1);

    ASSERT_TRUE(widget.GetSignal("valueChanged", info));
    ASSERT_TRUE(widget.GetSignal("valueChanged", info));
    EXPECT_EQ(widget.signalHookCalls, 1);
    // The stored pointer leads to the member itself, so a connection made through the record is
    // one on widget.valueChanged.
    EXPECT_EQ(boost::any_cast<IntSignal*>(info.object), &widget.valueChanged);
}

TEST(SignalsTest, MissingNamesFailOrThrow)
{
    struct Case
    {
        bool lyingHook;
        bool slot;
        const char* message;
        LogLevel level;
    };
    // Two hook behaviours times two tables. An honest hook refuses the name and gives a warning; a
    // lying one claims success and gives the error after the second search.
    const Case cases[] = {
        {false, false, "[GetSignal] this signal has not been created: nothing", kLogWarning},
        {false, true, "[GetSlot] this slot has not been created: nothing", kLogWarning},
        {true, false, "[GetSignal] SHOULD NEVER HAPPEN - this signal is not registered: nothing", kLogError},
        {true, true, "[GetSlot] SHOULD NEVER HAPPEN - this slot is not registered: nothing", kLogError},
    };
    for (const Case& c : cases)
    {
        // Only lines at the expected level or above are kept.
        Brenvik::testing::LogCapture log({"internal"}, c.level);
        Widget widget;
        widget.lyingHook = c.lyingHook;
        SignalInfo info;
        // A marker value: it survives if the lookup writes nothing to the record on failure.
        info.name = "untouched";
        EXPECT_FALSE(c.slot ? widget.GetSlot("nothing", info) : widget.GetSignal("nothing", info))
            << c.message;
        EXPECT_EQ(info.name, "untouched");
        EXPECT_EQ(log.Matching(c.message).size(), 1u) << c.message;
        // One call per failed lookup: the hook is not asked again after the second search misses.
        EXPECT_EQ(c.slot ? widget.slotHookCalls : widget.signalHookCalls, 1);
    }

    Widget widget;
    try
    {
        widget.GetSignalType("nothing");
        FAIL() << "no exception";
    }
    catch (const CException& error)
    {
        // The text is searched for and not compared whole, so the exception may carry more around
        // it.
        EXPECT_NE(std::string(error.what()).find("this signal is not registered: nothing"),
                  std::string::npos);
    }
    EXPECT_THROW(widget.GetSlotType("nothing"), CException);
}

TEST(SignalsTest, DestroyingASourceLeavesOthersAndCallsNothing)
{
    // The signal is declared outside the inner block because the table holds just a pointer to it,
    // and because it has to outlive source for the final call.
    Widget target;
    IntSignal signal;
    int received = 0;
    auto other = std::make_unique<Signals>();
    {
        Signals source;
        source.RegisterSignal<void(int)>("out", e_void_int, &signal);
        const boost::signals2::connection connection = signal.connect([&](int v) { received += v; });
        // Two tables hold handles to one connection, under keys that differ in their source.
        // Destroying source drops its handle; the copy in other is then used to ask whether the
        // connection still stands.
        source.mConnections[{&source, "out", &target, "in"}] = connection;
        other->mConnections[{other.get(), "out", &target, "in"}] = connection;
    }
    // The record went with its owner; the connection itself stays.
    EXPECT_EQ(received, 0);
    EXPECT_EQ(other->mConnections.size(), 1u);
    EXPECT_TRUE(other->mConnections.begin()->second.connected());
    // Sending 3 after source has gone proves that the function is still attached: received goes
    // from 0 to 3.
    signal(3);
    EXPECT_EQ(received, 3);
}

TEST(SignalsTest, ConnectionsTrackingATargetEndWithIt)
{
    IntSignal signal;
    int received = 0;
    auto target = std::make_unique<Widget>();
    target->RegisterSlot<void(int)>("add", e_void_int,
                                    std::function<void(int)>([&](int v) { received += v; }));
    SignalInfo info;
    ASSERT_TRUE(target->GetSlot("add", info));
    // This copy of the function outlives the target on purpose. What ends the calls later is the
    // tracked lifetime, not the loss of the function.
    const auto slot = boost::any_cast<std::function<void(int)>>(info.object);
    // track_foreign takes the std::weak_ptr of the target; boost locks it for the duration of a
    // call and drops the connection once it has expired.
    const boost::signals2::connection connection =
        signal.connect(IntSignal::slot_type(slot).track_foreign(target->GetLifetime()));
    signal(2);
    EXPECT_EQ(received, 2);

    // Destroying the widget releases the one strong reference to its lifetime, so the next call of
    // the signal skips the slot and received stays at 2 instead of reaching 7.
    target.reset();
    signal(5);
    EXPECT_EQ(received, 2);
    EXPECT_FALSE(connection.connected());
}

TEST(SignalsTest, ConnectionKeysOrderFieldByField)
{
    Signals a;
    Slots t;
    // The first two keys differ in the slot name alone, and "slot" sorts before "slot2" as its
    // prefix. In the third, "sih" follows "sig", which decides before the slot names are looked
    // at, although "a" would sort before "slot2".
    const ConnectionKey shortName{&a, "sig", &t, "slot"};
    const ConnectionKey longName{&a, "sig", &t, "slot2"};
    const ConnectionKey otherSignal{&a, "sih", &t, "a"};
    EXPECT_LT(shortName, longName);
    EXPECT_LT(longName, otherSignal);
    // A key must not be less than itself, or the map could not recognise an equal key.
    EXPECT_FALSE(shortName < shortName);
    // Position 12 lies late in the list, so a name inserted or lost before it would shift this one
    // and fail here.
    EXPECT_EQ(SignalTypeNames[e_void_string_double], "e_void_string_double");
    EXPECT_EQ(SignalTypeNames.size(), 14u);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
