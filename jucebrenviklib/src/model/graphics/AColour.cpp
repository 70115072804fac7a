/*
 * Turns colour texts from XML attributes into juce::Colour values and, separately, keeps a table
 * of named colours that can be looked up and overridden. The attribute methods look on the node,
 * then on its style node, and pass the text to GetColourFromString. That method chooses by form: a
 * mix, a constant with an alpha percentage, a plain constant, a literal, and last a literal after
 * string constants are expanded. The mix and alpha parsers resolve their parts through the same
 * static methods. These read constants from the context given and never from the table, and
 * malformed text makes them throw.
 */
#include "AColour.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "basictools/CException.h"
#include "basictools/log/CLog.h"
#include "basictools/stlutils/utils.h"
#include "basictools/xml/XMLUtils.h"

namespace Brenvik::JuceBrenvikLib
{
namespace
{

constexpr std::string_view kMixOpening = "mix(";

// The text is that of the level being parsed, so for a nested mix the message shows the inner part
// that failed.
[[noreturn]] void ThrowMalformedMix(std::string_view text)
{
    BRENVIK_THROW("Attribute color malformed " + std::string(text) +
                  ". Expecting color formated as mix(colorA,colorB,amountOfB).");
}

[[noreturn]] void ThrowMalformedAlpha(std::string_view text)
{
    BRENVIK_THROW("Attribute color malformed " + std::string(text) +
                  ". Expecting color formated as COLOR_NAME/alpha_value.");
}

// True for an empty text, which lets IsMixAmount accept ".5"; callers that need a digit must check
// for emptiness themselves.
bool IsDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A sign, optionally digits and a point, then at least one digit: no
// exponent and no blanks.
bool IsMixAmount(std::string_view text)
{
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    const size_t point = text.find('.');
    if (point != std::string_view::npos)
    {
        if (!IsDigits(text.substr(0, point)))
            return false;
        text.remove_prefix(point + 1);
    }
    // The part after the point, or the whole number without one, needs a digit: "1." is refused,
    // while "1", "0.5" and "-.5" pass.
    return !text.empty() && IsDigits(text);
}

// "${NAME}" and "{NAME}" refer to NAME.
std::string_view StripReference(std::string_view name)
{
    // Only a reference that spans the whole text is stripped: "${THEME}_bg" comes back unchanged.
    // The result is a view into name and lives no longer than its characters.
    if (name.size() >= 3 && name.substr(0, 2) == "${" && name.back() == '}')
        return name.substr(2, name.size() - 3);
    if (name.size() >= 2 && name.front() == '{' && name.back() == '}')
        return name.substr(1, name.size() - 2);
    return name;
}

std::string ExpandConstants(const ISharedConstants& context, std::string_view text)
{
    // An unknown name stays as written, so that the error shows the reference.
    if (context.UsesBracketReferences())
        return stlutils::ReplaceVariablesLenient(text, context.GetStringConstants());
    return stlutils::ReplaceConstantNames(text, context.GetStringConstants());
}

// The number at the start of text as std::stof reads it (blanks, a sign,
// anything after the number ignored, the same standard errors), but with a
// "." whatever locale the host has set.
float ReadLeadingFloat(std::string_view text)
{
    // from_chars works on a pointer range, so the view needs no terminating zero.
    const char* first = text.data();
    const char* const last = text.data() + text.size();
    while (first != last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    // from_chars takes "-" but not "+".
    if (first != last && *first == '+' && first + 1 != last && first[1] != '-')
        ++first;
    float value = 0.0f;
    const std::errc error = std::from_chars(first, last, value, std::chars_format::general).ec;
    if (error == std::errc::invalid_argument)
        throw std::invalid_argument("stof");
    if (error == std::errc::result_out_of_range)
        throw std::out_of_range("stof");
    return value;
}

// One "mix(A,B,amount)" level: B and the amount, with A left to read.
struct MixLevel
{
    // A view into the text given to ParseMix, not a copy, so it stays valid while the list of
    // levels grows.
    std::string_view first;
    juce::Colour second;
    float amount = 0.0f;
};

MixLevel ParseMixLevel(const ISharedConstants& context, std::string_view text)
{
    // The size check ensures at least five characters, so the subtraction below cannot wrap.
    // "mix()" gets past it and fails for want of a comma.
    if (text.size() <= kMixOpening.size() || text.substr(0, kMixOpening.size()) != kMixOpening ||
        text.back() != ')')
        ThrowMalformedMix(text);
    const std::string_view inside = text.substr(kMixOpening.size(), text.size() - kMixOpening.size() - 1);
    // The amount follows the last comma and the second colour the one before,
    // so only the first colour can itself be a mix.
    const size_t lastComma = inside.rfind(',');
    // A comma at position 0 must be refused here: lastComma - 1 would wrap to npos, and the next
    // search would start from the end again.
    if (lastComma == std::string_view::npos || lastComma == 0)
        ThrowMalformedMix(text);
    const size_t middleComma = inside.rfind(',', lastComma - 1);
    const std::string_view amountText = inside.substr(lastComma + 1);
    if (middleComma == std::string_view::npos || !IsMixAmount(amountText))
        ThrowMalformedMix(text);

    MixLevel level;
    level.first = inside.substr(0, middleComma);
    // This piece holds no comma, so a mix in second place is rejected as malformed one call deeper
    // and the recursion goes no further.
    level.second =
        AColour::GetColourFromString(context, inside.substr(middleComma + 1, lastComma - middleComma - 1));
    // Amounts outside the range are accepted and limited: 1.5 counts as 1, which gives the second
    // colour alone, and -0.5 as 0.
    level.amount = std::clamp(ReadLeadingFloat(amountText), 0.0f, 1.0f);
    return level;
}

// Mixes nest through their first colour; the levels are peeled in a loop,
// so that no nesting depth can exhaust the stack.
juce::Colour ParseMix(const ISharedConstants& context, std::string_view text)
{
    std::vector<MixLevel> levels;
    std::string_view first = text;
    // For mix(mix(A,B,0.25),C,0.5) the first pass stores C with 0.5 and leaves mix(A,B,0.25); the
    // second stores B with 0.25 and leaves A. Each pass removes at least the opening and the
    // closing bracket, so the loop ends.
    do
    {
        levels.push_back(ParseMixLevel(context, first));
        first = levels.back().first;
        if (first.empty())
            BRENVIK_THROW("Attribute color empty");
    } while (first.find("mix") != std::string_view::npos);

    juce::Colour colour = AColour::GetColourFromString(context, first);
    // The innermost level was stored last and must be applied first, because its result is the
    // first colour of the level around it. In the example A goes a quarter of the way to B, and
    // that result half way to C.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level)
        colour = colour.interpolatedWith(level->second, level->amount);
    return colour;
}

// The percentage scales the alpha the constant already has and does not replace it: alpha 128 at
// 50 gives 64. Only a constant may stand before the slash; a literal such as "#FF0000/50" is
// refused.
juce::Colour ParseAlphaPercentage(const ISharedConstants& context, std::string_view text)
{
    std::vector<std::string_view> pieces;
    SplitStringView(text, pieces, "/");
    if (pieces.size() != 2)
        ThrowMalformedAlpha(text);
    const std::optional<juce::Colour> constant = AColour::FindColourConstant(context, pieces[0]);
    if (!constant)
        BRENVIK_THROW(std::string(pieces[0]) + " is not a valid color constant name.");

    // Anything after the number is ignored ("50%" reads 50).
    const float percentage = ReadLeadingFloat(pieces[1]);
    // from_chars accepts "nan", which clamp would let through, and converting it to an integer is
    // undefined.
    if (std::isnan(percentage))
        ThrowMalformedAlpha(text);
    const float clamped = std::clamp(percentage, 0.0f, 100.0f);
    // Single precision in this order, rounded half to even: the alphas that
    // the views were designed with.
    const float perPercent = static_cast<float>(constant->getAlpha()) * 0.01f;
    // For an opaque constant, 50 percent gives 127.5 and so 128, while 30 percent gives 76.5 and
    // so 76.
    const float alpha = std::min(std::nearbyint(perPercent * clamped), 255.0f);
    return constant->withAlpha(static_cast<uint8_t>(alpha));
}

// Takes RRGGBB or AARRGGBB, with or without a "#" or "0x" prefix. Anything else gives nullopt and
// not an exception, so that callers can try another reading.
std::optional<juce::Colour> ParseHexColour(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // Counted after the prefix is removed: "0x1234" has six characters but only four digits and is
    // refused.
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;

    uint32_t value = 0;
    for (const char c : text)
    {
        uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            return std::nullopt;
        // Each digit adds four bits, so the eight digits allowed at most just fill the 32 bits.
        value = (value << 4) | digit;
    }
    // Six digits carry no alpha, so the colour is made opaque: "0F1D2A" becomes 0xFF0F1D2A. With
    // eight digits the first two are the alpha.
    if (text.size() == 6)
        value |= 0xFF000000u;
    return juce::Colour(value);
}

// The attribute on node, else on its style node.
const XmlAttribute* FindAttribute(std::string_view name, const XmlNode* node, const XmlNode* styleNode)
{
    // A null node is an error, whereas a null style node only means that there is no fallback.
    if (node == nullptr)
        BRENVIK_THROW("Node null when accessing to attribute " + std::string(name));
    if (const XMLUtils::FoundAttribute found = XMLUtils::FindAttribute(node, name))
        return found.attribute;
    if (styleNode != nullptr)
    {
        if (const XMLUtils::FoundAttribute found = XMLUtils::FindAttribute(styleNode, name))
            return found.attribute;
    }
    return nullptr;
}

} // namespace

// The values are ARGB: the entries starting with 0x00 are fully transparent. SetColour accepts
// only names already in the table, so a colour that is to be overridden needs an entry first.
AColour::AColour()
{
    // emplace keeps the first colour of a name.
    mColours.emplace("combobox-text", juce::Colour(0xFFFFFFFFu));
    mColours.emplace("combobox-bg", juce::Colour(0xFF050505u));
    mColours.emplace("popupmenu-bg", juce::Colour(0xFF2E3033u));
    mColours.emplace("popupmenu-active-bg", juce::Colour(0xFF1B1C1Fu));
    mColours.emplace("popupmenu-text", juce::Colour(0xFFF0F0F0u));
    mColours.emplace("popupmenu-active-text", juce::Colour(0xFFFFFFFFu));
    mColours.emplace("popupmenu-separator-color", juce::Colour(0xFFF0F0F0u));
    mColours.emplace("popupmenu-header-color", juce::Colour(0xFFF0F0F0u));
    mColours.emplace("scrollbar-bg", juce::Colour(0x00FFFFFFu));
    mColours.emplace("scrollbar-thumb", juce::Colour(0xFF878584u));
    mColours.emplace("label-passive", juce::Colour(0xFF7AACDEu));
    mColours.emplace("label-active-blue", juce::Colour(0xFFBFDFFFu));
    mColours.emplace("label-active-orange", juce::Colour(0xFFFF9900u));
    mColours.emplace("bg-darkblue", juce::Colour(0xFF0F1D2Au));
    mColours.emplace("spark-darkgrey", juce::Colour(0xFF1A1A1Au));
    mColours.emplace("spark-grey", juce::Colour(0xFFD1D1D1u));
    mColours.emplace("spark-blue", juce::Colour(0xFF008FF7u));
    mColours.emplace("sc-default-text", juce::Colour(0xFF000000u));
    mColours.emplace("sc-hover", juce::Colour(0x00FFFFFFu));
    mColours.emplace("window-bg", juce::Colour(0xFF27272Du));
    mColours.emplace("window-title-text", juce::Colour(0xFFB3B3B3u));
    mColours.emplace("window-title-text-inactive", juce::Colour(0xFFB3B3B3u));
    mColours.emplace("window-title-bg", juce::Colour(0xFF111015u));
}

AColour::~AColour() = default;

juce::Colour AColour::GetColour(const std::string& name) const
{
    const auto found = mColours.find(name);
    if (found != mColours.end())
        return found->second;
    // Log readers know this line by the place it names.
    BRENVIK_LOG("gui", kLogError, "AColour", ':', 64, " [", "GetColour", "] ", "Colour ", name,
                " not found.");
    // An unknown name gives opaque red and a log line, so drawing code gets a usable colour;
    // SetColour throws in the same case.
    return juce::Colour(0xFFFF0000u);
}

void AColour::SetColour(const std::string& name, juce::Colour colour)
{
    const auto found = mColours.find(name);
    if (found == mColours.end())
        BRENVIK_THROW("Colour " + name + " not defined.");
    found->second = colour;
}

juce::Colour AColour::GetColourFromString(const ISharedConstants& context, std::string_view text)
{
    if (text.empty())
        BRENVIK_THROW("Attribute color empty");
    // Tested before the slash, because the parts of a mix may have percentages of their own, as in
    // mix(A/50,B,0.5). The search covers the whole text, so "mix" anywhere in it selects this
    // branch.
    if (text.find("mix") != std::string_view::npos)
        return ParseMix(context, text);
    if (text.find('/') != std::string_view::npos)
        return ParseAlphaPercentage(context, text);
    // Constants come before literals, so a constant called "red" wins over the toolkit's colour of
    // that name.
    if (const std::optional<juce::Colour> constant = FindColourConstant(context, text))
        return *constant;
    if (const std::optional<juce::Colour> literal = ParseColourLiteral(text))
        return *literal;

    // Reached when the text holds a string constant whose value is itself a literal, such as a hex
    // code. The expanded text is not examined again for a mix or a slash.
    const std::string expanded = ExpandConstants(context, text);
    if (const std::optional<juce::Colour> literal = ParseColourLiteral(expanded))
        return *literal;
    BRENVIK_THROW("Attribute color malformed " + expanded);
}

juce::Colour AColour::GetColourFromHex(std::string_view text)
{
    if (const std::optional<juce::Colour> literal = ParseColourLiteral(text))
        return *literal;
    BRENVIK_THROW("Attribute color malformed " + std::string(text));
}

juce::Colour AColour::GetColourFromAttribute(const XmlAttribute* attribute, const ISharedConstants& context)
{
    if (attribute == nullptr)
        BRENVIK_THROW("Attribute color empty - should be tested before calling function");
    return GetColourFromString(context, ValueOf(attribute));
}

juce::Colour AColour::GetColourAttribute(std::string_view name, const XmlNode* node, const XmlNode* styleNode,
                                         const ISharedConstants& context, std::string_view contextText)
{
    const XmlAttribute* attribute = FindAttribute(name, node, styleNode);
    XMLUtils::RequireAttribute(attribute, __FILE__, __LINE__, name, contextText);
    return GetColourFromAttribute(attribute, context);
}

// Only absence gives nullopt: an attribute that is present but empty or malformed still throws.
std::optional<juce::Colour> AColour::GetOptionalColourAttribute(std::string_view name, const XmlNode* node,
                                                                const XmlNode* styleNode,
                                                                const ISharedConstants& context)
{
    const XmlAttribute* attribute = FindAttribute(name, node, styleNode);
    if (attribute == nullptr)
        return std::nullopt;
    return GetColourFromAttribute(attribute, context);
}

std::optional<juce::Colour> AColour::FindColourConstant(const ISharedConstants& context,
                                                        std::string_view name)
{
    const ColourConstantMap& colours = context.GetColourConstants();
    // The name as written is tried first, so a direct reference needs no expansion.
    if (const auto found = colours.find(StripReference(name)); found != colours.end())
        return found->second;
    // The name may be built from string constants ("${THEME}_bg").
    const std::string expanded = ExpandConstants(context, name);
    // The expansion starts from the unstripped name, because the brackets mark what is to be
    // replaced. Stripping afterwards handles a reference left as written or produced by a
    // replacement.
    if (const auto found = colours.find(StripReference(expanded)); found != colours.end())
        return found->second;
    return std::nullopt;
}

std::optional<juce::Colour> AColour::ParseColourLiteral(std::string_view text)
{
    // No toolkit name has other than ASCII letters, and the toolkit's string
    // would refuse bytes that are not UTF-8.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\0'; });
    if (ascii)
    {
        const juce::String name(text.data(), text.size());
        juce::Colour named = juce::Colours::findColourForName(name, juce::Colours::white);
        // The toolkit's name lookup lacks its two transparent colours, which
        // views use to switch a fill off.
        const juce::String key = name.trim().toLowerCase();
        if (key == "transparentblack")
            named = juce::Colours::transparentBlack;
        else if (key == "transparentwhite")
            named = juce::Colours::transparentWhite;
        // White is also the "not a name" answer, so it counts only when asked
        // for by its exact name.
        if (named != juce::Colours::white || text == "white")
            return named;
    }
    return ParseHexColour(text);
}

} // namespace Brenvik::JuceBrenvikLib
