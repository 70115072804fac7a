#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Brenvik
{

// Variables of mapping formulas, set by the caller before each evaluation.
// Looked up by views into the expression, so no string is built.
using VariableMap = std::map<std::string, double, std::less<>>;

// The expression language of numeric XML attributes and mapping formulas: a
// one-line arithmetic and logical expression over named doubles, computed
// while it is read (no token list, no tree). The text is neither owned nor
// copied and need not end with a NUL byte; it must outlive the evaluation.
// Build one on the stack per evaluation; one thread at a time per object.
// Every error throws CException with the expression and a caret line.
class ArithmeticExpression
{
public:
    // A name stops at any of these; "$" and "{" open a brace group instead.
    static constexpr std::string_view ReservedCharacters = " ()*/\\%+-<>=!&|";

    // The name at the start of a text: what is looked up, and how many
    // characters of the text it takes ("${x}" gives x and takes 4).
    struct ExtractedName
    {
        std::string_view name;
        size_t length = 0;
        size_t occupied = 0;
    };

    ArithmeticExpression(const char* text, size_t length) : mText(text, length) {}
    explicit ArithmeticExpression(std::string_view text) : mText(text) {}

    // Evaluates the whole text from its start; text left after one complete
    // expression, a number too large for a double and a result that is not
    // finite (1/0, 0/0) are errors. Table is any map from text to double whose
    // find() accepts a std::string_view.
    template <typename Table> double Evaluate(const Table& table);

    template <typename Table> static double Evaluate(std::string_view text, const Table& table)
    {
        return ArithmeticExpression(text).Evaluate(table);
    }

    static ExtractedName ExtractName(std::string_view text);

    // The first token of text, as written: the characters its first name
    // occupies. A constant name is valid when this is the whole name.
    static std::string_view GetFirstToken(std::string_view text);

private:
    using Lookup = const double* (*)(const void* table, std::string_view name);

    double Run(const void* table, Lookup lookup);

    std::string_view mText;
    uint64_t mPosition = 0;
};

template <typename Table> double ArithmeticExpression::Evaluate(const Table& table)
{
    static_assert(
        requires(const Table& t, std::string_view name) { t.find(name) != t.end(); },
        "the name table must find entries by std::string_view");
    return Run(&table,
               [](const void* tablePointer, std::string_view name) -> const double*
               {
                   const Table& names = *static_cast<const Table*>(tablePointer);
                   const auto found = names.find(name);
                   return found == names.end() ? nullptr : &found->second;
               });
}

} // namespace Brenvik
