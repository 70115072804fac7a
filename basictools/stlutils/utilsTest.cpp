/*
 * Checks the string helpers against small tables of inputs and expected results, grouped into
 * suites for replacing, splitting, case, trimming, joining, numbers, random ids and name
 * characters. Most tests loop over a local array of cases and put the input into the failure text,
 * so that a failing row can be told from its neighbours. Where a helper has two forms, one table
 * feeds both, which keeps them in agreement. The tests share no state, so they can run in any
 * order or alone. Changing an expected value here means changing behaviour that callers may rely
 * on.
 */
#include "basictools/stlutils/utils.h"

#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "basictools/CException.h"
#include "basictools/testing/LogCapture.h"

namespace Brenvik
{
namespace
{

using Brenvik::testing::LogCapture;

TEST(StringReplaceTest, ReplaceAllCases)
{
    struct Case
    {
        const char* text;
        const char* what;
        const char* with;
        const char* expected;
        bool replaced;
    };
    const Case cases[] = {
        {"aaa", "a", "aa", "aaaaaa", true}, // inserted text is not searched again
        {"aaa", "b", "x", "aaa", false},
        {"a/./b/./c", "/./", "/", "a/b/c", true},
        {"abab", "ab", "", "", true},
        {"abc", "", "x", "abc", false}, // empty what changes nothing
        {"", "a", "b", "", false},
        {"xaaay", "aa", "a", "xaay", true}, // left to right, no overlap
        {"caf\xc3\xa9!", "\xc3\xa9", "e", "cafe!", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.what);
        // The in-place form changes its argument, so each row works on a fresh copy.
        std::string text = c.text;
        EXPECT_EQ(ReplaceAllInPlace(text, c.what, c.with), c.replaced);
        EXPECT_EQ(text, c.expected);

        // Starts as the opposite of the expected flag: a ReplaceAll that forgot to write it would
        // fail in rows of both kinds.
        bool replaced = !c.replaced;
        EXPECT_EQ(ReplaceAll(c.text, c.what, c.with, replaced), c.expected);
        EXPECT_EQ(replaced, c.replaced);
    }
}

TEST(StringReplaceTest, SubstituteNumericConstants)
{
    const NumericConstantMap constants = {{"HALF", 0.5}, {"Q", 12.25},         {"BIG", 1000000.0},
                                          {"PW", 7.0},   {"THIRD", 1.0 / 3.0}, {"", 3.0}};
    // Values are written with six significant digits, and large ones with an exponent: 1000000
    // becomes 1e+06 and 1/3 becomes 0.333333, while 12.25 is short enough to stay exact.
    EXPECT_EQ(SubstituteNumericConstants("HALF*Q+BIG-THIRD", constants, {}), "0.5*12.25+1e+06-0.333333");
    // The last argument lists names to leave alone. PW has the value 7 in the map but is listed,
    // so it stays as text, while HALF is not listed and becomes 0.5.
    EXPECT_EQ(SubstituteNumericConstants("PW+HALF+PW", constants, {"PW", "PH", "PXE", "PYE", "FILL"}),
              "PW+0.5+PW");
    EXPECT_EQ(SubstituteNumericConstants("nothing here", constants, {}), "nothing here");
}

TEST(StringSplitTest, AnyOfAndWholeDelimiter)
{
    struct Case
    {
        const char* text;
        const char* delimiters;
        bool whole;
        uint32_t maxCount;
        std::vector<std::string> expected;
    };
    // Without whole, empty pieces are dropped, so ",a,,b," gives only a and b. With whole, empty
    // pieces in the middle and at the end are kept but the one before a leading delimiter is not:
    // the same text gives a, empty, b, empty. maxCount cuts the list short: "a b c" with 2 gives a
    // and b, and the rest is lost rather than joined to the last piece.
    const Case cases[] = {
        {",a,,b,", ",", false, kSplitUnlimited, {"a", "b"}},
        {",a,,b,", ",", true, kSplitUnlimited, {"a", "", "b", ""}},
        {"a b c", " ", false, 2, {"a", "b"}},
        {"a b c", " ", true, 2, {"a", "b"}},
        {"a\t b;c", "\t ;", false, kSplitUnlimited, {"a", "b", "c"}},
        {",,,", ",", false, kSplitUnlimited, {}},
        {"", ",", false, kSplitUnlimited, {}},
        {"abc", "", false, kSplitUnlimited, {"abc"}},
        {"abc", ",", false, 0, {}},
        {"a,,b", ",", true, kSplitUnlimited, {"a", "", "b"}},
        {"a,b,", ",", true, kSplitUnlimited, {"a", "b", ""}},
        {",a", ",", true, kSplitUnlimited, {"a"}},
        {"", ",", true, kSplitUnlimited, {""}},
        {",", ",", true, kSplitUnlimited, {""}},
        {"line1\nline2", "\n", true, kSplitUnlimited, {"line1", "line2"}},
        {"a::b:c", "::", true, kSplitUnlimited, {"a", "b:c"}},     // the delimiter is one text
        {"a::b:c", "::", false, kSplitUnlimited, {"a", "b", "c"}}, // any of its bytes
        {"abc", "", true, kSplitUnlimited, {"abc"}},
        {"a,b", ",", true, 0, {}},
    };
    for (const Case& c : cases)
    {
        // The trace names the mode too, since several texts appear once with whole and once
        // without.
        SCOPED_TRACE(std::string("'") + c.text + "' at '" + c.delimiters +
                     "' whole=" + (c.whole ? "1" : "0"));
        std::vector<std::string> pieces;
        SplitString(c.text, pieces, c.delimiters, c.whole, c.maxCount);
        EXPECT_EQ(pieces, c.expected);

        // The view form must give the same pieces. They are copied into strings only to compare
        // them with the expected list.
        std::vector<std::string_view> views;
        SplitStringView(c.text, views, c.delimiters, c.whole, c.maxCount);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.expected);
    }
}

TEST(StringSplitTest, AppendsWithoutClearingAndViewsPointIntoText)
{
    // An element is there before the call, so a split that cleared its output would lose "keep".
    std::vector<std::string> pieces = {"keep"};
    SplitString("x/y", pieces, "/");
    EXPECT_EQ(pieces, (std::vector<std::string>{"keep", "x", "y"}));

    const std::string text = "1.2.3";
    std::vector<std::string_view> views;
    SplitStringView(text, views, ".");
    // ASSERT ends the test here on a wrong count, since views[2] below would otherwise read past
    // the end.
    ASSERT_EQ(views.size(), 3u);
    // Compares addresses, not contents: the third piece of "1.2.3" starts at offset 4 of text
    // itself. Such views are valid only as long as the text they were split from.
    EXPECT_EQ(views[2].data(), text.data() + 4);
}

TEST(StringCaseTest, OnlyAsciiLettersChange)
{
    // "É" in UTF-8 must come through byte for byte.
    EXPECT_EQ(ToLowerAscii("Arp MODE \xC3\x89 9"), "arp mode \xC3\x89 9");
    EXPECT_EQ(ToUpperAscii("Small z-a \xC3\xA9"), "SMALL Z-A \xC3\xA9");
    EXPECT_EQ(ToLowerAscii(""), "");
}

TEST(StringTrimTest, TrimCharacters)
{
    struct Case
    {
        const char* text;
        const char* characters;
        const char* expected;
    };
    // Only the two ends are trimmed, so the blank inside "a b" stays. The characters form a set
    // whose order does not matter, and a text made up of them alone ends up empty.
    const Case cases[] = {
        {" \t a b \r\n", " \t\n\r", "a b"},
        {"xxaxx", "x", "a"},
        {"   ", " ", ""},
        {"", " ", ""},
        {" a ", "", " a "},
        {"abc", "xyz", "abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimCharacters(c.text, c.characters), c.expected) << "'" << c.text << "'";
}

TEST(StringJoinTest, JoinsWithSeparator)
{
    const std::vector<std::string> words = {"a", "bb", "", "c"};
    // An empty element still gets its separators, which gives the ", , " between bb and c.
    EXPECT_EQ(stlutils::join(words.begin(), words.end(), std::string(", ")), "a, bb, , c");
    EXPECT_EQ(stlutils::join(words.cbegin(), words.cend(), "/"), "a/bb//c");
    EXPECT_EQ(stlutils::join(words.begin(), words.begin() + 1, "/"), "a");
    EXPECT_EQ(stlutils::join(words.begin(), words.begin(), "/"), "");
    EXPECT_EQ(stlutils::join(words.begin(), words.end(), ""), "abbc");

    // List and set iterators cannot be subtracted or compared with <, so join has to manage with
    // stepping forward. The set hands out its elements sorted, hence a before b.
    const std::list<std::string> list = {"x", "y"};
    EXPECT_EQ(stlutils::join(list.begin(), list.end(), "+"), "x+y");
    const std::set<std::string> set = {"b", "a"};
    EXPECT_EQ(stlutils::join(set.begin(), set.end(), std::string("|")), "a|b");
}

TEST(StringJoinTest, ReversedRangeThrowsInvalidArgument)
{
    const std::vector<std::string> words = {"a", "b"};
    const std::deque<std::string> deque = {"a", "b"};
    // The unary plus turns each lambda into a plain function pointer. Two lambdas have two
    // different types, and the braced list could not be deduced from them. Both take both
    // containers for the same reason, though each uses one.
    for (auto call : {+[](const std::vector<std::string>&w, const std::deque<std::string>&)
                      { return stlutils::join(w.end(), w.begin(), ","); },
                      +[](const std::vector<std::string>&, const std::deque<std::string>&d)
                      { return stlutils::join(d.end(), d.begin(), std::string(",")); }})
    {
        try
        {
            call(words, deque);
            // Reached only if the call returned. An exception of another type passes the handler
            // below and fails the test through the framework.
            ADD_FAILURE() << "no exception";
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_STREQ(e.what(), "stlutils::join : end must be reachable from begin");
        }
    }
}

TEST(StringNumberTest, IsNumber)
{
    // Digits on one side of the point are enough, and a plus sign is allowed.
    for (const char* text : {"12", "-1.5", "3e2", "1.", "+4", ".5", "0"})
        EXPECT_TRUE(IsNumber(text)) << "'" << text << "'";
    // The whole text must be the number, so a blank at either end refuses it. "1e60" is well
    // formed but lies above the largest float, about 3.4e38.
    for (const char* text : {" 1", "1 ", "1x", "abc", "", "1e60", "-", "."})
    {
        EXPECT_FALSE(IsNumber(text)) << "'" << text << "'";
        EXPECT_FALSE(ReadFloat(text).has_value()) << "'" << text << "'";
    }
    // What IsNumber accepts reads, the tiniest values as the nearest float.
    const std::pair<const char*, float> read[] = {
        {"-1.5", -1.5f}, {"3e2", 300.0f}, {"1e-40", 1e-40f}, {"1e-50", 0.0f}};
    for (const auto& [text, value] : read)
    {
        EXPECT_TRUE(IsNumber(text)) << text;
        // ASSERT, because the next line dereferences the optional, which is undefined when it is
        // empty.
        ASSERT_TRUE(ReadFloat(text).has_value()) << text;
        EXPECT_FLOAT_EQ(*ReadFloat(text), value) << text;
    }
}

// Read as std::stoi reads, but only CException leaves, naming the field.
TEST(StringNumberTest, ParseLeadingInt32)
{
    // Leading blanks and one sign are accepted, and reading stops at the first byte that is not a
    // digit, so "+5.9" gives 5. The last two rows are the ends of the 32-bit range.
    const struct
    {
        const char* text;
        int32_t value;
    } good[] = {
        {"12", 12}, {" \t-7x", -7}, {"+5.9", 5}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}};
    for (const auto& c : good)
        EXPECT_EQ(ParseLeadingInt32(c.text, "f"), c.value) << c.text;

    // The last row is one above the largest value and gets a message of its own, apart from texts
    // that hold no number at the start.
    const struct
    {
        const char* text;
        const char* message;
    } bad[] = {
        {"", "f: not an integer: \"\"("},
        {"..", "f: not an integer: \"..\"("},
        {"+-1", "f: not an integer: \"+-1\"("},
        {"x1", "f: not an integer: \"x1\"("},
        {"2147483648", "f: integer out of range: \"2147483648\"("},
    };
    for (const auto& c : bad)
    {
        try
        {
            ParseLeadingInt32(c.text, "f");
            ADD_FAILURE() << c.text;
        }
        catch (const CException& error)
        {
            // Searching backwards from position 0 can match only at position 0, so this tests how
            // the message begins. What follows the opening bracket is left free.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
}

TEST(StringNumberTest, NaturalLess)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool expected;
    };
    // Digit runs compare as numbers, so img9 comes before IMG10 although '9' is above '1'. Runs of
    // equal value fall back to their bytes: x01 and x1 are both 1, then '0' sorts before '1'.
    // Letters compare without case, and ABC is not less than abc.
    const Case cases[] = {
        {"img9", "IMG10", true},   {"IMG10", "img9", false}, {"track2", "Track10", true},
        {"x01", "x1", true},       {"x1", "x01", false},     {"abc", "abcd", true},
        {"abcd", "abc", false},    {"a", "", false},         {"", "a", true},
        {"", "", false},           {"ABC", "abc", false},    {"abc", "ABD", true},
        {"a_", "aB", true}, // '_' (95) sorts before 'b' (98) once lower-cased
        {"file 5", "file5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NaturalLess(c.a, c.b), c.expected) << "'" << c.a << "' < '" << c.b << "'";
}

TEST(StringNumberTest, NaturalLessOverflowingDigitRuns)
{
    // Must exist before the first comparison, as the count below covers the messages of all five.
    LogCapture log({"common"});
    const std::string huge = "a99999999999999999999"; // beyond 64 bits
    const std::string max = "a9223372036854775807";   // exactly the largest 64-bit value
    const std::string huge2 = "a19999999999999999999";

    EXPECT_TRUE(NaturalLess("a5", huge));   // b overflows: always larger
    EXPECT_FALSE(NaturalLess(huge, "a5"));  // a overflows: taken as the largest value
    EXPECT_FALSE(NaturalLess(huge, max));   // equal values, then '9' < '9'
    EXPECT_FALSE(NaturalLess(huge, huge2)); // both overflow: '9' < '1' on raw bytes
    EXPECT_TRUE(NaturalLess(huge2, huge));
    // One message for each run that overflows: one in each of the first three comparisons, two in
    // each of the last two, so 1+1+1+2+2 = 7. The run in max still fits and adds none.
    EXPECT_EQ(log.Matching("Conversion from string to Long Long Int reached out of range.").size(), 7u);
    for (const std::string& line : log.Lines())
        EXPECT_NE(line.find("error"), std::string::npos) << line;
}

TEST(StringNumberTest, FormatByteSize)
{
    struct Case
    {
        uint64_t bytes;
        const char* expected;
    };
    // Division drops the remainder: 1536 bytes are 1.5 kB and show as 1, and 3000000 bytes are
    // about 2.86 MB and show as 2. The largest 64-bit value is one byte short of 16 EB, hence 15.
    const Case cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1 kB"},
        {1536, "1 kB"},
        {1048575, "1023 kB"},
        {1048576, "1 MB"},
        {3000000, "2 MB"},
        {uint64_t(1) << 30, "1 GB"},
        {uint64_t(5) << 40, "5 TB"},
        {uint64_t(1) << 50, "1 PB"},
        {uint64_t(1) << 60, "1 EB"},
        {UINT64_MAX, "15 EB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), c.expected) << c.bytes;
}

TEST(StringNumberTest, HexToBytes)
{
    struct Case
    {
        const char* text;
        std::vector<uint8_t> expected;
    };
    // Two characters make one byte, in either case. A text of odd length gives nothing at all, not
    // even its complete pairs. A pair without any digit gives 0, so the result of "zz" looks like
    // that of "00".
    const Case cases[] = {
        {"48656c6c6f", {'H', 'e', 'l', 'l', 'o'}},
        {"FF00aB", {0xFF, 0x00, 0xAB}},
        {"abc", {}},
        {"", {}},
        {"zz", {0}},
        {"a", {}},
        {"1z", {1}},    // reading stops at the first non-hexadecimal byte
        {" f", {0x0F}}, // leading blanks are skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(HexToBytes(c.text), c.expected) << "'" << c.text << "'";
}

TEST(StringRandomTest, GenerateRandomHexString)
{
    EXPECT_EQ(GenerateRandomHexString("no-percent"), "no-percent");
    EXPECT_EQ(GenerateRandomHexString(""), "");

    const std::string pattern = "%%%%-%%%%-%%%%-%%%%";
    const auto hasShape = [&pattern](const std::string& id)
    {
        // Checked first, so that the loop can index pattern with the positions of id.
        if (id.size() != pattern.size())
            return false;
        for (size_t i = 0; i < id.size(); ++i)
        {
            const bool hexDigit = (id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f');
            // At a '%' any lower-case hexadecimal digit will do; elsewhere the character must be
            // the pattern's own, here the dashes.
            if (pattern[i] == '%' ? !hexDigit : id[i] != pattern[i])
                return false;
        }
        return true;
    };
    // A set keeps equal ids once, so its size reaches 20 only when all of them differ.
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i)
    {
        const std::string id = GenerateRandomHexString(pattern);
        EXPECT_TRUE(hasShape(id)) << id;
        seen.insert(id);
    }
    // 64 random bits each: a repeat means the generator is not reseeded.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(StringNamesTest, NameCharacterSets)
{
    EXPECT_EQ(AllowedNameCharacters.size(), 74u);
    // The last two escapes stand for one character each, a backslash and a double quote, which
    // makes 13 in all.
    EXPECT_EQ(ReservedNameCharacters, "+,;:!?=<>#/\\\"");
    EXPECT_EQ(ReservedNameCharacters.size(), 13u);
    // The two sets must not overlap, or a character would be both allowed and reserved.
    for (char c : ReservedNameCharacters)
        EXPECT_EQ(AllowedNameCharacters.find(c), std::string_view::npos) << c;
}

} // namespace
} // namespace Brenvik
