#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <juce_graphics/juce_graphics.h>

#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"

// The constant tables of a build: adding constants once, giving existing
// string constants new values, and the local constants of "with" elements.
// Every refusal throws CException.
namespace Brenvik::XMLUtils
{

// Adds a string constant. In plain mode a name that contains, or is
// contained in, the name of another string constant is refused whatever
// tolerate says: the order of replacement would decide between them. A name
// that exists already is refused, or with tolerate kept with its old value.
void AddStringConstant(JuceBrenvikLib::BasicShared& shared, const std::string& name, const std::string& value,
                       bool tolerate);
// The same for colour and numeric constants, without the name check.
void AddColourConstant(JuceBrenvikLib::BasicShared& shared, const std::string& name, juce::Colour colour,
                       bool tolerate);
void AddDoubleConstant(JuceBrenvikLib::BasicShared& shared, const std::string& name, bool tolerate,
                       double value);

// Gives the existing string constant name the text substituted against the
// same table (so it may use its own old value).
void SetStringConstant(const std::string& name, std::string_view text, StringConstantMap& constants,
                       bool bracketMode);
// SetStringConstant for each entry in name order; stops at the first name
// that is no constant, the entries before it applied.
void OverrideStringConstants(const std::map<std::string, std::string>& overrides,
                             StringConstantMap& constants, bool bracketMode);

// "0", "1", "false", "true", or the name (bare or "${NAME}") of a numeric
// constant that rounds to 0 or 1; anything else throws naming the attribute
// and the element.
bool StringToBoolWithConstants(std::string_view text, std::string_view attributeName,
                               std::string_view elementName,
                               const JuceBrenvikLib::NumericConstants& constants);

// True, with value set, when the whole text reads as one decimal number
// (whatever the process locale).
bool ReadWholeNumber(std::string_view text, double& value);

// The integer part of value as decimal text, for values far beyond any
// integer type too.
std::string TruncatedText(double value);

// The local constants of one "with" element, in source order.
struct WithBindings
{
    std::vector<std::pair<std::string, std::string>> strings;
    std::vector<std::pair<std::string, double>> numbers;
    std::vector<std::pair<std::string, juce::Colour>> colours;
};

// Enters the bindings as new constants: a number also as the string of its
// integer part. Names in use are refused.
void PushWithBindings(const WithBindings& bindings, JuceBrenvikLib::BasicShared& shared);
// Removes exactly what PushWithBindings entered.
void PopWithBindings(const WithBindings& bindings, JuceBrenvikLib::BasicShared& shared);

} // namespace Brenvik::XMLUtils
