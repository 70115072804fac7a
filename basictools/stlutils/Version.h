#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

namespace Brenvik
{

// A three-number version. Versions order by major, then minor, then patch.
struct Version
{
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;

    friend auto operator<=>(const Version&, const Version&) = default;
    friend bool operator==(const Version&, const Version&) = default;
};

// Reads "major.minor.patch"; missing or unreadable numbers are 0, and numbers
// after the third are ignored (with a notice, as they take no part in
// comparisons). Never fails.
Version ParseVersion(std::string_view text);

} // namespace Brenvik
