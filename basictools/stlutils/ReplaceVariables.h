#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

// Expansion of named text constants in attribute texts of the view, look and
// feel and behaviour files.
namespace Brenvik
{

// Text constants by name, compared byte-wise and case-sensitively.
using StringConstantMap = std::map<std::string, std::string>;

namespace stlutils
{

// The plain-name substitution of files older than syntax version 2: a text
// that is a constant's name becomes its value; otherwise every occurrence of
// every name, in map order, is replaced by its value, and a result that is
// then a constant's name becomes that value. Empty names are skipped.
std::string ReplaceConstantNames(std::string_view text, const StringConstantMap& constants);

// Every occurrence of each key of keys, in map order, replaced by its value;
// inserted values are not searched again for the same key. Empty keys are
// skipped.
std::string ReplaceKeys(std::string_view text, const StringConstantMap& keys);

// Expands every "${NAME}" reference of text. A reference may hold nested
// references, which build its name ("${A${B}}" looks up A followed by B's
// value). Inserted values are never expanded again.
// Throws CException "Brackets mismatch in string: <text>" when a reference is
// not closed, and "In string \"<text>\", constant not found: <name>" when a
// name has no constant.
std::string ReplaceVariables(std::string_view text, const StringConstantMap& constants);

// The same, but a reference whose name has no constant is left as written, for
// texts whose references are resolved later or never.
std::string ReplaceVariablesLenient(std::string_view text, const StringConstantMap& constants);

// Position of the first "}", or of the "{" of the first "${", at or after from;
// npos when there is neither.
size_t FindReferenceToken(std::string_view text, size_t from);

// Expands the one reference whose "{" is at open, in place. token is
// FindReferenceToken(text, open + 1). input is the text as first passed in,
// for the error messages. Returns the position right after the inserted value.
size_t ExpandReference(std::string& text, size_t open, size_t token, std::string_view input,
                       const StringConstantMap& constants);

// The same, but an unknown name is left as written, and the result is then the
// position right after its "}".
size_t ExpandReferenceLenient(std::string& text, size_t open, size_t token, std::string_view input,
                              const StringConstantMap& constants);

} // namespace stlutils

} // namespace Brenvik
