#pragma once

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include <juce_graphics/juce_graphics.h>

#include "basictools/xml/XMLTypes.h"
#include "jucebrenviklib/src/model/Utils/XMLAttributeReaders.h"
#include "jucebrenviklib/src/model/graphics/AColour.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/SShared.h"
#include "jucebrenviklib/src/toolkit/DeclarativeUI/UIBuilderUtils.h"

namespace Brenvik::JuceBrenvikLib
{

// The optional attributes of one view element, else of its predefined
// style, as the curve and envelope editors read them: booleans and numbers
// over the build's constants, colours through the colour parser. Every
// reader throws CException for a value it cannot read.
class WidgetAttributeReader
{
public:
    WidgetAttributeReader(const XmlNode* node, DeclarativeUI::SShared& shared)
        : mNode(node), mShared(shared),
          mStyle(DeclarativeUI::UIBuilderUtils::GetStyleNode(
              shared, XMLUtils::GetAttribute("predefined-style", node, nullptr)))
    {
    }

    const XmlNode* Node() const { return mNode; }
    const XmlNode* Style() const { return mStyle; }
    const XmlAttribute* Find(const char* name) const { return XMLUtils::GetAttribute(name, mNode, mStyle); }
    bool Flag(const char* name, bool absent) const
    {
        return XMLUtils::GetAttributeBool(name, mNode, mStyle, absent, mShared.GetNumericConstants());
    }
    // No bound but the type's.
    float Number(const char* name, float absent) const
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(
            name, mNode, mStyle, absent, mShared.GetNumericConstants(), std::numeric_limits<float>::max());
    }
    int32_t Integer(const char* name, int32_t absent, int32_t maximum) const
    {
        return XMLUtils::GetOptionalAttributeWithMax<int32_t>(name, mNode, mStyle, absent,
                                                              mShared.GetNumericConstants(), maximum);
    }
    int32_t RequiredInteger(const char* name, int32_t maximum) const
    {
        return XMLUtils::GetAttributeWithMax<int32_t>(name, mNode, mStyle, mShared.GetNumericConstants(),
                                                      maximum, "");
    }
    juce::Colour Colour(const char* name, juce::Colour absent) const
    {
        return AColour::GetOptionalColourAttribute(name, mNode, mStyle, mShared).value_or(absent);
    }
    // With the string constants replaced.
    std::string Text(const char* name, const char* absent) const
    {
        return XMLUtils::GetAttributeWithConstants(mShared, name, "", mNode, mStyle, absent);
    }
    // The element's own value, never the style's: for attributes that say
    // what a widget is rather than how it looks.
    std::string ElementText(const char* name, const char* absent) const
    {
        return XMLUtils::GetAttributeWithConstants(mShared, name, "", mNode, nullptr, absent);
    }
    float ElementNumber(const char* name, float absent) const
    {
        return XMLUtils::GetOptionalAttributeWithMax<float>(
            name, mNode, nullptr, absent, mShared.GetNumericConstants(), std::numeric_limits<float>::max());
    }

private:
    const XmlNode* mNode;
    DeclarativeUI::SShared& mShared;
    const XmlNode* mStyle;
};

// An attribute of the element itself (no style) as a plain decimal, as the
// cable and slot views read their counts and indexes: 0 for text that is no
// number, absent when missing.
inline int32_t ElementDecimal(const XmlNode* node, const char* name, int32_t absent)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(name, node, nullptr);
    return attribute == nullptr ? absent : static_cast<int32_t>(std::atoi(attribute->value()));
}

// The same for a required attribute: a missing one throws CException.
inline int32_t RequiredElementDecimal(const XmlNode* node, const char* name)
{
    XMLUtils::RequireAttribute(XMLUtils::GetAttribute(name, node, nullptr), __FILE__, __LINE__, name);
    return ElementDecimal(node, name, 0);
}

} // namespace Brenvik::JuceBrenvikLib
