/*
 * Checks a name against the rules in a fixed order and reports the first one broken as a number,
 * which GetNameValidityMessage turns into text. Callers may also pass that function codes the
 * check itself does not return, such as 5.
 */
#include "jucebrenviklib/src/basics/NameRules.h"

#include <array>

namespace Brenvik::JuceBrenvikLib
{

namespace
{

// Entries must be upper case, because the name is upper-cased before the comparison.
constexpr std::array<std::string_view, 22> kReservedDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
};

} // namespace

bool IsReservedDeviceName(std::string_view name)
{
    std::string upper(name);
    for (char& c : upper)
    {
        // Converts ASCII letters only, so the result does not depend on the locale: "Com1" becomes
        // "COM1".
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (std::string_view reserved : kReservedDeviceNames)
    {
        if (upper == reserved)
            return true;
    }
    return false;
}

int32_t CheckNameValidity(const std::string& name)
{
    // Must stay first: front() and back() below are undefined on an empty string.
    if (name.empty())
        return static_cast<int32_t>(NameValidity::kEmpty);
    if (IsReservedDeviceName(name))
        return static_cast<int32_t>(NameValidity::kReserved);
    // Tested before the dot, so " Pad." is reported for its space.
    if (name.front() == ' ' || name.back() == ' ')
        return static_cast<int32_t>(NameValidity::kSpaceAtEnd);
    if (name.front() == '.' || name.back() == '.')
        return static_cast<int32_t>(NameValidity::kDotAtEnd);
    return static_cast<int32_t>(NameValidity::kValid);
}

std::string GetNameValidityMessage(const std::string& kind, int32_t code)
{
    // The literals repeat the values of NameValidity, so renumbering the enum means changing them
    // here as well.
    switch (code)
    {
    case 0:
        return {};
    case 1:
        return "This " + kind + " name cannot be empty.";
    case 2:
        return "This " + kind + " name cannot start or end with a space.";
    case 3:
        return "This " + kind + " name cannot start or end with a dot.";
    case 4:
        return "This " + kind + " name cannot be used because it's reserved by the system.";
    case 5:
        return "This " + kind + " already exists.";
    default:
        return "This " + kind + " name is not allowed.";
    }
}

} // namespace Brenvik::JuceBrenvikLib
