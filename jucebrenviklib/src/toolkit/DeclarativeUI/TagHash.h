#pragma once

#include <cstdint>
#include <string_view>

namespace Brenvik::JuceBrenvikLib::DeclarativeUI
{

// The key of an element name in the widget and action vocabularies (djb2).
// Bytes count as signed, as the view files' keys were made that way: a name
// with bytes above 0x7f must keep its key.
constexpr uint64_t TagHash(std::string_view tag)
{
    uint64_t hash = 5381;
    for (const char byte : tag)
        hash = hash * 33 + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(byte)));
    return hash;
}

} // namespace Brenvik::JuceBrenvikLib::DeclarativeUI
