#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The key of an element name in the widget and action tables: djb2 over the
// bytes taken as signed chars, wrapping, so that keys stay what older view
// files were built against.
constexpr uint64_t TagHash(std::string_view tag)
{
    uint64_t hash = 5381;
    for (const char byte : tag)
        hash = hash * 33u + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(byte)));
    return hash;
}

// How an entry of the widget vocabulary builds.
enum WidgetEntryFlags : uint32_t
{
    // The widget reads its child elements itself.
    kWidgetOwnChildren = 1,
    // Outside the main editor a plain component without children.
    kWidgetMainSlotOnly = 2,
    // A plain component whatever the builder.
    kWidgetPlain = 4,
    // A plain component without children in the slots of one instrument.
    kWidgetPlainForKeldra = 8,
    // In the main editor the product's widget, when it makes one, wins.
    kWidgetProductFirst = 16,
};

struct WidgetEntry
{
    std::string_view name;
    uint32_t flags = 0;
};

// Every element name the widget factory knows. Message thread or not: the
// table is immutable.
const std::vector<WidgetEntry>& GetWidgetVocabulary();

// The entry whose name hashes to the tag's key; null when none.
const WidgetEntry* FindWidgetEntry(std::string_view tag);

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
