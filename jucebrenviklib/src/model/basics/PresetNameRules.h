#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "basictools/stlutils/utils.h"

namespace Brenvik::JuceBrenvikLib
{

// What the user may type into a name field, and what free-text fields (a
// preset's comment) accept on top of it.
inline constexpr std::string_view NameCharacters = AllowedNameCharacters;
inline constexpr std::string_view TextExtraCharacters = ReservedNameCharacters;

// Whole names the operating systems reserve for devices, compared upper case.
inline constexpr std::array<std::string_view, 22> ReservedDeviceNames = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};

// The preset folders. Constant-initialised, so that a table built while
// another unit starts up already reads them whole.
inline constexpr std::string_view FactoryFolderName = "Factory";
inline constexpr std::string_view UserFolderName = "User";
inline constexpr std::array<std::string_view, 2> PresetOrigins = {FactoryFolderName, UserFolderName};
inline constexpr std::string_view SharedFolderName = "Shared";
inline constexpr std::string_view FactoryEditFolderName = "FactoryEdit";
inline constexpr std::string_view TagsFolderName = "Tags";
inline constexpr std::string_view PlaylistsFolderName = "Playlists";
inline constexpr std::string_view TempFolderName = "tmp";
inline constexpr std::string_view BankImageFileName = "__Bank_Image";

// Result codes of CheckNameValidity; callers add kNameExists themselves.
enum NameValidity : int32_t
{
    kNameValid = 0,
    kNameEmpty = 1,
    kNameSpaceAtEnd = 2,
    kNameDotAtEnd = 3,
    kNameReserved = 4,
    kNameExists = 5,
    // A folder separator, a control character: the name could not be one
    // file or folder name.
    kNameNotAllowed = 6,
};

// The first rule a user-given name breaks, or kNameValid.
int32_t CheckNameValidity(std::string_view name);
// Why a name of that kind ("preset", "bank" ...) was refused; empty for 0.
std::string GetNameValidityMessage(std::string_view kind, int32_t code);

// Whether a name can be one component of a path built from it: not empty,
// not "." or "..", and without "/", "\\" or NUL.
bool IsSafePathComponent(std::string_view name);
// Why name is not such a component, for a refusal: "the bank name is
// empty", "the preset name \"a/b\" holds a \"/\"", ...; empty when it is
// one. kind names the field ("preset", "bank").
std::string PathComponentError(std::string_view kind, std::string_view name);

// The file chooser's patterns, "*.ext" of each extension given.
std::string MakePresetFilePatterns(const std::string& presetExtension, const std::string& bankExtension);

} // namespace Brenvik::JuceBrenvikLib
