#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributeValue.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesHolder.h"
#include "wrapperlib/src/model/Params/ArithmeticConstants.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

class SmartComponent;

// The value category of an attribute.
enum class AttributeType : int32_t
{
    Bool = 0,
    Int = 1,
    Unsigned = 2,
    Float = 3,
    String = 4,
    Colour = 5,
};

// Select how WrapGetter and WrapSetter call what they wrap: a pointer to a
// member function, or any other callable taking the class first.
struct member_function_pointer_tag
{
};
struct classic_function_tag
{
};

// Whether a parse function takes the context text after the text.
template <typename F>
struct use_two_strings : std::bool_constant<std::is_invocable_v<F, const std::string&, const std::string&>>
{
};

// The attributes of one class by name, with how to read, write and parse
// each; serves access by name at run time (set-attribute slots, animations,
// copying of looks). A class builds its map once, from a copy of its base
// class's map, and never changes it afterwards.
class AttributesMap
{
public:
    using Getter = std::function<AttributeValue(const AttributesHolder&)>;
    using Setter = std::function<void(AttributesHolder&, const AttributeValue&)>;
    // (text, context): the context only prefixes error messages.
    using Parser = std::function<AttributeValue(const std::string&, const std::string&)>;

    enum Flags : uint32_t
    {
        None = 0,
        // The set-attribute slots refuse to write it.
        ReadOnly = 1,
        // CopyAttributesFrom leaves it alone.
        NotCopied = 2,
        Image = 4,
    };

    struct Entry
    {
        AttributeType type = AttributeType::Bool;
        AttributeValue defaultValue = false;
        Getter getter;
        Setter setter;
        Parser parser;
        uint32_t flags = None;
    };

    // A getter with the type of what it reads.
    struct TypedGetter
    {
        AttributeType type;
        Getter getter;
    };

    using Table = std::unordered_map<std::string, Entry, WrapperLib::ConstantNameHash, std::equal_to<>>;

    explicit AttributesMap(std::string tag);
    // Inherits every entry of base.
    AttributesMap(std::string tag, const AttributesMap& base);

    const std::string& GetTag() const { return mTag; }
    // Throws std::out_of_range for a name the map lacks.
    const Entry& GetEntry(std::string_view name) const;
    // Null for a name the map lacks.
    const Entry* FindEntry(std::string_view name) const;
    size_t Size() const { return mEntries.size(); }
    // In no particular order.
    Table::const_iterator begin() const { return mEntries.begin(); }
    Table::const_iterator end() const { return mEntries.end(); }

    // Each definition adds or replaces the entry of its name.

    // An attribute stored in a data member of C.
    template <typename C, typename M>
    AttributesMap& DefReadWrite(std::string_view name, M C::*member, const AttributeValue& defaultValue);
    template <typename C, typename M, typename Parse>
    AttributesMap& DefReadWrite(std::string_view name, M C::*member, const AttributeValue& defaultValue,
                                Parse parse);
    // Every attribute of a member object, under prefix + its own name. Each
    // access looks the name up in the member object's current map.
    template <typename C, typename M>
    AttributesMap& DefSubMap(std::string_view prefix, M C::*member, const AttributesMap& subMap);
    // An image key of a SmartComponent.
    AttributesMap& DefImage(std::string_view name);
    // A read-only value, the same for every holder; never copied.
    AttributesMap& DefConstant(std::string_view name, const AttributeValue& value);
    // An attribute served by accessors (see WrapGetter and WrapSetter), with
    // the parser of its texts when it has one (see WrapParser).
    AttributesMap& DefAccessors(std::string_view name, TypedGetter getter, Setter setter,
                                const AttributeValue& defaultValue, uint32_t flags = None,
                                Parser parser = {});

private:
    AttributesMap& Store(std::string_view name, Entry entry);

    std::string mTag;
    Table mEntries;
};

namespace detail
{

template <typename> inline constexpr bool kUnsupportedType = false;

template <typename T> constexpr AttributeType AttributeTypeOf()
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return AttributeType::Bool;
    else if constexpr (std::is_enum_v<U>)
        return std::is_signed_v<std::underlying_type_t<U>> ? AttributeType::Int : AttributeType::Unsigned;
    else if constexpr (std::is_integral_v<U>)
        return std::is_signed_v<U> ? AttributeType::Int : AttributeType::Unsigned;
    else if constexpr (std::is_floating_point_v<U>)
        return AttributeType::Float;
    else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>)
        return AttributeType::String;
    else if constexpr (std::is_same_v<U, juce::Colour>)
        return AttributeType::Colour;
    else
        static_assert(kUnsupportedType<U>, "no attribute type for this type");
}

// The value converted to what an accessor of type T takes, through the
// checked conversions of AttributeValue; strings are not copied.
template <typename T> decltype(auto) ConvertValue(const AttributeValue& value)
{
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>)
        return value.operator bool();
    else if constexpr (std::is_enum_v<U>)
    {
        if constexpr (std::is_signed_v<std::underlying_type_t<U>>)
            return static_cast<U>(value.operator int());
        else
            return static_cast<U>(value.operator unsigned());
    }
    else if constexpr (std::is_same_v<U, int>)
        return value.operator int();
    else if constexpr (std::is_same_v<U, unsigned>)
        return value.operator unsigned();
    else if constexpr (std::is_same_v<U, int64_t>)
        return value.operator int64_t();
    else if constexpr (std::is_same_v<U, uint64_t>)
        return value.operator uint64_t();
    else if constexpr (std::is_same_v<U, double>)
        return value.operator double();
    else if constexpr (std::is_same_v<U, float>)
        return value.operator float();
    else if constexpr (std::is_same_v<U, std::string>)
        return value.operator const std::string&();
    else if constexpr (std::is_same_v<U, std::string_view>)
        return value.operator std::string_view();
    else if constexpr (std::is_same_v<U, juce::Colour>)
        return value.operator juce::Colour();
    else
        static_assert(kUnsupportedType<U>, "no attribute conversion to this type");
}

// What an accessor returned, as a value; a string returned by reference
// stays a reference to the holder's string.
template <typename R, typename Call> AttributeValue WrapResult(Call&& call)
{
    if constexpr (std::is_lvalue_reference_v<R> && std::is_same_v<std::remove_cvref_t<R>, std::string>)
        return AttributeValue::Reference(call());
    else
        return AttributeValue(call());
}

// The holder seen as the class C of a definition: a downcast for holders, a
// checked cross-cast (std::bad_cast) for mixins and juce::Component.
template <typename C> const C& HolderAs(const AttributesHolder& holder)
{
    if constexpr (std::is_base_of_v<AttributesHolder, C>)
        return static_cast<const C&>(holder);
    else
        return dynamic_cast<const C&>(holder);
}
template <typename C> C& HolderAs(AttributesHolder& holder)
{
    if constexpr (std::is_base_of_v<AttributesHolder, C>)
        return static_cast<C&>(holder);
    else
        return dynamic_cast<C&>(holder);
}

// Repaints what the component's drawing covers.
void RepaintDrawingArea(SmartComponent& component);

// A value of type, as a definition stores its default; strings are copied
// so that the map never refers to the caller's text.
AttributeValue ToType(AttributeType type, const AttributeValue& value);

template <typename F> struct CallableTraits : CallableTraits<decltype(&F::operator())>
{
};
template <typename R, typename... A> struct CallableTraits<R (*)(A...)>
{
    using Result = R;
    using Args = std::tuple<A...>;
};
template <typename R, typename... A> struct CallableTraits<R (*)(A...) noexcept> : CallableTraits<R (*)(A...)>
{
};
template <typename R, typename L, typename... A> struct CallableTraits<R (L::*)(A...) const>
{
    using Result = R;
    using Args = std::tuple<A...>;
};
template <typename R, typename L, typename... A>
struct CallableTraits<R (L::*)(A...) const noexcept> : CallableTraits<R (L::*)(A...) const>
{
};
template <typename R, typename L, typename... A> struct CallableTraits<R (L::*)(A...)>
{
    using Result = R;
    using Args = std::tuple<A...>;
};

template <typename F> struct MemberFunctionTraits;
template <typename R, typename C> struct MemberFunctionTraits<R (C::*)() const>
{
    using Class = C;
    using Result = R;
};
template <typename R, typename C>
struct MemberFunctionTraits<R (C::*)() const noexcept> : MemberFunctionTraits<R (C::*)() const>
{
};
template <typename R, typename C, typename A> struct MemberFunctionTraits<R (C::*)(A)>
{
    using Class = C;
    using Result = R;
    using Arg = A;
};
template <typename R, typename C, typename A>
struct MemberFunctionTraits<R (C::*)(A) noexcept> : MemberFunctionTraits<R (C::*)(A)>
{
};

} // namespace detail

// The entry getter of a const member function of C.
template <typename F> AttributesMap::TypedGetter WrapGetter(F function, member_function_pointer_tag)
{
    using Traits = detail::MemberFunctionTraits<F>;
    using C = typename Traits::Class;
    using R = typename Traits::Result;
    return {detail::AttributeTypeOf<R>(), [function](const AttributesHolder& holder)
            {
                const C& object = detail::HolderAs<C>(holder);
                return detail::WrapResult<R>([&]() -> decltype(auto) { return (object.*function)(); });
            }};
}

// The entry getter of a callable taking (const C&).
template <typename F> AttributesMap::TypedGetter WrapGetter(F function, classic_function_tag)
{
    using Traits = detail::CallableTraits<F>;
    using C = std::remove_cvref_t<std::tuple_element_t<0, typename Traits::Args>>;
    using R = typename Traits::Result;
    return {detail::AttributeTypeOf<R>(), [function](const AttributesHolder& holder)
            {
                const C& object = detail::HolderAs<C>(holder);
                return detail::WrapResult<R>([&]() -> decltype(auto) { return function(object); });
            }};
}

// The entry setter of a member function of C taking one argument.
template <typename F> AttributesMap::Setter WrapSetter(F function, member_function_pointer_tag)
{
    using Traits = detail::MemberFunctionTraits<F>;
    using C = typename Traits::Class;
    using A = typename Traits::Arg;
    return [function](AttributesHolder& holder, const AttributeValue& value)
    {
        C& object = detail::HolderAs<C>(holder);
        (object.*function)(detail::ConvertValue<A>(value));
    };
}

// The entry setter of a callable taking (C&, argument).
template <typename F> AttributesMap::Setter WrapSetter(F function, classic_function_tag)
{
    using Traits = detail::CallableTraits<F>;
    using C = std::remove_cvref_t<std::tuple_element_t<0, typename Traits::Args>>;
    using A = std::tuple_element_t<1, typename Traits::Args>;
    return [function](AttributesHolder& holder, const AttributeValue& value)
    {
        C& object = detail::HolderAs<C>(holder);
        function(object, detail::ConvertValue<A>(value));
    };
}

// The entry parser of a parse function taking (text, context) or (text).
// An unknown text is the parse function's to report.
template <typename F> AttributesMap::Parser WrapParser(F parse)
{
    if constexpr (use_two_strings<F>::value)
        return [parse](const std::string& text, const std::string& context)
        { return AttributeValue(parse(text, context)); };
    else
        return [parse](const std::string& text, const std::string&) { return AttributeValue(parse(text)); };
}

template <typename C, typename M>
AttributesMap& AttributesMap::DefReadWrite(std::string_view name, M C::*member,
                                           const AttributeValue& defaultValue)
{
    Entry entry;
    entry.type = detail::AttributeTypeOf<M>();
    entry.defaultValue = detail::ToType(entry.type, defaultValue);
    entry.getter = [member](const AttributesHolder& holder)
    {
        const C& object = detail::HolderAs<C>(holder);
        return detail::WrapResult<const M&>([&]() -> const M& { return object.*member; });
    };
    entry.setter = [member](AttributesHolder& holder, const AttributeValue& value)
    {
        C& object = detail::HolderAs<C>(holder);
        decltype(auto) converted = detail::ConvertValue<M>(value);
        if (object.*member == converted)
            return;
        object.*member = converted;
        if constexpr (std::is_base_of_v<SmartComponent, C>)
            detail::RepaintDrawingArea(object);
    };
    return Store(name, std::move(entry));
}

template <typename C, typename M, typename Parse>
AttributesMap& AttributesMap::DefReadWrite(std::string_view name, M C::*member,
                                           const AttributeValue& defaultValue, Parse parse)
{
    DefReadWrite(name, member, defaultValue);
    mEntries.find(name)->second.parser = WrapParser(std::move(parse));
    return *this;
}

template <typename C, typename M>
AttributesMap& AttributesMap::DefSubMap(std::string_view prefix, M C::*member, const AttributesMap& subMap)
{
    static_assert(std::is_base_of_v<AttributesHolder, M>, "a sub-map serves a member that is a holder");
    for (const auto& [subName, subEntry] : subMap)
    {
        Entry entry;
        entry.type = subEntry.type;
        entry.defaultValue = subEntry.defaultValue;
        entry.parser = subEntry.parser;
        entry.flags = subEntry.flags;
        entry.getter = [member, name = subName](const AttributesHolder& holder)
        {
            const M& object = detail::HolderAs<C>(holder).*member;
            return object.GetAttributesMap().GetEntry(name).getter(object);
        };
        entry.setter = [member, name = subName](AttributesHolder& holder, const AttributeValue& value)
        {
            M& object = detail::HolderAs<C>(holder).*member;
            object.GetAttributesMap().GetEntry(name).setter(object, value);
        };
        Store(std::string(prefix) + subName, std::move(entry));
    }
    return *this;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
