#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <juce_graphics/juce_graphics.h>

#include "basictools/CSingleton.h"
#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/graphics/ISharedConstants.h"

namespace Brenvik::JuceBrenvikLib
{

// The built-in named colours that the look and feel, windows and dialogs ask
// for, and the parsers of the colour texts of view XML. The table lives with
// the process-wide look and feel, which overrides it from its own XML.
// Message thread only; only creation and release are guarded.
class AColour : public CSingleton<AColour>
{
public:
    AColour();
    virtual ~AColour();

    using CSingleton<AColour>::DestroyInstance;
    using CSingleton<AColour>::IsCreated;

    // The built-in colour of that name; an unknown name is logged and gives
    // opaque red, so that it stands out on screen.
    juce::Colour GetColour(const std::string& name) const;
    // Replaces the colour of an existing name; the table never grows.
    void SetColour(const std::string& name, juce::Colour colour);

    // A colour text of view XML: "mix(A,B,amount)", "CONSTANT/alpha", a colour
    // constant (also as "{NAME}" or "${NAME}"), a toolkit colour name or a
    // hexadecimal colour, tried in that order; then the text with its string
    // constants expanded must be a name or hexadecimal colour. The built-in
    // table is not consulted. Throws CException on a malformed text.
    static juce::Colour GetColourFromString(const ISharedConstants& context, std::string_view text);
    // A toolkit colour name or a hexadecimal colour, else throws.
    static juce::Colour GetColourFromHex(std::string_view text);
    // The colour text of attribute; a null attribute throws.
    static juce::Colour GetColourFromAttribute(const XmlAttribute* attribute,
                                               const ISharedConstants& context);
    // The required attribute name of node, else of its style node.
    static juce::Colour GetColourAttribute(std::string_view name, const XmlNode* node,
                                           const XmlNode* styleNode, const ISharedConstants& context,
                                           std::string_view contextText);
    // None when neither node has the attribute.
    static std::optional<juce::Colour> GetOptionalColourAttribute(std::string_view name, const XmlNode* node,
                                                                  const XmlNode* styleNode,
                                                                  const ISharedConstants& context);

    // The colour constant that name refers to, directly, as "{NAME}" or
    // "${NAME}", or after its string constants are expanded.
    static std::optional<juce::Colour> FindColourConstant(const ISharedConstants& context,
                                                          std::string_view name);
    // A toolkit colour name, or hexadecimal "RRGGBB" / "AARRGGBB" after an
    // optional "#" or "0x".
    static std::optional<juce::Colour> ParseColourLiteral(std::string_view text);

private:
    std::map<std::string, juce::Colour> mColours;
};

} // namespace Brenvik::JuceBrenvikLib
