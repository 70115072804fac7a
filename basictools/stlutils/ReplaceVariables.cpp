#include "basictools/stlutils/ReplaceVariables.h"

#include <stdexcept>
#include <vector>

#include "basictools/CException.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/ExpansionBudget.h"

namespace Brenvik
{

namespace stlutils
{

namespace
{

// Where the messages say the errors come from; log readers and tests match
// these, so they do not follow the source file.
constexpr const char* kErrorLocation = "basictools/stlutils/utils";
constexpr int kMismatchLine = 1071;
constexpr int kNotFoundLine = 1082;

[[noreturn]] void ThrowMismatch(std::string_view input)
{
    throw CException("Brackets mismatch in string: " + std::string(input), kErrorLocation, kMismatchLine);
}

[[noreturn]] void ThrowNotFound(std::string_view input, const std::string& name)
{
    throw CException("In string \"" + std::string(input) + "\", constant not found: " + name, kErrorLocation,
                     kNotFoundLine);
}

size_t Expand(std::string& text, size_t open, size_t token, std::string_view input,
              const StringConstantMap& constants, bool strict)
{
    // The "{" positions of the references still open, innermost last. A stack
    // rather than recursion, so that deeply nested input cannot exhaust the
    // thread's stack.
    std::vector<size_t> opens{open};
    for (;;)
    {
        if (token == std::string::npos)
            ThrowMismatch(input);
        if (text[token] == '{')
        {
            opens.push_back(token);
            token = FindReferenceToken(text, token + 1);
            continue;
        }

        const size_t brace = opens.back();
        opens.pop_back();
        const std::string name = text.substr(brace + 1, token - brace - 1);
        const auto found = constants.find(name);
        size_t resume = 0;
        if (found != constants.end())
        {
            // Values that hold references to each other can double with
            // each constant; the file's budget bounds what they build.
            ExpansionBudget::TakeText(found->second.size());
            const size_t dollar = brace - 1;
            text.replace(dollar, token - dollar + 1, found->second);
            if (opens.empty())
                return dollar + found->second.size();
            // A nested value becomes part of the enclosing name and is not
            // searched again; an empty one leaves the name as it stood.
            resume = dollar + found->second.size();
        }
        else
        {
            if (strict)
                ThrowNotFound(input, name);
            if (opens.empty())
                return token + 1;
            resume = token + 1;
        }
        token = FindReferenceToken(text, resume);
    }
}

std::string ReplaceAllReferences(std::string_view text, const StringConstantMap& constants, bool strict)
{
    size_t start = text.find("${");
    if (start == std::string_view::npos)
        return std::string(text);

    std::string result;
    result.reserve(text.size() * 2);
    result.assign(text);
    while (start != std::string::npos)
    {
        const size_t open = start + 1;
        const size_t next =
            Expand(result, open, FindReferenceToken(result, open + 1), text, constants, strict);
        start = result.find("${", next);
    }
    return result;
}

// The occurrences of what in text that ReplaceAllInPlace replaces: left to
// right, not overlapping.
uint64_t CountOccurrences(std::string_view text, std::string_view what)
{
    uint64_t count = 0;
    if (what.empty())
        return count;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

} // namespace

std::string ReplaceKeys(std::string_view text, const StringConstantMap& keys)
{
    std::string result(text);
    for (const auto& [key, value] : keys)
    {
        if (key.empty())
            continue;
        for (size_t at = result.find(key); at != std::string::npos; at = result.find(key, at + value.size()))
            result.replace(at, key.size(), value);
    }
    return result;
}

std::string ReplaceConstantNames(std::string_view text, const StringConstantMap& constants)
{
    std::string result(text);
    if (const auto found = constants.find(result); found != constants.end())
        return found->second;

    bool replaced = false;
    for (const auto& [name, value] : constants)
    {
        // Values may hold later names, so a text can double with each: what
        // a name inserts counts against the file's budget before it is made.
        if (value.size() > name.size())
            ExpansionBudget::TakeText(CountOccurrences(result, name) * (value.size() - name.size()));
        replaced |= ReplaceAllInPlace(result, name, value);
    }

    if (replaced)
    {
        if (const auto found = constants.find(result); found != constants.end())
            return found->second;
    }
    return result;
}

size_t FindReferenceToken(std::string_view text, size_t from)
{
    while (from < text.size())
    {
        const size_t found = text.find_first_of("$}", from);
        if (found == std::string_view::npos)
            return std::string_view::npos;
        if (text[found] == '}')
            return found;
        if (found + 1 < text.size() && text[found + 1] == '{')
            return found + 1;
        from = found + 1;
    }
    return std::string_view::npos;
}

namespace
{

// The step indexes into text: refuse positions that do not describe a
// reference rather than read outside it.
void CheckReferencePositions(const std::string& text, size_t open, size_t token)
{
    const bool openValid = open > 0 && open < text.size() && text[open] == '{' && text[open - 1] == '$';
    const bool tokenValid = token == std::string::npos || (token > open && token < text.size());
    if (!openValid || !tokenValid)
        throw std::invalid_argument("stlutils::ExpandReference : positions do not describe a reference");
}

} // namespace

size_t ExpandReference(std::string& text, size_t open, size_t token, std::string_view input,
                       const StringConstantMap& constants)
{
    CheckReferencePositions(text, open, token);
    return Expand(text, open, token, input, constants, true);
}

size_t ExpandReferenceLenient(std::string& text, size_t open, size_t token, std::string_view input,
                              const StringConstantMap& constants)
{
    CheckReferencePositions(text, open, token);
    return Expand(text, open, token, input, constants, false);
}

std::string ReplaceVariables(std::string_view text, const StringConstantMap& constants)
{
    return ReplaceAllReferences(text, constants, true);
}

std::string ReplaceVariablesLenient(std::string_view text, const StringConstantMap& constants)
{
    return ReplaceAllReferences(text, constants, false);
}

} // namespace stlutils

} // namespace Brenvik
