#include "basictools/stlutils/Version.h"

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"

namespace Brenvik
{

namespace
{

// Decimal reading as atoi does it (blanks, a sign, digits up to the first
// other byte), but clamped where atoi would overflow.
int32_t ReadVersionNumber(std::string_view part)
{
    const std::string text(part);
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

Version ParseVersion(std::string_view text)
{
    Version version;
    if (text.empty())
    {
        BRENVIK_LOG("common", kLogNotice, "Empty version");
        return version;
    }

    std::vector<std::string_view> parts;
    SplitStringView(text, parts, ".");
    if (parts.size() > 3)
        BRENVIK_LOG(
            "common", kLogNotice,
            "Version provided with more than 3 numbers. Be careful, comparison is only performed on the 3 "
            "first numbers");

    int32_t* const fields[] = {&version.major, &version.minor, &version.patch};
    for (size_t i = 0; i < parts.size() && i < 3; ++i)
        *fields[i] = ReadVersionNumber(parts[i]);
    return version;
}

} // namespace Brenvik
