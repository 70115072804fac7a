/*
 * Fills and changes the constant tables that substitution reads from a shared context. The add
 * functions never overwrite an entry, while the set functions need one to exist already. Bindings
 * of a "with" element go in through the add functions and are erased again by name, so a pop
 * belongs after a push of the same bindings. The number helpers turn text into doubles and doubles
 * into integer text, whatever their size.
 */
#include "jucebrenviklib/src/model/Utils/XMLConstants.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "basictools/CException.h"
#include "wrapperlib/src/model/Params/ParseBoolOrConstant.h"

namespace Brenvik::XMLUtils
{

namespace
{

// An empty name counts as contained in any other.
bool Overlaps(std::string_view a, std::string_view b)
{
    return a.find(b) != std::string_view::npos || b.find(a) != std::string_view::npos;
}

} // namespace

void AddStringConstant(JuceBrenvikLib::BasicShared& shared, const std::string& name, const std::string& value,
                       bool tolerate)
{
    StringConstantMap& constants = shared.mStringConstants;
    // Bracket references delimit the name, so WIDTH and WIDTH2 can stand side by side there; plain
    // replacement would find WIDTH inside WIDTH2.
    if (!shared.mBracketMode)
    {
        for (const auto& [existing, text] : constants)
        {
            if (!Overlaps(existing, name))
                continue;
            // An equal name is no overlap conflict; the emplace below settles it by tolerate.
            if (existing != name)
                BRENVIK_THROW("Conflict in constant names (one is a substring of the other): " + name +
                              " vs " + existing + " ");
            break;
        }
    }
    if (!constants.emplace(name, value).second && !tolerate)
        BRENVIK_THROW("String constant " + name + " already exists !");
}

void AddColourConstant(JuceBrenvikLib::BasicShared& shared, const std::string& name, juce::Colour colour,
                       bool tolerate)
{
    if (!shared.mColourConstants.emplace(name, colour).second && !tolerate)
        BRENVIK_THROW("Color constant " + name + " already exists !");
}

void AddDoubleConstant(JuceBrenvikLib::BasicShared& shared, const std::string& name, bool tolerate,
                       double value)
{
    if (!shared.mNumericConstants.emplace(name, value).second && !tolerate)
        BRENVIK_THROW("Double constant " + name + " already exists !");
}

void SetStringConstant(const std::string& name, std::string_view text, StringConstantMap& constants,
                       bool bracketMode)
{
    const auto found = constants.find(name);
    if (found == constants.end())
        BRENVIK_THROW("Constant " + name + " has not been defined in string constants");
    // The new text is worked out in full before it is assigned, so a reference to name itself
    // still reads the old value.
    found->second = JuceBrenvikLib::ReplaceConstantsInMode(text, constants, bracketMode);
}

void OverrideStringConstants(const std::map<std::string, std::string>& overrides,
                             StringConstantMap& constants, bool bracketMode)
{
    for (const auto& [name, text] : overrides)
        SetStringConstant(name, text, constants, bracketMode);
}

bool StringToBoolWithConstants(std::string_view text, std::string_view attributeName,
                               std::string_view elementName,
                               const JuceBrenvikLib::NumericConstants& constants)
{
    // The element name goes before the attribute name here, the reverse of this function's own
    // parameters; both are string views, so a swap would compile and only garble the error text.
    return WrapperLib::ParseBoolOrConstant(text, elementName, attributeName, constants);
}

bool ReadWholeNumber(std::string_view text, double& value)
{
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    // Both tests are needed: "12px" parses without error but stops at the p. In that case value
    // has already been set to 12, so callers must go by the result and not by value.
    return error == std::errc() && end == last;
}

std::string TruncatedText(double value)
{
    // Printed rather than cast: a cast of a value beyond the integer types is
    // undefined.
    char text[400];
    // Adding 0.0 turns a negative zero into a plain one, so -0.4 gives "0" and not "-0"; 2.7 gives
    // "2". The largest finite double has 309 digits, which fits the buffer with its sign and
    // terminator.
    std::snprintf(text, sizeof(text), "%.0f", std::trunc(value) + 0.0);
    return text;
}

void PushWithBindings(const WithBindings& bindings, JuceBrenvikLib::BasicShared& shared)
{
    for (const auto& [name, text] : bindings.strings)
        AddStringConstant(shared, name, text, false);
    for (const auto& [name, value] : bindings.numbers)
    {
        // A value of 2.7 is 2.7 in numeric expressions but "2" where text is substituted.
        AddDoubleConstant(shared, name, false, value);
        AddStringConstant(shared, name, TruncatedText(value), false);
    }
    for (const auto& [name, colour] : bindings.colours)
        AddColourConstant(shared, name, colour, false);
}

void PopWithBindings(const WithBindings& bindings, JuceBrenvikLib::BasicShared& shared)
{
    // Erasing by name alone is enough because the push refuses names in use, so these entries
    // can't belong to an outer scope.
    for (const auto& binding : bindings.strings)
        shared.mStringConstants.erase(binding.first);
    for (const auto& binding : bindings.numbers)
    {
        shared.mNumericConstants.erase(binding.first);
        shared.mStringConstants.erase(binding.first);
    }
    for (const auto& binding : bindings.colours)
        shared.mColourConstants.erase(binding.first);
}

} // namespace Brenvik::XMLUtils
