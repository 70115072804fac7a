/*
 * Computes the value of an arithmetic text in a single pass, without building a tree. Run starts a
 * Reader at position 0, and its methods call each other from the loosest binding to the tightest:
 * or, and, equality, relation, sum, product, prefix or operand. Each binary level reads a left
 * value from the next tighter one and folds further operators into it from the left. Errors found
 * while reading leave as an exception through Fail. ExtractName decides where a name ends, for the
 * Reader and for GetFirstToken alike.
 */
#include "basictools/math/ArithmeticExpression.h"

#include <cmath>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"

namespace Brenvik
{
namespace
{

// Parentheses and prefix operators recurse: hostile attribute texts must not
// exhaust the stack of the thread that loads them.
constexpr size_t kMaxNesting = 128;

bool IsReserved(char c)
{
    return ArithmeticExpression::ReservedCharacters.find(c) != std::string_view::npos;
}

// Logic and comparisons yield plain numbers that can be calculated with: (3 > 2) * 5 is 5.
double Truth(bool condition)
{
    return condition ? 1.0 : 0.0;
}

// One evaluation: reads the text from a position and computes as it goes.
// Only the space character is skipped; every rule returns its value.
class Reader
{
public:
    // The table is opaque here and only handed back to lookup. The position is the caller's own
    // variable, so after an exception it still shows how far reading got.
    Reader(std::string_view text, uint64_t& position, const void* table,
           const double* (*lookup)(const void*, std::string_view))
        : mText(text), mPos(position), mTable(table), mLookup(lookup)
    {
    }

    double Expression() { return Or(); }

    // The levels simply return at a character they don't know, so "2)" yields 2 with the position
    // at ")". This check turns such a rest into an error.
    void RequireEnd()
    {
        SkipSpaces();
        if (mPos < mText.size())
            Fail("Unknown character or missing operator", mPos);
    }

    // Every value computed from an expression sizes, ranges or sets
    // something: infinity and not-a-number are errors, not values.
    void RequireFinite(double value) const
    {
        // Run applies this to the final result alone; an infinity on the way may vanish in a
        // comparison, as in 1/0 > 5, which gives 1.
        if (!std::isfinite(value))
            Fail("Result is not a finite number", 0);
    }

private:
    void SkipSpaces()
    {
        while (mPos < mText.size() && mText[mPos] == ' ')
            ++mPos;
    }

    // The next character after spaces; NUL at the end of the text.
    char Peek()
    {
        // Moves the position as well, so that callers can use mText[mPos] right after. A NUL
        // inside the text looks like the end to the levels, but RequireEnd still finds characters
        // left and fails.
        SkipSpaces();
        return mPos < mText.size() ? mText[mPos] : '\0';
    }

    // The message is the error, the expression and a caret under position;
    // the location is this file's name and the failing call's line (the
    // builtins behind std::source_location, which clang 14 cannot use with
    // this standard library).
    [[noreturn]] void Fail(std::string_view error, size_t position, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) const
    {
        std::string message;
        message.reserve(error.size() + mText.size() + position + 20);
        message += error;
        message += " in expression:\n";
        message += mText;
        message += '\n';
        // Position 3 puts three spaces before the caret, which then stands under the fourth
        // character.
        message.append(position, ' ');
        message += "^\n";
        throw CException(message, GetFileNameFromPath(file, "/", 1), line);
    }

    // Consumes op character by character, spaces allowed between them; the
    // position is at its first character.
    void MatchOperator(std::string_view op)
    {
        // Kept so that the error can quote what was read of the operator so far.
        const size_t start = mPos;
        for (const char expected : op)
        {
            SkipSpaces();
            if (mPos >= mText.size() || mText[mPos] != expected)
            {
                std::string error = "Unknown operator '";
                error += mText.substr(start, mPos - start);
                error += "', did you mean '";
                error += op;
                error += "' ?";
                Fail(error, mPos);
            }
            ++mPos;
        }
    }

    // Looser than And: 1 or 0 and 0 is 1, because the right side is computed first as 0 and 0.
    double Or()
    {
        double value = And();
        for (;;)
        {
            const char c = Peek();
            // The first character alone selects the operator; MatchOperator then insists on the
            // rest, so a single "|" is an error.
            if (c == '|')
                MatchOperator("||");
            else if (c == 'o')
                MatchOperator("or");
            else
                return value;
            // Both sides are always evaluated: an error on the right is
            // reported even when the left decides.
            const double right = And();
            value = Truth(value != 0.0 || right != 0.0);
        }
    }

    double And()
    {
        double value = Equality();
        for (;;)
        {
            const char c = Peek();
            if (c == '&')
                MatchOperator("&&");
            else if (c == 'a')
                MatchOperator("and");
            else
                return value;
            const double right = Equality();
            value = Truth(value != 0.0 && right != 0.0);
        }
    }

    // Chains compare the truth value of the part before: 3 == 3 == 3 becomes 1 == 3 and gives 0.
    double Equality()
    {
        double value = Relational();
        for (;;)
        {
            bool equal = true;
            switch (Peek())
            {
            case '=':
                MatchOperator("==");
                break;
            case 'e':
                MatchOperator("eq");
                break;
            case '!':
                MatchOperator("!=");
                equal = false;
                break;
            case 'n':
                MatchOperator("ne");
                equal = false;
                break;
            default:
                return value;
            }
            const double right = Relational();
            value = Truth(equal ? value == right : value != right);
        }
    }

    // Chains fold from the left here too: 3 > 2 > 1 becomes 1 > 1 and gives 0. The operator is
    // read one character at a time because "<" is complete without its "=", while "l" and "g" need
    // a second letter.
    double Relational()
    {
        double value = Additive();
        for (;;)
        {
            const char c = Peek();
            bool less = true;
            bool orEqual = false;
            if (c == '<' || c == '>')
            {
                less = c == '<';
                ++mPos;
                // Peek skips spaces, so "< =" is read as "<=".
                if (Peek() == '=')
                {
                    orEqual = true;
                    ++mPos;
                }
            }
            else if (c == 'l' || c == 'g')
            {
                less = c == 'l';
                ++mPos;
                const char second = Peek();
                if (second == 't' || second == 'e')
                {
                    orEqual = second == 'e';
                    ++mPos;
                }
                else
                {
                    std::string error = "Unknown operator '";
                    error += c;
                    // At the end of the text there is no second character to quote.
                    if (mPos < mText.size())
                        error += mText[mPos];
                    error += less ? "', did you mean 'lt' or 'le' ?" : "', did you mean 'gt' or 'ge' ?";
                    Fail(error, mPos);
                }
            }
            else
            {
                return value;
            }
            const double right = Additive();
            if (less)
                value = Truth(orEqual ? value <= right : value < right);
            else
                value = Truth(orEqual ? value >= right : value > right);
        }
    }

    double Additive()
    {
        // The operands come from the tighter level, so 2 + 3 * 4 is 14, and folding from the left
        // makes 10 - 3 - 2 equal 5.
        double value = Multiplicative();
        for (;;)
        {
            const char c = Peek();
            if (c != '+' && c != '-')
                return value;
            ++mPos;
            const double right = Multiplicative();
            value = c == '+' ? value + right : value - right;
        }
    }

    // All seven operators share one level, folded from the left.
    double Multiplicative()
    {
        // Powers get no precedence of their own: 2 * 3 ^ 2 is 6 ^ 2 = 36, and 2 ^ 3 ^ 2 is 8 ^ 2 =
        // 64. A sign belongs to its operand, so -2 ^ 2 is 4.
        double value = Unary();
        for (;;)
        {
            const char c = Peek();
            switch (c)
            {
            case '*':
            case '/':
            case '%':
            case '\\':
            case '^':
            case 'M':
            case 'm':
                break;
            default:
                return value;
            }
            ++mPos;
            // Read through Unary, so a sign may follow the operator directly, as in 2 * -3.
            const double right = Unary();
            switch (c)
            {
            case '*':
                value *= right;
                break;
            case '/':
                value /= right;
                break;
            case '%':
                // The remainder takes the sign of the left value: -7 % 3 is -1.
                value = std::fmod(value, right);
                break;
            case '\\':
                value = std::floor(value / right);
                break;
            case '^':
                value = std::pow(value, right);
                break;
            case 'M':
                // The greater of the two, and the default case below gives the smaller. When
                // either side is not a number the comparison is false and the left value stays.
                value = value < right ? right : value;
                break;
            default:
                value = right < value ? right : value;
                break;
            }
        }
    }

    // Counts the recursion of parentheses and prefix operators.
    class Nesting
    {
    public:
        Nesting(Reader& reader, size_t at) : mReader(reader)
        {
            // Tested before counting: 128 open levels are accepted and the next one fails. A
            // constructor that throws gets no destructor call, so the count must not have been
            // raised yet.
            if (mReader.mDepth >= kMaxNesting)
                mReader.Fail("Expression nested too deeply", at);
            ++mReader.mDepth;
        }
        ~Nesting() { --mReader.mDepth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Reader& mReader;
    };

    double Unary()
    {
        for (;;)
        {
            SkipSpaces();
            if (mPos >= mText.size())
                Fail("Unexpected end", mPos);
            const size_t start = mPos;
            const char c = mText[mPos];
            if (c == '+')
            {
                // A plus changes nothing and is skipped in the loop, so a row of them uses neither
                // stack nor nesting depth.
                ++mPos;
                continue;
            }
            if (c == '!')
            {
                const Nesting nesting(*this, start);
                ++mPos;
                // Applies to the next operand only: !2 + 1 is 0 + 1 = 1. Doubled, it turns a
                // number into a truth value, as !!5 is 1.
                return Truth(Unary() == 0.0);
            }
            if (c == '(')
            {
                const Nesting nesting(*this, start);
                ++mPos;
                // Starts again at the loosest level, so parentheses may hold a whole expression.
                const double value = Or();
                if (Peek() != ')')
                    Fail("Mismatched parentheses", mPos);
                ++mPos;
                return value;
            }
            if (c == '-')
            {
                const Nesting nesting(*this, start);
                ++mPos;
                return -Unary();
            }
            if (IsAsciiDigit(c) || c == '.')
                return Number();
            // Must come before Name, which would look for a constant instead. The match is exact,
            // without a space before the parenthesis; near the end of the text substr returns
            // fewer characters and the comparison fails.
            if (mText.substr(mPos, 6) == "count(")
                return Count();
            return Name();
        }
    }

    // Unsigned decimal, accumulated digit by digit; spaces may stand between
    // digits since every read skips them.
    double Number()
    {
        const size_t start = mPos;
        double value = 0.0;
        // Peek has already moved the position to the digit, so "1 2" reads as 12. There is no
        // exponent form: in "1e3" the number ends at 1, and the "e" is then taken for the start of
        // "eq" and fails.
        while (IsAsciiDigit(Peek()))
            value = value * 10.0 + (mText[mPos++] - '0');
        if (Peek() == '.')
        {
            ++mPos;
            double scale = 0.1;
            while (IsAsciiDigit(Peek()))
            {
                // The digits after the point are added with falling weights: 1.25 is 1 + 2 * 0.1 +
                // 5 * 0.01, up to rounding.
                value += (mText[mPos++] - '0') * scale;
                scale *= 0.1;
            }
        }
        // A row of more than 308 digits can overflow to infinity; caught here, the caret points at
        // the number itself.
        if (!std::isfinite(value))
            Fail("Number out of range", start);
        return value;
    }

    // The number of comma-separated items up to the first ")"; the items are
    // not evaluated.
    double Count()
    {
        // Skips the six characters of "count(".
        const size_t start = mPos + 6;
        const size_t close = mText.find(')', start);
        if (close == std::string_view::npos)
            Fail("Mismatched parentheses for count().", start);
        const std::string_view items = mText.substr(start, close - start);
        mPos = close + 1;
        // Without this, count() would give 1, since the result is the commas plus one:
        // count(a,b,c) has two commas and gives 3.
        if (items.empty())
            return 0.0;
        size_t commas = 0;
        for (const char c : items)
            commas += c == ',' ? 1 : 0;
        return static_cast<double>(commas + 1);
    }

    double Name()
    {
        const size_t start = mPos;
        const std::string_view rest = mText.substr(mPos);
        // Reading on inside an unclosed reference would take its name apart.
        if (rest.starts_with("${") && rest.find('}', 2) == std::string_view::npos)
            Fail("Missing '}' after '${'", start);
        // The name looked up and the text it takes up differ for a reference: "${gain}" looks up
        // "gain" but moves the position by 7.
        const ArithmeticExpression::ExtractedName found = ArithmeticExpression::ExtractName(rest);
        if (found.length == 0)
            Fail("Missing operand", start);
        // A null result means that the table has no such name.
        const double* value = mLookup(mTable, found.name);
        if (value == nullptr)
        {
            std::string error = "Unknown constant: ";
            error += found.name;
            Fail(error, start);
        }
        mPos += found.occupied;
        return *value;
    }

    std::string_view mText;
    uint64_t& mPos;
    const void* mTable;
    const double* (*mLookup)(const void*, std::string_view);
    size_t mDepth = 0;
};

} // namespace

// Resets the position first, so the same object can be run again, also after an error. The check
// for leftover text comes before the one for a finite value, so a syntax error is the one
// reported.
double ArithmeticExpression::Run(const void* table, Lookup lookup)
{
    mPosition = 0;
    Reader reader(mText, mPosition, table, lookup);
    const double value = reader.Expression();
    reader.RequireEnd();
    reader.RequireFinite(value);
    return value;
}

// Returns the name, its length and the number of characters it occupies in the text. For
// "${a+b}*2" these are "a+b", 3 and 6, as nothing inside the braces ends the name.
ArithmeticExpression::ExtractedName ArithmeticExpression::ExtractName(std::string_view text)
{
    if (text.starts_with("${"))
    {
        const size_t close = text.find('}', 2);
        if (close == std::string_view::npos)
        {
            const std::string_view name = text.substr(2);
            return {name, name.size(), 2};
        }
        const std::string_view name = text.substr(2, close - 2);
        return {name, name.size(), close + 1};
    }
    size_t end = 0;
    while (end < text.size())
    {
        const char c = text[end];
        if (IsReserved(c))
            break;
        if (c == '$' || c == '{')
        {
            // A brace group may hold reserved characters: PX{a+b} is one name.
            const size_t close = text.find('}', end + 1);
            // Jumps past the closing brace, and a "$" looks for one just as "{" does. With no
            // brace to close, only this character is taken and the scan goes on.
            end = close == std::string_view::npos ? end + 1 : close + 1;
            continue;
        }
        ++end;
    }
    // A text that is empty or begins with a reserved character gives length 0, which Name reports
    // as a missing operand.
    return {text.substr(0, end), end, end};
}

// Cuts by the occupied length, so a reference keeps its delimiters: "${a}+1" gives "${a}".
std::string_view ArithmeticExpression::GetFirstToken(std::string_view text)
{
    return text.substr(0, ExtractName(text).occupied);
}

} // namespace Brenvik
