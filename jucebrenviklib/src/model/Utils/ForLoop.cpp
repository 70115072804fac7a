/*
 * Turns the attributes of a loop element into variables and walks them in lockstep, publishing
 * each current value as a constant while the body runs. BuildForLoopVariables checks and counts
 * the sources before the first step; ForEachLoopStepUntil then advances each variable through
 * AdvanceForLoopVariable, calls the body and removes the constants that are left. The two constant
 * maps of BasicShared are the state shared with the body. A non-empty current marks a variable
 * that holds a constant, and both advancing and cleanup rely on it.
 */
#include "jucebrenviklib/src/model/Utils/ForLoop.h"

#include <cctype>
#include <climits>

#include "basictools/CException.h"
#include "basictools/math/ArithmeticExpression.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/ExpansionBudget.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"

namespace Brenvik::XMLUtils
{

namespace
{

bool IsLetter(std::string_view text)
{
    return text.size() == 1 && std::isalpha(static_cast<unsigned char>(text[0])) != 0;
}

// Digits, signs and points only, and a number as a whole: "1-2" is a label.
bool IsNumericList(const std::vector<std::string>& values)
{
    for (const std::string& value : values)
    {
        // The character filter comes first, so "1e5" or "+1" stays text whatever ReadWholeNumber
        // makes of it.
        for (const char c : value)
        {
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != '-' && c != '.')
                return false;
        }
        double number = 0.0;
        if (!ReadWholeNumber(value, number))
            return false;
    }
    // An empty list ends here too and counts as numeric, without effect: it has no value to
    // publish.
    return true;
}

double NumberOf(const std::string& text)
{
    double number = 0.0;
    ReadWholeNumber(text, number);
    return number;
}

// The values a range takes. When the step does not land on the bound the
// range ends at the last value before it; an exclusive range leaves out a
// bound it lands on.
uint64_t RangeCount(uint64_t distance, int32_t step, bool inclusive)
{
    const auto stride = static_cast<uint64_t>(step);
    // From 1 to 6 by 2 the distance is 5, so 5 / 2 + 1 = 3 values: 1, 3, 5. An exclusive 1 to 5 by
    // 2 lands on its bound and drops from 3 values to 2. A step of 0 would divide by zero here;
    // the caller refuses it first.
    uint64_t count = distance / stride + 1;
    if (!inclusive && distance % stride == 0)
        --count;
    return count;
}

// publishNumeric must be the flag the variable was advanced with; otherwise its numeric constant
// would stay behind, or one the loop never published would be erased.
void RemoveConstants(const ForLoopVariable& variable, JuceBrenvikLib::BasicShared& shared,
                     bool publishNumeric)
{
    shared.mStringConstants.erase(variable.name);
    if (variable.numeric && publishNumeric)
        shared.mNumericConstants.erase(variable.name);
}

} // namespace

std::vector<ForLoopVariable> BuildForLoopVariables(const XmlNode* element,
                                                   JuceBrenvikLib::BasicShared& shared)
{
    std::vector<ForLoopVariable> variables;
    uint64_t previousCount = 0;
    ForEachNumberedSource(
        element, {"from", "to", "in"},
        [&](const NumberedSource& group)
        {
            const std::string& suffix = group.suffix;
            const std::string& sourceName = group.sourceName;
            const auto& [fromName, toName, inName] = group.names;
            const auto& [from, to, in] = group.attributes;

            ForLoopVariable variable;
            variable.name = ValueOf(group.source);
            if (in != nullptr)
            {
                if (from != nullptr || to != nullptr)
                    BRENVIK_THROW("<for>: " + sourceName + " can't have both '" + inName + "' and '" +
                                  fromName + "'/'" + toName + "' for the same src.");
                // Constants are replaced before the split, so one constant can supply several
                // values: with LIST as "p q,r", "${LIST}" becomes "p q" and "r".
                const std::string list =
                    shared.ReplaceConstants(shared.BasicShared::ReplaceConstants(ValueOf(in)));
                SplitString(list, variable.values, ",");
                if (!variable.values.empty())
                {
                    variable.from = variable.values.front();
                    variable.to = variable.values.back();
                }
                variable.numeric = IsNumericList(variable.values);
                variable.count = variable.values.size();
            }
            else if (from != nullptr && to != nullptr)
            {
                // This attribute has no suffix: it applies to each range of the element, while the
                // step is read per source (inc, inc2).
                if (const XmlAttribute* inclusive = GetAttribute("inclusive", element, nullptr))
                    variable.inclusive = StringToBoolWithConstants(ValueOf(inclusive), "inclusive",
                                                                   NameOf(element), shared.mNumericConstants);
                variable.step = GetOptionalAttributeWithMax<int32_t>("inc" + suffix, element, nullptr, 1,
                                                                     shared.mNumericConstants, INT32_MAX);
                // A step that does not move toward the bound would never end.
                if (variable.step < 1)
                    BRENVIK_THROW("<for>: inc" + suffix + " of " + sourceName + " must be 1 or more, not " +
                                  std::to_string(variable.step) + ".");
                const std::string_view fromText = ValueOf(from);
                const std::string_view toText = ValueOf(to);
                int64_t first = 0;
                int64_t last = 0;
                // Two single letters make a letter range even where they are also names of numeric
                // constants; a mixed pair such as "a" and "3" is evaluated as arithmetic.
                if (IsLetter(fromText) && IsLetter(toText))
                {
                    const auto start = static_cast<unsigned char>(fromText[0]);
                    const auto bound = static_cast<unsigned char>(toText[0]);
                    // The bound takes the case of the start. "a" to "C" would otherwise run down
                    // from 97 to 67, through characters that are not letters; with it the range is
                    // a, b, c.
                    const int sameCase = std::isupper(start) != 0 ? std::toupper(bound) : std::tolower(bound);
                    variable.numeric = false;
                    variable.from = std::string(1, static_cast<char>(start));
                    variable.to = std::string(1, static_cast<char>(sameCase));
                    first = start;
                    last = sameCase;
                }
                else
                {
                    // Bounds may be expressions over the numeric constants: with N = 2, "N-1" to
                    // "N*2" runs from 1 to 4. The result must fit 32 bits; 3000000000 is refused.
                    first = detail::CheckedConvert<int32_t>(
                        ArithmeticExpression::Evaluate(fromText, shared.mNumericConstants), INT32_MAX,
                        fromName, "<for>");
                    last = detail::CheckedConvert<int32_t>(
                        ArithmeticExpression::Evaluate(toText, shared.mNumericConstants), INT32_MAX, toName,
                        "<for>");
                    variable.from = std::to_string(first);
                    variable.to = std::to_string(last);
                }
                // The direction comes from the bounds alone, since the step is at least 1. The
                // difference of two 32-bit bounds fits the 64-bit type.
                variable.descending = last < first;
                const auto distance = static_cast<uint64_t>(last > first ? last - first : first - last);
                variable.count = RangeCount(distance, variable.step, variable.inclusive);
            }
            else
            {
                BRENVIK_THROW("<for>: " + sourceName + " needs '" + fromName + "' and '" + toName +
                              "', or '" + inName + "'.");
            }

            if (variable.count > kMaxRepetitions)
                BRENVIK_THROW("<for>: " + sourceName + " has " + std::to_string(variable.count) +
                              " values, more than the " + std::to_string(kMaxRepetitions) +
                              " a loop may have.");
            if (previousCount >= 1 && variable.count != previousCount)
                BRENVIK_THROW("<for>: All src must have the same number of values (" +
                              std::to_string(variable.count) + " values for " + variable.name +
                              " conflicts with " + std::to_string(previousCount) + " for previous srcs.");
            // Only a source with values sets the count to match, so the one after a leading empty
            // source is not compared with it.
            if (variable.count >= 1)
                previousCount = variable.count;
            variables.push_back(std::move(variable));
        });

    if (variables.empty())
        BRENVIK_THROW("<for>: requires at least one src.");
    if (const XmlAttribute* index = GetAttribute("index", element, nullptr))
    {
        ForLoopVariable counter;
        counter.name = shared.BasicShared::ReplaceConstants(ValueOf(index));
        // The index joins after the sources, outside the comparison above, and takes the last
        // one's count. The default fields make it an ascending numeric range with step 1.
        counter.count = variables.back().count;
        counter.from = "1";
        counter.to = std::to_string(counter.count);
        variables.push_back(std::move(counter));
    }
    return variables;
}

bool AdvanceForLoopVariable(ForLoopVariable& variable, JuceBrenvikLib::BasicShared& shared,
                            bool publishNumeric)
{
    const bool publishes = variable.numeric && publishNumeric;
    // An empty current means the variable has not started. It is cleared again at the end, so a
    // further call would start over from the first value.
    if (variable.current.empty())
    {
        if (variable.count == 0)
            return false;
        variable.index = 0;
        variable.current = variable.values.empty() ? variable.from : variable.values.front();
        // The first value goes through AddStringConstant, which refuses a name already taken, so a
        // loop cannot hide an existing constant. Later steps overwrite their own entry with
        // insert_or_assign.
        AddStringConstant(shared, variable.name, variable.current, false);
        if (publishes)
            AddDoubleConstant(shared, variable.name, false, NumberOf(variable.current));
        return true;
    }

    if (variable.index + 1 >= variable.count)
    {
        RemoveConstants(variable, shared, publishNumeric);
        variable.current.clear();
        return false;
    }
    ++variable.index;
    if (!variable.values.empty())
    {
        variable.current = variable.values[variable.index];
    }
    else
    {
        // Counted from the start, so the value never leaves the range.
        const int64_t start =
            variable.numeric ? std::stoll(variable.from) : static_cast<unsigned char>(variable.from.front());
        // The product is signed, so it can be subtracted for a descending range: 3 to 1 at index 2
        // gives 3 - 2 = 1. Ascending from 1 by 2, index 2 gives 1 + 4 = 5.
        const int64_t moved = static_cast<int64_t>(variable.index) * variable.step;
        const int64_t value = variable.descending ? start - moved : start + moved;
        variable.current =
            variable.numeric ? std::to_string(value) : std::string(1, static_cast<char>(value));
    }
    shared.mStringConstants.insert_or_assign(variable.name, variable.current);
    if (publishes)
        shared.mNumericConstants.insert_or_assign(variable.name, NumberOf(variable.current));
    return true;
}

bool ForEachLoopStepUntil(const XmlNode* element, JuceBrenvikLib::BasicShared& shared, bool publishNumeric,
                          const std::function<bool(const std::vector<ForLoopVariable>&)>& body)
{
    std::vector<ForLoopVariable> variables = BuildForLoopVariables(element, shared);
    bool stopped = false;
    while (!stopped)
    {
        bool exhausted = false;
        // The call stands left of ||, so each variable is advanced in each round even when an
        // earlier one has ended. With equal counts they run out in the same round and remove their
        // own constants.
        for (ForLoopVariable& variable : variables)
            exhausted = !AdvanceForLoopVariable(variable, shared, publishNumeric) || exhausted;
        if (exhausted)
            break;
        // Every step counts, whether its body makes anything or not: nested
        // loops multiply.
        ExpansionBudget::TakeElements(1);
        stopped = body(variables);
    }
    // A source without values ends the loop before the others are done.
    for (const ForLoopVariable& variable : variables)
    {
        // Also needed when body answered true, since the variables then still hold their
        // constants. After a normal end current is empty and nothing is removed twice.
        if (!variable.current.empty())
            RemoveConstants(variable, shared, publishNumeric);
    }
    return stopped;
}

void ForEachLoopStep(const XmlNode* element, JuceBrenvikLib::BasicShared& shared, bool publishNumeric,
                     const std::function<void()>& body)
{
    ForEachLoopStepUntil(element, shared, publishNumeric,
                         [&body](const std::vector<ForLoopVariable>&)
                         {
                             body();
                             return false;
                         });
}

} // namespace Brenvik::XMLUtils
