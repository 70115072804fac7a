/*
 * Pins down the expression language with tables: a value row holds a text and its exact result, an
 * error row a text, a message and a caret column, a name row what is read from the front of a
 * text. Loops feed the rows to the evaluator or the name reader and print the text of a row that
 * fails. Value rows run against an ordered map and a hash map filled from the same variables.
 * Separate tests cover evaluating one object twice, nesting depth and heap use.
 */
#include "basictools/math/ArithmeticExpression.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <tsl/robin_map.h>

#include "basictools/CException.h"
#include "basictools/testing/AllocationHooks.h"

namespace Brenvik
{
namespace
{

// The numeric constants table of the XML readers: a hash map searched with
// views of the expression.
struct TextHash
{
    using is_transparent = void;
    // Stored keys and searched views both hash through std::string_view, so equal text gives equal
    // hashes. With is_transparent and the untyped std::equal_to<>, find() can take a view without
    // building a std::string.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
using HashConstants = tsl::robin_map<std::string, double, TextHash, std::equal_to<>>;

// The error rows rely on y, W2 and ax being absent here. The key PX{1} includes its braces, so the
// name has to reach the lookup whole.
const VariableMap kVariables = {{"x", 2.0}, {"PX{1}", 7.0}, {"W", 100.0}};

struct ValueCase
{
    std::string_view text;
    double value;
};

const ValueCase kValueCases[] = {
    // Precedence and associativity.
    {"1+2*3", 7},
    {"5 - 3 - 1", 1},
    {"8 / 2 / 2", 2},
    {"2 * 3 % 4", 2},
    {"2 * 3 ^ 2", 36},
    {"2 ^ 3 ^ 2", 64},
    {"-2 ^ 2", 4},
    {"2 ^ -1", 0.5},
    {"7 \\ 2", 3},
    {"-7 \\ 2", -4},
    {"7 % 3", 1},
    {"-7 % 3", -1},
    {"3 M 5", 5},
    {"3 m 5", 3},
    {"-2 m -3", -3},
    {"10 - 2 M 5", 5},
    {"1 or 0 and 0", 1},
    {"0 and 1 or 1", 1},
    {"1 || 0 && 0", 1},
    {"1 < 2 == 1", 1},
    {"1 < 2 < 3", 1},
    {"(1 < 2) + (3 >= 3)", 2},
    {"(1 + 2) * 3", 9},
    // Prefix operators.
    {"!0", 1},
    {"!!5", 1},
    {"!-1", 0},
    {"--1", 1},
    {"+-+1", -1},
    {"+++2", 2},
    // Comparisons and words.
    {"1 le 1", 1},
    {"1 lt 1", 0},
    {"2 gt 1", 1},
    {"2 ge 3", 0},
    {"1 eq 1", 1},
    {"1 ne 1", 0},
    {"1 != 2", 1},
    {"2 > 1", 1},
    {"1 <= 0", 0},
    {"1 and2", 1},
    {"1 andx", 1},
    // Spaces are skipped everywhere.
    {"1 < = 1", 1},
    {"1 > = 1", 1},
    {"1 & & 1", 1},
    {"1 2", 12},
    {"1 2 + 3", 15},
    {"1 . 5", 1.5},
    {"  7  ", 7},
    // Numbers.
    {".5", 0.5},
    {"5.", 5},
    {".", 0},
    {"0.3", 0.30000000000000004},
    {"12.25", 12.25},
    // count().
    {"count(a,b,c)", 3},
    {"count()", 0},
    {"count( )", 1},
    {"count(a,,b)", 3},
    {"1 + count(p,q)", 3},
    {"count(1+)", 1},
    // Names and references.
    {"${x}*3", 6},
    {"x ^ 2", 4},
    {"x*-x", -4},
    {"PX{1}+1", 8},
    {"${x} + W", 102},
    {"x lt W", 1},
    // Infinity inside is no error when the result is finite.
    {"1/0 > 5", 1},
    {"0/0 == 0/0", 0},
};

TEST(ArithmeticExpressionTest, EvaluatesOperatorsNumbersAndNames)
{
    HashConstants hashConstants(kVariables.begin(), kVariables.end());
    for (const ValueCase& c : kValueCases)
    {
        // The object form runs with the ordered map and the static form with the hash map, so one
        // row covers both entry points and both table types.
        ArithmeticExpression expression(c.text);
        EXPECT_EQ(expression.Evaluate(kVariables), c.value) << c.text;
        EXPECT_EQ(ArithmeticExpression::Evaluate(c.text, hashConstants), c.value) << c.text;
    }
}

TEST(ArithmeticExpressionTest, ReadsOnlyTheGivenLengthAndStartsAgainOnEachEvaluation)
{
    const char buffer[] = {'2', '*', 'x', '9', ')'}; // no NUL: only 3 bytes belong to the text
    ArithmeticExpression expression(buffer, 3);
    EXPECT_EQ(expression.Evaluate(kVariables), 4);
    // A second run on the same object reads from the front again and takes x from the new table: 2
    // * 5 = 10. The temporary map lives until the statement ends, which outlasts the evaluation.
    EXPECT_EQ(expression.Evaluate(VariableMap{{"x", 5.0}}), 10);
}

// "(ArithmeticExpression.cpp:<line>)": the file's base name, no folders.
bool IsSourceLocation(std::string_view text)
{
    constexpr std::string_view prefix = "(ArithmeticExpression.cpp:";
    if (!text.starts_with(prefix) || !text.ends_with(')'))
        return false;
    // The subtraction cannot wrap: the prefix ends in ':' and the text in ')', so a text that
    // passes both checks is at least one character longer than the prefix. That shortest text
    // leaves an empty line number, which is refused below.
    const std::string_view line = text.substr(prefix.size(), text.size() - prefix.size() - 1);
    return !line.empty() && line.find_first_not_of("0123456789") == std::string_view::npos;
}

// 400 digits: more than a double holds.
const std::string kLongNumber = "1 + " + std::string(400, '9');

struct ErrorCase
{
    std::string_view text;
    std::string_view error;
    size_t caret;
};

// The last row views the characters of kLongNumber, so that string must stay defined above this
// table: such objects are initialized in order of definition. Carets count skipped spaces too: in
// "3 g 2" the operator is read as 'g2' and the caret stands at 4, under the 2. In "count((a,b))"
// the ')' at column 10 already closes count, which leaves the one at 11 as surplus.
const ErrorCase kErrorCases[] = {
    {"", "Unexpected end", 0},
    {"  ", "Unexpected end", 2},
    {"1 +", "Unexpected end", 3},
    {"-", "Unexpected end", 1},
    {"(", "Unexpected end", 1},
    {"x and", "Unexpected end", 5},
    {"()", "Missing operand", 1},
    {"1 + * 2", "Missing operand", 4},
    {"2 <> 1", "Missing operand", 3},
    {"${}", "Missing operand", 0},
    {"2 * ^3", "Unknown constant: ^3", 4},
    {"x^2", "Unknown constant: x^2", 0},
    {"count (a)", "Unknown constant: count", 0},
    {"2 max 3", "Unknown constant: ax", 3},
    {"${PX{1}}", "Unknown constant: PX{1", 0},
    {"y + 1", "Unknown constant: y", 0},
    {"${W2}", "Unknown constant: W2", 0},
    {"count(a", "Mismatched parentheses for count().", 6},
    {"count(", "Mismatched parentheses for count().", 6},
    {"count((a,b))", "Unknown character or missing operator", 11},
    {"(1 x)", "Mismatched parentheses", 3},
    {"(1+2", "Mismatched parentheses", 4},
    {"1 x", "Unknown character or missing operator", 2},
    {"1\t+2", "Unknown character or missing operator", 1},
    {"1)", "Unknown character or missing operator", 1},
    {"3x", "Unknown character or missing operator", 1},
    {"${x}y", "Unknown character or missing operator", 4},
    {"1 AND 1", "Unknown character or missing operator", 2},
    // Incomplete two-character and word operators.
    {"1 = 2", "Unknown operator '= ', did you mean '==' ?", 4},
    {"1 =2", "Unknown operator '=', did you mean '==' ?", 3},
    {"1 =< 2", "Unknown operator '=', did you mean '==' ?", 3},
    {"1 an 2", "Unknown operator 'an ', did you mean 'and' ?", 5},
    {"1 &", "Unknown operator '&', did you mean '&&' ?", 3},
    {"1 ! 2", "Unknown operator '! ', did you mean '!=' ?", 4},
    {"1 o 0", "Unknown operator 'o ', did you mean 'or' ?", 4},
    {"1 oR 0", "Unknown operator 'o', did you mean 'or' ?", 3},
    {"12abc", "Unknown operator 'a', did you mean 'and' ?", 3},
    {"1 abc", "Unknown operator 'a', did you mean 'and' ?", 3},
    {"1e5", "Unknown operator 'e', did you mean 'eq' ?", 2},
    {"1 n 2", "Unknown operator 'n ', did you mean 'ne' ?", 4},
    {"1 | 2", "Unknown operator '| ', did you mean '||' ?", 4},
    {"1 lx 2", "Unknown operator 'lx', did you mean 'lt' or 'le' ?", 3},
    {"1 l= 2", "Unknown operator 'l=', did you mean 'lt' or 'le' ?", 3},
    {"1 l", "Unknown operator 'l', did you mean 'lt' or 'le' ?", 3},
    {"3 g 2", "Unknown operator 'g2', did you mean 'gt' or 'ge' ?", 4},
    // Both sides of "or" are read: the right one fails.
    {"1 or y", "Unknown constant: y", 5},
    // An unclosed reference is reported, not read apart.
    {"${x", "Missing '}' after '${'", 0},
    {"1 + ${x + 1", "Missing '}' after '${'", 4},
    // Results that are not finite, and numbers beyond a double.
    {"1/0", "Result is not a finite number", 0},
    {"-1/0", "Result is not a finite number", 0},
    {"0/0", "Result is not a finite number", 0},
    {"5 % 0", "Result is not a finite number", 0},
    {"-8 ^ 0.5", "Result is not a finite number", 0},
    {"10 ^ 400", "Result is not a finite number", 0},
    {kLongNumber, "Number out of range", 4},
};

TEST(ArithmeticExpressionTest, ErrorsShowTheExpressionWithACaret)
{
    for (const ErrorCase& c : kErrorCases)
    {
        const std::string expected = std::string(c.error) + " in expression:\n" + std::string(c.text) + "\n" +
                                     std::string(c.caret, ' ') + "^\n";
        try
        {
            ArithmeticExpression::Evaluate(c.text, kVariables);
            // Records a failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "no error for '" << c.text << "'";
        }
        catch (const CException& error)
        {
            const std::string what = error.what();
            EXPECT_EQ(what.substr(0, expected.size()), expected) << c.text;
            // What follows the expected part must be a source location alone. std::min keeps
            // substr() from throwing std::out_of_range when the message is shorter than expected;
            // the rest is then empty and fails the check.
            EXPECT_TRUE(IsSourceLocation(what.substr(std::min(expected.size(), what.size())))) << what;
        }
    }
}

TEST(ArithmeticExpressionTest, DeepNestingIsRefusedBeforeTheStackRunsOut)
{
    const std::string shallow = std::string(100, '(') + "1" + std::string(100, ')');
    EXPECT_EQ(ArithmeticExpression::Evaluate(shallow, kVariables), 1);
    // Plus signs must not use up nesting depth: 100000 of them are accepted, while as many minus
    // signs are refused below.
    EXPECT_EQ(ArithmeticExpression::Evaluate(std::string(100000, '+') + "3", kVariables), 3);

    for (const std::string& text : {std::string(100000, '(') + "1", std::string(100000, '-') + "1",
                                    std::string(100000, '!') + "1", "1 + " + std::string(50000, '-') + "(1)"})
    {
        try
        {
            ArithmeticExpression::Evaluate(text, kVariables);
            ADD_FAILURE() << "no error for " << text.size() << " nested characters";
        }
        catch (const CException& error)
        {
            const std::string what = error.what();
            // The message repeats the whole expression, here up to 100001 characters, so just its
            // start is compared and printed.
            EXPECT_TRUE(what.starts_with("Expression nested too deeply in expression:\n"))
                << what.substr(0, 80);
        }
    }
}

TEST(ArithmeticExpressionTest, SuccessfulEvaluationAllocatesNothing)
{
#if MORV_HOOKS_COUNT_ALLOCATIONS
    using testing::tHookAllocations;
    using testing::tHookCounting;
    // Without working hooks a count of zero would prove nothing, so the test stops here if they
    // cannot be installed.
    ASSERT_TRUE(testing::InstallAllocationHooks());
    // Works out as (2 + 7) * 100 = 900, 900 >= 2 gives 1, !(2 eq 3) gives 1, and the or with 1.5 M
    // 2 = 2 keeps it at 1.
    const std::string_view text = "(${x} + PX{1}) * W >= count(a,b) and !(x eq 3) or 1.5 M x";
    HashConstants hashConstants(kVariables.begin(), kVariables.end());
    tHookAllocations = 0;
    tHookCounting = true;
    const double fromMap = ArithmeticExpression::Evaluate(text, kVariables);
    const double fromHash = ArithmeticExpression::Evaluate(text, hashConstants);
    // Counting ends before the checks, so that nothing they allocate is added.
    tHookCounting = false;
    EXPECT_EQ(fromMap, 1);
    EXPECT_EQ(fromHash, 1);
    EXPECT_EQ(tHookAllocations, 0);
    // The check is live: an error message is built on the heap.
    tHookCounting = true;
    EXPECT_THROW(ArithmeticExpression::Evaluate("1 +", kVariables), CException);
    tHookCounting = false;
    EXPECT_GT(tHookAllocations, 0);
#else
    GTEST_SKIP() << "allocations are counted in the sanitizer build";
#endif
}

struct NameCase
{
    std::string_view text;
    std::string_view name;
    size_t occupied;
};

TEST(ArithmeticExpressionTest, ExtractNameStopsAtReservedCharactersAndKeepsBraceGroups)
{
    // Only a leading "${" is stripped from the name: "a${b}c-1" keeps its braces and stops at the
    // minus. Inside a closed group reserved characters belong to the name, as in "PX{a+b}". An
    // unclosed "${x" occupies just the 2 characters of "${". Lengths are bytes, so the last two
    // bytes of the "_1.5," row, one accented letter in UTF-8, count as 2.
    const NameCase cases[] = {
        {"abc", "abc", 3},
        {"abc+1", "abc", 3},
        {"a b", "a", 1},
        {"${x}", "x", 4},
        {"${x}+1", "x", 4},
        {"${a b}", "a b", 6},
        {"${}", "", 3},
        {"${x", "x", 2},
        {"PX{a+b}", "PX{a+b}", 7},
        {"PX{a+b} * 2", "PX{a+b}", 7},
        {"$x", "$x", 2},
        {"{x}", "{x}", 3},
        {"a{b", "a{b", 3},
        {"a${b}c-1", "a${b}c", 6},
        {"x^2", "x^2", 3},
        {"tab\there", "tab\there", 8},
        {"_1.5,#\xc3\xa9", "_1.5,#\xc3\xa9", 8},
        {"", "", 0},
        {"-a", "", 0},
        {")", "", 0},
    };
    for (const NameCase& c : cases)
    {
        const ArithmeticExpression::ExtractedName found = ArithmeticExpression::ExtractName(c.text);
        EXPECT_EQ(found.name, c.name) << c.text;
        EXPECT_EQ(found.length, c.name.size()) << c.text;
        EXPECT_EQ(found.occupied, c.occupied) << c.text;
    }
}

TEST(ArithmeticExpressionTest, FirstTokenIsWhatTheFirstNameOccupies)
{
    // Unlike the extracted name, the token keeps the "${" and "}" around it. A text equal to its
    // own token passes as a constant name, so "PX{a+b}" does and "Gain(dB)" does not.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Osc_Level", "Osc_Level"}, {"My Const", "My"}, {"a-b", "a"},      {"a|b", "a"},
        {"Gain(dB)", "Gain"},       {"${x}", "${x}"},   {"${x}y", "${x}"}, {"${x", "${"},
        {"PX{a+b}", "PX{a+b}"},     {" lead", ""},      {"", ""},
    };
    for (const auto& [text, token] : cases)
        EXPECT_EQ(ArithmeticExpression::GetFirstToken(text), token) << text;
}

TEST(ArithmeticExpressionTest, ReservedCharactersAreTheFifteenOperatorCharacters)
{
    // The power sign ^ is not in the set, so "x^2" is read as one name while "x ^ 2" is a power.
    EXPECT_EQ(ArithmeticExpression::ReservedCharacters, " ()*/\\%+-<>=!&|");
    EXPECT_EQ(ArithmeticExpression::ReservedCharacters.size(), 15u);
}

} // namespace
} // namespace Brenvik
