/*
 * Decides whether a preset or bank name is acceptable and words the refusal. CheckNameValidity
 * applies the strict rules for typed names and returns a code that GetNameValidityMessage turns
 * into a sentence, while IsSafePathComponent and PathComponentError apply a looser rule to a
 * single path component. The order of the checks matters, since a name that breaks several rules
 * is reported for the first one.
 */
#include "jucebrenviklib/src/model/basics/PresetNameRules.h"

#include <algorithm>

namespace Brenvik::JuceBrenvikLib
{

int32_t CheckNameValidity(std::string_view name)
{
    if (name.empty())
        return kNameEmpty;
    // ASCII only: the host's locale must not change which names are refused.
    const std::string upper = ToUpperAscii(name);
    // The whole name must match: "Lpt9" becomes "LPT9" and is refused, "LPT10" is not in the list.
    if (std::find(ReservedDeviceNames.begin(), ReservedDeviceNames.end(), upper) != ReservedDeviceNames.end())
        return kNameReserved;
    // front() and back() need at least one character, which the return for empty names above
    // ensures.
    if (name.front() == ' ' || name.back() == ' ')
        return kNameSpaceAtEnd;
    if (name.front() == '.' || name.back() == '.')
        return kNameDotAtEnd;
    // Names become file and folder names: "a/../b" would leave its bank.
    const bool unsafe = std::any_of(name.begin(), name.end(),
                                    [](char c)
                                    {
                                        // Where char is signed, a UTF-8 byte such as 0xC3 is -61
                                        // and would count as a control character without this
                                        // cast.
                                        const auto byte = static_cast<unsigned char>(c);
                                        return byte < 0x20 || byte == 0x7F || c == '/' || c == '\\';
                                    });
    return unsafe ? kNameNotAllowed : kNameValid;
}

std::string GetNameValidityMessage(std::string_view kind, int32_t code)
{
    const std::string what = "This " + std::string(kind);
    switch (code)
    {
    case kNameValid:
        return {};
    case kNameEmpty:
        return what + " name cannot be empty.";
    case kNameSpaceAtEnd:
        return what + " name cannot start or end with a space.";
    case kNameDotAtEnd:
        return what + " name cannot start or end with a dot.";
    case kNameReserved:
        return what + " name cannot be used because it's reserved by the system.";
    case kNameExists:
        return what + " already exists.";
    // Covers kNameNotAllowed and any code the enum does not know.
    default:
        return what + " name is not allowed.";
    }
}

bool IsSafePathComponent(std::string_view name)
{
    // The length 3 is given because the set ends in a zero byte; without it the view would stop
    // before that byte and not search for it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Tests the same conditions as IsSafePathComponent, so a change to one belongs in both.
std::string PathComponentError(std::string_view kind, std::string_view name)
{
    const std::string what = "the " + std::string(kind) + " name";
    if (name.empty())
        return what + " is empty";
    if (name == "." || name == "..")
        return what + " \"" + std::string(name) + "\" is no file name";
    if (name.find('/') != std::string_view::npos)
        return what + " \"" + std::string(name) + "\" holds a \"/\", which separates folders";
    if (name.find('\\') != std::string_view::npos)
        return what + " \"" + std::string(name) +
               "\" holds a backslash, which separates folders on other systems";
    // This message leaves the name out, as quoting it would carry the zero byte along.
    if (name.find('\0') != std::string_view::npos)
        return what + " holds a zero byte";
    return {};
}

std::string MakePresetFilePatterns(const std::string& presetExtension, const std::string& bankExtension)
{
    const std::string preset = presetExtension.empty() ? std::string() : "*." + presetExtension;
    const std::string bank = bankExtension.empty() ? std::string() : "*." + bankExtension;
    // With at most one pattern filled, plain concatenation gives that pattern or an empty string,
    // without a stray ";".
    return !preset.empty() && !bank.empty() ? preset + ";" + bank : preset + bank;
}

} // namespace Brenvik::JuceBrenvikLib
