#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <tsl/robin_map.h>

namespace Brenvik::WrapperLib
{

// Hash of constant names that also accepts views, so expressions look names
// up without building strings.
struct ConstantNameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The arithmetic constants of a processor contents file, by name.
using ArithmeticConstants = tsl::robin_map<std::string, double, ConstantNameHash, std::equal_to<>>;

} // namespace Brenvik::WrapperLib
