/*
 * Turns the stored alternative of an attribute value into the type a caller asks for, or throws.
 * The bool, 64-bit and double conversions switch on the index of the variant. Those to int and
 * unsigned go through the 64-bit ones and the one to float through double, adding a narrower range
 * check. Refusals quote the value through GetText, which therefore has to handle every
 * alternative. Equality compares the stored alternatives and converts nothing.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributeValue.h"

#include <limits>
#include <stdexcept>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace
{

// 2^63 and 2^64, exactly representable as doubles.
constexpr double kTwoPow63 = 9223372036854775808.0;
// Both serve as exclusive upper bounds. The largest int64_t, 2^63 - 1, has no exact double and
// would round up to 2^63, so an inclusive test against it would let 2^63 through.
constexpr double kTwoPow64 = 18446744073709551616.0;

std::string Quoted(const char* prefix, const std::string& text, const char* suffix)
{
    return std::string(prefix) + "'" + text + "'" + suffix;
}

// Never returns, so callers place their narrowing cast right after the range check without an else
// branch.
[[noreturn]] void ThrowDoesNotFit(const std::string& text, const char* target)
{
    throw std::out_of_range(Quoted("Attribute value ", text, " doesn't fit in ") + target + ".");
}

} // namespace

std::string AttributeValue::GetText() const
{
    switch (mValue.index())
    {
    case kBool:
        return std::get<kBool>(mValue) ? "1" : "0";
    case kSigned:
        return std::to_string(std::get<kSigned>(mValue));
    case kUnsigned:
        return std::to_string(std::get<kUnsigned>(mValue));
    case kFloating:
        // Six decimals are printed, so 2.5 reads 2.500000 and 1e-9 reads 0.000000; the text is for
        // messages and can't restore the number.
        return std::to_string(std::get<kFloating>(mValue));
    case kColour:
        // The argument true keeps alpha in the text: 0x80FFA500 reads 80FFA500.
        return std::get<kColour>(mValue).toDisplayString(true).toStdString();
    default:
        return GetString();
    }
}

// For a number or a colour the second std::get throws std::bad_variant_access. The result is valid
// only while the string it refers to lives, be it this object's own or the outside one.
const std::string& AttributeValue::GetString() const
{
    if (mValue.index() == kOwnedString)
        return std::get<kOwnedString>(mValue);
    return std::get<kStringReference>(mValue).get();
}

AttributeValue::operator bool() const
{
    switch (mValue.index())
    {
    case kBool:
        return std::get<kBool>(mValue);
    case kSigned:
        return std::get<kSigned>(mValue) != 0;
    case kUnsigned:
        return std::get<kUnsigned>(mValue) != 0;
    case kFloating:
        // A NaN differs from 0.0 and so converts to true; -0.0 equals it and gives false.
        return std::get<kFloating>(mValue) != 0.0;
    case kColour:
        throw std::invalid_argument(Quoted("Colour attribute ", GetText(), " can't convert to bool"));
    default:
        throw std::invalid_argument(Quoted("std::string attribute ", GetText(), " can't convert to bool."));
    }
}

AttributeValue::operator int64_t() const
{
    switch (mValue.index())
    {
    case kBool:
        return std::get<kBool>(mValue) ? 1 : 0;
    case kSigned:
        return std::get<kSigned>(mValue);
    case kUnsigned:
    {
        const uint64_t value = std::get<kUnsigned>(mValue);
        // 2^63 - 1 passes and 2^63 throws; without the test the cast would turn 2^63 into a
        // negative number.
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            ThrowDoesNotFit(GetText(), "an int64");
        return static_cast<int64_t>(value);
    }
    case kFloating:
    {
        // Written so that a NaN fails the test too.
        const double value = std::get<kFloating>(mValue);
        // The lower bound is inclusive because -2^63 is itself an int64_t. The test must precede
        // the cast, which is undefined for a double out of range; within range it truncates
        // towards zero, so -3.7 gives -3.
        if (!(value >= -kTwoPow63 && value < kTwoPow63))
            ThrowDoesNotFit(GetText(), "an int64");
        return static_cast<int64_t>(value);
    }
    case kColour:
        throw std::invalid_argument(Quoted("Colour attribute ", GetText(), " can't convert to int"));
    default:
        throw std::invalid_argument(
            Quoted("std::string attribute ", GetText(), " can't implicitly convert to int. Use ToInt()"));
    }
}

AttributeValue::operator uint64_t() const
{
    switch (mValue.index())
    {
    case kBool:
        return std::get<kBool>(mValue) ? 1 : 0;
    case kSigned:
    {
        const int64_t value = std::get<kSigned>(mValue);
        // The cast alone would wrap, making -1 into 2^64 - 1.
        if (value < 0)
            ThrowDoesNotFit(GetText(), "an uint64");
        return static_cast<uint64_t>(value);
    }
    case kUnsigned:
        return std::get<kUnsigned>(mValue);
    case kFloating:
    {
        // A negative value is refused even when it would truncate to 0.
        const double value = std::get<kFloating>(mValue);
        if (!(value >= 0.0 && value < kTwoPow64))
            ThrowDoesNotFit(GetText(), "an uint64");
        return static_cast<uint64_t>(value);
    }
    case kColour:
        throw std::invalid_argument(Quoted("Colour attribute ", GetText(), " can't convert to int"));
    default:
        throw std::invalid_argument(Quoted("std::string attribute ", GetText(),
                                           " can't implicitly convert to unsigned. Use ToUnsigned()"));
    }
}

AttributeValue::operator int() const
{
    const int64_t value = static_cast<int64_t>(*this);
    // The message quotes the truncated integer, so 1.0e10 appears as 10000000000, without
    // decimals.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        ThrowDoesNotFit(std::to_string(value), "an int");
    return static_cast<int>(value);
}

// A negative number already fails in the uint64_t conversion, so its message names an uint64, not
// an unsigned.
AttributeValue::operator unsigned() const
{
    const uint64_t value = static_cast<uint64_t>(*this);
    if (value > std::numeric_limits<unsigned>::max())
        ThrowDoesNotFit(std::to_string(value), "an unsigned");
    return static_cast<unsigned>(value);
}

AttributeValue::operator double() const
{
    switch (mValue.index())
    {
    case kBool:
        return std::get<kBool>(mValue) ? 1.0 : 0.0;
    case kSigned:
        // No range check is needed, but integers beyond 2^53 may be rounded: 2^53 + 1 becomes
        // 2^53.
        return static_cast<double>(std::get<kSigned>(mValue));
    case kUnsigned:
        return static_cast<double>(std::get<kUnsigned>(mValue));
    case kFloating:
        return std::get<kFloating>(mValue);
    case kColour:
        throw std::invalid_argument(Quoted("Colour attribute ", GetText(), " can't convert to double"));
    default:
        throw std::invalid_argument(Quoted("std::string attribute ", GetText(),
                                           " can't implicitly convert to double. Use ToDouble()"));
    }
}

AttributeValue::operator float() const
{
    const double value = static_cast<double>(*this);
    constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
    // Written so that NaN fails; infinities fail as well. Only the range counts, not precision:
    // 0.1 passes and is rounded to the nearest float.
    if (!(value >= -largest && value <= largest))
        ThrowDoesNotFit(std::to_string(value), "a float");
    return static_cast<float>(value);
}

AttributeValue::operator const std::string&() const
{
    switch (mValue.index())
    {
    case kOwnedString:
    case kStringReference:
        return GetString();
    case kColour:
        throw std::invalid_argument(
            Quoted("Colour attribute ", GetText(), " can't implicitly convert to string. Use ToString()."));
    // A bool lands here too, so true is reported as Number attribute '1'.
    default:
        throw std::invalid_argument(
            Quoted("Number attribute ", GetText(), " can't implicitly convert to string. Use ToString()."));
    }
}

AttributeValue::operator std::string_view() const
{
    // The view points into the string behind the reference and must not outlive it.
    return static_cast<const std::string&>(*this);
}

AttributeValue::operator juce::Colour() const
{
    switch (mValue.index())
    {
    case kColour:
        return std::get<kColour>(mValue);
    case kOwnedString:
    case kStringReference:
        throw std::invalid_argument(Quoted("std::string attribute ", GetText(),
                                           " can't implicitly convert to Colour. Use ToColour()"));
    default:
        throw std::invalid_argument(
            Quoted("Number attribute ", GetText(), " can't convert to juce::Colour."));
    }
}

bool operator==(const AttributeValue& a, const AttributeValue& b)
{
    // Strings come before the index test because an owned and a referenced string have different
    // indices yet are equal when their bytes are.
    if (a.IsString() && b.IsString())
        return a.GetString() == b.GetString();
    if (a.mValue.index() != b.mValue.index())
        return false;
    switch (a.mValue.index())
    {
    case AttributeValue::kBool:
        return std::get<AttributeValue::kBool>(a.mValue) == std::get<AttributeValue::kBool>(b.mValue);
    case AttributeValue::kSigned:
        return std::get<AttributeValue::kSigned>(a.mValue) == std::get<AttributeValue::kSigned>(b.mValue);
    case AttributeValue::kUnsigned:
        return std::get<AttributeValue::kUnsigned>(a.mValue) == std::get<AttributeValue::kUnsigned>(b.mValue);
    // The comparison is exact, and a NaN is unequal even to itself.
    case AttributeValue::kFloating:
        return std::get<AttributeValue::kFloating>(a.mValue) == std::get<AttributeValue::kFloating>(b.mValue);
    // Only colours arrive here: two strings returned above, and a string paired with anything else
    // failed the index test.
    default:
        return std::get<AttributeValue::kColour>(a.mValue).getARGB() ==
               std::get<AttributeValue::kColour>(b.mValue).getARGB();
    }
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
