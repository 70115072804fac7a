/*
 * Tests connections whose slot description carries an argument list, such as "slot($2, 7)", where
 * $2 is the signal's second argument and 7 a constant. Test nodes are joined through
 * SignalConnector, their signals are emitted, and the outcome is read from the list of calls they
 * record, from the log or from a slot made for the test. The first half covers which values arrive
 * and which lists are refused; the last two tests hold the adapters to passing texts by reference
 * and to calling without allocation.
 */
#include <gtest/gtest.h>

#include <functional>

#include "basictools/testing/AllocationCounter.h"
#include "basictools/testing/LogCapture.h"
#include "jucebrenviklib/src/model/DeclarativeUI/SignalConnector.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SignalConnectorTestNode.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

using testing::TestNode;
using Calls = std::vector<std::string>;

// Runs each row on fresh nodes and compares the recorded text of the slot call, which shows both
// the slot chosen and the values it received.
TEST(SignalAdaptersTest, ArgumentListsPickReorderAndFillSlotArguments)
{
    struct Case
    {
        const char* signal;
        const char* description;
        // A function for each row, because the argument types of the emission differ with the
        // signature.
        std::function<void(TestNode&)> emit;
        const char* call;
    };
    // Arguments are counted from 1: "e_void_int_int($2, 7)" emitted with (1, 2) records (2, 7).
    // Arguments not named in the list are dropped, and one may be named twice. The 0x10 row gives
    // 0 because reading in base 10 stops at the x.
    const Case cases[] = {
        {"e_void_int", "e_void_void()", [](TestNode& n) { n.Signal<e_void_int>()(3); }, "e_void_void()"},
        {"e_void_int", "e_void_void(   )", [](TestNode& n) { n.Signal<e_void_int>()(3); }, "e_void_void()"},
        {"e_void_void", "e_void_string('name')", [](TestNode& n) { n.Signal<e_void_void>()(); },
         "e_void_string('name')"},
        {"e_void_int", "e_void_int_float($1, 0.5)", [](TestNode& n) { n.Signal<e_void_int>()(3); },
         "e_void_int_float(3, 0.5)"},
        {"e_void_int_int", "e_void_int_int($2, $1)", [](TestNode& n) { n.Signal<e_void_int_int>()(1, 2); },
         "e_void_int_int(2, 1)"},
        {"e_void_int_int", "e_void_int_int($1,$1)", [](TestNode& n) { n.Signal<e_void_int_int>()(1, 2); },
         "e_void_int_int(1, 1)"},
        {"e_void_int_int", "e_void_int_int($2, 7)", [](TestNode& n) { n.Signal<e_void_int_int>()(1, 2); },
         "e_void_int_int(2, 7)"},
        {"e_void_double_int", "e_void_int($2)", [](TestNode& n) { n.Signal<e_void_double_int>()(0.25, 9); },
         "e_void_int(9)"},
        {"e_void_string_double", "e_void_string_double($1, 1.0)",
         [](TestNode& n) { n.Signal<e_void_string_double>()("a", 3.0); }, "e_void_string_double('a', 1)"},
        {"e_void_string_int", "e_void_int($2)", [](TestNode& n) { n.Signal<e_void_string_int>()("a", 4); },
         "e_void_int(4)"},
        {"e_void_int_int_int", "e_void_string_int_int(`x`, $3, $1)",
         [](TestNode& n) { n.Signal<e_void_int_int_int>()(1, 2, 3); }, "e_void_string_int_int('x', 3, 1)"},
        {"e_void_int_float", "e_void_double_int(-2.5e1, $1)",
         [](TestNode& n) { n.Signal<e_void_int_float>()(6, 0.5f); }, "e_void_double_int(-25, 6)"},
        {"e_void_string_string", "e_void_string_string($2, '')",
         [](TestNode& n) { n.Signal<e_void_string_string>()("a", "b"); }, "e_void_string_string('b', '')"},
        // The signal's value passes unconverted only to a slot argument of
        // its own type; a constant stands in for any other.
        {"e_void_int", "e_void_double(0.5)", [](TestNode& n) { n.Signal<e_void_int>()(3); },
         "e_void_double(0.5)"},
        // Quoted texts keep commas, blanks and the other quote.
        {"e_void_void", "e_void_string(`it's, ok`)", [](TestNode& n) { n.Signal<e_void_void>()(); },
         "e_void_string('it's, ok')"},
        // Number constants: the leading number of the token, in base 10.
        {"e_void_void", "e_void_int(12abc)", [](TestNode& n) { n.Signal<e_void_void>()(); },
         "e_void_int(12)"},
        {"e_void_void", "e_void_int(0x10)", [](TestNode& n) { n.Signal<e_void_void>()(); }, "e_void_int(0)"},
        {"e_void_void", "e_void_int(-5)", [](TestNode& n) { n.Signal<e_void_void>()(); }, "e_void_int(-5)"},
        {"e_void_void", "e_void_double_double(1e3, .5x)", [](TestNode& n) { n.Signal<e_void_void>()(); },
         "e_void_double_double(1000, 0.5)"},
    };
    for (const Case& c : cases)
    {
        Calls calls;
        TestNode source(calls);
        TestNode target(calls);
        // The connector is a temporary, so the connection has to outlive it. A refusal ends the
        // whole test here, since the emissions below would have nothing to show.
        ASSERT_TRUE(SignalConnector(source, target).Connect(c.signal, c.description)) << c.description;
        // Emitted twice, so that an adapter which used up or changed its constants in the first
        // call would show a different second record.
        c.emit(source);
        c.emit(source);
        EXPECT_EQ(calls, (Calls{c.call, c.call})) << c.description;
    }
}

// Connects every signal named by the tags to one slot without arguments, then emits each of them
// once. A tag serves both as index into SignalTypeNames and as argument of EmitDefault, so the two
// must number the signatures alike.
template <size_t... Tag>
void ConnectAndEmitEverySignal(TestNode& source, TestNode& target, std::index_sequence<Tag...>)
{
    // The fold over && stops at the first refused connection, so the signals after it stay
    // unconnected and the count checked by the caller falls short too.
    const bool connected =
        (SignalConnector(source, target).Connect(std::string(SignalTypeNames[Tag]), "e_void_void()") && ...);
    EXPECT_TRUE(connected);
    (source.EmitDefault<Tag>(), ...);
}

// Covers all connectable signatures by their number, so a signature added to that count is tested
// without a new row.
TEST(SignalAdaptersTest, AnEmptyListDropsTheArgumentsOfEverySignature)
{
    Calls calls;
    TestNode source(calls);
    TestNode target(calls);
    ConnectAndEmitEverySignal(source, target, std::make_index_sequence<kConnectableSignatureCount>{});
    // Compares with a list of exactly that many equal entries, which catches a signal that did not
    // arrive as well as one that arrived twice.
    EXPECT_EQ(calls, Calls(kConnectableSignatureCount, "e_void_void()"));
}

// Each row must be refused, log a single line that contains the given text, and leave no
// connection behind.
TEST(SignalAdaptersTest, BadArgumentListsAreRefusedWithOneMessage)
{
    struct Case
    {
        const char* signal;
        const char* description;
        const char* message;
    };
    // The first two rows share one input: one looks for the source location in the line, the other
    // for the wording. $1 to $3 are taken as signal arguments, so $3 on a signal with one argument
    // is reported by count, while $0 and $4 are read as constants and fail as such. 2147483648 is
    // one more than a 32-bit int holds, and 1e40 lies beyond the range of float.
    const Case cases[] = {
        {"e_void_int", "e_void_int()", "SignalAdapters.cpp:"},
        {"e_void_int", "e_void_int()",
         "[ParseAdapterArgs] Bad number of arguments for slot e_void_int. Expected 1, got 0."},
        {"e_void_int", "e_void_void(1)", "Bad number of arguments for slot e_void_void. Expected 0, got 1."},
        {"e_void_int", "e_void_int_int(1, 2, 3)", "Expected 2, got 3."},
        // Messages about single arguments carry no location.
        {"e_void_int", "e_void_double($1)",
         "| error   | Can't connect argument $1 of signal e_void_int to argument 1 of slot e_void_double: "
         "not the same "
         "type"},
        {"e_void_string_int", "e_void_int($1)",
         "Can't connect argument $1 of signal e_void_string_int to argument 1 of slot e_void_int: not the "
         "same type"},
        {"e_void_int", "e_void_int_float($1, $1)",
         "Can't connect argument $1 of signal e_void_int to argument 2 of slot e_void_int_float: not the "
         "same type"},
        {"e_void_void", "e_void_int($1)",
         "Can't connect argument $1 of signal e_void_void to argument 1 of slot e_void_int: signal has 0 "
         "arguments."},
        {"e_void_int", "e_void_int($3)",
         "Can't connect argument $3 of signal e_void_int to argument 1 of slot e_void_int: signal has 1 "
         "arguments."},
        // No token stands for a default or a skipped argument.
        {"e_void_int", "e_void_int($4)",
         "Bad value '$4' for argument 1 of slot e_void_int. Expected a int.\n(exception: stoi)"},
        {"e_void_int", "e_void_int($0)", "Bad value '$0' for argument 1 of slot e_void_int. Expected a int."},
        {"e_void_int", "e_void_int(_)", "Bad value '_' for argument 1 of slot e_void_int. Expected a int."},
        {"e_void_int", "e_void_int('12')",
         "Bad value ''12'' for argument 1 of slot e_void_int. Expected a int."},
        {"e_void_int", "e_void_int(2147483648)", "Bad value '2147483648' for argument 1 of slot e_void_int."},
        {"e_void_int", "e_void_int_float(1, 1e40)",
         "Bad value '1e40' for argument 2 of slot e_void_int_float. Expected a float."},
        {"e_void_int", "e_void_double(abc)",
         "Bad value 'abc' for argument 1 of slot e_void_double. Expected a double."},
        {"e_void_int", "e_void_string($4)",
         "Bad value $4 for argument 1 of slot e_void_string: Strings need to be between single quotes ' or "
         "back "
         "quotes `."},
        {"e_void_int", "e_void_string(word)",
         "Bad value word for argument 1 of slot e_void_string: Strings need"},
        // Only the first bad argument is reported.
        {"e_void_int", "e_void_int_int(x, y)", "Bad value 'x' for argument 1 of slot e_void_int_int."},
        {"e_void_int", "e_void_int_int(1,,2)",
         "[TokenizeAdapterArgs] Bad argument list: e_void_int_int(1,,2): missing argument before comma."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each row, so that the line count below belongs to this one connection.
        Brenvik::testing::LogCapture log({"description"});
        Calls calls;
        TestNode source(calls);
        TestNode target(calls);
        EXPECT_FALSE(SignalConnector(source, target).Connect(c.signal, c.description)) << c.description;
        // Must hold before Lines()[0] is read: with no line logged, the index would be out of
        // range.
        ASSERT_EQ(log.Lines().size(), 1u) << c.description << "\n" << ::testing::PrintToString(log.Lines());
        EXPECT_NE(log.Lines()[0].find(c.message), std::string::npos) << c.message << "\n" << log.Lines()[0];
        EXPECT_TRUE(source.mConnections.empty()) << c.description;
    }
}

// Compares addresses rather than texts, since a copy would have the same text but another address.
TEST(SignalAdaptersTest, TextsReachTheSlotWithoutCopies)
{
    Calls calls;
    TestNode source(calls);
    TestNode target(calls);
    std::vector<const std::string*> received;
    target.RegisterSlot<void(const std::string&, const std::string&)>(
        "addresses", e_void_string_string,
        std::function<void(const std::string&, const std::string&)>(
            [&](const std::string& a, const std::string& b) {
                // Each call appends two pointers, so indices 0 and 2 are the signal's texts of the
                // two emissions and 1 and 3 are the constant.
                received.insert(received.end(), {&a, &b});
            }));
    ASSERT_TRUE(SignalConnector(source, target).Connect("e_void_string", "addresses($1, 'constant')"));

    // Named strings, so that the emission binds to these objects and their addresses can be
    // compared afterwards. A literal would create a temporary string for the call.
    const std::string first = "first";
    const std::string second = "second";
    source.Signal<e_void_string>()(first);
    source.Signal<e_void_string>()(second);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0], &first);
    EXPECT_EQ(received[2], &second);
    // The constant is the adapter's own text, the same at every call.
    EXPECT_EQ(*received[1], "constant");
    EXPECT_EQ(received[1], received[3]);
}

// Connecting may allocate; emitting may not. Everything that needs memory is therefore set up
// before the counting starts.
TEST(SignalAdaptersTest, EmittingThroughAdaptersAllocatesNothing)
{
    Calls calls;
    TestNode source(calls);
    int32_t received = 0;
    // A slot that only adds up lengths and values. The recording slots of the node would not do
    // here, as appending to the list of calls allocates.
    source.RegisterSlot<void(const std::string&, int)>("sum", e_void_string_int,
                                                       std::function<void(const std::string&, int)>(
                                                           [&](const std::string& text, int value) {
                                                               received +=
                                                                   static_cast<int32_t>(text.size()) + value;
                                                           }));
    SignalConnector connector(source, source);
    ASSERT_TRUE(
        connector.Connect("e_void_int_int", "sum('a long text that no small-string buffer holds', $2)"));
    ASSERT_TRUE(connector.Connect("e_void_string", "sum($1, 3)"));

    // Built before the counting, because a string of this length allocates by itself. It is also
    // long enough that a copy made on the way to the slot would be counted.
    const std::string text = "another text longer than a small-string buffer";
    Brenvik::testing::StartCountingAllocations();
    source.Signal<e_void_int_int>()(1, 2);
    source.Signal<e_void_string>()(text);
    EXPECT_EQ(Brenvik::testing::StopCountingAllocations(), 0);
    // Shows that both slots ran, without which a count of zero would mean nothing: 45 characters
    // of the constant + 2, then 46 characters of text + 3, 96 in all.
    EXPECT_EQ(received, 45 + 2 + static_cast<int32_t>(text.size()) + 3);
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
