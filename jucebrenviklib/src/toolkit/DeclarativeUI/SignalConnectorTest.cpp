/*
 * Tests the life of a connection made by SignalConnector: what is accepted or refused, in which
 * order slots run, and how a connection ends, by request or with its target. Refusals are expected
 * as a false result and a log line, not as an exception. The tests therefore read the recorded
 * calls, the captured log, the records in mConnections and the slot counts of the signals, as a
 * connection could be missing from one and present in another. Failing slots, endless signal loops
 * and the splitting of argument lists follow at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SignalConnectorTestNode.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::TestNode;
using Calls = std::vector<std::string>;

// Without parentheses in the description nothing is adapted, so signal and slot must have the same
// signature; with them, the list decides what the slot gets.
TEST(SignalConnectorTest, DirectConnectionsNeedEqualSignatures)
{
    Brenvik::testing::LogCapture log({"description", "internal"});
    Calls calls;
    TestNode source(calls);
    TestNode target(calls);
    SignalConnector connector(source, target);

    EXPECT_FALSE(connector.Connect("e_void_int", "e_void_void"));
    // An assertion, because the next checks read the first line and need it to exist.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("SignalConnector.cpp:"), std::string::npos);
    EXPECT_NE(
        log.Lines()[0].find(
            "[CheckConnection] The signal type e_void_int is not compatible with the slot type e_void_void"),
        std::string::npos);
    EXPECT_TRUE(source.mConnections.empty());

    // An empty argument list adapts the same pair: the int is dropped.
    EXPECT_TRUE(connector.Connect("e_void_int", "e_void_void()"));
    EXPECT_TRUE(connector.Connect("e_void_string_int", "e_void_string_int"));
    source.Signal<e_void_int>()(5);
    source.Signal<e_void_string_int>()("a", 2);
    EXPECT_EQ(calls, (Calls{"e_void_void()", "e_void_string_int('a', 2)"}));

    // A component may be connected to itself.
    calls.clear();
    // Signals and slots are looked up apart from each other, so one node can have both under the
    // name e_void_double and connect them.
    SignalConnector self(source, source);
    EXPECT_TRUE(self.Connect("e_void_double", "e_void_double"));
    source.Signal<e_void_double>()(0.5);
    EXPECT_EQ(calls, (Calls{"e_void_double(0.5)"}));
}

// The rows separate three stages of refusal: a name that is not registered, a description that is
// malformed, and a registered entry whose signature type can't be connected.
TEST(SignalConnectorTest, RefusalsNameWhatIsWrongAndConnectNothing)
{
    struct Case
    {
        const char* signal;
        const char* description;
        const char* message;
    };
    // The bracketed part tells the two ways apart: a plain slot name is refused in
    // CheckConnection, one with an argument list in ConnectWithAdapter. In the row with a blank
    // after the parenthesis the whole text is taken as the slot name, hence the two blanks in its
    // message.
    const Case cases[] = {
        {"nope", "e_void_int", "[CheckConnection] The signal nope does not exist in this component"},
        {"e_void_int", "nope", "[CheckConnection] The slot nope does not exist in this component"},
        {"nope", "e_void_int($1)", "[ConnectWithAdapter] The signal nope does not exist in this component"},
        {"e_void_int", "nope($1)", "[ConnectWithAdapter] The slot nope does not exist in this component"},
        {"e_void_int", "e_void_int)", "| error   |  Bad slot name 'e_void_int)' : Missing parenthesis."},
        // Only a final ")" marks an argument list; blanks are not trimmed.
        {"e_void_int", "e_void_int($1) ", "[CheckConnection] The slot e_void_int($1)  does not exist"},
        {"e_void_int", " e_void_int", "[CheckConnection] The slot  e_void_int does not exist"},
        {"bytes", "bytes", "[CallWithSignature] This signal type does not exist"},
        {"bytes", "bytes()", "[CallWithSignature] This signal type does not exist"},
        {"e_void_void", "bytes()", "[CallWithSignature] This signal type does not exist"},
    };
    for (const Case& c : cases)
    {
        Brenvik::testing::LogCapture log({"description"});
        Calls calls;
        TestNode source(calls);
        TestNode target(calls);
        // Registered on both sides with the tag e_void_bytes, so that the names are found and the
        // refusal can come only from the signature type.
        boost::signals2::signal<void(int)> bytesSignal;
        source.RegisterSignal<void(int)>("bytes", e_void_bytes, &bytesSignal);
        target.RegisterSlot<void(int)>("bytes", e_void_bytes, std::function<void(int)>([](int) {}));

        EXPECT_FALSE(SignalConnector(source, target).Connect(c.signal, c.description)) << c.description;
        EXPECT_EQ(log.Matching(c.message).size(), 1u) << c.description << "\n"
                                                      << ::testing::PrintToString(log.Lines());
        // The record and the signals are checked separately: a slot attached without a record
        // would still be called, and would not show in mConnections.
        EXPECT_TRUE(source.mConnections.empty()) << c.description;
        EXPECT_EQ(bytesSignal.num_slots(), 0u);
        EXPECT_EQ(source.Signal<e_void_int>().num_slots(), 0u);
    }
}

// A pair is identified by signal and slot name; the argument list is not part of it, neither when
// connecting nor when disconnecting.
TEST(SignalConnectorTest, ASecondConnectionOfOnePairIsRefusedUntilDisconnected)
{
    Brenvik::testing::LogCapture log({"internal"});
    Calls calls;
    TestNode source(calls);
    TestNode target(calls);
    SignalConnector connector(source, target);

    ASSERT_TRUE(connector.Connect("e_void_int", "e_void_int"));
    EXPECT_FALSE(connector.Connect("e_void_int", "e_void_int"));
    // Another argument list is the same pair.
    EXPECT_FALSE(connector.Connect("e_void_int", "e_void_int(7)"));
    // Both refusals above are logged, the one with the argument list as well.
    EXPECT_EQ(log.Matching("[SignalConnector::Connect] connection already exists e_void_int").size(), 2u);
    // A single record proves that the refused attempts attached nothing.
    source.Signal<e_void_int>()(1);
    EXPECT_EQ(calls, (Calls{"e_void_int(1)"}));

    // Either description removes the one connection.
    EXPECT_TRUE(connector.Disconnect("e_void_int", "e_void_int(7)"));
    EXPECT_TRUE(source.mConnections.empty());
    source.Signal<e_void_int>()(2);
    // Still the one call from before: the emission of 2 reached no slot.
    EXPECT_EQ(calls.size(), 1u);

    // Once the pair is free again it may be connected with another list, which then applies: 3 is
    // emitted and the constant 7 arrives.
    ASSERT_TRUE(connector.Connect("e_void_int", "e_void_int(7)"));
    source.Signal<e_void_int>()(3);
    EXPECT_EQ(calls.back(), "e_void_int(7)");
    EXPECT_TRUE(connector.Disconnect("e_void_int", "e_void_int"));
    source.Signal<e_void_int>()(4);
    EXPECT_EQ(calls.size(), 2u);
}

// The order is that of the Connect calls, whatever the target or the kind of adapter.
TEST(SignalConnectorTest, SlotsAreCalledInConnectionOrder)
{
    Calls calls;
    TestNode source(calls);
    TestNode first(calls);
    TestNode second(calls);
    // The node named second is connected before and after the node named first, so calls grouped
    // by target or by the nodes' creation would give another list.
    ASSERT_TRUE(SignalConnector(source, second).Connect("e_void_int", "e_void_int($1)"));
    ASSERT_TRUE(SignalConnector(source, first).Connect("e_void_int", "e_void_void()"));
    ASSERT_TRUE(SignalConnector(source, second).Connect("e_void_int", "e_void_double(1.5)"));
    source.Signal<e_void_int>()(9);
    EXPECT_EQ(calls, (Calls{"e_void_int(9)", "e_void_void()", "e_void_double(1.5)"}));
}

// Disconnect goes by the record, so it succeeds once for each record, even if the connection
// itself has already ended.
TEST(SignalConnectorTest, DisconnectRemovesRecordsOfLiveOrEndedConnectionsOnly)
{
    Brenvik::testing::LogCapture log({"description", "internal"});
    Calls calls;
    TestNode source(calls);
    TestNode target(calls);
    SignalConnector connector(source, target);

    // Both names exist here and only the connection is missing, which has a message of its own,
    // apart from those for unknown names below.
    EXPECT_FALSE(connector.Disconnect("e_void_int", "e_void_int"));
    EXPECT_EQ(log.Matching("[SignalConnector::Disconnect] connection does not exist e_void_int").size(), 1u);
    EXPECT_FALSE(connector.Disconnect("nope", "e_void_int"));
    EXPECT_EQ(log.Matching("[operator()] The signal nope does not exist in this component").size(), 1u);
    // The argument list is cut off before the lookup, so the message names the slot as nope.
    EXPECT_FALSE(connector.Disconnect("e_void_int", "nope(1)"));
    EXPECT_EQ(log.Matching("[operator()] The slot nope does not exist in this component").size(), 1u);

    // Ended through its handle: the record is still there to be removed.
    ASSERT_TRUE(connector.Connect("e_void_int", "e_void_int"));
    // Ends the connection behind the connector's back: the signal no longer calls the slot, but
    // the entry in mConnections stays.
    source.mConnections.begin()->second.disconnect();
    EXPECT_TRUE(connector.Disconnect("e_void_int", "e_void_int"));
    EXPECT_TRUE(source.mConnections.empty());
}

// The target may be destroyed first, without any Disconnect. Emitting must then skip its slots,
// and the source must be ready for a new target.
TEST(SignalConnectorTest, AConnectionEndsWithItsTarget)
{
    Calls calls;
    TestNode source(calls);
    // Held by pointer so that it can be destroyed while the source lives on.
    auto target = std::make_unique<TestNode>(calls);
    ASSERT_TRUE(SignalConnector(source, *target).Connect("e_void_string", "e_void_string"));
    // The second connection goes through an adapter, since both kinds must notice the end of the
    // target.
    ASSERT_TRUE(SignalConnector(source, *target).Connect("e_void_int", "e_void_string('x')"));
    source.Signal<e_void_string>()("a");
    EXPECT_EQ(calls.size(), 1u);

    // The slots write into the target: a call after this would be a use
    // after free.
    target.reset();
    source.Signal<e_void_string>()("b");
    source.Signal<e_void_int>()(1);
    EXPECT_EQ(calls.size(), 1u);
    // Ended by that first call: the signals hold nothing of the old target.
    for (const auto& record : source.mConnections)
        EXPECT_FALSE(record.second.connected());
    EXPECT_EQ(source.Signal<e_void_string>().num_slots(), 0u);
    EXPECT_EQ(source.Signal<e_void_int>().num_slots(), 0u);

    // A new target can be connected again; an ended record is reused.
    target = std::make_unique<TestNode>(calls);
    // The record for this pair still exists but is no longer connected, so it does not count as a
    // duplicate.
    EXPECT_TRUE(SignalConnector(source, *target).Connect("e_void_string", "e_void_string"));
    source.Signal<e_void_string>()("c");
    EXPECT_EQ(calls.back(), "e_void_string('c')");
}

// An exception from a slot must reach neither the code that emits nor the slots connected after
// it.
TEST(SignalConnectorTest, AFailingSlotIsLoggedAndTheNextSlotsStillRun)
{
    Brenvik::testing::LogCapture log({"internal"});
    Calls calls;
    TestNode source(calls);
    TestNode target(calls);
    target.RegisterSlot<void(int)>("throws", e_void_int,
                                   std::function<void(int)>([](int) { throw std::runtime_error("boom"); }));
    // Throws an int, which is no std::exception and has no text to report; the log then says
    // "unknown exception".
    target.RegisterSlot<void(int)>("throwsAnything", e_void_int,
                                   std::function<void(int)>([](int) { throw 3; }));
    SignalConnector connector(source, target);
    ASSERT_TRUE(connector.Connect("e_void_int", "throws"));
    // Connected with a list while the slot before is connected directly, so that both ways are
    // seen to catch.
    ASSERT_TRUE(connector.Connect("e_void_int", "throwsAnything($1)"));
    // Connected last: its record shows that the emission went on past both failures.
    ASSERT_TRUE(connector.Connect("e_void_int", "e_void_int"));

    EXPECT_NO_THROW(source.Signal<e_void_int>()(4));
    EXPECT_EQ(calls, (Calls{"e_void_int(4)"}));
    EXPECT_EQ(log.Matching("[SignalConnector] slot throws called by signal e_void_int failed: boom").size(),
              1u);
    EXPECT_EQ(
        log.Matching("slot throwsAnything called by signal e_void_int failed: unknown exception").size(), 1u);
}

// A node whose slot emits its own signal again: a loop a view can declare.
class LoopNode : public Signals, public Slots
{
public:
    boost::signals2::signal<void(int)> out;
    // Counts the runs of both slots together.
    int32_t calls = 0;

    LoopNode()
    {
        RegisterSignal<void(int)>("out", e_void_int, &out);
        // Captures this, so the node must not be copied or moved once it is built.
        const std::function<void(int)> again = [this](int depth)
        {
            // Counted before emitting again, so a run still counts when the emission it starts is
            // cut.
            ++calls;
            // Nothing here ends the recursion, and the growing number is only passed along; the
            // connector's own depth limit has to stop it.
            out(depth + 1);
        };
        // One function under two names, because the same pair can't be connected twice and the
        // fan-out below needs two connections.
        RegisterSlot<void(int)>("again", e_void_int, again);
        RegisterSlot<void(int)>("againToo", e_void_int, again);
    }
};

// Without the limit, the single loop would recurse until the stack is exhausted, and the doubled
// one would also multiply its calls at each level.
TEST(SignalConnectorTest, SignalLoopsAreCutAtTheDepthLimit)
{
    Brenvik::testing::LogCapture log({"description"});
    LoopNode node;
    SignalConnector connector(node, node);
    ASSERT_TRUE(connector.Connect("out", "again"));
    node.out(0);
    // The slot runs once per level down to the limit, and the next nested call is dropped and
    // logged once.
    EXPECT_EQ(node.calls, kMaxEmissionDepth);
    EXPECT_EQ(
        log.Matching("signals nested deeper than 64 calls; dropped the call of slot again by signal out")
            .size(),
        1u);

    // Fanning out at every level, the loop still ends after a bounded number
    // of calls: once cut, the rest of that emission is dropped.
    ASSERT_TRUE(connector.Connect("out", "againToo"));
    log.Clear();
    node.calls = 0;
    node.out(0);
    // The numbers fit one chain for each of the two slots of the outermost emission: each goes
    // down to the limit, is cut once and logs one line. Were only the deepest call dropped, every
    // level would branch again on the way back.
    EXPECT_EQ(node.calls, 2 * kMaxEmissionDepth);
    EXPECT_EQ(log.Lines().size(), 2u);

    // A new emission starts from depth 0 again.
    ASSERT_TRUE(connector.Disconnect("out", "againToo"));
    node.calls = 0;
    node.out(0);
    // The count would fall short if the earlier cuts had left some depth behind.
    EXPECT_EQ(node.calls, kMaxEmissionDepth);
}

// An entry's tag says which signature its object should have. Where the object is of another type,
// null or empty, the mismatch has to surface when connecting and not at the first emission.
TEST(SignalConnectorTest, EntriesWhoseTagDoesNotNameTheirObjectAreRefused)
{
    struct Case
    {
        const char* signal;
        const char* slot;
        const char* message;
    };
    // Slots are tried both directly and with an argument list, as either way has to check the
    // stored object before using it.
    const Case cases[] = {
        {"e_void_int", "wrongFunction", "any_cast<boost::signals2::slot<??? *> failed"},
        {"e_void_int", "wrongFunction($1)", "any_cast<boost::signals2::slot<??? *> failed"},
        {"e_void_int", "emptyFunction", "any_cast<boost::signals2::slot<??? *> failed"},
        {"e_void_int", "emptyFunction(1)", "any_cast<boost::signals2::slot<??? *> failed"},
        {"wrongSignal", "e_void_int", "any_cast<boost::signals2::signal<??? *> failed"},
        {"nullSignal", "e_void_void()", "any_cast<boost::signals2::signal<??? *> failed"},
    };
    for (const Case& c : cases)
    {
        Brenvik::testing::LogCapture log({"internal"});
        Calls calls;
        TestNode node(calls);
        boost::signals2::signal<void()> voidSignal;
        node.RegisterSignal<void()>("wrongSignal", e_void_int, &voidSignal);
        node.RegisterSignal<void(int)>("nullSignal", e_void_int, nullptr);
        node.RegisterSlot<void()>("wrongFunction", e_void_int, std::function<void()>([] {}));
        // The type is right but there is nothing to call: invoking an empty std::function throws,
        // so it is refused in the same way as a wrong type.
        node.RegisterSlot<void(int)>("emptyFunction", e_void_int, std::function<void(int)>());

        // Starts as true so that an exception, which would skip the assignment, can't pass for a
        // refusal in the check below.
        bool connected = true;
        EXPECT_NO_THROW(connected = SignalConnector(node, node).Connect(c.signal, c.slot)) << c.slot;
        EXPECT_FALSE(connected) << c.slot;
        EXPECT_EQ(log.Matching(c.message).size(), 1u) << c.signal << " " << c.slot;
        EXPECT_EQ(node.Signal<e_void_int>().num_slots(), 0u);
    }
}

// Tests the splitting alone, without nodes: blanks around a token are removed, and quotes stay
// part of it, so that later steps can tell a text from a number.
TEST(SignalConnectorTest, TokenizerSplitsAtCommasOutsideQuotes)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> tokens;
        const char* ending; // empty: accepted
    };
    // A quote opens a text only at the start of a token: in "a'b, c" it is an ordinary character
    // and the comma still splits. A text ends at the same kind of quote it began with, so "a, `b'"
    // is unfinished, and after the closing quote only blanks or a comma may follow.
    const Case cases[] = {
        {"", {}, ""},
        {"   ", {}, ""},
        {"a, b", {"a", "b"}, ""},
        {"  $1 ,2.5  ,  'x'  ", {"$1", "2.5", "'x'"}, ""},
        {"'a, b' ,`it's`", {"'a, b'", "`it's`"}, ""},
        {"''", {"''"}, ""},
        {"a'b, c", {"a'b", "c"}, ""},
        {"a,", {}, ": missing argument after last comma"},
        {"a, ", {}, ": missing argument after last comma"},
        {",a", {}, ": missing argument before comma."},
        {"a, ,b", {}, ": missing argument before comma."},
        {"a,,b", {}, ": missing argument before comma."},
        {"'abc", {}, ": mismatched ' quote."},
        {"a, `b'", {}, ": mismatched ` quote."},
        {"a b", {}, ": missing comma after a"},
        {"'a'b", {}, ": missing comma after 'a'"},
    };
    for (const Case& c : cases)
    {
        Brenvik::testing::LogCapture log({"description"});
        std::vector<std::string_view> tokens;
        // The last argument only supplies the slot name that the messages show in front of the
        // list.
        const bool accepted = TokenizeAdapterArgs(c.text, tokens, "Slot");
        const std::string ending = c.ending;
        EXPECT_EQ(accepted, ending.empty()) << c.text;
        if (ending.empty())
        {
            // The tokens are views, so they are copied into strings to compare them with the
            // expected list.
            EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.tokens) << c.text;
            EXPECT_TRUE(log.Lines().empty()) << c.text;
            continue;
        }
        std::string trimmed = c.text;
        // The message shows the list without its trailing blanks: "a, " is reported as "Slot(a,)".
        // Leading blanks are left alone here.
        trimmed.erase(trimmed.find_last_not_of(' ') + 1);
        const std::string message = "[TokenizeAdapterArgs] Bad argument list: Slot(" + trimmed + ")" + ending;
        EXPECT_EQ(log.Matching(message).size(), 1u) << message << "\n"
                                                    << ::testing::PrintToString(log.Lines());
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
