#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "jucebrenviklib/src/toolkit/DeclarativeUI/TagHash.h"

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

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
