/*
 * Pins down how AttributeValue picks its alternative, converts, refuses, shares strings and
 * compares. Accepted conversions are checked one by one, while refusals and equality run through
 * tables of cases, each row traced by its description. Refusals are compared by exception type and
 * by full message text, so a changed wording in AttributeValue.cpp fails here. String sharing is
 * checked through addresses, since equal contents would not reveal a copy.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributeValue.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{
namespace
{

// Full alpha with zero colour channels, so messages show FF000000 and a lost alpha would be
// noticed.
const juce::Colour kOpaqueBlack(0xFF000000u);

TEST(AttributeValueTest, ConstructionPicksTheAlternativeOfTheType)
{
    // An unsigned underlying type, narrower than 64 bits, shows that an enumeration follows the
    // signedness of that type and not its width.
    enum class Small : uint8_t
    {
        A
    };
    EXPECT_EQ(AttributeValue(true).GetIndex(), AttributeValue::kBool);
    EXPECT_EQ(AttributeValue(-3).GetIndex(), AttributeValue::kSigned);
    // This enumeration is a signed case, the counterpart of Small below.
    EXPECT_EQ(AttributeValue(juce::FlexItem::AlignSelf::center).GetIndex(), AttributeValue::kSigned);
    EXPECT_EQ(AttributeValue(3u).GetIndex(), AttributeValue::kUnsigned);
    EXPECT_EQ(AttributeValue(Small::A).GetIndex(), AttributeValue::kUnsigned);
    EXPECT_EQ(AttributeValue(2.5f).GetIndex(), AttributeValue::kFloating);
    // A string literal must not decay to a pointer and end up as a bool; the const char*
    // constructor prevents that.
    EXPECT_EQ(AttributeValue("text").GetIndex(), AttributeValue::kOwnedString);
    const std::string text = "text";
    // Construction from a std::string copies. Referring to it takes the explicit Reference call of
    // the next check.
    EXPECT_EQ(AttributeValue(text).GetIndex(), AttributeValue::kOwnedString);
    EXPECT_EQ(AttributeValue::Reference(text).GetIndex(), AttributeValue::kStringReference);
    EXPECT_EQ(AttributeValue(kOpaqueBlack).GetIndex(), AttributeValue::kColour);
}

TEST(AttributeValueTest, NumbersConvertWhenTheyFit)
{
    // The largest value the unsigned to signed conversion accepts; one more is a refused case in
    // the next test.
    constexpr uint64_t int64Max = 9223372036854775807u;
    EXPECT_EQ(static_cast<int64_t>(AttributeValue(int64Max)), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(static_cast<int64_t>(AttributeValue(3.7)), 3);
    // Truncation goes towards zero; rounding down would give -4.
    EXPECT_EQ(static_cast<int64_t>(AttributeValue(-3.7)), -3);
    EXPECT_EQ(static_cast<uint64_t>(AttributeValue(3.7)), 3u);
    EXPECT_EQ(static_cast<int>(AttributeValue(int64_t{2147483647})), 2147483647);
    // Written as a subtraction because 2147483648 doesn't fit in an int, so its negation would be
    // of a wider type.
    EXPECT_EQ(static_cast<int>(AttributeValue(int64_t{-2147483647 - 1})), -2147483647 - 1);
    EXPECT_EQ(static_cast<unsigned>(AttributeValue(uint64_t{4294967295u})), 4294967295u);
    // Just below the largest float, about 3.4e38.
    EXPECT_EQ(static_cast<float>(AttributeValue(3.0e38)), 3.0e38f);
    // The double 0.1 has no equal float, so this shows that rounding is accepted and only the
    // range is checked.
    EXPECT_EQ(static_cast<float>(AttributeValue(0.1)), 0.1f);
    EXPECT_EQ(static_cast<double>(AttributeValue(true)), 1.0);
    EXPECT_EQ(static_cast<int64_t>(AttributeValue(true)), 1);
    EXPECT_EQ(static_cast<uint64_t>(AttributeValue(false)), 0u);
    EXPECT_EQ(static_cast<double>(AttributeValue(uint64_t{5})), 5.0);
    // A literal 0 could also be a null const char*, but the integer template matches int exactly
    // and wins.
    EXPECT_FALSE(static_cast<bool>(AttributeValue(0)));
    EXPECT_TRUE(static_cast<bool>(AttributeValue(-2)));
    EXPECT_TRUE(static_cast<bool>(AttributeValue(0.25)));
    // The operator is called by name so that the conversions to numbers can't compete by way of a
    // Colour constructor.
    EXPECT_EQ(AttributeValue(kOpaqueBlack).operator juce::Colour(), kOpaqueBlack);
}

// Each row holds a value, a conversion and the exception it must cause. Range rows sit on or just
// past a limit: 2^63 for int64, 2^32 for unsigned, -2^31 - 1 for int. For doubles below -2^63 the
// nearest neighbour is 2^11 away, hence -2^63 - 2^11.
TEST(AttributeValueTest, RefusedConversionsThrowWithTheirMessages)
{
    enum Thrown
    {
        OutOfRange,
        InvalidArgument
    };
    struct Case
    {
        const char* what;
        // The implicit constructors let rows give plain literals: -1 becomes a signed value and
        // 2.5 a floating one.
        AttributeValue value;
        // Each lambda below has a type of its own; std::function gives them a common one for the
        // table.
        std::function<void(const AttributeValue&)> convert;
        Thrown thrown;
        // A std::string rather than a literal because the 1e39 rows build their text with
        // std::to_string.
        std::string message;
    };
    // The outer cast to void discards the result, as only the exception matters.
    const auto toBool = [](const AttributeValue& v) { static_cast<void>(static_cast<bool>(v)); };
    const auto toInt64 = [](const AttributeValue& v) { static_cast<void>(static_cast<int64_t>(v)); };
    const auto toUint64 = [](const AttributeValue& v) { static_cast<void>(static_cast<uint64_t>(v)); };
    const auto toInt = [](const AttributeValue& v) { static_cast<void>(static_cast<int>(v)); };
    const auto toUnsigned = [](const AttributeValue& v) { static_cast<void>(static_cast<unsigned>(v)); };
    const auto toDouble = [](const AttributeValue& v) { static_cast<void>(static_cast<double>(v)); };
    const auto toFloat = [](const AttributeValue& v) { static_cast<void>(static_cast<float>(v)); };
    const auto toString = [](const AttributeValue& v)
    { static_cast<void>(static_cast<const std::string&>(v)); };
    const auto toView = [](const AttributeValue& v) { static_cast<void>(static_cast<std::string_view>(v)); };
    const auto toColour = [](const AttributeValue& v) { static_cast<void>(v.operator juce::Colour()); };
    const std::string abc = "abc";
    // Copies abc, whereas the next value refers to it. Both give the same messages, so the two
    // string alternatives must be refused alike.
    const AttributeValue owned(abc);
    const AttributeValue reference = AttributeValue::Reference(abc);
    const AttributeValue black(kOpaqueBlack);

    const Case cases[] = {
        {"2^63 to int64", uint64_t{9223372036854775808u}, toInt64, OutOfRange,
         "Attribute value '9223372036854775808' doesn't fit in an int64."},
        {"-1 to uint64", -1, toUint64, OutOfRange, "Attribute value '-1' doesn't fit in an uint64."},
        {"-0.5 to uint64", -0.5, toUint64, OutOfRange,
         "Attribute value '-0.500000' doesn't fit in an uint64."},
        {"2^63 as double to int64", 9223372036854775808.0, toInt64, OutOfRange,
         "Attribute value '9223372036854775808.000000' doesn't fit in an int64."},
        {"-2^63 - 2^11 to int64", -9223372036854777856.0, toInt64, OutOfRange,
         "Attribute value '-9223372036854777856.000000' doesn't fit in an int64."},
        {"2^64 to uint64", 18446744073709551616.0, toUint64, OutOfRange,
         "Attribute value '18446744073709551616.000000' doesn't fit in an uint64."},
        {"NaN to int64", std::nan(""), toInt64, OutOfRange, "Attribute value 'nan' doesn't fit in an int64."},
        {"NaN to uint64", std::nan(""), toUint64, OutOfRange,
         "Attribute value 'nan' doesn't fit in an uint64."},
        {"3000000000 to int", int64_t{3000000000}, toInt, OutOfRange,
         "Attribute value '3000000000' doesn't fit in an int."},
        {"1e10 to int quotes the int64", 1.0e10, toInt, OutOfRange,
         "Attribute value '10000000000' doesn't fit in an int."},
        {"-2^31 - 1 to int", int64_t{-2147483649}, toInt, OutOfRange,
         "Attribute value '-2147483649' doesn't fit in an int."},
        {"2^32 to unsigned", uint64_t{4294967296u}, toUnsigned, OutOfRange,
         "Attribute value '4294967296' doesn't fit in an unsigned."},
        {"-1 to unsigned", -1, toUnsigned, OutOfRange, "Attribute value '-1' doesn't fit in an uint64."},
        {"1e39 to float", 1.0e39, toFloat, OutOfRange,
         "Attribute value '" + std::to_string(1.0e39) + "' doesn't fit in a float."},
        {"-1e39 to float", -1.0e39, toFloat, OutOfRange,
         "Attribute value '" + std::to_string(-1.0e39) + "' doesn't fit in a float."},
        {"NaN to float", std::nan(""), toFloat, OutOfRange, "Attribute value 'nan' doesn't fit in a float."},
        {"owned string to int", owned, toInt, InvalidArgument,
         "std::string attribute 'abc' can't implicitly convert to int. Use ToInt()"},
        {"string reference to int", reference, toInt, InvalidArgument,
         "std::string attribute 'abc' can't implicitly convert to int. Use ToInt()"},
        {"string to uint64", owned, toUint64, InvalidArgument,
         "std::string attribute 'abc' can't implicitly convert to unsigned. Use ToUnsigned()"},
        {"string to double", reference, toDouble, InvalidArgument,
         "std::string attribute 'abc' can't implicitly convert to double. Use ToDouble()"},
        {"string to float", owned, toFloat, InvalidArgument,
         "std::string attribute 'abc' can't implicitly convert to double. Use ToDouble()"},
        {"string to bool", owned, toBool, InvalidArgument,
         "std::string attribute 'abc' can't convert to bool."},
        {"string to colour", reference, toColour, InvalidArgument,
         "std::string attribute 'abc' can't implicitly convert to Colour. Use ToColour()"},
        {"colour to bool", black, toBool, InvalidArgument,
         "Colour attribute 'FF000000' can't convert to bool"},
        {"colour to int64", black, toInt64, InvalidArgument,
         "Colour attribute 'FF000000' can't convert to int"},
        {"colour to uint64", black, toUint64, InvalidArgument,
         "Colour attribute 'FF000000' can't convert to int"},
        {"colour to double", black, toDouble, InvalidArgument,
         "Colour attribute 'FF000000' can't convert to double"},
        {"colour to string", juce::Colour(0x80FFA500u), toString, InvalidArgument,
         "Colour attribute '80FFA500' can't implicitly convert to string. Use ToString()."},
        {"7 to string", 7, toString, InvalidArgument,
         "Number attribute '7' can't implicitly convert to string. Use ToString()."},
        {"true to string view", true, toView, InvalidArgument,
         "Number attribute '1' can't implicitly convert to string. Use ToString()."},
        {"2.5 to colour", 2.5, toColour, InvalidArgument,
         "Number attribute '2.500000' can't convert to juce::Colour."},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        try
        {
            c.convert(c.value);
            // Reached only if the conversion returned. It records a failure without leaving the
            // test, so the remaining rows still run.
            ADD_FAILURE() << "nothing thrown";
        }
        catch (const std::out_of_range& error)
        {
            // The two exception types are siblings under std::logic_error, so neither handler can
            // catch the other's. Any other type escapes the loop and ends the test.
            EXPECT_EQ(c.thrown, OutOfRange);
            // The std::string operand makes this a comparison of contents, not of pointers.
            EXPECT_EQ(error.what(), c.message);
        }
        catch (const std::invalid_argument& error)
        {
            EXPECT_EQ(c.thrown, InvalidArgument);
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(AttributeValueTest, StringsAreServedWithoutCopies)
{
    const std::string original = "shared";
    const AttributeValue reference = AttributeValue::Reference(original);
    EXPECT_EQ(&static_cast<const std::string&>(reference), &original);
    // Comparing data pointers shows that the view, too, looks into the original string.
    EXPECT_EQ(static_cast<std::string_view>(reference).data(), original.data());

    // A copied reference still refers to the same string; a copied owned
    // string is a string of its own.
    const AttributeValue copiedReference = reference;
    EXPECT_EQ(&static_cast<const std::string&>(copiedReference), &original);
    const AttributeValue owned(original);
    // The value made its own copy on construction, so its address differs from that of its source.
    EXPECT_NE(&static_cast<const std::string&>(owned), &original);
    // Not const, as it is assigned to twice below.
    AttributeValue copiedOwned = owned;
    EXPECT_NE(&static_cast<const std::string&>(copiedOwned), &static_cast<const std::string&>(owned));
    EXPECT_EQ(static_cast<const std::string&>(copiedOwned), "shared");

    // Assignment over an owned string keeps the value owning its text.
    copiedOwned = AttributeValue(std::string("other"));
    // The assigned temporary is gone by now, so the text must have been moved or copied into the
    // value.
    EXPECT_EQ(copiedOwned.GetIndex(), AttributeValue::kOwnedString);
    EXPECT_EQ(static_cast<const std::string&>(copiedOwned), "other");
    copiedOwned = reference;
    // Assigning a reference value switches the alternative and adopts the address of original,
    // dropping the owned text.
    EXPECT_EQ(&static_cast<const std::string&>(copiedOwned), &original);
}

TEST(AttributeValueTest, EqualityKeepsCategoriesApart)
{
    // Must outlive the table, whose first row refers to it.
    const std::string ab = "ab";
    // The explicit length keeps all three bytes. From the literal alone the string would end at
    // the zero byte, become "a" and equal the other side of its row.
    const std::string withZero("a\0b", 3);
    struct Case
    {
        const char* what;
        AttributeValue a;
        AttributeValue b;
        bool equal;
    };
    // Width doesn't separate values but signedness does: the int -5 equals the int64_t -5, while 5
    // and 5u differ. 2.5f equals 2.5 because it widens exactly.
    const Case cases[] = {
        {"owned and reference with the same bytes", AttributeValue("ab"), AttributeValue::Reference(ab),
         true},
        {"strings of other lengths", AttributeValue("ab"), AttributeValue("abc"), false},
        {"embedded zero byte", AttributeValue(withZero), AttributeValue("a"), false},
        {"signed 5 and unsigned 5", 5, 5u, false},
        {"true and signed 1", true, 1, false},
        {"1.0 and signed 1", 1.0, 1, false},
        {"string and number", AttributeValue("1"), 1, false},
        {"same signed", -5, int64_t{-5}, true},
        {"same double", 2.5, 2.5f, true},
        {"same colour", juce::Colour(0x80102030u), juce::Colour(0x80102030u), true},
        {"colours differing in alpha", juce::Colour(0x80102030u), juce::Colour(0x81102030u), false},
        {"bools", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The swapped operands must give the same answer, as the comparison branches on both
        // sides.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

} // namespace
} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
