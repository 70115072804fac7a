#include "basictools/stlutils/ReplaceVariables.h"

#include <gtest/gtest.h>

#include <string>

#include "basictools/CException.h"

namespace Brenvik
{
namespace
{

const char* const kMismatch = "mismatch";

struct ExpandCase
{
    const char* text;
    StringConstantMap constants;
    const char* strict;  // result, kMismatch, or the text of the error
    const char* lenient; // result, or kMismatch
};

std::string MismatchText(const std::string& text)
{
    return "Brackets mismatch in string: " + text + "(basictools/stlutils/utils:1071)";
}

std::string Outcome(std::string (*expand)(std::string_view, const StringConstantMap&), const ExpandCase& c)
{
    try
    {
        return expand(c.text, c.constants);
    }
    catch (const CException& e)
    {
        return std::string("throws ") + e.what();
    }
}

std::string Expected(const char* expected, const ExpandCase& c)
{
    if (expected == kMismatch)
        return "throws " + MismatchText(c.text);
    return expected;
}

TEST(ReplaceVariablesTest, StrictAndLenientExpansion)
{
    const std::string notFound =
        "throws In string \"${A}${Z}\", constant not found: Z(basictools/stlutils/utils:1082)";
    const std::string nestedNotFound =
        "throws In string \"x${A${B}}\", constant not found: AC(basictools/stlutils/utils:1082)";
    const ExpandCase cases[] = {
        {"${A}x${B}", {{"A", "1"}, {"B", "2"}}, "1x2", "1x2"},
        {"plain text", {{"A", "1"}}, "plain text", "plain text"},
        {"$A}", {{"A", "1"}}, "$A}", "$A}"},
        {"${A", {{"A", "1"}}, kMismatch, kMismatch},
        {"${A}${B", {{"A", "1"}}, kMismatch, kMismatch},
        {"${A${B}}", {{"B", "C"}, {"AC", "ok"}}, "ok", "ok"},
        // An empty nested value leaves the outer name as it stood.
        {"${A${B}}", {{"B", ""}, {"A", "ok"}}, "ok", "ok"},
        {"${A${B}${C}}", {{"B", ""}, {"C", "c"}, {"Ac", "ok"}}, "ok", "ok"},
        {"a${X}b${X}c", {{"X", "1"}}, "a1b1c", "a1b1c"},
        {"${A${B}", {{"B", "C"}}, kMismatch, kMismatch},
        {"${A${B}x}", {{"B", ""}, {"Ax", "ok"}}, "ok", "ok"},
        {"${${P}${Q}}", {{"P", "a"}, {"Q", "b"}, {"ab", "deep"}}, "deep", "deep"},
        {"${A}", {{"A", "${X}"}, {"X", "no"}}, "${X}", "${X}"},
        {"${A}${B}", {{"A", "$"}, {"B", "{"}}, "${", "${"},
        {"${A}}", {{"A", "1"}}, "1}", "1}"},
        {"$${A}$", {{"A", "1"}}, "$1$", "$1$"},
        {"${}", {{"", "empty name"}}, "empty name", "empty name"},
        {"${A}", {{"A", ""}}, "", ""},
        {"${A}${Z}", {{"A", "1"}}, notFound.c_str(), "1${Z}"},
        {"x${A${B}}", {{"B", "C"}}, nestedNotFound.c_str(), "x${AC}"},
        {"${Z${Y}}",
         {},
         "throws In string \"${Z${Y}}\", constant not found: Y(basictools/stlutils/utils:1082)",
         "${Z${Y}}"},
        {"caf\xc3\xa9 ${A}",
         {{"A", "\xc3\xa9t\xc3\xa9"}},
         "caf\xc3\xa9 \xc3\xa9t\xc3\xa9",
         "caf\xc3\xa9 \xc3\xa9t\xc3\xa9"},
    };
    for (const ExpandCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Outcome(&stlutils::ReplaceVariables, c), Expected(c.strict, c));
        EXPECT_EQ(Outcome(&stlutils::ReplaceVariablesLenient, c), Expected(c.lenient, c));
    }
}

TEST(ReplaceVariablesTest, ReplaceKeysReplacesEveryOccurrenceOnce)
{
    const StringConstantMap keys{{"", "x"}, {"i", "ii"}, {"n", "2"}};
    // A value holding its key is not searched again.
    EXPECT_EQ(stlutils::ReplaceKeys("knob_n i", keys), "k2ob_2 ii");
    EXPECT_EQ(stlutils::ReplaceKeys("", keys), "");
}

TEST(ReplaceVariablesTest, SelfReferringNestedValueTerminates)
{
    // The inserted value is never searched again, or B would expand forever.
    const StringConstantMap constants = {{"B", "x${B}"}};
    EXPECT_EQ(stlutils::ReplaceVariablesLenient("${A${B}}", constants), "${Ax${B}}");
    EXPECT_THROW(stlutils::ReplaceVariables("${A${B}}", constants), CException);
}

TEST(ReplaceVariablesTest, DeepNestingNeedsNoRecursion)
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "${";
    text += "N";
    for (int i = 0; i < 200000; ++i)
        text += "}";
    try
    {
        stlutils::ReplaceVariables(text, {});
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& e)
    {
        const std::string what = e.what();
        EXPECT_NE(what.find("\", constant not found: N("), std::string::npos);
    }
}

TEST(ReplaceVariablesTest, PerReferenceStep)
{
    const StringConstantMap constants = {{"B", "C"}, {"AC", "value"}};
    std::string text = "pre ${A${B}} post";
    const size_t token = stlutils::FindReferenceToken(text, 6);
    EXPECT_EQ(token, 8u); // the "{" of the nested reference
    EXPECT_EQ(stlutils::ExpandReference(text, 5, token, "input", constants), 9u);
    EXPECT_EQ(text, "pre value post");

    std::string unknown = "${Q} rest";
    EXPECT_EQ(stlutils::ExpandReferenceLenient(unknown, 1, stlutils::FindReferenceToken(unknown, 2), "in",
                                               constants),
              4u);
    EXPECT_EQ(unknown, "${Q} rest");

    EXPECT_EQ(stlutils::FindReferenceToken("a$b}", 0), 3u);
    EXPECT_EQ(stlutils::FindReferenceToken("abc$", 0), std::string::npos);
    EXPECT_EQ(stlutils::FindReferenceToken("abc", 7), std::string::npos);

    std::string notAReference = "abc";
    EXPECT_THROW(stlutils::ExpandReference(notAReference, 1, 2, "abc", constants), std::invalid_argument);
}

TEST(ReplaceConstantNamesTest, PlainNameSubstitution)
{
    struct Case
    {
        const char* text;
        StringConstantMap constants;
        const char* expected;
    };
    const Case cases[] = {
        {"N", {{"N", "8"}}, "8"},
        {"N*2+N", {{"N", "8"}}, "8*2+8"},
        {"none", {{"N", "8"}}, "none"},
        {"", {{"N", "8"}}, ""},
        // After replacing, a text that is itself a name takes that value.
        {"XY", {{"X", "T"}, {"TY", "final"}}, "final"},
        // Without a replacement the same text is not looked up again.
        {"Q", {{"R", "1"}}, "Q"},
        // Names apply in map order: A's value is then found by B's search.
        {"A", {{"A", "xB"}, {"B", "y"}}, "xB"},
        {"AA", {{"A", "B"}, {"B", "y"}}, "yy"},
        {"s", {{"", "never"}, {"s", "t"}}, "t"},
        {"x", {{"", "never"}, {"s", "t"}}, "x"},
        // A value that reads like a reference stays literal.
        {"N", {{"N", "${M}"}, {"M", "no"}}, "${M}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stlutils::ReplaceConstantNames(c.text, c.constants), c.expected) << "'" << c.text << "'";
}

} // namespace
} // namespace Brenvik
