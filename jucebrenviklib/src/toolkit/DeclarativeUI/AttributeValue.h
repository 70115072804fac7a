#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include <juce_graphics/juce_graphics.h>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The typed value of a widget attribute, as its getter returns it and its
// setter receives it. It converts implicitly to what the accessors take; a
// number that does not fit throws std::out_of_range, a value of another
// category (number, string, colour) std::invalid_argument. bool and the
// numbers convert into one another. It never parses text.
class AttributeValue
{
public:
    // The order is the index of each alternative.
    using Storage = std::variant<bool, int64_t, uint64_t, double, std::string,
                                 std::reference_wrapper<const std::string>, juce::Colour>;

    enum Index : size_t
    {
        kBool = 0,
        kSigned = 1,
        kUnsigned = 2,
        kFloating = 3,
        kOwnedString = 4,
        kStringReference = 5,
        kColour = 6,
    };

    AttributeValue(bool value) : mValue(value) {}
    // Integers and enumerations take the 64-bit alternative of their
    // signedness; float widens to double.
    template <
        typename T,
        std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>, int> = 0>
    AttributeValue(T value) : mValue(FromInteger(value))
    {
    }
    AttributeValue(double value) : mValue(value) {}
    AttributeValue(float value) : mValue(static_cast<double>(value)) {}
    AttributeValue(std::string value) : mValue(std::move(value)) {}
    AttributeValue(const char* value) : mValue(std::string(value)) {}
    AttributeValue(juce::Colour value) : mValue(value) {}

    // A value that refers to text owned elsewhere, which must outlive it.
    static AttributeValue Reference(const std::string& text)
    {
        return AttributeValue(Storage(std::in_place_index<kStringReference>, std::cref(text)));
    }

    size_t GetIndex() const { return mValue.index(); }
    bool IsString() const { return GetIndex() == kOwnedString || GetIndex() == kStringReference; }

    operator bool() const;
    operator int64_t() const;
    operator uint64_t() const;
    operator int() const;
    operator unsigned() const;
    operator double() const;
    operator float() const;
    // The value's own string or the referenced one, never a copy.
    operator const std::string&() const;
    operator std::string_view() const;
    operator juce::Colour() const;

    // Values of different categories never compare equal: not a bool and an
    // integer, not a signed and an unsigned integer. Both string
    // alternatives are one category.
    friend bool operator==(const AttributeValue& a, const AttributeValue& b);

private:
    explicit AttributeValue(Storage value) : mValue(std::move(value)) {}

    // Built in place: emplacing over a default alternative trips a false
    // "maybe uninitialized" warning on the string alternative.
    template <typename T> static Storage FromInteger(T value)
    {
        using Underlying = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>,
                                                       std::type_identity<T>>::type;
        if constexpr (std::is_signed_v<Underlying>)
            return Storage(std::in_place_index<kSigned>, static_cast<int64_t>(value));
        else
            return Storage(std::in_place_index<kUnsigned>, static_cast<uint64_t>(value));
    }

    // The value as the conversion messages quote it.
    std::string GetText() const;
    // The string of either string alternative; the value must hold one.
    const std::string& GetString() const;

    Storage mValue;
};

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
