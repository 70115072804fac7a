#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Whether a name the user gives a preset, bank, tag, playlist or song can
// become a file name on every system the products run on.
namespace Brenvik::JuceBrenvikLib
{

enum class NameValidity : int32_t
{
    kValid = 0,
    kEmpty = 1,
    kSpaceAtEnd = 2,
    kDotAtEnd = 3,
    kReserved = 4,
    kExists = 5,
};

// Device names no file may take on some systems; compared with the whole
// name in upper case ("con" is refused, "con.txt" is not).
bool IsReservedDeviceName(std::string_view name);

// 0 for a valid name, else the first rule it breaks: empty, reserved, a
// space or a dot at either end.
int32_t CheckNameValidity(const std::string& name);

// What the user is told for a result of CheckNameValidity (or 5 and above
// from the callers' own checks); kind is the word for the thing named.
std::string GetNameValidityMessage(const std::string& kind, int32_t code);

} // namespace Brenvik::JuceBrenvikLib
