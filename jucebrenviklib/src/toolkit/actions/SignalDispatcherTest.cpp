/*
 * Drives SignalDispatcher through the slots it offers by name and checks what reaches its targets.
 * DispatcherFixture holds the build context: Create turns an XML element into a dispatcher
 * connected to the recording actions, and Call fetches a slot's std::function by name and runs it.
 * The recorded calls are compared as whole vectors, so an extra or misordered call fails just as a
 * wrong value does. Faulty descriptions show up as exception text caught with ErrorOf, while bad
 * indexes at call time are read from the "gui" log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SignalConnectorTestNode.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/fixtures/ViewFixtures.h"
#include "jucebrenviklib/src/toolkit/actions/SignalDispatcher.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

using Calls = std::vector<std::string>;
using DeclarativeUI::testing::ErrorOf;
using DeclarativeUI::testing::Fragment;
using DeclarativeUI::testing::TestNode;

// A target action of the build: slots and signals named after their tags.
class TestAction : public DeclarativeUI::ISmartComponentListener, public TestNode
{
public:
    explicit TestAction(Calls& calls) : TestNode(calls) {}
};

// An action that sends but receives nothing.
class SenderAction : public DeclarativeUI::ISmartComponentListener, public Signals
{
};

// Two target actions A and B (and a sender S) of a real build context,
// whose slots are named after their tags and record every call.
struct DispatcherFixture
{
    // Members are initialised in the order of their declaration, not of this list. Add needs
    // shared.mActions and the call vectors, so these have to stay declared above a, b and sender.
    DispatcherFixture() : a(Add("A", aCalls)), b(Add("B", bCalls)), sender(Add("S", senderCalls))
    {
        // Has signals but no slots, so a test can name a target that exists and still cannot be
        // connected.
        shared.mActions.emplace("NoSlots", std::make_unique<SenderAction>());
    }

    std::unique_ptr<SignalDispatcher> Create(const std::string& xml)
    {
        // The parsed XML ends with this function while the dispatcher lives on, so Create has to
        // take what it needs from the node before it returns.
        const Fragment fragment(xml);
        return std::unique_ptr<SignalDispatcher>(
            SignalDispatcher::Create(fragment.Node("signal_dispatcher"), "D", shared));
    }

    // Calls the dispatcher's slot of signature Sig with args.
    template <typename Sig, typename... Args>
    static void Call(SignalDispatcher& d, const std::string& slot, Args... args)
    {
        // ASSERT_TRUE leaves only this function: with an unknown slot the cast below is skipped,
        // the failure is recorded and the calling test goes on.
        SignalInfo info;
        ASSERT_TRUE(d.GetSlot(slot, info)) << slot;
        // any_cast does not convert. A slot stored as std::function<void(int, int)> throws
        // bad_any_cast when asked for as void(int), so callers spell out the exact signature in
        // Sig and let only Args be deduced.
        boost::any_cast<std::function<Sig>>(info.object)(args...);
    }

    // The actions record into these vectors by reference. Declared before shared, which owns the
    // actions, they are destroyed after it.
    Calls aCalls;
    Calls bCalls;
    Calls senderCalls;
    DeclarativeUI::SShared shared;
    TestNode& a;
    TestNode& b;
    TestNode& sender;

private:
    TestNode& Add(const std::string& name, Calls& calls)
    {
        // The reference is taken before the move because action is null afterwards. Moving the
        // pointer leaves the object where it is, so the reference holds for as long as the entry
        // stays in shared.mActions.
        auto action = std::make_unique<TestAction>(calls);
        TestNode& node = *action;
        shared.mActions.emplace(name, std::move(action));
        return node;
    }
};

TEST(SignalDispatcherTest, TransfertRoutesByIndexCountingEmptyTargets)
{
    Brenvik::testing::LogCapture log({"gui"});
    DispatcherFixture f;
    auto d = f.Create(R"(<signal_dispatcher slot_transfered="TransfertIntToChildren">
        <target title="A" slot="e_void_int"/><target/><target title="B" slot="e_void_int"/></signal_dispatcher>)");

    // Signals exist only for the two targets with a title and are numbered without a gap, although
    // B sits at routing index 2.
    EXPECT_EQ(d->mSignals.count("__1"), 1u);
    EXPECT_EQ(d->mSignals.count("__2"), 1u);
    EXPECT_EQ(d->mSignals.count("__3"), 0u);

    // The value is 5 + index, so each recorded number tells which call it came from: index 0
    // brings 5 to A, index 1 falls on the empty target and vanishes, index 2 brings 7 to B.
    for (int index : {0, 1, 2, 3, -1})
        DispatcherFixture::Call<void(int, int)>(*d, "TransfertIntToChildren", 5 + index, index);
    EXPECT_EQ(f.aCalls, (Calls{"e_void_int(5)"}));
    EXPECT_EQ(f.bCalls, (Calls{"e_void_int(7)"}));
    // Only 3 and -1 are logged. An empty target is a valid index without a receiver, not an error.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("The SignalDispatcher D doesnt have children index 3"), std::string::npos);
    EXPECT_NE(log.Lines()[1].find("The SignalDispatcher D doesnt have children index -1"), std::string::npos);
}

TEST(SignalDispatcherTest, TheWholeSlotTextConnectsTheSender)
{
    DispatcherFixture f;
    // The mode is the text before '('; the bound index comes from the adapter.
    auto d = f.Create(
        R"x(<signal_dispatcher slot_transfered="TransfertVoidToChildren(1)" signal="e_void_void" src="S">
        <target title="A" slot="e_void_void"/><target title="B" slot="e_void_void"/></signal_dispatcher>)x");
    EXPECT_EQ(d->GetMode(), "TransfertVoidToChildren");
    // The src and signal attributes made S a source of the dispatcher's slot, so firing S is
    // enough. Indexes count from 0, so the bound 1 means B and A stays silent.
    f.sender.Signal<e_void_void>()();
    EXPECT_TRUE(f.aCalls.empty());
    EXPECT_EQ(f.bCalls, (Calls{"e_void_void()"}));
}

TEST(SignalDispatcherTest, LogicGatesEmitOnChangeOrAlways)
{
    // One call on a gate input. An empty expected list means that the step must not emit.
    struct Step
    {
        const char* slot;
        int value;
        Calls expected;
    };
    struct Case
    {
        const char* mode;
        const char* always;
        std::vector<Step> steps;
    };
    // Inputs keep their value between steps, so an expectation depends on the steps above it. In
    // the first case the first evaluation emits 0 as there is no earlier result to compare with,
    // and the second 0 changes nothing. Then Or_1 with 5 gives 1, and OrNot_1 with 5 puts the
    // opposite into the same input, which brings the result back to 0. The And case shows that a
    // negative value counts as false: -3 on And_1 turns 1 into 0.
    const Case cases[] = {
        {"Or",
         "0",
         {{"Or_0", 0, {"e_void_int(0)"}},
          {"Or_1", 0, {}},
          {"Or_1", 5, {"e_void_int(1)"}},
          {"OrNot_1", 5, {"e_void_int(0)"}}}},
        {"Or", "1", {{"Or_0", 0, {"e_void_int(0)"}}, {"Or_1", 0, {"e_void_int(0)"}}}},
        {"And",
         "0",
         {{"And_0", 1, {"e_void_int(0)"}},
          {"And_1", 1, {"e_void_int(1)"}},
          {"And_1", 1, {}},
          {"And_1", -3, {"e_void_int(0)"}},
          {"AndNot_1", 0, {"e_void_int(1)"}}}},
        {"And",
         "true",
         {{"And_0", 1, {"e_void_int(0)"}}, {"And_1", 1, {"e_void_int(1)"}}, {"And_1", 1, {"e_void_int(1)"}}}},
        {"OrVoid",
         "0",
         {{"Or_0", 1, {"e_void_void()"}}, {"Or_0", 0, {}}, {"Or_0", 1, {"e_void_void()"}}, {"Or_1", 1, {}}}},
        {"OrVoid",
         "1",
         {{"Or_0", 1, {"e_void_void()"}}, {"Or_1", 1, {"e_void_void()"}}, {"Or_0", 0, {"e_void_void()"}}}},
        // AndVoid names its slots "And", like And.
        {"AndVoid", "0", {{"And_0", 0, {}}, {"And_1", 1, {}}, {"AndNot_0", 0, {"e_void_void()"}}}},
    };
    for (const Case& c : cases)
    {
        DispatcherFixture f;
        // A Void mode has no result to pass on, so it signals only when the gate is true. With
        // OrVoid and "0" that means on turning true: 1 signals, 0 is silent, 1 signals again, and
        // a second true input adds nothing. With "1" each evaluation that ends true signals, even
        // Or_0 with 0, because Or_1 still holds 1.
        const bool isVoid = std::string(c.mode).ends_with("Void");
        // The count "1+1" is evaluated as an expression and gives two inputs, numbered 0 and 1.
        auto d = f.Create(std::string(R"(<signal_dispatcher slot_transfered=")") + c.mode +
                          R"(" nb-generated-slots="1+1" always-evaluate-and-signal=")" + c.always +
                          R"("><target title="A" slot=")" + (isVoid ? "e_void_void" : "e_void_int") +
                          R"("/></signal_dispatcher>)");
        for (const Step& step : c.steps)
        {
            // Emptied before each step so that the comparison sees this step's calls alone.
            f.aCalls.clear();
            DispatcherFixture::Call<void(int)>(*d, step.slot, step.value);
            EXPECT_EQ(f.aCalls, step.expected)
                << c.mode << " always=" << c.always << " " << step.slot << "(" << step.value << ")";
        }
    }
}

TEST(SignalDispatcherTest, ReindexMapsThroughTheArgumentTable)
{
    Brenvik::testing::LogCapture log({"gui"});
    DispatcherFixture f;
    auto voidMode = f.Create(R"(<signal_dispatcher slot_transfered="ReindexVoid" arguments="2,_,0">
        <target title="A" slot="e_void_int"/></signal_dispatcher>)");
    // The table is read by position: index 0 gives 2, index 1 meets "_" and sends nothing, index 2
    // gives 0, and index 3 lies past the three entries and is logged.
    for (int index : {0, 1, 2, 3})
        DispatcherFixture::Call<void(int)>(*voidMode, "ReindexVoid", index);
    EXPECT_EQ(f.aCalls, (Calls{"e_void_int(2)", "e_void_int(0)"}));

    auto int1 = f.Create(R"(<signal_dispatcher slot_transfered="ReindexInt1" arguments="3,_,12">
        <target title="B" slot="e_void_int_int"/></signal_dispatcher>)");
    auto int2 = f.Create(R"(<signal_dispatcher slot_transfered="ReindexInt2" arguments="3,_,12">
        <target title="B" slot="e_void_int_int"/></signal_dispatcher>)");
    // ReindexInt1 looks up its first argument and ReindexInt2 its second, the other one passing
    // through unchanged. Entry 2 is 12, so (2, 9) becomes (12, 9) and (9, 2) becomes (9, 12).
    DispatcherFixture::Call<void(int, int)>(*int1, "ReindexInt1", 2, 9);
    DispatcherFixture::Call<void(int, int)>(*int2, "ReindexInt2", 9, 2);
    // Entry 1 is "_", so this call is dropped without a log line.
    DispatcherFixture::Call<void(int, int)>(*int2, "ReindexInt2", 9, 1);
    // Past the end of the table. The index-first mode reports this under its own name,
    // Reindex_IdxFirst.
    DispatcherFixture::Call<void(int, int)>(*int1, "ReindexInt1", 3, 9);
    EXPECT_EQ(f.bCalls, (Calls{"e_void_int_int(12, 9)", "e_void_int_int(9, 12)"}));

    // A numeric entry without a target has nowhere to go.
    auto orphan = f.Create(R"(<signal_dispatcher slot_transfered="ReindexString" arguments="4"/>)");
    DispatcherFixture::Call<void(const std::string&, int)>(*orphan, "ReindexString", std::string("x"), 0);

    // One line for each index that found no way out, in call order. The two calls that met "_"
    // left none.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_NE(log.Lines()[0].find("Index 3 out of range for SignalDispatcher D in Reindex mode."),
              std::string::npos);
    EXPECT_NE(log.Lines()[1].find("Index 3 out of range for SignalDispatcher D in Reindex_IdxFirst mode."),
              std::string::npos);
    EXPECT_NE(log.Lines()[2].find("Index 0 out of range for SignalDispatcher D in Reindex mode."),
              std::string::npos);
}

TEST(SignalDispatcherTest, SignalAllStoresWhileDisabledAndReemits)
{
    DispatcherFixture f;
    auto d = f.Create(R"(<signal_dispatcher slot_transfered="SignalAllInt">
        <target title="A" slot="e_void_int"/><target title="B" slot="e_void_int"/></signal_dispatcher>)");
    // Nothing has been stored yet, so there is nothing to repeat.
    DispatcherFixture::Call<void()>(*d, "Reemit");
    DispatcherFixture::Call<void(int)>(*d, "Enable", 0);
    // While disabled the dispatcher stores the 7 without sending it, and the Reemit that follows
    // is held back as well.
    DispatcherFixture::Call<void(int)>(*d, "SignalAllInt", 7);
    DispatcherFixture::Call<void()>(*d, "Reemit");
    EXPECT_TRUE(f.aCalls.empty());
    // Enabling sends nothing by itself: the single 7 each target receives comes from the Reemit
    // after it.
    DispatcherFixture::Call<void(int)>(*d, "Enable", 1);
    DispatcherFixture::Call<void()>(*d, "Reemit");
    EXPECT_EQ(f.aCalls, (Calls{"e_void_int(7)"}));
    EXPECT_EQ(f.bCalls, (Calls{"e_void_int(7)"}));

    auto text = f.Create(R"(<signal_dispatcher slot_transfered="SignalAllStringInt">
        <target title="A" slot="e_void_string_int"/></signal_dispatcher>)");
    DispatcherFixture::Call<void()>(*text, "Reemit");
    DispatcherFixture::Call<void(const std::string&, int)>(*text, "SignalAllStringInt", std::string("x"), 3);
    DispatcherFixture::Call<void()>(*text, "Reemit");
    // The fixture is shared, so the 7 from the first dispatcher still leads the list. The two 'x'
    // entries are the direct call and its repeat.
    EXPECT_EQ(f.aCalls, (Calls{"e_void_int(7)", "e_void_string_int('x', 3)", "e_void_string_int('x', 3)"}));
}

TEST(SignalDispatcherTest, GeneratedAndDropSlotsShapeTheCall)
{
    DispatcherFixture f;
    auto addIdx = f.Create(R"(<signal_dispatcher slot_transfered="Double_AddIdx" nb-generated-slots="3">
        <target title="A" slot="e_void_double_int"/></signal_dispatcher>)");
    // A count of 3 gives the suffixes _0 to _2, and the suffix becomes the last argument: slot _2
    // called with 0.5 sends (0.5, 2).
    DispatcherFixture::Call<void(double)>(*addIdx, "Double_AddIdx_2", 0.5);
    // Both arguments are discarded, which lets a slot that takes none be the target.
    auto drop = f.Create(R"(<signal_dispatcher slot_transfered="DropStringInt">
        <target title="A" slot="e_void_void"/></signal_dispatcher>)");
    DispatcherFixture::Call<void(const std::string&, int)>(*drop, "DropStringInt", std::string("x"), 1);
    EXPECT_EQ(f.aCalls, (Calls{"e_void_double_int(0.5, 2)", "e_void_void()"}));

    // No generated slot at all with a count of 0; without a target a call
    // does nothing.
    auto none = f.Create(R"(<signal_dispatcher slot_transfered="Void_AddIdx"/>)");
    // The one slot counted here is not a generated one.
    EXPECT_EQ(none->mSlots.size(), 1u);
    auto orphan = f.Create(R"(<signal_dispatcher slot_transfered="Void_AddIdx" nb-generated-slots="1"/>)");
    DispatcherFixture::Call<void()>(*orphan, "Void_AddIdx_0");

    // Enable(0) silences generated slots too.
    DispatcherFixture::Call<void(int)>(*addIdx, "Enable", 0);
    DispatcherFixture::Call<void(double)>(*addIdx, "Double_AddIdx_0", 1.0);
    // Still the two calls from above, so the disabled slot added none.
    EXPECT_EQ(f.aCalls.size(), 2u);
}

TEST(SignalDispatcherTest, FaultyDescriptionsAreRefused)
{
    const std::string one = R"(<target title="A" slot="e_void_void"/>)";
    const std::string two = one + R"(<target title="B" slot="e_void_void"/>)";
    struct Case
    {
        std::string attributes;
        std::string children;
        std::string message;
    };
    // Messages are matched as substrings, so some entries give only the telling part. The argument
    // list is split at commas without trimming: "1, 2" holds the entry " 2" and "1,,2" an empty
    // one, both refused. 99999999999 does not fit a 32-bit integer. The count "0-1" is evaluated
    // to -1 before its range is checked.
    const Case cases[] = {
        {R"(slot_transfered="SignalAllVoid" arguments="1")", one,
         R"(SignalDispatcher D: "arguments" are useless for slot SignalAllVoid)"},
        {R"(slot_transfered="Void_AddIdx")", two,
         "The SignalDispatcher D cannot have more than one child for slot Void_AddIdx"},
        {R"(slot_transfered="DropInt")", two,
         "The SignalDispatcher D must have exactly one child for slot DropInt"},
        {R"(slot_transfered="DropInt" nb-generated-slots="1")", one,
         "SignalDispatcher D: slot DropInt doesn't use 'nb-generated-slots' attribute."},
        {R"(slot_transfered="AndVoid")", one,
         "SignalDispatcher D: slot AndVoid requires a 'nb-generated-slots' attribute"},
        // The kind's requirements come before any target is connected.
        {R"(slot_transfered="AndVoid")", R"(<target title="A" slot="nope"/>)",
         "SignalDispatcher D: slot AndVoid requires a 'nb-generated-slots' attribute"},
        {R"(slot_transfered="DropInt" nb-generated-slots="1")", R"(<target title="A" slot="nope"/>)",
         "SignalDispatcher D: slot DropInt doesn't use 'nb-generated-slots' attribute."},
        {R"(slot_transfered="Or" nb-generated-slots="2")", "",
         "The SignalDispatcher D must have at least one child for slot Or"},
        {R"(slot_transfered="ReindexVoid")", "",
         R"(SignalDispatcher D: must have an "arguments" attribute for slot ReindexVoid)"},
        {R"(slot_transfered="ReindexVoid" arguments="1, 2")", "",
         R"(SignalDispatcher D: bad argument " 2"  for ReindexVoid. Expected integer or "_".)"},
        {R"(slot_transfered="ReindexVoid" arguments="-1")", "", R"(bad argument "-1"  for)"},
        {R"(slot_transfered="ReindexVoid" arguments="1.5")", "", R"(bad argument "1.5"  for)"},
        {R"(slot_transfered="ReindexVoid" arguments="1,,2")", "", R"(bad argument ""  for)"},
        {R"(slot_transfered="ReindexVoid" arguments="99999999999")", "",
         R"(bad argument "99999999999"  for)"},
        {R"(slot_transfered="Nope")", "", "The SignalDispatcher D cannot handle slot Nope"},
        {R"(slot_transfered="Void_AddIdx" nb-generated-slots="0-1")", "",
         "'nb-generated-slots' out of range"},
        {R"(slot_transfered="SignalAllVoid")", "<comment/>", "[SIGNAL DISPATCHER] Unknown node comment"},
        {R"(slot_transfered="SignalAllVoid")", R"(<target slot="e_void_void"/>)",
         "SignalDispatcher : a child with no title can't have any attributes"},
        {R"(slot_transfered="SignalAllVoid")", R"(<target title="Z" slot="e_void_void"/>)",
         R"(The SignalDispatcher target component "Z" has not been found.)"},
        {R"(slot_transfered="SignalAllVoid")", R"(<target title="NoSlots" slot="e_void_void"/>)",
         R"(The SignalDispatcher target component "NoSlots" has no slots.)"},
        {R"(slot_transfered="SignalAllVoid")", R"(<target title="A"/>)",
         "Attribute (slot) required not defined"},
        {"", "", "Attribute (slot_transfered) required not defined"},
    };
    for (const Case& c : cases)
    {
        // A new context for each case, so that a build that failed halfway leaves nothing behind
        // for the next one.
        DispatcherFixture f;
        const std::string error = ErrorOf(
            [&]
            { f.Create("<signal_dispatcher " + c.attributes + ">" + c.children + "</signal_dispatcher>"); });
        EXPECT_NE(error.find(c.message), std::string::npos) << c.attributes << c.children << " -> " << error;
    }
}

TEST(SignalDispatcherTest, AnUnconnectableTargetIsLoggedAndTheOthersStillConnect)
{
    Brenvik::testing::LogCapture log({"gui"});
    DispatcherFixture f;
    // Put together by hand because Create throws on this fault and would leave no dispatcher to
    // look at.
    SignalDispatcher dispatcher("D", "SignalAllInt", 0, {});
    dispatcher.AddDispatchTarget(&f.a, "A", "nope");
    dispatcher.AddDispatchTarget(&f.b, "B", "e_void_int");
    // The exception comes only after both targets have been tried: B is connected although A,
    // before it, failed. A find result of 0 means that the message starts with this text.
    EXPECT_EQ(ErrorOf([&] { dispatcher.CheckAndRecordSlots(); })
                  .find("SignalDispatcher D: failed to connect to children slots."),
              0u);
    EXPECT_EQ(dispatcher.GetTargets()[0].signal, nullptr);
    EXPECT_EQ(dispatcher.mSignals.count("__1"), 0u);
    ASSERT_NE(dispatcher.GetTargets()[1].signal, nullptr);
    // The exception only sums up; which slot of which component failed stands in the log. The
    // lines are searched as a whole, so their number and order do not matter here.
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged = logged ||
                 line.find("SignalDispatcher D: Can't connect SignalAllInt to slot nope of component A") !=
                     std::string::npos;
    EXPECT_TRUE(logged);
    // The same fault in an XML description: the exception leaves Create, so the caller gets no
    // half-connected dispatcher.
    const std::string error = ErrorOf(
        [&]
        {
            f.Create(R"(<signal_dispatcher slot_transfered="SignalAllInt">
            <target title="A" slot="nope"/><target title="B" slot="e_void_int"/></signal_dispatcher>)");
        });
    EXPECT_EQ(error.find("SignalDispatcher D: failed to connect"), 0u) << error;
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib
