/*
 * Each reader finds the attribute through the same prefixed lookup and hands it to the converter
 * for its type, along with the constants of the context. An empty optional means that the
 * attribute is absent. Callers rely on this to keep a value they already have.
 */
#include "DrawableXml.h"

#include "jucebrenviklib/src/model/DeclarativeUI/BasicShared.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"

namespace Brenvik::JuceBrenvikLib::DrawableXml
{

std::optional<std::string> GetText(std::string_view word, std::string_view prefix, const XmlNode* node,
                                   const XmlNode* styleNode, const ISharedConstants& context)
{
    const XmlAttribute* attribute = XMLUtils::GetPrefixedAttribute(word, prefix, node, styleNode);
    // Absent and empty differ: DrawableImage clears its path on an empty text but keeps it when
    // there is no attribute.
    if (attribute == nullptr)
        return std::nullopt;
    return ReplaceConstantsInMode(ValueOf(attribute), context.GetStringConstants(),
                                  context.UsesBracketReferences());
}

std::optional<bool> GetBool(std::string_view word, std::string_view prefix, const XmlNode* node,
                            const XmlNode* styleNode, const ISharedConstants& context)
{
    const XmlAttribute* attribute = XMLUtils::GetPrefixedAttribute(word, prefix, node, styleNode);
    if (attribute == nullptr)
        return std::nullopt;
    // The element name passed on is that of node, even when the attribute was found on styleNode.
    return xml_tools::GetMappedAttribute(attribute, NameOf(node), context.GetNumericConstants(),
                                         context.GetStringConstants(), context.UsesBracketReferences());
}

std::optional<juce::Colour> GetColour(std::string_view word, std::string_view prefix, const XmlNode* node,
                                      const XmlNode* styleNode, const ISharedConstants& context)
{
    const XmlAttribute* attribute = XMLUtils::GetPrefixedAttribute(word, prefix, node, styleNode);
    if (attribute == nullptr)
        return std::nullopt;
    // Takes the whole context rather than single constant tables, unlike the two readers above.
    return AColour::GetColourFromAttribute(attribute, context);
}

} // namespace Brenvik::JuceBrenvikLib::DrawableXml
