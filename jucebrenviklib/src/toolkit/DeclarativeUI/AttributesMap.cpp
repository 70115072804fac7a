/*
 * Builds the attribute table of a class and looks entries up in it. Every definition function
 * fills an Entry with a type, a default, a getter and a setter and hands it to Store, which adds
 * or replaces it. Defaults pass through ToType, so they own their text and match the type of their
 * entry. Calls return the map itself and can be chained.
 */
#include "jucebrenviklib/src/toolkit/DeclarativeUI/AttributesMap.h"

#include <stdexcept>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/SmartComponent.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

namespace detail
{

void RepaintDrawingArea(SmartComponent& component)
{
    component.RepaintPaintBounds();
}

AttributeValue ToType(AttributeType type, const AttributeValue& value)
{
    switch (type)
    {
    case AttributeType::Bool:
        return value.operator bool();
    case AttributeType::Int:
        return value.operator int64_t();
    case AttributeType::Unsigned:
        return value.operator uint64_t();
    case AttributeType::Float:
        return value.operator double();
    case AttributeType::String:
        // The explicit std::string makes the copy; a referenced text comes out as an owned one.
        return std::string(value.operator std::string_view());
    case AttributeType::Colour:
        return value.operator juce::Colour();
    }
    // Reached only by a number cast to AttributeType that matches no enumerator.
    throw std::invalid_argument("unknown attribute type " + std::to_string(static_cast<int32_t>(type)));
}

} // namespace detail

namespace
{

AttributeType TypeOfValue(const AttributeValue& value)
{
    switch (value.GetIndex())
    {
    case AttributeValue::kBool:
        return AttributeType::Bool;
    case AttributeValue::kSigned:
        return AttributeType::Int;
    case AttributeValue::kUnsigned:
        return AttributeType::Unsigned;
    case AttributeValue::kFloating:
        return AttributeType::Float;
    case AttributeValue::kColour:
        return AttributeType::Colour;
    // Both string alternatives map to the one String type.
    default:
        return AttributeType::String;
    }
}

} // namespace

AttributesMap::AttributesMap(std::string tag) : mTag(std::move(tag))
{
}

// The entries are copied, so definitions added here replace inherited ones without touching base.
AttributesMap::AttributesMap(std::string tag, const AttributesMap& base)
    : mTag(std::move(tag)), mEntries(base.mEntries)
{
}

const AttributesMap::Entry& AttributesMap::GetEntry(std::string_view name) const
{
    if (const Entry* entry = FindEntry(name))
        return *entry;
    throw std::out_of_range("attribute " + std::string(name) + " not found.");
}

const AttributesMap::Entry* AttributesMap::FindEntry(std::string_view name) const
{
    // The table's hash and std::equal_to<> accept a string_view, so no std::string is built for a
    // lookup.
    const auto found = mEntries.find(name);
    return found != mEntries.end() ? &found->second : nullptr;
}

AttributesMap& AttributesMap::Store(std::string_view name, Entry entry)
{
    // Replaces the whole entry: a parser or flag of the old one doesn't survive a redefinition.
    if (const auto found = mEntries.find(name); found != mEntries.end())
        found->second = std::move(entry);
    else
        mEntries.emplace(std::string(name), std::move(entry));
    return *this;
}

AttributesMap& AttributesMap::DefImage(std::string_view name)
{
    Entry entry;
    entry.type = AttributeType::String;
    entry.defaultValue = std::string();
    entry.flags = Image;
    // The key is captured as a std::string because the getter outlives the view passed in.
    entry.getter = [key = std::string(name)](const AttributesHolder& holder)
    { return AttributeValue(detail::HolderAs<SmartComponent>(holder).GetImagePath(key)); };
    entry.setter = [key = std::string(name)](AttributesHolder& holder, const AttributeValue& value) {
        detail::HolderAs<SmartComponent>(holder).SetImagePath(key, value.operator const std::string&(), true);
    };
    return Store(name, std::move(entry));
}

AttributesMap& AttributesMap::DefConstant(std::string_view name, const AttributeValue& value)
{
    Entry entry;
    entry.type = TypeOfValue(value);
    // A copy that owns its text: the caller's string may not outlive the map.
    entry.defaultValue = detail::ToType(entry.type, value);
    entry.flags = ReadOnly | NotCopied;
    entry.getter = [constant = entry.defaultValue](const AttributesHolder&) { return constant; };
    // Writes are ignored. An empty std::function would throw std::bad_function_call if called.
    entry.setter = [](AttributesHolder&, const AttributeValue&) {};
    return Store(name, std::move(entry));
}

AttributesMap& AttributesMap::DefAccessors(std::string_view name, TypedGetter getter, Setter setter,
                                           const AttributeValue& defaultValue, uint32_t flags, Parser parser)
{
    Entry entry;
    entry.type = getter.type;
    // A default that can't convert throws while the map is built: -1 for an Unsigned attribute is
    // out of range, whereas 0 for a Float one becomes 0.0.
    entry.defaultValue = detail::ToType(entry.type, defaultValue);
    entry.getter = std::move(getter.getter);
    entry.setter = std::move(setter);
    entry.parser = std::move(parser);
    entry.flags = flags;
    return Store(name, std::move(entry));
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
