#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"

// The variables of "for" elements: each source ("src", "src2", ...) runs over
// a numeric range, a letter range or a list, all sources together, with an
// optional "index" counting from 1. While the body is walked each variable is
// a string constant (and, when asked, a numeric one).
namespace Brenvik::XMLUtils
{

// View files are written by hand; a loop or array that asks for more
// repetitions than this is a mistake, not an editor.
inline constexpr uint64_t kMaxRepetitions = 65536;

struct ForLoopVariable
{
    // The name of the constant that carries the variable.
    std::string name;
    std::string from;
    std::string to;
    // Empty exactly while the variable holds no constant.
    std::string current;
    bool descending = false;
    bool inclusive = true;
    int32_t step = 1;
    bool numeric = true;
    // A list source's values; empty for a range.
    std::vector<std::string> values;
    // The position of current among the values.
    uint64_t index = 0;
    // How many values the variable takes.
    uint64_t count = 0;
};

// The variables of a "for" element in source order, then "index". A source
// with both a list and a range, without either, a step below 1, more values
// than kMaxRepetitions or a count unlike the others' throws.
std::vector<ForLoopVariable> BuildForLoopVariables(const XmlNode* element,
                                                   JuceBrenvikLib::BasicShared& shared);

// Moves the variable to its next value and publishes it; false, with its
// constants removed, once it has no value left.
bool AdvanceForLoopVariable(ForLoopVariable& variable, JuceBrenvikLib::BasicShared& shared,
                            bool publishNumeric);

// Calls body once per step of the loop of element, every variable advanced
// before each step; no constant of the loop is left afterwards.
void ForEachLoopStep(const XmlNode* element, JuceBrenvikLib::BasicShared& shared, bool publishNumeric,
                     const std::function<void()>& body);

// The same, ending after the step where body answers true (its argument:
// the variables at that step); true when body ended it.
bool ForEachLoopStepUntil(const XmlNode* element, JuceBrenvikLib::BasicShared& shared, bool publishNumeric,
                          const std::function<bool(const std::vector<ForLoopVariable>&)>& body);

} // namespace Brenvik::XMLUtils
