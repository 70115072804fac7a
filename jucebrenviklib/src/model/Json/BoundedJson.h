#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

// Outside JSON (catalogues, manifests, tag and playlist files, imports) read
// within bounds, since a document's tree takes many times its text: "[[[["
// takes some eighty. The text's size, its nesting and its count of values
// are checked as it is read; a document past one of them is refused with a
// std::runtime_error that says which, before the tree outgrows the bound.
namespace Brenvik::JuceBrenvikLib
{

struct JsonBounds
{
    size_t maximumBytes = size_t{8} << 20;
    int32_t maximumDepth = 32;
    size_t maximumValues = 1000000;
};

// Throws nlohmann::json::exception for text that is not JSON.
nlohmann::json ParseBoundedJson(const std::string& text, const JsonBounds& bounds = {});

} // namespace Brenvik::JuceBrenvikLib
